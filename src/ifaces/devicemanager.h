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
 * One backend. The registry of a thread owns its backends and connects to
 * deviceAdded/deviceRemoved, which must be emitted in the registry's thread.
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
    /// A new Ifaces::Device for @p udi owned by the caller, or null.
    virtual QObject *createDevice(const QString &udi) = 0;

Q_SIGNALS:
    void deviceAdded(const QString &udi);
    void deviceRemoved(const QString &udi);
};
}
}

#endif
