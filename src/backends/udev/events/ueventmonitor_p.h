#ifndef VORLIX_UDEV_UEVENTMONITOR_P_H
#define VORLIX_UDEV_UEVENTMONITOR_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/vorlix_export.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

struct udev;
struct udev_device;
struct udev_monitor;
class QSocketNotifier;

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// One device event as the monitor delivered it.
struct UEvent
{
    QString action;
    /// The device's path without the sysfs mount point: "/sys/devices/...".
    QString sysPath;
    QString subsystem;
    QString devType;
    QString kernelName;
    QMap<QString, QString> properties;
};

/**
 * Device events of the subsystems asked for, from udev once its rules have run when a
 * udev daemon manages the machine, else straight from the kernel. The socket is listened
 * to from construction on; events wait in it until takePending() takes them, which the
 * owner does whenever readable() says so and before it answers a question.
 *
 * The monitor follows a daemon that starts or stops later by switching to the other
 * source: a start makes a new control socket in /run/udev, and a stop is noticed at the
 * next kernel event (a daemon leaves its socket file behind), which a second socket hears
 * while udev's events are followed. Events can be lost then,
 * and when the socket overflowed while the thread was busy: takePending() says so, and the
 * owner reads the machine again.
 */
class VORLIX_EXPORT UEventMonitor : public QObject
{
    Q_OBJECT
public:
    UEventMonitor(const QStringList &subsystems, QObject *parent = nullptr);
    ~UEventMonitor() override;

    bool isValid() const { return m_monitor != nullptr; }
    /// "udev" or "kernel": where the events come from.
    QString source() const { return m_source; }

    struct Pending
    {
        /// The events in the socket, oldest first; empty when some were lost.
        QList<UEvent> events;
        /// Events were lost (an overflow, or a change of source): what is known may be
        /// wrong anywhere, and only reading the machine again tells.
        bool lost = false;
        /// The loss was an overflow of the socket.
        bool overflowed = false;
    };
    /// Everything waiting now, without blocking.
    Pending takePending();
    /// From now on, readable() is emitted when events wait. False while the thread has no
    /// event dispatcher to tell it; then nothing changes.
    bool start();
    bool isStarted() const { return m_started; }

    /// Whether a udev daemon manages the machine: its control socket exists and is bound
    /// by a live process. Decided without connecting to it, which only root may.
    static bool udevDaemonRuns();

    /// Replaces libudev's receive call, for tests that make the socket lose events;
    /// null restores it.
    using ReceiveFunction = udev_device *(*)(udev_monitor *);
    static void setReceiveFunction(ReceiveFunction function);

Q_SIGNALS:
    void readable();

private:
    bool open(const QString &source);
    void close(bool later = false);
    udev_monitor *newMonitor(const char *source) const;
    /// Whether the kernel sent events since the last look, while udev's are followed.
    bool kernelSpoke();
    void watchRun();
    /// Whether the control socket came or went since the last look.
    bool runChanged();
    void makeNotifiers();
    QSocketNotifier *watch(int fd);

    QStringList m_subsystems;
    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    udev_monitor *m_sentinel = nullptr;
    QSocketNotifier *m_sentinelNotifier = nullptr;
    QSocketNotifier *m_runNotifier = nullptr;
    QString m_source;
    int m_inotify = -1;
    int m_runWatch = -1;
    int m_udevWatch = -1;
    bool m_started = false;
};
}
}
}

#endif
