#include "events/ueventmonitor_p.h"

#include "vorlixlogging_p.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QSocketNotifier>

#include <libudev.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Vorlix::Backends::UDev
{
static const char controlPath[] = "/run/udev/control";

static std::atomic<UEventMonitor::ReceiveFunction> receiveFunction { nullptr };

static udev_device *receive(udev_monitor *monitor)
{
    const UEventMonitor::ReceiveFunction function = receiveFunction.load();
    return function ? function(monitor) : udev_monitor_receive_device(monitor);
}

void UEventMonitor::setReceiveFunction(ReceiveFunction function)
{
    receiveFunction.store(function);
}

// Whether a socket is bound to @p path in this network namespace: a socket file left by a
// daemon that died is not. -1 when the kernel's table cannot be read.
static int boundInProc(const char *path)
{
    FILE *table = std::fopen("/proc/net/unix", "re");
    if (!table) {
        return -1;
    }
    int found = 0;
    char *line = nullptr;
    size_t capacity = 0;
    const size_t length = std::strlen(path);
    ssize_t read;
    while (!found && (read = ::getline(&line, &capacity, table)) > 0) {
        // The path is the last column.
        while (read > 0 && (line[read - 1] == '\n' || line[read - 1] == ' ')) {
            line[--read] = '\0';
        }
        if (size_t(read) > length && line[read - length - 1] == ' '
            && std::strcmp(line + read - length, path) == 0) {
            found = 1;
        }
    }
    std::free(line);
    std::fclose(table);
    return found;
}

bool UEventMonitor::udevDaemonRuns()
{
    // What counts is whether a daemon runs, not whether we may talk to it: the control
    // socket is root's alone, so connecting fails for everyone else whatever the state.
    struct stat status;
    if (::lstat(controlPath, &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return false;
    }
    const int bound = boundInProc(controlPath);
    if (bound >= 0) {
        return bound == 1;
    }
    // No /proc: a refused connection is a socket nobody listens on; a denied one may be
    // live, and the file is there.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return true;
    }
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, controlPath, sizeof controlPath);
    const bool refused = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        && (errno == ECONNREFUSED || errno == ENOENT);
    ::close(fd);
    return !refused;
}

UEventMonitor::UEventMonitor(const QStringList &subsystems, QObject *parent)
    : QObject(parent)
    , m_subsystems(subsystems)
{
    m_udev = udev_new();
    if (!m_udev) {
        return;
    }
    // Watched before the first look, so that a daemon starting meanwhile is noticed.
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    watchRun();
    open(udevDaemonRuns() ? QStringLiteral("udev") : QStringLiteral("kernel"));
}

UEventMonitor::~UEventMonitor()
{
    delete m_runNotifier;
    close();
    if (m_inotify >= 0) {
        ::close(m_inotify);
    }
    if (m_udev) {
        udev_unref(m_udev);
    }
}

udev_monitor *UEventMonitor::newMonitor(const char *source) const
{
    udev_monitor *monitor = udev_monitor_new_from_netlink(m_udev, source);
    if (!monitor) {
        return nullptr;
    }
    for (const QString &subsystem : std::as_const(m_subsystems)) {
        udev_monitor_filter_add_match_subsystem_devtype(
            monitor, subsystem.toLatin1().constData(), nullptr);
    }
    if (udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        return nullptr;
    }
    return monitor;
}

bool UEventMonitor::open(const QString &source)
{
    udev_monitor *monitor = newMonitor(source.toLatin1().constData());
    if (!monitor) {
        qCDebug(lcUdev).noquote() << "no device events: the" << source << "monitor cannot be made";
        return false;
    }
    qCDebug(lcUdev).noquote() << "device events from" << source
                              << (source == QLatin1String("udev") ? "(a udev daemon runs)"
                                                                  : "(no udev daemon runs)");
    // A burst (a dock, a hub, udevadm trigger) must fit while the thread is busy: the
    // forced size where we may, else as much as the system allows (it caps it silently).
    const int fd = udev_monitor_get_fd(monitor);
    const int size = 64 * 1024 * 1024;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    close(true);
    m_monitor = monitor;
    m_source = source;
    if (source == QLatin1String("udev")) {
        // Only to notice a daemon that is gone: its events are not read.
        m_sentinel = newMonitor("kernel");
        // Nothing in /run/udev matters meanwhile: no wakeup for its every change.
        for (int *watch : { &m_udevWatch, &m_runWatch }) {
            if (*watch >= 0) {
                ::inotify_rm_watch(m_inotify, *watch);
                *watch = -1;
            }
        }
    } else {
        watchRun();
    }
    if (m_started) {
        makeNotifiers();
    }
    return true;
}

void UEventMonitor::close(bool later)
{
    if (m_notifier) {
        // A switch happens while the old notifier may be telling of its socket.
        m_notifier->setEnabled(false);
        if (later) {
            m_notifier->deleteLater();
        } else {
            delete m_notifier;
        }
        m_notifier = nullptr;
    }
    if (m_sentinelNotifier) {
        m_sentinelNotifier->setEnabled(false);
        if (later) {
            m_sentinelNotifier->deleteLater();
        } else {
            delete m_sentinelNotifier;
        }
        m_sentinelNotifier = nullptr;
    }
    if (m_monitor) {
        udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
    }
    if (m_sentinel) {
        udev_monitor_unref(m_sentinel);
        m_sentinel = nullptr;
    }
}

