#include "udevcamera.h"

#include "mediadevice_p.h"

namespace Vorlix::Backends::UDev
{
namespace
{
MediaDevice::Properties rawProperties(const DeviceData &data)
{
    MediaDevice::Properties raw;
    for (auto it = data.properties.cbegin(); it != data.properties.cend(); ++it) {
        raw.insert(it.key().toUtf8(), it.value().toString().toUtf8());
    }
    return raw;
}
}

UDevCamera::UDevCamera(UDevDevice *device)
    : UDevDeviceInterface(device)
{
}

UDevCamera::~UDevCamera() = default;

QStringList UDevCamera::supportedProtocols() const
{
    return MediaDevice::cameraProtocols(rawProperties(data()));
}

QStringList UDevCamera::supportedDrivers(QString protocol) const
{
    return MediaDevice::cameraDrivers(rawProperties(data()), protocol);
}

QVariant UDevCamera::driverHandle(const QString &driver) const
{
    const MediaDevice::Properties raw = rawProperties(data());
    return MediaDevice::driverHandle(raw, MediaDevice::cameraDrivers(raw, QString()), driver);
}
}
