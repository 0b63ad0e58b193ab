/*
 * Answers the network share queries from the device's properties, through two key entries that
 * keys() also hands out, and stores nothing itself.
 */
#include <Vorlix/private/fakehw/fakewords_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakenetworkshare.h>

namespace Vorlix::Backends::Fake
{
namespace
{
using S = Vorlix::NetworkShare;

constexpr FakeKey typeKey { u"type", FakeKey::Enum, false, Words::shareType.texts() };
constexpr FakeKey urlKey { u"url", FakeKey::Url };
}

QList<FakeKey> FakeNetworkShare::keys()
{
    return { typeKey, urlKey };
}

FakeNetworkShare::FakeNetworkShare(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeNetworkShare::~FakeNetworkShare() = default;

Vorlix::NetworkShare::ShareType FakeNetworkShare::type() const
{
    // The table must be the one typeKey names, as readEnum() asserts; text outside it gives the
    // table's fallback.
    return readEnum(typeKey, Words::shareType);
}

QUrl FakeNetworkShare::url() const
{
    return readUrl(urlKey);
}
}
