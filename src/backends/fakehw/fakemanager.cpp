#include "fakedevice_p.h"
#include <Vorlix/private/fakehw/fakemanager.h>
#include <Vorlix/private/fakehw/machinefile_p.h>

#include "vorlixlogging_p.h"

#include <QDebug>

namespace Vorlix::Backends::Fake
{
namespace
{
using DeviceState = QExplicitlySharedDataPointer<FakeDevice::Private>;

using Owner = QExplicitlySharedDataPointer<FakeDeviceOwner>;

DeviceState newState(
    const QString &udi, const FakePropertyList &properties, const Owner &owner = Owner())
{
    DeviceState state(new FakeDevice::Private(udi, properties));
    state->owner = owner;
    return state;
}
}

class FakeManager::Private
{
public:
    // A loaded device is its shared state: nobody but createDevice() ever sees the manager's
    // own device, so it keeps no device object, only what every copy shares.
    QMap<QString, DeviceState> loadedDevices;
    QMap<QString, FakePropertyList> hiddenDevices;
    QString xmlFile;
    // The answers to queries without a parent, by type (Unknown: all devices). A device's
    // interfaces never change, so they hold until a device is loaded or removed.
    QHash<int, QStringList> devicesOfType;
    LoadStatus status;
    // The file as read, shared with the managers of other threads that read it unchanged;
    // the devices' property maps share its texts.
    QSharedPointer<const Machine> machine;
    // What the loaded devices' states announce their changes through.
    Owner owner { new FakeDeviceOwner };
    /// Loads @p state as @p udi; a state it replaces announces nothing any more.
    void load(const QString &udi, const DeviceState &state)
    {
        DeviceState &slot = loadedDevices[udi];
        if (slot) {
            slot->owner.reset();
        }
        slot = state;
    }
};

FakeManager::FakeManager(QObject *parent, const QString &xmlFile)
    : Vorlix::Ifaces::DeviceManager(parent)
    , d(new Private)
{
    [[maybe_unused]] static const int once
        = qRegisterMetaType<FakeDevice *>("Vorlix::Backends::Fake::FakeDevice*");
    d->xmlFile = xmlFile;
    d->owner->manager = this;
    parseMachineFile();
}

namespace
{
// Managers are used only in the thread that made them, as is this pointer.
thread_local FakeManager *threadInstance = nullptr;
}

FakeManager::~FakeManager()
{
    d->owner->manager = nullptr;
    if (threadInstance == this) {
        threadInstance = nullptr;
    }
}

FakeManager *FakeManager::createThreadManager(const QString &xmlFile)
{
    auto *manager = new FakeManager(nullptr, xmlFile);
    threadInstance = manager;
    return manager;
}

FakeManager *FakeManager::loadedInThread()
{
    return threadInstance;
}

LoadStatus FakeManager::loadStatus() const
{
    return d->status;
}

QString FakeManager::udiPrefix() const
{
    return QStringLiteral(VORLIX_FAKE_UDI_PREFIX);
}

// supportedInterfaces() is made from the list of interface types in fakeinterfacefactory.cpp.

QStringList FakeManager::allDevices()
{
    return devicesFromQuery(QString(), Vorlix::DeviceInterface::Unknown);
}

QStringList FakeManager::devicesFromQuery(
    const QString &parentUdi, Vorlix::DeviceInterface::Type type)
{
    const bool anyType = type == Vorlix::DeviceInterface::Unknown;
    if (parentUdi.isEmpty()) {
        const auto cached = d->devicesOfType.constFind(type);
        if (cached != d->devicesOfType.constEnd()) {
            return cached.value();
        }
    }
    QStringList udis;
    for (const DeviceState &device : std::as_const(d->loadedDevices)) {
        // The parent is a property, which may change at any time: never cached.
        if (!parentUdi.isEmpty() && device->parentUdi() != parentUdi) {
            continue;
        }
        if (anyType || device->offers(type)) {
            udis.append(device->udi);
        }
    }
    if (parentUdi.isEmpty()) {
        d->devicesOfType.insert(type, udis);
    }
    return udis;
}

QObject *FakeManager::createDevice(const QString &udi)
{
    const auto it = d->loadedDevices.constFind(udi);
    return it == d->loadedDevices.constEnd() ? nullptr : new FakeDevice(it.value());
}

void FakeManager::plug(const QString &udi)
{
    const auto it = d->hiddenDevices.constFind(udi);
    if (it == d->hiddenDevices.constEnd()) {
        return;
    }
    const FakePropertyList properties = it.value();
    d->hiddenDevices.erase(it);
    // Replaces a device loaded again by a reread since it was unplugged.
    d->load(udi, newState(udi, properties, d->owner));
    d->devicesOfType.clear();
    Q_EMIT deviceAdded(udi);
}

void FakeManager::unplug(const QString &udi)
{
    const auto it = d->loadedDevices.find(udi);
    if (it == d->loadedDevices.end()) {
        return;
    }
    // Copies handed out keep the state; the manager lets go of it after the announcement,
    // as it used to delete its own device object then.
    const DeviceState device = it.value();
    d->loadedDevices.erase(it);
    device->owner.reset(); // a copy still held changes a device the manager no longer has
    d->devicesOfType.clear();
    d->hiddenDevices.insert(udi, device->properties);
    Q_EMIT deviceRemoved(udi);
}

void FakeManager::parseMachineFile()
{
    // A literal rather than Q_FUNC_INFO, so the messages read the same from every compiler.
    static const char where[] = "void Vorlix::Backends::Fake::FakeManager::parseMachineFile()";

    QString openError;
    d->machine = MachineFile::load(d->xmlFile, &openError);
    if (!d->machine) {
        d->status = { false, d->xmlFile, openError, 0, 0 };
        qCWarning(lcFakeHw) << where << "Error while opening " << d->xmlFile;
        return;
    }
    d->status = d->machine->status;
    d->status.path = d->xmlFile;
    if (!d->status.ok) {
        // Word for word the message of the days this was read into a DOM document.
        qCWarning(lcFakeHw) << where << "Error while creating the QDomDocument.";
        return;
    }
    qCDebug(lcFakeHw) << where << "Parsing fake computer XML: " << d->xmlFile;

    for (const MachineEntry &entry : d->machine->entries) {
        if (entry.properties.isEmpty()) {
            continue;
        }
        // A later entry replaces an earlier one.
        d->load(entry.udi, newState(entry.udi, entry.properties, d->owner));
        d->devicesOfType.clear();
        Q_EMIT deviceAdded(entry.udi);
    }
}

FakeDevice *FakeManager::parseDeviceElement(const QDomElement &element)
{
    const MachineEntry entry = MachineFile::fromElement(element);
    return entry.properties.isEmpty() ? nullptr
                                      : new FakeDevice(newState(entry.udi, entry.properties));
}
}

#include "moc_fakemanager.cpp"
