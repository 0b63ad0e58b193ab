#include "udisks/storageactions_p.h"
#include "udisks/udisks2storageactions_p.h"

namespace Vorlix::Backends::UDev
{
StorageActions::~StorageActions() = default;

StorageActions *createStorageActions(const StorageServices &services)
{
    return new UDisks2StorageActions(services);
}
}
