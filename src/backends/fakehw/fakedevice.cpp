#include "fakedevice_p.h"

#include <Vorlix/private/backends/deviceicons_p.h>
#include <Vorlix/private/deviceinterfacetypes_p.h>
#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include <QMetaEnum>
#include <QMetaMethod>

namespace Vorlix::Backends::Fake
{
namespace
{
using Change = QMap<QString, int>;
// Vorlix::GenericInterface::PropertyChange, kept numeric so the backend needs no frontend.
constexpr int PropertyModified = 0;
constexpr int PropertyAdded = 1;
constexpr int PropertyRemoved = 2;

// The enumerators of DeviceInterface::Type, read once from its meta-enum.
struct TypeTable
{
    QList<int> values;
    QStringList names;
    quint32 small = 0; // bit t set when t < 32 is an enumerator

    bool isEnumerator(int type) const
    {
        return type >= 0 && type < 32 ? (small >> type) & 1u : values.contains(type);
    }
};

const TypeTable &typeTable()
{
    static const TypeTable table = [] {
        TypeTable t;
        const QMetaObject &mo = Vorlix::DeviceInterface::staticMetaObject;
        const QMetaEnum types = mo.enumerator(mo.indexOfEnumerator("Type"));
        for (int i = 0; i < types.keyCount(); ++i) {
            const int value = types.value(i);
            t.values.append(value);
            t.names.append(QLatin1String(types.key(i)));
            if (value >= 0 && value < 32) {
                t.small |= 1u << value;
            }
        }
        return t;
    }();
    return table;
}

#define VORLIX_TYPE_NAME(Name, Description) #Name,
constexpr const char *typeNames[] = { VORLIX_INTERFACE_TYPES(VORLIX_TYPE_NAME) nullptr };
#undef VORLIX_TYPE_NAME

constexpr FakeKey parentKey { u"parent", FakeKey::Text };
constexpr FakeKey nameKey { u"name", FakeKey::Text };
constexpr FakeKey vendorKey { u"vendor", FakeKey::Text };
constexpr FakeKey interfacesKey { u"interfaces", FakeKey::Flags, true, typeNames };
constexpr FakeKey mountedKey { u"isMounted", FakeKey::Bool };

QString text(const FakeDevice &device, const FakeKey &key)
{
    return Convert::toText(device.property(Convert::keyName(key)));
}

QStringList deriveInterfaceList(const FakePropertyList &properties)
{
    // Only simplified and split: empty parts and blanks after commas are kept on purpose,
    // so a mistyped list in a machine file visibly offers nothing.
    QStringList list = Convert::toList(properties.value(Convert::keyName(interfacesKey)), true);
    list.append(QStringLiteral("GenericInterface"));
    return list;
}
}

namespace
{
OfferedTypes derive(const FakePropertyList &properties)
{
    OfferedTypes offered;
    const QStringList interfaceList = deriveInterfaceList(properties);
    const TypeTable &types = typeTable();
    for (qsizetype i = 0; i < types.values.size(); ++i) {
        const int type = types.values.at(i);
        if (!interfaceList.contains(types.names.at(i))) {
            continue;
        }
        if (type >= 0 && type < 32) {
            offered.small |= 1u << type;
        } else {
            offered.others.append(type);
        }
    }
    // typeToString gives the empty text for a number that is no enumerator.
    offered.unnamed = interfaceList.contains(QString());
    return offered;
}

// A machine has a handful of distinct interface lists over thousands of devices: each is
// derived once per thread and shared. Kept small, whatever the input.
QSharedPointer<const OfferedTypes> offeredFor(const FakePropertyList &properties)
{
    thread_local QHash<QString, QSharedPointer<const OfferedTypes>> derived;
    const QString text = properties.value(Convert::keyName(interfacesKey)).toString();
    auto it = derived.find(text);
    if (it == derived.end()) {
        if (derived.size() >= 64) {
            derived.clear();
        }
        it = derived.insert(text, QSharedPointer<const OfferedTypes>::create(derive(properties)));
    }
    return *it;
}
}

FakeDevice::Private::Private(const QString &udi, const FakePropertyList &properties)
    : udi(udi)
    , properties(properties)
    , offered(offeredFor(properties))
{
}

// The last copy is gone, and with it every connection to the signal source.
FakeDevice::Private::~Private()
{
    delete m_extras.loadAcquire();
}

FakeDeviceExtras *FakeDevice::Private::extras()
{
    FakeDeviceExtras *extras = m_extras.loadAcquire();
    if (extras) {
        return extras;
    }
    // Copies may be connected to from several threads at once: one wins.
    auto *made = new FakeDeviceExtras;
    if (m_extras.testAndSetOrdered(nullptr, made, extras)) {
        return made;
    }
    delete made;
    return extras;
}

QString FakeDevice::Private::parentUdi() const
{
    const QVariant *parent = properties.find(Convert::keyName(parentKey));
    return parent ? Convert::toText(*parent) : QString();
}

void FakeDevice::Private::announceChange()
{
    // After the device's own signals: whoever hears the manager reads the new state through
    // interfaces that have already followed it. A device unplugged by one of their receivers
    // has no owner any more.
    if (FakeManager *manager = owner ? owner->manager : nullptr) {
        Q_EMIT manager->devicePropertiesChanged(udi);
    }
}

bool FakeDevice::Private::offers(int type) const
{
    if (!typeTable().isEnumerator(type)) {
        return offered->unnamed;
    }
    return type >= 0 && type < 32 ? (offered->small >> type) & 1u : offered->others.contains(type);
}

QList<FakeKey> deviceKeys()
{
    return { parentKey, nameKey, vendorKey, interfacesKey, mountedKey };
}

FakeDevice::FakeDevice(const QString &udi, const QMap<QString, QVariant> &propertyMap)
    : d(new Private(udi, FakePropertyList::fromMap(propertyMap)))
{
}

FakeDevice::FakeDevice(const FakeDevice &other)
    : FakeDevice(other.d)
{
}

FakeDevice::FakeDevice(const QExplicitlySharedDataPointer<Private> &state)
    : Vorlix::Ifaces::Device(nullptr)
    , d(state)
{
}

FakeDevice::~FakeDevice() = default;

void FakeDevice::connectNotify(const QMetaMethod &signal)
{
    // Most copies (a registry's record's, a query's) are never listened to: a relay made for
    // each would cost every device two connections per copy, and its state an object. A copy
    // relays a signal of the shared state from the first connection to it on; a change
    // announced before has nobody to reach through this copy.
    struct Relay
    {
        QMetaMethod changedIn, changedOut, raisedIn, raisedOut;
    };
    static const Relay relay = [] {
        qRegisterMetaType<QMap<QString, int>>("QMap<QString,int>");
        const QMetaObject &in = FakeDeviceSignals::staticMetaObject;
        const QMetaObject &out = FakeDevice::staticMetaObject;
        const char changed[] = "propertyChanged(QMap<QString,int>)";
        const char raised[] = "conditionRaised(QString,QString)";
        return Relay { in.method(in.indexOfSignal(changed)), out.method(out.indexOfSignal(changed)),
            in.method(in.indexOfSignal(raised)), out.method(out.indexOfSignal(raised)) };
    }();
    if (signal == relay.changedOut) {
        connect(d->signalSource(), relay.changedIn, this, relay.changedOut, Qt::UniqueConnection);
    } else if (signal == relay.raisedOut) {
        connect(d->signalSource(), relay.raisedIn, this, relay.raisedOut, Qt::UniqueConnection);
    }
    Vorlix::Ifaces::Device::connectNotify(signal);
}

QString FakeDevice::udi() const
{
    return d->udi;
}

QString FakeDevice::parentUdi() const
{
    return text(*this, parentKey);
}

QString FakeDevice::vendor() const
{
    return text(*this, vendorKey);
}

QString FakeDevice::product() const
{
    return text(*this, nameKey);
}

QString FakeDevice::icon() const
{
    return deviceIcon(
        !parentUdi().isEmpty(),
        [this](Vorlix::DeviceInterface::Type type) { return queryDeviceInterface(type); },
        IconNames::Basic);
}

QStringList FakeDevice::emblems() const
{
    if (!queryDeviceInterface(Vorlix::DeviceInterface::StorageAccess)) {
        return QStringList();
    }
    return { Convert::toBool(property(Convert::keyName(mountedKey)))
            ? QStringLiteral("emblem-mounted")
            : QStringLiteral("emblem-unmounted") };
}

QString FakeDevice::description() const
{
    return product();
}

bool FakeDevice::queryDeviceInterface(const Vorlix::DeviceInterface::Type &type) const
{
    // The same answer as looking typeToString(type) up in the interface list.
    return d->offers(type);
}

QVariant FakeDevice::property(const QString &key) const
{
    return d->properties.value(key);
}

QMap<QString, QVariant> FakeDevice::allProperties() const
{
    return d->properties.toMap();
}

bool FakeDevice::propertyExists(const QString &key) const
{
    return d->properties.contains(key);
}

bool FakeDevice::setProperty(const QString &key, const QVariant &value)
{
    if (d->broken) {
        return false;
    }
    const bool existed = d->properties.insert(key, value);
    // A receiver may end this copy (by unplugging the device): the state stays for the rest.
    const QExplicitlySharedDataPointer<Private> state = d;
    if (FakeDeviceSignals *source = state->existingSignalSource()) {
        Q_EMIT source->propertyChanged(
            Change { { key, existed ? PropertyModified : PropertyAdded } });
    }
    state->announceChange();
    return true;
}

bool FakeDevice::removeProperty(const QString &key)
{
    if (d->broken || !d->properties.remove(key)) {
        return false;
    }
    const QExplicitlySharedDataPointer<Private> state = d;
    if (FakeDeviceSignals *source = state->existingSignalSource()) {
        Q_EMIT source->propertyChanged(Change { { key, PropertyRemoved } });
    }
    state->announceChange();
    return true;
}

bool FakeDevice::lock(const QString &reason)
{
    if (d->broken || d->isLocked()) {
        return false;
    }
    FakeDeviceExtras *extras = d->extras();
    extras->locked = true;
    extras->lockReason = reason;
    return true;
}

bool FakeDevice::unlock()
{
    if (d->broken || !d->isLocked()) {
        return false;
    }
    FakeDeviceExtras *extras = d->existingExtras();
    extras->locked = false;
    extras->lockReason.clear();
    return true;
}

bool FakeDevice::isLocked() const
{
    return d->isLocked();
}

QString FakeDevice::lockReason() const
{
    const FakeDeviceExtras *extras = d->existingExtras();
    return extras ? extras->lockReason : QString();
}

void FakeDevice::setBroken(bool broken)
{
    d->broken = broken;
}

bool FakeDevice::isBroken()
{
    return d->broken;
}

void FakeDevice::raiseCondition(const QString &condition, const QString &reason)
{
    if (FakeDeviceSignals *source = d->existingSignalSource()) {
        Q_EMIT source->conditionRaised(condition, reason);
    }
}
}
