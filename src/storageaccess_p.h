#ifndef VORLIX_STORAGEACCESS_P_H
#define VORLIX_STORAGEACCESS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/deviceinterface_p.h>
#include <Vorlix/private/ifaces/storageaccess.h>

namespace Vorlix
{
class StorageAccessPrivate : public DeviceInterfacePrivate
{
public:
    // The free-space figures as last read, and for which accessibility; nothing is read or
    // followed until someone asks for them.
    Ifaces::FileSystemSpace space;
    Ifaces::FileSystemSpace announced; // by spaceChanged, or the first reading
    bool spaceRead = false;
    bool spaceReadAccessible = false;
};
}

#endif
