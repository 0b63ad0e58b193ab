#ifndef VORLIX_FAKEMANAGER_H
#define VORLIX_FAKEMANAGER_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It is installed so that tests of
// applications can plug and unplug fake devices; it may change without notice.
//

#include <Vorlix/devicenotifier.h>
#include <Vorlix/private/ifaces/devicemanager.h>

#include <QScopedPointer>

class QDomElement;

/// The UDI prefix of the fake backend: every UDI in a machine file starts with it.
#define VORLIX_FAKE_UDI_PREFIX "/org/vorlix/fakehw"

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
class FakeDevice;

/**
 * How the last reading of a machine file went. The library's own warning for a file that is
 * not well-formed names no position; this tells tools and tests what the XML reader said.
 */
struct LoadStatus
{
    bool ok = true; ///< the file was read, or no file was named
    QString path; ///< the machine file, empty when none was named
    QString message; ///< why the file could not be opened or read; empty when ok
    qint64 line = 0; ///< where the XML reader stopped (1-based); 0 when not applicable
    qint64 column = 0;
};

/**
 * The fake hardware backend: devices read from an XML machine file. plug() and
 * unplug() simulate hotplug; reach this thread's manager with threadManager().
 */
class VORLIX_EXPORT FakeManager : public Vorlix::Ifaces::DeviceManager
{
    Q_OBJECT
public:
    FakeManager(QObject *parent, const QString &xmlFile);
    ~FakeManager() override;

    /// The manager a registry loads: constructed as above, and threadManager() of the
    /// calling thread until it is destroyed.
    static FakeManager *createThreadManager(const QString &xmlFile);

    /// The fake manager of the calling thread's registry (which is created if need be), or
    /// null when that registry loaded none.
    static FakeManager *threadManager()
    {
        Vorlix::DeviceNotifier::instance();
        return loadedInThread();
    }
    /// The manager createThreadManager() made in the calling thread, if it still exists.
    static FakeManager *loadedInThread();

    QString udiPrefix() const override;
    QSet<Vorlix::DeviceInterface::Type> supportedInterfaces() const override;
    QStringList allDevices() override;
    QStringList devicesFromQuery(
        const QString &parentUdi, Vorlix::DeviceInterface::Type type) override;
    QObject *createDevice(const QString &udi) override;

    /// How the last reading of this manager's machine file went.
    LoadStatus loadStatus() const;

Q_SIGNALS:
    /**
     * A property of the loaded device @p udi was set, added or removed: once per change,
     * after the device's own signals, in the thread that made the change. The optional
     * notification of the backend contract (see Ifaces::DeviceManager).
     */
    void devicePropertiesChanged(const QString &udi);

public Q_SLOTS:
    /// Brings back a device unplugged before, with the properties it had then.
    void plug(const QString &udi);
    /// Removes a loaded device; its properties are kept for plug().
    void unplug(const QString &udi);

private Q_SLOTS:
    void parseMachineFile();
    Vorlix::Backends::Fake::FakeDevice *parseDeviceElement(const QDomElement &element);

private:
    class Private;
    QScopedPointer<Private> d;
};

/**
 * The status of the last reading of the calling thread's machine file (by its fake manager,
 * which this creates with the thread's registry if need be). ok without VORLIX_FAKEHW.
 */
inline LoadStatus lastLoadStatus()
{
    const FakeManager *manager = FakeManager::threadManager();
    return manager ? manager->loadStatus() : LoadStatus();
}
}
}
}

#endif
