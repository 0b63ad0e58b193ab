// The stream reading of machine files against the DOM reading it replaced: the same entries,
// texts, accepted and rejected files, for every machine file in the repository and for the
// constructs where the two could part. Also deep files, and one reading shared by threads.

#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>
#include <Vorlix/private/fakehw/machinefile_p.h>

#include "machinereference.h"
#include "testhelpers.h"

#include <QBuffer>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

using Vorlix::Backends::Fake::FakeDevice;
using Vorlix::Backends::Fake::FakeManager;
using Vorlix::Backends::Fake::LoadStatus;
using Vorlix::Backends::Fake::MachineEntry;
namespace MachineFile = Vorlix::Backends::Fake::MachineFile;

// Feeds the same bytes to MachineReference::read, which supplies the expected result, and to
// MachineFile::read, then compares verdict, error and entries. Later tests go through FakeManager
// instead and check which devices it builds, how it copes with very deep nesting, and what is
// shared or read again when threads open one path. Temporary files live in one directory owned by
// the test object. P is a macro over a string literal so that it joins neighbouring literals at
// compile time, also inside QStringLiteral.
#define P VORLIX_FAKE_UDI_PREFIX

namespace
{
// QTest::ignoreMessage compares the whole text, so the signature and the sentence must match the
// warning exactly. An announced warning that does not come fails the test, which makes it a check
// as well.
const char parseWarning[] = "void Vorlix::Backends::Fake::FakeManager::parseMachineFile() "
                            "Error while creating the QDomDocument.";

QByteArray device(const QByteArray &properties)
{
    return "<device udi=\"" P "/d\">" + properties + "</device>";
}

// Both readings of @p content, compared entry by entry and reason by reason.
void compareReadings(const QByteArray &content)
{
    QBuffer expectedSource;
    expectedSource.setData(content);
    QVERIFY(expectedSource.open(QIODevice::ReadOnly));
    QList<MachineEntry> expected;
    LoadStatus expectedStatus;
    const bool expectedOk = MachineReference::read(&expectedSource, &expected, &expectedStatus);

    // A second buffer, because the first reading has moved the position of its own.
    QBuffer source;
    source.setData(content);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QList<MachineEntry> actual;
    LoadStatus status;
    QCOMPARE(MachineFile::read(&source, &actual, &status), expectedOk);
    QCOMPARE(status.ok, expectedOk);
    QCOMPARE(status.message, expectedStatus.message);
    QCOMPARE(status.line, expectedStatus.line);
    QCOMPARE(status.column, expectedStatus.column);
    // For rejected content only the verdict and the error position and message count here; entries
    // gathered before the error are not compared.
    if (expectedOk) {
        QCOMPARE(MachineReference::difference(expected, actual), QString());
    }
}
}

// QtTest pairs each slot with the _data slot of the same name, which supplies its rows.
class TestMachineFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void repositoryFiles_data();
    void repositoryFiles();
    void constructs_data();
    void constructs();
    void deepFiles_data();
    void deepFiles();
    void heldElement();
    void sharedBetweenThreads();
    void changedFileReadAgain_data();
    void changedFileReadAgain();

private:
    // Shared by the test functions, so their file names must differ unless a file is meant to be
    // overwritten. The directory goes away with the test object.
    QTemporaryDir m_dir;
};

void TestMachineFile::repositoryFiles_data()
{
    QTest::addColumn<QString>("path");
    const QString root = QStringLiteral(VORLIX_SOURCE_DIR);
    int files = 0;
    for (const char *folder : { "examples", "autotests/data", "fuzz/corpus" }) {
        // A folder that does not exist simply yields no files; only the total is checked at the
        // end.
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The predicate corpus holds predicate texts; as machine files they are just as
            // good a test of the reader.
            if (path.endsWith(QLatin1String(".xml")) || path.contains(QLatin1String("/corpus/"))) {
                // The row is named by the path below the root, the extra 1 dropping the slash:
                // with root "/src", "/src/examples/a.xml" becomes "examples/a.xml".
                QTest::addRow("%s", qPrintable(path.mid(root.size() + 1))) << path;
                ++files;
            }
        }
    }
    QVERIFY(files > 0);
}

