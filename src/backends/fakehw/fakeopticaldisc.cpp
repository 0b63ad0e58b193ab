/*
 * Answers for a fake optical disc from its device's properties, on top of what FakeVolume
 * provides. Each getter passes one constant key to the read helper for that key's kind, and the
 * two getters with named values also pass a text table. The class has no fields, so no result is
 * kept between calls. keys() lists the same constants the getters use.
 */
#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakeopticaldisc.h>

#include <utility>

namespace Vorlix::Backends::Fake
{
namespace
{
using Disc = Vorlix::OpticalDisc;

// No text gives VideoBluRay.
constexpr std::pair<const char *, Disc::ContentType> contentTexts[] = {
    { "audio", Disc::Audio },
    { "data", Disc::Data },
    { "vcd", Disc::VideoCd },
    { "svcd", Disc::SuperVideoCd },
    { "videodvd", Disc::VideoDvd },
};

constexpr std::pair<const char *, Disc::DiscType> discTypeTexts[] = {
    { "cd_rom", Disc::CdRom },
    { "cd_r", Disc::CdRecordable },
    { "cd_rw", Disc::CdRewritable },
    { "dvd_rom", Disc::DvdRom },
    { "dvd_ram", Disc::DvdRam },
    { "dvd_r", Disc::DvdRecordable },
    { "dvd_rw", Disc::DvdRewritable },
    { "dvd_plus_r", Disc::DvdPlusRecordable },
    { "dvd_plus_rw", Disc::DvdPlusRewritable },
    { "dvd_plus_r_dl", Disc::DvdPlusRecordableDuallayer },
    { "dvd_plus_rw_dl", Disc::DvdPlusRewritableDuallayer },
    { "bd_rom", Disc::BluRayRom },
    { "bd_r", Disc::BluRayRecordable },
    { "bd_re", Disc::BluRayRewritable },
    { "hddvd_rom", Disc::HdDvdRom },
    { "hddvd_r", Disc::HdDvdRecordable },
    { "hddvd_rw", Disc::HdDvdRewritable },
};
// Declared ahead of the keys because their initializers take its texts.
constexpr auto contentTable = Convert::textMap(contentTexts);
constexpr auto discTypeTable = Convert::textMap(discTypeTexts);

// Unlike the drive's lists, not simplified: a blank after a comma spoils that part.
constexpr FakeKey availableContentKey { u"availableContent", FakeKey::Flags, false,
    contentTable.texts };
constexpr FakeKey discTypeKey { u"discType", FakeKey::Enum, false, discTypeTable.texts };
constexpr FakeKey isAppendableKey { u"isAppendable", FakeKey::Bool };
constexpr FakeKey isBlankKey { u"isBlank", FakeKey::Bool };
constexpr FakeKey isRewritableKey { u"isRewritable", FakeKey::Bool };
constexpr FakeKey capacityKey { u"capacity", FakeKey::ULongLong };
}

QList<FakeKey> FakeOpticalDisc::keys()
{
    // The getters use the constants directly, so a new key has to be added here by hand to be
    // listed.
    return { availableContentKey, discTypeKey, isAppendableKey, isBlankKey, isRewritableKey,
        capacityKey };
}

FakeOpticalDisc::FakeOpticalDisc(FakeDevice *device)
    : FakeVolume(device)
{
}

FakeOpticalDisc::~FakeOpticalDisc() = default;

Vorlix::OpticalDisc::ContentTypes FakeOpticalDisc::availableContent() const
{
    // The helper's result is an integer of combined bits, which fromInt() turns into the typed
    // flags: "audio,data" gives Disc::Audio | Disc::Data.
    return Disc::ContentTypes::fromInt(readFlags(availableContentKey, contentTable));
}

Vorlix::OpticalDisc::DiscType FakeOpticalDisc::discType() const
{
    // No row of discTypeTexts gives UnknownDiscType, so this fallback cannot be confused with a
    // named type.
    return readEnum(discTypeKey, discTypeTable, Disc::UnknownDiscType);
}

bool FakeOpticalDisc::isAppendable() const
{
    return readBool(isAppendableKey);
}

bool FakeOpticalDisc::isBlank() const
{
    return readBool(isBlankKey);
}

bool FakeOpticalDisc::isRewritable() const
{
    // discType() is not consulted, so a machine file has to keep "cd_rw" and this property in
    // agreement itself.
    return readBool(isRewritableKey);
}

qulonglong FakeOpticalDisc::capacity() const
{
    return readULongLong(capacityKey);
}
}
