#include <Vorlix/private/device_p.h>

// Frontend classes, one line each: the type, the class and its backend contract.
// Each frontend class names DevicePrivate a friend so its constructor can stay private.

#define VORLIX_FRONTEND(TypeName, Frontend, Contract)                                        \
    case DeviceInterface::TypeName:                                                          \
        /* recognised by the contract's interface identifier only */                        \
        return qobject_cast<Contract *>(backendObject) ? new Frontend(backendObject) : nullptr;

namespace Vorlix
{
DeviceInterface *DevicePrivate::createFrontend(DeviceInterface::Type type, QObject *backendObject)
{
    switch (type) {
    default:
        break;
    }
    Q_UNUSED(backendObject)
    return nullptr;
}
}
