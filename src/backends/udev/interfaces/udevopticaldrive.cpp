/*
 * Adds media types, speeds and ejecting to the storage drive. The figures come from the device's
 * record, while eject() hands that record to the storage actions and the record's eject signals
 * are passed on as this object's own.
 */
#include "interfaces/udevopticaldrive.h"

#include "udevdevice.h"
#include "udisks/storageactions_p.h"

namespace Vorlix::Backends::UDev
{
UDevOpticalDrive::UDevOpticalDrive(UDevDevice *device)
    : UDevStorageDrive(device)
{
    DeviceRecord *r = record();
    connect(r, &DeviceRecord::ejectPressed, this, &UDevOpticalDrive::ejectPressed);
    connect(r, &DeviceRecord::ejectDone, this, &UDevOpticalDrive::ejectDone);
    connect(r, &DeviceRecord::ejectRequested, this, &UDevOpticalDrive::ejectRequested);
}

UDevOpticalDrive::~UDevOpticalDrive() = default;

Vorlix::OpticalDrive::MediumTypes UDevOpticalDrive::supportedMedia() const
{
    return data().optical.media;
}

int UDevOpticalDrive::readSpeed() const
{
    return data().optical.readSpeed;
}

int UDevOpticalDrive::writeSpeed() const
{
    return data().optical.writeSpeed;
}

QList<int> UDevOpticalDrive::writeSpeeds() const
{
    return data().optical.writeSpeeds;
}

bool UDevOpticalDrive::eject()
{
    StorageActions *actions = services() ? services()->actions : nullptr;
    // False also when the manager is gone or its services carry no actions; nothing is tried then.
    return actions && actions->eject(record());
}
}
