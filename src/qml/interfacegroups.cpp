#include "interfacegroups.h"

#include <Vorlix/Device>
#include <Vorlix/StorageAccess>

#include <QMetaMethod>

namespace Vorlix::Qml
{
InterfaceGroup::InterfaceGroup(DeviceInterface::Type type, QObject *parent)
    : PropertyCache(parent)
    , m_type(type)
{
}

void InterfaceGroup::bind(Device &device)
{
    DeviceInterface *next = device.asDeviceInterface(m_type);
    if (next != m_interface) {
        if (m_interface) {
            disconnect(m_interface, nullptr, this, nullptr);
        }
        m_interface = next;
        if (next) {
            // Every change signal of the interface, and the mount answers (one may come
            // before the mount table says so), make the group read again. Other completions
            // are left alone: a backend need not have them, and the relay would warn.
            static const QMetaMethod refreshSlot
                = staticMetaObject.method(staticMetaObject.indexOfSlot("refresh()"));
            const QMetaObject *meta = next->metaObject();
            for (int i = DeviceInterface::staticMetaObject.methodOffset(); i < meta->methodCount();
                 ++i) {
                const QMetaMethod method = meta->method(i);
                const QByteArray name = method.name();
                if (method.methodType() == QMetaMethod::Signal
                    && (name.endsWith("Changed") || name == "setupDone"
                        || name == "teardownDone")) {
                    connect(next, method, this, refreshSlot);
                }
            }
            // Deleted with its device's record when the device goes; the owner rebinds then.
            connect(next, &QObject::destroyed, this, &PropertyCache::refresh);
        }
    }
    refresh();
}

QVariant InterfaceGroup::readValue(const char *name) const
{
    if (qstrcmp(name, "available") == 0) {
        return bool(m_interface);
    }
    return m_interface ? m_interface->property(name) : QVariant();
}

QVariant StorageAccessGroup::readValue(const char *name) const
{
    const auto *access = qobject_cast<const StorageAccess *>(interface());
    if (access && qstrcmp(name, "canCheck") == 0) {
        return access->canCheck();
    }
    if (access && qstrcmp(name, "canRepair") == 0) {
        return access->canRepair();
    }
    // Unknown, as the library says it, also without the interface.
    if (qstrcmp(name, "bytesTotal") == 0) {
        return access ? access->bytesTotal() : qint64(-1);
    }
    if (qstrcmp(name, "bytesFree") == 0) {
        return access ? access->bytesFree() : qint64(-1);
    }
    if (qstrcmp(name, "bytesAvailable") == 0) {
        return access ? access->bytesAvailable() : qint64(-1);
    }
    return InterfaceGroup::readValue(name);
}

bool StorageAccessGroup::refreshSpace()
{
    auto *access = qobject_cast<StorageAccess *>(interface());
    const bool known = access && access->refreshSpace();
    refresh(); // spaceChanged already did, when the figures differ
    return known;
}
}
