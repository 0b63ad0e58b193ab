#ifndef VORLIX_FAKESTORAGE_H
#define VORLIX_FAKESTORAGE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakeblock.h>
#include <Vorlix/private/ifaces/storagedrive.h>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/// A storage drive; also answers as its block device.
class VORLIX_EXPORT FakeStorage : public FakeBlock, public virtual Vorlix::Ifaces::StorageDrive
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::StorageDrive)
public:
    explicit FakeStorage(FakeDevice *device);
    ~FakeStorage() override;

    /// The keys this class reads itself (not those of the class it builds on).
    static QList<FakeKey> keys();

public Q_SLOTS:
    Vorlix::StorageDrive::Bus bus() const override;
    Vorlix::StorageDrive::DriveType driveType() const override;
    bool isRemovable() const override;
    bool isHotpluggable() const override;
    qulonglong size() const override;
    QDateTime timeDetected() const override;
    QDateTime timeMediaDetected() const override;
};
}
}
}

#endif
