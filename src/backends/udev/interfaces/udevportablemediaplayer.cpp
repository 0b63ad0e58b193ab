#include "interfaces/udevportablemediaplayer.h"

#include "readers/mediadevice_p.h"

namespace Vorlix::Backends::UDev
{
UDevPortableMediaPlayer::UDevPortableMediaPlayer(UDevDevice *device)
    : UDevDeviceInterface(device)
{
}

UDevPortableMediaPlayer::~UDevPortableMediaPlayer() = default;

QStringList UDevPortableMediaPlayer::supportedProtocols() const
{
    return MediaDevice::playerProtocols(MediaDevice::fromMap(data().properties));
}

QStringList UDevPortableMediaPlayer::supportedDrivers(QString protocol) const
{
    return MediaDevice::playerDrivers(MediaDevice::fromMap(data().properties), protocol);
}

QVariant UDevPortableMediaPlayer::driverHandle(const QString &driver) const
{
    const MediaDevice::Properties raw = MediaDevice::fromMap(data().properties);
    return MediaDevice::driverHandle(raw, MediaDevice::playerDrivers(raw, QString()), driver);
}
}
