/*
 * Forwards protocol, driver and handle queries to the backend, giving empty lists or a null
 * QVariant when there is none.
 */
#include <Vorlix/camera.h>
#include <Vorlix/private/camera_p.h>
#include <Vorlix/private/ifaces/camera.h>

namespace Vorlix
{
Camera::Camera(QObject *backendObject)
    : DeviceInterface(*new CameraPrivate, backendObject)
{
}

Camera::~Camera() = default;

QStringList Camera::supportedProtocols() const
{
    Q_D(const Camera);
    return forwardTo(d, QStringList(), &Ifaces::Camera::supportedProtocols);
}

QStringList Camera::supportedDrivers(QString protocol) const
{
    Q_D(const Camera);
    // An empty protocol, the header's default, goes to the backend unchanged; what it selects is
    // decided there.
    return forwardTo(d, QStringList(), &Ifaces::Camera::supportedDrivers, protocol);
}

QVariant Camera::driverHandle(const QString &driver) const
{
    Q_D(const Camera);
    return forwardTo(d, QVariant(), &Ifaces::Camera::driverHandle, driver);
}
}
