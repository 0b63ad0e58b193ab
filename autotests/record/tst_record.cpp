/*
 * Runs the record command and the recorder library over fake machine files, generated sysfs trees
 * and the running machine, and checks that the library gives the same answers from the recorded
 * file as from the source. Command tests either call the command's entry function in this process
 * with string streams or start the built tool, where the real standard output, exit status or a
 * possible hang matters. Replay tests choose a machine first and then ask in a new thread, because
 * a thread's registry settles on its machine at the first question. The written files share one
 * temporary directory, and a warning while reading them fails the test through the pattern set in
 * init().
 */
#include "answers.h"
#include "devicerecorder_p.h"
#include "replay.h"
#include "record.h"
#include "sysfstrees.h"

#include <Vorlix/Battery>
#include <Vorlix/Device>
#include <Vorlix/GenericInterface>
#include <Vorlix/NetworkShare>
#include <Vorlix/OpticalDisc>
#include <Vorlix/Processor>
#include <Vorlix/StorageAccess>
#include <Vorlix/StorageDrive>
#include <Vorlix/StorageVolume>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>
#if VORLIX_BACKEND_UDEV
#include <Vorlix/private/udev/udevbackend.h>
#endif

#include "testhelpers.h"

#include <QDomDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// A macro rather than a constant because it is pasted between string literals, as in P
// "/usb_stick_volume", and only adjacent literals are joined at compile time. It is defined after
// the headers above, where a one-letter macro would replace every use of that token.
#define P VORLIX_FAKE_UDI_PREFIX

using Build = std::function<void(const QString &)>;

namespace
{
struct Outcome
{
    // Starts at a value that no row expects; the rows ask for 0, 2 or 3.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the command inside this process. Both streams write straight into the strings of the
// outcome, so the text is complete when run() returns and nothing has to be flushed.
Outcome record(const QStringList &arguments)
{
    Outcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.exitCode = Vorlix::Record::run(arguments, out, err);
    return outcome;
}

// The number of devices of a machine file, read the way the library reads it; the test
// fails on any warning (init()).
qsizetype deviceCount(const QString &path)
{
    // The path is handed over directly, so counting needs neither VORLIX_FAKEHW nor a new thread,
    // unlike replay().
    Vorlix::Backends::Fake::FakeManager manager(nullptr, path);
    return manager.allDevices().size();
}

// Returns the path even when writing failed, so the call can be nested in deviceCount(). A failure
// is not lost: its warning matches the pattern set in init() and fails the test. The file is
// closed, and so flushed, by the destructor before the caller can read it.
QString writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qWarning("cannot write %s", qPrintable(path));
    }
    return path;
}
}

// QtTest pairs the slots by name: a slot ending in _data fills the table for the slot without that
// ending, which then runs once per row, with init() called before each run.
class TestRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void arguments_data();
    void arguments();
    void toolWritesToStandardOutput();

    void replaysFakeMachines_data();
    void replaysFakeMachines();
    void replaysEveryWord();
    void hostileTexts_data();
    void hostileTexts();
    void redactsRealisticMachine();
    void redactsLiveMachine_data();
    void redactsLiveMachine();
    void recordsSyntheticTrees_data();
    void recordsSyntheticTrees();
    void replaysLiveMachines_data();
    void replaysLiveMachines();

private:
    // Lives as long as the test object and removes its files with it. Rows reuse names such as
    // replay.xml; opening with WriteOnly truncates what an earlier row left, so no old content
    // trails a shorter record.
    QTemporaryDir m_dir;
};

void TestRecord::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Has to run before every row, because QtTest forgets these patterns when a test function ends.
// The negative lookahead matches any message that does not begin with the excused words: "cannot
// write x" fails the test, "QObject::connect: No such signal y" does not.
void TestRecord::init()
{
    // A recorded file must read without a single warning; the debug line of the reader is
    // fine. Storage access and optical frontends warn about the few relay signals that fake
    // interfaces leave undeclared, whatever machine they run on; that is no fault of a file.
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("^(?!QObject::connect: No such signal )")));
}

