#ifndef VORLIX_CAMERA_H
#define VORLIX_CAMERA_H

#include <Vorlix/deviceinterface.h>
#include <Vorlix/vorlix_export.h>

#include <QStringList>
#include <QVariant>

namespace Vorlix
{
class CameraPrivate;

/// A camera: the protocols that reach it and the drivers that handle it.
class VORLIX_EXPORT Camera : public DeviceInterface
{
    Q_OBJECT
    /// The protocols the camera speaks (supportedProtocols()).
    Q_PROPERTY(QStringList supportedProtocols READ supportedProtocols)
    /// The drivers that handle the camera (supportedDrivers()).
    Q_PROPERTY(QStringList supportedDrivers READ supportedDrivers)
    Q_DECLARE_PRIVATE(Camera)

public:
    ~Camera() override;

    /// DeviceInterface::Camera.
    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::Camera; }

    /// The protocols by which the device can be reached.
    QStringList supportedProtocols() const;
    /// The drivers that handle the device for @p protocol.
    QStringList supportedDrivers(QString protocol = QString()) const;
    /// A handle by which @p driver addresses the device; null when there is none.
    QVariant driverHandle(const QString &driver) const;

private:
    explicit Camera(QObject *backendObject);
    friend class DevicePrivate;
};
}

#endif
