/*
 * Forwards the player queries to the backend contract, each with an empty list or null variant as
 * the neutral value. Two of them also pass their argument along.
 */
#include <Vorlix/portablemediaplayer.h>
#include <Vorlix/private/portablemediaplayer_p.h>
#include <Vorlix/private/ifaces/portablemediaplayer.h>

namespace Vorlix
{
PortableMediaPlayer::PortableMediaPlayer(QObject *backendObject)
    : DeviceInterface(*new PortableMediaPlayerPrivate, backendObject)
{
}

PortableMediaPlayer::~PortableMediaPlayer() = default;

QStringList PortableMediaPlayer::supportedProtocols() const
{
    Q_D(const PortableMediaPlayer);
    return forwardTo(d, QStringList(), &Ifaces::PortableMediaPlayer::supportedProtocols);
}

QStringList PortableMediaPlayer::supportedDrivers(QString protocol) const
{
    Q_D(const PortableMediaPlayer);
    // The protocol goes on unchanged, including the empty string that the header's default
    // argument supplies when the supportedDrivers property is read.
    return forwardTo(d, QStringList(), &Ifaces::PortableMediaPlayer::supportedDrivers, protocol);
}

QVariant PortableMediaPlayer::driverHandle(const QString &driver) const
{
    Q_D(const PortableMediaPlayer);
    return forwardTo(d, QVariant(), &Ifaces::PortableMediaPlayer::driverHandle, driver);
}
}
