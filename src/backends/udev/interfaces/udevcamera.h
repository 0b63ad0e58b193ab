#ifndef VORLIX_UDEVCAMERA_H
#define VORLIX_UDEVCAMERA_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "interfaces/udevdeviceinterface.h"

#include <Vorlix/private/ifaces/camera.h>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// A USB device that udev's rules mark (see MediaDevice); answers from its properties.
class VORLIX_EXPORT UDevCamera : public UDevDeviceInterface, public virtual Vorlix::Ifaces::Camera
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::Camera)
public:
    explicit UDevCamera(UDevDevice *device);
    ~UDevCamera() override;

public Q_SLOTS:
    QStringList supportedProtocols() const override;
    QStringList supportedDrivers(QString protocol = QString()) const override;
    QVariant driverHandle(const QString &driver) const override;
};
}
}
}

#endif
