#ifndef VORLIX_UDEVPORTABLEMEDIAPLAYER_H
#define VORLIX_UDEVPORTABLEMEDIAPLAYER_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "interfaces/udevdeviceinterface.h"

#include <Vorlix/private/ifaces/portablemediaplayer.h>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// A USB device that udev's rules mark (see MediaDevice); answers from its properties.
class VORLIX_EXPORT UDevPortableMediaPlayer : public UDevDeviceInterface,
                                              public virtual Vorlix::Ifaces::PortableMediaPlayer
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::PortableMediaPlayer)
public:
    explicit UDevPortableMediaPlayer(UDevDevice *device);
    ~UDevPortableMediaPlayer() override;

public Q_SLOTS:
    QStringList supportedProtocols() const override;
    QStringList supportedDrivers(QString protocol = QString()) const override;
    QVariant driverHandle(const QString &driver) const override;
};
}
}
}

#endif
