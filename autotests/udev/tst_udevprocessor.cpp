/*
 * Checks the readers that turn cpuinfo text, sysfs attributes and firmware identification files
 * into descriptions of processors and of the computer. The text samples at the top go straight to
 * the cpuinfo parser as table rows. Later tests write a small tree into a temporary directory and
 * hand its root to Sysfs, so the hardware of the running machine does not enter the results. The
 * last pair runs the same readers over complete stored trees. A _data method fills the rows; the
 * method of the same name fetches one row, calls the reader and compares.
 */
#include "readers/computerinfo_p.h"
#include "readers/cpuinfo_p.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Vorlix::Backends::UDev;
using P = Vorlix::Processor;

namespace
{
// Two blocks that differ in clock and flags, so a row can tell whether a CPU got its own lines or
// its neighbour's. Both names carry the rated speed after the @: 1.90GHz has to come out as 1900,
// not as 2112 or 800. The flag pni is the kernel's name for SSE3, and avx adds nothing to the sets
// the rows expect.
const char intel[] = "processor\t: 0\n"
                     "vendor_id\t: GenuineIntel\n"
                     "model name\t: Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz\n"
                     "cpu MHz\t\t: 2112.000\n"
                     "flags\t\t: fpu mmx sse sse2 pni ssse3 sse4_1 sse4_2 avx\n"
                     "\n"
                     "processor\t: 1\n"
                     "vendor_id\t: GenuineIntel\n"
                     "model name\t: Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz\n"
                     "cpu MHz\t\t: 800.000\n"
                     "flags\t\t: fpu mmx sse\n"
                     "\n";

// There is no @ in this model name, so the speed has to come from the cpu MHz line. The flag
// 3dnowprefetch is a near miss: flags must be compared as whole words, since a plain search for
// 3dnow would report an instruction set this CPU does not list.
const char amd[] = "processor\t: 0\n"
                   "vendor_id\t: AuthenticAMD\n"
                   "model name\t: AMD Ryzen 7 5800X 8-Core Processor\n"
                   "cpu MHz\t\t: 3800.000\n"
                   "flags\t\t: fpu mmx sse sse2 pni 3dnowprefetch\n";

// Here 3dnow is a flag of its own, after the longer 3dnowext. The clock has a fraction that must
// be rounded, not cut: 1666.701 is expected as 1667.
const char athlon[] = "processor\t: 0\n"
                      "vendor_id\t: AuthenticAMD\n"
                      "model name\t: AMD Athlon(tm) XP 2000+\n"
                      "cpu MHz\t\t: 1666.701\n"
                      "flags\t\t: fpu mmx 3dnowext 3dnow sse\n";

// The block names its core only by hexadecimal codes, and the lines after the blank line belong to
// no single CPU. Those common lines serve as a fallback: CPU 7 has no block here and is still
// expected to get the Hardware text as its product.
const char raspberryPi4[] = "processor\t: 0\n"
                            "BogoMIPS\t: 108.00\n"
                            "Features\t: fp asimd evtstrm crc32 cpuid\n"
                            "CPU implementer\t: 0x41\n"
                            "CPU architecture: 8\n"
                            "CPU variant\t: 0x0\n"
                            "CPU part\t: 0xd08\n"
                            "CPU revision\t: 3\n"
                            "\n"
                            "Hardware\t: BCM2835\n"
                            "Revision\t: c03111\n"
                            "Model\t\t: Raspberry Pi 4 Model B Rev 1.1\n";

// ARM kernels before 3.8: the model once above the blocks, the core after them.
const char oldArm[] = "Processor\t: ARMv7 Processor rev 10 (v7l)\n"
                      "processor\t: 0\n"
                      "BogoMIPS\t: 790.52\n"
                      "\n"
                      "processor\t: 1\n"
                      "BogoMIPS\t: 790.52\n"
                      "\n"
                      "Features\t: swp half thumb fastmult vfp edsp neon vfpv3 tls\n"
                      "CPU implementer\t: 0x41\n"
                      "CPU part\t: 0xc09\n"
                      "\n"
                      "Hardware\t: Freescale i.MX 6Quad\n";

// The implementer code is expected to yield a vendor although the part code yields no name. The
// product is then the Hardware text, taken whole, comma included.
const char snapdragon[] = "processor\t: 0\n"
                          "CPU implementer\t: 0x51\n"
                          "CPU part\t: 0x805\n"
                          "\n"
                          "Hardware\t: Qualcomm Technologies, Inc SM8150\n";

// CPU numbers come in two shapes: in the key of the "processor 0:" lines, which hold the machine
// type, and in the "cpu number" blocks, which hold the clock. Describing CPU 1 needs both, and the
// vendor_id line as well: its text and the machine 2964 are joined to the product, and 5000
// becomes the speed.
const char mainframe[] = "vendor_id       : IBM/S390\n"
                         "# processors    : 2\n"
                         "bogomips per cpu: 3241.00\n"
                         "features\t: esan3 zarch stfle msa ldisp eimm dfp edat etf3eh highgprs\n"
                         "processor 0: version = FF,  identification = 0133E8,  machine = 2964\n"
                         "processor 1: version = FF,  identification = 0233E8,  machine = 2964\n"
                         "\n"
                         "cpu number      : 0\n"
                         "cpu MHz dynamic : 5000\n"
                         "cpu MHz static  : 5000\n"
                         "\n"
                         "cpu number      : 1\n"
                         "cpu MHz dynamic : 5000\n"
                         "cpu MHz static  : 5000\n";

// ia64: "cpu number" inside each block is the CPU's place in its package, not a block.
const char itanium[] = "processor  : 0\n"
                       "vendor     : GenuineIntel\n"
                       "arch       : IA-64\n"
                       "model name : Dual-Core Intel(R) Itanium(R) Processor 9140M\n"
                       "features   : branchlong, 16-byte atomic ops\n"
                       "cpu number : 0\n"
                       "cpu regs   : 4\n"
                       "cpu MHz    : 1669.000\n"
                       "itc MHz    : 416.875000\n"
                       "\n"
                       "processor  : 15\n"
                       "vendor     : GenuineIntel\n"
                       "arch       : IA-64\n"
                       "model name : Dual-Core Intel(R) Itanium(R) Processor 9140M\n"
                       "features   : branchlong, 16-byte atomic ops\n"
                       "cpu number : 0\n"
                       "cpu regs   : 4\n"
                       "cpu MHz    : 1669.000\n"
                       "itc MHz    : 416.875000\n";

// This text ends after the processor line, with no block and no clock. CPU 0 must still get its
// vendor and product, while its speed stays 0, the value for unknown.
const char oldMainframe[]
    = "vendor_id       : IBM/S390\n"
      "# processors    : 1\n"
      "processor 0: version = FF,  identification = 0133E8,  machine = 2827\n";

// The cpu line mixes name and features: the product ends at the comma, and the rest reports
// altivec. The clock has its unit attached, so 2166.000000MHz has to be read as 2166.
const char power9[] = "processor\t: 0\n"
                      "cpu\t\t: POWER9 (raw), altivec supported\n"
                      "clock\t\t: 2166.000000MHz\n"
                      "revision\t: 2.2 (pvr 004e 1202)\n"
                      "\n"
                      "timebase\t: 512000000\n"
                      "platform\t: PowerNV\n"
                      "machine\t\t: PowerNV 8335-GTH\n";

// Same layout, with a fraction that rounds down: 1333.333 gives 1333. Neither this sample nor the
// one above labels a line as vendor, yet the rows expect a different vendor for each.
const char powerbook[] = "processor\t: 0\n"
                         "cpu\t\t: 7447A, altivec supported\n"
                         "clock\t\t: 1333.333000MHz\n"
                         "\n"
                         "machine\t\t: PowerBook5,8\n";

// The uarch value holds vendor and core in one string, split at the comma: sifive and u74-mc.
const char riscv[] = "processor\t: 0\n"
                     "hart\t\t: 1\n"
                     "isa\t\t: rv64imafdc\n"
                     "mmu\t\t: sv39\n"
                     "uarch\t\t: sifive,u74-mc\n";

// Without uarch the isa string is the only name left, and the vendor stays empty.
const char riscvBare[] = "processor\t: 0\nhart\t\t: 0\nisa\t\t: rv64imac\n";

// Two lines about the whole system stand before the first block. They must not become the product,
// which is taken from cpu model.
const char mips[] = "system type\t\t: Atheros AR9344 rev 2\n"
                    "machine\t\t\t: TP-LINK TL-WDR3600\n"
                    "processor\t\t: 0\n"
                    "cpu model\t\t: MIPS 74Kc V5.0\n";

// Builds cpuinfo text for any number of CPUs. The model name is the only place that gives a speed,
// 2400 for each CPU, which linearInCpus() relies on when it checks its sum.
QByteArray cpuTree(int cpus)
{
    QByteArray text;
    // A block takes at most 122 bytes with a five-digit number, so 160 per CPU holds the whole
    // text and it need not be moved while it grows.
    text.reserve(cpus * 160);
    for (int n = 0; n < cpus; ++n) {
        text += "processor\t: " + QByteArray::number(n)
            + "\nvendor_id\t: GenuineIntel\nmodel name\t: Xeon @ 2.40GHz\n"
              "flags\t\t: fpu mmx sse sse2 pni ssse3 sse4_1 sse4_2\n\n";
    }
    return text;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // section() from 0 to -2 drops the last component, so /a/cpu3/online gives /a/cpu3. The result
    // of mkpath() is not needed: a directory that could not be made shows up as a failing open()
    // below.
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    // A short write counts as a failure. QFile closes the file when it goes out of scope, so
    // buffered content is written out before the caller lets a reader loose on it.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
}

class TestUDevProcessor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void describe_data();
    void describe();
    void parseList_data();
    void parseList();
    void linearInCpus();
    void onlineProcessors();
    void speedAndFrequency();
    void numberOf_data();
    void numberOf();
    void computer_data();
    void computer();
    void synthetic_data();
    void synthetic();
};

