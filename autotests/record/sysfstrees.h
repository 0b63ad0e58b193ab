#ifndef VORLIX_TEST_SYSFSTREES_H
#define VORLIX_TEST_SYSFSTREES_H

#include <QByteArray>
#include <QString>
#include <QStringList>

/**
 * Writes a machine's sys/, proc/, run/udev/data/ and dev/ below a root directory, in the
 * kernel's layout: device directories under sys/devices, the class, bus and dev links to
 * them, uevent files, the udev database, the mount table. Paths are given as they are on
 * the machine ("/sys/devices/...").
 */
class SysfsTree
{
public:
    explicit SysfsTree(const QString &root);

    QString root() const { return m_root; }
    void file(const QString &path, const QByteArray &content);
    /// A symbolic link at @p path to the machine path @p target, written relative.
    void link(const QString &path, const QString &target);
    /// A udev database entry (run/udev/data/ID) of "E:" properties and "S:" links.
    void udev(const QString &id, const QStringList &properties, const QStringList &links = {});
    /// A line of proc/self/mountinfo: the device number, mount point, type and source.
    void mount(const QString &device, const QString &mountPoint, const QString &fsType,
        const QString &source);

    struct Block
    {
        QString dir; ///< the device directory, ".../block/sda" or ".../nvme0n1"
        QString name;
        int major = 0;
        int minor = 0;
    };
    /// A whole block device below @p parentDir (its "device" link points there unless it
    /// is virtual) of @p sectors 512-byte sectors.
    Block disk(const QString &dir, const QString &name, int major, int minor, qulonglong sectors,
        const QString &device = QString(), bool removable = false);
    /// Partition @p number of @p disk. An old kernel writes no "partition" attribute and
    /// no DEVTYPE into the uevent file.
    Block partition(const Block &disk, const QString &name, int number, int minor, qulonglong start,
        qulonglong sectors, bool oldKernel = false);
    /// Makes @p holder a device built from @p slave (slaves/ and holders/ links).
    void stack(const Block &holder, const Block &slave);
    /// A SCSI device (vendor, model, type) at @p dir, driven by sd or sr.
    void scsiDevice(
        const QString &dir, const QByteArray &vendor, const QByteArray &model, int type);
    /// A PCI function at @p dir bound to @p driver.
    void pciDevice(const QString &dir, const QString &driver);
    void cpuinfo(int count, const QByteArray &block);
    void dmi(const QByteArray &vendor, const QByteArray &product);

private:
    QString m_root;
};

/// The synthetic machines of the replay test, each built below @p root.
void buildOldLaptopStorage(const QString &root);
void buildRaidServer(const QString &root);
void buildNvmeDesktop(const QString &root);
void buildMultiDeviceFileSystem(const QString &root);
/// Damages the tree below @p root the ways a machine, a copy of one or an attacker does:
/// files gone, unreadable, empty, truncated, garbage, huge, FIFOs, links in a loop.
void damage(const QString &root);

#endif