// The out and err columns hold a fragment that the stream must contain; an empty one means that
// the stream must stay empty. Exit code 0 goes with the help, 2 with arguments that are refused
// and 3 with a machine file that cannot be read.
void TestRecord::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addRow("help") << QStringList { QStringLiteral("--help") } << 0
                          << QStringLiteral("Usage: vorlixctl record") << QString();
    QTest::addRow("short help") << QStringList { QStringLiteral("-h") } << 0
                                << QStringLiteral("--sysfs-root DIR") << QString();
    QTest::addRow("unknown option") << QStringList { QStringLiteral("--verbose") } << 2 << QString()
                                    << QStringLiteral("Unknown option 'verbose'");
    QTest::addRow("stray argument") << QStringList { QStringLiteral("mine.xml") } << 2 << QString()
                                    << QStringLiteral("unexpected argument 'mine.xml'");
    QTest::addRow("root without value") << QStringList { QStringLiteral("--sysfs-root") } << 2
                                        << QString() << QStringLiteral("Missing value");
    QTest::addRow("root not a directory")
        << QStringList { QStringLiteral("--sysfs-root"), QStringLiteral("/nonexistent/vorlix") }
        << 2 << QString() << QStringLiteral("/nonexistent/vorlix is not a directory");
    // The root directory given here exists, so the complaint has to come from the pair of options
    // and not from a missing directory.
    QTest::addRow("two machines") << QStringList { QStringLiteral("--machine"),
        testData("core-small.xml"), QStringLiteral("--sysfs-root"), QStringLiteral("/") }
                                  << 2 << QString()
                                  << QStringLiteral("--machine and --sysfs-root name two machines");
    QTest::addRow("unreadable machine file")
        << QStringList { QStringLiteral("--machine"), QStringLiteral("/nonexistent/vorlix.xml") }
        << 3 << QString() << QStringLiteral("cannot read the machine file /nonexistent/vorlix.xml");
}

void TestRecord::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Outcome outcome = record(arguments);
    QCOMPARE(outcome.exitCode, exitCode);
    // Emptiness needs its own branch: every string contains the empty string, so contains() would
    // accept any output here. With it, a refused command must print nothing to standard output,
    // and the help nothing to the error stream.
    if (out.isEmpty()) {
        QVERIFY(outcome.out.isEmpty());
    } else {
        QVERIFY2(outcome.out.contains(out), qPrintable(outcome.out));
    }
    if (err.isEmpty()) {
        QVERIFY(outcome.err.isEmpty());
    } else {
        QVERIFY2(outcome.err.contains(err), qPrintable(outcome.err));
    }
}

void TestRecord::toolWritesToStandardOutput()
{
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    buildNvmeDesktop(tree.path());
    const QStringList arguments
        = { QStringLiteral("--sysfs-root"), tree.path(), QStringLiteral("--redact") };
    QProcess process;
    process.start(
        QStringLiteral(VORLIXCTL_PATH), QStringList { QStringLiteral("record") } + arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardError(), QByteArray());
    const QByteArray xml = process.readAllStandardOutput();
    QVERIFY(xml.startsWith("<?xml"));
    // Two runs in different processes over one tree must give the same text. The record may
    // therefore hold nothing that varies from run to run, such as the time of recording or
    // placeholders numbered in a random order.
    QCOMPARE(QString::fromUtf8(xml), record(arguments).out);
}

namespace
{
// Records the machine @p source in one thread and replays the record in another: each
// registry reads VORLIX_FAKEHW once, when its thread first asks.
Replay replay(const QString &source, const QString &recordPath,
    const Vorlix::Record::RecordingOptions &options = {},
    const std::function<void()> &before = nullptr)
{
    Replay result;
    setMachine(source);
    // The work captures result by reference and result.file is read right below, so this relies on
    // inThread() returning only when the thread is done.
    inThread([&] {
        // Runs in the recording thread before the first question, so run-time changes to devices
        // are seen both by the answers and by the record.
        if (before) {
            before();
        }
        result.before = askEverything();
        result.file = Vorlix::Record::recordDevices(options).toXml();
    });
    QFile file(recordPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(result.file.toUtf8()) < 0) {
        qWarning("cannot write %s", qPrintable(recordPath));
        // Leaves the later answers empty. The warning above already fails the test, so callers
        // need no check of their own.
        return result;
    }
    // Flushes the record to disk; without this the second thread could read a file whose end is
    // still in the buffer.
    file.close();
    setMachine(recordPath);
    inThread([&] {
        result.after = askEverything();
        // Uses the same options as the first recording, since otherwise the two texts could differ
        // for reasons that have nothing to do with the replay.
        result.again = Vorlix::Record::recordDevices(options).toXml();
    });
    return result;
}
}

