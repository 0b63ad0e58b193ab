#ifndef VORLIX_FAKESTORAGEACCESS_H
#define VORLIX_FAKESTORAGEACCESS_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakedeviceinterface.h>
#include <Vorlix/private/ifaces/storageaccess.h>

#include <QMap>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/**
 * Mounting simulated by the boolean property "isMounted". Every change of it, from
 * whatever source, is announced as a change of accessibility.
 */
class VORLIX_EXPORT FakeStorageAccess : public FakeDeviceInterface,
                                        public virtual Vorlix::Ifaces::StorageAccess
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::StorageAccess)
public:
    explicit FakeStorageAccess(FakeDevice *device);
    ~FakeStorageAccess() override;

    /// The keys this class reads itself (not those of the class it builds on).
    static QList<FakeKey> keys();

    bool isAccessible() const override;
    QString filePath() const override;
    bool isIgnored() const override;
    bool isEncrypted() const override;
    /// While mounted, the keys bytesTotal, bytesFree and bytesAvailable (-1 for a missing one);
    /// the host's own file systems are never read.
    Vorlix::Ifaces::FileSystemSpace fileSystemSpace() const override;

Q_SIGNALS:
    void accessibilityChanged(bool accessible, const QString &udi) override;
    void setupDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi) override;
    void teardownDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi) override;
    void setupRequested(const QString &udi) override;
    void teardownRequested(const QString &udi) override;

public Q_SLOTS:
    bool setup() override;
    bool teardown() override;

protected:
    /// Follows the device's changes once something listens to accessibilityChanged.
    void connectNotify(const QMetaMethod &signal) override;

private Q_SLOTS:
    void onPropertyChanged(const QMap<QString, int> &changes);
};
}
}
}

#endif
