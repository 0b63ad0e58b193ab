/*
 * Checks the fake hardware manager and its devices directly, with no frontend handle in between.
 * Most tests build a manager on the stack from an XML machine file, which is read in the
 * constructor, and then ask for UDI lists or device objects. Device objects made for one UDI act
 * as copies over common data, so the tests change one copy and look for the effect in another, in
 * a later copy and in the manager's signals. The files come either from the test data or from a
 * temporary directory that all tests share. Expected log messages must be registered before the
 * manager is built, because loading is what emits them.
 */
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include "testhelpers.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using Vorlix::DeviceInterface;
using Vorlix::Backends::Fake::FakeDevice;
using Vorlix::Backends::Fake::FakeManager;

// The macro expands to a string literal, so it joins the literal next to it at compile time. That
// works inside QStringLiteral and in the middle of the XML texts written below.
#define P VORLIX_FAKE_UDI_PREFIX

// Start of each message the loader prints, compared character by character in badInput(). Renaming
// or moving the loading method, or changing its signature, means changing this text too. The space
// at the end belongs to the message.
static const char where[] = "void Vorlix::Backends::Fake::FakeManager::parseMachineFile() ";

// Qt Test runs the slots in the order declared here, initTestCase() before the others. A slot
// ending in _data fills the table for the slot with the same name without the ending, so both must
// be renamed together. One object serves the whole run.
class TestFakeManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void queries_data();
    void queries();
    void createDevice();
    void plugAndUnplug();
    void announcesChanges();
    void formatRules();
    void textsAsGiven();
    void changesStayWithTheirDevice_data();
    void changesStayWithTheirDevice();
    void badInput_data();
    void badInput();
    void reparse();
    void loadStatus_data();
    void loadStatus();
    void threadLoadStatus();

private:
    // Lives as long as the test object, so files written by one row are still there for later
    // ones. Rows that reuse a name such as zero.xml overwrite it, but nothing may create
    // missing.xml, since two tables count on its absence.
    QTemporaryDir m_dir;
};

void TestFakeManager::initTestCase()
{
    // The constructor of QTemporaryDir reports no error by itself. A failure here stops the run
    // before rows are built on an unusable path.
    QVERIFY(m_dir.isValid());
}

// Each row gives a parent UDI, an interface type and the exact answer. An empty parent places no
// limit on where a device sits, and Unknown places none on its type. The lists are compared in
// order, so the expected UDIs must be written sorted.
void TestFakeManager::queries_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("udis");
    const QString computer = QStringLiteral(P "/computer");
    const QString drive = QStringLiteral(P "/storage_drive");
    const QString volume = QStringLiteral(P "/volume");
    QTest::addRow("all") << QString() << int(DeviceInterface::Unknown)
                         << QStringList { computer, drive, volume };
    QTest::addRow("blocks") << QString() << int(DeviceInterface::Block)
                            << QStringList { drive, volume };
    QTest::addRow("generic") << QString() << int(DeviceInterface::GenericInterface)
                             << QStringList { computer, drive, volume };
    QTest::addRow("children") << computer << int(DeviceInterface::Unknown) << QStringList { drive };
    // A parent matches direct children only. The volume hangs under the drive and the drive under
    // the computer, so asking the computer for volumes finds none, while the next row gets the
    // volume by naming the drive.
    QTest::addRow("grandchild not found")
        << computer << int(DeviceInterface::StorageVolume) << QStringList();
    QTest::addRow("volume under drive")
        << drive << int(DeviceInterface::StorageVolume) << QStringList { volume };
    QTest::addRow("parent case-sensitive")
        << QStringLiteral(P "/COMPUTER") << int(DeviceInterface::Unknown) << QStringList();
}

void TestFakeManager::queries()
{
    QFETCH(QString, parent);
    QFETCH(int, type);
    QFETCH(QStringList, udis);
    FakeManager manager(nullptr, testData("core-small.xml"));
    QCOMPARE(manager.udiPrefix(), QStringLiteral(P));
    QCOMPARE(manager.allDevices().size(), 3);
    // The type travels through the table as an int and is cast back here.
    QCOMPARE(manager.devicesFromQuery(parent, DeviceInterface::Type(type)), udis);
}

