// The QML module on the live backend, in a umockdev testbed (run under umockdev-wrapper) with
// a SATA disk: the storage daemon's answers take the path the simulated backend never does,
// since there is no system bus here and every action is answered "DaemonUnavailable" later.
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

#include <umockdev.h>

class Setup : public QObject
{
    Q_OBJECT

public:
    ~Setup() override
    {
        if (m_testbed) {
            g_object_unref(m_testbed);
        }
    }

public Q_SLOTS:
    void applicationAvailable()
    {
        // Before the library's first use, which reads the testbed.
        m_testbed = umockdev_testbed_new();
        if (!umockdev_in_mock_environment()) {
            qFatal("tst_qmllive runs under umockdev-wrapper");
        }
        GError *error = nullptr;
        if (!umockdev_testbed_add_from_file(
                m_testbed, VORLIX_TEST_DATA_DIR "/udev/sata-disk.umockdev", &error)) {
            qFatal("%s", error->message);
        }
        gchar *root = umockdev_testbed_get_root_dir(m_testbed);
        const QString proc = QFile::decodeName(root) + QLatin1String("/proc/self");
        g_free(root);
        QDir().mkpath(proc);
        QFile mounts(proc + QLatin1String("/mountinfo"));
        if (!mounts.open(QIODevice::WriteOnly)) {
            qFatal("cannot write the testbed's mount table");
        }
        mounts.write("29 1 8:2 / /home rw,relatime shared:1 - ext4 /dev/sda2 rw\n");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(VORLIX_QML_BUILD_DIR));
    }

private:
    UMockdevTestbed *m_testbed = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(qmllive, Setup)

#include "tst_qmllive.moc"
