#ifndef VORLIX_IFACES_PORTABLEMEDIAPLAYER_H
#define VORLIX_IFACES_PORTABLEMEDIAPLAYER_H

//
//  W A R N I N G
//  -------------
//
// The backend contracts are private API: they may change from version to version
// without notice.
//

#include <Vorlix/private/ifaces/deviceinterface.h>

#include <QStringList>
#include <QVariant>

namespace Vorlix
{
namespace Ifaces
{
/// Backend contract of Vorlix::PortableMediaPlayer.
class VORLIX_EXPORT PortableMediaPlayer : virtual public DeviceInterface
{
public:
    ~PortableMediaPlayer() override;

    virtual QStringList supportedProtocols() const = 0;
    virtual QStringList supportedDrivers(QString protocol) const = 0;
    virtual QVariant driverHandle(const QString &driver) const = 0;
};
}
}

Q_DECLARE_INTERFACE(
    Vorlix::Ifaces::PortableMediaPlayer, VORLIX_IFACES_IID(PortableMediaPlayer, 0.1))

#endif