// Shows that each call makes a separate object while the properties behind one UDI are common to
// all its copies: a change through one copy is seen by those made before it and after it.
void TestFakeManager::createDevice()
{
    FakeManager manager(nullptr, testData("core-small.xml"));
    const QString udi = QStringLiteral(P "/storage_drive");
    // The objects come without a parent, as checked below, so the caller has to delete them.
    QScopedPointer<QObject> first(manager.createDevice(udi));
    QScopedPointer<QObject> second(manager.createDevice(udi));
    auto *a = qobject_cast<FakeDevice *>(first.data());
    auto *b = qobject_cast<FakeDevice *>(second.data());
    QVERIFY(a && b && a != b);
    QVERIFY(!a->parent());
    QCOMPARE(a->icon(), QStringLiteral("hdd-unmount"));
    // Listens on the second copy while the first is changed. A count of 1 proves both that the
    // signal crosses over and that it is not repeated for each copy.
    QSignalSpy spy(b, &FakeDevice::propertyChanged);
    a->setProperty(QStringLiteral("vendor"), QStringLiteral("ACME"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(b->vendor(), QStringLiteral("ACME"));
    QScopedPointer<QObject> third(manager.createDevice(udi));
    QCOMPARE(qobject_cast<FakeDevice *>(third.data())->vendor(), QStringLiteral("ACME"));

    // The temporary pointer lives until the end of the whole comparison, so the device still
    // exists while its icon is read.
    QCOMPARE(
        qobject_cast<FakeDevice *>(
            QScopedPointer<QObject>(manager.createDevice(QStringLiteral(P "/computer"))).data())
            ->icon(),
        QStringLiteral("system"));
    QVERIFY(!manager.createDevice(QStringLiteral(P "/nothing")));
}

// Follows one device through removal and return. Properties set before the removal come back with
// it, while the lock and the broken state do not, which is why all three are set on the copy
// first.
void TestFakeManager::plugAndUnplug()
{
    FakeManager manager(nullptr, testData("core-small.xml"));
    const QString udi = QStringLiteral(P "/volume");
    QSignalSpy added(&manager, &FakeManager::deviceAdded);
    QSignalSpy removed(&manager, &FakeManager::deviceRemoved);

    QScopedPointer<QObject> held(manager.createDevice(udi));
    auto *copy = qobject_cast<FakeDevice *>(held.data());
    copy->setProperty(QStringLiteral("label"), QStringLiteral("before"));
    copy->lock(QStringLiteral("busy"));
    copy->setBroken(true);

    // Plugging works only on a device that an earlier unplug set aside. For one that is still
    // present it does nothing and emits nothing.
    manager.plug(udi); // loaded, never unplugged: nothing
    QCOMPARE(added.count(), 0);
    // Asked before and after each change: answers never outlive the devices they list.
    const auto volumes = [&manager] {
        return manager.devicesFromQuery(QString(), DeviceInterface::StorageVolume);
    };
    QCOMPARE(volumes(), QStringList { udi });
    QVERIFY(manager.allDevices().contains(udi));

    // Called by name to prove that the method can be reached through the meta-object. Within one
    // thread such a call is direct, so the signal has been counted by the next line.
    QVERIFY(QMetaObject::invokeMethod(&manager, "unplug", Q_ARG(QString, udi)));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), udi);
    QVERIFY(!manager.allDevices().contains(udi));
    QCOMPARE(volumes(), QStringList());
    QVERIFY(!manager.createDevice(udi));
    // The device is already gone, so a second removal must stay silent and the count remains 1.
    manager.unplug(udi);
    QCOMPARE(removed.count(), 1);

    // The copy outlives the unplugging; its later changes are not kept.
    copy->setBroken(false);
    // The broken state had to be cleared first, as a broken device refuses changes. This value
    // must then stay with the detached copy: the replugged device below still reads "before".
    copy->setProperty(QStringLiteral("label"), QStringLiteral("after"));

    QVERIFY(QMetaObject::invokeMethod(&manager, "plug", Q_ARG(QString, udi)));
    QCOMPARE(added.count(), 1);
    QCOMPARE(volumes(), QStringList { udi });
    QScopedPointer<QObject> back(manager.createDevice(udi));
    auto *replugged = qobject_cast<FakeDevice *>(back.data());
    QVERIFY(replugged);
    QCOMPARE(replugged->property(QStringLiteral("label")).toString(), QStringLiteral("before"));
    QVERIFY(!replugged->isLocked());
    QVERIFY(!replugged->isBroken());
    manager.plug(udi);
    QCOMPARE(added.count(), 1);
    manager.plug(QStringLiteral(P "/never"));
    manager.unplug(QStringLiteral(P "/never"));
    // One addition and one removal from the steps above make 2. A UDI the machine never had adds
    // to neither.
    QCOMPARE(added.count() + removed.count(), 2);
}

