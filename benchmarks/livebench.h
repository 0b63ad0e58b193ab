#ifndef VORLIX_LIVEBENCH_H
#define VORLIX_LIVEBENCH_H

// Shared by the benchmarks on a umockdev testbed: a bare udev_monitor as their baseline, and
// the small helpers around it. Include it after <umockdev.h>.

#include "benchsupport.h"

#include <QByteArray>
#include <QString>

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace VorlixBench
{
inline qint64 nanosNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

inline void expect(bool condition, const char *what)
{
    if (!condition) {
        qFatal("%s", what);
    }
}

/// Waits up to ten seconds for @p value to pass @p after.
inline bool waitFor(const std::atomic<qint64> &value, qint64 after)
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (value.load() <= after) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

/// 100000 as "100 000".
inline QString thousands(int n)
{
    QString text = QString::number(n);
    for (qsizetype i = text.size() - 3; i > 0; i -= 3) {
        text.insert(i, QLatin1Char(' '));
    }
    return text;
}

/// A bare udev_monitor on the block subsystem in a thread of its own; notes when the remove
/// and the add of one device arrive (in nanoseconds of the steady clock; 0 for none yet).
class BareMonitor
{
public:
    explicit BareMonitor(const QByteArray &sysname)
        : m_sysname(sysname)
    {
        m_udev = udev_new();
        m_monitor = udev_monitor_new_from_netlink(m_udev, "kernel");
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "block", nullptr);
        expect(udev_monitor_enable_receiving(m_monitor) == 0, "no monitor");
        m_stop = ::eventfd(0, EFD_CLOEXEC);
        m_thread = std::thread([this] { run(); });
    }
    ~BareMonitor()
    {
        const quint64 one = 1;
        expect(::write(m_stop, &one, sizeof one) == sizeof one, "cannot stop the monitor");
        m_thread.join();
        ::close(m_stop);
        udev_monitor_unref(m_monitor);
        udev_unref(m_udev);
    }

    std::atomic<qint64> added { 0 };
    std::atomic<qint64> removed { 0 };

private:
    void run()
    {
        pollfd fds[2] = { { udev_monitor_get_fd(m_monitor), POLLIN, 0 }, { m_stop, POLLIN, 0 } };
        while (::poll(fds, 2, -1) >= 0 && !(fds[1].revents & POLLIN)) {
            while (udev_device *device = udev_monitor_receive_device(m_monitor)) {
                if (m_sysname == udev_device_get_sysname(device)) {
                    const bool add = std::strcmp(udev_device_get_action(device), "add") == 0;
                    (add ? added : removed) = nanosNow();
                }
                udev_device_unref(device);
            }
        }
    }

    QByteArray m_sysname;
    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    int m_stop = -1;
    std::thread m_thread;
};
}

#endif
