// Runs vorlixctl as a process on the example machines and checks what it prints and returns.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace
{
const QString prefix = QStringLiteral("/org/vorlix/fakehw/");

QString example(const char *name)
{
    return QStringLiteral(VORLIX_EXAMPLES_DIR "/") + QLatin1String(name);
}

QString script(const char *name)
{
    return QStringLiteral(VORLIX_TEST_DATA_DIR "/") + QLatin1String(name);
}

struct Run
{
    int exitCode = -1;
    QStringList lines; // stdout, each line with its blanks simplified
    QByteArray stdoutText;
    QString stderrText;
};

// @p machine goes to VORLIX_FAKEHW; the arguments may name one with --machine instead.
Run run(const QStringList &arguments, const QString &machine = QString(),
    const QByteArray &input = QByteArray())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VORLIX_FAKEHW"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!machine.isEmpty()) {
        environment.insert(QStringLiteral("VORLIX_FAKEHW"), machine);
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VORLIXCTL_PATH), arguments);
    process.write(input);
    process.closeWriteChannel();
    Run result;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        return result;
    }
    result.exitCode = process.exitCode();
    result.stdoutText = process.readAllStandardOutput();
    result.stderrText = QString::fromUtf8(process.readAllStandardError());
    const QStringList lines = QString::fromUtf8(result.stdoutText).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        result.lines.append(line.simplified());
    }
    return result;
}

QStringList udis(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names) {
        list.append(prefix + QLatin1String(name));
    }
    return list;
}

// The text of a JSON value at a slash-separated path of keys and array indexes.
QString jsonAt(const QJsonValue &root, const QString &path)
{
    QJsonValue value = root;
    const QStringList steps = path.split(QLatin1Char('/'));
    for (const QString &step : steps) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        value = isIndex ? value.toArray().at(index) : value.toObject().value(step);
    }
    if (value.isArray()) {
        QStringList items;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &item : array) {
            items.append(item.toVariant().toString());
        }
        return items.join(QLatin1Char(','));
    }
    if (value.isUndefined()) {
        return QStringLiteral("(undefined)");
    }
    return value.isNull() ? QStringLiteral("(null)") : value.toVariant().toString();
}
}

class TestVorlixctl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commands_data();
    void commands();
    void exactOutput_data();
    void exactOutput();
    void json_data();
    void json();
    void environmentNamesTheMachine();
    void debugChatterOnlyWhenVerbose();
    void simulateFromStandardInput();
};

