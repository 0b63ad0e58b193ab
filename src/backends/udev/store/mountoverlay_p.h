#ifndef VORLIX_UDEV_MOUNTOVERLAY_P_H
#define VORLIX_UDEV_MOUNTOVERLAY_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "readers/mounttable_p.h"
#include "store/devicerecord_p.h"

#include <QHash>
#include <QList>
#include <QString>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
class Sysfs;

/**
 * The mount table laid over the devices read from sysfs: which entries mount each block
 * device, by device number, source node and (for file systems spread over several devices)
 * UUID. The indexes are positions in the table they were made from, which is passed again
 * to apply().
 */
class MountOverlay
{
public:
    /// Indexes @p entries by device number and source node (links resolved in @p sysfs).
    void index(const QList<MountEntry> &entries, const Sysfs &sysfs);
    /// Indexes the entries that mount one of @p uuidByNode's nodes under its UUID, which
    /// stands for every device of that file system.
    void indexSpread(const QList<MountEntry> &entries, const QHash<QString, QString> &uuidByNode);
    /// Whether any spread file system is mounted.
    bool hasSpread() const { return !m_byUuid.isEmpty(); }
    /// @p base with its mount points, and the volume and access a mount implies.
    DeviceData apply(const DeviceData &base, const QList<MountEntry> &entries) const;

private:
    QHash<quint64, QList<int>> m_byNumber;
    QHash<QString, QList<int>> m_bySource;
    QHash<QString, QList<int>> m_byUuid;
};
}
}
}

#endif
