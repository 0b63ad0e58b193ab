/*
 * Answers the storage drive interface from the fake device's properties, read anew on each call
 * with no copy kept here. Each getter hands one key constant to an inherited read function, and
 * keys() lists the same constants, so a property's name and type are stated once for both.
 */
#include <Vorlix/private/fakehw/fakewords_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakestorage.h>

#include <utility>

namespace Vorlix::Backends::Fake
{
namespace
{
using Drive = Vorlix::StorageDrive;

// The texts come from the table that bus() decodes with, so a new word reaches both; they lack
// "platform", which is only the fallback's word.
constexpr FakeKey busKey { u"bus", FakeKey::Enum, false, Words::bus.texts() };
constexpr FakeKey driveTypeKey { u"driveType", FakeKey::Enum, false, Words::driveType.texts() };
constexpr FakeKey isRemovableKey { u"isRemovable", FakeKey::Bool };
constexpr FakeKey isHotpluggableKey { u"isHotpluggable", FakeKey::Bool };
constexpr FakeKey sizeKey { u"size", FakeKey::ULongLong };
constexpr FakeKey timeDetectedKey { u"timeDetected", FakeKey::DateTime };
constexpr FakeKey timeMediaDetectedKey { u"timeMediaDetected", FakeKey::DateTime };
}

QList<FakeKey> FakeStorage::keys()
{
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
    // "usb" gives Usb; "platform" matches no entry and so gives the fallback, Platform.
    return readEnum(busKey, Words::bus);
}

Vorlix::StorageDrive::DriveType FakeStorage::driveType() const
{
    // An unlisted word gives HardDisk, just as "disk" does.
    return readEnum(driveTypeKey, Words::driveType);
}

bool FakeStorage::isRemovable() const
{
    return readBool(isRemovableKey);
}

bool FakeStorage::isHotpluggable() const
{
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
