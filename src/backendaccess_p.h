#ifndef VORLIX_BACKENDACCESS_P_H
#define VORLIX_BACKENDACCESS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed. It is installed so that tests of
// applications can drive the backends of their thread.
//

#include <Vorlix/vorlix_export.h>

#include <QList>
#include <QObject>

namespace Vorlix
{
class Device;

namespace BackendAccess
{
/// The backend managers of the calling thread's registry, in load order.
VORLIX_EXPORT QList<QObject *> threadBackends();

/// The backend device object behind @p device (a copy owned by its record), or null
/// while the device is invalid. Valid until the device is removed.
VORLIX_EXPORT QObject *backendDevice(const Device &device);

/// Ends the calling thread's registry and its backends now, as the end of the thread would:
/// handles kept from it stay usable but invalid. The next call that needs a registry creates
/// a fresh one, which reads the machine file again. For tests that need many fresh machines.
VORLIX_EXPORT void releaseThreadRegistry();
}
}

#endif
