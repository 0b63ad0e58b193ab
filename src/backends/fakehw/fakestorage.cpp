/*
 * Answers for a fake storage drive from its device's properties, on top of what FakeBlock
 * provides. Each getter pairs one constant key with the read helper for its kind; bus() and
 * driveType() add a text table and a fallback value. The class has no fields, so no result is kept
 * between calls.
 */
#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakestorage.h>

#include <utility>

namespace Vorlix::Backends::Fake
{
namespace
{
using Drive = Vorlix::StorageDrive;

constexpr std::pair<const char *, Drive::Bus> busTexts[] = {
    { "ide", Drive::Ide },
    { "usb", Drive::Usb },
    { "ieee1394", Drive::Ieee1394 },
    { "scsi", Drive::Scsi },
    { "sata", Drive::Sata },
};

// No text names Xd.
constexpr std::pair<const char *, Drive::DriveType> driveTypeTexts[] = {
    { "disk", Drive::HardDisk },
    { "cdrom", Drive::CdromDrive },
    { "floppy", Drive::Floppy },
    { "tape", Drive::Tape },
    { "compact_flash", Drive::CompactFlash },
    { "memory_stick", Drive::MemoryStick },
    { "smart_media", Drive::SmartMedia },
    { "sd_mmc", Drive::SdMmc },
};
constexpr auto busTable = Convert::textMap(busTexts);
constexpr auto driveTypeTable = Convert::textMap(driveTypeTexts);

// The kind given here has to match the helper its getter calls: Enum goes with readEnum() in
// bus().
constexpr FakeKey busKey { u"bus", FakeKey::Enum, false, busTable.texts };
constexpr FakeKey driveTypeKey { u"driveType", FakeKey::Enum, false, driveTypeTable.texts };
constexpr FakeKey isRemovableKey { u"isRemovable", FakeKey::Bool };
constexpr FakeKey isHotpluggableKey { u"isHotpluggable", FakeKey::Bool };
constexpr FakeKey sizeKey { u"size", FakeKey::ULongLong };
constexpr FakeKey timeDetectedKey { u"timeDetected", FakeKey::DateTime };
constexpr FakeKey timeMediaDetectedKey { u"timeMediaDetected", FakeKey::DateTime };
}

QList<FakeKey> FakeStorage::keys()
{
    // Covers the drive's own keys and leaves out those of FakeBlock.
    return { busKey, driveTypeKey, isRemovableKey, isHotpluggableKey, sizeKey, timeDetectedKey,
        timeMediaDetectedKey };
}

FakeStorage::FakeStorage(FakeDevice *device)
    : FakeBlock(device)
{
}

FakeStorage::~FakeStorage() = default;

Vorlix::StorageDrive::Bus FakeStorage::bus() const
{
    // Platform has no text in busTexts, so it can come only from this fallback.
    return readEnum(busKey, busTable, Drive::Platform);
}

Vorlix::StorageDrive::DriveType FakeStorage::driveType() const
{
    // HardDisk is both the fallback and the value of "disk", so a caller cannot tell the two cases
    // apart.
    return readEnum(driveTypeKey, driveTypeTable, Drive::HardDisk);
}

bool FakeStorage::isRemovable() const
{
    return readBool(isRemovableKey);
}

bool FakeStorage::isHotpluggable() const
{
    // Read apart from isRemovable and from the bus: "usb" does not imply it.
    return readBool(isHotpluggableKey);
}

qulonglong FakeStorage::size() const
{
    return readULongLong(sizeKey);
}

QDateTime FakeStorage::timeDetected() const
{
    return readDateTime(timeDetectedKey);
}

QDateTime FakeStorage::timeMediaDetected() const
{
    return readDateTime(timeMediaDetectedKey);
}
}
