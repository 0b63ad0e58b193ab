#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakenetworkshare.h>

namespace Vorlix::Backends::Fake
{
namespace
{
using S = Vorlix::NetworkShare;

const std::pair<const char *, S::ShareType> shareTypes[] = {
    { "nfs", S::Nfs },
    { "cifs", S::Cifs },
    { "smb3", S::Smb3 },
};
}

FakeNetworkShare::FakeNetworkShare(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeNetworkShare::~FakeNetworkShare() = default;

Vorlix::NetworkShare::ShareType FakeNetworkShare::type() const
{
    return Convert::mapped(
        Convert::toText(fakeDevice()->property(QStringLiteral("type"))), shareTypes, S::Unknown);
}

QUrl FakeNetworkShare::url() const
{
    return QUrl(Convert::toText(fakeDevice()->property(QStringLiteral("url"))), QUrl::TolerantMode);
}
}
