// Runs vorlixctl as a process on the example machines and checks what it prints and returns.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// Expected output is built from this prefix and a short name, so the rows below can say "BAT0"
// where the tool prints "/org/vorlix/fakehw/BAT0".
const QString prefix = QStringLiteral("/org/vorlix/fakehw/");

QString example(const char *name)
{
    // The example machines are used as they stand. Sizes, mount points and device order in the
    // expected output come from them, so a change to an example can break rows here.
    return QStringLiteral(VORLIX_EXAMPLES_DIR "/") + QLatin1String(name);
}

QString script(const char *name)
{
    // Simulation scripts, small machine files and recorded trees of the test itself; the name may
    // be a directory too, as recordsCheckClean_data() uses it.
    return QStringLiteral(VORLIX_TEST_DATA_DIR "/") + QLatin1String(name);
}

// The result of one process run. The output is kept twice: as lines with simplified blanks, so
// that column padding does not matter, and as raw bytes for the JSON tests and for feeding it to
// another run.
struct Run
{
    // Stays -1 when the process does not start, crashes or runs out of time, a value that no test
    // expects. The output fields stay empty in that case.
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
    // The caller's shell must not decide the outcome: an inherited VORLIX_FAKEHW would choose the
    // machine, and logging rules could put debug text on stderr, which many tests require to be
    // empty.
    environment.remove(QStringLiteral("VORLIX_FAKEHW"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    // An empty machine leaves the variable unset, which is not the same to the tool as a variable
    // set to an empty text. withoutMachine() therefore builds its own process for that case.
    if (!machine.isEmpty()) {
        environment.insert(QStringLiteral("VORLIX_FAKEHW"), machine);
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VORLIXCTL_PATH), arguments);
    // QProcess buffers the input until the process has started, so there is no need to wait for
    // the start first.
    process.write(input);
    // Closing the channel gives the tool its end of input. Without it a command that reads "-"
    // would wait for more until the time limit below.
    process.closeWriteChannel();
    Run result;
    // waitForFinished() also covers the start of the process, so a wrong tool path ends here as
    // well. The early return leaves the exit code at -1.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        return result;
    }
    result.exitCode = process.exitCode();
    result.stdoutText = process.readAllStandardOutput();
    result.stderrText = QString::fromUtf8(process.readAllStandardError());
    // Output that ends in a newline gives one empty string after its last line, and no output at
    // all gives a list of one empty string. Tests that compare whole lists therefore append an
    // empty QString.
    const QStringList lines = QString::fromUtf8(result.stdoutText).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // simplified() trims both ends and turns each run of blanks into one, so "sda2   /" is
        // compared as "sda2 /" and an empty last column leaves no trace.
        result.lines.append(line.simplified());
    }
    return result;
}

// Expands short names to full UDIs and keeps their order, which matters to the tests that compare
// complete output.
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
    // Walks down from the root one step at a time. With "devices/0/udi" it takes the key devices,
    // then array element 0, then the key udi. A step that reads as a number is taken as an array
    // index, so an object key made of digits cannot be reached.
    QJsonValue value = root;
    const QStringList steps = path.split(QLatin1Char('/'));
    for (const QString &step : steps) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        // A wrong turn does not stop the walk: a value of another kind converts to an empty array
        // or object, and looking into that gives an undefined value, reported at the end.
        value = isIndex ? value.toArray().at(index) : value.toObject().value(step);
    }
    // Arrays become one text, so [8,6,4,2] is compared as "8,6,4,2". An element that is itself an
    // array or object would come out as empty text.
    if (value.isArray()) {
        QStringList items;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &item : array) {
            items.append(item.toVariant().toString());
        }
        return items.join(QLatin1Char(','));
    }
    // Undefined and null are told apart on purpose: the first means that the key or element does
    // not exist, the second that the tool wrote it with the value null.
    if (value.isUndefined()) {
        return QStringLiteral("(undefined)");
    }
    return value.isNull() ? QStringLiteral("(null)") : value.toVariant().toString();
}
}

// Each slot starts the real program, so nothing carries over from one test to the next. Slots
// ending in _data fill the table for the slot of the same name, which QtTest then runs once per
// row.
class TestVorlixctl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commands_data();
    void commands();
    void longBadPredicateIsShortened();
    void exactOutput_data();
    void exactOutput();
    void json_data();
    void json();
    void environmentNamesTheMachine();
    void debugChatterOnlyWhenVerbose();
    void debugOutput();
    void simulateFromStandardInput();
    void withoutMachine();
    void machineFromStandardInput();
    void compactJson();
    void deviceTextsEscaped();
    void deepChains();
    void simulateJsonLines();
    void monitorUntilInterrupted();
    void recordsCheckClean_data();
    void recordsCheckClean();
};

