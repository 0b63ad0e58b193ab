/*
 * Forwards to the private device classes, so callers reach the calling thread's registry and a
 * device's backend object without including those classes' headers themselves.
 */
#include <Vorlix/device.h>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/device_p.h>
#include <Vorlix/private/devicemanager_p.h>

namespace Vorlix
{
QList<QObject *> BackendAccess::threadBackends()
{
    return DeviceManagerPrivate::instance()->managerBackends();
}

void BackendAccess::releaseThreadRegistry()
{
    DeviceManagerPrivate::releaseInstance();
}

QObject *BackendAccess::backendDevice(const Device &device)
{
    return DevicePrivate::backendObjectOf(device);
}
}
