#include <Vorlix/device.h>
#include <Vorlix/private/device_p.h>
#include <Vorlix/private/devicemanager_p.h>
#include <Vorlix/private/ifaces/device.h>
#include <Vorlix/private/ifaces/devicemanager.h>

#include <QPointer>
#include <QThreadStorage>

namespace Vorlix
{
namespace
{
// QThreadStorage deletes a thread's registry when the thread ends; the holder itself
// is created on first use and destroyed at exit.
Q_GLOBAL_STATIC(QThreadStorage<DeviceManagerPrivate *>, registries)
// The same registry without QThreadStorage's lookup, for every handle that goes.
thread_local DeviceManagerPrivate *threadRegistry = nullptr;
}

DeviceNotifier *DeviceNotifier::instance()
{
    return DeviceManagerPrivate::instance();
}

DeviceManagerPrivate *DeviceManagerPrivate::instance()
{
    if (DeviceManagerPrivate *registry = threadRegistry) {
        return registry;
    }
    QThreadStorage<DeviceManagerPrivate *> *storage = registries();
    if (!storage->hasLocalData()) {
        storage->setLocalData(new DeviceManagerPrivate);
    }
    threadRegistry = storage->localData();
    return threadRegistry;
}

DeviceManagerPrivate *DeviceManagerPrivate::current()
{
    return threadRegistry;
}

void DeviceManagerPrivate::releaseInstance()
{
    QThreadStorage<DeviceManagerPrivate *> *storage = registries();
    if (storage->hasLocalData()) {
        storage->setLocalData(nullptr); // deletes the registry
    }
}

DeviceManagerPrivate::DeviceManagerPrivate()
    : m_nullDevice(new DevicePrivate(QString()))
{
    m_nullDevice->ref.ref();
    loadBackends();
    const QList<QObject *> backends = managerBackends();
    for (QObject *object : backends) {
        // Every backend of the table is a manager (its factory returns one).
        const auto *backend = static_cast<Ifaces::DeviceManager *>(object);
        connect(backend, &Ifaces::DeviceManager::deviceAdded, this,
            &DeviceManagerPrivate::_k_deviceAdded);
        connect(backend, &Ifaces::DeviceManager::deviceRemoved, this,
            &DeviceManagerPrivate::_k_deviceRemoved);
    }
}

DeviceManagerPrivate::~DeviceManagerPrivate()
{
    if (threadRegistry == this) {
        threadRegistry = nullptr; // handles dropped from here on are no longer this thread's
    }
    const QList<QObject *> backends = managerBackends();
    for (QObject *object : backends) {
        const auto *backend = static_cast<Ifaces::DeviceManager *>(object);
        disconnect(backend, &Ifaces::DeviceManager::deviceAdded, this,
            &DeviceManagerPrivate::_k_deviceAdded);
        disconnect(backend, &Ifaces::DeviceManager::deviceRemoved, this,
            &DeviceManagerPrivate::_k_deviceRemoved);
    }

    // Records still registered are held by handles that outlive this thread, or only by
    // their own cached interfaces, or by nothing (dormant). Either way the backend side goes
    // now (the backends are deleted below). A dormant record, or one whose deletion this
    // thread scheduled, is deleted here, since no event loop is left to run it; one whose
    // last handle was just dropped in another thread is on its way to be deleted by this
    // thread's event loop, and only forgets the registry.
    // Deleting one record's backend objects may end another record, hence the weak pointers.
    QList<QPointer<DevicePrivate>> records;
    records.reserve(m_devicesMap.size() + m_replaced.size());
    for (DevicePrivate *record : std::as_const(m_devicesMap)) {
        record->m_registry.storeRelaxed(nullptr);
        records.append(record);
    }
    for (DevicePrivate *record : std::as_const(m_replaced)) {
        record->m_registry.storeRelaxed(nullptr);
        records.append(record);
    }
    m_devicesMap.clear();
    m_replaced.clear();
    m_answers.clear();
    for (const QPointer<DevicePrivate> &record : std::as_const(records)) {
        if (!record) {
            continue;
        }
        if (record->m_dormant || record->isDeletionScheduled()) {
            delete record.data();
        } else if (record->tryRef()) {
            record->detachForShutdown();
        }
    }
    m_nullDevice->moveToThread(nullptr);
    DevicePrivate::release(m_nullDevice);
    // ~ManagerBasePrivate deletes the backends.
}

DevicePrivate *DeviceManagerPrivate::findRegisteredDevice(const QString &udi)
{
    if (udi.isEmpty()) {
        m_nullDevice->ref.ref();
        return m_nullDevice;
    }
    // One lookup: the entry is either taken as it is or given a new record.
    DevicePrivate *&entry = m_devicesMap[udi];
    if (entry && entry->take()) {
        return entry;
    }
    if (entry) {
        // A record on its way out (its deletion scheduled, or its last handle dropped in
        // another thread): a new record takes the UDI, and the old one leaves the entry
        // alone when it goes (see _k_destroyed).
        m_replaced.insert(entry);
        ++m_generation;
    }
    auto *record = new DevicePrivate(udi);
    record->ref.storeRelaxed(1);
    record->m_registry.storeRelaxed(this);
    record->m_pending = true;
    entry = record;
    return record;
}

DevicePrivate *DeviceManagerPrivate::listedRecord(const QString &udi)
{
    DevicePrivate *record = findRegisteredDevice(udi);
    record->m_listed = true;
    return record;
}

void DeviceManagerPrivate::appendHandles(
    QList<Device> &list, const QObject *backend, int query, const QStringList &udis)
{
    list.reserve(list.size() + udis.size());
    if (query == NoReuse) {
        for (const QString &udi : udis) {
            list.append(Device(listedRecord(udi)));
        }
        return;
    }
    Answer &answer = m_answers[qMakePair(backend, query)];
    if (answer.generation == m_generation && answer.udis.isSharedWith(udis)) {
        for (DevicePrivate *&record : answer.records) {
            if (!record->take()) {
                record = listedRecord(record->m_udi); // its replacement, from now on
            }
            list.append(Device(record));
        }
    } else {
        answer.udis = udis;
        answer.records.resize(udis.size());
        for (qsizetype i = 0; i < udis.size(); ++i) {
            DevicePrivate *record = listedRecord(udis.at(i));
            answer.records[i] = record;
            list.append(Device(record));
        }
    }
    // Nothing was destroyed above; what was replaced is in the list already.
    answer.generation = m_generation;
}

QObject *DeviceManagerPrivate::createBackendObject(const QString &udi)
{
    const QList<QObject *> backends = managerBackends();
    for (QObject *backendObject : backends) {
        auto *backend = qobject_cast<Ifaces::DeviceManager *>(backendObject);
        if (!backend || !udi.startsWith(backend->udiPrefix())) {
            continue;
        }
        QObject *object = backend->createDevice(udi);
        if (object && !qobject_cast<Ifaces::Device *>(object)) {
            delete object;
            return nullptr;
        }
        return object;
    }
    return nullptr;
}

void DeviceManagerPrivate::_k_deviceAdded(const QString &udi)
{
    // A detached record is attached again on its next use; nothing is asked of the backend
    // before anyone looks (a slot of deviceAdded that does finds it attached).
    if (DevicePrivate *record = liveRecord(udi)) {
        if (!record->m_pending && !record->m_backendObject) {
            record->m_pending = true;
        }
        record->m_listed = true;
    }
    Q_EMIT deviceAdded(udi);
}

void DeviceManagerPrivate::_k_deviceRemoved(const QString &udi)
{
    if (DevicePrivate *record = liveRecord(udi)) {
        if (record->m_dormant) {
            delete record; // nobody holds it, and its UDI is gone
        } else if (record->tryRef()) {
            record->setBackendObject(nullptr);
            record->releaseDeferred();
        }
    }
    Q_EMIT deviceRemoved(udi);
}

void DeviceManagerPrivate::_k_destroyed(QObject *object)
{
    // Called by the record itself, in this thread. A newer record may have taken the UDI
    // meanwhile; its entry stays.
    auto *record = static_cast<DevicePrivate *>(object);
    ++m_generation;
    const auto it = m_devicesMap.constFind(record->m_udi);
    if (it != m_devicesMap.constEnd() && it.value() == record) {
        m_devicesMap.erase(it);
    } else {
        m_replaced.remove(record);
    }
}
}
