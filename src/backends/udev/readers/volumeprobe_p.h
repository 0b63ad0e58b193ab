#ifndef VORLIX_UDEV_VOLUMEPROBE_P_H
#define VORLIX_UDEV_VOLUMEPROBE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/vorlix_export.h>

#include <QString>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// What libblkid finds on a block device or an image file.
struct ProbedVolume
{
    /// False when the device could not be opened or read: nothing below is known.
    bool readable = false;
    QString type;
    QString usage;
    QString label;
    QString uuid;
    /// The partition table type, when the content is a partition table.
    QString partitionTable;
};

/// Probes the file @p path (a block device node or a regular file, never anything else).
VORLIX_EXPORT ProbedVolume probeVolume(const QByteArray &path);
}
}
}

#endif
