#ifndef VORLIX_IFACES_DEVICEINTERFACE_H
#define VORLIX_IFACES_DEVICEINTERFACE_H

//
//  W A R N I N G
//  -------------
//
// The backend contracts are private API: they may change from version to version
// without notice.
//

#include <Vorlix/vorlix_export.h>

#include <QObject>

/// Interface identifier of a backend contract: the project's reverse-domain prefix,
/// ".Vorlix.Ifaces.", the contract name, "/" and the version.
#define VORLIX_IFACES_IID(Contract, Version) "org.vorlix.Vorlix.Ifaces." #Contract "/" #Version

namespace Vorlix
{
namespace Ifaces
{
/**
 * Root of the per-type backend contracts; per-type contracts derive from it
 * virtually so one backend object can serve several over a single root.
 *
 * A backend interface object is made by Device::createDeviceInterface, is a QObject
 * child of the backend device object that made it, and is owned by the one frontend
 * interface object that wraps it: it dies with that frontend, or with its parent device,
 * whichever goes first.
 */
class VORLIX_EXPORT DeviceInterface
{
public:
    virtual ~DeviceInterface();
};
}
}

Q_DECLARE_INTERFACE(Vorlix::Ifaces::DeviceInterface, VORLIX_IFACES_IID(DeviceInterface, 0.1))

#endif
