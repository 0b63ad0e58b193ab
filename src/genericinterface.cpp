#include <Vorlix/genericinterface.h>
#include <Vorlix/private/genericinterface_p.h>
#include <Vorlix/private/ifaces/genericinterface.h>

namespace Vorlix
{
GenericInterface::GenericInterface(QObject *backendObject)
    : DeviceInterface(*new GenericInterfacePrivate, backendObject)
{
    // Registered under its spelled-out name so connections by signature text, and
    // queued delivery to receivers in other threads, can find the type.
    static const int changeMapType = qRegisterMetaType<QMap<QString, int>>("QMap<QString,int>");
    Q_UNUSED(changeMapType)
    if (!backendObject) {
        return;
    }
    // Signatures stay as written: the object system quotes them in its warnings.
    const auto relay = &DeviceInterfacePrivate::relay;
    // clang-format off
    relay(backendObject, SIGNAL(propertyChanged(QMap<QString,int>)),
          this, SIGNAL(propertyChanged(QMap<QString,int>)));
    relay(backendObject, SIGNAL(conditionRaised(QString,QString)),
          this, SIGNAL(conditionRaised(QString,QString)));
    // clang-format on
}

GenericInterface::~GenericInterface() = default;

QVariant GenericInterface::property(const QString &key) const
{
    Q_D(const GenericInterface);
    return forwardTo(d, QVariant(), &Ifaces::GenericInterface::property, key);
}

QMap<QString, QVariant> GenericInterface::allProperties() const
{
    Q_D(const GenericInterface);
    return forwardTo(d, QMap<QString, QVariant>(), &Ifaces::GenericInterface::allProperties);
}

bool GenericInterface::propertyExists(const QString &key) const
{
    Q_D(const GenericInterface);
    return forwardTo(d, false, &Ifaces::GenericInterface::propertyExists, key);
}
}