void TestUDevProcessor::describe_data()
{
    QTest::addColumn<QByteArray>("cpuinfo");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("sets");
    QTest::addColumn<int>("speed");

    const int sse3All = P::IntelMmx | P::IntelSse | P::IntelSse2 | P::IntelSse3 | P::IntelSsse3
        | P::IntelSse41 | P::IntelSse42;
    // The rated speed beats the momentary clock of a scaling CPU.
    QTest::addRow("x86-intel") << QByteArray(intel) << 0 << "Intel"
                               << "Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz" << sse3All << 1900;
    // Same text, other CPU: the set has to shrink to the two flags of the second block, while the
    // speed still comes from the name.
    QTest::addRow("x86-second-block")
        << QByteArray(intel) << 1 << "Intel"
        << "Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz" << int(P::IntelMmx | P::IntelSse) << 1900;
    QTest::addRow("x86-amd-clock")
        << QByteArray(amd) << 0 << "AMD"
        << "AMD Ryzen 7 5800X 8-Core Processor"
        << int(P::IntelMmx | P::IntelSse | P::IntelSse2 | P::IntelSse3) << 3800;
    QTest::addRow("x86-3dnow") << QByteArray(athlon) << 0 << "AMD"
                               << "AMD Athlon(tm) XP 2000+"
                               << int(P::IntelMmx | P::Amd3DNow | P::IntelSse) << 1667;
    QTest::addRow("arm64-core-from-part") << QByteArray(raspberryPi4) << 0 << "ARM"
                                          << "Cortex-A72" << 0 << 0;
    // The core codes stand after the last block, so CPU 1 gets them from the common lines. The key
    // of the very first line differs from that of a block only by its capital P, and its value is
    // a model name, not a number.
    QTest::addRow("arm32-old-layout") << QByteArray(oldArm) << 1 << "ARM"
                                      << "Cortex-A9" << 0 << 0;
    QTest::addRow("arm-unknown-part-uses-hardware")
        << QByteArray(snapdragon) << 0 << "Qualcomm"
        << "Qualcomm Technologies, Inc SM8150" << 0 << 0;
    QTest::addRow("s390") << QByteArray(mainframe) << 1 << "IBM"
                          << "IBM/S390 2964" << 0 << 5000;
    QTest::addRow("ia64-first") << QByteArray(itanium) << 0 << "Intel"
                                << "Dual-Core Intel(R) Itanium(R) Processor 9140M" << 0 << 1669;
    // Both blocks say "cpu number : 0". If that line opened a block, CPU 15 would lose its clock
    // to CPU 0. The itc MHz line is a different clock and must not replace cpu MHz.
    QTest::addRow("ia64-last") << QByteArray(itanium) << 15 << "Intel"
                               << "Dual-Core Intel(R) Itanium(R) Processor 9140M" << 0 << 1669;
    QTest::addRow("s390-without-cpu-blocks") << QByteArray(oldMainframe) << 0 << "IBM"
                                             << "IBM/S390 2827" << 0 << 0;
    QTest::addRow("ppc-power9") << QByteArray(power9) << 0 << "IBM"
                                << "POWER9 (raw)" << int(P::AltiVec) << 2166;
    QTest::addRow("ppc-mac") << QByteArray(powerbook) << 0 << "Apple"
                             << "7447A" << int(P::AltiVec) << 1333;
    QTest::addRow("riscv-uarch") << QByteArray(riscv) << 0 << "sifive"
                                 << "u74-mc" << 0 << 0;
    QTest::addRow("riscv-isa") << QByteArray(riscvBare) << 0 << ""
                               << "rv64imac" << 0 << 0;
    QTest::addRow("mips") << QByteArray(mips) << 0 << ""
                          << "MIPS 74Kc V5.0" << 0 << 0;
    QTest::addRow("cpu-without-block-gets-common-lines") << QByteArray(raspberryPi4) << 7 << ""
                                                         << "BCM2835" << 0 << 0;
    QTest::addRow("empty") << QByteArray() << 0 << ""
                           << "" << 0 << 0;
    // The explicit length is needed because the text begins with a NUL byte; built from the bare
    // pointer, the array would be empty. "processor: x" has no number and opens no block, so the
    // flags line counts as common to all CPUs and CPU 0 still gets mmx.
    QTest::addRow("binary") << QByteArray("\x00\xff:\xfe\x01\nprocessor: x\nflags: mmx\n:\n::", 33)
                            << 0 << ""
                            << "" << int(P::IntelMmx) << 0;
    // Neither clock fits an int once expressed in MHz, so the speed has to be 0 instead of a
    // wrapped value. The negative and the oversized processor number must not disturb CPU 0.
    QTest::addRow("absurd-numbers")
        << QByteArray("processor : 0\ncpu MHz : 99999999999\nmodel name : X @ 99999999GHz\n"
                      "processor : -3\nprocessor : 99999999999999\n")
        << 0 << ""
        << "X @ 99999999GHz" << 0 << 0;
}