void TestVorlixctl::commands_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The rows pin down the exit codes: 0 for success, 1 when a device, interface or property is
    // not there or check finds problems, 2 for wrong usage, predicates or scripts, 3 when no
    // machine can be loaded, and 4 when a device refuses the request.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("present"); // lines that must appear (blanks simplified)
    QTest::addColumn<QStringList>("absent"); // lines that must not appear
    QTest::addColumn<QString>("stderrHas"); // empty: stderr must be empty

    const QString laptop = example("laptop.xml");
    const QStringList m { QStringLiteral("--machine"), laptop };
    // Puts the option for the laptop machine in front of the given arguments. Rows that place
    // --machine elsewhere, or use none, build their list themselves.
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
    // The rows for machine files expect 3, which keeps an unreadable machine apart from a mistyped
    // command. The path is repeated in the message.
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
    // Global options are accepted after the command as well, so this row cannot use args(), which
    // puts them first.
    QTest::addRow("options-after-command") << QStringList { QStringLiteral("list"),
        QStringLiteral("--type"), QStringLiteral("Camera"), QStringLiteral("--machine"), laptop }
                                           << 0 << udis({ "camera" }) << QStringList() << QString();
    // Interface names are case-sensitive: "battery" is refused although Battery exists.
    QTest::addRow("list-unknown-type")
        << args({ QStringLiteral("list"), QStringLiteral("--type"), QStringLiteral("battery") })
        << 2 << QStringList() << QStringList() << QStringLiteral("unknown interface type battery");
    QTest::addRow("list-unknown-parent")
        << args(
               { QStringLiteral("list"), QStringLiteral("--parent"), prefix + QStringLiteral("x") })
        << 1 << QStringList() << QStringList() << QStringLiteral("no device");

    // Only some lines of the tree are named, one for each shape of branch. The blanks before a
    // branch are simplified away, so "│ ├─" stands for a device two levels down that has siblings
    // after it. Chopping seven characters, "_volume", off the volume's UDI gives that of its
    // drive, usb_stick.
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

    // The same battery is shown twice, first through its interface and then as raw properties. The
    // raw currentLevel 41280 appears as an energy of 41.28 Wh, and the raw technology 1 as
    // LithiumIon, so both forms have to be in the output.
    QTest::addRow("details-battery")
        << args({ QStringLiteral("details"), prefix + QStringLiteral("BAT0") }) << 0
        << QStringList { prefix + QStringLiteral("BAT0"), QStringLiteral("icon: hwinfo"),
               QStringLiteral("interfaces: GenericInterface, Battery"), QStringLiteral("Battery"),
               QStringLiteral("type: PrimaryBattery"), QStringLiteral("chargePercent: 78%"),
               QStringLiteral("chargeState: Discharging"), QStringLiteral("technology: LithiumIon"),
               QStringLiteral("energy: 41.28 Wh"),
               QStringLiteral("GenericInterface (raw properties)"), QStringLiteral("technology: 1"),
               QStringLiteral("currentLevel: 41280") }
        << QStringList() << QString();
    // The bus and the detection time are properties of StorageDrive, which an optical drive offers
    // too, so they have to show up beside the drive's own media types and speeds.
    QTest::addRow("details-optical-drive")
        << args({ QStringLiteral("details"), prefix + QStringLiteral("dvd_writer") }) << 0
        << QStringList { QStringLiteral("icon: cdrom-unmount"), QStringLiteral("bus: Usb"),
               QStringLiteral("driveType: CdromDrive"),
               QStringLiteral("timeDetected: 2024-05-14T10:02:47"),
               QStringLiteral("supportedMedia: Cdr|Cdrw|Dvd|Dvdr|Dvdrw|Dvdram|Dvdplusr|"
                              "Dvdplusrw|Dvdplusdl"),
               QStringLiteral("writeSpeeds: {8, 6, 4, 2}") }
        << QStringList() << QString();
    QTest::addRow("details-disc") << args(
        { QStringLiteral("details"), prefix + QStringLiteral("dvd_disc") })
                                  << 0
                                  << QStringList { QStringLiteral("OpticalDisc"),
                                         QStringLiteral("discType: DvdPlusRecordable"),
                                         QStringLiteral("availableContent: Data"),
                                         QStringLiteral("capacity: 4.4G (4700372992 bytes)"),
                                         QStringLiteral("usage: FileSystem"),
                                         QStringLiteral("emblems: emblem-unmounted") }
                                  << QStringList() << QString();
    // Two uuid lines are expected: the interface gives the value in lower case, while the raw
    // property keeps the capitals it was recorded with.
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

    // AND is accepted only between brackets, as in "[IS A AND IS B]". The whole text is repeated
    // in the message, so that a script's log shows which predicate failed.
    QTest::addRow("query-syntax-error")
        << args({ QStringLiteral("query"), QStringLiteral("IS Block AND IS Camera") }) << 2
        << QStringList() << QStringList()
        << QStringLiteral("the predicate does not parse: IS Block AND IS Camera");
    // This predicate parses, so the failure is about the type name and the message is a different
    // one. The exit code is still 2.
    QTest::addRow("query-unknown-type")
        << args({ QStringLiteral("query"), QStringLiteral("IS Harddisk") }) << 2 << QStringList()
        << QStringList() << QStringLiteral("names no known interface type: IS Harddisk");

    // Mounting prints the signals it causes and then the result. The row checks that the three
    // lines occur, not their order, since commands() only looks for each line in the output.
    QTest::addRow("mount")
        << args({ QStringLiteral("mount"), stick }) << 0
        << QStringList { stick
                   + QStringLiteral(" GenericInterface.propertyChanged({isMounted: "
                                    "PropertyModified})"),
               stick + QStringLiteral(" StorageAccess.accessibilityChanged(true, \"") + stick
                   + QStringLiteral("\")"),
               QStringLiteral("mount ") + stick + QStringLiteral(": true") }
        << QStringList() << QString();
    // The root file system is mounted already, so the device answers false and the tool returns 4.
    // The request itself was well formed, hence stderr stays empty.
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
    // The number in brackets is the line of the script being run. One charge-state command gives
    // two signals: the changed raw property and the Battery signal derived from it. The percentage
    // signal belongs to another step of the script.
    QTest::addRow("simulate-battery")
        << args({ QStringLiteral("simulate"), script("tool-battery.txt") }) << 0
        << QStringList { QStringLiteral("[2] charge-state ") + battery
                   + QStringLiteral(" charging"),
               battery
                   + QStringLiteral(" GenericInterface.propertyChanged({chargeState: "
                                    "PropertyModified})"),
               battery + QStringLiteral(" Battery.chargeStateChanged(Charging, \"") + battery
                   + QStringLiteral("\")"),
               battery + QStringLiteral(" Battery.chargePercentChanged(50, \"") + battery
                   + QStringLiteral("\")") }
        << QStringList() << QString();
    // The stick's volume is removed and added again during the script. An interface signal from it
    // afterwards shows that the tool connects to devices which appear while it runs, not just to
    // those present at the start.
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

    const QString names = script("tool-names.xml");
    const QString desktop = example("desktop.xml");
    // Like args(), but for a machine other than the laptop. It captures nothing, as the machine is
    // passed in.
    auto on = [](const QString &machine, std::initializer_list<QString> rest) {
        return QStringList { QStringLiteral("--machine"), machine } + QStringList(rest);
    };
    // The last expected line ends in the middle of a sentence because the help text is wrapped
    // there and lines are compared whole. A change of the wrapping width or of the option's text
    // needs this row changed too.
    QTest::addRow("help-all") << QStringList { QStringLiteral("--help-all") } << 0
                              << QStringList { QStringLiteral("Commands:"),
                                     QStringLiteral("Usage: vorlixctl [--machine FILE] [--verbose] "
                                                    "check FILE"),
                                     QStringLiteral("Usage: vorlixctl [--machine FILE] [--verbose] "
                                                    "monitor"),
                                     QStringLiteral(
                                         "-p, --property <name> Print only <name>=value for these "
                                         "properties: a") }
                              << QStringList() << QString();

    // Addressing: a UDI, a short name, a device node, a mount point.
    QTest::addRow("details-short-name")
        << args({ QStringLiteral("details"), QStringLiteral("BAT0") }) << 0
        << QStringList { prefix + QStringLiteral("BAT0") } << QStringList() << QString();
    QTest::addRow("details-node") << args(
        { QStringLiteral("details"), QStringLiteral("/dev/nvme0n1p2") })
                                  << 0
                                  << QStringList { prefix + QStringLiteral("nvme0n1p2"),
                                         QStringLiteral("filePath: /") }
                                  << QStringList() << QString();
    // A drive and its disc share the node; the node names the drive.
    QTest::addRow("details-shared-node")
        << on(desktop, { QStringLiteral("details"), QStringLiteral("/dev/sr0") }) << 0
        << QStringList { prefix + QStringLiteral("sr0") }
        << QStringList { prefix + QStringLiteral("sr0_disc") } << QString();
    // Two devices end in sda1. The tool names both and stops with 2 instead of picking one; the
    // full UDI or the device node still reaches either, as the mount-node row shows.
    QTest::addRow("details-ambiguous-short-name")
        << on(names, { QStringLiteral("details"), QStringLiteral("sda1") }) << 2 << QStringList()
        << QStringList()
        << QStringLiteral("sda1 names several devices: /org/vorlix/fakehw/hostA/sda1, "
                          "/org/vorlix/fakehw/hostB/sda1");
    QTest::addRow("details-unknown-short-name")
        << args({ QStringLiteral("details"), QStringLiteral("sdz9") }) << 1 << QStringList()
        << QStringList() << QStringLiteral("no device sdz9");
    // The node belongs to one device only, so it gets past the ambiguity of the row above:
    // /dev/vdb1 leads to hostB/sda1.
    QTest::addRow("mount-node")
        << on(names, { QStringLiteral("mount"), QStringLiteral("/dev/vdb1") }) << 0
        << QStringList { QStringLiteral("mount ") + prefix + QStringLiteral("hostB/sda1: true") }
        << QStringList() << QString();
    // The trailing slash is ignored when a mount point is looked up, so "/home/" finds the volume
    // mounted at /home.
    QTest::addRow("unmount-mount-point")
        << args({ QStringLiteral("unmount"), QStringLiteral("/home/") }) << 0
        << QStringList { QStringLiteral("unmount ") + prefix + QStringLiteral("nvme0n1p3: true") }
        << QStringList() << QString();
    // A disc has no way to eject itself, so the request goes to its parent, and the result line
    // names sr0 and not the disc that was given. The fake drive refuses, hence 4.
    QTest::addRow("eject-disc-asks-its-drive")
        << on(desktop, { QStringLiteral("eject"), QStringLiteral("sr0_disc") }) << 4
        << QStringList { QStringLiteral("eject ") + prefix + QStringLiteral("sr0: false") }
        << QStringList() << QString();
    QTest::addRow("list-parent-short-name")
        << args(
               { QStringLiteral("list"), QStringLiteral("--parent"), QStringLiteral("dvd_writer") })
        << 0 << QStringList { prefix + QStringLiteral("dvd_disc") } << QStringList() << QString();

    // Single values, as scripts read them.
    QTest::addRow("details-value")
        << args({ QStringLiteral("details"), QStringLiteral("BAT0"), QStringLiteral("-p"),
               QStringLiteral("chargePercent"), QStringLiteral("--value") })
        << 0 << QStringList { QStringLiteral("78%") } << QStringList() << QString();
    // Names are echoed as they were typed, with or without the interface in front. A property that
    // exists but is empty still gives its line, "vendor=", and does not count as an error. With
    // --bytes the size is the plain number instead of 100G.
    QTest::addRow("details-properties")
        << args({ QStringLiteral("details"), QStringLiteral("nvme0n1p2"), QStringLiteral("-p"),
               QStringLiteral("fsType,mountPoint,StorageVolume.size,vendor"),
               QStringLiteral("--bytes") })
        << 0
        << QStringList { QStringLiteral("fsType=ext4"), QStringLiteral("mountPoint=/"),
               QStringLiteral("StorageVolume.size=107374182400"), QStringLiteral("vendor=") }
        << QStringList() << QString();
    // A key that is no interface property is looked up among the raw properties. Here that gives
    // the unconverted 41280.
    QTest::addRow("details-raw-key")
        << args({ QStringLiteral("details"), QStringLiteral("BAT0"), QStringLiteral("-p"),
               QStringLiteral("currentLevel"), QStringLiteral("--value") })
        << 0 << QStringList { QStringLiteral("41280") } << QStringList() << QString();
    QTest::addRow("details-unknown-property")
        << args({ QStringLiteral("details"), QStringLiteral("BAT0"), QStringLiteral("-p"),
               QStringLiteral("chargePercnt") })
        << 1 << QStringList() << QStringList()
        << QStringLiteral("has no property chargePercnt; did you mean chargePercent?");
    // The name fsType is known, but the processor offers no StorageVolume, so the lookup fails
    // with 1 just as for a misspelt name.
    QTest::addRow("details-property-of-missing-interface")
        << args({ QStringLiteral("details"), QStringLiteral("cpu0"), QStringLiteral("-p"),
               QStringLiteral("fsType") })
        << 1 << QStringList() << QStringList() << QStringLiteral("has no property fsType");
    // An unknown column is wrong for the whole listing, not for one device, so it is a usage error
    // with 2, where details returns 1 for a property that its device lacks.
    QTest::addRow("list-unknown-column")
        << args({ QStringLiteral("list"), QStringLiteral("-o"), QStringLiteral("name,sise") }) << 2
        << QStringList() << QStringList()
        << QStringLiteral("unknown column sise; did you mean size?");
    QTest::addRow("list-unknown-qualified-column")
        << args({ QStringLiteral("list"), QStringLiteral("-o"),
               QStringLiteral("StorageVolume.lable") })
        << 2 << QStringList() << QStringList()
        << QStringLiteral("StorageVolume has no property lable; did you mean StorageVolume.label?");
    QTest::addRow("tree-ascii")
        << args({ QStringLiteral("tree"), QStringLiteral("--ascii") }) << 0
        << QStringList { QStringLiteral("| |- ") + prefix
                   + QStringLiteral("nvme0n1p1 \"EFI System Partition\" "
                                    "[Block, StorageAccess, StorageVolume]"),
               QStringLiteral("`- ") + stick.chopped(7)
                   + QStringLiteral(" \"Ultra Fit\" [Block, StorageDrive]"),
               QStringLiteral("`- ") + stick
                   + QStringLiteral(" \"SANDISK\" [Block, StorageAccess, StorageVolume]") }
        << QStringList() << QString();
    // Like lsblk's MOUNTPOINT: only while mounted.
    QTest::addRow("list-mount-point")
        << on(desktop,
               { QStringLiteral("list"), QStringLiteral("--type"), QStringLiteral("StorageAccess"),
                   QStringLiteral("-o"), QStringLiteral("name,mountPoint") })
        << 0 << QStringList { QStringLiteral("sda2 /"), QStringLiteral("sdc1") }
        << QStringList { QStringLiteral("sdc1 /media/user/EOS_DIGITAL") } << QString();
    QTest::addRow("compact-without-json")
        << args({ QStringLiteral("tree"), QStringLiteral("--compact") }) << 2 << QStringList()
        << QStringList() << QStringLiteral("--compact needs --json");

    // Predicates: what cannot parse fails; what parses but cannot match as meant is warned of.
    QTest::addRow("query-unrecognised-character")
        << args({ QStringLiteral("query"), QStringLiteral("IS Block;") }) << 2 << QStringList()
        << QStringList() << QStringLiteral("the predicate does not parse: IS Block;");
    // The predicate is valid but compares with a text that no enumerator has, so nothing matches.
    // The tool still returns 0 and puts the warning on stderr, which leaves the output on stdout
    // usable for scripts.
    QTest::addRow("query-machine-file-spelling")
        << args({ QStringLiteral("query"), QStringLiteral("StorageVolume.usage == 'filesystem'") })
        << 0 << QStringList() << QStringList()
        << QStringLiteral("warning: StorageVolume.usage: 'filesystem' is how a machine file "
                          "spells it; a predicate takes the enumerator name 'FileSystem'");
    QTest::addRow("query-machine-file-enum-text")
        << args({ QStringLiteral("query"), QStringLiteral("OpticalDisc.discType == 'cd_rom'") })
        << 0 << QStringList() << QStringList()
        << QStringLiteral("'cd_rom' is how a machine file spells it; a predicate takes the "
                          "enumerator name 'CdRom'");
    QTest::addRow("query-unknown-property")
        << args({ QStringLiteral("query"), QStringLiteral("StorageVolume.usag == 'FileSystem'") })
        << 0 << QStringList() << QStringList()
        << QStringLiteral("StorageVolume has no property usag; did you mean StorageVolume.usage?");
    // The unknown key sits in the second half of a combined predicate, so the check has to go
    // through all parts and not just the first comparison.
    QTest::addRow("query-unknown-flag")
        << args({ QStringLiteral("query"),
               QStringLiteral("[IS Block AND OpticalDrive.supportedMedia & 'Dvdplusdll']") })
        << 0 << QStringList() << QStringList()
        << QStringLiteral("MediumType has no key 'Dvdplusdll'; did you mean 'Dvdplusdl'?");

    // Machine files.
    QTest::addRow("not-well-formed")
        << on(script("tool-notwellformed.xml"), { QStringLiteral("list") }) << 3 << QStringList()
        << QStringList()
        << QStringLiteral("tool-notwellformed.xml:4:10: the machine file is not well-formed XML: "
                          "Opening and ending tag mismatch.");
    // Findings begin with file, line and column, as in "tool-check.xml:4:31:", so this common
    // start is put together once. Inserting a line into that file moves the positions in all the
    // expected lines after it.
    const QString check = script("tool-check.xml") + QLatin1Char(':');
    // Fifteen findings are listed here while stderr counts 16, so the list is a selection and the
    // count covers the rest. A problem added to the file changes the count in both this row and
    // the next one. Notes are not counted and must not appear without --verbose.
    QTest::addRow("check-problems")
        << QStringList { QStringLiteral("check"), script("tool-check.xml") } << 1
        << QStringList { check + QStringLiteral("4:31: unknown interface Harddisk"),
               check + QStringLiteral("5:27: parent /org/vorlix/fakehw/nowhere does not exist"),
               check + QStringLiteral("7:25: size: 'lots' is not an unsigned 64-bit integer"),
               check
                   + QStringLiteral("8:29: no interface of the device reads key driveTyp; did you "
                                    "mean driveType?"),
               check
                   + QStringLiteral("9:27: key fsType is read by StorageVolume, which the device "
                                    "does not offer"),
               check
                   + QStringLiteral("11:40: duplicate UDI /org/vorlix/fakehw/disk (first at line "
                                    "3); this device replaces it"),
               check
                   + QStringLiteral("13:25: key name given twice (first at line 12); this value "
                                    "replaces it"),
               check
                   + QStringLiteral("15:29: UDI /elsewhere/x does not start with "
                                    "/org/vorlix/fakehw: the device is never valid"),
               check
                   + QStringLiteral("18:42: device /org/vorlix/fakehw/empty has no property, so "
                                    "it creates no device"),
               check
                   + QStringLiteral("21:32: chargeState: 'dischargin' is not one of its texts; did "
                                    "you mean 'discharging'?"),
               check
                   + QStringLiteral("22:35: isRechargeable: 'yes' is not a boolean (true or "
                                    "false)"),
               check
                   + QStringLiteral("25:31: Processor is offered but none of its keys is given "
                                    "(number, maxSpeed, canChangeFrequency, instructionSets)"),
               check
                   + QStringLiteral("31:30: no interface of the device reads key removable; did "
                                    "you mean isRemovable?"),
               check
                   + QStringLiteral("35:32: key chargeState is read by Battery, which the device "
                                    "does not offer"),
               check
                   + QStringLiteral("36:28: key voltage is read by Battery, which the device does "
                                    "not offer") }
        << QStringList { check
               + QStringLiteral("30:26: note: key MAJOR is a generic property: no "
                                "interface of the device reads it") }
        << QStringLiteral("tool-check.xml: 16 problems");
    // Keys no interface reads are generic properties; --verbose lists them, and they are no
    // problem: MAJOR beside major, serial on a device without Battery.
    QTest::addRow("check-notes")
        << QStringList { QStringLiteral("check"), QStringLiteral("--verbose"),
               script("tool-check.xml") }
        << 1
        << QStringList { check
                   + QStringLiteral("30:26: note: key MAJOR is a generic property: no interface "
                                    "of the device reads it"),
               check
                   + QStringLiteral("32:27: note: key serial is a generic property: no interface "
                                    "of the device reads it") }
        << QStringList() << QStringLiteral("tool-check.xml: 16 problems");
    // With check, a file that is not well-formed is a finding, printed on stdout with exit code 1.
    // Loading the same file through --machine is an error with 3.
    QTest::addRow("check-not-well-formed")
        << QStringList { QStringLiteral("check"), script("tool-notwellformed.xml") } << 1
        << QStringList { script("tool-notwellformed.xml")
               + QStringLiteral(":4:10: not well-formed XML: Opening and ending tag mismatch.") }
        << QStringList() << QStringLiteral("1 problem");
    // Here nothing could be checked at all, so the code is 3 and not the 1 that stands for
    // problems found.
    QTest::addRow("check-unreadable")
        << QStringList { QStringLiteral("check"), QStringLiteral("/no/such/machine.xml") } << 3
        << QStringList() << QStringList() << QStringLiteral("cannot read the machine file");
    // The shipped examples have to pass their own checker. Only the exit code and an empty stderr
    // are required, so the wording on stdout is free.
    for (const char *machine : { "laptop.xml", "desktop.xml", "server.xml" }) {
        QTest::addRow("check-%s", machine)
            << QStringList { QStringLiteral("check"), example(machine) } << 0 << QStringList()
            << QStringList() << QString();
    }
    // Help as a command.
    QTest::addRow("help-command") << QStringList { QStringLiteral("help") } << 0
                                  << QStringList { QStringLiteral("Commands:"),
                                         QStringLiteral("help [COMMAND]"),
                                         QStringLiteral("mounts [-n] [--raw]") }
                                  << QStringList() << QString();
    QTest::addRow("help-of-a-command")
        << QStringList { QStringLiteral("help"), QStringLiteral("mounts") } << 0
        << QStringList { QStringLiteral(
               "Usage: vorlixctl [--machine FILE] [--verbose] mounts [-n] [--raw]") }
        << QStringList() << QString();
    QTest::addRow("help-of-an-unknown-command")
        << QStringList { QStringLiteral("help"), QStringLiteral("frob") } << 2 << QStringList()
        << QStringList() << QStringLiteral("unknown command frob; try vorlixctl help");

    // A parse error is shown where it is.
    QTest::addRow("query-error-place")
        << args({ QStringLiteral("query"), QStringLiteral("IS Block AND IS Camera") }) << 2
        << QStringList() << QStringList()
        << QStringLiteral("  IS Block AND IS Camera\n           ^ syntax error (character 10)");
    // The text ends where another condition or a closing bracket is due, so there is no character
    // to point at and the message says so in words.
    QTest::addRow("query-error-at-the-end")
        << args({ QStringLiteral("query"), QStringLiteral("[IS Block AND") }) << 2 << QStringList()
        << QStringList() << QStringLiteral("^ syntax error (at the end)");
    // "IS Block" has eight characters, which makes the semicolon the ninth.
    QTest::addRow("query-unrecognised-place")
        << args({ QStringLiteral("query"), QStringLiteral("IS Block;") }) << 2 << QStringList()
        << QStringList() << QStringLiteral("^ unrecognized token ';' (character 9)");

    // The tool tells the mount point after success, which helps when the device was given by a
    // short name and the path was chosen by the machine.
    QTest::addRow("mount-tells-where")
        << args({ QStringLiteral("mount"), QStringLiteral("usb_stick_volume") }) << 0
        << QStringList { QStringLiteral("mount ") + stick + QStringLiteral(": true"),
               QStringLiteral("mounted at /media/user/SANDISK") }
        << QStringList() << QString();
    QTest::addRow("unmount-tells-nothing-more")
        << args({ QStringLiteral("unmount"), QStringLiteral("/home") }) << 0 << QStringList()
        << QStringList { QStringLiteral("mounted at /home") } << QString();

    // Raw properties as columns and values.
    const QString mounts = script("tool-mounts.xml");
    // Three devices, three cases: the computer has neither property and shows just its name, the
    // drive has a serial but no label, and the partition has both. In raw form the blank in the
    // label becomes \x20, so a script can still split the line at blanks.
    QTest::addRow("list-udev-properties")
        << on(mounts,
               { QStringLiteral("list"), QStringLiteral("-o"),
                   QStringLiteral("name,ID_SERIAL,ID_FS_LABEL"), QStringLiteral("--raw") })
        << 0
        << QStringList { QStringLiteral("computer"),
               QStringLiteral("sdb Kingston_DataTraveler_3.0_E0D55EA5"),
               QStringLiteral("sdb1 Kingston_DataTraveler_3.0_E0D55EA5 My\\x20Stick") }
        << QStringList() << QString();
    // Naming GenericInterface in front asks for the raw property explicitly, so the value is 41280
    // and not the converted energy.
    QTest::addRow("list-qualified-raw-property")
        << args({ QStringLiteral("list"), QStringLiteral("--type"), QStringLiteral("Battery"),
               QStringLiteral("-o"), QStringLiteral("name,GenericInterface.currentLevel") })
        << 0 << QStringList { QStringLiteral("BAT0 41280"), QStringLiteral("mouse_battery 55") }
        << QStringList() << QString();
    // Without --raw the label keeps its blank, in contrast to the escaped form in the list row
    // above.
    QTest::addRow("details-udev-property")
        << on(mounts,
               { QStringLiteral("details"), QStringLiteral("sdb1"), QStringLiteral("-p"),
                   QStringLiteral("ID_FS_LABEL") })
        << 0 << QStringList { QStringLiteral("ID_FS_LABEL=My Stick") } << QStringList()
        << QString();
    // The suggestion is drawn from the device's own raw properties, so even a key that no
    // interface defines can be corrected.
    QTest::addRow("details-missing-udev-property")
        << on(mounts,
               { QStringLiteral("details"), QStringLiteral("sdb1"), QStringLiteral("-p"),
                   QStringLiteral("ID_SERIL") })
        << 1 << QStringList() << QStringList()
        << QStringLiteral("has no property ID_SERIL; did you mean ID_SERIAL?");
    // A qualified column is checked for its interface first. The property x is not looked at, and
    // the suggestion concerns the interface name.
    QTest::addRow("list-raw-key-needs-its-interface")
        << args({ QStringLiteral("list"), QStringLiteral("-o"),
               QStringLiteral("GenricInterface.x") })
        << 2 << QStringList() << QStringList()
        << QStringLiteral("unknown interface type GenricInterface in column GenricInterface.x; "
                          "did you mean GenericInterface?");

    // The mount listing: a share's source in the mount table's form, the options a
    // recorded machine carries, unmounted storage left out.
    QTest::addRow("mounts")
        << on(mounts, { QStringLiteral("mounts") }) << 0
        << QStringList { QStringLiteral("TARGET SOURCE FSTYPE OPTIONS UDI"),
               QStringLiteral("/media/user/My Stick /dev/sdb1 exfat "
                              "rw,nosuid,nodev,relatime,uid=1000 /org/vorlix/fakehw/sdb1"),
               QStringLiteral("/mnt/team //files.example.org/team smb3 rw,relatime,vers=3.1.1 "
                              "/org/vorlix/fakehw/team") }
        << QStringList { QStringLiteral(
               "/media/user/backup /dev/sdb2 ext4 /org/vorlix/fakehw/sdb2") }
        << QString();
    // The laptop machine carries no mount options. With blanks simplified, the file system type is
    // therefore followed directly by the UDI. The heading is the absent line, because -n
    // suppresses it.
    QTest::addRow("mounts-from-interfaces")
        << args({ QStringLiteral("mounts"), QStringLiteral("-n") }) << 0
        << QStringList { QStringLiteral("/mnt/media nas.example.org:/export/media nfs "
                                        "/org/vorlix/fakehw/nfs_media"),
               QStringLiteral("/ /dev/nvme0n1p2 ext4 /org/vorlix/fakehw/nvme0n1p2") }
        << QStringList { QStringLiteral("TARGET SOURCE FSTYPE OPTIONS UDI") } << QString();
    // The same mount as in the first of these rows, with the blank in its target escaped so that
    // each field is one word.
    QTest::addRow("mounts-raw") << on(mounts, { QStringLiteral("mounts"), QStringLiteral("--raw") })
                                << 0
                                << QStringList { QStringLiteral(
                                       "/media/user/My\\x20Stick /dev/sdb1 exfat "
                                       "rw,nosuid,nodev,relatime,uid=1000 "
                                       "/org/vorlix/fakehw/sdb1") }
                                << QStringList() << QString();

    // The column names, per interface, with units.
    QTest::addRow("list-columns")
        << args({ QStringLiteral("list"), QStringLiteral("--list-columns") }) << 0
        << QStringList { QStringLiteral("General:"), QStringLiteral("udi text (the device's UDI)"),
               QStringLiteral("mountPoint text (StorageAccess.filePath while mounted, else "
                              "empty)"),
               QStringLiteral("ID_SERIAL, ... text (a raw property in capitals: udev's "
                              "properties on the live machine)"),
               QStringLiteral("StorageVolume:"), QStringLiteral("size integer B"),
               QStringLiteral("usage enumeration UsageType"),
               QStringLiteral("OpticalDisc (and the columns of StorageVolume):"),
               QStringLiteral("capacity integer B"), QStringLiteral("energyRate number W"),
               QStringLiteral("maxSpeed integer MHz"),
               QStringLiteral("supportedMedia flags MediumType") }
        << QStringList() << QString();

    // The quote is not closed on the first line, so the script ends there without any change to
    // the machine.
    QTest::addRow("simulate-unterminated-value")
        << args({ QStringLiteral("simulate"), script("tool-badquote.txt") }) << 2 << QStringList()
        << QStringList() << QStringLiteral("tool-badquote.txt:1: unterminated quote");
}

