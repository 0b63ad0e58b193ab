/*
 * Holds only the destructor; the volume queries have no default answers.
 */
#include <Vorlix/private/ifaces/storagevolume.h>

namespace Vorlix::Ifaces
{
StorageVolume::~StorageVolume() = default;
}
