#include "interfaces/udevstoragedrive.h"

namespace Vorlix::Backends::UDev
{
UDevStorageDrive::UDevStorageDrive(UDevDevice *device)
    : UDevBlock(device)
{
}

UDevStorageDrive::~UDevStorageDrive() = default;

Vorlix::StorageDrive::Bus UDevStorageDrive::bus() const
{
    return data().drive.bus;
}

Vorlix::StorageDrive::DriveType UDevStorageDrive::driveType() const
{
    return data().drive.type;
}

bool UDevStorageDrive::isRemovable() const
{
    return data().drive.removable;
}

bool UDevStorageDrive::isHotpluggable() const
{
    return data().drive.hotpluggable;
}

qulonglong UDevStorageDrive::size() const
{
    return data().drive.size;
}

QDateTime UDevStorageDrive::timeDetected() const
{
    return data().drive.detected;
}

QDateTime UDevStorageDrive::timeMediaDetected() const
{
    return data().drive.mediaDetected;
}
}