void TestVorlixctl::commands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("present"); // lines that must appear (blanks simplified)
    QTest::addColumn<QStringList>("absent"); // lines that must not appear
    QTest::addColumn<QString>("stderrHas"); // empty: stderr must be empty

    const QString laptop = example("laptop.xml");
    const QStringList m { QStringLiteral("--machine"), laptop };
    auto args = [&](std::initializer_list<QString> rest) { return m + QStringList(rest); };
    const QString stick = prefix + QStringLiteral("usb_stick_volume");

    QTest::addRow("help") << QStringList { QStringLiteral("--help") } << 0
                          << QStringList { QStringLiteral("Commands:"),
                                 QStringLiteral("simulate [--keep-going] SCRIPT") }
                          << QStringList() << QString();
    QTest::addRow("command-help") << QStringList { QStringLiteral("list"),
        QStringLiteral("--help") } << 0
                                  << QStringList { QStringLiteral(
                                         "Usage: vorlixctl [--machine FILE] [--verbose] list "
                                         "[--type TYPE] [--parent DEVICE] [-o COLUMNS]") }
                                  << QStringList() << QString();
    QTest::addRow("no-backend") << QStringList { QStringLiteral("tree") } << 3 << QStringList()
                                << QStringList() << QStringLiteral("no backend is configured");
    QTest::addRow("unreadable-machine")
        << QStringList { QStringLiteral("--machine"), QStringLiteral("/no/such/machine.xml"),
               QStringLiteral("list") }
        << 3 << QStringList() << QStringList()
        << QStringLiteral("cannot read the machine file /no/such/machine.xml");
    QTest::addRow("no-command") << m << 2 << QStringList() << QStringList()
                                << QStringLiteral("no command given");
    QTest::addRow("unknown-command") << args({ QStringLiteral("frob") }) << 2 << QStringList()
                                     << QStringList() << QStringLiteral("unknown command frob");
    QTest::addRow("unknown-option")
        << args({ QStringLiteral("list"), QStringLiteral("--frob") }) << 2 << QStringList()
        << QStringList() << QStringLiteral("Unknown option 'frob'");
    QTest::addRow("missing-argument") << args({ QStringLiteral("details") }) << 2 << QStringList()
                                      << QStringList() << QStringLiteral("usage: vorlixctl");
    QTest::addRow("extra-argument")
        << args({ QStringLiteral("tree"), QStringLiteral("x") }) << 2 << QStringList()
        << QStringList() << QStringLiteral("usage: vorlixctl");
    QTest::addRow("options-after-command") << QStringList { QStringLiteral("list"),
        QStringLiteral("--type"), QStringLiteral("Camera"), QStringLiteral("--machine"), laptop }
                                           << 0 << udis({ "camera" }) << QStringList() << QString();
    QTest::addRow("list-unknown-type")
        << args({ QStringLiteral("list"), QStringLiteral("--type"), QStringLiteral("battery") })
        << 2 << QStringList() << QStringList() << QStringLiteral("unknown interface type battery");
    QTest::addRow("list-unknown-parent")
        << args(
               { QStringLiteral("list"), QStringLiteral("--parent"), prefix + QStringLiteral("x") })
        << 1 << QStringList() << QStringList() << QStringLiteral("no device");

    QTest::addRow("tree")
        << args({ QStringLiteral("tree") }) << 0
        << QStringList { prefix + QStringLiteral("computer \"ThinkPad X1 Carbon Gen 11\""),
               QStringLiteral("├─ ") + prefix + QStringLiteral("BAT0 \"5B10W51867\" [Battery]"),
               QStringLiteral("│ ├─ ") + prefix
                   + QStringLiteral("nvme0n1p1 \"EFI System Partition\" "
                                    "[Block, StorageAccess, StorageVolume]"),
               QStringLiteral("└─ ") + stick.chopped(7)
                   + QStringLiteral(" \"Ultra Fit\" [Block, StorageDrive]"),
               QStringLiteral("└─ ") + stick
                   + QStringLiteral(" \"SANDISK\" [Block, StorageAccess, StorageVolume]") }
        << QStringList() << QString();

    QTest::addRow("details-battery")
        << args({ QStringLiteral("details"), prefix + QStringLiteral("BAT0") }) << 0
        << QStringList { prefix + QStringLiteral("BAT0"), QStringLiteral("icon: hwinfo"),
               QStringLiteral("interfaces: GenericInterface, Battery"), QStringLiteral("Battery"),
               QStringLiteral("type: PrimaryBattery"), QStringLiteral("chargePercent: 78%"),
               QStringLiteral("chargeState: Discharging"), QStringLiteral("technology: LithiumIon"),
               QStringLiteral("energy: 41.28 Wh"), QStringLiteral("GenericInterface (raw properties)"),
               QStringLiteral("technology: 1"), QStringLiteral("currentLevel: 41280") }
        << QStringList() << QString();
    QTest::addRow("details-optical-drive")
        << args({ QStringLiteral("details"), prefix + QStringLiteral("dvd_writer") }) << 0
        << QStringList { QStringLiteral("icon: cdrom-unmount"), QStringLiteral("bus: Usb"),
               QStringLiteral("driveType: CdromDrive"),
               QStringLiteral("timeDetected: 2024-05-14T10:02:47"),
               QStringLiteral("supportedMedia: Cdr|Cdrw|Dvd|Dvdr|Dvdrw|Dvdram|Dvdplusr|"
                              "Dvdplusrw|Dvdplusdl"),
               QStringLiteral("writeSpeeds: {8, 6, 4, 2}") }
        << QStringList() << QString();
    QTest::addRow("details-disc")
        << args({ QStringLiteral("details"), prefix + QStringLiteral("dvd_disc") }) << 0
        << QStringList { QStringLiteral("OpticalDisc"),
               QStringLiteral("discType: DvdPlusRecordable"),
               QStringLiteral("availableContent: Data"), QStringLiteral("capacity: 4.4G (4700372992 bytes)"),
               QStringLiteral("usage: FileSystem"), QStringLiteral("emblems: emblem-unmounted") }
        << QStringList() << QString();
    QTest::addRow("details-volume-uuid-lowercased")
        << args({ QStringLiteral("details"), prefix + QStringLiteral("nvme0n1p2") }) << 0
        << QStringList { QStringLiteral("uuid: 3f1e6b2c-9d4a-4e51-b7c8-0a2d5f6e8b91"),
               QStringLiteral("uuid: 3F1E6B2C-9D4A-4E51-B7C8-0A2D5F6E8B91"),
               QStringLiteral("filePath: /"), QStringLiteral("accessible: true") }
        << QStringList() << QString();
    QTest::addRow("details-processor")
        << args({ QStringLiteral("details"), prefix + QStringLiteral("cpu0") }) << 0
        << QStringList { QStringLiteral("maxSpeed: 5200 MHz"),
               QStringLiteral("instructionSets: IntelMmx|IntelSse|IntelSse2|IntelSse3|"
                              "IntelSse4|IntelSse41") }
        << QStringList() << QString();
    QTest::addRow("details-share")
        << args({ QStringLiteral("details"), prefix + QStringLiteral("smb_projects") }) << 0
        << QStringList { QStringLiteral("type: Smb3"),
               QStringLiteral("url: smb://fileserver.example.org/projects") }
        << QStringList() << QString();
    QTest::addRow("details-player")
        << args({ QStringLiteral("details"), prefix + QStringLiteral("media_player") }) << 0
        << QStringList { QStringLiteral("supportedProtocols: {'mtp'}"),
               QStringLiteral("supportedDrivers: {'usb', 'mtp'}") }
        << QStringList() << QString();
    QTest::addRow("details-unknown")
        << args({ QStringLiteral("details"), prefix + QStringLiteral("nothing") }) << 1
        << QStringList() << QStringList() << QStringLiteral("no device /org/vorlix/fakehw/nothing");

    QTest::addRow("query-syntax-error")
        << args({ QStringLiteral("query"), QStringLiteral("IS Block AND IS Camera") }) << 2
        << QStringList() << QStringList()
        << QStringLiteral("the predicate does not parse: IS Block AND IS Camera");
    QTest::addRow("query-unknown-type")
        << args({ QStringLiteral("query"), QStringLiteral("IS Harddisk") }) << 2 << QStringList()
        << QStringList() << QStringLiteral("names no known interface type: IS Harddisk");

    QTest::addRow("mount")
        << args({ QStringLiteral("mount"), stick }) << 0
        << QStringList { stick
                   + QStringLiteral(" GenericInterface.propertyChanged({isMounted: "
                                    "PropertyModified})"),
               stick + QStringLiteral(" StorageAccess.accessibilityChanged(true, \"") + stick
                   + QStringLiteral("\")"),
               QStringLiteral("mount ") + stick + QStringLiteral(": true") }
        << QStringList() << QString();
    QTest::addRow("mount-mounted")
        << args({ QStringLiteral("mount"), prefix + QStringLiteral("nvme0n1p2") }) << 4
        << QStringList { QStringLiteral("mount ") + prefix + QStringLiteral("nvme0n1p2: false") }
        << QStringList() << QString();
    QTest::addRow("mount-not-storage")
        << args({ QStringLiteral("mount"), prefix + QStringLiteral("cpu0") }) << 1 << QStringList()
        << QStringList() << QStringLiteral("has no StorageAccess interface");
    QTest::addRow("unmount-share")
        << args({ QStringLiteral("unmount"), prefix + QStringLiteral("nfs_media") }) << 0
        << QStringList { prefix
                   + QStringLiteral("nfs_media StorageAccess.accessibilityChanged(false, \"")
                   + prefix + QStringLiteral("nfs_media\")"),
               QStringLiteral("unmount ") + prefix + QStringLiteral("nfs_media: true") }
        << QStringList() << QString();
    // The fake drive never ejects.
    QTest::addRow("eject")
        << args({ QStringLiteral("eject"), prefix + QStringLiteral("dvd_writer") }) << 4
        << QStringList { QStringLiteral("eject ") + prefix + QStringLiteral("dvd_writer: false") }
        << QStringList() << QString();

    const QString battery = prefix + QStringLiteral("BAT0");
    QTest::addRow("simulate-battery")
        << args({ QStringLiteral("simulate"), script("tool-battery.txt") }) << 0
        << QStringList { QStringLiteral("[2] charge-state ") + battery
                   + QStringLiteral(" charging"),
               battery
                   + QStringLiteral(" GenericInterface.propertyChanged({chargeState: "
                                    "PropertyModified})"),
               battery + QStringLiteral(" Battery.chargeStateChanged(1, \"") + battery
                   + QStringLiteral("\")"),
               battery + QStringLiteral(" Battery.chargePercentChanged(50, \"") + battery
                   + QStringLiteral("\")") }
        << QStringList() << QString();
    QTest::addRow("simulate-hotplug")
        << args({ QStringLiteral("simulate"), script("tool-hotplug.txt") }) << 0
        << QStringList { QStringLiteral("DeviceNotifier.deviceRemoved(\"") + stick
                   + QStringLiteral("\")"),
               QStringLiteral("DeviceNotifier.deviceAdded(\"") + stick + QStringLiteral("\")"),
               // The interfaces of the device that came back are followed too.
               stick + QStringLiteral(" StorageAccess.accessibilityChanged(true, \"") + stick
                   + QStringLiteral("\")"),
               QStringLiteral("-> true"),
               stick
                   + QStringLiteral(" GenericInterface.propertyChanged({label: PropertyModified})"),
               stick
                   + QStringLiteral(" GenericInterface.propertyChanged({label: PropertyRemoved})"),
               prefix
                   + QStringLiteral("computer GenericInterface.conditionRaised("
                                    "\"thermal\", \"fan at full speed\")") }
        << QStringList() << QString();
    const QString computer = prefix + QStringLiteral("computer");
    QTest::addRow("simulate-stops-at-bad-line")
        << args({ QStringLiteral("simulate"), script("tool-badline.txt") }) << 2
        << QStringList { computer
               + QStringLiteral(" GenericInterface.propertyChanged({owner: PropertyAdded})") }
        << QStringList { QStringLiteral("[3] unplug ") + prefix + QStringLiteral("no_such_device"),
               computer
                   + QStringLiteral(
                       " GenericInterface.propertyChanged({owner: PropertyModified})") }
        << QStringLiteral("tool-badline.txt:2: unknown command frobnicate");
    QTest::addRow("simulate-keep-going")
        << args({ QStringLiteral("simulate"), QStringLiteral("--keep-going"),
               script("tool-badline.txt") })
        << 2
        << QStringList { computer
               + QStringLiteral(" GenericInterface.propertyChanged({owner: PropertyModified})") }
        << QStringList()
        << QStringLiteral("tool-badline.txt:3: no device /org/vorlix/fakehw/no_such_device");
    QTest::addRow("simulate-missing-script")
        << args({ QStringLiteral("simulate"), QStringLiteral("/no/such/script") }) << 2
        << QStringList() << QStringList() << QStringLiteral("cannot read the script");
}

