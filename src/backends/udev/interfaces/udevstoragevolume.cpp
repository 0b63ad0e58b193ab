#include "interfaces/udevstoragevolume.h"

namespace Vorlix::Backends::UDev
{
UDevStorageVolume::UDevStorageVolume(UDevDevice *device)
    : UDevBlock(device)
{
}

UDevStorageVolume::~UDevStorageVolume() = default;

bool UDevStorageVolume::isIgnored() const
{
    return data().volume.ignored;
}

Vorlix::StorageVolume::UsageType UDevStorageVolume::usage() const
{
    return data().volume.usage;
}

QString UDevStorageVolume::fsType() const
{
    return data().volume.fsType;
}

QString UDevStorageVolume::label() const
{
    return data().volume.label;
}

QString UDevStorageVolume::uuid() const
{
    return data().volume.uuid;
}

qulonglong UDevStorageVolume::size() const
{
    return data().volume.size;
}

QString UDevStorageVolume::encryptedContainerUdi() const
{
    return data().volume.encryptedContainerUdi;
}
}
