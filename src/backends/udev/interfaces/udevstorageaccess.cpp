#include "interfaces/udevstorageaccess.h"

#include "udevdevice.h"
#include "udisks/storageactions_p.h"

namespace Vorlix::Backends::UDev
{
UDevStorageAccess::UDevStorageAccess(UDevDevice *device)
    : UDevDeviceInterface(device)
{
    DeviceRecord *r = record();
    connect(r, &DeviceRecord::accessibilityChanged, this, &UDevStorageAccess::accessibilityChanged);
    connect(r, &DeviceRecord::setupDone, this, &UDevStorageAccess::setupDone);
    connect(r, &DeviceRecord::teardownDone, this, &UDevStorageAccess::teardownDone);
    connect(r, &DeviceRecord::setupRequested, this, &UDevStorageAccess::setupRequested);
    connect(r, &DeviceRecord::teardownRequested, this, &UDevStorageAccess::teardownRequested);
    connect(r, &DeviceRecord::repairRequested, this, &UDevStorageAccess::repairRequested);
    connect(r, &DeviceRecord::repairDone, this, &UDevStorageAccess::repairDone);
}

UDevStorageAccess::~UDevStorageAccess() = default;

bool UDevStorageAccess::isAccessible() const
{
    return data().isMounted();
}

QString UDevStorageAccess::filePath() const
{
    return data().access.mountPoints.value(0);
}

bool UDevStorageAccess::isIgnored() const
{
    return data().access.ignored;
}

bool UDevStorageAccess::isEncrypted() const
{
    return data().access.encrypted;
}

bool UDevStorageAccess::setup()
{
    StorageActions *actions = services() ? services()->actions : nullptr;
    return actions && actions->setup(record());
}

bool UDevStorageAccess::teardown()
{
    StorageActions *actions = services() ? services()->actions : nullptr;
    return actions && actions->teardown(record());
}

bool UDevStorageAccess::canCheck() const
{
    StorageActions *actions = services() ? services()->actions : nullptr;
    return actions && actions->canCheck(record());
}

bool UDevStorageAccess::check()
{
    StorageActions *actions = services() ? services()->actions : nullptr;
    return actions && actions->check(record());
}

bool UDevStorageAccess::canRepair() const
{
    StorageActions *actions = services() ? services()->actions : nullptr;
    return actions && actions->canRepair(record());
}

bool UDevStorageAccess::repair()
{
    StorageActions *actions = services() ? services()->actions : nullptr;
    return actions && actions->repair(record());
}
}
