#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakegenericinterface.h>

namespace Vorlix::Backends::Fake
{
FakeGenericInterface::FakeGenericInterface(FakeDevice *device)
    : FakeDeviceInterface(device)
{
    // Signatures stay as written: the object system quotes them in its warnings.
    // clang-format off
    connect(device, SIGNAL(propertyChanged(QMap<QString,int>)), this,
            SIGNAL(propertyChanged(QMap<QString,int>)));
    connect(device, SIGNAL(conditionRaised(QString,QString)), this,
            SIGNAL(conditionRaised(QString,QString)));
    // clang-format on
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
