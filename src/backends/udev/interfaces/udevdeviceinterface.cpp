/*
 * Ties an interface object to its device: the device is its QObject parent, and record, data and
 * services are fetched through it at each call, none being kept here.
 */
#include "interfaces/udevdeviceinterface.h"

#include "udevdevice.h"

namespace Vorlix::Backends::UDev
{
UDevDeviceInterface::UDevDeviceInterface(UDevDevice *device)
    : QObject(device)
    , m_device(device)
{
}

UDevDeviceInterface::~UDevDeviceInterface() = default;

DeviceRecord *UDevDeviceInterface::record() const
{
    return m_device->record();
}

const DeviceData &UDevDeviceInterface::data() const
{
    return m_device->data();
}

DeviceServices *UDevDeviceInterface::services() const
{
    return m_device->services();
}
}
