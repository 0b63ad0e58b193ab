/*
 * Supplies the defaults for backends without checking or repair: both capability queries and both
 * requests answer false, and the two repair notifications do nothing until overridden.
 */
#include <Vorlix/private/ifaces/storageaccess.h>

namespace Vorlix::Ifaces
{
StorageAccess::~StorageAccess() = default;

bool StorageAccess::canCheck() const
{
    return false;
}

bool StorageAccess::check()
{
    return false;
}

bool StorageAccess::canRepair() const
{
    return false;
}

bool StorageAccess::repair()
{
    return false;
}

void StorageAccess::repairRequested(const QString &udi)
{
    Q_UNUSED(udi)
}

void StorageAccess::repairDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi)
{
    Q_UNUSED(error)
    Q_UNUSED(errorData)
    Q_UNUSED(udi)
}
}