// The files as the manager sees them: through the file itself, the devices as well.
void TestMachineFile::repositoryFiles()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<MachineEntry> expected;
    LoadStatus expectedStatus;
    const bool expectedOk = MachineReference::read(&file, &expected, &expectedStatus);
    file.close();
    // Reopening starts again at the first byte, so both readers see the whole file.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<MachineEntry> actual;
    LoadStatus status;
    QCOMPARE(MachineFile::read(&file, &actual, &status), expectedOk);
    QCOMPARE(status.message, expectedStatus.message);
    // Unlike in compareReadings, this also runs for rejected files, so whatever the two lists hold
    // after an error must agree.
    QCOMPARE(MachineReference::difference(expected, actual), QString());

    // The devices: the last non-empty entry of each UDI, in UDI order.
    QMap<QString, QMap<QString, QVariant>> devices;
    for (const MachineEntry &entry : std::as_const(expected)) {
        // An entry without properties must not displace an earlier one. From d{a:1}, d{}, d{a:3}
        // the map ends with d{a:3}; were the last one empty, d{a:1} would stay.
        if (!entry.properties.isEmpty()) {
            devices.insert(entry.udi, entry.properties.toMap());
        }
    }
    // Has to be registered before the manager exists, since reading the file is what produces the
    // warning.
    if (!expectedOk) {
        QTest::ignoreMessage(QtWarningMsg, parseWarning);
    }
    FakeManager manager(nullptr, path);
    // QMap keys come sorted, so this checks the order of the list as well as its content.
    QCOMPARE(manager.allDevices(), QStringList(devices.keys()));
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        // The caller owns the device that createDevice returns.
        std::unique_ptr<QObject> object(manager.createDevice(it.key()));
        auto *fake = qobject_cast<FakeDevice *>(object.get());
        QVERIFY(fake);
        QCOMPARE(fake->allProperties(), it.value());
    }
}

