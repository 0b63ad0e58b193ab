/*
 * Compares the answers taken before a recording with those given after its replay. A replay does
 * not return each live answer unchanged, so replayable() first rewrites the live lines into the
 * ones to expect: it splits them by device, edits the questions that change and joins them again
 * in sorted order. compareReplay() checks those lines first, then the generic properties through
 * lostGenericProperties(), and last that the two recorded results are equal.
 */
#include "replay.h"

#include "devicerecorder_p.h"

#include <Vorlix/Battery>
#include <Vorlix/OpticalDisc>
#include <Vorlix/Processor>
#include <Vorlix/StorageDrive>

#include <QMetaEnum>
#include <QTest>

#include <algorithm>

namespace
{
using AnswerMap = QMap<QString, QMap<QString, QString>>;

// Splits each line into device, question and answer. Any further tabs are put back into the
// answer, and a repeated question keeps its last answer.
AnswerMap byDevice(const QStringList &lines)
{
    AnswerMap map;
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        map[fields.value(0)].insert(fields.value(1), fields.mid(2).join(QLatin1Char('\t')));
    }
    return map;
}

// Reverses byDevice(). The result is sorted because it is compared line by line with the sorted
// output of askEverything() and passed to differences().
QStringList toLines(const AnswerMap &map)
{
    QStringList lines;
    for (auto device = map.cbegin(); device != map.cend(); ++device) {
        for (auto it = device.value().cbegin(); it != device.value().cend(); ++it) {
            lines.append(
                device.key() + QLatin1Char('\t') + it.key() + QLatin1Char('\t') + it.value());
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}
}

// Lists the properties whose text changed, one per line, or returns an empty string. Properties
// that exist only after the replay are not looked at. One that is gone reads as empty text, so it
// is reported unless empty text was expected.
QString lostGenericProperties(const Answers &before, const Answers &after)
{
    QString lost;
    for (auto device = before.generic.cbegin(); device != before.generic.cend(); ++device) {
        const QStringList reserved = machineFileKeys(before.interfaces.value(device.key()));
        const QMap<QString, QString> replayed = after.generic.value(device.key());
        for (auto it = device.value().cbegin(); it != device.value().cend(); ++it) {
            const QString expected = Vorlix::Record::toXmlText(it.value());
            // Keys that the machine file uses for the device's own interfaces are excused, so
            // which keys count depends on what the device offered before.
            if (!reserved.contains(it.key()) && replayed.value(it.key()) != expected) {
                lost += QStringLiteral("\n  %1 %2: \"%3\" became \"%4\"")
                            .arg(device.key(), it.key(), it.value(), replayed.value(it.key()));
            }
        }
    }
    return lost;
}

QStringList replayable(const Answers &live)
{
    QStringList lines = live.lines;
    for (QString &line : lines) {
        // The whole line is converted before it is split, so UDIs and questions change in the same
        // way as answers.
        line = Vorlix::Record::toXmlText(line);
    }
    AnswerMap map = byDevice(lines);
    // Compares whole names between commas, so one interface name inside a longer one does not
    // match.
    const auto has = [](const QMap<QString, QString> &a, const char *interface) {
        return a.value(QStringLiteral("interfaces"))
            .split(QLatin1Char(','))
            .contains(QLatin1String(interface));
    };
    for (auto device = map.begin(); device != map.end(); ++device) {
        // The lists by interface type are expected back as they were.
        if (device.key() == QLatin1String("*")) {
            continue;
        }
        QMap<QString, QString> &a = device.value();
        // Both answers are expected to repeat the product, whose text already carries its quotes.
        a[QStringLiteral("description")] = a.value(QStringLiteral("product"));
        a[QStringLiteral("displayName")] = a.value(QStringLiteral("product"));
        QStringList interfaces
            = a.value(QStringLiteral("interfaces")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Every replayed device is expected to offer GenericInterface. It goes to the front
        // because askEverything() asks for that type first.
        if (!interfaces.contains(QLatin1String("GenericInterface"))) {
            interfaces.prepend(QStringLiteral("GenericInterface"));
            a[QStringLiteral("interfaces")] = interfaces.join(QLatin1Char(','));
        }
        // The icon and the emblems follow from the interfaces, the parent and the mount.
        static const std::pair<const char *, const char *> icons[]
            = { { "OpticalDrive", "cdrom-unmount" }, { "PortableMediaPlayer", "ipod-unmount" },
                  { "Camera", "camera-unmount" }, { "Processor", "cpu" },
                  { "StorageDrive", "hdd-unmount" }, { "Block", "blockdevice" } };
        QString icon = QStringLiteral("hwinfo");
        // The first match wins, so the order matters: a device that is an optical drive, a storage
        // drive and a block device gets "cdrom-unmount".
        for (const auto &[interface, name] : icons) {
            if (has(a, interface)) {
                icon = QLatin1String(name);
                break;
            }
        }
        // An empty parent is stored as two quote characters. Such a device gets the "system" icon
        // whatever its interfaces chose above.
        if (a.value(QStringLiteral("parentUdi")) == QLatin1String("\"\"")) {
            icon = QStringLiteral("system");
        }
        a[QStringLiteral("icon")] = QLatin1Char('"') + icon + QLatin1Char('"');
        a[QStringLiteral("emblems")] = !has(a, "StorageAccess") ? QStringLiteral("[]")
            : a.value(QStringLiteral("Vorlix::StorageAccess.accessible")) == QLatin1String("true")
            ? QStringLiteral("[\"emblem-mounted\"]")
            : QStringLiteral("[\"emblem-unmounted\"]");
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (it.key().endsWith(QLatin1String(".writeSpeeds"))
                && it.value() == QLatin1String("[]")) {
                // An empty list of speeds is expected back as a list holding one zero.
                it.value() = QStringLiteral("[0]");
            }
            // Values without a word of the machine file: bits left out, enumerators that
            // read back as the fallback.
            const auto lossy = [&](const char *question, const QMetaEnum &meta, auto replay) {
                // Takes the number before the first space, maps it through replay and writes
                // number and keys anew in the format of Asker::value(). Without a new key text,
                // the number and the words after it would disagree.
                if (it.key() == QLatin1String(question)) {
                    const int value = replay(it.value().section(QLatin1Char(' '), 0, 0).toInt());
                    it.value() = QString::number(value) + QLatin1Char(' ')
                        + QString::fromLatin1(meta.isFlag() ? meta.valueToKeys(value)
                                                            : QByteArray(meta.valueToKey(value)));
                }
            };
            using namespace Vorlix;
            lossy("Vorlix::Processor.instructionSets",
                QMetaEnum::fromType<Processor::InstructionSets>(),
                [](int bits) { return bits & ~(Processor::IntelSsse3 | Processor::IntelSse42); });
            lossy("Vorlix::OpticalDisc.availableContent",
                QMetaEnum::fromType<OpticalDisc::ContentTypes>(),
                [](int bits) { return bits & ~OpticalDisc::VideoBluRay; });
            // The same property is listed under both class names, so both answers have to change
            // alike.
            for (const char *drive :
                { "Vorlix::StorageDrive.driveType", "Vorlix::OpticalDrive.driveType" }) {
                lossy(drive, QMetaEnum::fromType<StorageDrive::DriveType>(), [](int type) {
                    return type == StorageDrive::Xd ? int(StorageDrive::HardDisk) : type;
                });
            }
            lossy(
                "Vorlix::Battery.type", QMetaEnum::fromType<Battery::BatteryType>(), [](int type) {
                    // Two ranges of battery types keep their value and the rest become
                    // UnknownBattery. The test relies on the numeric order of the enumerators, so
                    // a new one inside a range would count as kept.
                    const bool word = type <= Battery::CameraBattery
                        || (type >= Battery::GamingInputBattery && type <= Battery::TabletBattery);
                    return word ? type : int(Battery::UnknownBattery);
                });
        }
        if (has(a, "StorageAccess")) {
            a[QStringLiteral("StorageAccess.canCheck")] = QStringLiteral("false");
            a[QStringLiteral("StorageAccess.canRepair")] = QStringLiteral("false");
        }
        if (has(a, "StorageVolume")) {
            a[QStringLiteral("StorageVolume.encryptedContainer")] = QStringLiteral("\"\"");
        }
        // One "size" and one "isIgnored" per device: the drive's and the volume's win.
        const QString driveSize = a.value(QStringLiteral("Vorlix::StorageDrive.size"));
        for (const char *key : { "Vorlix::StorageVolume.size", "Vorlix::OpticalDisc.size" }) {
            // Without a drive the sizes stay as they are, and the contains() check keeps this from
            // adding an answer that was never given.
            if (has(a, "StorageDrive") && a.contains(QLatin1String(key))) {
                a[QLatin1String(key)] = driveSize;
            }
        }
        if (has(a, "StorageVolume") && has(a, "StorageAccess")) {
            a[QStringLiteral("Vorlix::StorageAccess.ignored")]
                = a.value(QStringLiteral("Vorlix::StorageVolume.ignored"));
        }
        // Cameras name one protocol and at most the gphoto driver; no driver has a handle.
        for (const char *interface : { "Camera", "PortableMediaPlayer" }) {
            if (!has(a, interface)) {
                continue;
            }
            const QString prefix = QLatin1String(interface) + QLatin1Char('.');
            const QString classPrefix = QStringLiteral("Vorlix::") + prefix;
            QString protocols = a.value(classPrefix + QStringLiteral("supportedProtocols"));
            QString drivers = a.value(classPrefix + QStringLiteral("supportedDrivers"));
            // Turns ["a", "b"] back into its items. Escapes inside an item stay as they are, which
            // is why quote() below adds none.
            auto unquote = [](const QString &list) -> QStringList {
                QStringList items;
                const QString inner = list.mid(1, list.size() - 2);
                for (const QString &item : inner.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
                    items.append(item.mid(1, item.size() - 2));
                }
                return items;
            };
            auto quote = [](const QStringList &items) -> QString {
                QStringList parts;
                for (const QString &item : items) {
                    parts.append(QLatin1Char('"') + item + QLatin1Char('"'));
                }
                return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
            };
            QStringList protocolList = unquote(protocols);
            QStringList driverList = unquote(drivers);
            if (QLatin1String(interface) == QLatin1String("Camera")) {
                // value(0) of an empty list is an empty string, so a camera without protocols is
                // expected to answer [""] and not [].
                protocolList = QStringList { protocolList.value(0) };
                driverList = driverList.contains(QLatin1String("gphoto"))
                    ? QStringList { QStringLiteral("gphoto") }
                    : QStringList();
            } else {
                // Joining and splitting again turns an item "a,b" into two and reduces runs of
                // white space to one space. An empty list becomes a list with one empty item,
                // because splitting an empty string yields one part.
                protocolList
                    = protocolList.join(QLatin1Char(',')).simplified().split(QLatin1Char(','));
                driverList = driverList.join(QLatin1Char(',')).simplified().split(QLatin1Char(','));
            }
            // Removes the old answers per protocol and driver, some of which may name protocols
            // that are gone. Keys beginning with "Vorlix::" do not match the prefix and stay.
            // erase() returns the next entry, so the loop must not advance a second time.
            for (auto it = a.begin(); it != a.end();) {
                it = it.key().startsWith(prefix) ? a.erase(it) : std::next(it);
            }
            a[classPrefix + QStringLiteral("supportedProtocols")] = quote(protocolList);
            a[classPrefix + QStringLiteral("supportedDrivers")] = quote(driverList);
            // The same driver list is expected for each remaining protocol and for the question
            // without one.
            for (const QString &protocol : protocolList + QStringList { QString() }) {
                a[prefix + QStringLiteral("supportedDrivers(\"") + protocol + QStringLiteral("\")")]
                    = quote(driverList);
            }
            for (const QString &driver : std::as_const(driverList)) {
                a[prefix + QStringLiteral("driverHandle(\"") + driver + QStringLiteral("\")")]
                    = QStringLiteral("null");
            }
        }
    }
    return toLines(map);
}

// QVERIFY2 and QCOMPARE return from this function on failure, so later checks are skipped, but the
// calling test carries on unless it looks at the test state itself.
void compareReplay(const Replay &result)
{
    const QStringList expected = replayable(result.before);
    // In the message, a minus marks an expected line that is absent and a plus one that was not
    // expected, up to 20 of each.
    QVERIFY2(
        result.after.lines == expected, qPrintable(differences(expected, result.after.lines, 20)));
    const QString lost = lostGenericProperties(result.before, result.after);
    QVERIFY2(lost.isEmpty(), qPrintable(lost));
    // Must match exactly; the allowances made by replayable() do not apply here.
    QCOMPARE(result.again, result.file);
}