// Both listeners append to the same list, so it records the order of the signals as well as their
// number.
void TestFakeManager::announcesChanges()
{
    FakeManager manager(nullptr, testData("core-small.xml"));
    const QString udi = QStringLiteral(P "/volume");
    QStringList heard;
    connect(&manager, &FakeManager::devicePropertiesChanged, this,
        [&heard](const QString &changed) { heard.append(QStringLiteral("manager ") + changed); });
    QScopedPointer<QObject> held(manager.createDevice(udi));
    auto *copy = qobject_cast<FakeDevice *>(held.data());
    // The change is made on one copy and heard on another, so each "device" entry also shows that
    // the signal reaches the device's other copies.
    QScopedPointer<QObject> other(manager.createDevice(udi));
    connect(qobject_cast<FakeDevice *>(other.data()), &FakeDevice::propertyChanged, this,
        [&heard] { heard.append(QStringLiteral("device")); });

    // Once per change, after the device's own signal; a change that fails is not told.
    QVERIFY(copy->setProperty(QStringLiteral("label"), QStringLiteral("a")));
    QVERIFY(copy->setProperty(QStringLiteral("fresh"), 1));
    QVERIFY(copy->removeProperty(QStringLiteral("fresh")));
    QVERIFY(!copy->removeProperty(QStringLiteral("fresh")));
    copy->setBroken(true);
    QVERIFY(!copy->setProperty(QStringLiteral("label"), QStringLiteral("b")));
    copy->setBroken(false);
    const QString told = QStringLiteral("manager ") + udi;
    // Three changes succeed: setting the label, adding a property and removing it. Each gives a
    // "device" entry followed by a "manager" entry, six in all. The second removal and the change
    // on the broken device add nothing, and neither does switching the broken state itself.
    QCOMPARE(heard,
        QStringList({ QStringLiteral("device"), told, QStringLiteral("device"), told,
            QStringLiteral("device"), told }));

    // A copy that outlives its device, or a device of no manager, reaches nobody.
    heard.clear();
    manager.unplug(udi);
    copy->setProperty(QStringLiteral("label"), QStringLiteral("c"));
    // Built straight from a map with the same UDI as the manager's device. Sharing a UDI is not
    // enough to be heard; the device must come from the manager.
    FakeDevice alone(udi, { { QStringLiteral("label"), QStringLiteral("x") } });
    alone.setProperty(QStringLiteral("label"), QStringLiteral("y"));
    QVERIFY(!heard.contains(told));
    manager.plug(udi);
    QScopedPointer<QObject> back(manager.createDevice(udi));
    qobject_cast<FakeDevice *>(back.data())->setProperty(QStringLiteral("label"), 2);
    // Only the manager's entries are counted. The single one comes from the copy made after
    // plugging, so the device is connected again and the two changes before it left no trace.
    QCOMPARE(heard.count(told), 1);
}

void TestFakeManager::formatRules()
{
    FakeManager manager(nullptr, testData("core-quirks.xml"));
    const QString dup = QStringLiteral(P "/dup");
    // Sorted by UDI; empty and property-less devices, and nested ones, are not devices.
    QCOMPARE(manager.allDevices(),
        (QStringList { QString(), QStringLiteral("/elsewhere/foreign"), dup }));
    QScopedPointer<QObject> object(manager.createDevice(dup));
    auto *device = qobject_cast<FakeDevice *>(object.data());
    QCOMPARE(device->product(), QStringLiteral("Third"));
    // A property element without a key attribute is kept, under the empty key.
    QCOMPARE(device->property(QString()).toString(), QStringLiteral("no key"));
    QCOMPARE(device->property(QStringLiteral("nested")).toString(), QStringLiteral("abc"));
    QVERIFY(!device->propertyExists(QStringLiteral("ignored")));
    // The number of interfaces does not depend on the file: badInput() expects the same 12 when
    // nothing could be loaded.
    QCOMPARE(manager.supportedInterfaces().size(), 12);
}

