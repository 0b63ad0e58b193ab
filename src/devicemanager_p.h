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
#include <QList>
#include <QSet>
#include <QStringList>

namespace Vorlix
{
class Device;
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
    /// The calling thread's registry, or null while it has none; never creates one.
    static DeviceManagerPrivate *current();
    /// Ends the calling thread's registry now, as the thread's end would; the next call that
    /// needs one creates a new registry, which reads VORLIX_FAKEHW again.
    static void releaseInstance();

    /// The record of @p udi, created when it has none, with a reference taken for the handle
    /// that asked. Never null. The record asks the backend for its object on first use.
    DevicePrivate *findRegisteredDevice(const QString &udi);
    /// A new Ifaces::Device for @p udi from the first backend whose prefix it has, or null.
    QObject *createBackendObject(const QString &udi);

    /// Appends a handle for each of @p udis, the answer of @p backend to @p query (a type,
    /// or AllDevicesQuery; NoReuse for answers that are made anew on every call).
    void appendHandles(
        QList<Device> &list, const QObject *backend, int query, const QStringList &udis);
    enum : int { AllDevicesQuery = -1, NoReuse = -2 };

private Q_SLOTS:
    void _k_deviceAdded(const QString &udi);
    void _k_deviceRemoved(const QString &udi);
    void _k_destroyed(QObject *object);

private:
    friend class DevicePrivate;

    /// Like findRegisteredDevice, for a UDI a backend has just listed.
    DevicePrivate *listedRecord(const QString &udi);
    DevicePrivate *liveRecord(const QString &udi) const { return m_devicesMap.value(udi); }

    // The records found for a backend's last answer to one query. While the backend hands
    // out the very same shared list and no record of this registry was destroyed or
    // replaced since, they are the records a lookup of each UDI would find.
    struct Answer
    {
        QStringList udis;
        QList<DevicePrivate *> records;
        quint64 generation = 0;
    };

    DevicePrivate *m_nullDevice; // holds one reference
    // Records tell the registry directly when they die, so the entries need no weak pointer.
    QHash<QString, DevicePrivate *> m_devicesMap;
    // Records that lost their entry to a newer record while on their way out.
    QSet<DevicePrivate *> m_replaced;
    QHash<QPair<const QObject *, int>, Answer> m_answers;
    quint64 m_generation = 1; // bumped whenever a record is destroyed or replaced
};
}

#endif
