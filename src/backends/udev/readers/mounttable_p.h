#ifndef VORLIX_UDEV_MOUNTTABLE_P_H
#define VORLIX_UDEV_MOUNTTABLE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/vorlix_export.h>

#include <QList>
#include <QObject>
#include <QString>

struct libmnt_monitor;
class QSocketNotifier;
class QTimer;

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
struct MountEntry
{
    QString source;
    QString target;
    QString fsType;
    QString options;
    /// The directory of the file system mounted here: "/" unless it is a bind mount.
    QString root;
    int major = -1;
    int minor = -1;

    bool operator==(const MountEntry &other) const;
    /// The device nodes the source names: itself, or each member of a file system mounted
    /// from several ("/dev/sdc1:/dev/sdc2"); empty for a source that is no /dev path.
    QStringList deviceNodes() const;
};

/// The mounts of a mountinfo (or mtab-format) file, in table order; empty when unreadable.
VORLIX_EXPORT QList<MountEntry> readMountTable(const QByteArray &path);

/**
 * Tells when the mount table changes: libmount's monitor of the kernel table where it
 * works, else (a table that is a copy, or one the monitor cannot watch) a comparison
 * when refresh() is called. Emits changed() only when the table differs.
 */
class VORLIX_EXPORT MountWatcher : public QObject
{
    Q_OBJECT
public:
    /// @p watch false: never listen to the kernel (a snapshot of a copied tree).
    MountWatcher(const QByteArray &tablePath, bool watch, QObject *parent = nullptr);
    ~MountWatcher() override;

    const QList<MountEntry> &entries() const { return m_entries; }
    /// Whether the kernel tells of changes; false means only refresh() finds them.
    bool isMonitoring() const { return m_notifier != nullptr; }
    /// Starts listening if it should and the thread now has an event dispatcher.
    void start();

public Q_SLOTS:
    /// Reads the table again and emits changed() if it differs from the last one read.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    void drain();

    QByteArray m_path;
    QList<MountEntry> m_entries;
    libmnt_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
};
}
}
}

#endif