void TestVorlixctl::commands()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QString, stderrHas);

    // Every row is one fresh process. The checks go from output to exit code, so when a run goes
    // wrong the failure shows the text first, which usually says more than the number.
    const Run result = run(arguments);
    for (const QString &line : std::as_const(present)) {
        // A line has to match as a whole, not in part, once both sides have their blanks
        // simplified. The full output goes into the failure text, as the list alone would not show
        // what was printed instead.
        QVERIFY2(result.lines.contains(line.simplified()),
            qPrintable(QStringLiteral("missing line: ") + line + QStringLiteral("\n")
                + QString::fromUtf8(result.stdoutText)));
    }
    for (const QString &line : std::as_const(absent)) {
        QVERIFY2(!result.lines.contains(line.simplified()), qPrintable(line));
    }
    // An empty expectation is a strict one: any stray warning fails the row. Otherwise a part of
    // the text is enough, so that the rows need not repeat the paths and hints around it.
    if (stderrHas.isEmpty()) {
        QCOMPARE(result.stderrText, QString());
    } else {
        QVERIFY2(result.stderrText.contains(stderrHas), qPrintable(result.stderrText));
    }
    QCOMPARE(result.exitCode, exitCode);
}

void TestVorlixctl::longBadPredicateIsShortened()
{
    // The first part has 13 characters and the filler 99987, which makes the 100000 bytes that the
    // message has to name.
    const QString text = QStringLiteral("IS Block AND ") + QString(99987, QLatin1Char('x'));
    const Run result = run({ QStringLiteral("query"), text });
    QCOMPARE(result.exitCode, 2);
    const qsizetype at
        = result.stderrText.indexOf(QStringLiteral("the predicate does not parse: "));
    // The position is checked before it is used, and the failure text is cut to 2000 characters so
    // that a bad run does not flood the log with the predicate.
    QVERIFY2(at >= 0, qPrintable(result.stderrText.left(2000)));
    // The tool's own message after the library's warnings: the text cut, its size told.
    const QString own = result.stderrText.mid(at);
    QVERIFY2(own.size() < 1200, qPrintable(own.left(2000)));
    QVERIFY(own.contains(QStringLiteral("(shortened from 100000 bytes)")));
}

