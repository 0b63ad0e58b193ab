/*
 * Turns what the user typed into one device UDI, or into an exit code with a message.
 * resolveDevice() tries an exact UDI first, then device nodes and mount points for text that
 * starts with a slash, or short names for other text. Several node or mount point matches pass
 * through narrow() before pick() accepts a single one or reports the name as ambiguous.
 */
#include "address.h"

#include "cli.h"

#include <Vorlix/Block>
#include <Vorlix/Device>
#include <Vorlix/StorageAccess>

#include <QDir>
#include <QFileInfo>

namespace Vorlixctl
{
using Vorlix::Device;
using Vorlix::DeviceInterface;

QString shortName(const QString &udi)
{
    // Without a slash lastIndexOf() gives -1, so mid(0) returns the whole text.
    return udi.mid(udi.lastIndexOf(QLatin1Char('/')) + 1);
}

namespace
{
QStringList nodeMatches(const QString &text)
{
    // A link such as /dev/disk/by-uuid/... names the node it points to.
    const QFileInfo info(text);
    const QString canonical = info.exists() ? info.canonicalFilePath() : QString();
    QStringList udis;
    const QList<Device> blocks = Device::listFromType(DeviceInterface::Block);
    for (const Device &device : blocks) {
        const auto *block = device.as<Vorlix::Block>();
        const QString node = block ? block->device() : QString();
        if (node.isEmpty()) {
            continue;
        }
        // The plain comparison comes first and needs no file, so a node name matches even when no
        // such node exists on this system. The canonical comparison then catches links.
        if (node == text
            || (!canonical.isEmpty() && QFileInfo(node).canonicalFilePath() == canonical)) {
            udis.append(device.udi());
        }
    }
    return udis;
}

QStringList mountPointMatches(const QString &text)
{
    const QString path = QDir::cleanPath(text);
    QStringList udis;
    const QList<Device> accesses = Device::listFromType(DeviceInterface::StorageAccess);
    for (const Device &device : accesses) {
        const auto *access = device.as<Vorlix::StorageAccess>();
        // Both sides are cleaned, so /media/disk/ finds a volume mounted at /media/disk. Storage
        // that is not accessible is passed over.
        if (access && access->isAccessible() && !access->filePath().isEmpty()
            && QDir::cleanPath(access->filePath()) == path) {
            udis.append(device.udi());
        }
    }
    return udis;
}

QStringList shortNameMatches(const QString &text)
{
    QStringList udis;
    const QList<Device> devices = Device::allDevices();
    for (const Device &device : devices) {
        if (shortName(device.udi()) == text) {
            udis.append(device.udi());
        }
    }
    return udis;
}

bool descendsFrom(const QString &udi, const QString &ancestor)
{
    QString current = Device(udi).parentUdi();
    // A parent cycle must not loop for ever.
    for (int steps = 0; !current.isEmpty() && steps < 4096; ++steps) {
        if (current == ancestor) {
            return true;
        }
        current = Device(current).parentUdi();
    }
    return false;
}

QStringList narrow(QStringList udis, DeviceInterface::Type wanted)
{
    if (udis.size() > 1 && wanted != DeviceInterface::Unknown) {
        QStringList offering;
        for (const QString &udi : std::as_const(udis)) {
            if (Device(udi).isDeviceInterface(wanted)) {
                offering.append(udi);
            }
        }
        // When no match offers the wanted interface the full list is kept, so the caller can still
        // name a device and report the missing interface.
        if (!offering.isEmpty()) {
            udis = offering;
        }
    }
    if (udis.size() > 1) {
        for (const QString &candidate : std::as_const(udis)) {
            // Looks for one match that all others descend from. If a drive and its disc share a
            // node, the disc descends from the drive and the drive is returned; two unrelated
            // devices have no such top and stay ambiguous.
            const bool top = std::all_of(udis.cbegin(), udis.cend(), [&](const QString &other) {
                return other == candidate || descendsFrom(other, candidate);
            });
            if (top) {
                return { candidate };
            }
        }
    }
    return udis;
}

// Expects at least one match, which resolveDevice() checks first; an empty list would be reported
// as several devices.
Resolution pick(const QString &text, const QStringList &udis)
{
    if (udis.size() == 1) {
        return { udis.first(), Success, QString() };
    }
    return { QString(), UsageError,
        QStringLiteral("%1 names several devices: %2").arg(text, udis.join(QStringLiteral(", "))) };
}
}

Resolution resolveDevice(const QString &text, DeviceInterface::Type wanted, bool mountPoints)
{
    if (text.isEmpty()) {
        return { QString(), NoSuchDevice, QStringLiteral("no device named by an empty text") };
    }
    if (Device(text).isValid()) {
        return { text, Success, QString() };
    }
    if (text.startsWith(QLatin1Char('/'))) {
        QStringList udis = nodeMatches(text);
        // Mount points are a fallback: a device node that matches wins over a mount point of the
        // same path.
        if (udis.isEmpty() && mountPoints) {
            udis = mountPointMatches(text);
        }
        if (!udis.isEmpty()) {
            return pick(text, narrow(udis, wanted));
        }
    } else {
        const QStringList udis = shortNameMatches(text);
        if (!udis.isEmpty()) {
            // Short names are not narrowed: a name shared by two devices is ambiguous
            // whatever the command, so that it means the same device in every command.
            return pick(text, udis);
        }
    }
    return { QString(), NoSuchDevice, QStringLiteral("no device %1").arg(text) };
}
}