void TestVorlixctl::commands()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QString, stderrHas);

    const Run result = run(arguments);
    for (const QString &line : std::as_const(present)) {
        QVERIFY2(result.lines.contains(line.simplified()),
            qPrintable(QStringLiteral("missing line: ") + line + QStringLiteral("\n")
                + QString::fromUtf8(result.stdoutText)));
    }
    for (const QString &line : std::as_const(absent)) {
        QVERIFY2(!result.lines.contains(line.simplified()), qPrintable(line));
    }
    if (stderrHas.isEmpty()) {
        QCOMPARE(result.stderrText, QString());
    } else {
        QVERIFY2(result.stderrText.contains(stderrHas), qPrintable(result.stderrText));
    }
    QCOMPARE(result.exitCode, exitCode);
}

void TestVorlixctl::exactOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");

    QTest::addRow("list-type") << QStringList { QStringLiteral("list"), QStringLiteral("--type"),
        QStringLiteral("Battery") }
                               << udis({ "BAT0", "mouse_battery" });
    QTest::addRow("list-parent") << QStringList { QStringLiteral("list"),
        QStringLiteral("--parent"), prefix + QStringLiteral("nvme0n1") }
                                 << udis({ "nvme0n1p1", "nvme0n1p2", "nvme0n1p3", "nvme0n1p4" });
    QTest::addRow("list-type-and-parent") << QStringList { QStringLiteral("list"),
        QStringLiteral("--type"), QStringLiteral("StorageAccess"), QStringLiteral("--parent"),
        prefix + QStringLiteral("nvme0n1") }
                                          << udis({ "nvme0n1p1", "nvme0n1p2", "nvme0n1p3" });
    QTest::addRow("query-interface")
        << QStringList { QStringLiteral("query"), QStringLiteral("IS NetworkShare") }
        << udis({ "nfs_media", "smb_projects" });
    QTest::addRow("query-property") << QStringList { QStringLiteral("query"),
        QStringLiteral("[IS StorageDrive AND StorageDrive.removable == true]") }
                                    << udis({ "dvd_writer", "usb_stick" });
    QTest::addRow("query-enum") << QStringList {
        QStringLiteral("query"), QStringLiteral("StorageVolume.usage == 'FileSystem'")
    } << udis({ "dvd_disc", "nvme0n1p1", "nvme0n1p2", "nvme0n1p3", "usb_stick_volume" });
    QTest::addRow("query-flags") << QStringList { QStringLiteral("query"),
        QStringLiteral("OpticalDrive.supportedMedia & 'Dvdplusdl'") }
                                 << udis({ "dvd_writer" });
    QTest::addRow("query-parent") << QStringList { QStringLiteral("query"),
        QStringLiteral("--parent"), prefix + QStringLiteral("nvme0n1"),
        QStringLiteral("StorageAccess.accessible == true") }
                                  << udis({ "nvme0n1p1", "nvme0n1p2", "nvme0n1p3" });
}

