// Runs the QML test cases of the module and of the device notifier example (one file per
// ctest entry, named with -input) against the machine file in VORLIX_FAKEHW. The cases drive
// the simulated machine through FakeHardware, a helper registered here only: the module
// itself offers no way to plug, unplug or change a device.
#include <Vorlix/FakeMachine>

#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QtQuickTest/quicktest.h>

using Vorlix::Testing::FakeMachine;

class FakeHardware : public QObject
{
    Q_OBJECT

public:
    /// Brings back a device unplugged before.
    Q_INVOKABLE void plug(const QString &udi) { FakeMachine::plug(udi); }
    Q_INVOKABLE void unplug(const QString &udi) { FakeMachine::unplug(udi); }
    /// Stores @p value under @p key as a machine file would; false for an unknown device.
    Q_INVOKABLE bool setDeviceProperty(
        const QString &udi, const QString &key, const QVariant &value)
    {
        return FakeMachine::setProperty(udi, key, value);
    }
    /// A broken device refuses every action.
    Q_INVOKABLE bool setBroken(const QString &udi, bool broken)
    {
        return FakeMachine::setBroken(udi, broken);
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
