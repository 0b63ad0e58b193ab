/*
 * Describes a Linux machine as devices by reading procfs and sysfs text below a root and rescaling
 * the values for a machine file. record() reads the mount table, then lets one step per kind of
 * device append to m_machine. The computer comes first, because that step stores the UDI which
 * processors, power supplies and shares name as their parent. Processors join /proc/cpuinfo with
 * each CPU's cpufreq directory, and shares are picked out of the mount table. An optional value
 * that is missing leaves its key out.
 */
#include "machinerecorder_p.h"

#include "recordmappings_p.h"

#include <Vorlix/private/fakehw/fakemanager.h>

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace Vorlix
{
namespace Record
{
// ASCII letters, digits and "_-./" pass through and any other character is replaced, so
// "power_supply/hid-0a:1b-battery" ends in "hid-0a_1b-battery". Slashes survive because callers
// build paths such as "cpu/0" with them.
QString recordedUdi(const QString &path)
{
    QString safe;
    safe.reserve(path.size());
    for (const QChar c : path) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_')
            || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/');
        safe.append(plain ? c : QLatin1Char('_'));
    }
    return QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/") + safe;
}

static QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Shortest text that reads back as the same double: sysfs gives micro-units, so
// 45123456 µWh is written 45.123456 and not rounded to six digits.
static QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

MachineRecorder::MachineRecorder(const SystemRoot &root)
    : m_root(root)
{
}

RecordedMachine MachineRecorder::record()
{
    // Starting from an empty machine keeps a second call from piling its devices onto those of the
    // first.
    m_machine = RecordedMachine();
    // mountinfo is tried first because its lines carry device numbers, which /proc/mounts lacks;
    // entries from the fallback keep -1 for both. No step may use m_mounts before this.
    m_mounts = readMountTable(m_root.path(QStringLiteral("/proc/self/mountinfo")));
    if (m_mounts.isEmpty()) {
        m_mounts = readMountTable(m_root.path(QStringLiteral("/proc/mounts")));
    }
    recordComputer();
    recordProcessors();
    recordBlockDevices();
    recordPowerSupplies();
    recordShares();
    return m_machine;
}

void MachineRecorder::recordComputer()
{
    RecordedDevice computer(recordedUdi(QStringLiteral("computer")));
    QString product = m_root.readText(QStringLiteral("/sys/class/dmi/id/product_name"));
    const QString vendor = m_root.readText(QStringLiteral("/sys/class/dmi/id/sys_vendor"));
    if (product.isEmpty()) {
        // Boards without firmware tables name themselves in the device tree (NUL-terminated).
        product = m_root.readText(QStringLiteral("/sys/firmware/devicetree/base/model"));
        while (product.endsWith(QChar(0))) {
            product.chop(1);
        }
    }
    // The root must hold a property, or the machine file would lose it and orphan the rest.
    computer.set(QStringLiteral("name"), product.isEmpty() ? QStringLiteral("Computer") : product);
    if (!vendor.isEmpty()) {
        computer.set(QStringLiteral("vendor"), vendor);
    }
    m_computerUdi = m_machine.add(computer);
}

void MachineRecorder::recordProcessors()
{
    // /proc/cpuinfo: one "key : value" block per online logical CPU, led by "processor".
    QList<QMap<QString, QString>> cpus;
    const QStringList lines
        = m_root.readRaw(QStringLiteral("/proc/cpuinfo")).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The split is at the first colon, so a value may hold colons itself. Blank lines between
        // blocks have none and are skipped.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            continue;
        }
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("processor")) {
            // Only an integer opens a new block. A "processor" line with other text is dropped and
            // leaves the current block open.
            bool ok = false;
            value.toInt(&ok);
            if (!ok) {
                continue;
            }
            cpus.append(QMap<QString, QString>());
        }
        // Lines ahead of the first block have nowhere to go and are dropped. Within a block the
        // first value of a repeated key wins.
        if (!cpus.isEmpty() && !cpus.last().contains(key)) {
            cpus.last().insert(key, value);
        }
    }
    if (cpus.isEmpty()) {
        // No per-CPU blocks (an unfamiliar cpuinfo layout): the online list still counts them.
        const QString online = m_root.readText(QStringLiteral("/sys/devices/system/cpu/online"));
        const QStringList ranges = online.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // A list such as "0-3,8" gives 0, 1, 2, 3 and 8. A single number is a range that ends
        // where it starts, which is why okLast begins as true. A range that does not parse or runs
        // backwards adds nothing, and one range adds at most 65536 entries. These blocks hold only
        // the number, so such CPUs get no name or vendor.
        for (const QString &range : ranges) {
            const QStringList ends = range.split(QLatin1Char('-'));
            bool okFirst = false;
            bool okLast = true;
            const int first = ends.first().toInt(&okFirst);
            const int last = ends.size() > 1 ? ends.at(1).toInt(&okLast) : first;
            for (int n = first; okFirst && okLast && n <= last && n - first < 65536; ++n) {
                cpus.append({ { QStringLiteral("processor"), QString::number(n) } });
            }
        }
    }

    static const QRegularExpression clockRe(QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*MHz$"));
    for (const auto &cpu : std::as_const(cpus)) {
        const QString number = cpu.value(QStringLiteral("processor"));
        RecordedDevice device(recordedUdi(QStringLiteral("cpu/") + number));
        device.set(QStringLiteral("parent"), m_computerUdi);
        QString name = cpu.value(QStringLiteral("model name"));
        if (name.isEmpty()) {
            name = cpu.value(QStringLiteral("cpu")); // PowerPC
        }
        if (!name.isEmpty()) {
            device.set(QStringLiteral("name"), name);
        }
        const QString vendor = cpu.value(QStringLiteral("vendor_id"));
        if (!vendor.isEmpty()) {
            device.set(QStringLiteral("vendor"), vendor);
        }
        device.set(Interface::Processor, QStringLiteral("number"), number);

        const QString cpufreq
            = QStringLiteral("/sys/devices/system/cpu/cpu%1/cpufreq/").arg(number);
        bool okMax = false;
        bool okMin = false;
        const qlonglong maxKHz
            = m_root.readNumber(cpufreq + QLatin1String("cpuinfo_max_freq"), &okMax);
        const qlonglong minKHz
            = m_root.readNumber(cpufreq + QLatin1String("cpuinfo_min_freq"), &okMin);
        // The first source that yields a speed wins: the cpufreq maximum in kHz, so 3600000
        // becomes 3600; then what Mapping::ratedSpeed() returns for the name; then the clock line,
        // rounded to whole MHz, so "2793.4MHz" becomes 2793. If all fail, speed stays 0 and the
        // key is left out.
        int speed = 0;
        if (okMax && maxKHz > 0) {
            speed = int(maxKHz / 1000);
        } else {
            speed = Mapping::ratedSpeed(name);
            const QRegularExpressionMatch clock = clockRe.match(cpu.value(QStringLiteral("clock")));
            if (speed == 0 && clock.hasMatch()) {
                speed = int(std::lround(clock.captured(1).toDouble()));
            }
        }
        if (speed > 0) {
            device.set(Interface::Processor, QStringLiteral("maxSpeed"), QString::number(speed));
        }
        // Without a cpufreq directory nothing is known about scaling, so the key is left out
        // instead of being false. With one, two listed steps or a minimum below the maximum will
        // do: a driver that lists no steps but reports 800000 to 3600000 kHz counts as changing.
        if (m_root.exists(cpufreq)) {
            const QStringList steps
                = m_root.readText(cpufreq + QLatin1String("scaling_available_frequencies"))
                      .split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const bool changes = steps.size() > 1 || (okMax && okMin && minKHz < maxKHz);
            device.set(
                Interface::Processor, QStringLiteral("canChangeFrequency"), boolText(changes));
        }

        QStringList flags
            = cpu.value(QStringLiteral("flags")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // PowerPC states this on the "cpu" line, as in "POWER9, altivec supported", so it is added
        // as a flag for the lookup below to find.
        if (cpu.value(QStringLiteral("cpu")).contains(QLatin1String("altivec"))) {
            flags.append(QStringLiteral("altivec"));
        }
        const QStringList sets = Mapping::instructionSets(flags);
        if (!sets.isEmpty()) {
            device.set(Interface::Processor, QStringLiteral("instructionSets"),
                sets.join(QLatin1Char(',')));
        }
        m_machine.add(device);
    }
}

void MachineRecorder::recordPowerSupplies()
{
    const QString classDir = QStringLiteral("/sys/class/power_supply/");
    const QStringList names = m_root.entries(classDir);
    for (const QString &name : names) {
        const QString dir = classDir + name + QLatin1Char('/');
        // Both helpers read from the directory of the current supply. The ok flag tells a number
        // that could not be read from a real 0.
        auto text = [&](const char *file) { return m_root.readText(dir + QLatin1String(file)); };
        auto number = [&](const char *file, bool *ok) {
            return m_root.readNumber(dir + QLatin1String(file), ok);
        };
        const QString type = text("type");
        RecordedDevice device(recordedUdi(QStringLiteral("power_supply/") + name));
        device.set(QStringLiteral("parent"), m_computerUdi);
        const QString model = text("model_name");
        device.set(QStringLiteral("name"), model.isEmpty() ? name : model);
        const QString manufacturer = text("manufacturer");
        if (!manufacturer.isEmpty()) {
            device.set(QStringLiteral("vendor"), manufacturer);
        }

        if (type == QLatin1String("Mains") || type == QLatin1String("USB")
            || type == QLatin1String("Wireless")) {
            // No interface describes a charger; its state stays readable as generic keys.
            device.set(QStringLiteral("supplyType"), type.toLower());
            bool ok = false;
            const qlonglong online = number("online", &ok);
            if (ok) {
                device.set(QStringLiteral("online"), boolText(online != 0));
            }
            m_machine.add(device);
            continue;
        }
        if (type != QLatin1String("Battery") && type != QLatin1String("UPS")) {
            continue;
        }

        const auto battery = Interface::Battery;
        bool ok = false;
        const qlonglong present = number("present", &ok);
        if (ok) {
            device.set(battery, QStringLiteral("isPresent"), boolText(present != 0));
        }
        // A battery of a peripheral (scope "Device") does not power the machine, and the
        // kernel does not say what kind of peripheral it is.
        const QString scope = text("scope");
        // The type is tested before the scope, so a UPS counts as powering the machine whatever
        // its scope says. A peripheral's battery gets no batteryType, and a missing scope is taken
        // to mean the machine's own battery.
        if (type == QLatin1String("UPS")) {
            device.set(battery, QStringLiteral("batteryType"), QStringLiteral("ups"));
            device.set(battery, QStringLiteral("isPowerSupply"), QStringLiteral("true"));
        } else if (scope == QLatin1String("Device")) {
            device.set(battery, QStringLiteral("isPowerSupply"), QStringLiteral("false"));
        } else {
            device.set(battery, QStringLiteral("batteryType"), QStringLiteral("primary"));
            device.set(battery, QStringLiteral("isPowerSupply"), QStringLiteral("true"));
        }

        // Levels in mWh when the supply counts energy, in mAh when it counts charge, and as
        // a percentage when it only knows that.
        bool okNow = false;
        bool okFull = false;
        bool okDesign = false;
        QString unit = QStringLiteral("energy");
        qlonglong now = number("energy_now", &okNow);
        qlonglong full = number("energy_full", &okFull);
        qlonglong design = number("energy_full_design", &okDesign);
        // Charge is consulted only when neither energy figure can be read, and then all three
        // values are read again, so one battery's figures share a unit. A supply with just one of
        // energy_now and energy_full stays with energy and takes its level from the percentage, if
        // there is one.
        if (!okNow && !okFull) {
            unit = QStringLiteral("charge");
            now = number("charge_now", &okNow);
            full = number("charge_full", &okFull);
            design = number("charge_full_design", &okDesign);
        }
        bool okPercent = false;
        const qlonglong percent = number("capacity", &okPercent);
        // A level means something only against its full level, so both are needed. The kernel
        // counts in millionths: 45123456 µWh becomes 45123 mWh. A percentage is paired with a full
        // level of 100 instead.
        if (okNow && okFull) {
            device.set(battery, QStringLiteral("currentLevel"), QString::number(now / 1000));
            device.set(battery, QStringLiteral("lastFullLevel"), QString::number(full / 1000));
        } else if (okPercent) {
            device.set(battery, QStringLiteral("currentLevel"), QString::number(percent));
            device.set(battery, QStringLiteral("lastFullLevel"), QStringLiteral("100"));
        }
        // Multiplying before dividing keeps the integer division from cutting the ratio to 0:
        // 45000000 against a design of 50000000 gives 90. The unit cancels out, so charge works as
        // well. The check on design prevents a division by zero.
        if (okFull && okDesign && design > 0) {
            device.set(battery, QStringLiteral("capacity"), QString::number(full * 100 / design));
        }
        // These keys are in Wh. Charge figures would need a voltage to become energy, so a battery
        // counted in charge gets none of them.
        if (unit == QLatin1String("energy")) {
            if (okNow) {
                device.set(battery, QStringLiteral("energy"), numberText(now / 1e6));
            }
            if (okFull) {
                device.set(battery, QStringLiteral("energyFull"), numberText(full / 1e6));
            }
            if (okDesign) {
                device.set(battery, QStringLiteral("energyFullDesign"), numberText(design / 1e6));
            }
        }

        const QString state = Mapping::chargeState(text("status"));
        if (!state.isEmpty()) {
            device.set(battery, QStringLiteral("chargeState"), state);
        }
        bool okPower = false;
        bool okCurrent = false;
        bool okVoltage = false;
        // A direct power reading is preferred. Otherwise the rate is current times voltage, each
        // brought to base units first: 1500000 µA at 12000000 µV is 1.5 × 12 = 18 W.
        const qlonglong power = number("power_now", &okPower);
        const qlonglong current = number("current_now", &okCurrent);
        const qlonglong voltage = number("voltage_now", &okVoltage);
        // Some drivers sign the rate by direction; the direction is the charge state's business.
        if (okPower) {
            device.set(battery, QStringLiteral("energyRate"), numberText(std::fabs(power / 1e6)));
        } else if (okCurrent && okVoltage) {
            device.set(battery, QStringLiteral("energyRate"),
                numberText(std::fabs(current / 1e6 * (voltage / 1e6))));
        }
        if (okVoltage) {
            device.set(battery, QStringLiteral("voltage"), numberText(voltage / 1e6));
        }
        bool okTemp = false;
        const qlonglong temp = number("temp", &okTemp);
        // The kernel reports tenths of a degree Celsius, so 312 is written as 31.2.
        if (okTemp) {
            device.set(battery, QStringLiteral("temperature"), numberText(temp / 10.0));
        }
        bool okEmpty = false;
        const qlonglong toEmpty = number("time_to_empty_now", &okEmpty);
        if (okEmpty) {
            device.set(battery, QStringLiteral("timeToEmpty"), QString::number(toEmpty));
        }
        bool okToFull = false;
        const qlonglong toFull = number("time_to_full_now", &okToFull);
        if (okToFull) {
            device.set(battery, QStringLiteral("timeToFull"), QString::number(toFull));
        }
        const int technology = Mapping::batteryTechnology(text("technology"));
        if (technology != 0) {
            device.set(battery, QStringLiteral("technology"), QString::number(technology));
        }
        // Every chemistry the kernel names is rechargeable, and so is a battery seen charging.
        if (technology != 0 || state == QLatin1String("charging")) {
            // The key is never written as false: an unknown chemistry does not prove that a
            // battery is single-use.
            device.set(battery, QStringLiteral("isRechargeable"), QStringLiteral("true"));
        }
        const QString serial = text("serial_number");
        if (!serial.isEmpty()) {
            device.set(battery, QStringLiteral("serial"), serial);
        }
        m_machine.add(device);
    }
}

void MachineRecorder::recordShares()
{
    int index = 0;
    for (const MountEntry &mount : std::as_const(m_mounts)) {
        const QString type = Mapping::shareType(mount.fsType);
        if (type.isEmpty()) {
            continue;
        }
        // The index advances only for mounts that pass the type check, so other file systems
        // between two shares leave no gap: they become share/0 and share/1. The number follows
        // mount order, so the same share can get another UDI after a remount.
        RecordedDevice device(recordedUdi(QStringLiteral("share/") + QString::number(index++)));
        device.set(QStringLiteral("parent"), m_computerUdi);
        device.set(Interface::NetworkShare, QStringLiteral("type"), type);
        const QString url = Mapping::shareUrl(mount.fsType, mount.source);
        if (!url.isEmpty()) {
            device.set(Interface::NetworkShare, QStringLiteral("url"), url);
        }
        device.set(Interface::StorageAccess, QStringLiteral("isMounted"), QStringLiteral("true"));
        device.set(Interface::StorageAccess, QStringLiteral("mountPoint"), mount.target);
        m_machine.add(device);
    }
}
}
}