void TestMachineFile::constructs_data()
{
    QTest::addColumn<QByteArray>("content");
    const auto row
        = [](const char *name, const QByteArray &content) { QTest::addRow("%s", name) << content; };
    row("white space dropped", "<m>" + device("<property key=\"a\"> \t\r\n </property>") + "</m>");
    row("white space around text kept",
        "<m>" + device("<property key=\"a\"> x </property>") + "</m>");
    // U+00A0 is not white space in XML, but QChar::isSpace counts it, so a reader testing for XML
    // blanks alone would differ here.
    row("no-break space dropped",
        "<m>" + device("<property key=\"a\">\xc2\xa0</property>") + "</m>");
    row("ideographic space",
        "<m>" + device("<property key=\"a\">\xe3\x80\x80</property>") + "</m>");
    // Away from the start of the file these bytes are the ordinary character U+FEFF, not an
    // encoding mark.
    row("byte order mark in text",
        "<m>" + device("<property key=\"a\">\xef\xbb\xbf</property>") + "</m>");
    row("CDATA of blanks kept",
        "<m>" + device("<property key=\"a\"><![CDATA[  ]]></property>") + "</m>");
    row("CDATA and text",
        "<m>" + device("<property key=\"a\">x<![CDATA[<y>]]> z</property>") + "</m>");
    row("blank character references",
        "<m>" + device("<property key=\"a\">&#32;&#x9;</property>") + "</m>");
    row("predefined entities",
        "<m>" + device("<property key=\"a&amp;b\">&lt;&gt;&amp;&apos;&quot;</property>") + "</m>");
    // The comment splits the text after the nested elements into a lone blank and " w"; joining
    // them before testing for blanks could change the result.
    row("nested elements' text",
        "<m>" + device("<property key=\"a\">x<b>y<c>z</c></b> <!-- c --> w<?pi d?></property>")
            + "</m>");
    row("blank between elements",
        "<m>" + device("<property key=\"a\"><b>y</b> <b>z</b></property>") + "</m>");
    // Entity g brings markup and a trailing blank into the text, and e is also expanded within an
    // attribute value.
    row("internal entities",
        "<!DOCTYPE m [<!ENTITY e \"hi\"><!ENTITY g \"<b>q</b> \">]><m>"
            + device("<property key=\"a\">&e;&g;&e;</property><property key=\"&e;\"/>") + "</m>");
    row("external entity",
        "<!DOCTYPE m [<!ENTITY f SYSTEM \"f.xml\">]><m>"
            + device("<property key=\"a\">x&f;y</property>") + "</m>");
    // With an external subset the declaration of u could be there, so XML does not make this an
    // error of form, unlike the next row.
    row("unresolved entity, external subset",
        "<!DOCTYPE m SYSTEM \"m.dtd\"><m>" + device("<property key=\"a\">x&u;y</property>")
            + "</m>");
    row("undeclared entity", "<m>" + device("<property key=\"a\">&u;</property>") + "</m>");
    row("two doctypes", "<!DOCTYPE m>\n<!-- c --><!DOCTYPE m><m/>");
    row("doctype after the root",
        "<m>" + device("<property key=\"a\">x</property>") + "</m><!DOCTYPE m>");
    row("comments and instructions around",
        "<?xml version=\"1.0\"?><!-- a --><?p?><m>" + device("<property key=\"a\">x</property>")
            + "</m><!-- b --><?q?>");
    // Elements and attributes share local names but differ in prefix, which shows whether names
    // are matched with or without it.
    row("prefixed names",
        "<x:m xmlns:x=\"u\"><x:device udi=\"a\"><property key=\"k\">v</property></x:device>"
        "<device x:udi=\"b\"><x:property key=\"k\">v</x:property><property x:key=\"k\">w</property>"
        "</device></x:m>");
    row("undeclared prefix",
        "<m><y:device udi=\"a\"><property key=\"k\">v</property></y:device></m>");
    row("absent and empty attributes",
        "<m><device><property>v</property></device><device udi=\"\"><property key=\"\">"
        "</property></device></m>");
    row("elements elsewhere",
        "<device><device udi=\"a\"><other><property key=\"k\">v</property></other><device "
        "udi=\"b\">"
        "<property key=\"k\">v</property></device><property key=\"k\"><property key=\"j\">w"
        "</property></property></device></device>");
    row("repeated keys and devices",
        "<m>" + device("<property key=\"a\">1</property><property key=\"a\">2</property>")
            + device("<property key=\"a\">3</property>") + "<device udi=\"e\"/></m>");
    // By the XML rules the literal tab becomes a space while the referenced line feed stays,
    // giving " a", a line feed, then "b c ".
    row("attribute values normalised",
        "<m><device udi=\" a&#10;b\tc \"><property key=\"k&#x20;\">v</property></device></m>");
    // The single byte E9 followed by a tag is not valid UTF-8, so the declared encoding has to be
    // honoured.
    row("latin-1 declared",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><m>"
            + device("<property key=\"a\">\xe9</property>") + "</m>");
    // The size is explicit because the text holds zero bytes; without it the array would end after
    // three bytes. The ten bytes are a byte order mark and "<m/>" in little-endian order.
    row("UTF-16", QByteArray("\xff\xfe<\0m\0/\0>\0", 10));
    row("not UTF-8", "<m>" + device("<property key=\"a\">\xff\xfe</property>") + "</m>");
    row("mismatched tag", "<m>" + device("<property key=\"a\">x</propertx>") + "</m>");
    row("text after the root", "<m/>x");
    row("two roots", "<m/><m/>");
    row("only a declaration", "<?xml version=\"1.0\"?>");
    // Blank runs that straddle the reader's blocks of the file.
    const QByteArray head = "<m><device udi=\"" P "/d\"><property key=\"a\">";
    // The x run ends at offset 8188, so the 16 blanks cover 8188 to 8203 and cross 8192. After the
    // 7-byte comment, 8190 blanks cover 8211 to 16400 and cross 16384, with y at 16401.
    // Subtracting the size of head keeps these offsets whatever the prefix length.
    const QByteArray longText = head + QByteArray(8192 - head.size() - 4, 'x') + QByteArray(16, ' ')
        + "<!---->" + QByteArray(8190, ' ') + "y</property></device></m>";
    row("text across read blocks", longText);
    // Deep enough to matter, yet still shallow enough to run the DOM reading beside it.
    row("nested 2000 deep in a property",
        "<m>"
            + device("<property key=\"a\">" + QByteArray("<a>").repeated(2000) + "x"
                + QByteArray("</a>").repeated(2000) + "</property>")
            + "</m>");
}

