#ifndef VORLIX_BACKENDS_DEVICEICONS_P_H
#define VORLIX_BACKENDS_DEVICEICONS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/deviceinterface.h>

#include <QString>

#include <functional>

namespace Vorlix
{
namespace Backends
{
/// Which interfaces may name an icon.
enum class IconNames {
    /// The six a machine file's devices are named by (drives, players, cameras,
    /// processors, block devices); every other device is "hwinfo".
    Basic,
    /// Those and the kinds a real machine shows besides (discs, batteries, shares,
    /// volumes), in the same order.
    Extended,
};

/**
 * The icon of a device: "system" for the root (no parent), else the icon of the first
 * interface in the one table of icons that the device offers, else "hwinfo".
 */
QString deviceIcon(
    bool hasParent, const std::function<bool(DeviceInterface::Type)> &offers, IconNames names);
}
}

#endif
