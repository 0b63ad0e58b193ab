#ifndef VORLIX_RECORD_MOUNTTABLE_P_H
#define VORLIX_RECORD_MOUNTTABLE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <QList>
#include <QString>

namespace Vorlix
{
namespace Record
{
struct MountEntry
{
    QString source;
    QString target;
    QString fsType;
    /// The directory of the file system mounted here; "/" unless it is a bind mount.
    QString root;
    int major = -1;
    int minor = -1;
};

/// The mounts of a mountinfo (or mtab-format) file, in table order; empty when unreadable.
QList<MountEntry> readMountTable(const QString &path);
}
}

#endif
