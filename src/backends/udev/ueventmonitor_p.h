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
 * udev daemon is there, else straight from the kernel. The socket is listened to from
 * construction on; events wait in it until takePending() or, once started, until the
 * event loop delivers them through eventsArrived().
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
    /// Every event waiting in the socket now, oldest first, without blocking.
    QList<UEvent> takePending();
    /// From now on, events are read whenever the socket is readable. False while the
    /// thread has no event dispatcher to tell it; then nothing changes.
    bool start();
    bool isStarted() const { return m_notifier != nullptr; }

    /// Whether a udev daemon answers on its control socket.
    static bool udevDaemonRuns();

Q_SIGNALS:
    void eventsArrived(const QList<Vorlix::Backends::UDev::UEvent> &events);

private:
    void onReadable();

    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QString m_source;
};
}
}
}

#endif
