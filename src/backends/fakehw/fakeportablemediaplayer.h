#ifndef VORLIX_FAKEPORTABLEMEDIAPLAYER_H
#define VORLIX_FAKEPORTABLEMEDIAPLAYER_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakedeviceinterface.h>
#include <Vorlix/private/ifaces/portablemediaplayer.h>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/// A media player whose "supportedProtocols" and "supportedDrivers" are comma lists.
class VORLIX_EXPORT FakePortableMediaPlayer : public FakeDeviceInterface,
                                              virtual public Vorlix::Ifaces::PortableMediaPlayer
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::PortableMediaPlayer)
public:
    explicit FakePortableMediaPlayer(FakeDevice *device);
    ~FakePortableMediaPlayer() override;

    /// The keys this class reads itself (not those of the class it builds on).
    static QList<FakeKey> keys();

public Q_SLOTS:
    QStringList supportedProtocols() const override;
    QStringList supportedDrivers(QString protocol) const override;
    QVariant driverHandle(const QString &driver) const override;
};
}
}
}

#endif
