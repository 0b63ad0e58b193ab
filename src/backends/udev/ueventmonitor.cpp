#include "ueventmonitor_p.h"

#include "vorlixlogging_p.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QSocketNotifier>

#include <libudev.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Vorlix::Backends::UDev
{
bool UEventMonitor::udevDaemonRuns()
{
    // The control socket may be left behind by a daemon that was killed: only one that
    // accepts a connection counts.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    static const char path[] = "/run/udev/control";
    std::memcpy(address.sun_path, path, sizeof path);
    const bool runs = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return runs;
}

UEventMonitor::UEventMonitor(const QStringList &subsystems, QObject *parent)
    : QObject(parent)
{
    m_udev = udev_new();
    if (!m_udev) {
        qCDebug(Vorlix::lcUdev) << "no device events: libudev gave no context";
        return;
    }
    m_source = udevDaemonRuns() ? QStringLiteral("udev") : QStringLiteral("kernel");
    qCDebug(Vorlix::lcUdev).noquote()
        << "device events from" << m_source
        << (m_source == QLatin1String("udev") ? "(the udev daemon runs)"
                                              : "(no udev daemon answers)");
    m_monitor = udev_monitor_new_from_netlink(m_udev, m_source.toLatin1().constData());
    if (!m_monitor) {
        qCDebug(Vorlix::lcUdev).noquote()
            << "no device events: the" << m_source << "monitor cannot be made";
        return;
    }
    for (const QString &subsystem : subsystems) {
        udev_monitor_filter_add_match_subsystem_devtype(
            m_monitor, subsystem.toLatin1().constData(), nullptr);
    }
    // A larger buffer keeps a burst (a disk with many partitions) from overflowing it
    // while the thread is busy; the kernel caps it where it must.
    udev_monitor_set_receive_buffer_size(m_monitor, 4 * 1024 * 1024);
    if (udev_monitor_enable_receiving(m_monitor) < 0) {
        qCDebug(Vorlix::lcUdev) << "no device events: the monitor cannot listen";
        udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
    }
}

UEventMonitor::~UEventMonitor()
{
    delete m_notifier;
    if (m_monitor) {
        udev_monitor_unref(m_monitor);
    }
    if (m_udev) {
        udev_unref(m_udev);
    }
}

static QString text(const char *value)
{
    return value ? QFile::decodeName(value) : QString();
}

QList<UEvent> UEventMonitor::takePending()
{
    QList<UEvent> events;
    if (!m_monitor) {
        return events;
    }
    // The socket is non-blocking: receive_device gives null once it is empty.
    errno = 0;
    while (udev_device *device = udev_monitor_receive_device(m_monitor)) {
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
            events.append(event);
        }
    }
    if (errno == ENOBUFS) {
        qCDebug(Vorlix::lcUdev) << "the event socket overflowed: events were lost";
    }
    return events;
}

bool UEventMonitor::start()
{
    if (!m_monitor || m_notifier) {
        return m_notifier != nullptr;
    }
    // A thread without an event loop (a std::thread, or the main thread before the
    // application object exists) cannot be told; the owner asks again later.
    if (!QAbstractEventDispatcher::instance()) {
        return false;
    }
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UEventMonitor::onReadable);
    return true;
}

void UEventMonitor::onReadable()
{
    const QList<UEvent> events = takePending();
    if (!events.isEmpty()) {
        Q_EMIT eventsArrived(events);
    }
}
}
