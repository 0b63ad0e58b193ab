#include <Vorlix/private/fakehw/fakecdrom.h>
#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

#include <utility>

namespace Vorlix::Backends::Fake
{
namespace
{
using Drive = Vorlix::OpticalDrive;

// The dual-layer texts put "dl" last, unlike the enumerator names.
const std::pair<const char *, Drive::MediumType> mediumTable[] = {
    { "cdr", Drive::Cdr },
    { "cdrw", Drive::Cdrw },
    { "dvd", Drive::Dvd },
    { "dvdr", Drive::Dvdr },
    { "dvdrw", Drive::Dvdrw },
    { "dvdram", Drive::Dvdram },
    { "dvdplusr", Drive::Dvdplusr },
    { "dvdplusrw", Drive::Dvdplusrw },
    { "dvdplusrdl", Drive::Dvdplusdl },
    { "dvdplusrwdl", Drive::Dvdplusdlrw },
    { "bd", Drive::Bd },
    { "bdr", Drive::Bdr },
    { "bdre", Drive::Bdre },
    { "hddvd", Drive::HdDvd },
    { "hddvdr", Drive::HdDvdr },
    { "hddvdrw", Drive::HdDvdrw },
};
}

FakeCdrom::FakeCdrom(FakeDevice *device)
    : FakeStorage(device)
{
}

FakeCdrom::~FakeCdrom() = default;

Vorlix::OpticalDrive::MediumTypes FakeCdrom::supportedMedia() const
{
    const QStringList parts
        = Convert::toList(fakeDevice()->property(QStringLiteral("supportedMedia")), true);
    return Drive::MediumTypes::fromInt(Convert::bits(parts, mediumTable));
}

int FakeCdrom::readSpeed() const
{
    return Convert::toInt(fakeDevice()->property(QStringLiteral("readSpeed")));
}

int FakeCdrom::writeSpeed() const
{
    return Convert::toInt(fakeDevice()->property(QStringLiteral("writeSpeed")));
}

QList<int> FakeCdrom::writeSpeeds() const
{
    // One element per part: an empty or unreadable part still counts, as 0.
    const QStringList parts
        = Convert::toList(fakeDevice()->property(QStringLiteral("writeSpeeds")), true);
    QList<int> speeds;
    speeds.reserve(parts.size());
    for (const QString &part : parts) {
        speeds.append(Convert::toInt(QVariant(part)));
    }
    return speeds;
}

bool FakeCdrom::eject()
{
    return false;
}
}
