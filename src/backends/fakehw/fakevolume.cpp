#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakevolume.h>

#include <utility>

namespace Vorlix::Backends::Fake
{
namespace
{
using Volume = Vorlix::StorageVolume;

const std::pair<const char *, Volume::UsageType> usageTable[] = {
    { "filesystem", Volume::FileSystem },
    { "partitiontable", Volume::PartitionTable },
    { "raid", Volume::Raid },
    { "unused", Volume::Unused },
    { "encrypted", Volume::Encrypted },
};
}

FakeVolume::FakeVolume(FakeDevice *device)
    : FakeBlock(device)
{
}

FakeVolume::~FakeVolume() = default;

bool FakeVolume::isIgnored() const
{
    return Convert::toBool(fakeDevice()->property(QStringLiteral("isIgnored")));
}

Vorlix::StorageVolume::UsageType FakeVolume::usage() const
{
    const QString text = Convert::toText(fakeDevice()->property(QStringLiteral("usage")));
    return Convert::mapped(text, usageTable, Volume::Other);
}

QString FakeVolume::fsType() const
{
    return Convert::toText(fakeDevice()->property(QStringLiteral("fsType")));
}

QString FakeVolume::label() const
{
    return Convert::toText(fakeDevice()->property(QStringLiteral("label")));
}

QString FakeVolume::uuid() const
{
    // As written; the frontend lower-cases it.
    return Convert::toText(fakeDevice()->property(QStringLiteral("uuid")));
}

qulonglong FakeVolume::size() const
{
    return Convert::toULongLong(fakeDevice()->property(QStringLiteral("size")));
}

QString FakeVolume::encryptedContainerUdi() const
{
    return QString();
}
}
