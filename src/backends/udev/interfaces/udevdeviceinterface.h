#ifndef VORLIX_UDEVDEVICEINTERFACE_H
#define VORLIX_UDEVDEVICEINTERFACE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "store/devicerecord_p.h"

#include <Vorlix/private/ifaces/deviceinterface.h>

#include <QObject>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
class DeviceServices;
class UDevDevice;

/**
 * Base of every interface class of the live backend: a child of the device it was made
 * for, reading that device's record at every call.
 */
class VORLIX_EXPORT UDevDeviceInterface : public QObject,
                                          public virtual Vorlix::Ifaces::DeviceInterface
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::DeviceInterface)
public:
    explicit UDevDeviceInterface(UDevDevice *device);
    ~UDevDeviceInterface() override;

    UDevDevice *device() const { return m_device; }
    DeviceRecord *record() const;
    const DeviceData &data() const;
    /// What the device was given by its manager; null once the manager is gone.
    DeviceServices *services() const;

private:
    UDevDevice *m_device;
};
}
}
}

#endif