void TestVorlixctl::exactOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);

    const Run result
        = run(QStringList { QStringLiteral("--machine"), example("laptop.xml") } + arguments);
    QCOMPARE(result.stderrText, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.lines, lines + QStringList { QString() });
}

void TestVorlixctl::json_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("value");

    const QString laptop = example("laptop.xml");
    const QStringList list { QStringLiteral("list"), QStringLiteral("--json") };
    QTest::addRow("list-first-udi")
        << laptop << list << "devices/0/udi" << prefix + QLatin1String("BAT0");
    QTest::addRow("list-interfaces") << laptop << list << "devices/0/interfaces"
                                     << "GenericInterface,Battery";
    QTest::addRow("list-icon") << laptop << list << "devices/0/icon"
                               << "hwinfo";

    const QStringList tree { QStringLiteral("tree"), QStringLiteral("--json") };
    QTest::addRow("tree-root") << laptop << tree << "devices/0/udi"
                               << prefix + QLatin1String("computer");
    QTest::addRow("tree-one-root") << laptop << tree << "devices/1"
                                   << "(undefined)";
    QTest::addRow("tree-grandchild") << laptop << tree << "devices/0/children/10/children/1/udi"
                                     << prefix + QLatin1String("nvme0n1p2");

    auto details = [](const char *name) {
        return QStringList { QStringLiteral("details"), prefix + QLatin1String(name),
            QStringLiteral("--json") };
    };
    QTest::addRow("details-enum") << laptop << details("BAT0")
                                  << "device/properties/Battery/chargeState"
                                  << "Discharging";
    QTest::addRow("details-number")
        << laptop << details("BAT0") << "device/properties/Battery/chargePercent"
        << "78";
    QTest::addRow("details-raw") << laptop << details("BAT0")
                                 << "device/genericProperties/lastFullLevel"
                                 << "52700";
    QTest::addRow("details-flags")
        << laptop << details("dvd_writer") << "device/properties/OpticalDrive/supportedMedia"
        << "Cdr,Cdrw,Dvd,Dvdr,Dvdrw,Dvdram,Dvdplusr,Dvdplusrw,Dvdplusdl";
    QTest::addRow("details-no-flags") << example("desktop.xml") << details("sr0_disc")
                                      << "device/properties/OpticalDisc/availableContent"
                                      << "Audio";
    QTest::addRow("details-list") << laptop << details("dvd_writer")
                                  << "device/properties/OpticalDrive/writeSpeeds"
                                  << "8,6,4,2";
    QTest::addRow("details-inherited-left-to-base")
        << laptop << details("dvd_writer") << "device/properties/OpticalDrive/bus"
        << "(undefined)";
    QTest::addRow("details-date") << laptop << details("usb_stick")
                                  << "device/properties/StorageDrive/timeDetected"
                                  << "2024-05-14T09:30:12";
    QTest::addRow("details-invalid-date")
        << laptop << details("nvme0n1") << "device/properties/StorageDrive/timeMediaDetected"
        << "(null)";
    QTest::addRow("details-big-size")
        << example("desktop.xml") << details("sdb") << "device/properties/StorageDrive/size"
        << "4000787030016";
    QTest::addRow("details-url") << example("server.xml") << details("cifs_scans")
                                 << "device/properties/NetworkShare/url"
                                 << "smb://printer.example.org/scans";

    const QStringList query { QStringLiteral("query"), QStringLiteral("--json"),
        QStringLiteral("[IS Battery AND Battery.type == 'UpsBattery']") };
    QTest::addRow("query-predicate") << example("server.xml") << query << "predicate"
                                     << "[IS Battery AND Battery.type == 'UpsBattery']";
    QTest::addRow("query-devices")
        << example("server.xml") << query << "devices/0/udi" << prefix + QLatin1String("ups");
}

