#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakegenericinterface.h>

#include <QMetaMethod>

namespace Vorlix::Backends::Fake
{
FakeGenericInterface::FakeGenericInterface(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeGenericInterface::~FakeGenericInterface() = default;

void FakeGenericInterface::connectNotify(const QMetaMethod &signal)
{
    // Relayed from the first connection on, as the device copy relays its shared state: a
    // notification emitted before that has no receiver to reach through this object.
    static const QMetaMethod changed
        = QMetaMethod::fromSignal(&FakeGenericInterface::propertyChanged);
    static const QMetaMethod raised
        = QMetaMethod::fromSignal(&FakeGenericInterface::conditionRaised);
    if (signal == changed) {
        connect(fakeDevice(), &FakeDevice::propertyChanged, this,
            &FakeGenericInterface::propertyChanged, Qt::UniqueConnection);
    } else if (signal == raised) {
        connect(fakeDevice(), &FakeDevice::conditionRaised, this,
            &FakeGenericInterface::conditionRaised, Qt::UniqueConnection);
    }
    FakeDeviceInterface::connectNotify(signal);
}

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
