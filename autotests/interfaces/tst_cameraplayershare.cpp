/*
 * Checks what the camera, media player and network share frontends report for given raw properties
 * of a fake device. The path under test runs from a property on the fake device, through the
 * backend object, to the frontend getter. Some tests open their own device from the machine file,
 * while the table-driven ones rewrite properties on one shared scratch device and ask its
 * interface pointers again. initTestCase has to run first because it fills those shared pointers,
 * and the last test destroys the backends behind them, so the order of the slots matters.
 */
#include "testhelpers.h"

#include <Vorlix/Camera>
#include <Vorlix/Device>
#include <Vorlix/NetworkShare>
#include <Vorlix/PortableMediaPlayer>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakecamera.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>
#include <Vorlix/private/fakehw/fakenetworkshare.h>
#include <Vorlix/private/fakehw/fakeportablemediaplayer.h>

#include <QtTest>

#include <optional>

using namespace Vorlix;
using namespace Vorlix::Backends::Fake;

namespace
{
// Each of these has to name a device in the machine file loaded by initTestCase. The scratch
// device has to offer the camera, player and share interfaces all at once, or setup fails.
const QString cameraUdi = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/usb_camera");
const QString playerUdi = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/usb_player");
const QString shareUdi = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/nfs_share");
const QString scratchUdi = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/scratch");
}

// Qt Test runs the private slots from top to bottom and calls a slot ending in _data before its
// namesake to fill the rows. Rows share the scratch device, so each test function first sets the
// property it reads instead of relying on what an earlier row left.
class TstCameraPlayerShare : public QObject
{
    Q_OBJECT