void TestUDevProcessor::describe()
{
    QFETCH(QByteArray, cpuinfo);
    QFETCH(int, number);
    // The table is a temporary that is gone after this statement, so a description has to own its
    // strings and not point into the table.
    const CpuInfo::Description d = CpuInfo::Table(cpuinfo).describe(number);
    QTEST(d.vendor, "vendor");
    QTEST(d.product, "product");
    // The column is declared as int, and QTEST needs the same type on both sides, hence the cast
    // of the flags.
    QTEST(int(d.instructionSets), "sets");
    QTEST(d.speed, "speed");
}

void TestUDevProcessor::parseList_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("numbers");

    QTest::addRow("ranges") << QByteArray("0-3,8,10-11\n") << 100
                            << QList<int> { 0, 1, 2, 3, 8, 10, 11 };
    QTest::addRow("single") << QByteArray("0") << 100 << QList<int> { 0 };
    QTest::addRow("empty") << QByteArray("") << 100 << QList<int>();
    // A bad part costs only itself. The open ranges -4 and 5-, the reversed 7-6 and the letter are
    // dropped, while 0-1 before them and 9 after them survive.
    QTest::addRow("garbage-parts-skipped")
        << QByteArray("0-1,x,-4,5-,7-6,9") << 100 << QList<int> { 0, 1, 9 };
    // The limit has to stop the expansion early. Building the full range first and cutting it
    // afterwards would need about two billion entries.
    QTest::addRow("limit") << QByteArray("0-2147483647") << 3 << QList<int> { 0, 1, 2 };
}

