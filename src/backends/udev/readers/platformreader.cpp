/*
 * Turns sysfs directories and udev database entries into DeviceData records for processors, power
 * supplies, and USB cameras and media players. For each family, one method lists candidates,
 * another re-checks a single path and fills in the record, and a third derives the UDI from the
 * last component of that path. A default-constructed DeviceData, with no UDI, is the answer for a
 * path that fails the checks. Properties start from the device's uevent file and are then overlaid
 * with udev's database entry. Supplies and USB devices are listed as resolved kernel paths, which
 * the caller passes back to the matching read method.
 */
#include "readers/platformreader_p.h"

#include "readers/mediadevice_p.h"
#include "readers/sysvalue_p.h"
#include "readers/udevmappings_p.h"

namespace Vorlix::Backends::UDev
{
using Type = Vorlix::DeviceInterface::Type;

namespace
{
// No trailing slash: the code that builds or compares paths adds its own.
const QString cpuDir = QStringLiteral("/sys/devices/system/cpu");

// Gives "1-2" for "/sys/bus/usb/devices/1-2". Without a slash, lastIndexOf() returns -1 and the
// whole string comes back; a path ending in a slash gives an empty name.
QString lastPart(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QMap<QString, QVariant> toVariants(const QMap<QString, QString> &map)
{
    QMap<QString, QVariant> result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        result.insert(it.key(), it.value());
    }
    return result;
}

// The kernel devices that the @p wanted entries of a class or bus directory link to.
template<typename Wanted>
QStringList linkedDevices(const Sysfs &sysfs, const QString &dir, Wanted wanted)
{
    // The entry name is appended to the directory as it is, so the directory must end in a slash.
    // An entry that no longer resolves to a directory, such as a device unplugged since the
    // listing, is dropped.
    QStringList paths;
    const QStringList names = sysfs.entries(dir);
    for (const QString &name : names) {
        if (!wanted(name)) {
            continue;
        }
        const QString path = sysfs.resolve(dir + name);
        if (!path.isEmpty() && sysfs.isDirectory(path)) {
            paths.append(path);
        }
    }
    return paths;
}

// A kernel device offering its properties; the reader adds the rest.
DeviceData kernelDevice(
    const QString &udi, const QString &parentUdi, const QString &sysPath, const char *subsystem)
{
    // The UDI set here is what tells a found device from an empty result, so callers finish their
    // checks first.
    DeviceData data;
    data.udi = udi;
    data.parentUdi = parentUdi;
    data.sysPath = sysPath;
    data.subsystem = QLatin1String(subsystem);
    data.interfaces << Type::GenericInterface;
    return data;
}
}

PlatformReader::PlatformReader(
    const Sysfs &sysfs, const QString &prefix, const QString &computerUdi)
    : m_sysfs(sysfs)
    , m_prefix(prefix)
    , m_computerUdi(computerUdi)
    , m_processors(sysfs)
{
}

// The uevent file is read first so that the database can override it.
QMap<QString, QString> PlatformReader::properties(
    const QString &sysPath, const QString &databaseId) const
{
    QMap<QString, QString> props = m_sysfs.readKeyValues(sysPath + QLatin1String("/uevent"));
    addDatabase(props, databaseId);
    return props;
}

void PlatformReader::addDatabase(QMap<QString, QString> &props, const QString &databaseId) const
{
    const QMap<QString, QString> database = m_sysfs.udevDatabase(databaseId);
    for (auto it = database.cbegin(); it != database.cend(); ++it) {
        // insert() replaces an existing value, so udev's value wins where both sources have the
        // same key.
        props.insert(it.key(), it.value());
    }
}

// --- Processors ---------------------------------------------------------------------------

QString PlatformReader::processorUdi(const QString &sysPath) const
{
    // A negative number means the name is not a CPU's, and the UDI is then null. Number 3 gives
    // the prefix followed by "/cpu3".
    const int n = ProcessorTable::numberOf(lastPart(sysPath));
    return n < 0 ? QString() : m_prefix + QLatin1String("/cpu") + QString::number(n);
}

QList<DeviceData> PlatformReader::readProcessors() const
{
    QList<DeviceData> result;
    const QList<int> online = m_processors.onlineProcessors();
    result.reserve(online.size());
    for (int n : online) {
        // The list says it is online: asking again per CPU would read the list N times.
        const QString sysPath = cpuDir + QLatin1String("/cpu") + QString::number(n);
        // A CPU listed as online but without a directory is skipped, so the result can be shorter
        // than the list.
        if (m_sysfs.isDirectory(sysPath)) {
            result.append(describeProcessor(n, sysPath));
        }
    }
    return result;
}

DeviceData PlatformReader::readProcessor(const QString &sysPath) const
{
    DeviceData data;
    const int n = ProcessorTable::numberOf(lastPart(sysPath));
    // Only the kernel's own CPU directory: a "cpuN" elsewhere is something else.
    if (n < 0 || !sysPath.startsWith(cpuDir + QLatin1Char('/')) || !m_sysfs.isDirectory(sysPath)
        || !m_processors.isOnline(n)) {
        return data;
    }
    return describeProcessor(n, sysPath);
}

DeviceData PlatformReader::describeProcessor(int n, const QString &sysPath) const
{
    // Expects a number and a path that belong together and were already checked by the caller.
    const CpuInfo::Description description = m_processors.describe(n);
    DeviceData data = kernelDevice(processorUdi(sysPath), m_computerUdi, sysPath, "cpu");
    data.vendor = description.vendor;
    data.product
        = description.product.isEmpty() ? QStringLiteral("Processor") : description.product;
    data.description = data.product;
    data.interfaces << Type::Processor;
    data.processor.number = n;
    data.processor.maxSpeed = m_processors.maxSpeed(n);
    data.processor.canChangeFrequency = m_processors.canChangeFrequency(n);
    data.processor.instructionSets = description.instructionSets;
    // udev files devices without a device node under "+subsystem:name", so CPU 3 is looked up as
    // "+cpu:cpu3".
    data.properties
        = toVariants(properties(sysPath, QLatin1String("+cpu:cpu") + QString::number(n)));
    return data;
}

// --- Power supplies -----------------------------------------------------------------------

QString PlatformReader::powerSupplyUdi(const QString &sysPath) const
{
    return m_prefix + QLatin1String("/power_supply/") + lastPart(sysPath);
}

QStringList PlatformReader::powerSupplyPaths() const
{
    return linkedDevices(
        m_sysfs, QStringLiteral("/sys/class/power_supply/"), [](const QString &) { return true; });
}

DeviceData PlatformReader::readPowerSupply(
    const QString &sysPath, const PowerSupply::Reading *battery) const
{
    // Whether this is a battery is the caller's decision, made by passing a reading or null; the
    // supply's type is not examined here.
    DeviceData data;
    // A supply on its way out may leave its directory behind, emptied of its files.
    if (!m_sysfs.isDirectory(sysPath)
        || (!m_sysfs.isRegularFile(sysPath + QLatin1String("/uevent"))
            && !m_sysfs.isRegularFile(sysPath + QLatin1String("/type")))) {
        return data;
    }
    const QString name = lastPart(sysPath);
    data = kernelDevice(powerSupplyUdi(sysPath), m_computerUdi, sysPath, "power_supply");
    data.properties = toVariants(properties(sysPath, QLatin1String("+power_supply:") + name));
    // A reading already carries the maker and model, so only a supply without one has those files
    // read here.
    if (battery) {
        data.interfaces << Type::Battery;
        data.battery = *battery;
        data.vendor = battery->vendor;
        data.product = battery->model;
    } else {
        data.vendor = SysValue::toText(m_sysfs.readFile(sysPath + QLatin1String("/manufacturer")));
        data.product = SysValue::toText(m_sysfs.readFile(sysPath + QLatin1String("/model_name")));
    }
    // A supply that names no model is shown under its directory name, for example "AC".
    if (data.product.isEmpty()) {
        data.product = name;
    }
    data.description = data.product;
    return data;
}

// --- Cameras and media players ------------------------------------------------------------

QString PlatformReader::usbUdi(const QString &sysPath) const
{
    return m_prefix + QLatin1String("/usb/") + lastPart(sysPath);
}

QStringList PlatformReader::usbDevicePaths() const
{
    // Interfaces are named "1-2:1.0"; devices have no colon.
    return linkedDevices(m_sysfs, QStringLiteral("/sys/bus/usb/devices/"),
        [](const QString &name) { return !name.contains(QLatin1Char(':')); });
}

DeviceData PlatformReader::readUsbDevice(const QString &sysPath) const
{
    DeviceData data;
    QMap<QString, QString> props = m_sysfs.readKeyValues(sysPath + QLatin1String("/uevent"));
    // USB interfaces carry another DEVTYPE, so they are turned away here even if a caller passes
    // their path.
    if (props.value(QStringLiteral("DEVTYPE")) != QLatin1String("usb_device")) {
        return data;
    }
    bool okMajor = false;
    bool okMinor = false;
    const qlonglong major
        = SysValue::toNumber(props.value(QStringLiteral("MAJOR")), &okMajor, 0, INT_MAX);
    const qlonglong minor
        = SysValue::toNumber(props.value(QStringLiteral("MINOR")), &okMinor, 0, INT_MAX);
    // A device with a character node is filed by its numbers: major 189 and minor 5 give "c189:5".
    // If either number is missing or out of range, the database is left out, and with it the marks
    // that udev's rules set.
    if (okMajor && okMinor) {
        addDatabase(props, QStringLiteral("c%1:%2").arg(major).arg(minor));
    }
    const QMap<QString, QVariant> properties = toVariants(props);
    const MediaDevice::Properties raw = MediaDevice::fromMap(properties);
    const bool camera = MediaDevice::isCamera(raw);
    const bool player = MediaDevice::isMediaPlayer(raw);
    // Most USB devices stop here, before their attribute files are read.
    if (!camera && !player) {
        return data;
    }
    // This replaces the whole record, so interfaces, names and properties must be filled in
    // afterwards.
    data = kernelDevice(usbUdi(sysPath), m_computerUdi, sysPath, "usb");
    if (camera) {
        data.interfaces << Type::Camera;
    }
    if (player) {
        data.interfaces << Type::PortableMediaPlayer;
    }
    // The names the device gives itself, else udev's (encoded) and the USB ID database's.
    auto attribute = [&](const char *name) {
        return SysValue::toText(m_sysfs.readFile(sysPath + QLatin1Char('/') + QLatin1String(name)));
    };
    data.vendor = attribute("manufacturer");
    if (data.vendor.isEmpty()) {
        // The _ENC values write special characters as escapes, a space as "\x20", and need
        // decoding; the database names below are used as they are.
        data.vendor = Mapping::decodeUdev(props.value(QStringLiteral("ID_VENDOR_ENC")));
    }
    if (data.vendor.isEmpty()) {
        data.vendor = props.value(QStringLiteral("ID_VENDOR_FROM_DATABASE"));
    }
    data.product = attribute("product");
    if (data.product.isEmpty()) {
        data.product = Mapping::decodeUdev(props.value(QStringLiteral("ID_MODEL_ENC")));
    }
    if (data.product.isEmpty()) {
        data.product = props.value(QStringLiteral("ID_MODEL_FROM_DATABASE"));
    }
    if (data.product.isEmpty()) {
        // A device that counts as both is called a camera.
        data.product = camera ? QStringLiteral("Camera") : QStringLiteral("Media Player");
    }
    // Trims the ends and collapses runs of whitespace, as device strings may be padded. The
    // description is copied afterwards so that it matches the tidied product.
    data.vendor = data.vendor.simplified();
    data.product = data.product.simplified();
    data.description = data.product;
    data.properties = properties;
    return data;
}
}
