/*
 * Catches the signals of device interfaces at run time and prints them as text or JSON.
 * followAll() hooks the notifier and passes the present devices to follow(), which stores a
 * subscription per signal and connects the signal to a method number made from its index. An
 * emission then arrives in qt_metacall(), which turns the number back into the subscription and
 * hands the result to print(). When an interface is destroyed, forget() clears its entries and
 * frees their indexes for follow() to use again.
 */
#include "notificationlog.h"

#include "cli.h"
#include "deviceview.h"
#include "jsonwriter.h"
#include "textformat.h"

#include <Vorlix/Device>
#include <Vorlix/DeviceNotifier>
#include <Vorlix/GenericInterface>

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaEnum>

namespace Vorlixctl
{
using Vorlix::DeviceInterface;

NotificationLog::NotificationLog(const QString &indent, bool json, bool compact)
    : m_indent(indent)
    , m_json(json)
    , m_compact(compact)
{
}

namespace
{
// Uses the same four keys as the objects built in qt_metacall(), so a reader of the JSON can treat
// both kinds alike.
QJsonObject notifierObject(const char *signal, const QString &udi)
{
    QJsonObject object;
    object.insert(QLatin1String("udi"), udi);
    object.insert(QLatin1String("interface"), QStringLiteral("DeviceNotifier"));
    object.insert(QLatin1String("signal"), QLatin1String(signal));
    object.insert(QLatin1String("arguments"), QJsonArray { udi });
    return object;
}

QJsonArray jsonArguments(const QMetaMethod &signal, void **arguments)
{
    QJsonArray array;
    const QMetaProperty notified = notifiedEnumeration(signal);
    for (int i = 0; i < signal.parameterCount(); ++i) {
        // arguments[0] is the place for a return value, so parameter i is found at i + 1.
        const QVariant value(signal.parameterMetaType(i), arguments[i + 1]);
        if (i == 0 && notified.isValid()) {
            array.append(jsonValue(value, notified));
        } else if (value.metaType() == QMetaType::fromType<QMap<QString, int>>()) {
            const QMetaEnum kinds = QMetaEnum::fromType<Vorlix::GenericInterface::PropertyChange>();
            const QMap<QString, int> changes = value.value<QMap<QString, int>>();
            QJsonObject map;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
                // valueToKey() gives null for a number that is no single enumerator; the number
                // itself is then written.
                const char *kind = kinds.valueToKey(it.value());
                map.insert(it.key(),
                    kind ? QJsonValue(QString::fromLatin1(kind)) : QJsonValue(it.value()));
            }
            array.append(map);
        } else {
            array.append(jsonValue(value));
        }
    }
    return array;
}
}

void NotificationLog::followAll()
{
    auto *notifier = Vorlix::DeviceNotifier::instance();
    connect(notifier, &Vorlix::DeviceNotifier::deviceAdded, this, [this](const QString &udi) {
        print(QStringLiteral("DeviceNotifier.deviceAdded(\"%1\")").arg(printable(udi)),
            notifierObject("deviceAdded", udi));
        // The device's interfaces are new objects: follow them from their first signal on.
        follow(udi);
    });
    connect(notifier, &Vorlix::DeviceNotifier::deviceRemoved, this, [this](const QString &udi) {
        print(QStringLiteral("DeviceNotifier.deviceRemoved(\"%1\")").arg(printable(udi)),
            notifierObject("deviceRemoved", udi));
    });
    const QList<Vorlix::Device> devices = Vorlix::Device::allDevices();
    for (const Vorlix::Device &device : devices) {
        follow(device.udi());
    }
}