    std::optional<Device> m_scratch;
    // The write side of the tests: properties are changed here and read back through the three
    // interface pointers below. It is borrowed from m_scratch, which therefore has to stay alive
    // as long as the pointers are used.
    FakeDevice *m_fakeDevice = nullptr;
    Camera *m_camera = nullptr;
    PortableMediaPlayer *m_player = nullptr;
    NetworkShare *m_share = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // Has to be announced before the message is printed. An announced message that never
        // arrives fails the function too, so this also checks that the machine file is parsed
        // during setup.
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression(QStringLiteral("Parsing fake computer XML")));
        // The machine is chosen before the scratch device is constructed; holding the device in an
        // optional is what allows it to be built this late.
        setMachine(testData("interfaces-media.xml"));
        m_scratch.emplace(scratchUdi);
        m_fakeDevice = fakeDeviceOf(*m_scratch);
        QVERIFY(m_fakeDevice);
        // Fetched once and reused by the table tests. That works only because the getters look at
        // the current properties on each call and not at a copy taken here.
        m_camera = m_scratch->as<Camera>();
        m_player = m_scratch->as<PortableMediaPlayer>();
        m_share = m_scratch->as<NetworkShare>();
        QVERIFY(m_camera && m_player && m_share);
    }

    void cameraFromMachineFile()
    {
        Device device(cameraUdi);
        Camera *camera = device.as<Camera>();
        QVERIFY(camera);
        QCOMPARE(camera->supportedProtocols(), QStringList { QStringLiteral("usb") });
        // The protocol is not looked at.
        for (const QString &protocol :
            { QString(), QStringLiteral("usb"), QStringLiteral("ptp") }) {
            QCOMPARE(camera->supportedDrivers(protocol), QStringList { QStringLiteral("gphoto") });
        }
        // The qualified call reads through the meta-object by property name, so this shows that
        // the declared property and the getter agree. A property read passes no protocol, hence
        // the comparison with the call without an argument.
        QCOMPARE(camera->QObject::property("supportedDrivers").toStringList(),
            camera->supportedDrivers());
        QCOMPARE(camera->QObject::property("supportedProtocols").toStringList(),
            camera->supportedProtocols());
        // Being listed as a driver does not mean that the fake has a handle for it: even the name
        // reported above gives a null value.
        QVERIFY(camera->driverHandle(QStringLiteral("gphoto")).isNull());
        // An interface that the device does not offer comes back as a null pointer, not as an
        // object with empty answers.
        QVERIFY(!device.as<PortableMediaPlayer>());
    }

    void cameraProtocol_data()
    {
        QTest::addColumn<QVariant>("accessMethod");
        QTest::addColumn<QStringList>("protocols");
        QTest::addRow("usb") << QVariant(QStringLiteral("usb"))
                             << QStringList { QStringLiteral("usb") };
        // One entry, taken whole: no splitting, no trimming.
        QTest::addRow("not-split")
            << QVariant(QStringLiteral(" usb,ptp ")) << QStringList { QStringLiteral(" usb,ptp ") };
        // Without the key the result is a list holding one empty string, not an empty list, so
        // isEmpty() on the list does not reveal a missing access method.
        QTest::addRow("absent") << QVariant() << QStringList { QString() };
    }

    void cameraProtocol()
    {
        QFETCH(QVariant, accessMethod);
        QFETCH(QStringList, protocols);
        // The write goes to the fake device and the read through the frontend kept since setup, so
        // a value cached from the previous row would fail here.
        storeOrRemove(m_fakeDevice, QStringLiteral("accessMethod"), accessMethod);
        QCOMPARE(m_camera->supportedProtocols(), protocols);
    }

    void cameraDrivers_data()
    {
        // The rows match the way QVariant converts to bool: text counts as false when it is empty,
        // 0, or false in any letter case, and other text counts as true. A missing key also gives
        // false.
        QTest::addColumn<QVariant>("gphotoSupport");
        QTest::addColumn<bool>("gphoto");
        QTest::addRow("true") << QVariant(QStringLiteral("true")) << true;
        QTest::addRow("one") << QVariant(QStringLiteral("1")) << true;
        QTest::addRow("boolean") << QVariant(true) << true;
        QTest::addRow("false") << QVariant(QStringLiteral("false")) << false;
        QTest::addRow("FALSE") << QVariant(QStringLiteral("FALSE")) << false;
        QTest::addRow("zero") << QVariant(QStringLiteral("0")) << false;
        QTest::addRow("empty") << QVariant(QString()) << false;
        QTest::addRow("absent") << QVariant() << false;
    }

    void cameraDrivers()
    {
        QFETCH(QVariant, gphotoSupport);
        QFETCH(bool, gphoto);
        storeOrRemove(m_fakeDevice, QStringLiteral("gphotoSupport"), gphotoSupport);
        // No support gives a truly empty list, unlike the protocol list, which keeps one empty
        // entry when its key is missing.
        const QStringList expected
            = gphoto ? QStringList { QStringLiteral("gphoto") } : QStringList();
        QCOMPARE(m_camera->supportedDrivers(), expected);
        QCOMPARE(m_camera->supportedDrivers(QStringLiteral("usb")), expected);
    }

    void playerFromMachineFile()
    {
        Device device(playerUdi);
        PortableMediaPlayer *player = device.as<PortableMediaPlayer>();
        QVERIFY(player);
        // The extra parentheses are needed because the preprocessor would otherwise take the comma
        // inside the braces as a separator between macro arguments. Lists with a single entry do
        // without them.
        QCOMPARE(player->supportedProtocols(),
            (QStringList { QStringLiteral("mtp "), QStringLiteral(" ums") }));
        QCOMPARE(player->supportedDrivers(), QStringList { QStringLiteral("usb") });
        QCOMPARE(player->QObject::property("supportedDrivers").toStringList(),
            player->supportedDrivers());
        QVERIFY(player->driverHandle(QStringLiteral("usb")).isNull());
        QVERIFY(player->driverHandle(QString()).isNull());
    }

    // Both player keys follow one rule: simplified, then split at every comma as is.
    void playerLists_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QStringList>("list");

        // QVariant stores a QLatin1String as a QString, so the rows hold ordinary text values.
        const auto text = [](const char *t) { return QVariant(QLatin1String(t)); };
        QTest::addRow("one") << text("mtp") << QStringList { QStringLiteral("mtp") };
        QTest::addRow("two") << text("mtp,ums")
                             << QStringList { QStringLiteral("mtp"), QStringLiteral("ums") };
        // Simplifying turns the text into "mtp , ums": the outer blanks go and the double blank
        // after the comma shrinks to one. Splitting at the comma then leaves "mtp " with a
        // trailing blank and " ums" with a leading one.
        QTest::addRow("blanks-at-comma-kept") << text(
            "  mtp ,  ums  ") << QStringList { QStringLiteral("mtp "), QStringLiteral(" ums") };
        // Tab, newline and blank form one run of white space and become a single blank. There is
        // no comma, so the result is one entry.
        QTest::addRow("inner-run-becomes-one-blank")
            << text("media\t\n transfer") << QStringList { QStringLiteral("media transfer") };
        QTest::addRow("empty-part-kept")
            << text("a,,b") << QStringList { QStringLiteral("a"), QString(), QStringLiteral("b") };
        QTest::addRow("trailing-comma")
            << text("mtp,") << QStringList { QStringLiteral("mtp"), QString() };
        QTest::addRow("case-kept") << text("MTP") << QStringList { QStringLiteral("MTP") };
        // Three blanks simplify to empty text, and splitting empty text gives one empty part. That
        // is why this row, the empty one and the absent one all expect the same list.
        QTest::addRow("only-blanks") << text("   ") << QStringList { QString() };
        QTest::addRow("empty") << text("") << QStringList { QString() };
        QTest::addRow("absent") << QVariant() << QStringList { QString() };
    }

    void playerLists()
    {
        QFETCH(QVariant, text);
        QFETCH(QStringList, list);
        // The same text goes into both keys, so one row checks both getters. The protocol passed
        // to supportedDrivers below does not filter the list: the row "MTP" still returns its
        // entry for "mtp".
        storeOrRemove(m_fakeDevice, QStringLiteral("supportedProtocols"), text);
        storeOrRemove(m_fakeDevice, QStringLiteral("supportedDrivers"), text);
        QCOMPARE(m_player->supportedProtocols(), list);
        QCOMPARE(m_player->supportedDrivers(QStringLiteral("mtp")), list);
    }

    void shareFromMachineFile()
    {
        Device device(shareUdi);
        NetworkShare *share = device.as<NetworkShare>();
        QVERIFY(share);
        QCOMPARE(share->type(), NetworkShare::Nfs);
        QCOMPARE(share->url(), QUrl(QStringLiteral("nfs://fileserver/export/home")));
        // The property has to carry the enum type itself and not a plain int, and the type's
        // registered name has to be fully qualified for lookups by that text to work.
        const QVariant type = share->QObject::property("type");
        QCOMPARE(type.metaType(), QMetaType::fromType<NetworkShare::ShareType>());
        QCOMPARE(QByteArray(type.metaType().name()), QByteArray("Vorlix::NetworkShare::ShareType"));
        QCOMPARE(share->QObject::property("url").toUrl(), share->url());
    }

    void shareTypeTable_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<NetworkShare::ShareType>("type");

        const auto text = [](const char *t) { return QVariant(QLatin1String(t)); };
        QTest::addRow("nfs") << text("nfs") << NetworkShare::Nfs;
        QTest::addRow("cifs") << text("cifs") << NetworkShare::Cifs;
        QTest::addRow("smb3") << text("smb3") << NetworkShare::Smb3;
        // The text is matched exactly, with no trimming and no case folding, unlike the player
        // lists, which are simplified first. Even the enumerator's own spelling Smb3 is refused,
        // while smb3 is accepted.
        QTest::addRow("upper-case") << text("NFS") << NetworkShare::Unknown;
        QTest::addRow("leading-blank") << text(" nfs") << NetworkShare::Unknown;
        QTest::addRow("enumerator-name") << text("Smb3") << NetworkShare::Unknown;
        QTest::addRow("smb") << text("smb") << NetworkShare::Unknown;
        QTest::addRow("empty") << text("") << NetworkShare::Unknown;
        // A missing key and an unrecognised text both end as Unknown, so the type alone does not
        // tell them apart.
        QTest::addRow("absent") << QVariant() << NetworkShare::Unknown;
    }

    void shareTypeTable()
    {
        QFETCH(QVariant, text);
        QFETCH(NetworkShare::ShareType, type);
        storeOrRemove(m_fakeDevice, QStringLiteral("type"), text);
        QCOMPARE(m_share->type(), type);
    }

    void shareUrl_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<bool>("valid");

        QTest::addRow("smb") << QVariant(QStringLiteral("smb://server/share"))
                             << "smb://server/share" << true;
        // Tolerant parsing repairs what strict parsing would reject.
        QTest::addRow("blank-in-path") << QVariant(QStringLiteral("smb://server/my share"))
                                       << "smb://server/my%20share" << true;
        // A percent sign that is not followed by two hex digits cannot start an escape, so it is
        // encoded itself: "100%" becomes "100%25".
        QTest::addRow("lone-percent")
            << QVariant(QStringLiteral("nfs://server/100%")) << "nfs://server/100%25" << true;
        QTest::addRow("absent") << QVariant() << "" << false;
    }

    void shareUrl()
    {
        QFETCH(QVariant, text);
        QFETCH(QString, encoded);
        QFETCH(bool, valid);
        storeOrRemove(m_fakeDevice, QStringLiteral("url"), text);
        const QUrl url = m_share->url();
        // The encoded form is compared because it shows the repair: "my share" appears as
        // "my%20share", whereas the readable form would show the blank again.
        QCOMPARE(QString::fromLatin1(url.toEncoded()), encoded);
        QCOMPARE(url.isValid(), valid);
        // Emptiness is checked apart from validity; only the row with no key expects an empty URL.
        QCOMPARE(url.isEmpty(), encoded.isEmpty());
    }

    // Last: the scratch interfaces stay invalid afterwards.
    void defaultsWithoutBackend()
    {
        // Each of these values would give a non-default answer while a backend is present. The
        // defaults expected further down can then only come from the backend being gone, not from
        // missing properties.
        storeOrRemove(m_fakeDevice, QStringLiteral("accessMethod"), QStringLiteral("usb"));
        storeOrRemove(m_fakeDevice, QStringLiteral("gphotoSupport"), QStringLiteral("true"));
        storeOrRemove(m_fakeDevice, QStringLiteral("supportedProtocols"), QStringLiteral("mtp"));
        storeOrRemove(m_fakeDevice, QStringLiteral("type"), QStringLiteral("cifs"));
        storeOrRemove(m_fakeDevice, QStringLiteral("url"), QStringLiteral("smb://server/share"));
        QCOMPARE(m_share->type(), NetworkShare::Cifs);

        // The backends are children of the fake device and are deleted behind the frontends'
        // backs. The frontend objects themselves live on, and their getters have to cope without a
        // backend.
        delete m_fakeDevice->findChild<FakeCamera *>();
        delete m_fakeDevice->findChild<FakePortableMediaPlayer *>();
        delete m_fakeDevice->findChild<FakeNetworkShare *>();

        QVERIFY(!m_camera->isValid());
        // With no backend the list is really empty, while a present backend with a missing key
        // returns one empty string. The two situations stay distinguishable.
        QCOMPARE(m_camera->supportedProtocols(), QStringList());
        QCOMPARE(m_camera->supportedDrivers(), QStringList());
        QVERIFY(m_camera->driverHandle(QStringLiteral("gphoto")).isNull());
        QVERIFY(!m_player->isValid());
        QCOMPARE(m_player->supportedProtocols(), QStringList());
        QCOMPARE(m_player->supportedDrivers(QStringLiteral("mtp")), QStringList());
        QVERIFY(m_player->driverHandle(QStringLiteral("usb")).isNull());
        QVERIFY(!m_share->isValid());
        QCOMPARE(m_share->type(), NetworkShare::Unknown);
        QVERIFY(m_share->url().isEmpty());
        QVERIFY(!m_share->url().isValid());
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TstCameraPlayerShare)
#include "tst_cameraplayershare.moc"
