#include "fakebattery.h"
#include "fakeblock.h"
#include "fakecamera.h"
#include "fakecdrom.h"
#include "fakedevice.h"
#include "fakegenericinterface.h"
#include "fakenetworkshare.h"
#include "fakeopticaldisc.h"
#include "fakeportablemediaplayer.h"
#include "fakeprocessor.h"
#include "fakestorage.h"
#include "fakestorageaccess.h"
#include "fakevolume.h"

// Fake interface classes, one line each. Every object is a child of this fake device.

#define VORLIX_FAKE_INTERFACE(TypeName, FakeClass)                                                 \
    case Vorlix::DeviceInterface::TypeName:                                                        \
        return new FakeClass(this);

namespace Vorlix::Backends::Fake
{
QObject *FakeDevice::createDeviceInterface(const Vorlix::DeviceInterface::Type &type)
{
    if (!queryDeviceInterface(type)) {
        return nullptr;
    }
    switch (type) {
        VORLIX_FAKE_INTERFACE(GenericInterface, FakeGenericInterface)
        VORLIX_FAKE_INTERFACE(Processor, FakeProcessor)
        VORLIX_FAKE_INTERFACE(Block, FakeBlock)
        VORLIX_FAKE_INTERFACE(StorageAccess, FakeStorageAccess)
        VORLIX_FAKE_INTERFACE(StorageDrive, FakeStorage)
        VORLIX_FAKE_INTERFACE(OpticalDrive, FakeCdrom)
        VORLIX_FAKE_INTERFACE(StorageVolume, FakeVolume)
        VORLIX_FAKE_INTERFACE(OpticalDisc, FakeOpticalDisc)
        VORLIX_FAKE_INTERFACE(Camera, FakeCamera)
        VORLIX_FAKE_INTERFACE(PortableMediaPlayer, FakePortableMediaPlayer)
        VORLIX_FAKE_INTERFACE(Battery, FakeBattery)
        VORLIX_FAKE_INTERFACE(NetworkShare, FakeNetworkShare)
    default:
        break;
    }
    return nullptr;
}
}
