/*
 * Defaults both detection times to a null QDateTime, whose isValid() is false.
 */
#include <Vorlix/private/ifaces/storagedrive.h>

namespace Vorlix::Ifaces
{
StorageDrive::~StorageDrive() = default;

QDateTime StorageDrive::timeDetected() const
{
    return QDateTime();
}

QDateTime StorageDrive::timeMediaDetected() const
{
    return QDateTime();
}
}