void TestUDevProcessor::parseList()
{
    QFETCH(QByteArray, list);
    QFETCH(int, limit);
    QTEST(CpuInfo::parseList(list, limit), "numbers");
}

void TestUDevProcessor::linearInCpus()
{
    // Parsing and describing every CPU grows with the CPU count, not its square: compare
    // 65 536 CPUs with 8 192 in the same run (8 times as many, so about 8 times as long).
    auto cost = [](int cpus) {
        const QByteArray text = cpuTree(cpus);
        // The fastest of three rounds is kept, because other load on the machine can only make a
        // round slower. The text is built outside the clock.
        qint64 best = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer clock;
            clock.start();
            const CpuInfo::Table table(text);
            int sum = 0;
            for (int n : table.numbers()) {
                sum += table.describe(n).speed;
            }
            // A missing CPU or a wrong speed makes the sum differ from 2400 per CPU. The -1 then
            // fails the check on both costs below, so a parser that is fast because it skips work
            // does not pass.
            if (sum != 2400 * cpus) {
                return qint64(-1);
            }
            best = std::min(best, clock.nsecsElapsed());
        }
        return best;
    };
    const qint64 small = cost(8192);
    const qint64 large = cost(65536);
    QVERIFY(small > 0 && large > 0);
    // Linear growth gives a factor of about 8, quadratic growth about 64. The bound of 24 leaves
    // threefold room for noise and still catches the square.
    QVERIFY2(large < small * 24, qPrintable(QStringLiteral("%1 vs %2").arg(large).arg(small)));
    // The default limit must not cut the list of a machine of this size.
    QCOMPARE(CpuInfo::parseList("0-65535").size(), 65536);
}