void TestVorlixctl::exactOutput_data()
{
    // In contrast to commands(), these rows give the complete output in its order, always for the
    // laptop machine. An extra line, a lost one or a changed order fails.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");

    QTest::addRow("list-type") << QStringList { QStringLiteral("list"), QStringLiteral("--type"),
        QStringLiteral("Battery") }
                               << udis({ "BAT0", "mouse_battery" });
    QTest::addRow("list-parent") << QStringList { QStringLiteral("list"),
        QStringLiteral("--parent"), prefix + QStringLiteral("nvme0n1") }
                                 << udis({ "nvme0n1p1", "nvme0n1p2", "nvme0n1p3", "nvme0n1p4" });
    // Compared with the row above, nvme0n1p4 drops out: it is a child of the disk but offers no
    // StorageAccess. Both conditions have to hold for a device to be listed.
    QTest::addRow("list-type-and-parent") << QStringList { QStringLiteral("list"),
        QStringLiteral("--type"), QStringLiteral("StorageAccess"), QStringLiteral("--parent"),
        prefix + QStringLiteral("nvme0n1") }
                                          << udis({ "nvme0n1p1", "nvme0n1p2", "nvme0n1p3" });
    QTest::addRow("query-interface")
        << QStringList { QStringLiteral("query"), QStringLiteral("IS NetworkShare") }
        << udis({ "nfs_media", "smb_projects" });
    // The optical drive is matched by a StorageDrive property, so predicates see the properties
    // that an interface inherits as well.
    QTest::addRow("query-property") << QStringList { QStringLiteral("query"),
        QStringLiteral("[IS StorageDrive AND StorageDrive.removable == true]") }
                                    << udis({ "dvd_writer", "usb_stick" });
    // The list-columns row shows that nvme0n1 and nvme0n1p4 offer StorageVolume too. They are left
    // out here because their usage is not FileSystem, so the comparison is tested and not just the
    // interface.
    QTest::addRow("query-enum") << QStringList {
        QStringLiteral("query"), QStringLiteral("StorageVolume.usage == 'FileSystem'")
    } << udis({ "dvd_disc", "nvme0n1p1", "nvme0n1p2", "nvme0n1p3", "usb_stick_volume" });
    // The & operator asks whether the flag is among those set. With == the value would have to
    // equal the complete set of media types.
    QTest::addRow("query-flags") << QStringList { QStringLiteral("query"),
        QStringLiteral("OpticalDrive.supportedMedia & 'Dvdplusdl'") }
                                 << udis({ "dvd_writer" });
    QTest::addRow("query-parent") << QStringList { QStringLiteral("query"),
        QStringLiteral("--parent"), prefix + QStringLiteral("nvme0n1"),
        QStringLiteral("StorageAccess.accessible == true") }
                                  << udis({ "nvme0n1p1", "nvme0n1p2", "nvme0n1p3" });
    // Sizes are shown in powers of 1024 with one decimal: 272629760 bytes are exactly 260M, and
    // 875829583872 bytes are 815.68 and so 815.7G. The disk itself has no file system type, hence
    // its line ends after the size.
    QTest::addRow("list-columns") << QStringList { QStringLiteral("list"), QStringLiteral("--type"),
        QStringLiteral("StorageVolume"), QStringLiteral("-o"), QStringLiteral("name,size,fsType") }
                                  << QStringList { QStringLiteral("NAME SIZE FSTYPE"),
                                         QStringLiteral("dvd_disc 4.4G udf"),
                                         QStringLiteral("nvme0n1 931.5G"),
                                         QStringLiteral("nvme0n1p1 260M vfat"),
                                         QStringLiteral("nvme0n1p2 100G ext4"),
                                         QStringLiteral("nvme0n1p3 815.7G ext4"),
                                         QStringLiteral("nvme0n1p4 15.6G swap"),
                                         QStringLiteral("usb_stick_volume 57.3G vfat") };
    // The same partitions as above with plain byte counts and without the heading line, the form
    // meant for calculations.
    QTest::addRow("list-bytes-no-headings")
        << QStringList { QStringLiteral("list"), QStringLiteral("--parent"),
               QStringLiteral("nvme0n1"), QStringLiteral("-o"), QStringLiteral("size"),
               QStringLiteral("--bytes"), QStringLiteral("-n") }
        << QStringList { QStringLiteral("272629760"), QStringLiteral("107374182400"),
               QStringLiteral("875829583872"), QStringLiteral("16727932928") };
    // Free space of the mounted file systems, as lsblk's FSSIZE, FSAVAIL and FSUSE%.
    QTest::addRow("list-free-space")
        << QStringList { QStringLiteral("list"), QStringLiteral("--type"),
               QStringLiteral("StorageAccess"), QStringLiteral("-o"),
               QStringLiteral("name,fsSize,fsAvail,fsUse%") }
        << QStringList { QStringLiteral("NAME FSSIZE FSAVAIL FSUSE%"), QStringLiteral("dvd_disc"),
               QStringLiteral("nfs_media 3.6T 1T 73%"), QStringLiteral("nvme0n1p1 260M 220M 15%"),
               QStringLiteral("nvme0n1p2 97.9G 35G 59%"),
               QStringLiteral("nvme0n1p3 815.7G 343.2G 53%"), QStringLiteral("smb_projects"),
               QStringLiteral("usb_stick_volume") };
    // The fourth partition offers no StorageAccess, so its line is empty but still there: the
    // number of lines equals the number of devices. This empty string is in addition to the one
    // that exactOutput() appends.
    QTest::addRow("list-free-space-bytes")
        << QStringList { QStringLiteral("list"), QStringLiteral("--parent"),
               QStringLiteral("nvme0n1"), QStringLiteral("-o"), QStringLiteral("fsSize,fsAvail"),
               QStringLiteral("--bytes"), QStringLiteral("-n") }
        << QStringList { QStringLiteral("272629760 230686720"),
               QStringLiteral("105089261568 37580963840"),
               QStringLiteral("875829231616 368547758080"), QString() };
    // Plain numbers, one space between fields, blanks inside a value escaped.
    QTest::addRow("list-raw") << QStringList { QStringLiteral("list"), QStringLiteral("--type"),
        QStringLiteral("Battery"), QStringLiteral("-o"),
        QStringLiteral("name,chargePercent,energy,timeToEmpty,product"), QStringLiteral("--raw") }
                              << QStringList { QStringLiteral("BAT0 78 41.28 17691 5B10W51867"),
                                     QStringLiteral("mouse_battery 55 0 0 MX\\x20Anywhere\\x203") };
    // 17691 seconds are 4 hours, 54 minutes and 51 seconds, shown rounded to the minute as 4h
    // 55min. The mouse battery has no rate on record and gives 0s, without a division by zero
    // showing up.
    QTest::addRow("query-columns")
        << QStringList { QStringLiteral("query"), QStringLiteral("IS Battery"),
               QStringLiteral("-o"), QStringLiteral("name,chargeState,energyRate,timeToEmpty") }
        << QStringList { QStringLiteral("NAME CHARGESTATE ENERGYRATE TIMETOEMPTY"),
               QStringLiteral("BAT0 Discharging 8.4 W 4h 55min"),
               QStringLiteral("mouse_battery Discharging 0 W 0s") };
    QTest::addRow("details-duration") << QStringList { QStringLiteral("details"),
        QStringLiteral("BAT0"), QStringLiteral("-p"), QStringLiteral("timeToEmpty"),
        QStringLiteral("--value") } << QStringList { QStringLiteral("4h 55min") };
    // One of the two names is qualified and one is not; each is printed as it was given, in the
    // order asked for.
    QTest::addRow("details-speed") << QStringList { QStringLiteral("details"),
        QStringLiteral("cpu2"), QStringLiteral("-p"), QStringLiteral("maxSpeed,Processor.number") }
                                   << QStringList { QStringLiteral("maxSpeed=3900 MHz"),
                                          QStringLiteral("Processor.number=2") };
}

