/*
 * Answers for a fake network share from its device's properties: type() and url() each hand a
 * constant key to a read helper, and the class keeps no value of its own.
 */
#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakenetworkshare.h>

namespace Vorlix::Backends::Fake
{
namespace
{
using S = Vorlix::NetworkShare;

constexpr std::pair<const char *, S::ShareType> shareTypeTexts[] = {
    { "nfs", S::Nfs },
    { "cifs", S::Cifs },
    { "smb3", S::Smb3 },
};
constexpr auto shareTypes = Convert::textMap(shareTypeTexts);

// Lists the texts of the same table type() searches, so a new row in shareTypeTexts reaches both.
constexpr FakeKey typeKey { u"type", FakeKey::Enum, false, shareTypes.texts };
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
    return readEnum(typeKey, shareTypes, S::Unknown);
}

QUrl FakeNetworkShare::url() const
{
    return readUrl(urlKey);
}
}
