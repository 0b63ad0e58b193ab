#ifndef VORLIX_UDEV_COMPUTERREADER_P_H
#define VORLIX_UDEV_COMPUTERREADER_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "readers/devicedata_p.h"
#include "readers/sysfs_p.h"

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// The root device, parent of everything that has no better parent.
VORLIX_EXPORT DeviceData readComputer(const Sysfs &sysfs, const QString &udi);
}
}
}

#endif