void TestUDevProcessor::onlineProcessors()
{
    QTemporaryDir dir;
    const QString cpu = dir.path() + QLatin1String("/sys/devices/system/cpu");
    for (int n : { 0, 1, 2, 3, 4 }) {
        QVERIFY(QDir().mkpath(cpu + QStringLiteral("/cpu%1").arg(n)));
    }
    // These two directories also begin with cpu, but no number follows, so they must not be listed
    // as processors.
    QVERIFY(QDir().mkpath(cpu + QLatin1String("/cpufreq")));
    QVERIFY(QDir().mkpath(cpu + QLatin1String("/cpuidle")));
    QVERIFY(writeFile(cpu + QLatin1String("/cpu3/online"), "0\n"));
    QVERIFY(writeFile(cpu + QLatin1String("/cpu1/online"), "1\n"));

    // Without the kernel's list: each cpuN that is not offline.
    ProcessorTable table { Sysfs(dir.path()) };
    QCOMPARE(table.onlineProcessors(), (QList<int> { 0, 1, 2, 4 }));
    QVERIFY(table.isOnline(0)); // cpu0 has no online file: it cannot go offline
    QVERIFY(!table.isOnline(3));
    // No directory exists for CPU 9. A missing online file means online only for a CPU that is
    // there.
    QVERIFY(!table.isOnline(9));

    // The list wins, and a CPU's own file answers for that CPU.
    QVERIFY(writeFile(cpu + QLatin1String("/online"), "0-1,4\n"));
    // The table was built before the list was written, so this also requires the online state to
    // be read on each call and not kept from construction.
    QCOMPARE(table.onlineProcessors(), (QList<int> { 0, 1, 4 }));
    // CPU 2 has a directory but no online file of its own, so its absence from the list decides;
    // CPU 4 is in the same position but listed.
    QVERIFY(!table.isOnline(2));
    QVERIFY(table.isOnline(4));
}

