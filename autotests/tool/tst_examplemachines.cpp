// The machines in examples/machines/ are what new users copy: each must read without a
// warning, and every interface it lists must be real and described with valid texts.
#include "testhelpers.h"

#include <Vorlix/Device>
#include <Vorlix/GenericInterface>
#include <Vorlix/private/fakehw/fakemanager.h>

#include <QDateTime>
#include <QDir>
#include <QMetaEnum>
#include <QTest>

namespace
{
// Filled by collectWarnings() and emptied at the start of each row. No lock guards it: machine()
// reads it after the thread that loads the machine has been joined.
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

// Keeps the text of warnings and anything more severe, whichever thread logs it, because a Qt
// message handler serves the whole process. A failed check cannot be raised from here, so
// machine() looks at the list afterwards.
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The fake backend does not declare every relay signal a frontend connects to; those
    // failed connections are by design and not about the file.
    const bool relayNotice
        = context.category && qstrcmp(context.category, "qt.core.qobject.connect") == 0;
    // Debug and info messages drop out by type and connect notices by category, which leaves
    // warning, critical and fatal messages from other categories.
    if (type != QtDebugMsg && type != QtInfoMsg && !relayNotice) {
        warnings.append(message);
    }
    // Forwarding happens for skipped messages too, so the handler that was installed before still
    // logs the full output.
    previousHandler(type, context, message);
}

// Texts that the fake interfaces map to values; anything else silently becomes a fallback.
const QHash<QString, QStringList> &mappedTexts()
{
    // Built once, on the first call, and then handed out by reference. The comparison is
    // case-sensitive, so "fullyCharged" passes while "fullycharged" is reported.
    static const QHash<QString, QStringList> texts = {
        { QStringLiteral("bus"),
            { QStringLiteral("ide"), QStringLiteral("usb"), QStringLiteral("ieee1394"),
                QStringLiteral("scsi"), QStringLiteral("sata"), QStringLiteral("platform") } },
        { QStringLiteral("driveType"),
            { QStringLiteral("disk"), QStringLiteral("cdrom"), QStringLiteral("floppy"),
                QStringLiteral("tape"), QStringLiteral("compact_flash"),
                QStringLiteral("memory_stick"), QStringLiteral("smart_media"),
                QStringLiteral("sd_mmc") } },
        { QStringLiteral("usage"),
            { QStringLiteral("filesystem"), QStringLiteral("partitiontable"),
                QStringLiteral("raid"), QStringLiteral("unused"), QStringLiteral("encrypted"),
                QStringLiteral("other") } },
        { QStringLiteral("batteryType"),
            { QStringLiteral("pda"), QStringLiteral("ups"), QStringLiteral("primary"),
                QStringLiteral("mouse"), QStringLiteral("keyboard"),
                QStringLiteral("keyboard_mouse"), QStringLiteral("camera"),
                QStringLiteral("gaminginput"), QStringLiteral("bluetooth"),
                QStringLiteral("tablet") } },
        { QStringLiteral("chargeState"),
            { QStringLiteral("charging"), QStringLiteral("discharging"),
                QStringLiteral("fullyCharged"), QStringLiteral("noCharge") } },
        { QStringLiteral("discType"),
            { QStringLiteral("cd_rom"), QStringLiteral("cd_r"), QStringLiteral("cd_rw"),
                QStringLiteral("dvd_rom"), QStringLiteral("dvd_ram"), QStringLiteral("dvd_r"),
                QStringLiteral("dvd_rw"), QStringLiteral("dvd_plus_r"),
                QStringLiteral("dvd_plus_rw"), QStringLiteral("dvd_plus_r_dl"),
                QStringLiteral("dvd_plus_rw_dl"), QStringLiteral("bd_rom"), QStringLiteral("bd_r"),
                QStringLiteral("bd_re"), QStringLiteral("hddvd_rom"), QStringLiteral("hddvd_r"),
                QStringLiteral("hddvd_rw") } },
    };
    return texts;
}

