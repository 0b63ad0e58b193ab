#ifndef VORLIX_DEVICEMANAGER_P_H
#define VORLIX_DEVICEMANAGER_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/devicenotifier.h>
#include <Vorlix/private/managerbase_p.h>

#include <QHash>
#include <QPointer>

namespace Vorlix
{
class DevicePrivate;

/**
 * The registry of one thread, which is also that thread's DeviceNotifier. It owns the
 * backends and keeps one record per UDI for as long as handles or cached interfaces
 * need it. Lives in thread-local storage; never shared between threads.
 */
class VORLIX_EXPORT DeviceManagerPrivate : public DeviceNotifier, public ManagerBasePrivate
{
    Q_OBJECT
public:
    DeviceManagerPrivate();
    ~DeviceManagerPrivate() override;

    /// The calling thread's registry, created on first use.
    static DeviceManagerPrivate *instance();
    /// Ends the calling thread's registry now, as the thread's end would; the next call that
    /// needs one creates a new registry, which reads VORLIX_FAKEHW again.
    static void releaseInstance();

    /// The record of @p udi, created (and given a backend object) when it has none, with a
    /// reference taken for the handle that asked. Never null.
    DevicePrivate *findRegisteredDevice(const QString &udi);
    /// A new Ifaces::Device for @p udi from the first backend whose prefix it has, or null.
    QObject *createBackendObject(const QString &udi);

private Q_SLOTS:
    void _k_deviceAdded(const QString &udi);
    void _k_deviceRemoved(const QString &udi);
    void _k_destroyed(QObject *object);

private:
    DevicePrivate *liveRecord(const QString &udi) const;

    DevicePrivate *m_nullDevice; // holds one reference
    QHash<QString, QPointer<DevicePrivate>> m_devicesMap;
    QHash<QObject *, QString> m_reverseMap;
};
}

#endif
