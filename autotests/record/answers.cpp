/*
 * Puts every question the public device API answers to the calling thread's backends and writes
 * the replies as sorted text lines, so that two runs can be compared as plain lists. A helper
 * class strips the backends' UDI prefixes and turns values into text; it is built once per run and
 * then asked about one device after another. Lines are collected in any order and only sorted and
 * freed of duplicates at the end, which the comparison function relies on. A separate table gives
 * the property names that a machine file uses for itself, by interface name.
 */
#include "answers.h"

#include <Vorlix/Camera>
#include <Vorlix/Device>
#include <Vorlix/GenericInterface>
#include <Vorlix/PortableMediaPlayer>
#include <Vorlix/StorageAccess>
#include <Vorlix/StorageVolume>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/ifaces/devicemanager.h>

#include <QDateTime>
#include <QMetaProperty>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Vorlix;

namespace
{
// Fixes the order in which interfaces are asked and in which they appear in a device's
// "interfaces" answer. A type left out here is never asked about, neither per device nor through
// listFromType().
const DeviceInterface::Type types[] = { DeviceInterface::GenericInterface,
    DeviceInterface::Processor, DeviceInterface::Block, DeviceInterface::StorageAccess,
    DeviceInterface::StorageDrive, DeviceInterface::OpticalDrive, DeviceInterface::StorageVolume,
    DeviceInterface::OpticalDisc, DeviceInterface::Camera, DeviceInterface::PortableMediaPlayer,
    DeviceInterface::Battery, DeviceInterface::NetworkShare };

// Puts a text on one line between quotes. Since tabs separate the fields of an answer and line
// breaks would split it, both are escaped; an empty text still shows, as "".
QString quoted(const QString &text)
{
    QString result = text;
    // Backslashes go first: the later replacements insert backslashes of their own, which this
    // step would otherwise double. A quote character thus becomes one backslash and the quote, not
    // two.
    result.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    result.replace(QLatin1Char('"'), QLatin1String("\\\""));
    result.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    result.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    result.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

// Quoting each item keeps the borders visible: an empty list gives [], a list holding one empty
// string gives [""], and a comma inside an item cannot pass for a separator.
QString quotedList(const QStringList &list)
{
    QStringList parts;
    for (const QString &item : list) {
        parts.append(quoted(item));
    }
    return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
}

// Reads the prefixes once, at construction, from the backends of the current thread. It must
// therefore be created in the thread whose devices it is going to ask.
class Asker
{
public:
    Asker()
    {
        const QList<QObject *> backends = BackendAccess::threadBackends();
        for (QObject *object : backends) {
            // Objects that do not implement the device manager interface have no prefix to offer
            // and are passed over.
            if (auto *backend = qobject_cast<Ifaces::DeviceManager *>(object)) {
                m_prefixes.append(backend->udiPrefix());
            }
        }
    }

    // Cuts the first matching backend prefix, so that the same device gets the same name under
    // different backends. A UDI that matches none, the empty one included, comes back unchanged.
    QString udi(const QString &udi) const
    {
        for (const QString &prefix : m_prefixes) {
            // An empty prefix matches every UDI and would end the search before a later, real
            // prefix is tried.
            if (!prefix.isEmpty() && udi.startsWith(prefix)) {
                return udi.mid(prefix.size());
            }
        }
        return udi;
    }

    // Turns a property's value into text that is equal only where the answers should count as
    // equal. The property is needed beside the value because it knows the names of its
    // enumerators.
    QString value(const QVariant &value, const QMetaProperty &property) const
    {
        // Enumerations are handled before the switch, which has no case for their types. The
        // number comes first, so a value without a name still differs from others: an unnamed 7
        // gives "7 " with nothing after the space.
        if (property.isEnumType()) {
            const QMetaEnum meta = property.enumerator();
            const int number = value.toInt();
            const QByteArray keys
                = meta.isFlag() ? meta.valueToKeys(number) : QByteArray(meta.valueToKey(number));
            return QString::number(number) + QLatin1Char(' ') + QString::fromLatin1(keys);
        }
        switch (value.metaType().id()) {
        case QMetaType::Double: {
            const double number = value.toDouble();
            // Seventeen significant digits tell any two doubles apart, so 0.1 is written as
            // 0.10000000000000001. NaN gets a fixed spelling of its own.
            return std::isnan(number) ? QStringLiteral("nan") : QString::number(number, 'g', 17);
        }
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            // Milliseconds since the epoch name the instant whatever time zone the value is held
            // in. An invalid date gets a word, so it cannot be mistaken for a real time.
            return date.isValid() ? QString::number(date.toMSecsSinceEpoch())
                                  : QStringLiteral("invalid");
        }
        case QMetaType::QUrl:
            return quoted(value.toUrl().toString(QUrl::FullyEncoded));
        case QMetaType::QStringList:
            return quotedList(value.toStringList());
        case QMetaType::QString:
            return quoted(value.toString());
        default:
            // Catches lists that have no text form of their own, such as lists of numbers: 4 and 8
            // give [4, 8]. Without this branch they would reach toString() below and come out
            // empty.
            if (value.canConvert<QVariantList>() && !value.canConvert<QString>()) {
                QStringList parts;
                const QVariantList items = value.toList();
                for (const QVariant &item : items) {
                    parts.append(item.toString());
                }
                return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
            }
            // A type that converts to neither a list nor text yields an empty answer here, so a
            // change in such a value would not show in a comparison.
            return value.toString();
        }
    }

    // Adds all answers of one device to the lines and fills its entries in the two maps. The
    // caller passes valid devices only.
    void ask(Device &device, Answers &answers) const
    {
        const QString name = udi(device.udi());
        auto add = [&](const QString &question, const QString &answer) {
            answers.lines.append(name + QLatin1Char('\t') + question + QLatin1Char('\t') + answer);
        };
        // The parent is named without its prefix too; otherwise each child would differ between
        // two backends.
        add(QStringLiteral("parentUdi"), quoted(udi(device.parentUdi())));
        add(QStringLiteral("vendor"), quoted(device.vendor()));
        add(QStringLiteral("product"), quoted(device.product()));
        add(QStringLiteral("description"), quoted(device.description()));
        add(QStringLiteral("displayName"), quoted(device.displayName()));
        add(QStringLiteral("icon"), quoted(device.icon()));
        add(QStringLiteral("emblems"), quotedList(device.emblems()));

        QStringList offered;
        for (DeviceInterface::Type type : types) {
            if (!device.isDeviceInterface(type)) {
                continue;
            }
            // Noted before the frontend is fetched, so an interface that is announced but yields
            // no object still counts as offered. The generic interface is listed as well, but its
            // properties are collected at the end of this method.
            offered.append(DeviceInterface::typeToString(type));
            const DeviceInterface *frontend = device.asDeviceInterface(type);
            if (!frontend || type == DeviceInterface::GenericInterface) {
                continue;
            }
            const QMetaObject *meta = frontend->metaObject();
            // Starts at the first property that DeviceInterface itself declares, which leaves out
            // QObject's objectName but keeps what the base class and the concrete interface add. A
            // new property is thus picked up without a change here.
            for (int i = DeviceInterface::staticMetaObject.propertyOffset();
                 i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                add(QString::fromLatin1(meta->className()) + QLatin1Char('.')
                        + QLatin1String(property.name()),
                    value(property.read(frontend), property));
            }
        }
        add(QStringLiteral("interfaces"), offered.join(QLatin1Char(',')));
        answers.interfaces.insert(name, offered);

        // The getters that are no properties.
        if (const auto *volume = device.as<StorageVolume>()) {
            add(QStringLiteral("StorageVolume.encryptedContainer"),
                quoted(udi(volume->encryptedContainer().udi())));
        }
        if (const auto *access = device.as<StorageAccess>()) {
            add(QStringLiteral("StorageAccess.canCheck"),
                access->canCheck() ? QStringLiteral("true") : QStringLiteral("false"));
            add(QStringLiteral("StorageAccess.canRepair"),
                access->canRepair() ? QStringLiteral("true") : QStringLiteral("false"));
            // The path lookup is the reverse of filePath(), and only makes sense while there is a
            // path to look up.
            if (access->isAccessible() && !access->filePath().isEmpty()) {
                add(QStringLiteral("storageAccessFromPath"),
                    quoted(udi(Device::storageAccessFromPath(access->filePath()).udi())));
            }
        }
        // Shared by cameras and players, which have the same two getters but no common type here;
        // the callables bind the right object.
        auto drivers = [&](const char *interface, const QStringList &protocols, auto driversOf,
                           auto handleOf) {
            // The empty protocol is asked in addition to the supported ones. A driver listed under
            // one protocol and again under the empty one gets its driverHandle line twice, which
            // askEverything() reduces to one.
            for (const QString &protocol : protocols + QStringList { QString() }) {
                const QStringList list = driversOf(protocol);
                add(QLatin1String(interface) + QStringLiteral(".supportedDrivers(")
                        + quoted(protocol) + QLatin1Char(')'),
                    quotedList(list));
                for (const QString &driver : list) {
                    const QVariant handle = handleOf(driver);
                    add(QLatin1String(interface) + QStringLiteral(".driverHandle(") + quoted(driver)
                            + QLatin1Char(')'),
                        handle.isValid() ? QString::fromLatin1(handle.typeName()) + QLatin1Char(' ')
                                + handle.toString()
                                         : QStringLiteral("null"));
                }
            }
        };
        if (const auto *camera = device.as<Camera>()) {
            drivers(
                "Camera", camera->supportedProtocols(),
                [&](const QString &p) { return camera->supportedDrivers(p); },
                [&](const QString &d) { return camera->driverHandle(d); });
        }
        if (const auto *player = device.as<PortableMediaPlayer>()) {
            drivers(
                "PortableMediaPlayer", player->supportedProtocols(),
                [&](const QString &p) { return player->supportedDrivers(p); },
                [&](const QString &d) { return player->driverHandle(d); });
        }
        if (const auto *generic = device.as<GenericInterface>()) {
            QMap<QString, QString> properties;
            const QMap<QString, QVariant> all = generic->allProperties();
            for (auto it = all.cbegin(); it != all.cend(); ++it) {
                // Kept as plain text without quotes. A value with no text form, such as a string
                // list of two entries, is stored as an empty string, so its key survives but not
                // its content.
                properties.insert(it.key(), it.value().toString());
            }
            answers.generic.insert(name, properties);
        }
    }

private:
    QStringList m_prefixes;
};
}