void TestMachineFile::constructs()
{
    QFETCH(QByteArray, content);
    compareReadings(content);
}

void TestMachineFile::deepFiles_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("where"); // property, root or unclosed
    for (int depth : { 20000, 200000 }) {
        for (const char *where : { "property", "root", "unclosed" }) {
            QTest::addRow("%d %s", depth, where) << depth << QString::fromLatin1(where);
        }
    }
}

// Read as the DOM would read them (which took minutes at these depths); the time it takes
// is measured in the benchmarks.
void TestMachineFile::deepFiles()
{
    QFETCH(int, depth);
    QFETCH(QString, where);
    const QByteArray open = QByteArray("<a>").repeated(depth);
    const QByteArray close = QByteArray("</a>").repeated(depth);
    QByteArray content;
    if (where == QLatin1String("property")) {
        content = "<m>" + device("<property key=\"name\">" + open + "deep" + close + "</property>")
            + "</m>";
    } else if (where == QLatin1String("root")) {
        // The deep part holds no device and comes first, so the reader must get back to the right
        // level to find the device after it.
        content = "<m>" + open + close + device("<property key=\"name\">after</property>") + "</m>";
    } else {
        // The closing tags are left out, so the end tag of property meets an open a element.
        content = "<m>" + device("<property key=\"name\">" + open + "</property>") + "</m>";
    }
    const QString path = m_dir.filePath(QStringLiteral("deep.xml"));
    QFile file(path);
    // Every row rewrites this one path, so a row must not be answered from the content of the row
    // before.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    // Closing writes out buffered data before the manager opens the path.
    file.close();

    if (where == QLatin1String("unclosed")) {
        QTest::ignoreMessage(QtWarningMsg, parseWarning);
    }
    FakeManager manager(nullptr, path);
    if (where == QLatin1String("unclosed")) {
        // The device element had already begun when the error came, yet a rejected file must leave
        // no device behind.
        QVERIFY(manager.allDevices().isEmpty());
        QCOMPARE(manager.loadStatus().message, QStringLiteral("Opening and ending tag mismatch."));
        return;
    }
    QCOMPARE(manager.allDevices(), QStringList { QStringLiteral(P "/d") });
    std::unique_ptr<QObject> object(manager.createDevice(QStringLiteral(P "/d")));
    QCOMPARE(qobject_cast<FakeDevice *>(object.get())->property(QStringLiteral("name")).toString(),
        where == QLatin1String("root") ? QStringLiteral("after") : QStringLiteral("deep"));
}

