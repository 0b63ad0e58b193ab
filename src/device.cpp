#include <Vorlix/device.h>
#include <Vorlix/private/device_p.h>
#include <Vorlix/private/devicemanager_p.h>
#include <Vorlix/private/ifaces/device.h>
#include <Vorlix/private/deviceinterface_p.h>

#include "vorlixlogging_p.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

namespace Vorlix
{
// --- DevicePrivate -----------------------------------------------------------

DevicePrivate::DevicePrivate(const QString &udi)
    : QObject(nullptr)
    , m_udi(udi)
{
}

DevicePrivate::~DevicePrivate()
{
    setBackendObject(nullptr);
    // Records die in their registry's thread (or after the registry ended), so the registry
    // is told at once rather than through a queued signal.
    if (DeviceManagerPrivate *registry = m_registry.loadRelaxed()) {
        registry->_k_destroyed(this);
    }
}

void DevicePrivate::dropBackendObject()
{
    if (QObject *old = m_backendObject.data()) {
        disconnect(old, nullptr, this, nullptr);
        delete old;
    }
    m_backendObject = nullptr;
    m_device = nullptr;
}

void DevicePrivate::setBackendObject(QObject *object)
{
    dropBackendObject();
    m_pending = false;
    m_listed = object != nullptr;
    if (object) {
        m_backendObject = object;
        m_device = qobject_cast<Ifaces::Device *>(object);
        connect(object, &QObject::destroyed, this, &DevicePrivate::_k_destroyed);
    }
    if (clearInterfaces() && !ref.deref()) {
        // The cache held the last reference. Deferred, so a caller still inside a
        // method of an interface or of this record is not left on a deleted object.
        m_deletionScheduled = true;
        deleteLater();
    }
}

void DevicePrivate::askBackend()
{
    // Only the record's own thread may make its backend objects; elsewhere the device
    // reads as invalid, and after the registry ended it stays so.
    DeviceManagerPrivate *registry = m_registry.loadRelaxed();
    if (!registry) {
        return;
    }
    if (registry != DeviceManagerPrivate::current()) {
        // A handle used where it was not made worked only by chance before its backend
        // objects were made lazily; say so once per thread rather than fail silently.
        static thread_local bool warned = false;
        if (!warned) {
            warned = true;
            qCWarning(lcCore,
                "Vorlix::Device: the handle on %s is used in a thread other than the one "
                "that made it, and reads as invalid there; use handles in their own thread",
                qPrintable(m_udi));
        }
        return;
    }
    m_pending = false; // first: a backend that looks at the device meanwhile does not recurse
    setBackendObject(registry->createBackendObject(m_udi));
}

bool DevicePrivate::tryRef()
{
    int count = ref.loadAcquire();
    while (count > 0) {
        if (ref.testAndSetOrdered(count, count + 1, count)) {
            return true;
        }
    }
    return false;
}

void DevicePrivate::releaseLast(DevicePrivate *record)
{
    // Nobody can take the record back now but its own thread, so reading it here is safe.
    DeviceManagerPrivate *registry = record->m_registry.loadRelaxed();
    if (registry && registry == DeviceManagerPrivate::current()) {
        record->lastHandleGone();
        return;
    }
    // A record of an ended thread has no thread any more and is deleted by whoever drops
    // it last.
    QThread *owner = record->thread();
    if (owner && owner != QThread::currentThread()) {
        record->deleteLater();
    } else {
        delete record;
    }
}

void DevicePrivate::lastHandleGone()
{
    // Only the UDIs a backend knows are worth keeping, so dormant records never outnumber
    // the devices; the others go now, as a removed device's record does.
    if (m_pending ? !m_listed : m_backendObject.isNull()) {
        delete this;
        return;
    }
    if (!m_pending) {
        // The backend object goes with the last handle, as if the record had: the next
        // handle gets a new one.
        dropBackendObject();
        m_pending = true;
    }
    m_dormant = true;
}

void DevicePrivate::releaseDeferred()
{
    if (!ref.deref()) {
        m_deletionScheduled = true;
        deleteLater();
    }
}

bool DevicePrivate::clearInterfaces()
{
    if (m_interfaces.isEmpty()) {
        return false;
    }
    // Deleting an interface may run arbitrary code (its backend object's destructor);
    // take the cache first so nothing sees it half torn down.
    const QMap<DeviceInterface::Type, QPointer<DeviceInterface>> interfaces
        = std::exchange(m_interfaces, {});
    for (const QPointer<DeviceInterface> &iface : interfaces) {
        delete iface.data();
    }
    return true;
}

DeviceInterface *DevicePrivate::interface(DeviceInterface::Type type) const
{
    // Looked at in place: a copy of the weak pointer costs two atomic operations.
    const auto it = m_interfaces.constFind(type);
    return it == m_interfaces.constEnd() ? nullptr : it->data();
}

void DevicePrivate::setInterface(DeviceInterface::Type type, DeviceInterface *object)
{
    if (m_interfaces.isEmpty()) {
        ref.ref();
    }
    m_interfaces.insert(type, object);
    object->d_func()->setDevicePrivate(this);
}

void DevicePrivate::detachForShutdown()
{
    dropBackendObject();
    m_pending = false;
    m_listed = false;
    m_registry.storeRelaxed(nullptr);
    if (clearInterfaces()) {
        ref.deref(); // the caller's reference keeps the count above zero
    }
    // Handles elsewhere may keep the record; it no longer belongs to the ending thread, so
    // whichever handle goes last deletes it wherever that is.
    moveToThread(nullptr);
    release(this);
}

void DevicePrivate::_k_destroyed(QObject *object)
{
    Q_UNUSED(object)
    // The weak pointer is already cleared, so nothing is deleted twice; the cached
    // interfaces go with the backend device.
    setBackendObject(nullptr);
}

QObject *DevicePrivate::backendObjectOf(const Device &device)
{
    return device.d->backendObject();
}

// --- Device --------------------------------------------------------------------

Device::Device(const QString &udi)
    : d(DeviceManagerPrivate::instance()->findRegisteredDevice(udi))
{
}

Device::Device(const Device &device)
    : d(device.d)
{
    d->ref.ref();
}

Device::~Device()
{
    if (d) { // null once moved from
        DevicePrivate::release(d);
    }
}

Device &Device::operator=(const Device &device)
{
    if (d != device.d) {
        device.d->ref.ref();
        if (d) {
            DevicePrivate::release(d);
        }
        d = device.d;
    }
    return *this;
}

bool Device::operator==(const Device &other) const
{
    return d == other.d || (!isValid() && !other.isValid());
}

namespace
{
template<typename R, typename Op>
R ask(const DevicePrivate *d, R fallback, Op op)
{
    Ifaces::Device *backend = d->backendDevice();
    return backend ? op(backend) : fallback;
}
}

bool Device::isValid() const
{
    return d->backendObject() != nullptr;
}

QString Device::udi() const
{
    return d->udi();
}

QString Device::parentUdi() const
{
    return ask(d, QString(), [](Ifaces::Device *b) { return b->parentUdi(); });
}

Device Device::parent() const
{
    return Device(parentUdi());
}

QString Device::vendor() const
{
    return ask(d, QString(), [](Ifaces::Device *b) { return b->vendor(); });
}

QString Device::product() const
{
    return ask(d, QString(), [](Ifaces::Device *b) { return b->product(); });
}

QString Device::icon() const
{
    return ask(d, QString(), [](Ifaces::Device *b) { return b->icon(); });
}

QStringList Device::emblems() const
{
    return ask(d, QStringList(), [](Ifaces::Device *b) { return b->emblems(); });
}

QString Device::displayName() const
{
    return ask(d, QString(), [](Ifaces::Device *b) { return b->displayName(); });
}

QString Device::description() const
{
    return ask(d, QString(), [](Ifaces::Device *b) { return b->description(); });
}

bool Device::isDeviceInterface(const DeviceInterface::Type &type) const
{
    return ask(d, false, [&type](Ifaces::Device *b) { return b->queryDeviceInterface(type); });
}

DeviceInterface *Device::asDeviceInterface(const DeviceInterface::Type &type)
{
    return const_cast<DeviceInterface *>(std::as_const(*this).asDeviceInterface(type));
}

const DeviceInterface *Device::asDeviceInterface(const DeviceInterface::Type &type) const
{
    Ifaces::Device *backend = d->backendDevice();
    if (!backend) {
        return nullptr;
    }
    if (DeviceInterface *cached = d->interface(type)) {
        return cached;
    }
    QObject *backendInterface = backend->createDeviceInterface(type);
    if (!backendInterface) {
        return nullptr;
    }
    // When no frontend takes it, the object stays with its owner in the backend.
    DeviceInterface *iface = DevicePrivate::createFrontend(type, backendInterface);
    if (!iface) {
        return nullptr;
    }
    d->setInterface(type, iface);
    return iface;
}
}