// Reads the same file twice, once with QDomDocument and once through the manager, and compares the
// two. Lookups go by UDI and key, so the data file must not repeat either with a different text.
void TestFakeManager::textsAsGiven()
{
    // Every key and value reads as the DOM delivers it, null and empty texts included.
    const QString path = testData("bench-texts.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    QVERIFY(document.setContent(&file));
    FakeManager manager(nullptr, path);
    int checked = 0;
    for (QDomElement device
         = document.documentElement().firstChildElement(QStringLiteral("device"));
         !device.isNull(); device = device.nextSiblingElement(QStringLiteral("device"))) {
        const QString udi = device.attribute(QStringLiteral("udi"));
        QScopedPointer<QObject> object(manager.createDevice(udi));
        auto *fake = qobject_cast<FakeDevice *>(object.data());
        QVERIFY2(fake, qPrintable(udi));
        QCOMPARE(fake->udi().isNull(), udi.isNull());
        for (QDomElement property = device.firstChildElement(QStringLiteral("property"));
             !property.isNull();
             property = property.nextSiblingElement(QStringLiteral("property"))) {
            const QString key = property.attribute(QStringLiteral("key"));
            const QVariant value = fake->property(key);
            // Values stay strings even where the text looks like a number or a boolean.
            QCOMPARE(value.metaType(), QMetaType::fromType<QString>());
            QCOMPARE(value.toString(), property.text());
            // Comparing two QStrings treats null and empty as equal, so the difference needs a
            // check of its own.
            QCOMPARE(value.toString().isNull(), property.text().isNull());
            ++checked;
        }
    }
    // Without this count the test would pass on a file in which the loops find nothing. It has to
    // be adjusted whenever properties are added to the data file.
    QCOMPARE(checked, 9);
}

// The rows are chosen by where the key falls among those of device /a, which has k1 and k3 besides
// the empty key: "a" sorts before both, "z" after both, and k2 between them, although only /b has
// it.
void TestFakeManager::changesStayWithTheirDevice_data()
{
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addRow("new key, first in order") << false << QStringLiteral("a") << QVariant(1);
    QTest::addRow("new key, last in order") << false << QStringLiteral("z") << QVariant(true);
    QTest::addRow("key only another device has") << false << QStringLiteral("k2") << QVariant(2);
    QTest::addRow("own key") << false << QStringLiteral("k3") << QVariant(QStringLiteral("y"));
    QTest::addRow("empty key, beside the absent one")
        << false << QStringLiteral("") << QVariant(QStringLiteral("e"));
    QTest::addRow("remove own key") << true << QStringLiteral("k1") << QVariant();
    // Nothing is removed from /a, so the call must return false, and k2 must still be there in /b.
    QTest::addRow("remove another device's key") << true << QStringLiteral("k2") << QVariant();
}

// The devices of one machine share what was read, in this thread and in others: a change
// reaches the changed device's copies alone, and keeps every lookup in key order.
void TestFakeManager::changesStayWithTheirDevice()
{
    QFETCH(bool, remove);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    const QString path = m_dir.filePath(QStringLiteral("shared.xml"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Device /a lists k3 before k1 on purpose: the keys must come out sorted however the file
        // orders them. Both devices have a k3 with different values, so a mix-up between them
        // would show.
        file.write("<m><device udi=\"" P "/a\"><property key=\"k3\">3</property>"
                   "<property key=\"k1\">1</property><property>n</property></device>"
                   "<device udi=\"" P "/b\"><property key=\"k2\">2</property>"
                   "<property key=\"k3\">x</property></device></m>");
    }
    FakeManager manager(nullptr, path);
    // A second manager on the same path, whose devices must not notice changes made through the
    // first.
    FakeManager other(nullptr, path);
    const auto device = [](FakeManager &m, const char *udi) {
        return std::unique_ptr<FakeDevice>(
            qobject_cast<FakeDevice *>(m.createDevice(QLatin1String(udi))));
    };
    const std::unique_ptr<FakeDevice> a = device(manager, P "/a");
    const std::unique_ptr<FakeDevice> b = device(manager, P "/b");
    const std::unique_ptr<FakeDevice> otherA = device(other, P "/a");
    QVERIFY(a && b && otherA);
    const QMap<QString, QVariant> before = a->allProperties();
    const QMap<QString, QVariant> beforeB = b->allProperties();
    QCOMPARE(
        before.keys(), (QStringList { QString(), QStringLiteral("k1"), QStringLiteral("k3") }));

    // A plain map serves as the model: it receives the same change as the device, and the two must
    // agree afterwards.
    QMap<QString, QVariant> expected = before;
    if (remove) {
        // QMap::remove() returns how many entries went. For k1 that is 1, so true is expected; for
        // k2 it is 0, so false.
        QCOMPARE(a->removeProperty(key), expected.remove(key) > 0);
    } else {
        QCOMPARE(a->setProperty(key, value), true);
        expected.insert(key, value);
    }
    // Made after the change, so it tests what the manager hands out now, while the older copy
    // tests what existing objects see.
    const std::unique_ptr<FakeDevice> again = device(manager, P "/a");
    for (const FakeDevice *fake : { a.get(), again.get() }) {
        QCOMPARE(fake->allProperties(), expected);
        // Present and absent keys are both looked up one by one. A key inserted in the wrong place
        // could still appear in the full map and yet be missed by an ordered search.
        for (const QString &k : { QString(), QStringLiteral("a"), QStringLiteral("k1"),
                 QStringLiteral("k2"), QStringLiteral("k3"), QStringLiteral("z") }) {
            QCOMPARE(fake->propertyExists(k), expected.contains(k));
            QCOMPARE(fake->property(k), expected.value(k));
        }
    }
    QCOMPARE(b->allProperties(), beforeB);
    QCOMPARE(otherA->allProperties(), before);
    std::unique_ptr<FakeDevice> fresh = device(other, P "/a");
    // A fresh object from the other manager is checked too, in case only its existing copy had
    // kept the old values.
    QCOMPARE(fresh->allProperties(), before);

    // Unplugged and plugged again, the device has what it had.
    manager.unplug(QStringLiteral(P "/a"));
    manager.plug(QStringLiteral(P "/a"));
    // The device returns with the changed properties, not with those in the file.
    QCOMPARE(device(manager, P "/a")->allProperties(), expected);
}

void TestFakeManager::badInput_data()
{
    QTest::addColumn<QString>("path");
    // A null array means that nothing is written, as for the missing file and the directory. An
    // empty array that is not null still creates a file, which then fails in the parser and not on
    // opening.
    QTest::addColumn<QByteArray>("content"); // written to path unless null
    QTest::addColumn<QString>("warning"); // "open", "parse" or none
    QTest::addColumn<int>("devices");
    QTest::addColumn<bool>("readable"); // false: the file is written, then made unreadable

    const QString dir = m_dir.path();
    QTest::addRow("missing") << dir + QStringLiteral("/missing.xml") << QByteArray()
                             << QStringLiteral("open") << 0 << true;
    QTest::addRow("directory") << dir << QByteArray() << QStringLiteral("open") << 0 << true;
    QTest::addRow("unreadable") << dir + QStringLiteral("/unreadable.xml")
                                << QByteArray("<m><device udi=\"" P "/a\"><property key=\"name\">x"
                                              "</property></device></m>")
                                << QStringLiteral("open") << 0 << false;
    QTest::addRow("zero bytes") << dir + QStringLiteral("/zero.xml") << QByteArray("")
                                << QStringLiteral("parse") << 0 << true;
    QTest::addRow("empty") << dir + QStringLiteral("/empty.xml") << QByteArray("\n")
                           << QStringLiteral("parse") << 0 << true;
    // The error comes after a complete opening tag and a property key, yet no device is expected:
    // a file that fails to parse contributes nothing, not even its readable beginning.
    QTest::addRow("not well formed")
        << dir + QStringLiteral("/broken.xml")
        << QByteArray("<m><device udi=\"" P "/a\"><property key=\"name\">x</device></m>")
        << QStringLiteral("parse") << 0 << true;
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i) {
        // Gives the same bytes on every run. 7919 leaves 239 when divided by 256, so the sequence
        // starts 0, 239, 222. As 239 is odd, each block of 256 bytes holds every value once.
        garbage.append(char((i * 7919) % 256));
    }
    QTest::addRow("binary") << dir + QStringLiteral("/garbage.xml") << garbage
                            << QStringLiteral("parse") << 0 << true;
    // Each entity stands for ten of the one before it, starting from the four letters of a0. Fully
    // expanded, a11 would be 10 to the power of 11 copies, about 400 GB, so the reader has to give
    // up with a parse error instead of expanding it.
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE m [\n<!ENTITY a0 \"boom\">\n";
    for (int i = 1; i < 12; ++i) {
        bomb += "<!ENTITY a" + QByteArray::number(i) + " \""
            + QByteArray("&a").append(QByteArray::number(i - 1)).append(';').repeated(10) + "\">\n";
    }
    bomb += "]>\n<m><device udi=\"" P
            "/bomb\"><property key=\"name\">&a11;</property></device></m>\n";
    QTest::addRow("entity bomb") << dir + QStringLiteral("/bomb.xml") << bomb
                                 << QStringLiteral("parse") << 0 << true;
    // Eight MiB of text in a single property is unusual but well formed, so it must load as one
    // device without a warning.
    const QByteArray huge = "<m><device udi=\"" P "/big\"><property key=\"name\">"
        + QByteArray(8 * 1024 * 1024, 'x') + "</property></device></m>";
    QTest::addRow("huge property")
        << dir + QStringLiteral("/huge.xml") << huge << QString() << 1 << true;
    // The file is valid, so there is no warning, but a device without properties is not counted.
    QTest::addRow("no devices") << dir + QStringLiteral("/nodevices.xml")
                                << QByteArray("<m><device udi=\"" P "/a\"/></m>") << QString() << 0
                                << true;
}

void TestFakeManager::badInput()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);
    QFETCH(int, devices);
    QFETCH(bool, readable);
    // Root can read the file whatever its permissions, so the expected failure to open would never
    // happen.
    if (!readable && geteuid() == 0) {
        QSKIP("permissions do not keep root from reading a file");
    }
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        if (!readable) {
            // Permissions are reduced only after the content is written. The enclosing block then
            // closes the file, which also flushes it, before the manager opens it.
            QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        }
    }
    // QDebug prints a QString in double quotes, and the expected message has to match that.
    const QByteArray quoted = '"' + path.toUtf8() + '"';
    if (warning == QLatin1String("open")) {
        // A message announced here that never arrives fails the test, so each branch checks that
        // the message is really printed. The two spaces before the path are part of the text: one
        // ends the wording, the other separates the streamed items.
        QTest::ignoreMessage(QtWarningMsg,
            QByteArray(where + QByteArray("Error while opening  ") + quoted).constData());
    } else if (warning == QLatin1String("parse")) {
        QTest::ignoreMessage(QtWarningMsg,
            QByteArray(where + QByteArray("Error while creating the QDomDocument.")).constData());
    } else {
        QTest::ignoreMessage(QtDebugMsg,
            QByteArray(where + QByteArray("Parsing fake computer XML:  ") + quoted).constData());
    }
    FakeManager manager(nullptr, path);
    QCOMPARE(manager.allDevices().size(), devices);
    QCOMPARE(manager.supportedInterfaces().size(), 12);
    // After a failed load the manager still answers queries, with an empty list. The files that do
    // load contain no block device either.
    QVERIFY(manager.devicesFromQuery(QString(), DeviceInterface::Block).isEmpty());
}

