#include "udevdevice.h"

#include "readers/sysfs_p.h"

#include <Vorlix/private/backends/deviceicons_p.h>

#include <utility>

namespace Vorlix::Backends::UDev
{
DeviceServices::DeviceServices(const Sysfs &sysfs)
    : m_sysfs(sysfs)
{
}

DeviceServices::~DeviceServices() = default;

void DeviceServices::loadAttributes(DeviceRecord *record) const
{
    if (record->attributesLoaded) {
        return;
    }
    record->attributesLoaded = true;
    m_sysfs.addAttributes(record->data.sysPath, record->data.properties);
}

UDevDevice::UDevDevice(const RecordPointer &record, DeviceServices *services)
    : m_record(record)
    , m_services(services)
{
}

UDevDevice::~UDevDevice() = default;

QString UDevDevice::udi() const
{
    return data().udi;
}

QString UDevDevice::parentUdi() const
{
    return data().parentUdi;
}

QString UDevDevice::vendor() const
{
    return data().vendor;
}

QString UDevDevice::product() const
{
    return data().product;
}

QString UDevDevice::icon() const
{
    return deviceIcon(
        !data().parentUdi.isEmpty(),
        [this](Vorlix::DeviceInterface::Type type) { return queryDeviceInterface(type); },
        IconNames::Extended);
}

QStringList UDevDevice::emblems() const
{
    if (!queryDeviceInterface(Vorlix::DeviceInterface::StorageAccess)) {
        return QStringList();
    }
    return { data().isMounted() ? QStringLiteral("emblem-mounted")
                                : QStringLiteral("emblem-unmounted") };
}

QString UDevDevice::description() const
{
    return data().description.isEmpty() ? data().product : data().description;
}

bool UDevDevice::queryDeviceInterface(const Vorlix::DeviceInterface::Type &type) const
{
    return data().offers(type);
}
}
