#ifndef VORLIX_STORAGEACCESS_H
#define VORLIX_STORAGEACCESS_H

#include <Vorlix/deviceinterface.h>
#include <Vorlix/vorlix_export.h>
#include <Vorlix/vorlixglobal.h>

#include <QString>
#include <QVariant>

namespace Vorlix
{
class StorageAccessPrivate;

/**
 * Storage that can be made accessible in the file system (mounted) and inaccessible
 * again. setup() and teardown() only say whether the backend took the request; what
 * happened is told by the signals, which may arrive before the call returns.
 */
class VORLIX_EXPORT StorageAccess : public DeviceInterface
{
    Q_OBJECT
    Q_PROPERTY(bool accessible READ isAccessible)
    Q_PROPERTY(QString filePath READ filePath)
    Q_PROPERTY(bool ignored READ isIgnored)
    Q_PROPERTY(bool encrypted READ isEncrypted)
    Q_DECLARE_PRIVATE(StorageAccess)

public:
    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::StorageAccess; }

    bool isAccessible() const;
    /// The mount point; empty when unknown.
    QString filePath() const;
    bool setup();
    bool teardown();
    /// True also when the backend is gone: a vanished storage is best left alone.
    bool isIgnored() const;
    bool isEncrypted() const;
    bool canCheck() const;
    bool check();
    bool canRepair() const;
    bool repair();

    /**
     * @name Free space
     * Figures of the mounted file system in bytes, as statvfs gives them (QStorageInfo reads
     * the same): -1 while the storage is not accessible or the backend cannot tell. They are
     * read on first use, read again whenever accessibility changes, and on refreshSpace();
     * spaceChanged() tells when they changed.
     */
    ///@{
    /// The size of the file system.
    qint64 bytesTotal() const;
    /// Free bytes, those reserved for the superuser included.
    qint64 bytesFree() const;
    /// Free bytes an unprivileged user may take.
    qint64 bytesAvailable() const;
    /// Reads the figures again now (a file system fills without telling); emits spaceChanged()
    /// when they differ from those last read. True when they are known.
    bool refreshSpace();
    ///@}

Q_SIGNALS:
    void accessibilityChanged(bool accessible, const QString &udi);
    void setupDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi);
    void teardownDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi);
    void setupRequested(const QString &udi);
    void teardownRequested(const QString &udi);
    void repairRequested(const QString &udi);
    void repairDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi);
    /// The free-space figures changed (after a change of accessibility or refreshSpace()).
    void spaceChanged(const QString &udi);

private:
    explicit StorageAccess(QObject *backendObject);
    void readSpace() const;
    void fetchSpace() const;
    friend class DevicePrivate;
};
}

#endif