void TestUDevProcessor::speedAndFrequency()
{
    QTemporaryDir dir;
    const QString cpu = dir.path() + QLatin1String("/sys/devices/system/cpu");
    QVERIFY(writeFile(dir.path() + QLatin1String("/proc/cpuinfo"), intel));
    QVERIFY(writeFile(cpu + QLatin1String("/cpu0/cpufreq/cpuinfo_max_freq"), "4200000\n"));
    QVERIFY(writeFile(cpu + QLatin1String("/cpu0/cpufreq/cpuinfo_min_freq"), "400000\n"));
    // Same limits, but named steps to choose from.
    QVERIFY(writeFile(cpu + QLatin1String("/cpu1/cpufreq/cpuinfo_max_freq"), "garbage\n"));
    // The trailing space before the newline is deliberate: it must not count as another step.
    // Three different steps are enough for the frequency to be changeable, even though the maximum
    // is unreadable.
    QVERIFY(writeFile(cpu + QLatin1String("/cpu1/cpufreq/scaling_available_frequencies"),
        "2000000 1600000 800000 \n"));
    // A FIFO in place of an attribute must not hang the reader.
    QVERIFY(QDir().mkpath(cpu + QLatin1String("/cpu2/cpufreq")));
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a plain open would stall the whole test.
    QVERIFY(::mkfifo(QFile::encodeName(cpu + QLatin1String("/cpu2/cpufreq/cpuinfo_max_freq")), 0644)
        == 0);
    // No newline at the end, and minimum equal to maximum: the value must still parse, but one
    // fixed frequency is nothing to change.
    QVERIFY(writeFile(cpu + QLatin1String("/cpu3/cpufreq/cpuinfo_max_freq"), "1000000"));
    QVERIFY(writeFile(cpu + QLatin1String("/cpu3/cpufreq/cpuinfo_min_freq"), "1000000"));

    ProcessorTable table { Sysfs(dir.path()) };
    // The attribute is in kHz and the result in MHz, so 4200000 gives 4200. It takes precedence
    // over the 1900 that the model name would give.
    QCOMPARE(table.maxSpeed(0), 4200);
    QVERIFY(table.canChangeFrequency(0));
    QCOMPARE(table.maxSpeed(1), 1900); // the rated speed of cpuinfo's model name
    QVERIFY(table.canChangeFrequency(1));
    QCOMPARE(table.maxSpeed(2), 0); // neither cpufreq nor a cpuinfo block
    QVERIFY(!table.canChangeFrequency(2));
    QCOMPARE(table.maxSpeed(3), 1000);
    QVERIFY(!table.canChangeFrequency(3));
    QCOMPARE(table.describe(1).vendor, QStringLiteral("Intel"));
}

void TestUDevProcessor::numberOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addRow("cpu0") << "cpu0" << 0;
    QTest::addRow("cpu65535") << "cpu65535" << 65535;
    QTest::addRow("cpufreq") << "cpufreq" << -1;
    // Only the kernel's own spelling counts. Accepting cpu01 would give CPU 1 a second name, and a
    // lenient integer parser would also take the sign in the next row.
    QTest::addRow("leading-zero") << "cpu01" << -1;
    QTest::addRow("sign") << "cpu-1" << -1;
    QTest::addRow("bare") << "cpu" << -1;
    // The digits are well formed but exceed an int, so the answer is -1, as for a name without a
    // number, and not a wrapped value.
    QTest::addRow("overflow") << "cpu99999999999" << -1;
}

void TestUDevProcessor::numberOf()
{
    QFETCH(QString, name);
    QTEST(ProcessorTable::numberOf(name), "number");
}

