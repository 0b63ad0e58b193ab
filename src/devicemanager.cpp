#include <Vorlix/private/device_p.h>
#include <Vorlix/private/devicemanager_p.h>
#include <Vorlix/private/ifaces/device.h>
#include <Vorlix/private/ifaces/devicemanager.h>

#include <QThreadStorage>

namespace Vorlix
{
namespace
{
// QThreadStorage deletes a thread's registry when the thread ends; the holder itself
// is created on first use and destroyed at exit.
Q_GLOBAL_STATIC(QThreadStorage<DeviceManagerPrivate *>, registries)
}

DeviceNotifier *DeviceNotifier::instance()
{
    return DeviceManagerPrivate::instance();
}

DeviceManagerPrivate *DeviceManagerPrivate::instance()
{
    QThreadStorage<DeviceManagerPrivate *> *storage = registries();
    if (!storage->hasLocalData()) {
        storage->setLocalData(new DeviceManagerPrivate);
    }
    return storage->localData();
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
    const QList<QObject *> backends = managerBackends();
    for (QObject *object : backends) {
        const auto *backend = static_cast<Ifaces::DeviceManager *>(object);
        disconnect(backend, &Ifaces::DeviceManager::deviceAdded, this,
            &DeviceManagerPrivate::_k_deviceAdded);
        disconnect(backend, &Ifaces::DeviceManager::deviceRemoved, this,
            &DeviceManagerPrivate::_k_deviceRemoved);
    }

    // Records still registered are held by handles that outlive this thread, or only by
    // their own cached interfaces. Either way the backend side goes now (the backends are
    // deleted below). A record whose deletion this thread scheduled is deleted here, since
    // no event loop is left to run it; one whose last handle was just dropped in another
    // thread is that thread's to delete.
    const QList<QPointer<DevicePrivate>> records = m_devicesMap.values();
    for (const QPointer<DevicePrivate> &record : records) {
        if (!record) {
            continue;
        }
        if (record->tryRef()) {
            disconnect(record, &QObject::destroyed, this, nullptr);
            record->detachForShutdown();
        } else if (record->isDeletionScheduled()) {
            disconnect(record, &QObject::destroyed, this, nullptr);
            delete record.data();
        }
    }
    m_devicesMap.clear();
    m_reverseMap.clear();
    m_nullDevice->moveToThread(nullptr);
    DevicePrivate::release(m_nullDevice);
    // ~ManagerBasePrivate deletes the backends.
}

DevicePrivate *DeviceManagerPrivate::liveRecord(const QString &udi) const
{
    // Looked at in place: a copy of the weak pointer costs two atomic operations.
    const auto it = m_devicesMap.constFind(udi);
    return it == m_devicesMap.constEnd() ? nullptr : it->data();
}

DevicePrivate *DeviceManagerPrivate::findRegisteredDevice(const QString &udi)
{
    if (udi.isEmpty()) {
        m_nullDevice->ref.ref();
        return m_nullDevice;
    }
    DevicePrivate *record = liveRecord(udi);
    if (record && record->tryRef()) {
        return record;
    }
    // No entry, or one whose record is on its way out (its deletion scheduled, or being
    // destroyed in another thread with the removal of its entries still queued): a new
    // record takes the UDI (see _k_destroyed).
    record = new DevicePrivate(udi);
    record->ref.ref();
    record->setBackendObject(createBackendObject(udi));
    m_devicesMap.insert(udi, record);
    m_reverseMap.insert(record, udi);
    connect(record, &QObject::destroyed, this, &DeviceManagerPrivate::_k_destroyed);
    return record;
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
    DevicePrivate *record = liveRecord(udi);
    if (record && record->tryRef()) {
        if (!record->backendObject()) {
            record->setBackendObject(createBackendObject(udi));
        }
        record->releaseDeferred();
    }
    Q_EMIT deviceAdded(udi);
}

void DeviceManagerPrivate::_k_deviceRemoved(const QString &udi)
{
    DevicePrivate *record = liveRecord(udi);
    if (record && record->tryRef()) {
        record->setBackendObject(nullptr);
        record->releaseDeferred();
    }
    Q_EMIT deviceRemoved(udi);
}

void DeviceManagerPrivate::_k_destroyed(QObject *object)
{
    const auto it = m_reverseMap.constFind(object);
    if (it == m_reverseMap.constEnd()) {
        return;
    }
    const QString udi = it.value();
    // When a record dies in another thread, or after its deletion was scheduled, this may
    // arrive after a newer record took the UDI; that record's entry is live and stays. A
    // newer record at the very same address owns the reverse entry too.
    DevicePrivate *current = liveRecord(udi);
    if (current == object) {
        return;
    }
    m_reverseMap.erase(it);
    if (!current) {
        m_devicesMap.remove(udi);
    }
}
}