Answers askEverything()
{
    Answers answers;
    const Asker asker;
    QList<Device> devices = Device::allDevices();
    for (Device &device : devices) {
        if (device.isValid()) {
            asker.ask(device, answers);
        }
    }
    for (DeviceInterface::Type type : types) {
        // Asked apart from the devices' own answers, since the listing by type could disagree with
        // isDeviceInterface(). The "*" stands where other lines have a UDI.
        QStringList udis;
        const QList<Device> listed = Device::listFromType(type);
        for (const Device &device : listed) {
            // Devices that no handle can resolve are not part of a record.
            if (device.isValid()) {
                udis.append(asker.udi(device.udi()));
            }
        }
        // Sorted after the prefixes are gone, so the order in which the backends list devices does
        // not matter. Duplicates stay: a device listed twice shows up twice.
        std::sort(udis.begin(), udis.end());
        answers.lines.append(QStringLiteral("*\tlistFromType(")
            + DeviceInterface::typeToString(type) + QStringLiteral(")\t")
            + udis.join(QLatin1Char(' ')));
    }
    // A driver's handle is asked once for every protocol that names the driver.
    std::sort(answers.lines.begin(), answers.lines.end());
    // Removes equal neighbours only, hence the sort before it. Two different answers to the same
    // question both remain.
    answers.lines.erase(
        std::unique(answers.lines.begin(), answers.lines.end()), answers.lines.end());
    return answers;
}

