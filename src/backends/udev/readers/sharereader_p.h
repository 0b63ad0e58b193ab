#ifndef VORLIX_UDEV_SHAREREADER_P_H
#define VORLIX_UDEV_SHAREREADER_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "readers/devicedata_p.h"
#include "readers/mounttable_p.h"

#include <QList>
#include <QString>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// The network shares that @p entries mount, children of @p computerUdi, one per mount
/// point in the order they first appear; the last mount on a directory is the one seen there.
QList<DeviceData> readShares(
    const QList<MountEntry> &entries, const QString &sharePrefix, const QString &computerUdi);
}
}
}

#endif