void TestRecord::replaysFakeMachines_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("keepOwnTexts");
    QStringList files;
    const QDir examples(QStringLiteral(VORLIX_EXAMPLES_DIR));
    for (const QString &name : examples.entryList({ QStringLiteral("*.xml") })) {
        files.append(examples.filePath(name));
    }
    const QDir data(QStringLiteral(VORLIX_TEST_DATA_DIR));
    for (const QString &name : data.entryList({ QStringLiteral("*.xml") })) {
        files.append(data.filePath(name));
    }
    for (const QString &file : std::as_const(files)) {
        // Every machine the library reads; files made to be refused have nothing to record.
        QFile content(file);
        // Only well-formedness is tested here. A file that is sound XML but that the reader
        // complains about still gets its rows, and fails there on the warning.
        if (!content.open(QIODevice::ReadOnly) || !QDomDocument().setContent(&content)) {
            continue;
        }
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        // The file name goes in through %s because addRow() takes a printf format; a percent sign
        // in a name would otherwise be read as a conversion. Each file gets two rows that differ
        // only in the flag passed to RecordingOptions.
        QTest::addRow("%s", name.constData()) << file << true;
        QTest::addRow("%s, recorder's words", name.constData()) << file << false;
    }
}

void TestRecord::replaysFakeMachines()
{
    QFETCH(QString, source);
    QFETCH(bool, keepOwnTexts);
    const Replay result = replay(source, m_dir.filePath(QStringLiteral("replay.xml")),
        Vorlix::Record::RecordingOptions { keepOwnTexts });
    // Two empty answers would compare equal, so a source that failed to load must be caught before
    // the comparison.
    QVERIFY(!result.before.lines.isEmpty());
    QVERIFY2(result.after.lines == result.before.lines,
        qPrintable(differences(result.before.lines, result.after.lines)));
    const QString lost = lostGenericProperties(result.before, result.after);
    QVERIFY2(lost.isEmpty(), qPrintable(lost));
    // A record replays as itself, so recording it again changes nothing.
    QCOMPARE(result.again, result.file);
}

