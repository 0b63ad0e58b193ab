#include <Vorlix/private/device_p.h>

#include <Vorlix/battery.h>
#include <Vorlix/block.h>
#include <Vorlix/camera.h>
#include <Vorlix/genericinterface.h>
#include <Vorlix/networkshare.h>
#include <Vorlix/opticaldisc.h>
#include <Vorlix/opticaldrive.h>
#include <Vorlix/portablemediaplayer.h>
#include <Vorlix/private/ifaces/battery.h>
#include <Vorlix/private/ifaces/block.h>
#include <Vorlix/private/ifaces/camera.h>
#include <Vorlix/private/ifaces/genericinterface.h>
#include <Vorlix/private/ifaces/networkshare.h>
#include <Vorlix/private/ifaces/opticaldisc.h>
#include <Vorlix/private/ifaces/opticaldrive.h>
#include <Vorlix/private/ifaces/portablemediaplayer.h>
#include <Vorlix/private/ifaces/processor.h>
#include <Vorlix/private/ifaces/storageaccess.h>
#include <Vorlix/private/ifaces/storagedrive.h>
#include <Vorlix/private/ifaces/storagevolume.h>
#include <Vorlix/processor.h>
#include <Vorlix/storageaccess.h>
#include <Vorlix/storagedrive.h>
#include <Vorlix/storagevolume.h>

// Frontend classes, one line each: the type, the class and its backend contract.
// Each frontend class names DevicePrivate a friend so its constructor can stay private.

#define VORLIX_FRONTEND(TypeName, Frontend, Contract)                                              \
    case DeviceInterface::TypeName:                                                                \
        /* recognised by the contract's interface identifier only */                               \
        return qobject_cast<Contract *>(backendObject) ? new Frontend(backendObject) : nullptr;

namespace Vorlix
{
DeviceInterface *DevicePrivate::createFrontend(DeviceInterface::Type type, QObject *backendObject)
{
    switch (type) {
        VORLIX_FRONTEND(GenericInterface, GenericInterface, Ifaces::GenericInterface)
        VORLIX_FRONTEND(Processor, Processor, Ifaces::Processor)
        VORLIX_FRONTEND(Block, Block, Ifaces::Block)
        VORLIX_FRONTEND(StorageAccess, StorageAccess, Ifaces::StorageAccess)
        VORLIX_FRONTEND(StorageDrive, StorageDrive, Ifaces::StorageDrive)
        VORLIX_FRONTEND(OpticalDrive, OpticalDrive, Ifaces::OpticalDrive)
        VORLIX_FRONTEND(StorageVolume, StorageVolume, Ifaces::StorageVolume)
        VORLIX_FRONTEND(OpticalDisc, OpticalDisc, Ifaces::OpticalDisc)
        VORLIX_FRONTEND(Camera, Camera, Ifaces::Camera)
        VORLIX_FRONTEND(PortableMediaPlayer, PortableMediaPlayer, Ifaces::PortableMediaPlayer)
        VORLIX_FRONTEND(Battery, Battery, Ifaces::Battery)
        VORLIX_FRONTEND(NetworkShare, NetworkShare, Ifaces::NetworkShare)
    default:
        break;
    }
    return nullptr;
}
}