// Comma lists whose every part must be known.
const QHash<QString, QStringList> &listTexts()
{
    // These keys hold several texts in one value, such as "cdr,dvd", so machine() looks up the
    // parts and not the whole text. A key belongs either here or in mappedTexts(), as a list would
    // fail the whole-text lookup there.
    static const QHash<QString, QStringList> texts = {
        { QStringLiteral("supportedMedia"),
            { QStringLiteral("cdr"), QStringLiteral("cdrw"), QStringLiteral("dvd"),
                QStringLiteral("dvdr"), QStringLiteral("dvdrw"), QStringLiteral("dvdram"),
                QStringLiteral("dvdplusr"), QStringLiteral("dvdplusrw"),
                QStringLiteral("dvdplusrdl"), QStringLiteral("dvdplusrwdl"), QStringLiteral("bd"),
                QStringLiteral("bdr"), QStringLiteral("bdre"), QStringLiteral("hddvd"),
                QStringLiteral("hddvdr"), QStringLiteral("hddvdrw") } },
        { QStringLiteral("availableContent"),
            { QStringLiteral("audio"), QStringLiteral("data"), QStringLiteral("vcd"),
                QStringLiteral("svcd"), QStringLiteral("videodvd") } },
        { QStringLiteral("instructionSets"),
            { QStringLiteral("mmx"), QStringLiteral("sse"), QStringLiteral("sse2"),
                QStringLiteral("sse3"), QStringLiteral("sse4"), QStringLiteral("3dnow"),
                QStringLiteral("altivec") } },
    };
    return texts;
}

// Values of these keys must be exactly "true" or "false"; "yes", "1" and "True" are reported.
const QStringList booleanKeys = { QStringLiteral("isRemovable"), QStringLiteral("isHotpluggable"),
    QStringLiteral("isIgnored"), QStringLiteral("isMounted"), QStringLiteral("isEncrypted"),
    QStringLiteral("isAppendable"), QStringLiteral("isBlank"), QStringLiteral("isRewritable"),
    QStringLiteral("isPresent"), QStringLiteral("isRechargeable"), QStringLiteral("isPowerSupply"),
    QStringLiteral("canChangeFrequency"), QStringLiteral("gphotoSupport") };

// Values of these keys must parse as unsigned 64-bit decimal numbers, so an empty text, "-1" and
// "1.5" are reported.
const QStringList integerKeys = { QStringLiteral("major"), QStringLiteral("minor"),
    QStringLiteral("size"), QStringLiteral("capacity"), QStringLiteral("readSpeed"),
    QStringLiteral("writeSpeed"), QStringLiteral("number"), QStringLiteral("maxSpeed"),
    QStringLiteral("currentLevel"), QStringLiteral("lastFullLevel"), QStringLiteral("technology"),
    QStringLiteral("timeToEmpty"), QStringLiteral("timeToFull"), QStringLiteral("remainingTime") };
}

// Runs one row per example file. The message handler goes in once before the first row, and each
// row then loads its file in a fresh thread, collects what is wrong as text and fails with the
// whole list at once.
class TestExampleMachines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void machine_data();
    void machine();
};

void TestExampleMachines::initTestCase()
{
    // The returned handler must be stored, since collectWarnings() calls it for every message.
    previousHandler = qInstallMessageHandler(collectWarnings);
}

void TestExampleMachines::machine_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(VORLIX_EXAMPLES_DIR));
    const QStringList files = dir.entryList({ QStringLiteral("*.xml") }, QDir::Files, QDir::Name);
    // Guards against a wrong examples directory, which would otherwise produce no rows and so
    // check nothing.
    QVERIFY(files.contains(QStringLiteral("laptop.xml")));
    for (const QString &file : files) {
        QTest::addRow("%s", qPrintable(file)) << dir.filePath(file);
    }
}

