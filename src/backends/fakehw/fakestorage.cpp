#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakestorage.h>

#include <utility>

namespace Vorlix::Backends::Fake
{
namespace
{
using Drive = Vorlix::StorageDrive;

const std::pair<const char *, Drive::Bus> busTable[] = {
    { "ide", Drive::Ide },
    { "usb", Drive::Usb },
    { "ieee1394", Drive::Ieee1394 },
    { "scsi", Drive::Scsi },
    { "sata", Drive::Sata },
};

// No text names Xd.
const std::pair<const char *, Drive::DriveType> driveTypeTable[] = {
    { "disk", Drive::HardDisk },
    { "cdrom", Drive::CdromDrive },
    { "floppy", Drive::Floppy },
    { "tape", Drive::Tape },
    { "compact_flash", Drive::CompactFlash },
    { "memory_stick", Drive::MemoryStick },
    { "smart_media", Drive::SmartMedia },
    { "sd_mmc", Drive::SdMmc },
};
}

FakeStorage::FakeStorage(FakeDevice *device)
    : FakeBlock(device)
{
}

FakeStorage::~FakeStorage() = default;

Vorlix::StorageDrive::Bus FakeStorage::bus() const
{
    const QString text = Convert::toText(fakeDevice()->property(QStringLiteral("bus")));
    return Convert::mapped(text, busTable, Drive::Platform);
}

Vorlix::StorageDrive::DriveType FakeStorage::driveType() const
{
    const QString text = Convert::toText(fakeDevice()->property(QStringLiteral("driveType")));
    return Convert::mapped(text, driveTypeTable, Drive::HardDisk);
}

bool FakeStorage::isRemovable() const
{
    return Convert::toBool(fakeDevice()->property(QStringLiteral("isRemovable")));
}

bool FakeStorage::isHotpluggable() const
{
    return Convert::toBool(fakeDevice()->property(QStringLiteral("isHotpluggable")));
}

qulonglong FakeStorage::size() const
{
    return Convert::toULongLong(fakeDevice()->property(QStringLiteral("size")));
}

QDateTime FakeStorage::timeDetected() const
{
    return Convert::toDateTime(fakeDevice()->property(QStringLiteral("timeDetected")));
}

QDateTime FakeStorage::timeMediaDetected() const
{
    return Convert::toDateTime(fakeDevice()->property(QStringLiteral("timeMediaDetected")));
}
}
