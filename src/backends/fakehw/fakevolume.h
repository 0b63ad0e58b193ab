#ifndef VORLIX_FAKEVOLUME_H
#define VORLIX_FAKEVOLUME_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakeblock.h>
#include <Vorlix/private/ifaces/storagevolume.h>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/// A storage volume; also answers as its block device. Never names an encrypted container.
class VORLIX_EXPORT FakeVolume : public FakeBlock, public virtual Vorlix::Ifaces::StorageVolume
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::StorageVolume)
public:
    explicit FakeVolume(FakeDevice *device);
    ~FakeVolume() override;

    /// The keys this class reads itself (not those of the class it builds on).
    static QList<FakeKey> keys();

public Q_SLOTS:
    bool isIgnored() const override;
    Vorlix::StorageVolume::UsageType usage() const override;
    QString fsType() const override;
    QString label() const override;
    QString uuid() const override;
    qulonglong size() const override;
    QString encryptedContainerUdi() const override;
};
}
}
}

#endif
