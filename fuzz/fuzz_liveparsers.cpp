// The live backend's readers of outside input: the first byte picks one, the rest is what it
// reads. uevent files and udev database entries (read from a file, as on a machine, with their
// \x escapes undone), cpuinfo, and series of power-supply attribute readings. None may crash,
// hang or grow without bound; decoded texts never hold what the escaping forbids, and the
// figures stay within their ranges whatever the input.

#include "fuzzcommon.h"

#include "readers/cpuinfo_p.h"
#include "readers/powersupply_p.h"
#include "readers/sysfs_p.h"
#include "readers/udevmappings_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

namespace UDev = Vorlix::Backends::UDev;
namespace PowerSupply = UDev::PowerSupply;

namespace
{
QTemporaryDir *root = nullptr;

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

void checkText(const QString &text)
{
    for (const QChar c : text) {
        FUZZ_CHECK(c.category() != QChar::Other_Control);
    }
}

// udev escapes what a value may not hold as such; NUL is never written, escaped or not, and
// a decoded value is a name, free of control characters.
void checkDecoded(const QString &encoded)
{
    const QString decoded = UDev::Mapping::decodeUdev(encoded);
    FUZZ_CHECK(!decoded.contains(QChar(0)));
    FUZZ_CHECK(decoded.size() <= encoded.size());
    checkText(decoded);
}

void checkKeyValues(const QMap<QString, QString> &map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        FUZZ_CHECK(!it.key().isEmpty());
        FUZZ_CHECK(
            !it.key().contains(QLatin1Char('\n')) && !it.value().contains(QLatin1Char('\n')));
        FUZZ_CHECK(it.value().size() <= UDev::Sysfs::DefaultCap);
        checkDecoded(it.value());
    }
}

void readUevent(const QByteArray &input)
{
    FUZZ_CHECK(writeFile(root->filePath(QStringLiteral("sys/uevent")), input));
    const UDev::Sysfs sysfs(root->path());
    const QMap<QString, QString> map = sysfs.readKeyValues(QStringLiteral("/sys/uevent"));
    FUZZ_CHECK(input.size() <= UDev::Sysfs::DefaultCap || map.isEmpty());
    checkKeyValues(map);
}

void readDatabase(const QByteArray &input)
{
    FUZZ_CHECK(writeFile(root->filePath(QStringLiteral("run/udev/data/b8:0")), input));
    const UDev::Sysfs sysfs(root->path());
    checkKeyValues(sysfs.udevDatabase(QStringLiteral("b8:0")));
}

void readCpuinfo(const QByteArray &input)
{
    const UDev::CpuInfo::Table table(input);
    QList<int> numbers = table.numbers();
    numbers.append(0);
    // Enough to reach the later blocks without making a long input quadratic.
    for (int i = 0; i < numbers.size() && i < 64; ++i) {
        const UDev::CpuInfo::Description d = table.describe(numbers.at(i));
        FUZZ_CHECK(d.speed >= 0 && d.speed < 10000000);
        checkText(d.vendor);
        checkText(d.product);
    }
}

void checkReading(const PowerSupply::Reading &r)
{
    FUZZ_CHECK(r.chargePercent >= 0 && r.chargePercent <= 100);
    FUZZ_CHECK(r.capacity >= 0 && r.capacity <= 100);
    constexpr qlonglong tenDays = 10LL * 24 * 3600;
    for (const qlonglong t : { r.timeToEmpty, r.timeToFull, r.remainingTime }) {
        FUZZ_CHECK(t >= 0 && t <= tenDays);
    }
    FUZZ_CHECK(r.timeToEmpty == 0 || r.timeToFull == 0);
    for (const double v : { r.energy, r.energyFull, r.energyFullDesign, r.energyRate, r.voltage }) {
        FUZZ_CHECK(std::isfinite(v) && v >= 0);
    }
    FUZZ_CHECK(std::isfinite(r.temperature));
    checkText(r.serial);
    checkText(r.vendor);
    checkText(r.model);
}

// Readings separated by blank lines, each "name=value" lines; a leading "@N" line says how
// many seconds after the previous one it comes, and "mains=on|off" the charger's state.
void readPowerSeries(const QByteArray &input)
{
    PowerSupply::Tracker tracker;
    qint64 now = 0;
    const QList<QByteArray> readings = input.split('\x1e');
    int count = 0;
    for (const QByteArray &text : readings) {
        if (++count > 256) {
            break;
        }
        PowerSupply::Attributes attributes;
        PowerSupply::Mains mains = PowerSupply::Mains::Unknown;
        qint64 step = 2;
        for (const QByteArray &line : text.split('\n')) {
            if (line.startsWith('@')) {
                step = qBound(0LL, line.mid(1).toLongLong(), 1000000LL);
                continue;
            }
            const qsizetype equals = line.indexOf('=');
            if (equals <= 0) {
                continue;
            }
            const QByteArray name = line.left(equals);
            const QByteArray value = line.mid(equals + 1).trimmed();
            if (name == "mains") {
                mains = value == "on" ? PowerSupply::Mains::Online : PowerSupply::Mains::Offline;
            } else {
                attributes.insert(name, value);
            }
        }
        now += step * 1000;
        const PowerSupply::Reading single = PowerSupply::read(attributes, mains);
        checkReading(single);
        checkReading(tracker.update(attributes, mains, Vorlix::Battery::UnknownBattery, now));
    }
}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzCommon::initialize(argc, argv);
    // In memory where there is room: a file is written for every input. Static, so that it
    // is removed at exit.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QStringLiteral("/dev/shm/vorlix-fuzz-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/vorlix-fuzz-XXXXXX"));
    root = &dir;
    FUZZ_CHECK(root->isValid());
    FUZZ_CHECK(QDir(root->path()).mkpath(QStringLiteral("sys")));
    FUZZ_CHECK(QDir(root->path()).mkpath(QStringLiteral("run/udev/data")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 5) {
    case 0:
        readUevent(input);
        break;
    case 1:
        readDatabase(input);
        break;
    case 2:
        readCpuinfo(input);
        break;
    case 3:
        readPowerSeries(input);
        break;
    default:
        checkDecoded(QString::fromUtf8(input));
        break;
    }
    return 0;
}
