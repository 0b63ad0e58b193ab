#ifndef VORLIX_UDEVNETWORKSHARE_H
#define VORLIX_UDEVNETWORKSHARE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "interfaces/udevdeviceinterface.h"

#include <Vorlix/private/ifaces/networkshare.h>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// An NFS, CIFS or SMB3 mount of the mount table.
class VORLIX_EXPORT UDevNetworkShare : public UDevDeviceInterface,
                                       public virtual Vorlix::Ifaces::NetworkShare
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::NetworkShare)
public:
    explicit UDevNetworkShare(UDevDevice *device);
    ~UDevNetworkShare() override;

    Vorlix::NetworkShare::ShareType type() const override;
    QUrl url() const override;
};
}
}
}

#endif