void TestVorlixctl::json()
{
    QFETCH(QString, machine);
    QFETCH(QStringList, arguments);
    QFETCH(QString, path);
    QFETCH(QString, value);

    const Run result = run(QStringList { QStringLiteral("--machine"), machine } + arguments);
    QCOMPARE(result.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.stdoutText, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(jsonAt(document.object(), path), value);
}

void TestVorlixctl::environmentNamesTheMachine()
{
    const Run result
        = run({ QStringLiteral("list"), QStringLiteral("--type"), QStringLiteral("Camera") },
            example("laptop.xml"));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.lines, udis({ "camera" }) + QStringList { QString() });

    // --machine wins over the environment.
    const Run overridden
        = run({ QStringLiteral("--machine"), example("server.xml"), QStringLiteral("list"),
                  QStringLiteral("--type"), QStringLiteral("Camera") },
            example("laptop.xml"));
    QCOMPARE(overridden.exitCode, 0);
    QCOMPARE(overridden.lines, QStringList { QString() });
}

void TestVorlixctl::debugChatterOnlyWhenVerbose()
{
    const QStringList tree { QStringLiteral("--machine"), example("laptop.xml"),
        QStringLiteral("tree") };
    QCOMPARE(run(tree).stderrText, QString());
    const Run verbose = run(tree + QStringList { QStringLiteral("--verbose") });
    QCOMPARE(verbose.exitCode, 0);
    QVERIFY2(verbose.stderrText.contains(QLatin1String("Parsing fake computer XML")),
        qPrintable(verbose.stderrText));
}

void TestVorlixctl::simulateFromStandardInput()
{
    const QString disc = prefix + QStringLiteral("dvd_disc");
    const Run result = run({ QStringLiteral("--machine"), example("laptop.xml"),
                               QStringLiteral("simulate"), QStringLiteral("-") },
        QString(),
        "# comment\n\nmount " + disc.toUtf8() + "\nset " + disc.toUtf8() + " label ''\nset "
            + disc.toUtf8() + " 'bad\n");
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.lines.contains(QStringLiteral("[3] mount ") + disc));
    QVERIFY(result.lines.contains(QStringLiteral("-> true")));
    QVERIFY(result.lines.contains(disc
        + QStringLiteral(" GenericInterface.propertyChanged({label: "
                         "PropertyModified})")));
    QVERIFY2(result.stderrText.contains(QLatin1String("<stdin>:5: unterminated quote")),
        qPrintable(result.stderrText));
}

QTEST_GUILESS_MAIN(TestVorlixctl)
#include "tst_vorlixctl.moc"
