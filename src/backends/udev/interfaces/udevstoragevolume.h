#ifndef VORLIX_UDEVSTORAGEVOLUME_H
#define VORLIX_UDEVSTORAGEVOLUME_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "interfaces/udevblock.h"

#include <Vorlix/private/ifaces/storagevolume.h>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
class VORLIX_EXPORT UDevStorageVolume : public UDevBlock,
                                        public virtual Vorlix::Ifaces::StorageVolume
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::StorageVolume)
public:
    explicit UDevStorageVolume(UDevDevice *device);
    ~UDevStorageVolume() override;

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
