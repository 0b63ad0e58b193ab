/*
 * Feeds small udev property sets to the media-device reader and checks whether it sees a camera or
 * a media player, which protocols and drivers it names, and which handle it builds for a driver.
 * The tables spell a property set as one line of text, and a helper turns that into the map the
 * reader takes. Rows share no state and touch no device, so they can be added in any order. A
 * handle is asked for only after the drivers are worked out, because the reader takes that list as
 * an argument.
 */
#include "readers/mediadevice_p.h"

#include <QTest>

using namespace Vorlix::Backends::UDev;
using namespace Vorlix::Backends::UDev::MediaDevice;

namespace
{
// Splits at ';' and then at the first '='. A part without a key is dropped, but an empty value
// stays: "ID_MEDIA_PLAYER=" gives a key that is present and holds nothing, which the flags-off row
// relies on.
Properties properties(const QByteArray &text)
{
    Properties p;
    const QByteArrayList parts = text.split(';');
    for (const QByteArray &part : parts) {
        const qsizetype eq = part.indexOf('=');
        if (eq > 0) {
            p.insert(part.left(eq), part.mid(eq + 1));
        }
    }
    return p;
}

// Empty parts are skipped, so an empty text gives an empty list and not a list of one empty
// string.
QStringList list(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
}
}

class TestUDevMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classify_data();
    void classify();
    void driversByProtocol();
    void driverHandle_data();
    void driverHandle();
};

void TestUDevMedia::classify_data()
{
    QTest::addColumn<QByteArray>("props");
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("player");
    QTest::addColumn<QStringList>("cameraProtocols");
    QTest::addColumn<QStringList>("cameraDrivers");
    QTest::addColumn<QStringList>("playerProtocols");
    QTest::addColumn<QStringList>("playerDrivers");

    QTest::addRow("ptp-camera") << QByteArray("ID_GPHOTO2=1;GPHOTO2_DRIVER=PTP") << true << false
                                << list("usb,ptp") << list("gphoto") << QStringList()
                                << QStringList();
    QTest::addRow("proprietary-camera")
        << QByteArray("ID_GPHOTO2=1;GPHOTO2_DRIVER=proprietary") << true << false << list("usb")
        << list("gphoto") << QStringList() << QStringList();
    // Lists are compared in order, so "usb,mtp" and "mtp,usb" would not be equal.
    QTest::addRow("mtp-phone") << QByteArray("ID_MTP_DEVICE=1;ID_MEDIA_PLAYER=1") << false << true
                               << QStringList() << QStringList() << list("mtp") << list("usb,mtp");
    // A phone that gphoto reaches too is still a player, and gphoto is one of its drivers.
    QTest::addRow("mtp-phone-with-gphoto")
        << QByteArray("ID_MTP_DEVICE=1;ID_GPHOTO2=1;GPHOTO2_DRIVER=PTP") << false << true
        << QStringList() << QStringList() << list("mtp") << list("usb,mtp,gphoto");
    QTest::addRow("gphoto-mtp-driver")
        << QByteArray("ID_GPHOTO2=1;GPHOTO2_DRIVER=MTP") << false << true << QStringList()
        << QStringList() << list("mtp") << list("usb,mtp,gphoto");
    // The media-player database names the model instead of setting 1.
    QTest::addRow("storage-player")
        << QByteArray("ID_MEDIA_PLAYER=sandisk_sansa-clip") << false << true << QStringList()
        << QStringList() << list("storage") << QStringList();
    // A flag set to "0" or to nothing counts the same as a flag that is not there.
    QTest::addRow("flags-off") << QByteArray("ID_GPHOTO2=0;ID_MTP_DEVICE=0;ID_MEDIA_PLAYER=")
                               << false << false << QStringList() << QStringList() << QStringList()
                               << QStringList();
    QTest::addRow("plain-usb") << QByteArray("ID_VENDOR=x") << false << false << QStringList()
                               << QStringList() << QStringList() << QStringList();
}

void TestUDevMedia::classify()
{
    QFETCH(QByteArray, props);
    const Properties p = properties(props);
    QTEST(isCamera(p), "camera");
    QTEST(isMediaPlayer(p), "player");
    QTEST(cameraProtocols(p), "cameraProtocols");
    // An empty protocol means no filter; driversByProtocol() covers the filtered calls.
    QTEST(cameraDrivers(p, QString()), "cameraDrivers");
    QTEST(playerProtocols(p), "playerProtocols");
    QTEST(playerDrivers(p, QString()), "playerDrivers");
}

void TestUDevMedia::driversByProtocol()
{
    const Properties camera = properties("ID_GPHOTO2=1;GPHOTO2_DRIVER=PTP");
    QCOMPARE(cameraDrivers(camera, QStringLiteral("ptp")), list("gphoto"));
    // A protocol the device does not speak gives an empty list, not the unfiltered one.
    QCOMPARE(cameraDrivers(camera, QStringLiteral("mtp")), QStringList());
    const Properties phone = properties("ID_MTP_DEVICE=1");
    QCOMPARE(playerDrivers(phone, QStringLiteral("mtp")), list("usb,mtp"));
    QCOMPARE(playerDrivers(phone, QStringLiteral("storage")), QStringList());
}

void TestUDevMedia::driverHandle_data()
{
    QTest::addColumn<QByteArray>("props");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QVariant>("handle");

    // The numbers are padded to three digits: DEVNUM=12 becomes the "012" in "usb:001,012".
    const QByteArray camera("ID_GPHOTO2=1;BUSNUM=001;DEVNUM=12");
    QTest::addRow("gphoto-port") << camera << "gphoto" << QVariant(QStringLiteral("usb:001,012"));
    QTest::addRow("other-driver") << camera << "mtp" << QVariant();
    QTest::addRow("empty-driver") << camera << "" << QVariant();
    QTest::addRow("no-bus-number")
        << QByteArray("ID_GPHOTO2=1;DEVNUM=12") << "gphoto" << QVariant();
    // Both values are present but neither is a plain number, so the answer is an invalid QVariant,
    // as for a missing one.
    QTest::addRow("garbage-numbers")
        << QByteArray("ID_GPHOTO2=1;BUSNUM=-1;DEVNUM=1x") << "gphoto" << QVariant();
}

void TestUDevMedia::driverHandle()
{
    QFETCH(QByteArray, props);
    QFETCH(QString, driver);
    const Properties p = properties(props);
    const QStringList drivers = cameraDrivers(p, QString());
    QTEST(MediaDevice::driverHandle(p, drivers, driver), "handle");
}

QTEST_GUILESS_MAIN(TestUDevMedia)
#include "tst_udevmedia.moc"
