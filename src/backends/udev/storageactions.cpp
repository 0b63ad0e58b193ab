/*
 * Hands back null whatever the manager, so callers must accept null.
 */
#include "storageactions_p.h"

namespace Vorlix::Backends::UDev
{
StorageActions::~StorageActions() = default;

StorageActions *createStorageActions(UDevManager *manager)
{
    Q_UNUSED(manager);
    return nullptr;
}
}