void TestVorlixctl::exactOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);

    const Run result
        = run(QStringList { QStringLiteral("--machine"), example("laptop.xml") } + arguments);
    // Stderr is compared first, so that an unexpected warning is shown in the failure instead of a
    // bare difference in the lists.
    QCOMPARE(result.stderrText, QString());
    QCOMPARE(result.exitCode, 0);
    // The appended empty string stands for the end of the last line. It also requires that the
    // output ends in exactly one newline.
    QCOMPARE(result.lines, lines + QStringList { QString() });
}

void TestVorlixctl::json_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QStringList>("arguments");
    // Each row picks one value by its path, as jsonAt() reads it, so the rows stay valid when
    // other keys are added to the document.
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
    // A second element would mean that some device was not attached to its parent. Undefined here
    // proves that the computer is the only root.
    QTest::addRow("tree-one-root") << laptop << tree << "devices/1"
                                   << "(undefined)";
    // The indexes follow the order in which the tree lists its devices, so adding a device to the
    // example can shift them.
    QTest::addRow("tree-grandchild") << laptop << tree << "devices/0/children/10/children/1/udi"
                                     << prefix + QLatin1String("nvme0n1p2");

    auto details = [](const char *name) {
        return QStringList { QStringLiteral("details"), prefix + QLatin1String(name),
            QStringLiteral("--json") };
    };
    QTest::addRow("details-enum") << laptop << details("BAT0")
                                  << "device/properties/Battery/chargeState"
                                  << "Discharging";
    // The number comes without the percent sign that the text output adds. It fits the raw levels,
    // as 41280 of 52700 is 78.3 percent.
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
    // The drive does have a bus, but that belongs to StorageDrive. In JSON each property stands
    // once, under the interface that declares it, so it must not be repeated under OpticalDrive.
    QTest::addRow("details-inherited-left-to-base")
        << laptop << details("dvd_writer") << "device/properties/OpticalDrive/bus"
        << "(undefined)";
    QTest::addRow("details-date") << laptop << details("usb_stick")
                                  << "device/properties/StorageDrive/timeDetected"
                                  << "2024-05-14T09:30:12";
    // A date that is not set becomes null. The key stays, so a reader can tell an unknown time
    // from a property that does not exist.
    QTest::addRow("details-invalid-date")
        << laptop << details("nvme0n1") << "device/properties/StorageDrive/timeMediaDetected"
        << "(null)";
    // The size does not fit into 32 bits, and it has to come out digit by digit, not shortened or
    // with an exponent.
    QTest::addRow("details-big-size")
        << example("desktop.xml") << details("sdb") << "device/properties/StorageDrive/size"
        << "4000787030016";
    QTest::addRow("details-url") << example("server.xml") << details("cifs_scans")
                                 << "device/properties/NetworkShare/url"
                                 << "smb://printer.example.org/scans";

    const QStringList query { QStringLiteral("query"), QStringLiteral("--json"),
        QStringLiteral("[IS Battery AND Battery.type == 'UpsBattery']") };
    // The predicate is handed back unchanged, so stored results say which query they belong to.
    QTest::addRow("query-predicate") << example("server.xml") << query << "predicate"
                                     << "[IS Battery AND Battery.type == 'UpsBattery']";
    QTest::addRow("query-devices")
        << example("server.xml") << query << "devices/0/udi" << prefix + QLatin1String("ups");
    // In JSON a size is the full number of bytes even without --bytes, where the text output would
    // show 931.5G.
    QTest::addRow("list-column-number")
        << laptop
        << QStringList { QStringLiteral("list"), QStringLiteral("-o"), QStringLiteral("name,size"),
               QStringLiteral("--json") }
        << "devices/12/size"
        << "1000204886016";
    // Device 0 is a battery and has no size. The column is still there with null, so all the
    // objects of one listing have the same keys.
    QTest::addRow("list-column-missing-interface")
        << laptop
        << QStringList { QStringLiteral("list"), QStringLiteral("-o"), QStringLiteral("name,size"),
               QStringLiteral("--json") }
        << "devices/0/size"
        << "(null)";
    // --output-all: the listed type's columns and the mount point, no other type's.
    const QStringList allOfBatteries { QStringLiteral("list"), QStringLiteral("--type"),
        QStringLiteral("Battery"), QStringLiteral("--output-all"), QStringLiteral("--json") };
    QTest::addRow("output-all-type-property") << laptop << allOfBatteries << "devices/0/chargeState"
                                              << "Discharging";
    QTest::addRow("output-all-general-field") << laptop << allOfBatteries << "devices/1/name"
                                              << "mouse_battery";
    // The mount point belongs to the output even for batteries, where it has no value, so null is
    // expected here and undefined in the next row.
    QTest::addRow("output-all-mount-point") << laptop << allOfBatteries << "devices/0/mountPoint"
                                            << "(null)";
    QTest::addRow("output-all-no-other-type") << laptop << allOfBatteries << "devices/0/fsType"
                                              << "(undefined)";
    const QStringList allOfDiscs { QStringLiteral("query"), QStringLiteral("IS OpticalDisc"),
        QStringLiteral("--output-all"), QStringLiteral("--json") };
    // No type is given as an option; the tool takes it from the predicate. The next row shows that
    // properties inherited from StorageVolume are included.
    QTest::addRow("output-all-predicate-type") << laptop << allOfDiscs << "devices/0/discType"
                                               << "DvdPlusRecordable";
    QTest::addRow("output-all-inherited") << laptop << allOfDiscs << "devices/0/fsType"
                                          << "udf";
    // Without a type there is nothing to narrow the columns down to, so --output-all gives those
    // of all interfaces, the battery's among them.
    QTest::addRow("output-all-no-type-has-all")
        << laptop
        << QStringList { QStringLiteral("list"), QStringLiteral("--output-all"),
               QStringLiteral("--json") }
        << "devices/0/chargePercent"
        << "78";
    const QStringList columnList { QStringLiteral("list"), QStringLiteral("--list-columns"),
        QStringLiteral("--json") };
    QTest::addRow("column-list-first") << laptop << columnList << "columns/0/name"
                                       << "udi";
    QTest::addRow("column-list-general-has-no-interface")
        << laptop << columnList << "columns/0/interface"
        << "(null)";
    // The source of a share is given in the mount table's form with slashes, not as the URL that
    // the interface reports.
    QTest::addRow("mounts-json-source")
        << script("tool-mounts.xml")
        << QStringList { QStringLiteral("mounts"), QStringLiteral("--json") } << "mounts/1/source"
        << "//files.example.org/team";
    QTest::addRow("mounts-json-options")
        << script("tool-mounts.xml")
        << QStringList { QStringLiteral("mounts"), QStringLiteral("--json") } << "mounts/0/options"
        << "rw,nosuid,nodev,relatime,uid=1000";
    const QString names = script("tool-names.xml");
    // JSON has no way to write a number that is not finite, so both NaN and infinity have to
    // become null for the document to stay valid.
    QTest::addRow("nan-is-null") << names << details("BAT1") << "device/properties/Battery/energy"
                                 << "(null)";
    QTest::addRow("infinity-is-null")
        << names << details("BAT1") << "device/properties/Battery/temperature"
        << "(null)";
    // JSON is read by programs, so the text has to survive unchanged once it is decoded. The
    // escapes that deviceTextsEscaped() demands apply to output for a terminal only; here they
    // would damage the data.
    QTest::addRow("control-characters-kept") << names << details("evil") << "device/product"
                                             << QString::fromUtf8("red\u009b31m\u202etxt\tx");
}

