/*
 * Builds the frontend object for one interface type by expanding the shared type list into a
 * switch, where each case checks the backend object against that type's contract before wrapping
 * it.
 */
#include <Vorlix/private/device_p.h>
#include <Vorlix/private/deviceinterfacetypes_p.h>

#include <Vorlix/battery.h>
#include <Vorlix/block.h>
#include <Vorlix/camera.h>
#include <Vorlix/genericinterface.h>
#include <Vorlix/networkshare.h>
#include <Vorlix/opticaldisc.h>
#include <Vorlix/opticaldrive.h>
#include <Vorlix/portablemediaplayer.h>
#include <Vorlix/private/ifaces/battery.h>
#include <Vorlix/private/ifaces/block.h>
#include <Vorlix/private/ifaces/camera.h>
#include <Vorlix/private/ifaces/genericinterface.h>
#include <Vorlix/private/ifaces/networkshare.h>
#include <Vorlix/private/ifaces/opticaldisc.h>
#include <Vorlix/private/ifaces/opticaldrive.h>
#include <Vorlix/private/ifaces/portablemediaplayer.h>
#include <Vorlix/private/ifaces/processor.h>
#include <Vorlix/private/ifaces/storageaccess.h>
#include <Vorlix/private/ifaces/storagedrive.h>
#include <Vorlix/private/ifaces/storagevolume.h>
#include <Vorlix/processor.h>
#include <Vorlix/storageaccess.h>
#include <Vorlix/storagedrive.h>
#include <Vorlix/storagevolume.h>

// Each frontend class names DevicePrivate a friend so its constructor can stay private.
// The backend object is recognised by its contract's interface identifier only.
#define VORLIX_FRONTEND(Name, Description)                                                         \
    case DeviceInterface::Name:                                                                    \
        return qobject_cast<Ifaces::Name *>(backendObject) ? new Vorlix::Name(backendObject)       \
                                                           : nullptr;

namespace Vorlix
{
// A null result leaves backendObject undeleted, so it stays with the caller; a frontend that is
// returned deletes it in ~DeviceInterface().
DeviceInterface *DevicePrivate::createFrontend(DeviceInterface::Type type, QObject *backendObject)
{
    switch (type) {
        // For Battery this yields a case that returns a new Vorlix::Battery if the object casts to
        // Ifaces::Battery, and null otherwise, also for a null object. Every case returns, so none
        // falls through.
        VORLIX_INTERFACE_TYPES(VORLIX_FRONTEND)
    default:
        // Reached by Unknown, Last and numbers without an enumerator, such as the -1 of
        // stringToType().
        break;
    }
    return nullptr;
}
}
