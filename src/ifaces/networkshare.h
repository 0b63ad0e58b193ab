#ifndef VORLIX_IFACES_NETWORKSHARE_H
#define VORLIX_IFACES_NETWORKSHARE_H

//
//  W A R N I N G
//  -------------
//
// The backend contracts are private API: they may change from version to version
// without notice.
//

#include <Vorlix/networkshare.h>
#include <Vorlix/private/ifaces/deviceinterface.h>

namespace Vorlix
{
namespace Ifaces
{
/// Backend contract of Vorlix::NetworkShare.
class VORLIX_EXPORT NetworkShare : virtual public DeviceInterface
{
public:
    ~NetworkShare() override;

    virtual Vorlix::NetworkShare::ShareType type() const = 0;
    virtual QUrl url() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Vorlix::Ifaces::NetworkShare, VORLIX_IFACES_IID(NetworkShare, 0.1))

#endif
