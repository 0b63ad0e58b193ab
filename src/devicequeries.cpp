#include <Vorlix/device.h>
#include <Vorlix/private/devicemanager_p.h>
#include <Vorlix/private/ifaces/devicemanager.h>

// The static queries of Vorlix::Device. Each works on a copy of the calling thread's
// backend list, in load order.

namespace Vorlix
{
namespace
{
QList<Ifaces::DeviceManager *> threadBackends()
{
    QList<Ifaces::DeviceManager *> result;
    const QList<QObject *> backends = DeviceManagerPrivate::instance()->managerBackends();
    for (QObject *object : backends) {
        if (auto *backend = qobject_cast<Ifaces::DeviceManager *>(object)) {
            result.append(backend);
        }
    }
    return result;
}

void appendHandles(QList<Device> &list, const QStringList &udis)
{
    list.reserve(list.size() + udis.size());
    for (const QString &udi : udis) {
        list.append(Device(udi));
    }
}
}

QList<Device> Device::allDevices()
{
    QList<Device> list;
    const QList<Ifaces::DeviceManager *> backends = threadBackends();
    for (Ifaces::DeviceManager *backend : backends) {
        appendHandles(list, backend->allDevices());
    }
    return list;
}

QList<Device> Device::listFromType(const DeviceInterface::Type &type, const QString &parentUdi)
{
    QList<Device> list;
    const QList<Ifaces::DeviceManager *> backends = threadBackends();
    for (Ifaces::DeviceManager *backend : backends) {
        if (backend->supportedInterfaces().contains(type)) {
            appendHandles(list, backend->devicesFromQuery(parentUdi, type));
        }
    }
    return list;
}
}
