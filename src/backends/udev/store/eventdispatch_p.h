#ifndef VORLIX_UDEV_EVENTDISPATCH_P_H
#define VORLIX_UDEV_EVENTDISPATCH_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "events/ueventmonitor_p.h"
#include "store/devicesource_p.h"

#include <QList>

#include <memory>
#include <vector>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// Hands each of @p events to the first of @p sources that follows its subsystem, in
/// order; consecutive events of one source go to it together, so that it can read each
/// device once for all of them. Events no source follows are dropped.
void dispatchEvents(
    const std::vector<std::unique_ptr<DeviceSource>> &sources, const QList<UEvent> &events);
}
}
}

#endif
