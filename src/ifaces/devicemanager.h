#ifndef VORLIX_IFACES_DEVICEMANAGER_H
#define VORLIX_IFACES_DEVICEMANAGER_H

//
//  W A R N I N G
//  -------------
//
// The backend contracts are private API: they may change from version to version
// without notice.
//

#include <Vorlix/deviceinterface.h>

#include <QObject>
#include <QSet>
#include <QStringList>

namespace Vorlix
{
namespace Ifaces
{
/**
 * One backend. The registry of a thread creates its backends (from the table in
 * managerbase.cpp), owns them and deletes them when the thread ends, after it has deleted
 * the device objects it holds. It connects to deviceAdded/deviceRemoved, which must be
 * emitted in the registry's thread.
 *
 * Optional: a backend that can tell when anything about any of its devices changes declares
 * the signal `devicePropertiesChanged(const QString &udi)`, emitted once per change after
 * the device's own change signals, in the registry's thread. Whoever must follow every
 * device (a model whose filter reads properties) then listens to the backend once instead
 * of to each device; without it they watch each device. It is found by name through the
 * meta-object, so the contract itself declares nothing.
 */
class VORLIX_EXPORT DeviceManager : public QObject
{
    Q_OBJECT
public:
    explicit DeviceManager(QObject *parent = nullptr);
    ~DeviceManager() override;

    /// Every UDI of this backend starts with this text.
    virtual QString udiPrefix() const = 0;
    virtual QSet<Vorlix::DeviceInterface::Type> supportedInterfaces() const = 0;
    virtual QStringList allDevices() = 0;
    /// Children of @p parentUdi (all devices when empty) offering @p type (any when Unknown).
    virtual QStringList devicesFromQuery(
        const QString &parentUdi, Vorlix::DeviceInterface::Type type)
        = 0;
    /**
     * A new Ifaces::Device for @p udi, or null when the backend has no such device. The
     * caller owns it: the registry's record of the UDI deletes it when the backend reports
     * the device removed, or when the record ends. Create it without a parent and neither
     * keep nor delete it; a backend that must end a device object early may delete it (the
     * record notices through its weak pointer). Each call makes a new object.
     */
    virtual QObject *createDevice(const QString &udi) = 0;

Q_SIGNALS:
    void deviceAdded(const QString &udi);
    void deviceRemoved(const QString &udi);
};
}
}

#endif
