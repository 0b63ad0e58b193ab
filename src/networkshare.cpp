/*
 * Answers the share getters by passing the contract method to forwardTo, together with a neutral
 * value of the return type: Unknown or an empty QUrl.
 */
#include <Vorlix/networkshare.h>
#include <Vorlix/private/ifaces/networkshare.h>
#include <Vorlix/private/networkshare_p.h>

namespace Vorlix
{
NetworkShare::NetworkShare(QObject *backendObject)
    : DeviceInterface(*new NetworkSharePrivate, backendObject)
{
}

NetworkShare::~NetworkShare() = default;

NetworkShare::ShareType NetworkShare::type() const
{
    Q_D(const NetworkShare);
    return forwardTo(d, Unknown, &Ifaces::NetworkShare::type);
}

QUrl NetworkShare::url() const
{
    Q_D(const NetworkShare);
    return forwardTo(d, QUrl(), &Ifaces::NetworkShare::url);
}
}
