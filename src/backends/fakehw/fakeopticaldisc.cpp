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
const std::pair<const char *, Disc::ContentType> contentTable[] = {
    { "audio", Disc::Audio },
    { "data", Disc::Data },
    { "vcd", Disc::VideoCd },
    { "svcd", Disc::SuperVideoCd },
    { "videodvd", Disc::VideoDvd },
};

const std::pair<const char *, Disc::DiscType> discTypeTable[] = {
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
}

FakeOpticalDisc::FakeOpticalDisc(FakeDevice *device)
    : FakeVolume(device)
{
}

FakeOpticalDisc::~FakeOpticalDisc() = default;

Vorlix::OpticalDisc::ContentTypes FakeOpticalDisc::availableContent() const
{
    // Unlike the drive's lists, not simplified: a blank after a comma spoils that part.
    const QStringList parts
        = Convert::toList(fakeDevice()->property(QStringLiteral("availableContent")), false);
    return Disc::ContentTypes::fromInt(Convert::bits(parts, contentTable));
}

Vorlix::OpticalDisc::DiscType FakeOpticalDisc::discType() const
{
    const QString text = Convert::toText(fakeDevice()->property(QStringLiteral("discType")));
    return Convert::mapped(text, discTypeTable, Disc::UnknownDiscType);
}

bool FakeOpticalDisc::isAppendable() const
{
    return Convert::toBool(fakeDevice()->property(QStringLiteral("isAppendable")));
}

bool FakeOpticalDisc::isBlank() const
{
    return Convert::toBool(fakeDevice()->property(QStringLiteral("isBlank")));
}

bool FakeOpticalDisc::isRewritable() const
{
    return Convert::toBool(fakeDevice()->property(QStringLiteral("isRewritable")));
}

qulonglong FakeOpticalDisc::capacity() const
{
    return Convert::toULongLong(fakeDevice()->property(QStringLiteral("capacity")));
}
}
