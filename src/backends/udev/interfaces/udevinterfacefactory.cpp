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

// The interface class of each type, one line each. Every object is a child of this device.

#define VORLIX_UDEV_INTERFACE(TypeName, Class)                                                     \
    case Vorlix::DeviceInterface::TypeName:                                                        \
        return new Class(this);

namespace Vorlix::Backends::UDev
{
QObject *UDevDevice::createDeviceInterface(const Vorlix::DeviceInterface::Type &type)
{
    if (!queryDeviceInterface(type)) {
        return nullptr;
    }
    switch (type) {
        VORLIX_UDEV_INTERFACE(GenericInterface, UDevGenericInterface)
        VORLIX_UDEV_INTERFACE(Block, UDevBlock)
        VORLIX_UDEV_INTERFACE(StorageAccess, UDevStorageAccess)
        VORLIX_UDEV_INTERFACE(StorageDrive, UDevStorageDrive)
        VORLIX_UDEV_INTERFACE(OpticalDrive, UDevOpticalDrive)
        VORLIX_UDEV_INTERFACE(StorageVolume, UDevStorageVolume)
        VORLIX_UDEV_INTERFACE(OpticalDisc, UDevOpticalDisc)
        VORLIX_UDEV_INTERFACE(NetworkShare, UDevNetworkShare)
        VORLIX_UDEV_INTERFACE(Processor, UDevProcessor)
        VORLIX_UDEV_INTERFACE(Battery, UDevBattery)
        VORLIX_UDEV_INTERFACE(Camera, UDevCamera)
        VORLIX_UDEV_INTERFACE(PortableMediaPlayer, UDevPortableMediaPlayer)
    default:
        break;
    }
    return nullptr;
}
}
