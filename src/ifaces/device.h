#ifndef VORLIX_IFACES_DEVICE_H
#define VORLIX_IFACES_DEVICE_H

//
//  W A R N I N G
//  -------------
//
// The backend contracts are private API: they may change from version to version
// without notice.
//

#include <Vorlix/deviceinterface.h>

#include <QObject>
#include <QStringList>

namespace Vorlix
{
namespace Ifaces
{
/**
 * One device of a backend. Created by DeviceManager::createDevice and owned by the
 * frontend record of its UDI from then on, which deletes it when the device is removed.
 */
class VORLIX_EXPORT Device : public QObject
{
    Q_OBJECT
public:
    explicit Device(QObject *parent = nullptr);
    ~Device() override;

    virtual QString udi() const = 0;
    virtual QString parentUdi() const;
    virtual QString vendor() const = 0;
    virtual QString product() const = 0;
    virtual QString icon() const = 0;
    virtual QStringList emblems() const = 0;
    virtual QString displayName();
    virtual QString description() const = 0;
    virtual bool queryDeviceInterface(const Vorlix::DeviceInterface::Type &type) const = 0;
    /**
     * A new backend interface object implementing the contract of @p type (recognised by
     * the contract's interface identifier), or null. Each call makes a new object. The
     * frontend interface object that wraps it owns it and deletes it when it is destroyed;
     * one it cannot wrap (lacking that contract) it neither wraps nor deletes. So make it
     * a QObject child of this device: every interface object then dies with this device at
     * the latest, and the frontend, which holds it weakly, answers with defaults after that.
     */
    virtual QObject *createDeviceInterface(const Vorlix::DeviceInterface::Type &type) = 0;
};
}
}

#endif
