#include "devicerecorder_p.h"

#include <Vorlix/Battery>
#include <Vorlix/Block>
#include <Vorlix/Camera>
#include <Vorlix/Device>
#include <Vorlix/GenericInterface>
#include <Vorlix/NetworkShare>
#include <Vorlix/OpticalDisc>
#include <Vorlix/OpticalDrive>
#include <Vorlix/PortableMediaPlayer>
#include <Vorlix/Processor>
#include <Vorlix/StorageAccess>
#include <Vorlix/StorageDrive>
#include <Vorlix/StorageVolume>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakekeys_p.h>
#include <Vorlix/private/fakehw/fakemanager.h>
#include <Vorlix/private/fakehw/fakewords_p.h>
#include <Vorlix/private/ifaces/devicemanager.h>

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace Vorlix
{
namespace Record
{
namespace
{
namespace Convert = Backends::Fake::Convert;

namespace Words = Backends::Fake::Words;

// The shortest text that reads back as the same double.
QString realText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Local times carry their offset, so that a record replays the same instants elsewhere.
QString dateText(const QDateTime &value)
{
    // The offset is asked of the value itself, so a summer time gets its summer offset. Noon at
    // two hours ahead of UTC is written as 12:00:00.000+02:00. Other time specifications go
    // through unchanged, since their ISO text already tells the offset.
    if (value.timeSpec() == Qt::LocalTime) {
        return value.toOffsetFromUtc(value.offsetFromUtc()).toString(Qt::ISODateWithMs);
    }
    return value.toString(Qt::ISODateWithMs);
}

// Generic properties hold values of many types, and this gives each the form the machine file
// uses. A type that QVariant cannot convert to a string yields an empty text.
QString textOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1Char(','));
    case QMetaType::QVariantList: {
        QStringList parts;
        const QVariantList list = value.toList();
        for (const QVariant &item : list) {
            // Items take the same path, so a real number in a list is written in its shortest form
            // too. Nested lists are flattened: a list of "a" and "b" followed by "c" gives
            // "a,b,c".
            parts.append(textOf(item));
        }
        return parts.join(QLatin1Char(','));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // A float is widened first and keeps the exact value it held: 0.1 stored as a float is
        // written as 0.10000000149011612.
        return realText(value.toDouble());
    case QMetaType::QDateTime:
        return dateText(value.toDateTime());
    default:
        return value.toString();
    }
}

// The keys the fake backend reads for a device offering @p interfaces. A generic property
// under one of them would change an answer, so none is written as it is.
QSet<QString> readKeys(const QList<Interface> &interfaces)
{
    QSet<QString> result;
    auto add = [&result](const QList<Backends::Fake::FakeKey> &keys) {
        for (const Backends::Fake::FakeKey &key : keys) {
            result.insert(key.name.toString());
        }
    };
    add(Backends::Fake::deviceKeys());
    // Has to come before the loop: a key that one of the offered interfaces reads is added again
    // there, and a later removal would take that one out as well.
    if (!interfaces.contains(DeviceInterface::StorageAccess)) {
        result.remove(QStringLiteral("isMounted")); // only the emblem of a storage access reads it
    }
    for (Interface interface : interfaces) {
        // An interface may read keys that are listed under another one. The additions below follow
        // those cases, and the set absorbs the duplicates.
        add(Backends::Fake::interfaceKeys(interface));
        // An optical drive reads the keys of a storage drive and of a block device too.
        if (interface == DeviceInterface::OpticalDrive) {
            add(Backends::Fake::interfaceKeys(DeviceInterface::StorageDrive));
        } else if (interface == DeviceInterface::OpticalDisc) {
            add(Backends::Fake::interfaceKeys(DeviceInterface::StorageVolume));
        }
        // Relies on the order of the enumeration: whatever is declared from StorageDrive to
        // OpticalDisc is treated as a block device. An interface inserted between them would have
        // its block keys reserved too.
        if (interface >= DeviceInterface::StorageDrive
            && interface <= DeviceInterface::OpticalDisc) {
            add(Backends::Fake::interfaceKeys(DeviceInterface::Block));
        }
    }
    return result;
}

/// Gives every UDI its place below the fake prefix: what follows its backend's prefix,
/// made readable for XML; a suffix keeps two UDIs apart that would meet.
class UdiMap
{
public:
    // Collects the prefixes of this thread's backends once. Backends added later are not known to
    // the map, and objects that are not device managers are passed over.
    UdiMap()
    {
        const QList<QObject *> backends = BackendAccess::threadBackends();
        for (QObject *object : backends) {
            if (auto *backend = qobject_cast<Ifaces::DeviceManager *>(object)) {
                m_prefixes.append(backend->udiPrefix());
            }
        }
        // Longest first, because map() takes the first prefix that fits. With "/x" and "/x/y", the
        // UDI "/x/y/1" must become "/1" and not "/y/1".
        std::sort(m_prefixes.begin(), m_prefixes.end(),
            [](const QString &a, const QString &b) { return a.size() > b.size(); });
    }

    // The same UDI gives the same result for the life of the map, which keeps a child's parent key
    // equal to the parent's own UDI. A new UDI is entered on its first call, so the order of calls
    // decides who gets a suffix.
    QString map(const QString &udi)
    {
        const auto known = m_map.constFind(udi);
        if (known != m_map.constEnd()) {
            return known.value();
        }
        QString rest = udi;
        for (const QString &prefix : std::as_const(m_prefixes)) {
            // An empty prefix would fit every UDI and end the search without removing anything. A
            // UDI that no prefix fits is kept whole.
            if (!prefix.isEmpty() && udi.startsWith(prefix)) {
                rest = udi.mid(prefix.size());
                break;
            }
        }
        // The result needs a slash after the fake prefix, also when nothing is left of the UDI or
        // the backend's prefix already ended in one.
        if (!rest.startsWith(QLatin1Char('/'))) {
            rest.prepend(QLatin1Char('/'));
        }
        // Made readable before the search for a free name, since two different UDIs can become
        // equal in this step.
        const QString wanted = QStringLiteral(VORLIX_FAKE_UDI_PREFIX) + toXmlText(rest);
        QString result = wanted;
        // With the prefixes "/x" and "/y", the UDIs "/x/a" and "/y/a" both want "/a": the first
        // gets it and the second gets "/a_2". The number rises until the name is free, so a device
        // really called "/a_2" is not overwritten.
        for (int n = 2; m_taken.contains(result); ++n) {
            result = wanted + QLatin1Char('_') + QString::number(n);
        }
        m_taken.insert(result);
        m_map.insert(udi, result);
        return result;
    }

private:
    QStringList m_prefixes;
    QHash<QString, QString> m_map;
    // The results handed out so far. m_map is keyed by the original UDIs and could not answer this
    // without a walk through all of them.
    QSet<QString> m_taken;
};

/**
 * Writes the keys of one device. Where the device's own generic properties hold a key
 * already, in a text that reads back as the same value as the canonical text, that text
 * is kept: a machine file records as itself.
 */
class KeyWriter
{
    // Garbage reads as 0: a number's text that is none ("-1" of a size, "lots") would be
    // recorded as it stands and read back as 0, so the record keeps the 0 instead.
    static bool isGarbageNumber(const QString &own, const QString &canonical)
    {
        if (canonical != QLatin1String("0")) {
            return false;
        }
        bool ok = false;
        const qlonglong value = own.trimmed().toLongLong(&ok);
        return !ok || value != 0;
    }

public:
    // Only references are kept to the record and the properties, so both must outlive the writer
    // and the properties must not change meanwhile.
    KeyWriter(RecordedDevice &device, const QMap<QString, QVariant> &generic, bool keepOwnTexts)
        : m_device(device)
        , m_generic(generic)
        , m_keepOwnTexts(keepOwnTexts)
    {
    }

    // Tells whether an earlier interface has written the key. A date skipped as invalid does not
    // count as written.
    bool isWritten(const QString &key) const { return m_written.contains(key); }

    template<typename Read>
    void put(Interface interface, const char *name, const QString &canonical, Read read,
        bool number = false)
    {
        const QString key = QLatin1String(name);
        QString text = canonical;
        const auto own = m_generic.constFind(key);
        if (m_keepOwnTexts && own != m_generic.constEnd()) {
            const QString ownText = textOf(own.value());
            if (ownText != canonical && read(QVariant(ownText)) == read(QVariant(canonical))
                && !(number && isGarbageNumber(ownText, canonical))) {
                text = ownText;
            }
        }
        m_device.set(interface, key, text);
        m_written.insert(key);
    }

    void text(Interface interface, const char *key, const QString &value)
    {
        put(interface, key, value, &Convert::toText);
    }
    void boolean(Interface interface, const char *key, bool value)
    {
        put(interface, key, value ? QStringLiteral("true") : QStringLiteral("false"),
            &Convert::toBool);
    }
    void integer(Interface interface, const char *key, int value)
    {
        put(interface, key, QString::number(value), &Convert::toInt, true);
    }
    void longInteger(Interface interface, const char *key, qlonglong value)
    {
        put(interface, key, QString::number(value), &Convert::toLongLong, true);
    }
    void unsignedInteger(Interface interface, const char *key, qulonglong value)
    {
        put(interface, key, QString::number(value), &Convert::toULongLong, true);
    }
    void real(Interface interface, const char *key, double value)
    {
        put(interface, key, realText(value),
            [](const QVariant &text) { return realText(Convert::toDouble(text)); });
    }
    void dateTime(Interface interface, const char *key, const QDateTime &value)
    {
        if (!value.isValid()) {
            m_device.offer(interface); // an absent key reads as no date
            return;
        }
        put(interface, key, dateText(value), &Convert::toDateTime);
    }
    template<typename Enumeration, typename T>
    void mapped(Interface interface, const char *key, T value, const Enumeration &words)
    {
        put(interface, key, words.writtenWord(value),
            [&](const QVariant &text) { return words.valueOf(Convert::toText(text)); });
    }
    template<typename T, std::size_t N>
    void flags(Interface interface, const char *key, int bits, const Convert::TextMap<T, N> &words,
        bool simplified)
    {
        put(interface, key, Words::flagWords(bits, words), [&](const QVariant &text) {
            return Convert::bits(Convert::toList(text, simplified), words);
        });
    }
    void list(Interface interface, const char *key, const QStringList &value, bool simplified)
    {
        put(interface, key, value.join(QLatin1Char(',')),
            [&](const QVariant &text) { return Convert::toList(text, simplified); });
    }

    /// The battery's levels: its own two when they give the same percentage, else the
    /// percentage of 100.
    void levels(int percent)
    {
        // Two keys give one answer here, so put() cannot be used: each level alone says nothing
        // about the percentage.
        const QString current = QStringLiteral("currentLevel");
        const QString full = QStringLiteral("lastFullLevel");
        QString currentText = QString::number(percent);
        QString fullText = QStringLiteral("100");
        if (m_keepOwnTexts && m_generic.contains(current) && m_generic.contains(full)) {
            const QString ownCurrent = textOf(m_generic.value(current));
            const QString ownFull = textOf(m_generic.value(full));
            // The level of a full battery is the divisor, so anything below 1 counts as 0 percent
            // instead of being divided by. The product is formed in 64 bits because a level of
            // 30000000 times 100 exceeds an int. The division rounds down: 4567 of 5000 gives 91.
            const int fullLevel = Convert::toInt(ownFull);
            const qint64 ownPercent
                = fullLevel < 1 ? 0 : qint64(Convert::toInt(ownCurrent)) * 100 / fullLevel;
            if (ownPercent == percent) {
                // Both texts are taken together or not at all. One own level beside a replaced one
                // would give a different percentage.
                currentText = ownCurrent;
                fullText = ownFull;
            }
        }
        m_device.set(DeviceInterface::Battery, current, currentText);
        m_device.set(DeviceInterface::Battery, full, fullText);
        m_written.insert(current);
        m_written.insert(full);
    }

private:
    RecordedDevice &m_device;
    const QMap<QString, QVariant> &m_generic;
    const bool m_keepOwnTexts;
    // Keys written so far, by whichever interface. They let a later interface leave a shared key
    // alone.
    QSet<QString> m_written;
};

void writeStorage(KeyWriter &keys, Device &device)
{
    if (const auto *block = device.as<Block>()) {
        const Interface i = DeviceInterface::Block;
        keys.integer(i, "major", block->deviceMajor());
        keys.integer(i, "minor", block->deviceMinor());
        keys.text(i, "device", block->device());
    }
    // A drive and a volume share "size", and a volume and a storage access share
    // "isIgnored": the first interface to write a key has it.
    if (const auto *drive = device.as<StorageDrive>()) {
        const Interface i = DeviceInterface::StorageDrive;
        keys.mapped(i, "bus", drive->bus(), Words::bus);
        keys.mapped(i, "driveType", drive->driveType(), Words::driveType);
        keys.boolean(i, "isRemovable", drive->isRemovable());
        keys.boolean(i, "isHotpluggable", drive->isHotpluggable());
        keys.unsignedInteger(i, "size", drive->size());
        keys.dateTime(i, "timeDetected", drive->timeDetected());
        keys.dateTime(i, "timeMediaDetected", drive->timeMediaDetected());
    }
    if (const auto *volume = device.as<StorageVolume>()) {
        const Interface i = DeviceInterface::StorageVolume;
        keys.boolean(i, "isIgnored", volume->isIgnored());
        keys.mapped(i, "usage", volume->usage(), Words::usage);
        keys.text(i, "fsType", volume->fsType());
        keys.text(i, "label", volume->label());
        keys.text(i, "uuid", volume->uuid());
        if (!keys.isWritten(QStringLiteral("size"))) {
            keys.unsignedInteger(i, "size", volume->size());
        }
    }
    if (const auto *access = device.as<StorageAccess>()) {
        const Interface i = DeviceInterface::StorageAccess;
        keys.boolean(i, "isMounted", access->isAccessible());
        keys.text(i, "mountPoint", access->filePath());
        if (!keys.isWritten(QStringLiteral("isIgnored"))) {
            keys.boolean(i, "isIgnored", access->isIgnored());
        }
        keys.boolean(i, "isEncrypted", access->isEncrypted());
    }
    if (const auto *drive = device.as<OpticalDrive>()) {
        const Interface i = DeviceInterface::OpticalDrive;
        keys.flags(i, "supportedMedia", int(drive->supportedMedia()), Words::media, true);
        keys.integer(i, "readSpeed", drive->readSpeed());
        keys.integer(i, "writeSpeed", drive->writeSpeed());
        QStringList speeds;
        const QList<int> writeSpeeds = drive->writeSpeeds();
        for (int speed : writeSpeeds) {
            speeds.append(QString::number(speed));
        }
        keys.put(i, "writeSpeeds", speeds.join(QLatin1Char(',')), [](const QVariant &text) {
            QList<int> result;
            const QStringList parts = Convert::toList(text, true);
            for (const QString &part : parts) {
                result.append(Convert::toInt(part));
            }
            return result;
        });
    }
    if (const auto *disc = device.as<OpticalDisc>()) {
        const Interface i = DeviceInterface::OpticalDisc;
        keys.flags(i, "availableContent", int(disc->availableContent()), Words::content, false);
        keys.mapped(i, "discType", disc->discType(), Words::discType);
        keys.boolean(i, "isAppendable", disc->isAppendable());
        keys.boolean(i, "isBlank", disc->isBlank());
        keys.boolean(i, "isRewritable", disc->isRewritable());
        keys.unsignedInteger(i, "capacity", disc->capacity());
    }
}

void writeOthers(KeyWriter &keys, Device &device)
{
    if (const auto *processor = device.as<Processor>()) {
        const Interface i = DeviceInterface::Processor;
        keys.integer(i, "number", processor->number());
        keys.integer(i, "maxSpeed", processor->maxSpeed());
        keys.boolean(i, "canChangeFrequency", processor->canChangeFrequency());
        keys.flags(
            i, "instructionSets", int(processor->instructionSets()), Words::instructionSets, false);
    }
    if (const auto *battery = device.as<Battery>()) {
        const Interface i = DeviceInterface::Battery;
        keys.boolean(i, "isPresent", battery->isPresent());
        keys.mapped(i, "batteryType", battery->type(), Words::batteryType);
        keys.levels(battery->chargePercent());
        keys.integer(i, "capacity", battery->capacity());
        keys.boolean(i, "isRechargeable", battery->isRechargeable());
        keys.boolean(i, "isPowerSupply", battery->isPowerSupply());
        keys.mapped(i, "chargeState", battery->chargeState(), Words::chargeState);
        keys.longInteger(i, "timeToEmpty", battery->timeToEmpty());
        keys.longInteger(i, "timeToFull", battery->timeToFull());
        keys.longInteger(i, "remainingTime", battery->remainingTime());
        keys.integer(i, "technology", battery->technology());
        keys.real(i, "energy", battery->energy());
        keys.real(i, "energyFull", battery->energyFull());
        keys.real(i, "energyFullDesign", battery->energyFullDesign());
        keys.real(i, "energyRate", battery->energyRate());
        keys.real(i, "voltage", battery->voltage());
        keys.real(i, "temperature", battery->temperature());
        keys.text(i, "serial", battery->serial());
    }
    if (const auto *camera = device.as<Camera>()) {
        const Interface i = DeviceInterface::Camera;
        keys.text(i, "accessMethod", camera->supportedProtocols().value(0));
        keys.boolean(
            i, "gphotoSupport", camera->supportedDrivers().contains(QLatin1String("gphoto")));
    }
    if (const auto *player = device.as<PortableMediaPlayer>()) {
        const Interface i = DeviceInterface::PortableMediaPlayer;
        keys.list(i, "supportedProtocols", player->supportedProtocols(), true);
        keys.list(i, "supportedDrivers", player->supportedDrivers(), true);
    }
    if (const auto *share = device.as<NetworkShare>()) {
        const Interface i = DeviceInterface::NetworkShare;
        keys.mapped(i, "type", share->type(), Words::shareType);
        keys.put(i, "url", share->url().toString(QUrl::FullyEncoded),
            [](const QVariant &text) { return QUrl(Convert::toText(text), QUrl::TolerantMode); });
    }
}

RecordedDevice recordDevice(Device &device, UdiMap &udis, const RecordingOptions &options)
{
    // The UDI was entered in the map before any record was built, so this only looks it up.
    RecordedDevice recorded(udis.map(device.udi()));
    QList<Interface> offered;
    for (Interface type : allInterfaces) {
        if (device.isDeviceInterface(type)) {
            // Offered before any key is written, so that an interface without a single key still
            // appears in the record.
            recorded.offer(type);
            offered.append(type);
        }
    }
    if (!device.parentUdi().isEmpty()) {
        // Goes through the same map, so it matches the parent's own record. A parent that is not
        // among the devices gets a name here for the first time.
        recorded.set(QStringLiteral("parent"), udis.map(device.parentUdi()));
    }
    if (!device.product().isEmpty()) {
        recorded.set(QStringLiteral("name"), device.product());
    }
    if (!device.vendor().isEmpty()) {
        recorded.set(QStringLiteral("vendor"), device.vendor());
    }

    // Stays empty for a device without generic properties. Every key is then written in its
    // canonical text, and the last loop adds nothing.
    QMap<QString, QVariant> generic;
    if (const auto *properties = device.as<GenericInterface>()) {
        generic = properties->allProperties();
    }
    KeyWriter keys(recorded, generic, options.keepOwnTexts);
    writeStorage(keys, device);
    writeOthers(keys, device);
    // Tests what the backend would read, not what was written. A date left out as invalid would
    // otherwise slip in again here as a generic text.
    const QSet<QString> reserved = readKeys(offered);
    for (auto it = generic.cbegin(); it != generic.cend(); ++it) {
        if (!reserved.contains(it.key())) {
            recorded.set(it.key(), textOf(it.value()));
        }
    }
    return recorded;
}
}

RecordedMachine recordDevices(const RecordingOptions &options)
{
    QList<Device> devices = Device::allDevices();
    // Invalid devices are dropped before the UDIs are given out, so they neither appear in the
    // record nor use up a name.
    devices.erase(std::remove_if(devices.begin(), devices.end(),
                      [](const Device &device) { return !device.isValid(); }),
        devices.end());
    // A fixed order makes the record independent of the order in which backends report. It also
    // decides who gets the plain name when two UDIs meet: the smaller one, while the other takes
    // the suffix.
    std::sort(devices.begin(), devices.end(),
        [](const Device &a, const Device &b) { return a.udi() < b.udi(); });

    // Every device takes its UDI before any parent is named, so that a parent outside the
    // registry never takes a device's place.
    UdiMap udis;
    for (const Device &device : std::as_const(devices)) {
        // The result is ignored; the call is made for the entry it leaves in the map.
        udis.map(device.udi());
    }
    RecordedMachine machine;
    // Runs in the sorted order, so the records come out sorted by the original UDIs, not by the
    // mapped ones.
    for (Device &device : devices) {
        machine.append(recordDevice(device, udis, options));
    }
    return machine;
}
}
}
