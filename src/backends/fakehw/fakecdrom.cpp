/*
 * Adds the optical drive's answers to those of the storage class it extends. Media texts go
 * through a table into flag bits, while the speeds are read as plain numbers. Nothing here changes
 * the device or emits a signal.
 */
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
constexpr std::pair<const char *, Drive::MediumType> mediumTexts[] = {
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
constexpr auto mediumTable = Convert::textMap(mediumTexts);

// Points into mediumTable, which therefore has to be defined first and keep static storage.
constexpr FakeKey supportedMediaKey { u"supportedMedia", FakeKey::Flags, true, mediumTable.texts };
constexpr FakeKey readSpeedKey { u"readSpeed", FakeKey::Int };
constexpr FakeKey writeSpeedKey { u"writeSpeed", FakeKey::Int };
constexpr FakeKey writeSpeedsKey { u"writeSpeeds", FakeKey::IntList, true };
}

QList<FakeKey> FakeCdrom::keys()
{
    // Lists only the optical keys; the storage keys have to be collected from the base class as
    // well.
    return { supportedMediaKey, readSpeedKey, writeSpeedKey, writeSpeedsKey };
}

FakeCdrom::FakeCdrom(FakeDevice *device)
    : FakeStorage(device)
{
}

FakeCdrom::~FakeCdrom() = default;

Vorlix::OpticalDrive::MediumTypes FakeCdrom::supportedMedia() const
{
    // Each listed text adds its bit, so "cdr,dvd" gives Cdr | Dvd, and a text missing from the
    // table adds nothing.
    return Drive::MediumTypes::fromInt(readFlags(supportedMediaKey, mediumTable));
}

int FakeCdrom::readSpeed() const
{
    return readInt(readSpeedKey);
}

int FakeCdrom::writeSpeed() const
{
    return readInt(writeSpeedKey);
}

QList<int> FakeCdrom::writeSpeeds() const
{
    // Independent of writeSpeed(): neither value is checked against the other.
    return readIntList(writeSpeedsKey);
}

bool FakeCdrom::eject()
{
    return false;
}
}
