/*
 * Turns /proc/cpuinfo and the sysfs cpu directory into facts about each logical CPU. Table splits
 * the cpuinfo text into a block of raw values per CPU plus one block of machine-wide values, and
 * describe() interprets them when asked, letting a CPU's own value beat the machine-wide one.
 * ProcessorTable sits on top: online state is read from sysfs on every call, while cpuinfo is
 * parsed once and kept. Top speed comes from cpufreq first and falls back to the parsed
 * description.
 */
#include "readers/cpuinfo_p.h"
#include "readers/lookup_p.h"
#include "readers/sysvalue_p.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vorlix::Backends::UDev
{
namespace CpuInfo
{
namespace
{
using P = Vorlix::Processor;

// cpuinfo of a machine with 65 536 CPUs runs to tens of MiB; anything longer is no cpuinfo.
constexpr qint64 cpuinfoCap = 256LL * 1024 * 1024;

// Architectures spell the same fact differently, so several spellings share one slot. Keys match
// whole and by case: "cpu family" does not fill Cpu, and "Processor" is a model name while
// "processor" opens a block.
const std::pair<const char *, Table::Field> fieldNames[] = {
    { "vendor_id", Table::VendorId },
    { "vendor", Table::VendorId },
    { "model name", Table::ModelName },
    { "Processor", Table::ModelName }, // ARM before 3.8: once, above the blocks
    { "Model Name", Table::ModelName }, // LoongArch
    { "cpu", Table::Cpu },
    { "flags", Table::Flags },
    { "Features", Table::Features },
    { "features", Table::Features },
    { "cpu MHz", Table::CpuMHz },
    { "clock", Table::Clock },
    { "cpu MHz static", Table::MHzStatic },
    { "CPU implementer", Table::Implementer },
    { "CPU part", Table::Part },
    { "Hardware", Table::Hardware },
    { "machine", Table::Machine },
    { "isa", Table::Isa },
    { "uarch", Table::Uarch },
    { "cpu model", Table::CpuModel },
};

int fieldOf(const QByteArray &key)
{
    for (const auto &entry : fieldNames) {
        if (key == entry.first) {
            return entry.second;
        }
    }
    return -1;
}

// "2400.000", "2166.000000MHz", "5000": the whole MHz before anything else.
int leadingMHz(const QByteArray &value)
{
    // Stops at the first character that is neither digit nor dot, so "2166.000000MHz" gives 2166.
    // Text without a leading number, or a value of 1e7 and more, gives 0, which sends describe()
    // to its next field.
    qsizetype end = 0;
    while (end < value.size() && (std::isdigit(uchar(value.at(end))) || value.at(end) == '.')) {
        ++end;
    }
    bool ok = false;
    const double mhz = value.left(end).toDouble(&ok);
    return ok && mhz > 0 && mhz < 1e7 ? int(std::lround(mhz)) : 0;
}

QString text(const QByteArray &value)
{
    return SysValue::toText(value).simplified();
}

// The Arm-assigned implementer codes (the MIDR's top byte).
QString implementerName(int code)
{
    static const std::pair<int, const char *> table[] = {
        { 0x41, "ARM" },
        { 0x42, "Broadcom" },
        { 0x43, "Cavium" },
        { 0x44, "DEC" },
        { 0x46, "Fujitsu" },
        { 0x48, "HiSilicon" },
        { 0x49, "Infineon" },
        { 0x4d, "Motorola" },
        { 0x4e, "NVIDIA" },
        { 0x50, "APM" },
        { 0x51, "Qualcomm" },
        { 0x53, "Samsung" },
        { 0x56, "Marvell" },
        { 0x61, "Apple" },
        { 0x66, "Faraday" },
        { 0x69, "Intel" },
        { 0x6d, "Microsoft" },
        { 0x70, "Phytium" },
        { 0xc0, "Ampere" },
    };
    const char *name = lookup(code, table, nullptr);
    return name ? QString(QLatin1String(name)) : QString();
}

// Parts of implementer 0x41, the cores most boards carry.
QString armPartName(int part)
{
    static const std::pair<int, const char *> table[] = {
        { 0xb76, "ARM1176" },
        { 0xc05, "Cortex-A5" },
        { 0xc07, "Cortex-A7" },
        { 0xc08, "Cortex-A8" },
        { 0xc09, "Cortex-A9" },
        { 0xc0d, "Cortex-A12" },
        { 0xc0e, "Cortex-A17" },
        { 0xc0f, "Cortex-A15" },
        { 0xd03, "Cortex-A53" },
        { 0xd04, "Cortex-A35" },
        { 0xd05, "Cortex-A55" },
        { 0xd07, "Cortex-A57" },
        { 0xd08, "Cortex-A72" },
        { 0xd09, "Cortex-A73" },
        { 0xd0a, "Cortex-A75" },
        { 0xd0b, "Cortex-A76" },
        { 0xd0c, "Neoverse-N1" },
        { 0xd0d, "Cortex-A77" },
        { 0xd40, "Neoverse-V1" },
        { 0xd41, "Cortex-A78" },
        { 0xd44, "Cortex-X1" },
        { 0xd46, "Cortex-A510" },
        { 0xd47, "Cortex-A710" },
        { 0xd48, "Cortex-X2" },
        { 0xd49, "Neoverse-N2" },
        { 0xd4d, "Cortex-A715" },
        { 0xd4e, "Cortex-X3" },
        { 0xd4f, "Neoverse-V2" },
    };
    const char *name = lookup(part, table, nullptr);
    return name ? QString(QLatin1String(name)) : QString();
}

// Takes only the "0x" form: "0xd03" gives 3331, while "d03", an empty value or one too big for int
// gives -1. describe() reads that -1 as having no implementer line.
int hexNumber(const QByteArray &value)
{
    bool ok = false;
    const int n = value.startsWith("0x") ? value.mid(2).toInt(&ok, 16) : -1;
    return ok ? n : -1;
}

// s390: "processor 3: version = FF,  identification = 0133E8,  machine = 2964"
int s390Number(const QByteArray &key)
{
    if (!key.startsWith("processor ")) {
        return -1;
    }
    bool ok = false;
    const int n = int(SysValue::toNumber(key.mid(10), &ok, 0, INT_MAX));
    return ok ? n : -1;
}

QByteArray s390Machine(const QByteArray &value)
{
    // From "version = FF,  identification = 0133E8,  machine = 2964" this keeps "2964": the search
    // for '=' starts at "machine", so the earlier pairs are passed over.
    const qsizetype at = value.indexOf("machine");
    if (at < 0) {
        return QByteArray();
    }
    const qsizetype equals = value.indexOf('=', at);
    if (equals < 0) {
        return QByteArray();
    }
    QByteArray machine = value.mid(equals + 1).trimmed();
    const qsizetype comma = machine.indexOf(',');
    return comma < 0 ? machine : machine.left(comma).trimmed();
}
}

// Walks the text once. An opening line sets current, the lines after it fill that CPU's block, and
// lines outside a block land in m_common. Blocks get all FieldCount slots when created, so they
// can be indexed by Field without a size check.
Table::Table(const QByteArray &cpuinfo)
    : m_common(FieldCount)
{
    int current = -1; // the CPU whose block the lines belong to, or -1 between blocks
    qsizetype pos = 0;
    while (pos < cpuinfo.size()) {
        qsizetype end = cpuinfo.indexOf('\n', pos);
        if (end < 0) {
            end = cpuinfo.size();
        }
        const QByteArray line = QByteArray::fromRawData(cpuinfo.constData() + pos, end - pos);
        pos = end + 1;
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) {
            if (line.trimmed().isEmpty()) {
                current = -1; // blank line: the block is over
            }
            continue;
        }
        const QByteArray key = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();

        int number = -1;
        // ia64 has "processor" open each block and "cpu number" (the CPU's place in its
        // package, 0 on most) inside it: only outside a block does "cpu number" open one.
        if (key == "processor" || (key == "cpu number" && current < 0)) {
            bool ok = false;
            number = int(SysValue::toNumber(value, &ok, 0, INT_MAX));
            if (!ok) {
                // Without a usable number, the lines that follow must not be filed under the CPU
                // before it.
                current = -1;
                continue;
            }
        } else if ((number = s390Number(key)) >= 0) {
            Block &block = m_blocks[number];
            // An empty block means the number is new. One that shows up again, as when s390 lists
            // a CPU on its own line and in a later block, keeps its values and its one place in
            // m_order.
            if (block.isEmpty()) {
                block.resize(FieldCount);
                m_order.append(number);
            }
            block[Machine] = s390Machine(value);
            continue; // a line of its own, not a block
        }
        if (number >= 0) {
            Block &block = m_blocks[number];
            if (block.isEmpty()) {
                block.resize(FieldCount);
                m_order.append(number);
            }
            current = number;
            continue;
        }
        const int field = fieldOf(key);
        if (field < 0) {
            continue;
        }
        // Looked up again for every line: a reference into the hash would not survive the
        // next CPU's insertion.
        Block &target = current >= 0 ? m_blocks[current] : m_common;
        // The first line wins: "cpu MHz dynamic" comes after "cpu MHz static" on s390 and is
        // a different key anyway; a block never says a thing twice.
        if (target[field].isEmpty()) {
            target[field] = value;
        }
    }
}

// Picks the architecture by which fields are filled, then works out flags and speed the same way
// for all. The order of the tests matters: an implementer code settles ARM first, RISC-V is next,
// and "cpu" counts as PowerPC only where there is no vendor_id.
Description Table::describe(int number) const
{
    const Block empty(FieldCount);
    const auto it = m_blocks.constFind(number);
    const Block &block = it != m_blocks.constEnd() ? *it : empty;
    auto get = [&](Field f) {
        return !block.at(f).isEmpty() ? block.at(f)
                                      : (m_common.isEmpty() ? QByteArray() : m_common.at(f));
    };

    Description d;
    const QByteArray vendorId = get(VendorId);
    const QByteArray modelName = get(ModelName);
    const QByteArray cpu = get(Cpu);
    const QByteArray machine = get(Machine);
    const int implementer = hexNumber(get(Implementer));

    if (implementer >= 0) {
        // ARM: the core from its part number when known, else what the kernel names it.
        d.vendor = implementerName(implementer);
        // The part numbers in the table belong to this implementer alone; another maker may use
        // the same number for a different core.
        if (implementer == 0x41) {
            d.product = armPartName(hexNumber(get(Part)));
        }
        if (d.product.isEmpty()) {
            d.product = text(modelName);
        }
        if (d.product.isEmpty()) {
            d.product = text(get(Hardware));
        }
    } else if (!get(Isa).isEmpty() || !get(Uarch).isEmpty()) {
        // RISC-V: "uarch : sifive,u74-mc" names vendor and core; else the ISA string.
        const QByteArray uarch = get(Uarch);
        // Here "sifive,u74-mc" gives vendor "sifive" and product "u74-mc". With no comma, or
        // nothing before it, the whole text is the product and the vendor stays empty.
        const qsizetype comma = uarch.indexOf(',');
        if (comma > 0) {
            d.vendor = text(uarch.left(comma));
            d.product = text(uarch.mid(comma + 1));
        } else {
            d.product = text(uarch.isEmpty() ? get(Isa) : uarch);
        }
    } else if (!cpu.isEmpty() && vendorId.isEmpty()) {
        // PowerPC: "cpu : POWER9 (raw), altivec supported"; the machine tells the maker.
        const qsizetype comma = cpu.indexOf(',');
        d.product = text(comma < 0 ? cpu : cpu.left(comma));
        const QByteArray where = machine + ' ' + get(Hardware);
        if (where.contains("Mac") || where.contains("Book")) {
            d.vendor = QStringLiteral("Apple");
        } else if (where.contains("IBM") || where.contains("PowerNV") || where.contains("pSeries")
            || cpu.startsWith("POWER") || cpu.startsWith("PPC970")) {
            d.vendor = QStringLiteral("IBM");
        }
    } else {
        // x86, s390, LoongArch, MIPS and the rest.
        d.vendor = vendorName(vendorId);
        d.product = text(modelName);
        if (d.product.isEmpty()) {
            d.product = text(get(CpuModel));
        }
        if (d.product.isEmpty() && !machine.isEmpty() && !vendorId.isEmpty()) {
            d.product = text(vendorId + ' ' + machine); // s390: "IBM/S390 2964"
        }
        if (d.product.isEmpty()) {
            d.product = text(get(Hardware));
        }
    }

    // Splitting on single blanks can leave empty entries, which match no name in
    // instructionSets().
    QByteArrayList flags = get(Flags).split(' ');
    flags += get(Features).split(' ');
    if (cpu.contains("altivec")) {
        flags.append(QByteArrayLiteral("altivec"));
    }
    d.instructionSets = instructionSets(flags);

    d.speed = leadingMHz(get(CpuMHz));
    if (d.speed == 0) {
        d.speed = leadingMHz(get(Clock));
    }
    if (d.speed == 0) {
        d.speed = leadingMHz(get(MHzStatic));
    }
    // The rated speed beats the momentary clock that "cpu MHz" shows on a scaling CPU.
    const int rated = ratedSpeed(d.product);
    // A model name ending in "@ 2.40GHz" thus reports 2400 even while "cpu MHz" reads 800.000;
    // names without such a suffix keep the clock found above.
    if (rated > 0) {
        d.speed = rated;
    }
    return d;
}

// "0-3,8,10-11" gives 0, 1, 2, 3, 8, 10, 11. A reversed range such as "3-1" is dropped like an
// unreadable part, and the rest still counts. Order and repeats stay as written;
// onlineProcessors() sorts and removes repeats itself.
QList<int> parseList(const QByteArray &list, int limit)
{
    QList<int> numbers;
    const QByteArrayList parts = list.trimmed().split(',');
    for (const QByteArray &part : parts) {
        const qsizetype dash = part.indexOf('-');
        bool okFirst = false;
        bool okLast = true;
        const int first
            = int(SysValue::toNumber(dash < 0 ? part : part.left(dash), &okFirst, 0, INT_MAX));
        const int last
            = dash < 0 ? first : int(SysValue::toNumber(part.mid(dash + 1), &okLast, 0, INT_MAX));
        if (!okFirst || !okLast || last < first) {
            continue;
        }
        // The counter is wider than int because a range ending at INT_MAX would overflow an int on
        // the last step. The limit bounds the memory that a range such as "0-2147483647" could
        // take.
        for (qlonglong n = first; n <= last && numbers.size() < limit; ++n) {
            numbers.append(int(n));
        }
    }
    return numbers;
}

P::InstructionSets instructionSets(const QByteArrayList &flags)
{
    // The kernel calls SSE3 "pni" (Prescott New Instructions).
    static const std::pair<const char *, P::InstructionSet> table[] = {
        { "mmx", P::IntelMmx },
        { "sse", P::IntelSse },
        { "sse2", P::IntelSse2 },
        { "pni", P::IntelSse3 },
        { "ssse3", P::IntelSsse3 },
        { "sse4_1", P::IntelSse41 },
        { "sse4_2", P::IntelSse42 },
        { "3dnow", P::Amd3DNow },
        { "altivec", P::AltiVec },
    };
    P::InstructionSets sets;
    // Names match whole and unknown ones are ignored, so "sse4_1" sets its own bit without also
    // setting the one for "sse". Repeated flags change nothing, as the bits are ORed.
    for (const QByteArray &flag : flags) {
        for (const auto &entry : table) {
            if (flag == entry.first) {
                sets |= entry.second;
            }
        }
    }
    return sets;
}

// "CPU @ 2.40GHz" captures "2.40" and "G" and gives 2400; "@ 800MHz" gives 800. Rounding matters
// because a decimal times 1000 may fall just below the whole number.
int ratedSpeed(const QString &modelName)
{
    static const QRegularExpression re(QStringLiteral("@\\s*(\\d{1,5}(?:\\.\\d+)?)\\s*([GM])Hz"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = re.match(modelName);
    if (!match.hasMatch()) {
        return 0;
    }
    const double value = match.captured(1).toDouble();
    const bool giga = match.captured(2).compare(QLatin1String("G"), Qt::CaseInsensitive) == 0;
    return int(std::lround(giga ? value * 1000 : value));
}

QString vendorName(const QByteArray &vendorId)
{
    static const std::pair<const char *, const char *> table[] = {
        { "GenuineIntel", "Intel" },
        { "AuthenticAMD", "AMD" },
        { "HygonGenuine", "Hygon" },
        { "CentaurHauls", "Centaur" },
        { "Shanghai", "Zhaoxin" },
        { "GenuineTMx86", "Transmeta" },
        { "CyrixInstead", "Cyrix" },
        { "Geode by NSC", "NSC" },
        { "VIA VIA VIA", "VIA" },
        { "IBM/S390", "IBM" },
    };
    const QByteArray id = vendorId.trimmed();
    const char *name = lookup(id, table, nullptr);
    return name ? QString(QLatin1String(name)) : text(id);
}
}

namespace
{
// Passes null on as it is, because isOnline() and onlineProcessors() test isNull() to decide
// whether to turn to their next source.
QByteArray value(const Sysfs &sysfs, const QString &path)
{
    const QByteArray raw = sysfs.readFile(path);
    return raw.isNull() ? raw : raw.trimmed();
}
}

ProcessorTable::ProcessorTable(const Sysfs &sysfs)
    : m_sysfs(sysfs)
{
}

int ProcessorTable::numberOf(const QString &name)
{
    if (!name.startsWith(QLatin1String("cpu")) || name.size() < 4) {
        return -1;
    }
    bool ok = false;
    // Turning the number back into text and comparing lengths rejects leading zeros: "cpu12" gives
    // 12, but "cpu01" reads as 1, one digit against two, and so gives -1.
    const int n = int(SysValue::toNumber(QStringView(name).mid(3), &ok, 0, INT_MAX));
    // "cpu01" is no CPU device name, and neither is "cpufreq".
    return ok && QString::number(n).size() == name.size() - 3 ? n : -1;
}

// Asks the most specific source first: the CPU's own online file, then the list for all CPUs, then
// whether the CPU's directory exists. Nothing is cached, so a CPU going offline shows at the next
// call.
bool ProcessorTable::isOnline(int number) const
{
    const QString cpu = m_cpuDir + QStringLiteral("/cpu") + QString::number(number);
    const QByteArray online = value(m_sysfs, cpu + QLatin1String("/online"));
    if (!online.isNull()) {
        return online == "1";
    }
    const QByteArray list = value(m_sysfs, m_cpuDir + QLatin1String("/online"));
    if (!list.isNull()) {
        return CpuInfo::parseList(list).contains(number);
    }
    return m_sysfs.isDirectory(cpu);
}

QList<int> ProcessorTable::onlineProcessors() const
{
    const QByteArray list = value(m_sysfs, m_cpuDir + QLatin1String("/online"));
    QList<int> numbers;
    if (!list.isNull()) {
        numbers = CpuInfo::parseList(list);
    } else {
        // No list (an old kernel, a partial tree): every cpuN that is not offline.
        const QStringList names = m_sysfs.entries(m_cpuDir);
        for (const QString &name : names) {
            const int n = numberOf(name);
            // A CPU without an online file reads as null, which differs from "0" and so counts as
            // online; numberOf() weeds out entries such as "cpufreq".
            if (n >= 0
                && value(m_sysfs, m_cpuDir + QLatin1Char('/') + name + QLatin1String("/online"))
                    != "0") {
                numbers.append(n);
            }
        }
    }
    // unique() drops only equal neighbours, so the sort must come first.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// m_parsed is set even when the read yields nothing, so it is not tried again, and later changes
// in cpuinfo, such as the momentary clock, go unseen. The members are mutable because const
// methods trigger this.
const CpuInfo::Table &ProcessorTable::table() const
{
    if (!m_parsed) {
        m_parsed = true;
        m_table = CpuInfo::Table(
            m_sysfs.readFile(QStringLiteral("/proc/cpuinfo"), CpuInfo::cpuinfoCap));
    }
    return m_table;
}

CpuInfo::Description ProcessorTable::describe(int number) const
{
    return table().describe(number);
}

int ProcessorTable::maxSpeed(int number) const
{
    const QString freq
        = m_cpuDir + QStringLiteral("/cpu") + QString::number(number) + QLatin1String("/cpufreq/");
    bool ok = false;
    const qlonglong kHz
        = SysValue::toNumber(value(m_sysfs, freq + QLatin1String("cpuinfo_max_freq")), &ok);
    // cpufreq counts in kHz, so 2399999 becomes 2400 MHz after rounding. A missing or zero value,
    // or one of 1000000 MHz and up, falls through to the cpuinfo speed, which may itself be 0.
    if (ok && kHz > 0 && kHz / 1000 < 1000000) {
        return int((kHz + 500) / 1000);
    }
    return describe(number).speed;
}

// Two things can say yes: a minimum below the maximum, or more than one listed step. The second
// covers a CPU whose limits are missing or equal.
bool ProcessorTable::canChangeFrequency(int number) const
{
    const QString freq
        = m_cpuDir + QStringLiteral("/cpu") + QString::number(number) + QLatin1String("/cpufreq/");
    bool okMin = false;
    bool okMax = false;
    const qlonglong low
        = SysValue::toNumber(value(m_sysfs, freq + QLatin1String("cpuinfo_min_freq")), &okMin);
    const qlonglong high
        = SysValue::toNumber(value(m_sysfs, freq + QLatin1String("cpuinfo_max_freq")), &okMax);
    if (okMin && okMax && low > 0 && low < high) {
        return true;
    }
    const QByteArrayList steps
        = value(m_sysfs, freq + QLatin1String("scaling_available_frequencies")).split(' ');
    return std::count_if(steps.begin(), steps.end(), [](const QByteArray &s) {
        return !s.isEmpty();
    }) > 1;
}
}
