#include "udevportablemediaplayer.h"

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

UDevPortableMediaPlayer::UDevPortableMediaPlayer(UDevDevice *device)
    : UDevDeviceInterface(device)
{
}

UDevPortableMediaPlayer::~UDevPortableMediaPlayer() = default;

QStringList UDevPortableMediaPlayer::supportedProtocols() const
{
    return MediaDevice::playerProtocols(rawProperties(data()));
}

QStringList UDevPortableMediaPlayer::supportedDrivers(QString protocol) const
{
    return MediaDevice::playerDrivers(rawProperties(data()), protocol);
}

QVariant UDevPortableMediaPlayer::driverHandle(const QString &driver) const
{
    const MediaDevice::Properties raw = rawProperties(data());
    return MediaDevice::driverHandle(raw, MediaDevice::playerDrivers(raw, QString()), driver);
}
}
