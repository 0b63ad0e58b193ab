/*
 * Works out a camera's protocols, drivers and driver handles afresh at each call, by passing the
 * device's properties through the MediaDevice functions.
 */
#include "interfaces/udevcamera.h"

#include "readers/mediadevice_p.h"

namespace Vorlix::Backends::UDev
{
UDevCamera::UDevCamera(UDevDevice *device)
    : UDevDeviceInterface(device)
{
}

UDevCamera::~UDevCamera() = default;

QStringList UDevCamera::supportedProtocols() const
{
    return MediaDevice::cameraProtocols(MediaDevice::fromMap(data().properties));
}

QStringList UDevCamera::supportedDrivers(QString protocol) const
{
    return MediaDevice::cameraDrivers(MediaDevice::fromMap(data().properties), protocol);
}

QVariant UDevCamera::driverHandle(const QString &driver) const
{
    const MediaDevice::Properties raw = MediaDevice::fromMap(data().properties);
    // The empty protocol gives the list supportedDrivers() returns when called without an
    // argument.
    return MediaDevice::driverHandle(raw, MediaDevice::cameraDrivers(raw, QString()), driver);
}
}
