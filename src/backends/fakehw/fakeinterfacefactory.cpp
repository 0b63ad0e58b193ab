#include "fakedevice.h"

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
    default:
        break;
    }
    return nullptr;
}
}