void TestUDevProcessor::computer_data()
{
    QTest::addColumn<QByteArrayList>("files"); // path, content, path, content...
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("product");

    QTest::addRow("dmi") << QByteArrayList { "class/dmi/id/product_name", "21HM0000GE\n",
        "class/dmi/id/sys_vendor", "LENOVO\n" }
                         << "LENOVO"
                         << "21HM0000GE";
    // Both system fields hold filler text that firmware ships when nobody filled them in, so
    // vendor and product have to come from the board instead.
    QTest::addRow("placeholders-fall-back-to-board")
        << QByteArrayList { "class/dmi/id/product_name", "To Be Filled By O.E.M.\n",
               "class/dmi/id/sys_vendor", "System manufacturer\n", "class/dmi/id/board_name",
               "B450M Pro4\n", "class/dmi/id/board_vendor", "ASRock\n" }
        << "ASRock"
        << "B450M Pro4";
    // Device tree strings end in NUL, and compatible holds several in a row. The lengths 31 and 35
    // keep those bytes in the arrays. The vendor is what precedes the comma in the first entry;
    // the product must come out without its final NUL.
    QTest::addRow("device-tree") << QByteArrayList { "firmware/devicetree/base/model",
        QByteArray("Raspberry Pi 4 Model B Rev 1.1\0", 31), "firmware/devicetree/base/compatible",
        QByteArray("raspberrypi,4-model-b\0brcm,bcm2711\0", 35) }
                                 << "raspberrypi"
                                 << "Raspberry Pi 4 Model B Rev 1.1";
    QTest::addRow("nothing") << QByteArrayList() << ""
                             << "";
}

void TestUDevProcessor::computer()
{
    QFETCH(QByteArrayList, files);
    QTemporaryDir dir;
    // Steps through path and content pairs. With an empty list nothing is written, not even the
    // sys directory, and read() has to cope with that and return empty strings.
    for (qsizetype i = 0; i + 1 < files.size(); i += 2) {
        QVERIFY(writeFile(
            dir.path() + QLatin1String("/sys/") + QString::fromUtf8(files.at(i)), files.at(i + 1)));
    }
    const ComputerInfo info = ComputerInfo::read(Sysfs(dir.path()));
    QTEST(info.vendor, "vendor");
    QTEST(info.product, "product");
}

void TestUDevProcessor::synthetic_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QList<int>>("online");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("scaling");
    QTest::addColumn<int>("sets");
    QTest::addColumn<QString>("computerVendor");
    QTest::addColumn<QString>("computerProduct");

    // Each row names a stored tree. The processor columns hold for every CPU in the online list,
    // so a tree with unlike CPUs would not fit this table.
    QTest::addRow("laptop-old-kernel")
        << "laptop-old-kernel" << QList<int> { 0, 1 } << "Intel"
        << "Intel(R) Core(TM)2 Duo CPU T7300 @ 2.00GHz" << 2000 << true
        << int(P::IntelMmx | P::IntelSse | P::IntelSse2 | P::IntelSse3 | P::IntelSsse3) << "LENOVO"
        << "6465CTO";
    QTest::addRow("arm-board") << "arm-board" << QList<int> { 0, 1, 2, 3 } << "ARM"
                               << "Cortex-A72" << 1800 << true << 0 << "raspberrypi"
                               << "Raspberry Pi 4 Model B Rev 1.4";
    QTest::addRow("mainframe") << "mainframe" << QList<int> { 0, 1 } << "IBM"
                               << "IBM/S390 2964" << 5000 << false << 0 << ""
                               << "";
}

void TestUDevProcessor::synthetic()
{
    QFETCH(QString, tree);
    QFETCH(QList<int>, online);
    // The macro has to expand to a string literal, because it is joined with the next literal at
    // compile time.
    const QString root = QStringLiteral(VORLIX_TEST_DATA_DIR "/sysfs/") + tree;
    const ProcessorTable table { Sysfs(root) };
    QCOMPARE(table.onlineProcessors(), online);
    // as_const keeps the loop from detaching the fetched list, which is not const.
    for (int n : std::as_const(online)) {
        const CpuInfo::Description d = table.describe(n);
        QTEST(d.vendor, "vendor");
        QTEST(d.product, "product");
        QTEST(table.maxSpeed(n), "speed");
        QTEST(table.canChangeFrequency(n), "scaling");
        QTEST(int(d.instructionSets), "sets");
    }
    const ComputerInfo computer = ComputerInfo::read(Sysfs(root));
    QTEST(computer.vendor, "computerVendor");
    QTEST(computer.product, "computerProduct");
}

QTEST_GUILESS_MAIN(TestUDevProcessor)
#include "tst_udevprocessor.moc"
