#ifndef VORLIX_PORTABLEMEDIAPLAYER_H
#define VORLIX_PORTABLEMEDIAPLAYER_H

#include <Vorlix/deviceinterface.h>
#include <Vorlix/vorlix_export.h>

#include <QStringList>
#include <QVariant>

namespace Vorlix
{
class PortableMediaPlayerPrivate;

/// A portable media player: the protocols that reach it and the drivers that handle it.
class VORLIX_EXPORT PortableMediaPlayer : public DeviceInterface
{
    Q_OBJECT
    /// The protocols the player speaks (supportedProtocols()).
    Q_PROPERTY(QStringList supportedProtocols READ supportedProtocols)
    /// The drivers that handle the player (supportedDrivers()).
    Q_PROPERTY(QStringList supportedDrivers READ supportedDrivers)
    Q_DECLARE_PRIVATE(PortableMediaPlayer)

public:
    ~PortableMediaPlayer() override;

    /// DeviceInterface::PortableMediaPlayer.
    static DeviceInterface::Type deviceInterfaceType()
    {
        return DeviceInterface::PortableMediaPlayer;
    }

    /// The protocols by which the device can be reached.
    QStringList supportedProtocols() const;
    /// The drivers that handle the device for @p protocol.
    QStringList supportedDrivers(QString protocol = QString()) const;
    /// A handle by which @p driver addresses the device; null when there is none.
    QVariant driverHandle(const QString &driver) const;

private:
    explicit PortableMediaPlayer(QObject *backendObject);
    friend class DevicePrivate;
};
}

#endif