// A caller holding an element still gets its device from the slot.
void TestMachineFile::heldElement()
{
    QDomDocument document;
    QVERIFY(document.setContent(
        QByteArray("<m>" + device("<property key=\"a\">x<b> y</b></property><property>z</property>")
            + "<device udi=\"e\"/></m>")));
    const QDomElement first = document.documentElement().firstChildElement();
    // The manager has a machine file of its own; the device asked for below is described only by
    // the element passed in.
    FakeManager manager(nullptr, testData("core-small.xml"));
    FakeDevice *made = nullptr;
    // The slot is found by name at run time, so a renamed slot or changed signature shows up here
    // as a failed call, not as a build error.
    QVERIFY(QMetaObject::invokeMethod(&manager, "parseDeviceElement",
        Q_RETURN_ARG(Vorlix::Backends::Fake::FakeDevice *, made), Q_ARG(QDomElement, first)));
    // Takes ownership of the first device, so the pointer can be reused for the second call.
    std::unique_ptr<FakeDevice> owned(made);
    QVERIFY(made);
    QCOMPARE(made->udi(), QStringLiteral(P "/d"));
    // The text of the nested element is appended with its leading blank, and a property without a
    // key is stored under the empty key.
    const QMap<QString, QVariant> expected { { QStringLiteral("a"), QStringLiteral("x y") },
        { QString(), QStringLiteral("z") } };
    QCOMPARE(made->allProperties(), expected);
    QVERIFY(QMetaObject::invokeMethod(&manager, "parseDeviceElement",
        Q_RETURN_ARG(Vorlix::Backends::Fake::FakeDevice *, made),
        Q_ARG(QDomElement, first.nextSiblingElement())));
    // The second element has no properties, so the slot makes no device from it.
    QVERIFY(!made);
}

// Threads reading one unchanged file share its texts, and nothing else: each has its own
// devices and state.
void TestMachineFile::sharedBetweenThreads()
{
    const QString key = QStringLiteral("name");
    const QString udi = QStringLiteral(P "/storage_drive");
    setMachine(testData("core-small.xml"));
    const auto textOf = [&] {
        const Vorlix::Device device(udi);
        return fakeDeviceOf(device)->property(key).toString();
    };
    QString first;
    QString second;
    // The second thread runs inside the first, so it reads while the first thread's changed device
    // still exists.
    runInFreshThread([&] {
        first = textOf();
        fakeDeviceOf(Vorlix::Device(udi))->setProperty(key, QStringLiteral("changed"));
        runInFreshThread([&] { second = textOf(); });
    });
    // Reset before the checks, because a failing check returns at once and would leave the setting
    // to the next test.
    setMachine(QString());
    // Empty strings may share Qt's static data, which would let the pointer comparison below pass
    // without proving anything.
    QVERIFY(!first.isEmpty());
    QCOMPARE(second, first);
    // Equal text could come from two copies; equal addresses prove one buffer. The variable first
    // keeps that buffer alive, so its address cannot have been reused.
    QCOMPARE(second.constData(), first.constData());
}

void TestMachineFile::changedFileReadAgain_data()
{
    QTest::addColumn<bool>("backdated"); // modification time set a day back, as copies keep it
    QTest::addRow("just written") << false;
    QTest::addRow("backdated") << true;
}

// A file rewritten between two threads' readings, even with the same size within the same
// tick of the file clock, is read again.
void TestMachineFile::changedFileReadAgain()
{
    QFETCH(bool, backdated);
    const QString path = m_dir.filePath(QStringLiteral("changing.xml"));
    // The checks inside return from this lambda only; the test itself goes on after a failure.
    const auto write = [&](const char *name) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            "<m>" + device("<property key=\"name\">" + QByteArray(name) + "</property>") + "</m>");
        if (backdated) {
            QVERIFY(file.setFileTime(
                QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
        }
    };
    // Each call reads in a new thread, so no state of the previous reading's thread can answer.
    // The product is the "name" property written above.
    const auto nameOf = [&] {
        QString name;
        runInFreshThread([&] {
            const Vorlix::Device device(QStringLiteral(P "/d"));
            name = device.product();
        });
        return name;
    };
    // Only the path is set here; the file may not exist until the first write.
    setMachine(path);
    write("one");
    const QString one = nameOf();
    // As long as "one", so the file size gives no hint of the change.
    write("two");
    const QString two = nameOf();
    setMachine(QString());
    QCOMPARE(one, QStringLiteral("one"));
    QCOMPARE(two, QStringLiteral("two"));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMachineFile)
#include "tst_machinefile.moc"
