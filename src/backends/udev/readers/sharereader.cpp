/*
 * Turns mount entries into network share devices: the file system type decides which entries
 * count, and the mount point completes the udi by which repeated mounts are found.
 */
#include "readers/sharereader_p.h"

#include "readers/udevmappings_p.h"

#include <QHash>

namespace Vorlix::Backends::UDev
{
using Type = Vorlix::DeviceInterface::Type;

QList<DeviceData> readShares(
    const QList<MountEntry> &entries, const QString &sharePrefix, const QString &computerUdi)
{
    QList<DeviceData> shares;
    // Index in shares by udi; it stays valid because the list only grows at its end or has an
    // element replaced in place.
    QHash<QString, qsizetype> at;
    for (const MountEntry &entry : entries) {
        const auto type = Mapping::shareType(entry.fsType);
        if (type == Vorlix::NetworkShare::Unknown) {
            continue;
        }
        DeviceData share;
        share.udi = sharePrefix + entry.target;
        share.parentUdi = computerUdi;
        share.interfaces << Type::GenericInterface << Type::NetworkShare << Type::StorageAccess;
        share.share.type = type;
        share.share.url = Mapping::shareUrl(entry.fsType, entry.source);
        share.access.mountPoints = QStringList { entry.target };
        // An entry without a valid URL is still listed, named by its raw source.
        share.product = share.share.url.isValid() ? share.share.url.toString() : entry.source;
        share.description = share.product;
        share.properties.insert(QStringLiteral("source"), entry.source);
        share.properties.insert(QStringLiteral("target"), entry.target);
        share.properties.insert(QStringLiteral("fstype"), entry.fsType);
        share.properties.insert(QStringLiteral("options"), entry.options);
        const auto known = at.constFind(share.udi);
        if (known == at.cend()) {
            at.insert(share.udi, shares.size());
            shares.append(share);
        } else {
            // Shares mounted on /a, /b and /a again give two devices: the third entry overwrites
            // index 0, and /b stays at 1.
            shares[known.value()] = share;
        }
    }
    return shares;
}
}
