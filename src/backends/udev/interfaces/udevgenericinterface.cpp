/*
 * Serves the device's property map by key or whole, and passes the record's property and condition
 * signals on as its own. Construction has the attributes loaded into the record first, when the
 * device still has services.
 */
#include "interfaces/udevgenericinterface.h"

#include "udevdevice.h"

namespace Vorlix::Backends::UDev
{
UDevGenericInterface::UDevGenericInterface(UDevDevice *device)
    : UDevDeviceInterface(device)
{
    // From now on changes of attributes are compared too, so they are announced.
    if (DeviceServices *s = services()) {
        s->loadAttributes(record());
    }
    connect(record(), &DeviceRecord::propertyChanged, this, &UDevGenericInterface::propertyChanged);
    connect(record(), &DeviceRecord::conditionRaised, this, &UDevGenericInterface::conditionRaised);
}

UDevGenericInterface::~UDevGenericInterface() = default;

QVariant UDevGenericInterface::property(const QString &key) const
{
    // A key that is not there gives an invalid QVariant; propertyExists() tells whether it is
    // there.
    return data().properties.value(key);
}

QMap<QString, QVariant> UDevGenericInterface::allProperties() const
{
    return data().properties;
}

bool UDevGenericInterface::propertyExists(const QString &key) const
{
    return data().properties.contains(key);
}
}
