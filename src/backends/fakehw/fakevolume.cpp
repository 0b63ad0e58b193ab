/*
 * Answers the storage volume interface from the fake device's properties, each getter passing a
 * key constant to an inherited read function. The same constants make up keys(), so a getter for a
 * new property needs its constant in both places.
 */
#include <Vorlix/private/fakehw/fakewords_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakevolume.h>

#include <utility>

namespace Vorlix::Backends::Fake
{
namespace
{
using Volume = Vorlix::StorageVolume;

constexpr FakeKey isIgnoredKey { u"isIgnored", FakeKey::Bool };
constexpr FakeKey usageKey { u"usage", FakeKey::Enum, false, Words::usage.texts() };
constexpr FakeKey fsTypeKey { u"fsType", FakeKey::Text };
constexpr FakeKey labelKey { u"label", FakeKey::Text };
constexpr FakeKey uuidKey { u"uuid", FakeKey::Text };
constexpr FakeKey sizeKey { u"size", FakeKey::ULongLong };
}

QList<FakeKey> FakeVolume::keys()
{
    return { isIgnoredKey, usageKey, fsTypeKey, labelKey, uuidKey, sizeKey };
}

FakeVolume::FakeVolume(FakeDevice *device)
    : FakeBlock(device)
{
}

FakeVolume::~FakeVolume() = default;

bool FakeVolume::isIgnored() const
{
    return readBool(isIgnoredKey);
}

Vorlix::StorageVolume::UsageType FakeVolume::usage() const
{
    // "raid" gives Raid; "other" is not in the word list and reaches Other as the fallback, like
    // an unknown word.
    return readEnum(usageKey, Words::usage);
}

QString FakeVolume::fsType() const
{
    return readText(fsTypeKey);
}

QString FakeVolume::label() const
{
    return readText(labelKey);
}

QString FakeVolume::uuid() const
{
    // As written; the frontend lower-cases it.
    return readText(uuidKey);
}

qulonglong FakeVolume::size() const
{
    return readULongLong(sizeKey);
}

QString FakeVolume::encryptedContainerUdi() const
{
    // Null whatever the properties say, even for a volume whose usage() is Encrypted.
    return QString();
}
}
