#ifndef VORLIX_DEVICE_P_H
#define VORLIX_DEVICE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/deviceinterface.h>
#include <Vorlix/vorlix_export.h>

#include <QAtomicPointer>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedData>

namespace Vorlix
{
class Device;
class DeviceManagerPrivate;
namespace Ifaces
{
class Device;
}

/**
 * The record all handles of one UDI in one thread share. It owns the backend device
 * object and the frontend interfaces created for it. One reference per handle, plus
 * one the record holds on itself while it caches interfaces.
 *
 * The backend is asked for its device object on first use in the record's thread, not
 * when the record is made: most handles a query returns are never looked at. A record
 * whose last handle goes in its own thread drops its backend object, but its registry may
 * keep it, unreferenced ("dormant"), for the next handle on the UDI.
 */
class VORLIX_EXPORT DevicePrivate : public QObject, public QSharedData
{
    Q_OBJECT
public:
    explicit DevicePrivate(const QString &udi);
    ~DevicePrivate() override;

    QString udi() const { return m_udi; }

    /// The backend device object, asked for now if it has not been since the record was
    /// made, reused or announced again; null while the device is unknown or removed.
    QObject *backendObject() const
    {
        if (m_pending) {
            const_cast<DevicePrivate *>(this)->askBackend();
        }
        return m_backendObject.data();
    }
    /// backendObject() as the backend device contract, cast once per object.
    Ifaces::Device *backendDevice() const
    {
        if (m_pending) {
            const_cast<DevicePrivate *>(this)->askBackend();
        }
        return m_device;
    }
    /// Replaces (and deletes) the backend device object; always ends every cached interface.
    void setBackendObject(QObject *object);

    DeviceInterface *interface(DeviceInterface::Type type) const;
    void setInterface(DeviceInterface::Type type, DeviceInterface *object);

    /// Takes a reference unless the count is zero: a record on its way out (its deletion
    /// scheduled, or its last handle just dropped in another thread) is never handed out again.
    bool tryRef();
    /// Drops a handle's reference. The last one, in the record's own thread, makes the record
    /// dormant or deletes it; from any other thread it deletes the record through its thread's
    /// event loop, so its backend objects are always destroyed where they live.
    static void release(DevicePrivate *record)
    {
        if (!record->ref.deref()) {
            releaseLast(record);
        }
    }
    /// Drops a reference the registry took for its own use; the last one schedules the
    /// deletion through the event loop, as losing the cached interfaces does.
    void releaseDeferred();
    /// Whether this thread scheduled the record's deletion; read only in the record's thread.
    bool isDeletionScheduled() const { return m_deletionScheduled; }

    /// Called by the registry that is going away, holding a reference: drops the backend side
    /// so the record stays usable (and invalid) for handles that outlive the registry's thread,
    /// then drops that reference.
    void detachForShutdown();

    /// The frontend class of @p type around @p backendObject, or null when the type has no
    /// frontend or the object does not implement its contract (deviceinterfacefactory.cpp).
    static DeviceInterface *createFrontend(DeviceInterface::Type type, QObject *backendObject);

    static QObject *backendObjectOf(const Device &device);

private Q_SLOTS:
    void _k_destroyed(QObject *object);

private:
    friend class DeviceManagerPrivate;

    static void releaseLast(DevicePrivate *record);
    void askBackend();
    void dropBackendObject();
    void lastHandleGone();
    /// A reference for a new handle, in the record's thread: wakes a dormant record.
    bool take()
    {
        if (m_dormant) {
            m_dormant = false;
            ref.storeRelaxed(1); // no handle anywhere, so no other thread counts
            return true;
        }
        return tryRef();
    }
    bool clearInterfaces();

    // Read and written only in the record's thread, next to the count they go with.
    bool m_pending = false; // the backend is yet to be asked for the device object
    bool m_listed = false; // a backend listed or announced the UDI since its last removal
    bool m_dormant = false; // no reference, kept by the registry for the next handle
    bool m_deletionScheduled = false;
    QString m_udi;
    // Null for the null record and once the registry has ended; read by the thread that
    // drops the last handle, whichever it is.
    QAtomicPointer<DeviceManagerPrivate> m_registry;
    QPointer<QObject> m_backendObject;
    // The same object cast by interface identifier, which compares strings; cleared when
    // the object is destroyed, as the weak pointer is.
    Ifaces::Device *m_device = nullptr;
    QMap<DeviceInterface::Type, QPointer<DeviceInterface>> m_interfaces;
};
}

#endif