// Every word of every mapped key and bit list, written by the recorder itself.
void TestRecord::replaysEveryWord()
{
    QString xml = QStringLiteral("<machine>\n");
    int n = 0;
    // Appends one device and counts it in n, which also numbers the udi with three padded digits:
    // d001, d002 and so on. Values are put into the XML unescaped, so the callers below must not
    // pass markup characters such as < or &.
    auto device = [&](const QString &interfaces, const QMap<QString, QString> &keys) {
        xml += QStringLiteral("<device udi=\"" P "/d%1\">").arg(++n, 3, 10, QLatin1Char('0'));
        xml += QStringLiteral("<property key=\"interfaces\">%1</property>").arg(interfaces);
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            // Key and value go in with one arg() call, which does not scan the inserted text
            // again. Chained calls could take the percent signs of a value, such as %C3%A9 in the
            // share's URL below, for place markers.
            xml += QStringLiteral("<property key=\"%1\">%2</property>").arg(it.key(), it.value());
        }
        xml += QStringLiteral("</device>\n");
    };
    // Makes one device per word, split at blanks. "ide usb ieee1394 scsi sata other" gives six
    // devices, d001 to d006, while a comma list stays one value: "sse4,altivec" goes to a single
    // device. A value that contains blanks has to use device() directly.
    auto each = [&](const char *interfaces, const char *key, const char *words) {
        for (const QString &word : QString::fromLatin1(words).split(QLatin1Char(' '))) {
            device(QLatin1String(interfaces), { { QLatin1String(key), word } });
        }
    };
    each("Block,StorageDrive", "bus", "ide usb ieee1394 scsi sata other");
    each("Block,StorageDrive", "driveType",
        "disk cdrom floppy tape compact_flash memory_stick smart_media sd_mmc other");
    each("Block,StorageVolume", "usage", "filesystem partitiontable raid unused encrypted other");
    each("Block,StorageVolume,OpticalDisc", "discType",
        "cd_rom cd_r cd_rw dvd_rom dvd_ram dvd_r dvd_rw dvd_plus_r dvd_plus_rw dvd_plus_r_dl "
        "dvd_plus_rw_dl bd_rom bd_r bd_re hddvd_rom hddvd_r hddvd_rw other");
    // The blank makes this two devices, one with the full list and one with a single entry, so
    // that both a combination of bits and a lone bit are replayed.
    each("Block,StorageVolume,OpticalDisc", "availableContent",
        "audio,data,vcd,svcd,videodvd audio");
    each("Block,StorageDrive,OpticalDrive", "supportedMedia",
        "cdr,cdrw,dvd,dvdr,dvdrw,dvdram,dvdplusr,dvdplusrw,dvdplusrdl,dvdplusrwdl,bd,bdr,bdre,"
        "hddvd,hddvdr,hddvdrw dvdplusrdl");
    each("Battery", "batteryType",
        "pda ups primary mouse keyboard keyboard_mouse camera gaminginput bluetooth tablet other");
    each("Battery", "chargeState", "charging discharging fullyCharged noCharge");
    each("Processor", "instructionSets", "mmx,sse,sse2,sse3,sse4,3dnow,altivec sse4,altivec");
    each("NetworkShare", "type", "nfs cifs smb3 other");
    each("Camera", "accessMethod", "usb ptp");
    each("Camera", "gphotoSupport", "true false");
    // Numbers that are easily changed on the way through text: 0.1 has no exact binary form,
    // 1e-310 lies below the smallest normal double, nan and -inf are no ordinary numbers, and
    // -9223372036854775808 is the lowest signed 64-bit integer, whose magnitude does not fit the
    // positive range. The replay has to answer the same as the source for each.
    device(QStringLiteral("Battery"),
        { { QStringLiteral("currentLevel"), QStringLiteral("-7") },
            { QStringLiteral("lastFullLevel"), QStringLiteral("3") },
            { QStringLiteral("energy"), QStringLiteral("0.1") },
            { QStringLiteral("voltage"), QStringLiteral("1e-310") },
            { QStringLiteral("energyRate"), QStringLiteral("nan") },
            { QStringLiteral("temperature"), QStringLiteral("-inf") },
            { QStringLiteral("timeToEmpty"), QStringLiteral("-9223372036854775808") } });
    // The size is the highest unsigned 64-bit value, which a signed type cannot hold. The two
    // times differ in form: the first has milliseconds and an offset and means 07:30:12.345 UTC,
    // the second is in UTC without a fraction.
    device(QStringLiteral("Block,StorageDrive"),
        { { QStringLiteral("size"), QStringLiteral("18446744073709551615") },
            { QStringLiteral("timeDetected"), QStringLiteral("2024-05-14T09:30:12.345+02:00") },
            { QStringLiteral("timeMediaDetected"), QStringLiteral("2024-05-14T07:30:12Z") } });
    // A list with an empty entry, a number above the 32-bit range and a negative one. The test
    // does not say how these are to be read, only that source and record are read alike.
    device(QStringLiteral("Block,StorageDrive,OpticalDrive"),
        { { QStringLiteral("writeSpeeds"), QStringLiteral("1,,99999999999,-4") } });
    // Blanks around the entries, and a list made of nothing but a separator.
    device(QStringLiteral("PortableMediaPlayer"),
        { { QStringLiteral("supportedProtocols"), QStringLiteral("  mtp ,  ums  ") },
            { QStringLiteral("supportedDrivers"), QStringLiteral(",") } });
    // The path mixes a raw blank with percent-encoded UTF-8 bytes, so encoding it once too often
    // or decoding it would show up as a different URL.
    device(QStringLiteral("NetworkShare"),
        { { QStringLiteral("url"), QStringLiteral("smb://nas/Public Share/%C3%A9t%C3%A9") } });
    xml += QStringLiteral("</machine>\n");

    const QString source = m_dir.filePath(QStringLiteral("words.xml"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(xml.toUtf8());
    // Closed explicitly because replay() reads the file while this object still exists.
    file.close();
    const Replay result = replay(source, m_dir.filePath(QStringLiteral("words-replay.xml")),
        Vorlix::Record::RecordingOptions { false });
    // Every device written must have been loaded. One that the reader dropped would be absent from
    // both sides, and the comparison below would not notice.
    QCOMPARE(result.before.interfaces.size(), n);
    QVERIFY2(result.after.lines == result.before.lines,
        qPrintable(differences(result.before.lines, result.after.lines)));
}

// Texts that XML cannot carry as they are, set at run time where a machine file could not
// hold them. The record must read back without a warning, with each character that XML 1.0
// forbids replaced by U+FFFD and everything else kept.
void TestRecord::hostileTexts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    const QString replacement(QChar::ReplacementCharacter);
    // The value holds the characters "&amp;" themselves, so they must be escaped once more to come
    // back unchanged. "]]>" is a sequence that XML does not allow to stand unescaped in text.
    QTest::addRow("markup") << QStringLiteral("<a href=\"x\">&amp;</a> ]]> '")
                            << QStringLiteral("<a href=\"x\">&amp;</a> ]]> '");
    // XML readers may drop text that consists of white space alone, as QDomDocument does by
    // default, so such a value is easily lost although each of its characters is allowed.
    QTest::addRow("only blanks") << QStringLiteral("   ") << QStringLiteral("   ");
    QTest::addRow("only a line feed") << QStringLiteral("\n") << QStringLiteral("\n");
    // An XML parser turns a literal carriage return, alone or before a line feed, into a line
    // feed. The expected value keeps them, so they have to be written as character references.
    QTest::addRow("carriage returns")
        << QStringLiteral("a\r\nb\rc\r") << QStringLiteral("a\r\nb\rc\r");
    QTest::addRow("blanks at both ends") << QStringLiteral("  a  ") << QStringLiteral("  a  ");
    QTest::addRow("tab") << QStringLiteral("\ta") << QStringLiteral("\ta");
    // The literal is split because a hexadecimal escape takes all the digits that follow: "\x01b"
    // would be the one character 0x1b. Of the control characters here 0x01 and 0x1b are forbidden
    // in XML 1.0, but 0x7f is allowed and so must stay.
    QTest::addRow("control characters") << QString::fromLatin1("a\x01"
                                                               "b\x1b"
                                                               "[0m\x7f")
                                        << QStringLiteral("a") + replacement + QStringLiteral("b")
            + replacement + QStringLiteral("[0m\x7f");
    QTest::addRow("nul") << QString(QChar(0)) + QStringLiteral("x")
                         << replacement + QStringLiteral("x");
    // The letter keeps the two halves apart. Side by side, 0xD800 and 0xDC00 would be a proper
    // pair for U+10000, which XML allows.
    QTest::addRow("lone surrogates") << QString(QChar(0xD800)) + QStringLiteral("a") + QChar(0xDC00)
                                     << replacement + QStringLiteral("a") + replacement;
    QTest::addRow("non-characters")
        << QString(QChar(0xFFFE)) + QChar(0xFFFF) << replacement + replacement;
    // Two UTF-16 units that form one allowed character, so replacing surrogates one by one without
    // looking for their partner would break it.
    QTest::addRow("beyond the BMP")
        << QStringLiteral("\U0001F4BE disk") << QStringLiteral("\U0001F4BE disk");
}

