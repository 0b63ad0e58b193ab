#ifndef VORLIX_UDEVSTORAGEDRIVE_H
#define VORLIX_UDEVSTORAGEDRIVE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "interfaces/udevblock.h"

#include <Vorlix/private/ifaces/storagedrive.h>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
class VORLIX_EXPORT UDevStorageDrive : public UDevBlock, public virtual Vorlix::Ifaces::StorageDrive
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::StorageDrive)
public:
    explicit UDevStorageDrive(UDevDevice *device);
    ~UDevStorageDrive() override;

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
