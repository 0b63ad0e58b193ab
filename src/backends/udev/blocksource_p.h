#ifndef VORLIX_UDEV_BLOCKSOURCE_P_H
#define VORLIX_UDEV_BLOCKSOURCE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "blockreader_p.h"
#include "devicesource_p.h"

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

private:
    /// Before @p kernelName (of @p disk) is removed: re-reads the arrays and mappings built
    /// on it, which outlive a member.
    void keepDependents(const QString &disk, const QString &kernelName);

    BlockReader m_reader;
};
}
}
}

#endif