void UEventMonitor::watchRun()
{
    if (m_inotify < 0 || m_udevWatch >= 0) {
        return;
    }
    m_udevWatch = ::inotify_add_watch(m_inotify, "/run/udev",
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR);
    if (m_udevWatch < 0 && m_runWatch < 0) {
        // No /run/udev yet: a daemon makes it when it starts.
        m_runWatch = ::inotify_add_watch(m_inotify, "/run", IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    }
}

bool UEventMonitor::runChanged()
{
    if (m_inotify < 0) {
        return false;
    }
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        if (length <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            const char *name = event->len ? event->name : "";
            if (event->wd == m_udevWatch) {
                if (event->mask & (IN_IGNORED | IN_DELETE_SELF)) {
                    m_udevWatch = -1;
                    changed = true;
                } else {
                    // Any sign of a daemon counts: its socket may be made but not bound yet
                    // when the first event about it is read.
                    changed = true;
                }
            } else if (event->wd == m_runWatch && std::strcmp(name, "udev") == 0) {
                changed = true;
            }
        }
    }
    if (m_source == QLatin1String("udev")) {
        // Its events go on across a restart of the daemon, and the sentinel tells of its end.
        return false;
    }
    if (m_udevWatch < 0) {
        watchRun();
        // The control socket may have been made before the watch was.
        changed = changed || m_udevWatch >= 0;
    }
    if (m_udevWatch >= 0 && m_runWatch >= 0) {
        ::inotify_rm_watch(m_inotify, m_runWatch);
        m_runWatch = -1;
    }
    return changed;
}

bool UEventMonitor::kernelSpoke()
{
    if (!m_sentinel) {
        return false;
    }
    bool spoke = false;
    for (;;) {
        errno = 0;
        udev_device *device = udev_monitor_receive_device(m_sentinel);
        if (device) {
            udev_device_unref(device);
        } else if (errno != ENOBUFS) {
            break;
        }
        spoke = true;
    }
    return spoke;
}

static QString text(const char *value)
{
    return value ? QFile::decodeName(value) : QString();
}

UEventMonitor::Pending UEventMonitor::takePending()
{
    Pending pending;
    if (!m_monitor) {
        return pending;
    }
    // Both are read: what waits in them is old news either way.
    const bool runs = runChanged();
    if (kernelSpoke() || runs) {
        const QString wanted = udevDaemonRuns() ? QStringLiteral("udev") : QStringLiteral("kernel");
        if (wanted != m_source && open(wanted)) {
            // Between the daemon's start (or end) and now, events of either kind may have
            // gone unheard; what the old socket still holds is older than the reading
            // that follows.
            const bool started = wanted == QLatin1String("udev");
            qCDebug(lcUdev) << (started ? "A udev daemon started:" : "The udev daemon stopped:")
                            << "following the" << wanted << "events from now on";
            pending.lost = true;
            return pending;
        }
    }
    // The socket is non-blocking: receive gives null once it is empty, or once the kernel
    // dropped messages for want of room (ENOBUFS, reported once).
    for (;;) {
        errno = 0;
        udev_device *device = receive(m_monitor);
        if (!device) {
            if (errno != ENOBUFS) {
                break;
            }
            if (!pending.overflowed) {
                qCWarning(lcUdev) << "Device events were lost: the event socket overflowed while"
                                     " the thread was busy. Reading every device again.";
            }
            pending.overflowed = pending.lost = true;
            pending.events.clear();
            continue;
        }
        if (pending.lost) {
            // Older than the reading that follows.
            udev_device_unref(device);
            continue;
        }
        UEvent event;
        event.action = text(udev_device_get_action(device));
        event.sysPath = text(udev_device_get_syspath(device));
        event.subsystem = text(udev_device_get_subsystem(device));
        event.devType = text(udev_device_get_devtype(device));
        event.kernelName = text(udev_device_get_sysname(device));
        // Devices from the monitor hold the event's variables and read no file.
        for (udev_list_entry *entry = udev_device_get_properties_list_entry(device); entry;
             entry = udev_list_entry_get_next(entry)) {
            event.properties.insert(
                text(udev_list_entry_get_name(entry)), text(udev_list_entry_get_value(entry)));
        }
        udev_device_unref(device);
        if (!event.sysPath.isEmpty()) {
            pending.events.append(event);
        }
    }
    return pending;
}

bool UEventMonitor::start()
{
    if (!m_monitor || m_started) {
        return m_started;
    }
    // A thread without an event loop (a std::thread, or the main thread before the
    // application object exists) cannot be told; the owner asks again later.
    if (!QAbstractEventDispatcher::instance()) {
        return false;
    }
    m_started = true;
    makeNotifiers();
    if (m_inotify >= 0) {
        m_runNotifier = watch(m_inotify);
    }
    return true;
}

QSocketNotifier *UEventMonitor::watch(int fd)
{
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
        // Quiet while the owner reads: a slot that runs a nested event loop meanwhile
        // would otherwise be woken without end by what waits. A notifier replaced
        // meanwhile (the source switched) stays quiet.
        notifier->setEnabled(false);
        Q_EMIT readable();
        if (notifier == m_notifier || notifier == m_sentinelNotifier || notifier == m_runNotifier) {
            notifier->setEnabled(true);
        }
    });
    return notifier;
}

void UEventMonitor::makeNotifiers()
{
    m_notifier = watch(udev_monitor_get_fd(m_monitor));
    if (m_sentinel) {
        m_sentinelNotifier = watch(udev_monitor_get_fd(m_sentinel));
    }
}
}
