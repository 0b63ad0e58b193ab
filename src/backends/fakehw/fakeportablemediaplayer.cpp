#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakeportablemediaplayer.h>

namespace Vorlix::Backends::Fake
{
namespace
{
// Both lists are simplified, then split as they are: blanks next to a comma and empty
// parts stay, the same rule as the device's "interfaces" list.
constexpr FakeKey supportedProtocolsKey { u"supportedProtocols", FakeKey::TextList, true };
constexpr FakeKey supportedDriversKey { u"supportedDrivers", FakeKey::TextList, true };
}

QList<FakeKey> FakePortableMediaPlayer::keys()
{
    return { supportedProtocolsKey, supportedDriversKey };
}

FakePortableMediaPlayer::FakePortableMediaPlayer(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakePortableMediaPlayer::~FakePortableMediaPlayer() = default;

QStringList FakePortableMediaPlayer::supportedProtocols() const
{
    return readTextList(supportedProtocolsKey);
}

QStringList FakePortableMediaPlayer::supportedDrivers(QString protocol) const
{
    Q_UNUSED(protocol)
    return readTextList(supportedDriversKey);
}

QVariant FakePortableMediaPlayer::driverHandle(const QString &driver) const
{
    Q_UNUSED(driver)
    return QVariant();
}
}
