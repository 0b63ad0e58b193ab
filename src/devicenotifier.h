#ifndef VORLIX_DEVICENOTIFIER_H
#define VORLIX_DEVICENOTIFIER_H

#include <Vorlix/vorlix_export.h>

#include <QObject>

namespace Vorlix
{
/**
 * Tells when devices appear and disappear. Every thread has its own notifier, which
 * reports only that thread's backends; it is owned by the library.
 */
class VORLIX_EXPORT DeviceNotifier : public QObject
{
    Q_OBJECT
public:
    /// The calling thread's notifier, created (with its backends) on first use. Never null.
    static DeviceNotifier *instance();

Q_SIGNALS:
    /// A device appeared; handles on @p udi are valid when this arrives.
    void deviceAdded(const QString &udi);
    /// A device went; handles on @p udi are invalid and its interfaces deleted.
    void deviceRemoved(const QString &udi);

protected:
    DeviceNotifier() = default;
};
}

#endif
