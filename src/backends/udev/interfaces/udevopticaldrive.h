#ifndef VORLIX_UDEVOPTICALDRIVE_H
#define VORLIX_UDEVOPTICALDRIVE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "interfaces/udevstoragedrive.h"

#include <Vorlix/private/ifaces/opticaldrive.h>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// An optical drive from udev's probe of it (ID_CDROM_*) and the kernel's drive table.
class VORLIX_EXPORT UDevOpticalDrive : public UDevStorageDrive,
                                       public virtual Vorlix::Ifaces::OpticalDrive
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::OpticalDrive)
public:
    explicit UDevOpticalDrive(UDevDevice *device);
    ~UDevOpticalDrive() override;

    Vorlix::OpticalDrive::MediumTypes supportedMedia() const override;
    int readSpeed() const override;
    int writeSpeed() const override;
    QList<int> writeSpeeds() const override;
    bool eject() override;

Q_SIGNALS:
    void ejectPressed(const QString &udi) override;
    void ejectDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi) override;
    void ejectRequested(const QString &udi);
};
}
}
}

#endif