void TestRecord::hostileTexts()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const QString udi = QStringLiteral(P "/usb_stick_volume");
    // Passed to replay() as the step before the first question. A QVERIFY that fails in here
    // returns from the lambda only, but the failure is still recorded for the test.
    const auto change = [&] {
        Vorlix::Device device(udi);
        QVERIFY(device.isValid());
        auto *fake = fakeDeviceOf(device);
        fake->setProperty(QStringLiteral("label"), value);
        fake->setProperty(QStringLiteral("mountPoint"), value);
        fake->setProperty(value, value); // a generic property with that key
    };
    // The two sets of answers are not compared here, since a replaced character makes them differ.
    // The values are checked one by one below instead.
    const Replay result = replay(QStringLiteral(VORLIX_EXAMPLES_DIR "/laptop.xml"),
        m_dir.filePath(QStringLiteral("hostile.xml")), {}, change);
    QVERIFY(result.file.contains(QLatin1String("<machine>")));
    // A further thread is needed to look at single values, as replay() hands back only its
    // collected answers. The device handles stay inside that thread; plain Qt values are carried
    // out of it.
    setMachine(m_dir.filePath(QStringLiteral("hostile.xml")));
    QString label;
    QString filePath;
    QVariant generic;
    inThread([&] {
        Vorlix::Device device(udi);
        label = device.as<Vorlix::StorageVolume>()->label();
        filePath = device.as<Vorlix::StorageAccess>()->filePath();
        // The key went through the same replacement as the value, so the property is looked up
        // under the expected text and not under the one that was set.
        generic = device.as<Vorlix::GenericInterface>()->property(expected);
    });
    QCOMPARE(label, expected);
    QCOMPARE(filePath, expected);
    QCOMPARE(generic.toString(), expected);
}

