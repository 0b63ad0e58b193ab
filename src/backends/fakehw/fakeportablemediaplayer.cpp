#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakeportablemediaplayer.h>

namespace Vorlix::Backends::Fake
{
FakePortableMediaPlayer::FakePortableMediaPlayer(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakePortableMediaPlayer::~FakePortableMediaPlayer() = default;

// Both lists are simplified, then split as they are: blanks next to a comma and empty
// parts stay, the same rule as the device's "interfaces" list.
QStringList FakePortableMediaPlayer::supportedProtocols() const
{
    return Convert::toList(fakeDevice()->property(QStringLiteral("supportedProtocols")), true);
}

QStringList FakePortableMediaPlayer::supportedDrivers(QString protocol) const
{
    Q_UNUSED(protocol)
    return Convert::toList(fakeDevice()->property(QStringLiteral("supportedDrivers")), true);
}

QVariant FakePortableMediaPlayer::driverHandle(const QString &driver) const
{
    Q_UNUSED(driver)
    return QVariant();
}
}
