#ifndef VORLIX_FAKENETWORKSHARE_H
#define VORLIX_FAKENETWORKSHARE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakedeviceinterface.h>
#include <Vorlix/private/ifaces/networkshare.h>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/// A network share whose "type" is "nfs", "cifs" or "smb3" and whose "url" is its address.
class VORLIX_EXPORT FakeNetworkShare : public FakeDeviceInterface,
                                       public Vorlix::Ifaces::NetworkShare
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::NetworkShare)
public:
    explicit FakeNetworkShare(FakeDevice *device);
    ~FakeNetworkShare() override;

    /// The keys this class reads itself (not those of the class it builds on).
    static QList<FakeKey> keys();

    Vorlix::NetworkShare::ShareType type() const override;
    QUrl url() const override;
};
}
}
}

#endif