void TestRecord::redactsRealisticMachine()
{
    const QStringList plain = { QStringLiteral("--machine"), testData("record-realistic.xml") };
    const QStringList redacting = plain + QStringList { QStringLiteral("--redact") };
    const Outcome recorded = record(plain);
    const Outcome redacted = record(redacting);
    QCOMPARE(redacted.exitCode, 0);
    QCOMPARE(record(redacting).out, redacted.out); // the placeholders are stable

    // Everything in the recording that tells who owns the machine, or which one it is.
    static const char *const secrets[] = { "alice", "alice-thinkpad", "alice--thinkpad", "PF3XK2LM",
        "4c4c4544-0042-3510-8051-b7c04f4e3732", "L1HF23X00AB", "ACME-IT-004711", "S64KNX0T512345",
        "002538b921b2c3d4", "9b1e2f5a-7c3d-4e8f-a1b2-c3d4e5f60718", "1b2c-8f9a", "SYSTEM_DRV",
        "0d4c3b2a-1f0e-4d9c-8b7a-6f5e4d3c2b1a", "6a8e1c2d-3b4f-4a5e-9c8d-7e6f5a4b3c2d",
        "6a8e1c2d3b4f4a5e9c8d7e6f5a4b3c2d", "f3e2d1c0-b9a8-4765-9432-10fedcba9876",
        "4C530001230213105165", "Photos", "64a1-f00d", "3f2b8c1a:9d4e5f60", "41167", "4082-ab-cd",
        "e4:5f:01:2a:3b:4c", "a0:b1:c2:d3:e4:f5", "nas.home.lan", "fileserver", "example.org" };
    for (const char *secret : secrets) {
        // The secret must first be found in the plain recording. Otherwise a mistyped entry, or
        // one that the machine file no longer holds, would pass the next check without proving
        // anything. Case is ignored so that a copy in other letters counts as well.
        QVERIFY2(recorded.out.contains(QLatin1String(secret), Qt::CaseInsensitive), secret);
        QVERIFY2(!redacted.out.contains(QLatin1String(secret), Qt::CaseInsensitive), secret);
    }
    // What identifies nobody stays.
    static const char *const kept[] = { "ThinkPad T14 Gen 3", ">/boot/efi<", ">/<",
        "c12a7328-f81f-11d2-ba4b-00a0c93ec93b", "crypto_LUKS", "512110190592",
        "/dev/disk/by-path/pci-0000:04:00.0-nvme-1", "SanDisk", "MX Master 3" };
    // Entries with angle brackets match the whole text of an element: ">/<" finds a value that is
    // exactly one slash, where a bare slash would match almost anything.
    for (const char *text : kept) {
        QVERIFY2(redacted.out.contains(QLatin1String(text)), text);
    }

    // The redacted machine still reads, and one secret has one placeholder everywhere.
    const QString path = m_dir.filePath(QStringLiteral("redacted.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(redacted.out.toUtf8());
    file.close();
    setMachine(path);
    qsizetype devices = 0;
    QString label;
    QString mountPoint;
    QString nasMount;
    QUrl nasUrl;
    inThread([&] {
        devices = Vorlix::Device::allDevices().size();
        const QList<Vorlix::Device> shares
            = Vorlix::Device::listFromType(Vorlix::DeviceInterface::NetworkShare);
        for (const Vorlix::Device &share : shares) {
            if (share.as<Vorlix::NetworkShare>()->type() == Vorlix::NetworkShare::Cifs) {
                nasUrl = share.as<Vorlix::NetworkShare>()->url();
                nasMount = share.as<Vorlix::StorageAccess>()->filePath();
            }
        }
        const QList<Vorlix::Device> volumes
            = Vorlix::Device::listFromQuery(QStringLiteral("StorageVolume.fsType == 'exfat'"));
        // With no match or several, label and mountPoint stay empty and the checks below fail,
        // instead of first() being called on an empty list.
        if (volumes.size() == 1) {
            label = volumes.first().as<Vorlix::StorageVolume>()->label();
            mountPoint = volumes.first().as<Vorlix::StorageAccess>()->filePath();
        }
    });
    QCOMPARE(devices, 13);
    QVERIFY(label.startsWith(QLatin1String("label")));
    QVERIFY(mountPoint.startsWith(QLatin1String("/run/media/user")));
    // The volume is mounted under its own label, so both places must have received the same
    // placeholder.
    QVERIFY2(mountPoint.endsWith(QLatin1Char('/') + label), qPrintable(mountPoint));
    // The leading slash makes field 0 empty, so in /run/media/USER/LABEL field 1 is "run", field 2
    // is "media" and field 3 is the user. That placeholder is then expected in the share's URL and
    // in its mount point below /home.
    const QString user = mountPoint.section(QLatin1Char('/'), 3, 3);
    QCOMPARE(nasUrl.userName(), user);
    QVERIFY2(nasMount.startsWith(QStringLiteral("/home/") + user + QLatin1Char('/')),
        qPrintable(nasMount));
    QVERIFY(nasUrl.host().startsWith(QLatin1String("host")));
}

void TestRecord::redactsLiveMachine_data()
{
    // The rows wrap the functions in Build because QtTest wants the streamed value to have exactly
    // the column's type; a bare function name would be passed as a function pointer.
    QTest::addColumn<Build>("build");
    // These are fragments searched for anywhere in the output, in any case. One is written with
    // \x27, the form in which udev escapes an apostrophe, so the escaped spelling of a name has to
    // disappear too.
    QTest::addColumn<QStringList>("secrets");
    QTest::addColumn<QStringList>("kept");
    QTest::addRow("nvme desktop")
        << Build(buildNvmeDesktop)
        << QStringList { QStringLiteral("bob"), QStringLiteral("S5GXNF0R123456A"),
               QStringLiteral("002538b911a2b3c4"), QStringLiteral("4C530001230213105165"),
               QStringLiteral("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"),
               QStringLiteral("9f1c2d3e-4b5a-6978-8a9b-0c1d2e3f4a5b"), QStringLiteral("7e1a-2b3c"),
               QStringLiteral("64a1-f00d"), QStringLiteral("BOB_S_STICK"),
               QStringLiteral("BOB\\x27S"), QStringLiteral("HOLIDAY_2023"),
               QStringLiteral("4e1a2b3c5d6e7f80") }
        << QStringList { QStringLiteral("Samsung SSD 980 PRO 1TB"), QStringLiteral(">/boot/efi<"),
               QStringLiteral(">/snap/core22/1380<"), QStringLiteral("AMD Ryzen 7 5800X") };
    // Some fragments stop short of the full value. The last group of the UUID here has 11 digits
    // instead of 12, so it covers values that differ only in the final digit.
    QTest::addRow("raid server") << Build(buildRaidServer)
                                 << QStringList { QStringLiteral("rack7"),
                                        QStringLiteral("ZC1A2B3C"), QStringLiteral("ZC1D4E5F"),
                                        QStringLiteral("0x5000c500a1b2c3d"),
                                        QStringLiteral("3f2b8c1a"), QStringLiteral("xk3p9d-qw2e"),
                                        QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae"),
                                        QStringLiteral("backup.corp.example"),
                                        QStringLiteral("filer01") }
                                 << QStringList { QStringLiteral("PowerEdge R740"),
                                        QStringLiteral("ST4000NM0035-1V4107"),
                                        QStringLiteral(">/mnt/scans<"), QStringLiteral("raid1") };
}

// Recorded from a tree, with what the live backend finds there: the same secrets as a
// machine file holds must not survive, and what identifies nobody must.
void TestRecord::redactsLiveMachine()
{
#if VORLIX_BACKEND_UDEV
    QFETCH(Build, build);
    QFETCH(QStringList, secrets);
    QFETCH(QStringList, kept);
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    build(tree.path());
    const QStringList arguments = { QStringLiteral("--sysfs-root"), tree.path() };
    const Outcome plain = record(arguments);
    const Outcome redacted = record(arguments + QStringList { QStringLiteral("--redact") });
    QCOMPARE(redacted.exitCode, 0);
    for (const QString &secret : std::as_const(secrets)) {
        QVERIFY2(plain.out.contains(secret, Qt::CaseInsensitive), qPrintable(secret));
        QVERIFY2(!redacted.out.contains(secret, Qt::CaseInsensitive), qPrintable(secret));
    }
    for (const QString &text : std::as_const(kept)) {
        QVERIFY2(redacted.out.contains(text), qPrintable(text));
    }
    // Redacting may change texts but not the number of devices. Counting loads both outputs with
    // the library's reader, so a redacted file that reads with a warning fails here as well.
    QCOMPARE(deviceCount(writeFile(
                 m_dir.filePath(QStringLiteral("redacted-live.xml")), redacted.out.toUtf8())),
        deviceCount(
            writeFile(m_dir.filePath(QStringLiteral("plain-live.xml")), plain.out.toUtf8())));
#else
    QSKIP("built without the live backend");
#endif
}

void TestRecord::recordsSyntheticTrees_data()
{
    // Build is an alias of this same type, so a column declared either way can be filled and
    // fetched with the other spelling.
    QTest::addColumn<std::function<void(const QString &)>>("build");
    QTest::addColumn<bool>("damaged");
    QTest::addRow("old laptop") << std::function<void(const QString &)>(buildOldLaptopStorage)
                                << false;
    QTest::addRow("raid server") << std::function<void(const QString &)>(buildRaidServer) << false;
    QTest::addRow("nvme desktop") << std::function<void(const QString &)>(buildNvmeDesktop)
                                  << false;
    QTest::addRow("multi-device file system")
        << std::function<void(const QString &)>(buildMultiDeviceFileSystem) << false;
    QTest::addRow("damaged desktop")
        << std::function<void(const QString &)>(buildNvmeDesktop) << true;
}

// Whatever the tree holds, the record is a machine file that reads without a warning, and
// recording it never blocks: a FIFO in place of a file is never opened for reading.
void TestRecord::recordsSyntheticTrees()
{
    QFETCH(std::function<void(const QString &)>, build);
    QFETCH(bool, damaged);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    build(dir.path());
    if (damaged) {
        // Comes after the build step because it damages files that must already exist.
        damage(dir.path());
    }
    for (const QStringList &options :
        { QStringList(), QStringList { QStringLiteral("--all"), QStringLiteral("--redact") } }) {
        // A separate process is used because it can be killed if reading the tree blocks; a call
        // or a thread stuck inside this process would hang the whole test.
        QProcess process;
        process.start(QStringLiteral(VORLIXCTL_PATH),
            QStringList { QStringLiteral("record"), QStringLiteral("--sysfs-root"), dir.path() }
                + options);
        if (!process.waitForFinished(60000)) {
            process.kill();
            // Collects the killed child before QFAIL returns and the QProcess object is destroyed.
            process.waitForFinished();
            QFAIL("recording the tree did not finish");
        }
        // Checked before the exit code, which means something only when the process ended by
        // itself and did not crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QString path = writeFile(
            m_dir.filePath(QStringLiteral("tree.xml")), process.readAllStandardOutput());
        // A well-formed but nearly empty record is not enough: even the damaged tree has to yield
        // more than one device.
        QVERIFY(deviceCount(path) > 1);
    }
}

void TestRecord::replaysLiveMachines_data()
{
    QTest::addColumn<std::function<void(const QString &)>>("build");
    QTest::addColumn<bool>("all");
    // An empty Build stands for the running machine: replaysLiveMachines() then builds no tree and
    // leaves the system root at its default.
    QTest::addRow("this machine") << Build() << false;
    QTest::addRow("this machine, everything") << Build() << true;
    // The machines of the power-supply and processor readers' tests, some with more added.
    const auto copy = [](const char *name, const Build &more = Build()) {
        // Keeps name as a bare pointer until the row runs, which works because the callers pass
        // string literals.
        return Build([name, more](const QString &root) {
            // The trailing "/." copies the contents of the directory, hidden files included, into
            // the existing root instead of creating a subdirectory there. With -a symbolic links
            // stay links, which a sysfs tree is full of.
            QProcess::execute(QStringLiteral("cp"),
                { QStringLiteral("-a"),
                    testData("sysfs/") + QLatin1String(name) + QStringLiteral("/."), root });
            // Adds to the copied tree, so one row can join the power-supply and processor files of
            // a real layout with generated disks.
            if (more) {
                more(root);
            }
        });
    };
    QTest::addRow("old laptop") << copy("laptop-old-kernel", buildOldLaptopStorage) << false;
    QTest::addRow("arm board") << copy("arm-board") << false;
    QTest::addRow("mainframe") << copy("mainframe") << false;
    QTest::addRow("usb camera") << copy("usb-camera") << false;
    QTest::addRow("mtp phone") << copy("mtp-phone") << false;
    QTest::addRow("1024 processors") << Build([](const QString &root) {
        QProcess::execute(QStringLiteral("sh"),
            { testData("sysfs/make-cpu-tree.sh"), root, QStringLiteral("1024") });
    }) << false;
    QTest::addRow("raid server") << Build(buildRaidServer) << false;
    QTest::addRow("nvme desktop") << Build(buildNvmeDesktop) << false;
    QTest::addRow("nvme desktop, everything") << Build(buildNvmeDesktop) << true;
    QTest::addRow("multi-device file system") << Build(buildMultiDeviceFileSystem) << false;
    QTest::addRow("damaged desktop") << Build([](const QString &root) {
        buildNvmeDesktop(root);
        damage(root);
    }) << false;
}

// What the live backend answers, on this machine and on trees of real hardware classes, a
// replay of its record answers too.
void TestRecord::replaysLiveMachines()
{
#if VORLIX_BACKEND_UDEV
    QFETCH(std::function<void(const QString &)>, build);
    QFETCH(bool, all);
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    Vorlix::Backends::UDev::Options options;
    options.allBlockDevices = all;
    if (build) {
        build(tree.path());
        options.systemRoot = tree.path();
    }
    Replay result;
    // The variable belongs to the whole process and earlier tests leave it pointing at their
    // machine files. Unless it is removed, the thread below could answer from such a file and not
    // from the live backend.
    qunsetenv("VORLIX_FAKEHW");
    inThread([&] {
        // Options are set per thread, so this must happen inside the new thread and before its
        // first question.
        Vorlix::Backends::UDev::setThreadOptions(options);
        result.before = askEverything();
        result.file = Vorlix::Record::recordDevices().toXml();
    });
    // Guards against a backend that finds next to nothing, where the replay would agree without
    // having tested much.
    QVERIFY(result.before.lines.size() > 20);
    const QString path = m_dir.filePath(QStringLiteral("live.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(result.file.toUtf8());
    file.close();
    setMachine(path);
    // No backend options are set this time, because the answers now come from the machine file.
    inThread([&] {
        result.after = askEverything();
        result.again = Vorlix::Record::recordDevices().toXml();
    });
    compareReplay(result);
    // Setting this variable prints the record for inspection. qInfo() is not a warning and so does
    // not trip init(), and noquote() keeps quotes and line breaks as they are in the file.
    if (qEnvironmentVariableIsSet("VORLIX_RECORD_DUMP")) {
        qInfo().noquote() << result.file;
    }
#else
    QSKIP("built without the live backend");
#endif
}

// Starts a QCoreApplication without a GUI, so the test runs on machines that have no display.
QTEST_GUILESS_MAIN(TestRecord)

#include "tst_record.moc"