void TestVorlixctl::json()
{
    QFETCH(QString, machine);
    QFETCH(QStringList, arguments);
    QFETCH(QString, path);
    QFETCH(QString, value);

    const Run result = run(QStringList { QStringLiteral("--machine"), machine } + arguments);
    // Stderr is not compared in this test. What counts is that stdout alone is one valid document,
    // so any message printed between would make the parsing below fail.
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
    // The laptop has a camera and the server has none, which is how the two runs tell which
    // machine was really loaded.
    QCOMPARE(result.lines, udis({ "camera" }) + QStringList { QString() });

    // --machine wins over the environment.
    const Run overridden
        = run({ QStringLiteral("--machine"), example("server.xml"), QStringLiteral("list"),
                  QStringLiteral("--type"), QStringLiteral("Camera") },
            example("laptop.xml"));
    QCOMPARE(overridden.exitCode, 0);
    // Just the empty string that run() gives for no output. An entry here would mean that the
    // environment had been preferred.
    QCOMPARE(overridden.lines, QStringList { QString() });
}

void TestVorlixctl::debugChatterOnlyWhenVerbose()
{
    const QStringList tree { QStringLiteral("--machine"), example("laptop.xml"),
        QStringLiteral("tree") };
    // run() has removed the logging rules from the environment, so a silent stderr shows the
    // tool's own default and not a setting of the shell.
    QCOMPARE(run(tree).stderrText, QString());
    const Run verbose = run(tree + QStringList { QStringLiteral("--verbose") });
    QCOMPARE(verbose.exitCode, 0);
    QVERIFY2(verbose.stderrText.contains(QLatin1String("Parsing fake computer XML")),
        qPrintable(verbose.stderrText));
}

