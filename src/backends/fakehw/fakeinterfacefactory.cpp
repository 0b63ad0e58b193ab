#include "fakedevice.h"

// Other interfaces
#include "fakegenericinterface.h"
#include "fakeprocessor.h"
#include "fakebattery.h"
#include "fakecamera.h"
#include "fakeportablemediaplayer.h"
#include "fakenetworkshare.h"

// Fake interface classes, one line each. Every object is a child of this fake device.

#define VORLIX_FAKE_INTERFACE(TypeName, FakeClass)                                          \
    case Vorlix::DeviceInterface::TypeName:                                                 \
        return new FakeClass(this);

namespace Vorlix::Backends::Fake
{
QObject *FakeDevice::createDeviceInterface(const Vorlix::DeviceInterface::Type &type)
{
    if (!queryDeviceInterface(type)) {
        return nullptr;
    }
    switch (type) {
    // Other interfaces
    VORLIX_FAKE_INTERFACE(GenericInterface, FakeGenericInterface)
    VORLIX_FAKE_INTERFACE(Processor, FakeProcessor)
    VORLIX_FAKE_INTERFACE(Battery, FakeBattery)
    VORLIX_FAKE_INTERFACE(Camera, FakeCamera)
    VORLIX_FAKE_INTERFACE(PortableMediaPlayer, FakePortableMediaPlayer)
    VORLIX_FAKE_INTERFACE(NetworkShare, FakeNetworkShare)
    default:
        break;
    }
    return nullptr;
}
}