// Can be called repeatedly for one device: interfaces already in m_slotsOf are skipped, so their
// signals are not connected, and printed, twice.
void NotificationLog::follow(const QString &udi)
{
    Vorlix::Device device(udi);
    const QList<DeviceInterface::Type> types = interfaceTypes();
    for (DeviceInterface::Type type : types) {
        DeviceInterface *iface = device.asDeviceInterface(type);
        if (!iface || m_slotsOf.contains(iface)) {
            continue;
        }
        QList<int> &slotList = m_slotsOf[iface];
        connect(iface, &QObject::destroyed, this, [this](QObject *object) { forget(object); });
        const QMetaObject *metaObject = iface->metaObject();
        // Starting past the methods of DeviceInterface leaves out the inherited signals, such as
        // destroyed().
        for (int i = DeviceInterface::staticMetaObject.methodCount(); i < metaObject->methodCount();
             ++i) {
            const QMetaMethod method = metaObject->method(i);
            // A signal with a defaulted argument also has a shorter clone; one emission
            // reaches both, so follow the full form only.
            if (method.methodType() != QMetaMethod::Signal
                || (method.attributes() & QMetaMethod::Cloned)) {
                continue;
            }
            const Subscription subscription { udi, DeviceInterface::typeToString(type), method };
            int index;
            if (!m_free.isEmpty()) {
                index = m_free.takeLast();
                m_subscriptions[index] = subscription;
            } else {
                index = int(m_subscriptions.size());
                m_subscriptions.append(subscription);
            }
            slotList.append(index);
            // The class has no Q_OBJECT, so its known methods end with QObject's and the numbers
            // after them are free. Index 3 is connected as methodCount() + 3, and
            // QObject::qt_metacall() takes the count off again. The direct connection runs the
            // call during the emission, while the argument pointers are still valid.
            QMetaObject::connect(iface, i, this, QObject::staticMetaObject.methodCount() + index,
                Qt::DirectConnection);
        }
    }
}

// The object is being destroyed, so its pointer serves just as a key. Taking the entry out also
// lets a later interface at the same address be followed.
void NotificationLog::forget(QObject *iface)
{
    // The object system has dropped the connections of the destroyed interface.
    const QList<int> indexes = m_slotsOf.take(iface);
    for (int index : indexes) {
        m_subscriptions[index] = Subscription();
        m_free.append(index);
    }
}

int NotificationLog::qt_metacall(QMetaObject::Call call, int id, void **arguments)
{
    id = QObject::qt_metacall(call, id, arguments);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) {
        return id;
    }
    if (id < m_subscriptions.size() && m_subscriptions.at(id).signal.isValid()) {
        // A copy, because follow() below may append to m_subscriptions and move its elements.
        const Subscription subscription = m_subscriptions.at(id);
        QJsonObject object;
        if (m_json) {
            object.insert(QLatin1String("udi"), subscription.udi);
            object.insert(QLatin1String("interface"), subscription.interface);
            object.insert(QLatin1String("signal"), QString::fromLatin1(subscription.signal.name()));
            object.insert(
                QLatin1String("arguments"), jsonArguments(subscription.signal, arguments));
        }
        print(m_json ? QString()
                     : printable(subscription.udi) + QLatin1Char(' ')
                    + subscription.interface + QLatin1Char('.')
                    + QString::fromLatin1(subscription.signal.name()) + QLatin1Char('(')
                    + formatArguments(subscription.signal, arguments) + QLatin1Char(')'),
            object);
        // A device may gain interfaces as it changes (a fresh file system gives a volume its
        // storage access): follow the new ones from their first signal on.
        if (subscription.interface == QLatin1String("GenericInterface")
            && qstrcmp(subscription.signal.name(), "propertyChanged") == 0) {
            follow(subscription.udi);
        }
    }
    // A negative number tells the caller that the call has been dealt with.
    return -1;
}

void NotificationLog::print(const QString &text, const QJsonObject &object)
{
    ++m_count;
    if (m_json) {
        JsonWriter writer(out(), m_compact);
        writer.value(object);
        writer.finish();
        // Flushed per notification, as Qt::endl does for text, so that a program reading from a
        // pipe sees it at once.
        out().flush();
    } else {
        out() << m_indent << text << Qt::endl;
    }
}
}
