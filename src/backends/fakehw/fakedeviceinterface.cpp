#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakedeviceinterface.h>

namespace Vorlix::Backends::Fake
{
FakeDeviceInterface::FakeDeviceInterface(FakeDevice *device)
    : QObject(device)
    , m_device(device)
{
}

FakeDeviceInterface::~FakeDeviceInterface() = default;
}