void TestVorlixctl::debugOutput()
{
    const QStringList tree { QStringLiteral("--machine"), example("laptop.xml"),
        QStringLiteral("tree"), QStringLiteral("--debug") };
    // With --debug the library's debug text is let through, as with --verbose in the test above.
    const Run fake = run(tree);
    QCOMPARE(fake.exitCode, 0);
    QVERIFY2(fake.stderrText.contains(QLatin1String("Parsing fake computer XML")),
        qPrintable(fake.stderrText));
    // The reader's own warning is said by the tool with the parser's place, unless asked for.
    const QStringList broken { QStringLiteral("--machine"), script("tool-notwellformed.xml"),
        QStringLiteral("list") };
    // Without --verbose the raw warning of the XML reader is held back, since the tool reports the
    // same error itself with file, line and column.
    QVERIFY(!run(broken).stderrText.contains(QLatin1String("QDomDocument")));
    QVERIFY(run(broken + QStringList { QStringLiteral("--verbose") })
                .stderrText.contains(QLatin1String("QDomDocument")));
#ifdef VORLIX_LIVE_BACKEND
    // The live backend tells where its events come from.
    const Run quiet = run({ QStringLiteral("list") });
    QCOMPARE(quiet.exitCode, 0);
    QVERIFY2(!quiet.stderrText.contains(QLatin1String("device events from")),
        qPrintable(quiet.stderrText));
    const Run live = run({ QStringLiteral("list"), QStringLiteral("--debug") });
    QCOMPARE(live.exitCode, 0);
    QVERIFY2(
        live.stderrText.contains(QLatin1String("device events from")), qPrintable(live.stderrText));
    // Mounted storage of the live machine is listed from the kernel's table.
    const Run mounts = run({ QStringLiteral("mounts"), QStringLiteral("--json") });
    QCOMPARE(mounts.exitCode, 0);
    // Only the type is checked, because a machine may have no mounted storage to list. An array,
    // even an empty one, is what readers of the document rely on.
    QVERIFY(QJsonDocument::fromJson(mounts.stdoutText)
                .object()
                .value(QLatin1String("mounts"))
                .isArray());
#endif
}

void TestVorlixctl::simulateFromStandardInput()
{
    const QString disc = prefix + QStringLiteral("dvd_disc");
    const Run result = run({ QStringLiteral("--machine"), example("laptop.xml"),
                               QStringLiteral("simulate"), QStringLiteral("-") },
        QString(),
        "# comment\n\nmount " + disc.toUtf8() + "\nset " + disc.toUtf8() + " label ''\nset "
            + disc.toUtf8() + " 'bad\n");
    // The bad last line decides the exit code, but the commands before it have been carried out
    // and their output is there.
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.lines.contains(QStringLiteral("[3] mount ") + disc));
    QVERIFY(result.lines.contains(QStringLiteral("-> true")));
    // An empty value in quotes sets the label to an empty text. That is a modification, not a
    // removal, so the signal must say PropertyModified.
    QVERIFY(result.lines.contains(disc
        + QStringLiteral(" GenericInterface.propertyChanged({label: "
                         "PropertyModified})")));
    QVERIFY2(result.stderrText.contains(QLatin1String("<stdin>:5: unterminated quote")),
        qPrintable(result.stderrText));
}

void TestVorlixctl::withoutMachine()
{
    const Run result = run({ QStringLiteral("list") });
#ifdef VORLIX_LIVE_BACKEND
    // The live machine: at least the computer itself.
    QCOMPARE(result.exitCode, 0);
    // More than one element means at least one line of output, because run() always leaves an
    // empty string at the end.
    QVERIFY2(result.lines.size() > 1, result.stdoutText.constData());
#else
    QCOMPARE(result.exitCode, 3);
    QVERIFY2(result.stderrText.contains(QLatin1String("no backend is configured: this build has "
                                                      "no live backend")),
        qPrintable(result.stderrText));
#endif
    // An empty VORLIX_FAKEHW keeps the live machine out, whatever the build.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // run() cannot do this, as it leaves the variable out when the machine is empty. Here the
    // variable has to exist with no content.
    environment.insert(QStringLiteral("VORLIX_FAKEHW"), QString());
    process.setProcessEnvironment(environment);
    // The monitor command would otherwise keep running, so the fact that it ends at once with 3
    // shows that no machine was opened.
    process.start(QStringLiteral(VORLIXCTL_PATH), { QStringLiteral("monitor") });
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 3);
    QVERIFY(process.readAllStandardError().contains("VORLIX_FAKEHW is empty"));
}

void TestVorlixctl::machineFromStandardInput()
{
    QFile file(example("laptop.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray laptop = file.readAll();
    // A dash as the machine file stands for standard input. The result has to equal that of the
    // list-type row, which reads the same machine from disk.
    const Run result
        = run({ QStringLiteral("--machine"), QStringLiteral("-"), QStringLiteral("list"),
                  QStringLiteral("--type"), QStringLiteral("Battery") },
            QString(), laptop);
    QCOMPARE(result.stderrText, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.lines, udis({ "BAT0", "mouse_battery" }) + QStringList { QString() });

    const Run broken
        = run({ QStringLiteral("--machine"), QStringLiteral("-"), QStringLiteral("tree") },
            QString(), "<machine>\n<device udi='x'>\n");
    QCOMPARE(broken.exitCode, 3);
    QVERIFY2(broken.stderrText.contains(QLatin1String("<stdin>:3:0: the machine file is not "
                                                      "well-formed XML")),
        qPrintable(broken.stderrText));

    // The machine and the script would have to share one stream. The tool refuses this as wrong
    // usage with 2 instead of reading one of them as empty.
    const Run both = run({ QStringLiteral("--machine"), QStringLiteral("-"),
                             QStringLiteral("simulate"), QStringLiteral("-") },
        QString(), laptop);
    QCOMPARE(both.exitCode, 2);
    QVERIFY2(both.stderrText.contains(QLatin1String("standard input cannot hold both")),
        qPrintable(both.stderrText));
}

void TestVorlixctl::compactJson()
{
    // The three commands build documents of different shapes: nested, flat and a single device.
    // Each has to fit on one line.
    for (const char *command : { "tree", "list", "details" }) {
        QStringList arguments { QStringLiteral("--machine"), example("laptop.xml"),
            QLatin1String(command), QStringLiteral("--json"), QStringLiteral("--compact") };
        // Only details needs a device; the other two would treat the name as an argument too many
        // or ignore it.
        if (qstrcmp(command, "details") == 0) {
            arguments.append(QStringLiteral("dvd_writer"));
        }
        const Run result = run(arguments);
        QCOMPARE(result.exitCode, 0);
        // Exactly one newline, and it is the last byte. A newline inside a value does not count,
        // since JSON writes it as an escape.
        QCOMPARE(result.stdoutText.count('\n'), 1);
        QVERIFY(result.stdoutText.endsWith('\n'));
        QJsonParseError error;
        QJsonDocument::fromJson(result.stdoutText, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    }
}

// A device text never reaches the terminal with a character that could act on it.
void TestVorlixctl::deviceTextsEscaped()
{
    const QString names = script("tool-names.xml");
    // Four ways by which a device text reaches the output: the tree's labels, the full details,
    // table columns and a single property. Each has to escape on its own account.
    const QList<QStringList> commands {
        { QStringLiteral("tree") },
        { QStringLiteral("details"), QStringLiteral("evil") },
        { QStringLiteral("list"), QStringLiteral("-o"), QStringLiteral("name,vendor,product") },
        { QStringLiteral("details"), QStringLiteral("evil"), QStringLiteral("-p"),
            QStringLiteral("vendor") },
    };
    for (const QStringList &command : commands) {
        const Run result = run(QStringList { QStringLiteral("--machine"), names } + command);
        QCOMPARE(result.exitCode, 0);
        const QString text = QString::fromUtf8(result.stdoutText);
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // Unwanted are the control characters below 0x20 except the newline that ends a line,
            // those from 0x7f to 0x9f, which include the one-character start of a terminal
            // sequence, and the marks from 0x202a to 0x202e, which change the direction of
            // writing.
            const bool unsafe = (u < 0x20 && u != u'\n') || (u >= 0x7f && u <= 0x9f)
                || (u >= 0x202a && u <= 0x202e);
            QVERIFY2(!unsafe,
                qPrintable(command.join(QLatin1Char(' ')) + QStringLiteral(": ")
                    + QString::number(u, 16)));
        }
        QVERIFY2(text.contains(QLatin1String("red\\x9b31m\\u202etxt\\x09x"))
                || text.contains(QLatin1String("line\\x0abreak")),
            qPrintable(text));
    }
}

void TestVorlixctl::deepChains()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // Writes a machine of the given length in which each device is the parent of the next: d0 has
    // no parent, d1 names d0, and so on. The files live in the temporary directory and go away
    // with it at the end of the test.
    auto chain = [&](int length) {
        const QString path = directory.filePath(QStringLiteral("chain%1.xml").arg(length));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return QString();
        }
        file.write("<machine>\n");
        for (int i = 0; i < length; ++i) {
            file.write(QStringLiteral("<device udi=\"%1d%2\">").arg(prefix).arg(i).toUtf8());
            if (i > 0) {
                file.write(QStringLiteral("<property key=\"parent\">%1d%2</property>")
                               .arg(prefix)
                               .arg(i - 1)
                               .toUtf8());
            }
            file.write("<property key=\"name\">n</property></device>\n");
        }
        file.write("</machine>\n");
        return path;
    };
    // A recursive walk overflows the stack on this chain.
    const Run text = run({ QStringLiteral("--machine"), chain(15000), QStringLiteral("tree") });
    QCOMPARE(text.exitCode, 0);
    // One line for each of the 15000 devices and the empty string after the last newline.
    QCOMPARE(text.lines.size(), 15001);
    // The first line is d0, so index 14999 is the deepest device. Its depth is written as a number
    // in brackets, where spelling out the indent would take thousands of characters on the line.
    QCOMPARE(text.lines.at(14999),
        QStringLiteral("[14999] └─ ") + prefix + QStringLiteral("d14999 \"n\""));
    QVERIFY(text.lines.at(14999).size() < 400);

    // Building the nested document in memory copies it once per level.
    const Run json = run({ QStringLiteral("--machine"), chain(5000), QStringLiteral("tree"),
        QStringLiteral("--json"), QStringLiteral("--compact") });
    QCOMPARE(json.exitCode, 0);
    // Each device has its array of children, so there are as many as devices. The deepest one's is
    // empty and is counted in both lines, here and below.
    QCOMPARE(json.stdoutText.count("\"children\":["), 5000);
    QCOMPARE(json.stdoutText.count("\"children\":[]"), 1);
    // The last bytes belong to d0, the first device: its remaining keys follow after all its
    // descendants have been written. Then come the end of d0, of the device list and of the
    // document. This shows that the output was closed properly on every level on the way back.
    QVERIFY(json.stdoutText.endsWith("\"valid\":true,\"vendor\":\"\"}]}\n"));
}

