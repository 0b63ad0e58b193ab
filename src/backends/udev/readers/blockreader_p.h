#ifndef VORLIX_UDEV_BLOCKREADER_P_H
#define VORLIX_UDEV_BLOCKREADER_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "readers/devicedata_p.h"
#include "readers/sysfs_p.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>
#include <utility>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * Reads block devices: a disk (whole device) with its partitions and, for an optical
 * drive, the disc in it. Takes properties from the udev database where udev has an
 * entry, else from the kernel's uevent file and libblkid.
 *
 * One job to a file: blockreader.cpp the disk tree (disks, partitions, members and
 * parents), blockproperties.cpp one device's properties, blockoptical.cpp optical drives
 * and discs.
 */
class VORLIX_EXPORT BlockReader
{
public:
    BlockReader(const Sysfs &sysfs, const QString &udiPrefix, const QString &computerUdi);

    /// Also read RAM disks and loop devices without a backing file.
    void setAllDevices(bool all) { m_all = all; }

    /// The kernel names of the disks, in the kernel's order.
    QStringList diskNames() const;
    /// The disk's kernel name for a block device path ("/sys/devices/.../sda/sda1" gives
    /// "sda"); null for a path that is no block device.
    QString diskOf(const QString &sysPath, const QString &devType) const;
    /// The disk @p name and what it holds: the disk first, then its disc, then its
    /// partitions. Empty for a disk that is left out or gone.
    QList<DeviceData> readDisk(const QString &name) const;
    /// readDisk() for a RAID or mapped device as if the members in @p departed (kernel
    /// names) were gone already: its parent becomes a remaining member, else the computer.
    QList<DeviceData> readDiskWithout(const QString &name, const QSet<QString> &departed) const;
    /// Whether the disk @p name is a RAID array or a device-mapper device, built on others.
    bool isVirtual(const QString &name) const;

    /// A disk read up to its partitions, which are not read yet.
    struct Disk
    {
        /// The disk, then its disc; empty for a disk that is left out or gone.
        QList<DeviceData> devices;
        QString name;
        QString sysPath;
        /// The partitions' kernel names and paths in the kernel's order, once listed.
        std::optional<QList<std::pair<QString, QString>>> partitions;
    };
    /// readDisk() in two steps, so that the disk can be told of before its partitions are
    /// read: readDisk(name) is readPartitions(readDiskAlone(name)).
    Disk readDiskAlone(const QString &name) const;
    /// The disk's devices followed by its partitions, each read now.
    QList<DeviceData> readPartitions(const Disk &disk) const;

    QString udiFor(const QString &kernelName) const;
    QString discUdiFor(const QString &kernelName) const;

private:
    /// One kernel block device as sysfs and the udev database describe it.
    struct Kernel
    {
        bool valid = false;
        QString name;
        QString sysPath;
        /// The uevent file's variables, overlaid with udev's database entry when there is one.
        QMap<QString, QString> props;
        bool udevKnows = false;
        int major = 0;
        int minor = 0;
        QString node;
        qulonglong size = 0;

        QString prop(const char *key) const { return props.value(QLatin1String(key)); }
        bool flag(const char *key) const
        {
            return props.value(QLatin1String(key)) == QLatin1String("1");
        }
    };

    bool isPartition(const QString &sysPath) const;
    bool mayProbe(const Kernel &k) const;
    /// Why a disk is not listed (a RAM disk, an unused loop device, a multipath path);
    /// null for one that is.
    const char *leftOutReason(const Kernel &k) const;
    bool isLeftOut(const Kernel &k) const;
    static bool isReady(const Kernel &k);
    Kernel readKernel(const QString &sysPath, const QString &name) const;
    bool readDrive(const Kernel &k, DeviceData &device) const;
    void readOptical(const Kernel &k, DeviceData &drive, QList<DeviceData> &out) const;
    void readVirtualParent(const Kernel &k, DeviceData &device) const;
    /// @p hasPartitions is asked only when nothing else tells whether a disk is partitioned.
    VolumeData readContent(
        const Kernel &k, bool wholeDisk, const std::function<bool()> &hasPartitions = {}) const;
    QList<std::pair<QString, QString>> listPartitions(
        const QString &name, const QString &sysPath) const;
    Vorlix::StorageDrive::Bus busOf(const Kernel &k, bool *hotpluggable) const;
    QMap<QString, QString> cdromInfo(const QString &name) const;
    void finish(DeviceData &device, const Kernel &k) const;

    Sysfs m_sysfs;
    QString m_prefix;
    QString m_computerUdi;
    bool m_all = false;
    /// Members left out of slaves/ during readDiskWithout().
    mutable QSet<QString> m_departed;
};
}
}
}

#endif
