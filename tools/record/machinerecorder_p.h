#ifndef VORLIX_RECORD_MACHINERECORDER_P_H
#define VORLIX_RECORD_MACHINERECORDER_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "mounttable_p.h"
#include "recordedmachine_p.h"
#include "systemroot_p.h"

namespace Vorlix
{
namespace Record
{
/**
 * Reads a Linux machine through sysfs, procfs, the mount table and libblkid and
 * describes it as machine-file devices. Whatever cannot be read is left out.
 */
class MachineRecorder
{
public:
    explicit MachineRecorder(const SystemRoot &root);

    /// Also record loop, RAM and compressed-RAM block devices.
    void setRecordAll(bool all) { m_all = all; }

    RecordedMachine record();

private:
    struct Content;

    void recordComputer();
    void recordProcessors();
    void recordBlockDevices();
    void recordBlockDevice(const QString &name);
    void recordPowerSupplies();
    void recordShares();

    Content content(const QString &node, int major, int minor, bool probe) const;
    const MountEntry *findMount(int major, int minor, const QString &node) const;
    void addVolumeKeys(RecordedDevice &device, const Content &content, bool wholeDisk) const;

    SystemRoot m_root;
    bool m_all = false;
    RecordedMachine m_machine;
    QString m_computerUdi;
    QList<MountEntry> m_mounts;
};

/// A UDI below the fake prefix for @p path, kernel names made safe to use in one.
QString recordedUdi(const QString &path);
}
}

#endif
