#ifndef VORLIX_DEVICEINTERFACE_P_H
#define VORLIX_DEVICEINTERFACE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/vorlix_export.h>

#include <QObject>
#include <QPointer>

#include <utility>

namespace Vorlix
{
class DevicePrivate;

class VORLIX_EXPORT DeviceInterfacePrivate
{
public:
    DeviceInterfacePrivate();
    virtual ~DeviceInterfacePrivate();

    QObject *backendObject() const { return m_backendObject.data(); }
    void setBackendObject(QObject *object) { m_backendObject = object; }

    DevicePrivate *devicePrivate() const { return m_devicePrivate; }
    void setDevicePrivate(DevicePrivate *record) { m_devicePrivate = record; }

    /**
     * Declares a relay of the backend's @p signal to the frontend's @p method (both SIGNAL()
     * texts of one signature). It is connected by DeviceInterface::connectNotify once
     * something connects to the frontend's signal: most frontends are never listened to.
     * A backend lacking the signal gets the object system's own warning now, from a real
     * connection attempt, as when every relay was connected at construction.
     */
    static void relay(QObject *backend, const char *signal, QObject *frontend, const char *method);

    /// The backend object cast to contract Iface by its interface identifier, or null.
    template<typename Iface>
    Iface *backend() const
    {
        return qobject_cast<Iface *>(m_backendObject.data());
    }

private:
    QPointer<QObject> m_backendObject;
    DevicePrivate *m_devicePrivate = nullptr;
};

/**
 * The getter pattern every frontend follows: call @p op on the backend cast to its
 * contract, or answer @p fallback when the backend is gone or is not one.
 */
template<typename Iface, typename R, typename... Params, typename... Args>
R forwardTo(
    const DeviceInterfacePrivate *d, R fallback, R (Iface::*op)(Params...) const, Args &&...args)
{
    const Iface *iface = d->backend<Iface>();
    return iface ? (iface->*op)(std::forward<Args>(args)...) : fallback;
}

template<typename Iface, typename R, typename... Params, typename... Args>
R forwardTo(const DeviceInterfacePrivate *d, R fallback, R (Iface::*op)(Params...), Args &&...args)
{
    Iface *iface = d->backend<Iface>();
    return iface ? (iface->*op)(std::forward<Args>(args)...) : fallback;
}
}

#endif
