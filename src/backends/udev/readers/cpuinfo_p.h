#ifndef VORLIX_UDEV_CPUINFO_P_H
#define VORLIX_UDEV_CPUINFO_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "readers/sysfs_p.h"

#include <Vorlix/processor.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * Readers of /proc/cpuinfo and of the cpu directory in sysfs. cpuinfo has one layout per
 * architecture: "key : value" blocks per CPU led by "processor" (x86, ARM, PowerPC,
 * RISC-V), machine-wide lines after the blocks (ARM's "Hardware", PowerPC's "machine"),
 * or machine-wide lines first with one "processor N: version = ..." line per CPU (s390).
 */
namespace CpuInfo
{
/// What cpuinfo says of one logical CPU.
struct VORLIX_EXPORT Description
{
    QString vendor;
    QString product;
    Vorlix::Processor::InstructionSets instructionSets;
    /// The clock cpuinfo states in MHz (x86 "cpu MHz", PowerPC "clock", s390 "cpu MHz
    /// static"), else the rated speed in the model name; 0 when it states none.
    int speed = 0;
};

/// cpuinfo read once; linear in its size.
class VORLIX_EXPORT Table
{
public:
    Table() = default;
    explicit Table(const QByteArray &cpuinfo);

    /// The description of CPU @p number; the machine-wide lines alone when cpuinfo has no
    /// block for it.
    Description describe(int number) const;
    /// The CPU numbers cpuinfo has blocks for, in the order it lists them.
    QList<int> numbers() const { return m_order; }

    enum Field {
        VendorId,
        ModelName,
        Cpu, // PowerPC
        Flags,
        Features, // ARM, s390
        CpuMHz,
        Clock, // PowerPC
        MHzStatic, // s390
        Implementer, // ARM
        Part, // ARM
        Hardware, // ARM
        Machine, // PowerPC, s390
        Isa, // RISC-V
        Uarch, // RISC-V
        CpuModel, // MIPS
        FieldCount
    };
    using Block = QList<QByteArray>;

private:
    QHash<int, Block> m_blocks;
    QList<int> m_order;
    Block m_common;
};

/// The CPU numbers of a kernel CPU list ("0-3,8,10-11"); garbage parts are skipped and the
/// list stops at @p limit numbers.
VORLIX_EXPORT QList<int> parseList(const QByteArray &list, int limit = 1 << 20);
/// The instruction-set bits of the kernel's flag names ("sse4_1", "pni", "altivec"...).
VORLIX_EXPORT Vorlix::Processor::InstructionSets instructionSets(const QByteArrayList &flags);
/// The speed in MHz that a model name such as "... CPU @ 2.40GHz" rates, or 0.
VORLIX_EXPORT int ratedSpeed(const QString &modelName);
/// The vendor an x86 or s390 vendor_id names ("GenuineIntel" is Intel).
VORLIX_EXPORT QString vendorName(const QByteArray &vendorId);
}

/**
 * The machine's logical CPUs: which are online (the cpu/online list, else each cpuN's
 * online file), their speed and frequency range from cpufreq, and cpuinfo's description.
 * cpuinfo is read on first use, once.
 */
class VORLIX_EXPORT ProcessorTable
{
public:
    explicit ProcessorTable(const Sysfs &sysfs);

    /// Whether "cpuN" is online now (cpu0 usually has no online file: it cannot go offline).
    bool isOnline(int number) const;
    /// Every online CPU, ascending; from the cpu directory when it has no online list.
    QList<int> onlineProcessors() const;

    CpuInfo::Description describe(int number) const;
    /// cpufreq's top frequency in MHz, else cpuinfo's speed.
    int maxSpeed(int number) const;
    bool canChangeFrequency(int number) const;

    /// The number in a sysfs cpu device name ("cpu12"), or -1.
    static int numberOf(const QString &name);

private:
    const CpuInfo::Table &table() const;

    Sysfs m_sysfs;
    QString m_cpuDir = QStringLiteral("/sys/devices/system/cpu");
    mutable bool m_parsed = false;
    mutable CpuInfo::Table m_table;
};
}
}
}

#endif
