#include "notificationlog.h"

#include "cli.h"
#include "deviceview.h"

#include <Vorlix/Device>
#include <Vorlix/DeviceNotifier>

namespace Vorlixctl
{
using Vorlix::DeviceInterface;

NotificationLog::NotificationLog(const QString &indent)
    : m_indent(indent)
{
}

void NotificationLog::followAll()
{
    auto *notifier = Vorlix::DeviceNotifier::instance();
    connect(notifier, &Vorlix::DeviceNotifier::deviceAdded, this, [this](const QString &udi) {
        print(QStringLiteral("DeviceNotifier.deviceAdded(\"%1\")").arg(udi));
        // The device's interfaces are new objects: follow them from their first signal on.
        follow(udi);
    });
    connect(notifier, &Vorlix::DeviceNotifier::deviceRemoved, this, [this](const QString &udi) {
        print(QStringLiteral("DeviceNotifier.deviceRemoved(\"%1\")").arg(udi));
    });
    const QList<Vorlix::Device> devices = Vorlix::Device::allDevices();
    for (const Vorlix::Device &device : devices) {
        follow(device.udi());
    }
}

void NotificationLog::follow(const QString &udi)
{
    Vorlix::Device device(udi);
    const QList<DeviceInterface::Type> types = interfaceTypes();
    for (DeviceInterface::Type type : types) {
        DeviceInterface *iface = device.asDeviceInterface(type);
        if (!iface || m_followed.contains(iface)) {
            continue;
        }
        m_followed.insert(iface);
        connect(iface, &QObject::destroyed, this,
            [this](QObject *object) { m_followed.remove(object); });
        const QMetaObject *metaObject = iface->metaObject();
        for (int i = DeviceInterface::staticMetaObject.methodCount(); i < metaObject->methodCount();
             ++i) {
            const QMetaMethod method = metaObject->method(i);
            // A signal with a defaulted argument also has a shorter clone; one emission
            // reaches both, so follow the full form only.
            if (method.methodType() != QMetaMethod::Signal
                || (method.attributes() & QMetaMethod::Cloned)) {
                continue;
            }
            const int slot = QObject::staticMetaObject.methodCount() + m_subscriptions.size();
            m_subscriptions.append(
                { udi + QLatin1Char(' ') + DeviceInterface::typeToString(type) + QLatin1Char('.'),
                    method });
            QMetaObject::connect(iface, i, this, slot, Qt::DirectConnection);
        }
    }
}

int NotificationLog::qt_metacall(QMetaObject::Call call, int id, void **arguments)
{
    id = QObject::qt_metacall(call, id, arguments);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) {
        return id;
    }
    if (id < m_subscriptions.size()) {
        const Subscription &subscription = m_subscriptions.at(id);
        print(subscription.source + QString::fromLatin1(subscription.signal.name())
            + QLatin1Char('(') + formatArguments(subscription.signal, arguments)
            + QLatin1Char(')'));
    }
    return -1;
}

void NotificationLog::print(const QString &line)
{
    ++m_count;
    out() << m_indent << line << Qt::endl;
}
}
