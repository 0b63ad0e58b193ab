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
    /// Whether the storage is mounted (isAccessible()).
    Q_PROPERTY(bool accessible READ isAccessible)
    /// Where the storage is mounted (filePath()).
    Q_PROPERTY(QString filePath READ filePath)
    /// Whether applications should not show the storage (isIgnored()).
    Q_PROPERTY(bool ignored READ isIgnored)
    /// Whether the storage is an encrypted container (isEncrypted()).
    Q_PROPERTY(bool encrypted READ isEncrypted)
    Q_DECLARE_PRIVATE(StorageAccess)

public:
    /// DeviceInterface::StorageAccess.
    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::StorageAccess; }

    /// Whether the storage is mounted, so that its files can be reached at filePath().
    bool isAccessible() const;
    /// The mount point; empty when unknown.
    /// The mount point; empty while the storage is not mounted.
    QString filePath() const;
    /// Asks for the storage to be mounted. Returns whether the request went out; setupRequested and
    /// then setupDone tell how it went.
    bool setup();
    /// Asks for the storage to be unmounted. Returns whether the request went out;
    /// teardownRequested and then teardownDone tell how it went.
    bool teardown();
    /// True also when the backend is gone: a vanished storage is best left alone.
    /// Whether applications should not show the storage (system partitions and the like).
    bool isIgnored() const;
    /// Whether the storage is an encrypted container.
    bool isEncrypted() const;
    /// Whether the file system can be checked with check().
    bool canCheck() const;
    /// Checks the file system; false when the backend cannot check it (canCheck()).
    bool check();
    /// Whether the file system can be repaired with repair().
    bool canRepair() const;
    /// Asks for the file system to be repaired. Returns whether the
    /// request went out; repairRequested and then repairDone tell how it went.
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
    /// The storage @p udi was mounted (@p accessible) or unmounted.
    void accessibilityChanged(bool accessible, const QString &udi);
    /// A mount of @p udi ended: NoError, or the @p error with the cause in @p errorData.
    void setupDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi);
    /// An unmount of @p udi ended: NoError, or the @p error with the cause in @p errorData.
    void teardownDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi);
    /// A mount of @p udi was asked for, by this program or another.
    void setupRequested(const QString &udi);
    /// An unmount of @p udi was asked for, by this program or another.
    void teardownRequested(const QString &udi);
    /// A repair of @p udi was asked for.
    void repairRequested(const QString &udi);
    /// A repair of @p udi ended: NoError, or the @p error with the cause in @p errorData.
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