// The volume is unplugged before the spy is attached, so that removal plays no part in the counts,
// and the manager has one device set aside when the file is read again.
void TestFakeManager::reparse()
{
    FakeManager manager(nullptr, testData("core-small.xml"));
    const QString udi = QStringLiteral(P "/volume");
    manager.unplug(udi);
    QCOMPARE(manager.allDevices().size(), 2);
    QSignalSpy added(&manager, &FakeManager::deviceAdded);
    // Reading the file again adds and announces everything in it, removing nothing.
    QVERIFY(QMetaObject::invokeMethod(&manager, "parseMachineFile"));
    // All three devices are announced, including the two that were present all along.
    QCOMPARE(added.count(), 3);
    QCOMPARE(manager.allDevices().size(), 3);
    // The unplugged copy is still kept: plugging it replaces the reread device (which must
    // not leak; the sanitizer build checks that) and announces it again.
    manager.plug(udi);
    QCOMPARE(added.count(), 4);
    // The count stays at 3 because the kept device takes the place of the one with the same UDI.
    QCOMPARE(manager.allDevices().size(), 3);
}

void TestFakeManager::loadStatus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // written unless null
    // An empty text also stands for success: loadStatus() derives from it both the expected ok
    // flag and whether a warning should appear.
    QTest::addColumn<QString>("message"); // what the reader says; "*" any text
    QTest::addColumn<qint64>("line");
    QTest::addColumn<qint64>("column");

    QTest::addRow("read") << QStringLiteral("good.xml")
                          << QByteArray("<m><device udi=\"" P "/a\"><property key=\"name\">x"
                                        "</property></device></m>")
                          << QString() << qint64(0) << qint64(0);
    QTest::addRow("missing") << QStringLiteral("missing.xml") << QByteArray() << QStringLiteral("*")
                             << qint64(0) << qint64(0);
    // The column is counted on the second line up to the end of the closing device tag. The UDI
    // prefix lies within that stretch, so a prefix of another length would move the expected 65.
    QTest::addRow("mismatched tag")
        << QStringLiteral("broken.xml")
        << QByteArray("<m>\n  <device udi=\"" P "/a\"><property key=\"k\">x</device>\n</m>")
        << QStringLiteral("Opening and ending tag mismatch.") << qint64(2) << qint64(65);
    QTest::addRow("zero bytes") << QStringLiteral("zero.xml") << QByteArray("")
                                << QStringLiteral("Premature end of document.") << qint64(1)
                                << qint64(0);
    // Each of the two declarations is 12 characters long, so column 24 is the end of the second
    // one, where the error is noticed.
    QTest::addRow("second doctype")
        << QStringLiteral("doctypes.xml") << QByteArray("<!DOCTYPE m><!DOCTYPE m><m/>")
        << QStringLiteral("Multiple DTD sections are not allowed") << qint64(1) << qint64(24);
}