void TestExampleMachines::machine()
{
    QFETCH(QString, path);
    // The list outlives a row, so a warning from the previous file would fail this one too.
    warnings.clear();
    // The variable has to be set before the thread starts using the library, because the registry
    // reads it at creation.
    setMachine(path);
    QStringList problems;
    // QVERIFY would merely return from the lambda, so the checks append to problems instead.
    // Capturing it by reference works because runInFreshThread() joins before it returns.
    runInFreshThread([&problems] {
        const QList<Vorlix::Device> devices = Vorlix::Device::allDevices();
        if (devices.size() < 5) {
            problems.append(QStringLiteral("only %1 devices").arg(devices.size()));
        }
        // All UDIs are gathered before the main loop, so a device may come before its parent in
        // the list.
        QSet<QString> udis;
        for (const Vorlix::Device &device : devices) {
            udis.insert(device.udi());
        }
        int roots = 0;
        for (Vorlix::Device device : devices) {
            const QString udi = device.udi();
            // Prefixes the text with the UDI of the current device, so that one joined report
            // still tells which device each problem belongs to.
            auto problem
                = [&](const QString &what) { problems.append(udi + QStringLiteral(": ") + what); };
            if (!udi.startsWith(QLatin1String(VORLIX_FAKE_UDI_PREFIX "/")) || !device.isValid()) {
                problem(QStringLiteral("not a fake UDI"));
                // Leaves out the remaining checks for this device. It is not counted as a root
                // either, even when it has no parent.
                continue;
            }
            if (device.parentUdi().isEmpty()) {
                ++roots;
            } else if (!udis.contains(device.parentUdi())) {
                problem(QStringLiteral("parent %1 is not on the machine").arg(device.parentUdi()));
            }
            const QMap<QString, QVariant> properties
                = device.as<Vorlix::GenericInterface>()->allProperties();
            // A missing "interfaces" key gives an empty list, and the loop below then has nothing
            // to check.
            const QStringList listed = properties.value(QStringLiteral("interfaces"))
                                           .toString()
                                           .split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &name : listed) {
                // The meta-enum answers -1 for no name, which is no Type value.
                const int type = QMetaEnum::fromType<Vorlix::DeviceInterface::Type>().keyToValue(
                    name.toLatin1().constData());
                // The first test rejects -1 and Unknown before the cast. The second asks the
                // device for the interface itself, so a correctly spelled type that the device
                // cannot provide is reported as well.
                if (type <= Vorlix::DeviceInterface::Unknown
                    || !device.asDeviceInterface(Vorlix::DeviceInterface::Type(type))) {
                    problem(QStringLiteral("no interface \"%1\"").arg(name));
                }
            }
            for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
                const QString key = it.key();
                const QString text = it.value().toString();
                // "type" is read by network shares only; other devices may use it freely.
                const bool isShareType = key == QLatin1String("type")
                    && device.isDeviceInterface(Vorlix::DeviceInterface::NetworkShare);
                if (isShareType
                    && !QStringList { QStringLiteral("nfs"), QStringLiteral("cifs"),
                        QStringLiteral("smb3") }
                            .contains(text)) {
                    problem(QStringLiteral("type %1").arg(text));
                }
                // Keys without an entry pass. For chargeState "full", the key is found but the
                // text is not, which gives "chargeState full maps to no value".
                if (mappedTexts().contains(key) && !mappedTexts().value(key).contains(text)) {
                    problem(QStringLiteral("%1 %2 maps to no value").arg(key, text));
                }
                // Empty parts are kept and blanks are not trimmed, so for a list key both
                // "cdr,,dvd" and "cdr, dvd" are reported.
                const QStringList parts = text.split(QLatin1Char(','));
                for (const QString &part : parts) {
                    if (listTexts().contains(key) && !listTexts().value(key).contains(part)) {
                        problem(QStringLiteral("%1 part \"%2\" is unknown").arg(key, part));
                    }
                }
                if (booleanKeys.contains(key) && text != QLatin1String("true")
                    && text != QLatin1String("false")) {
                    problem(QStringLiteral("%1 should be true or false").arg(key));
                }
                bool isNumber = false;
                text.toULongLong(&isNumber);
                if (integerKeys.contains(key) && !isNumber) {
                    problem(QStringLiteral("%1 %2 is not a number").arg(key, text));
                }
                // Matches keys such as timeDetected and timeMediaDetected. timeToEmpty has no
                // "Detected" in it and is checked as an integer above.
                if (key.startsWith(QLatin1String("time")) && key.contains(QLatin1String("Detected"))
                    && !QDateTime::fromString(text, Qt::ISODate).isValid()) {
                    problem(QStringLiteral("%1 %2 is not an ISO 8601 date").arg(key, text));
                }
            }
        }
        // Zero roots would mean that no valid device is without a parent, and two or more that the
        // tree falls apart.
        if (roots != 1) {
            problems.append(QStringLiteral("%1 root devices").arg(roots));
        }
    });
    // Back in the test function, where QVERIFY2 can end the test. Warnings are looked at after
    // this, so they show up once the content problems are gone.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestExampleMachines)
#include "tst_examplemachines.moc"
