#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakegenericinterface.h>

namespace Vorlix::Backends::Fake
{
FakeGenericInterface::FakeGenericInterface(FakeDevice *device)
    : FakeDeviceInterface(device)
{
    connect(device, &FakeDevice::propertyChanged, this, &FakeGenericInterface::propertyChanged);
    connect(device, &FakeDevice::conditionRaised, this, &FakeGenericInterface::conditionRaised);
}

FakeGenericInterface::~FakeGenericInterface() = default;

QList<FakeKey> FakeGenericInterface::keys()
{
    return {}; // every key, as stored
}

QVariant FakeGenericInterface::property(const QString &key) const
{
    return fakeDevice()->property(key);
}

QMap<QString, QVariant> FakeGenericInterface::allProperties() const
{
    return fakeDevice()->allProperties();
}

bool FakeGenericInterface::propertyExists(const QString &key) const
{
    return fakeDevice()->propertyExists(key);
}
}