void TestVorlixctl::simulateJsonLines()
{
    const QString battery = prefix + QStringLiteral("BAT0");
    // The script addresses its devices in different ways, by short name and by device node. The
    // events below have to carry the full UDI all the same.
    const Run result = run(
        { QStringLiteral("--machine"), example("laptop.xml"), QStringLiteral("simulate"),
            QStringLiteral("--json"), QStringLiteral("-") },
        QString(), "charge-state BAT0 charging\nunplug /dev/nvme0n1p1\nset usb_stick label x\n");
    QCOMPARE(result.stderrText, QString());
    QCOMPARE(result.exitCode, 0);
    QList<QJsonObject> objects;
    // With --json the output is a sequence of objects, one on each line, and not one document.
    // Each line is therefore parsed alone, and the empty rest after the last newline is skipped.
    const QList<QByteArray> lines = result.stdoutText.split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty()) {
            continue;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
        objects.append(document.object());
    }
    // Compares parsed objects, so blanks and the order of keys do not matter, but the set of keys
    // and all values do: a key added to the output makes the comparison fail. Text that does not
    // parse becomes an empty object, which is not found among the tool's lines.
    auto has = [&](const QByteArray &json) {
        const QJsonObject wanted = QJsonDocument::fromJson(json).object();
        return objects.contains(wanted);
    };
    // The command is echoed as written, with the short name. Resolved names appear only in the
    // events.
    QVERIFY(has("{\"line\": 1, \"command\": \"charge-state BAT0 charging\"}"));
    QVERIFY(has(("{\"udi\": \"" + battery.toUtf8()
        + "\", \"interface\": \"Battery\", \"signal\": \"chargeStateChanged\", \"arguments\": "
          "[\"Charging\", \""
        + battery.toUtf8() + "\"]}")));
    QVERIFY(has(("{\"udi\": \"" + prefix.toUtf8()
        + "nvme0n1p1\", \"interface\": \"DeviceNotifier\", \"signal\": \"deviceRemoved\", "
          "\"arguments\": [\""
        + prefix.toUtf8() + "nvme0n1p1\"]}")));
    // The stick had no label of its own before, so setting one is reported as PropertyAdded.
    QVERIFY(has(("{\"udi\": \"" + prefix.toUtf8()
        + "usb_stick\", \"interface\": \"GenericInterface\", \"signal\": \"propertyChanged\", "
          "\"arguments\": [{\"label\": \"PropertyAdded\"}]}")));
    QVERIFY(has("{\"line\": 3, \"result\": true}"));
}

void TestVorlixctl::monitorUntilInterrupted()
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The process is built by hand because run() waits for the end, and this command ends only
    // when it is told to.
    environment.remove(QStringLiteral("VORLIX_FAKEHW"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VORLIXCTL_PATH),
        { QStringLiteral("--machine"), example("laptop.xml"), QStringLiteral("monitor"),
            QStringLiteral("--json") });
    QVERIFY(process.waitForStarted());
    // Still running after a while: it waits for notifications, it does not end by itself.
    QVERIFY(!process.waitForFinished(500));
    // The signal may be sent only now: the wait above has shown that the process is up and
    // running, not still starting.
    process.terminate(); // SIGTERM, as an interrupt
    QVERIFY(process.waitForFinished(10000));
    // A process killed by the signal would be reported as a crash. A normal exit with 0 shows that
    // the tool handles the signal and ends in an orderly way.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // Nothing happened on the machine, so nothing may have been printed, not even a message about
    // the interruption.
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(process.readAllStandardError(), QByteArray());
}

// A machine file the tool wrote has no problem, however many udev properties and sysfs
// attributes it carries under their own names.
void TestVorlixctl::recordsCheckClean_data()
{
    QTest::addColumn<QStringList>("recordArguments");
    for (const char *machine : { "laptop.xml", "desktop.xml", "server.xml" }) {
        QTest::addRow("%s", machine) << QStringList { QStringLiteral("record"),
            QStringLiteral("--machine"), example(machine) };
    }
#ifdef VORLIX_LIVE_BACKEND
    // The rows come from the directories found, so a new recorded tree is tested without a change
    // here. The list is read while the table is filled, and each directory gives one row named
    // after it.
    const QStringList trees = QDir(script("sysfs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &tree : trees) {
        QTest::addRow("sysfs-%s", qPrintable(tree)) << QStringList { QStringLiteral("record"),
            QStringLiteral("--sysfs-root"), script("sysfs/") + tree };
    }
    // Records the computer that runs the test. Its content is not known beforehand, which is why
    // the test asks for a record without problems and compares no text.
    QTest::addRow("this-machine-all")
        << QStringList { QStringLiteral("record"), QStringLiteral("--all") };
#endif
}

void TestVorlixctl::recordsCheckClean()
{
    QFETCH(QStringList, recordArguments);
    // The record goes to stdout, and its bytes are passed on as they are, so the check reads just
    // what a user would have stored in a file.
    const Run record = run(recordArguments);
    QCOMPARE(record.exitCode, 0);
    const Run check
        = run({ QStringLiteral("check"), QStringLiteral("-") }, QString(), record.stdoutText);
    // On failure the text shown is that of the check, which names each problem with its line in
    // the record.
    QVERIFY2(check.exitCode == 0, qPrintable(QString::fromUtf8(check.stdoutText)));
    // There is always a first line, even without output, as run() splits the text into at least
    // one string. The message names <stdin>, because the record never was a file.
    QVERIFY(check.lines.first().startsWith(QLatin1String("<stdin>: no problems")));
}

// Only a QCoreApplication is needed, which is enough for QProcess to work and lets the test run
// without a display.
QTEST_GUILESS_MAIN(TestVorlixctl)
#include "tst_vorlixctl.moc"
