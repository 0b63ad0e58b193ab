// Runs the QML test cases of the module and of the device notifier example (one file per
// ctest entry, named with -input) against the machine file in VORLIX_FAKEHW. The cases drive
// the simulated machine through FakeHardware, a helper registered here only: the module
// itself offers no way to plug, unplug or change a device.
#include <Vorlix/Device>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QtQuickTest/quicktest.h>

using namespace Vorlix::Backends::Fake;

class FakeHardware : public QObject
{
    Q_OBJECT

public:
    /// Brings back a device unplugged before.
    Q_INVOKABLE void plug(const QString &udi) { FakeManager::threadManager()->plug(udi); }
    Q_INVOKABLE void unplug(const QString &udi) { FakeManager::threadManager()->unplug(udi); }
    /// Stores @p value under @p key as a machine file would; false for an unknown device.
    Q_INVOKABLE bool setDeviceProperty(
        const QString &udi, const QString &key, const QVariant &value)
    {
        FakeDevice *fake = device(udi);
        return fake && fake->setProperty(key, value);
    }
    /// A broken device refuses every action.
    Q_INVOKABLE bool setBroken(const QString &udi, bool broken)
    {
        FakeDevice *fake = device(udi);
        if (fake) {
            fake->setBroken(broken);
        }
        return fake;
    }

private:
    static FakeDevice *device(const QString &udi)
    {
        return qobject_cast<FakeDevice *>(
            Vorlix::BackendAccess::backendDevice(Vorlix::Device(udi)));
    }
};

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(VORLIX_QML_BUILD_DIR));
        qmlRegisterSingletonInstance("VorlixTest", 1, 0, "FakeHardware", &m_fake);
    }

private:
    FakeHardware m_fake;
};

QUICK_TEST_MAIN_WITH_SETUP(qmlmodule, Setup)

#include "tst_qmlmodule.moc"
