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

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedData>

namespace Vorlix
{
class Device;

/**
 * The record all handles of one UDI in one thread share. It owns the backend device
 * object and the frontend interfaces created for it. One reference per handle, plus
 * one the record holds on itself while it caches interfaces.
 */
class VORLIX_EXPORT DevicePrivate : public QObject, public QSharedData
{
    Q_OBJECT
public:
    explicit DevicePrivate(const QString &udi);
    ~DevicePrivate() override;

    QString udi() const { return m_udi; }

    QObject *backendObject() const { return m_backendObject.data(); }
    /// Replaces (and deletes) the backend device object; always ends every cached interface.
    void setBackendObject(QObject *object);

    DeviceInterface *interface(DeviceInterface::Type type) const;
    void setInterface(DeviceInterface::Type type, DeviceInterface *object);

    /// Takes a reference unless the count is zero: a record on its way out (its deletion
    /// scheduled, or its last handle just dropped in another thread) is never handed out again.
    bool tryRef();
    /// Drops a handle's reference. The last one deletes the record: at once in the record's
    /// own thread, through that thread's event loop from any other, so its backend objects
    /// are always destroyed where they live.
    static void release(DevicePrivate *record);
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
    bool clearInterfaces();

    QString m_udi;
    QPointer<QObject> m_backendObject;
    QMap<DeviceInterface::Type, QPointer<DeviceInterface>> m_interfaces;
    bool m_deletionScheduled = false;
};
}

#endif
