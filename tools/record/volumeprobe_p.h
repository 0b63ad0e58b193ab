#ifndef VORLIX_RECORD_VOLUMEPROBE_P_H
#define VORLIX_RECORD_VOLUMEPROBE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <QString>

namespace Vorlix
{
namespace Record
{
/// What libblkid finds on a block device or image file.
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

ProbedVolume probeVolume(const QString &path);
}
}

#endif
