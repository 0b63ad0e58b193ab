#include "udisks/storageactions_p.h"
#include "udisks/udisks2storageactions_p.h"

namespace Vorlix::Backends::UDev
{
StorageActions::~StorageActions() = default;

StorageActions *createStorageActions(UDevManager *manager)
{
    return new UDisks2StorageActions(manager);
}
}
