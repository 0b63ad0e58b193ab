#include <Vorlix/device.h>
#include <Vorlix/predicate.h>
#include <Vorlix/private/devicemanager_p.h>
#include <Vorlix/private/ifaces/devicemanager.h>
#include <Vorlix/private/predicate_p.h>
#include <Vorlix/storageaccess.h>
#include <Vorlix/storagevolume.h>

#include <algorithm>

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
}

QList<Device> Device::allDevices()
{
    QList<Device> list;
    DeviceManagerPrivate *registry = DeviceManagerPrivate::instance();
    const QList<Ifaces::DeviceManager *> backends = threadBackends();
    for (Ifaces::DeviceManager *backend : backends) {
        registry->appendHandles(
            list, backend, DeviceManagerPrivate::AllDevicesQuery, backend->allDevices());
    }
    return list;
}

QList<Device> Device::listFromType(const DeviceInterface::Type &type, const QString &parentUdi)
{
    QList<Device> list;
    DeviceManagerPrivate *registry = DeviceManagerPrivate::instance();
    // Answers for a parent are made anew each time: the parent is a property that may change.
    const int query = parentUdi.isEmpty() ? int(type) : DeviceManagerPrivate::NoReuse;
    const QList<Ifaces::DeviceManager *> backends = threadBackends();
    for (Ifaces::DeviceManager *backend : backends) {
        if (backend->supportedInterfaces().contains(type)) {
            registry->appendHandles(
                list, backend, query, backend->devicesFromQuery(parentUdi, type));
        }
    }
    return list;
}

QList<Device> Device::listFromQuery(const Predicate &predicate, const QString &parentUdi)
{
    QList<Device> list;
    const bool valid = predicate.isValid();
    PreparedPredicate prepared(predicate); // resolves each property check once, not per device
    const QSet<DeviceInterface::Type> usedTypes = predicate.usedTypes();
    DeviceManagerPrivate *registry = DeviceManagerPrivate::instance();
    const bool reuse = parentUdi.isEmpty();
    const QList<Ifaces::DeviceManager *> backends = threadBackends();
    for (Ifaces::DeviceManager *backend : backends) {
        // The candidates as handles, through the registry's reuse of a backend's unchanged
        // answers: a query asked again costs no lookup per candidate.
        QList<Device> candidates;
        qsizetype answers = 0;
        if (valid) {
            // Only the devices of the types the predicate can concern need to be looked at.
            const QSet<DeviceInterface::Type> types
                = backend->supportedInterfaces().intersect(usedTypes);
            if (types.isEmpty()) {
                continue;
            }
            QList<DeviceInterface::Type> ordered(types.cbegin(), types.cend());
            std::sort(ordered.begin(), ordered.end());
            for (DeviceInterface::Type type : std::as_const(ordered)) {
                registry->appendHandles(candidates, backend,
                    reuse ? int(type) : DeviceManagerPrivate::NoReuse,
                    backend->devicesFromQuery(parentUdi, type));
            }
            answers = ordered.size();
        } else {
            registry->appendHandles(
                candidates, backend, DeviceManagerPrivate::AllDevicesQuery, backend->allDevices());
            answers = 1;
        }

        // A device offering several of the types is examined once, where it first came. One
        // answer lists each device once, and handles of one UDI share their record.
        QSet<const DevicePrivate *> seen;
        if (answers > 1) {
            seen.reserve(candidates.size());
        }
        for (Device &device : candidates) {
            if (answers > 1) {
                const qsizetype before = seen.size();
                seen.insert(device.d); // one lookup, not contains() and then insert()
                if (seen.size() == before) {
                    continue;
                }
            }
            if (!valid || prepared.matches(device)) {
                list.append(std::move(device));
            }
        }
    }
    return list;
}

QList<Device> Device::listFromQuery(const QString &predicate, const QString &parentUdi)
{
    DeviceManagerPrivate::instance();
    const Predicate query = Predicate::fromString(predicate);
    // An invalid predicate object lists everything; unreadable text lists nothing.
    if (!query.isValid()) {
        return QList<Device>();
    }
    return listFromQuery(query, parentUdi);
}

namespace
{
/**
 * The length of the part of @p path that @p mountPoint covers, or -1 when it covers none.
 * A final slash of the mount point does not count, and "M/" names the same directory as
 * "M", so it also covers the path M itself. Characters are compared as they are.
 */
qsizetype coveredLength(const QString &path, const QString &mountPoint)
{
    if (mountPoint.isEmpty()) {
        return -1;
    }
    const bool finalSlash = mountPoint.endsWith(QLatin1Char('/'));
    const qsizetype length = mountPoint.size() - (finalSlash ? 1 : 0);
    if (path.startsWith(mountPoint)) {
        return (path.size() == length || path.at(length) == QLatin1Char('/')) ? length : -1;
    }
    if (finalSlash && length > 0 && path == QStringView(mountPoint).left(length)) {
        return length;
    }
    return -1;
}
}

Device Device::storageAccessFromPath(const QString &path)
{
    Device result;
    qsizetype best = -1;
    const QList<Device> candidates = listFromType(DeviceInterface::StorageAccess);
    for (const Device &device : candidates) {
        if (const auto *volume = device.as<StorageVolume>()) {
            if (volume->usage() != StorageVolume::FileSystem) {
                continue;
            }
        }
        const auto *access = device.as<StorageAccess>();
        if (!access) {
            continue;
        }
        // Strictly longer only: of two devices on the same mount point, the first wins.
        const qsizetype length = coveredLength(path, access->filePath());
        if (length > best) {
            result = device;
            best = length;
        }
    }
    return result;
}
}
