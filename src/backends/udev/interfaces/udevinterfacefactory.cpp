#include "interfaces/udevbattery.h"
#include "interfaces/udevblock.h"
#include "interfaces/udevcamera.h"
#include "interfaces/udevgenericinterface.h"
#include "interfaces/udevnetworkshare.h"
#include "interfaces/udevopticaldisc.h"
#include "interfaces/udevopticaldrive.h"
#include "interfaces/udevportablemediaplayer.h"
#include "interfaces/udevprocessor.h"
#include "interfaces/udevstorageaccess.h"
#include "interfaces/udevstoragedrive.h"
#include "interfaces/udevstoragevolume.h"
#include "udevdevice.h"

#include "deviceinterfacetypes_p.h"

// The interface class of each type is UDev<Name>, made from the one list of types: a type
// without its class fails to compile here. Every object is a child of this device.

#define VORLIX_UDEV_INTERFACE(Name, Description)                                                   \
    case Vorlix::DeviceInterface::Name:                                                            \
        return new UDev##Name(this);

namespace Vorlix::Backends::UDev
{
QObject *UDevDevice::createDeviceInterface(const Vorlix::DeviceInterface::Type &type)
{
    if (!queryDeviceInterface(type)) {
        return nullptr;
    }
    switch (type) {
        VORLIX_INTERFACE_TYPES(VORLIX_UDEV_INTERFACE)
    default:
        break;
    }
    return nullptr;
}
}
