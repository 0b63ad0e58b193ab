/*
 * Answers for a network share's type and URL from the share part of its device's record, read at
 * each call.
 */
#include "interfaces/udevnetworkshare.h"

namespace Vorlix::Backends::UDev
{
UDevNetworkShare::UDevNetworkShare(UDevDevice *device)
    : UDevDeviceInterface(device)
{
}

UDevNetworkShare::~UDevNetworkShare() = default;

Vorlix::NetworkShare::ShareType UDevNetworkShare::type() const
{
    return data().share.type;
}

QUrl UDevNetworkShare::url() const
{
    return data().share.url;
}
}
