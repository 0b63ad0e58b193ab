#include "readers/mounttable_p.h"

#include "vorlixlogging_p.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>

#include <libmount/libmount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace Vorlix::Backends::UDev
{
bool MountEntry::operator==(const MountEntry &other) const
{
    return source == other.source && target == other.target && fsType == other.fsType
        && options == other.options && root == other.root && major == other.major
        && minor == other.minor;
}

QStringList MountEntry::deviceNodes() const
{
    if (!source.startsWith(QLatin1String("/dev/"))) {
        return QStringList();
    }
    // bcachefs names every member, separated by colons. A colon may also be part of a name
    // (a label under /dev/disk/by-label/): then the source is one node.
    const QStringList parts = source.split(QLatin1Char(':'));
    const bool members = parts.size() > 1
        && std::all_of(parts.cbegin(), parts.cend(),
            [](const QString &part) { return part.startsWith(QLatin1String("/dev/")); });
    return members ? parts : QStringList { source };
}

static QString text(const char *value)
{
    return value ? QFile::decodeName(value) : QString();
}

QList<MountEntry> readMountTable(const QByteArray &path)
{
    QList<MountEntry> result;
    struct stat st;
    // procfs files are regular; anything else could block libmount's read.
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return result;
    }
    libmnt_table *table = mnt_new_table();
    if (!table) {
        return result;
    }
    // libmount tells mountinfo from mtab lines itself and undoes their octal escapes.
    if (mnt_table_parse_file(table, path.constData()) == 0) {
        libmnt_iter *iter = mnt_new_iter(MNT_ITER_FORWARD);
        libmnt_fs *fs = nullptr;
        while (iter && mnt_table_next_fs(table, iter, &fs) == 0) {
            MountEntry entry;
            entry.source = text(mnt_fs_get_source(fs));
            entry.target = text(mnt_fs_get_target(fs));
            entry.fsType = text(mnt_fs_get_fstype(fs));
            entry.options = text(mnt_fs_get_options(fs));
            entry.root = text(mnt_fs_get_root(fs));
            const dev_t devno = mnt_fs_get_devno(fs);
            if (devno != 0) {
                entry.major = int(major(devno));
                entry.minor = int(minor(devno));
            }
            result.append(entry);
        }
        mnt_free_iter(iter);
    }
    mnt_unref_table(table);
    return result;
}

MountWatcher::MountWatcher(const QByteArray &tablePath, bool watch, QObject *parent)
    : QObject(parent)
    , m_path(tablePath)
{
    // Listening first, reading second: a mount made in between is not lost.
    if (watch) {
        m_monitor = mnt_new_monitor();
        // The descriptor exists from here on, so a change made while we read is pending.
        if (m_monitor
            && (mnt_monitor_enable_kernel(m_monitor, 1) != 0
                || mnt_monitor_get_fd(m_monitor) < 0)) {
            qCDebug(Vorlix::lcUdev) << "libmount cannot watch the mount table: read on request";
            mnt_unref_monitor(m_monitor);
            m_monitor = nullptr;
        }
    }
    m_entries = readMountTable(m_path);
    start();
}

void MountWatcher::start()
{
    // A thread without an event loop cannot be told; the owner asks again later.
    if (!m_monitor || m_notifier || !QAbstractEventDispatcher::instance()) {
        return;
    }
    qCDebug(Vorlix::lcUdev) << "mount table changes from the kernel, through libmount";
    m_notifier = new QSocketNotifier(mnt_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MountWatcher::drain);
    // Whatever changed before the notifier existed.
    drain();
}

MountWatcher::~MountWatcher()
{
    delete m_notifier;
    if (m_monitor) {
        mnt_unref_monitor(m_monitor);
    }
}

void MountWatcher::drain()
{
    // Every pending change is consumed, or the descriptor stays readable and spins.
    while (mnt_monitor_next_change(m_monitor, nullptr, nullptr) == 0) { }
    refresh();
}

void MountWatcher::refresh()
{
    QList<MountEntry> entries = readMountTable(m_path);
    if (entries == m_entries) {
        return;
    }
    m_entries = std::move(entries);
    Q_EMIT changed();
}
}