// The library's warning stays terse; the status carries the reader's own account.
void TestFakeManager::loadStatus()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(qint64, line);
    QFETCH(qint64, column);
    const QString path = m_dir.filePath(name);
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    if (!message.isEmpty()) {
        // The pattern covers both the failure to open and the failure to parse, since the table
        // has rows of either kind.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Error while")));
    }
    const FakeManager manager(nullptr, path);
    const auto status = manager.loadStatus();
    QCOMPARE(status.ok, message.isEmpty());
    QCOMPARE(status.path, path);
    if (message == QLatin1String("*")) {
        QVERIFY(!status.message.isEmpty());
    } else {
        QCOMPARE(status.message, message);
    }
    QCOMPARE(status.line, line);
    QCOMPARE(status.column, column);
}

// Asks for the load status of the current thread without naming a manager. Two nested threads give
// two independent answers: one with no machine file, one with a broken file.
void TestFakeManager::threadLoadStatus()
{
    const QString broken = m_dir.filePath(QStringLiteral("thread-broken.xml"));
    {
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<m><device>");
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Error while creating")));
    // A failing QVERIFY inside a lambda returns from that lambda only. The flag is set as the
    // innermost step, so checking it at the end proves that both bodies ran through.
    bool checked = false;
    setMachine(QString());
    runInFreshThread([&] {
        // No machine file named: nothing failed.
        const auto none = Vorlix::Backends::Fake::lastLoadStatus();
        QVERIFY(none.ok && none.path.isEmpty() && none.message.isEmpty());
        setMachine(broken);
        // The outer thread has already asked for its status, so another fresh thread is started to
        // pick up the file named just above.
        runInFreshThread([&] {
            const auto status = Vorlix::Backends::Fake::lastLoadStatus();
            QVERIFY(!status.ok);
            QCOMPARE(status.path, broken);
            QCOMPARE(status.message, QStringLiteral("Premature end of document."));
            QCOMPARE(status.line, 1);
            checked = true;
        });
    });
    // The setting outlasts the threads, so it is cleared again for whatever runs next.
    setMachine(QString());
    QVERIFY(checked);
}

// Creates a QCoreApplication only, so the tests run without a display. The include below brings in
// the meta-object code that Q_OBJECT needs for a class defined in a source file.
QTEST_GUILESS_MAIN(TestFakeManager)
#include "tst_fakemanager.moc"
