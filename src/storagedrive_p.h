#ifndef VORLIX_STORAGEDRIVE_P_H
#define VORLIX_STORAGEDRIVE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/deviceinterface_p.h>

namespace Vorlix
{
class StorageDrivePrivate : public DeviceInterfacePrivate
{
};
}

#endif
