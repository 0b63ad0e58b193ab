#ifndef VORLIX_UDEV_BLOCKSOURCE_P_H
#define VORLIX_UDEV_BLOCKSOURCE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "readers/blockreader_p.h"
#include "store/devicesource_p.h"

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// Disks, partitions, optical drives and discs, RAID and mapped devices.
class BlockSource : public DeviceSource
{
    Q_OBJECT
public:
    explicit BlockSource(DeviceStore *store);
    ~BlockSource() override;

    void enumerate() override;
    void handleEvent(const UEvent &event) override;
    /// Reads each disk the events concern once: a batch of partition events (a table
    /// rewritten, udevadm trigger) costs one reading of the disk, not one per partition.
    void handleEvents(const QList<UEvent> &events) override;

private:
    /// Stores the disk as it is now, with everything on it.
    void readAgain(const QString &disk);
    /// Before @p kernelName (of @p disk) is removed: re-reads the arrays and mappings built
    /// on it, which outlive a member.
    void keepDependents(const QString &disk, const QString &kernelName);
    static bool isEjectRequest(const UEvent &event);
    /// Emits ejectPressed on @p disk's drive, if it is an optical drive.
    void pressEject(const QString &disk);

    BlockReader m_reader;
};
}
}
}

#endif
