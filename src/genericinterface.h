#ifndef VORLIX_GENERICINTERFACE_H
#define VORLIX_GENERICINTERFACE_H

#include <Vorlix/deviceinterface.h>
#include <Vorlix/vorlix_export.h>

#include <QMap>
#include <QVariant>

namespace Vorlix
{
class GenericInterfacePrivate;

/**
 * Raw access to a device's property map by key, with the backend's notifications of
 * changed properties and raised conditions.
 */
class VORLIX_EXPORT GenericInterface : public DeviceInterface
{
    Q_OBJECT
    Q_DECLARE_PRIVATE(GenericInterface)

public:
    /// How a property changed, in the map of propertyChanged().
    enum PropertyChange {
        PropertyModified = 0, ///< the value changed
        PropertyAdded = 1, ///< the property is new
        PropertyRemoved = 2, ///< the property is gone
    };
    Q_ENUM(PropertyChange)

    ~GenericInterface() override;

    /// DeviceInterface::GenericInterface.
    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::GenericInterface; }

    /// The value stored under @p key; a null variant when there is none.
    QVariant property(const QString &key) const;
    /// Every property of the device by key.
    QMap<QString, QVariant> allProperties() const;
    /// Whether the device has the property @p key.
    bool propertyExists(const QString &key) const;

Q_SIGNALS:
    /// @p changes maps each changed key to its PropertyChange value.
    void propertyChanged(const QMap<QString, int> &changes);
    /// The device reports @p condition, for @p reason.
    void conditionRaised(const QString &condition, const QString &reason);

private:
    explicit GenericInterface(QObject *backendObject);
    friend class DevicePrivate;
};
}

#endif
