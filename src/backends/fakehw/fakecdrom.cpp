/*
 * Adds the optical drive's own properties to what the storage base class provides. The getters
 * read the device's properties at each call and keep no copy, and ejecting is refused outright.
 */
#include <Vorlix/private/fakehw/fakecdrom.h>
#include <Vorlix/private/fakehw/fakewords_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

#include <utility>

namespace Vorlix::Backends::Fake
{
namespace
{
using Drive = Vorlix::OpticalDrive;

constexpr FakeKey supportedMediaKey { u"supportedMedia", FakeKey::Flags, true, Words::media.texts };
constexpr FakeKey readSpeedKey { u"readSpeed", FakeKey::Int };
constexpr FakeKey writeSpeedKey { u"writeSpeed", FakeKey::Int };
constexpr FakeKey writeSpeedsKey { u"writeSpeeds", FakeKey::IntList, true };
}

QList<FakeKey> FakeCdrom::keys()
{
    return { supportedMediaKey, readSpeedKey, writeSpeedKey, writeSpeedsKey };
}

FakeCdrom::FakeCdrom(FakeDevice *device)
    : FakeStorage(device)
{
}

FakeCdrom::~FakeCdrom() = default;

Vorlix::OpticalDrive::MediumTypes FakeCdrom::supportedMedia() const
{
    // readFlags() yields the media as a plain number, which fromInt() turns into the flag type
    // without checking its bits.
    return Drive::MediumTypes::fromInt(readFlags(supportedMediaKey, Words::media));
}

int FakeCdrom::readSpeed() const
{
    return readInt(readSpeedKey);
}

// Independent of writeSpeeds(): neither value is checked against the other.
int FakeCdrom::writeSpeed() const
{
    return readInt(writeSpeedKey);
}

QList<int> FakeCdrom::writeSpeeds() const
{
    return readIntList(writeSpeedsKey);
}

bool FakeCdrom::eject()
{
    // The refusal shows only in this return value, so a caller must not wait for ejectDone.
    return false;
}
}