// Both lists must be sorted the same way, as askEverything() leaves them. With x, y against y, z
// the result names x after "-" and z after "+"; a changed answer appears once on each side. Equal
// lists give an empty text, but so does a limit of 0, and lines beyond the limit are dropped
// without notice.
QString differences(const QStringList &a, const QStringList &b, int limit)
{
    QStringList onlyA;
    QStringList onlyB;
    std::set_difference(a.cbegin(), a.cend(), b.cbegin(), b.cend(), std::back_inserter(onlyA));
    std::set_difference(b.cbegin(), b.cend(), a.cbegin(), a.cend(), std::back_inserter(onlyB));
    QString text;
    for (int i = 0; i < onlyA.size() && i < limit; ++i) {
        text += QStringLiteral("\n  - ") + onlyA.at(i);
    }
    for (int i = 0; i < onlyB.size() && i < limit; ++i) {
        text += QStringLiteral("\n  + ") + onlyB.at(i);
    }
    return text;
}

// The names in the table must be spelled as DeviceInterface::typeToString() gives them, since that
// is how Answers::interfaces holds them.
QStringList machineFileKeys(const QStringList &interfaces)
{
    static const QMap<QString, QStringList> keys = {
        { QStringLiteral("Block"),
            { QStringLiteral("major"), QStringLiteral("minor"), QStringLiteral("device") } },
        { QStringLiteral("StorageDrive"),
            { QStringLiteral("bus"), QStringLiteral("driveType"), QStringLiteral("isRemovable"),
                QStringLiteral("isHotpluggable"), QStringLiteral("size"),
                QStringLiteral("timeDetected"), QStringLiteral("timeMediaDetected") } },
        { QStringLiteral("StorageVolume"),
            { QStringLiteral("isIgnored"), QStringLiteral("usage"), QStringLiteral("fsType"),
                QStringLiteral("label"), QStringLiteral("uuid"), QStringLiteral("size") } },
        { QStringLiteral("StorageAccess"),
            { QStringLiteral("isMounted"), QStringLiteral("mountPoint"),
                QStringLiteral("isIgnored"), QStringLiteral("isEncrypted"),
                QStringLiteral("bytesTotal"), QStringLiteral("bytesFree"),
                QStringLiteral("bytesAvailable") } },
        { QStringLiteral("OpticalDrive"),
            { QStringLiteral("supportedMedia"), QStringLiteral("readSpeed"),
                QStringLiteral("writeSpeed"), QStringLiteral("writeSpeeds") } },
        { QStringLiteral("OpticalDisc"),
            { QStringLiteral("availableContent"), QStringLiteral("discType"),
                QStringLiteral("isAppendable"), QStringLiteral("isBlank"),
                QStringLiteral("isRewritable"), QStringLiteral("capacity") } },
        { QStringLiteral("Processor"),
            { QStringLiteral("number"), QStringLiteral("maxSpeed"),
                QStringLiteral("canChangeFrequency"), QStringLiteral("instructionSets") } },
        { QStringLiteral("Battery"),
            { QStringLiteral("isPresent"), QStringLiteral("batteryType"),
                QStringLiteral("lastFullLevel"), QStringLiteral("currentLevel"),
                QStringLiteral("capacity"), QStringLiteral("isRechargeable"),
                QStringLiteral("isPowerSupply"), QStringLiteral("chargeState"),
                QStringLiteral("timeToEmpty"), QStringLiteral("timeToFull"),
                QStringLiteral("technology"), QStringLiteral("energy"),
                QStringLiteral("energyFull"), QStringLiteral("energyFullDesign"),
                QStringLiteral("energyRate"), QStringLiteral("voltage"),
                QStringLiteral("temperature"), QStringLiteral("serial"),
                QStringLiteral("remainingTime") } },
        { QStringLiteral("Camera"),
            { QStringLiteral("accessMethod"), QStringLiteral("gphotoSupport") } },
        { QStringLiteral("PortableMediaPlayer"),
            { QStringLiteral("supportedProtocols"), QStringLiteral("supportedDrivers") } },
        { QStringLiteral("NetworkShare"), { QStringLiteral("type"), QStringLiteral("url") } },
    };
    // These four apply to any device, even one without interfaces. For Block alone the result has
    // seven entries: these, then major, minor and device.
    QStringList result = { QStringLiteral("parent"), QStringLiteral("name"),
        QStringLiteral("vendor"), QStringLiteral("interfaces") };
    for (const QString &interface : interfaces) {
        // An interface without an entry adds nothing. Names shared by several interfaces, such as
        // isIgnored for a volume that is also a storage access, appear more than once in the
        // result.
        result += keys.value(interface);
    }
    return result;
}
