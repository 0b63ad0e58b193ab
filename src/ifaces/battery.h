#ifndef VORLIX_IFACES_BATTERY_H
#define VORLIX_IFACES_BATTERY_H

//
//  W A R N I N G
//  -------------
//
// The backend contracts are private API: they may change from version to version
// without notice.
//

#include <Vorlix/battery.h>
#include <Vorlix/private/ifaces/deviceinterface.h>

namespace Vorlix
{
namespace Ifaces
{
/**
 * Backend contract of Vorlix::Battery. The change notifications are declared as
 * signals by implementations; the frontend connects to them by signature.
 */
class VORLIX_EXPORT Battery : virtual public DeviceInterface
{
public:
    ~Battery() override;

    virtual bool isPresent() const = 0;
    virtual Vorlix::Battery::BatteryType type() const = 0;
    virtual int chargePercent() const = 0;
    virtual int capacity() const = 0;
    virtual bool isRechargeable() const = 0;
    virtual bool isPowerSupply() const = 0;
    virtual Vorlix::Battery::ChargeState chargeState() const = 0;
    virtual qlonglong timeToEmpty() const = 0;
    virtual qlonglong timeToFull() const = 0;
    virtual Vorlix::Battery::Technology technology() const = 0;
    virtual double energy() const = 0;
    virtual double energyFull() const = 0;
    virtual double energyFullDesign() const = 0;
    virtual double energyRate() const = 0;
    virtual double voltage() const = 0;
    virtual double temperature() const = 0;
    virtual QString serial() const = 0;
    virtual qlonglong remainingTime() const = 0;

protected:
    // Signals of the implementing object.
    virtual void presentStateChanged(bool newState, const QString &udi) = 0;
    virtual void chargePercentChanged(int value, const QString &udi) = 0;
    virtual void capacityChanged(int value, const QString &udi) = 0;
    virtual void powerSupplyStateChanged(bool newState, const QString &udi) = 0;
    virtual void chargeStateChanged(int newState, const QString &udi) = 0;
    virtual void timeToEmptyChanged(qlonglong time, const QString &udi) = 0;
    virtual void timeToFullChanged(qlonglong time, const QString &udi) = 0;
    virtual void energyChanged(double energy, const QString &udi) = 0;
    virtual void energyFullChanged(double energyFull, const QString &udi) = 0;
    virtual void energyFullDesignChanged(double energyFullDesign, const QString &udi) = 0;
    virtual void energyRateChanged(double energyRate, const QString &udi) = 0;
    virtual void voltageChanged(double voltage, const QString &udi) = 0;
    virtual void temperatureChanged(double temperature, const QString &udi) = 0;
    virtual void remainingTimeChanged(qlonglong time, const QString &udi) = 0;
};
}
}

// Version 0.3: backends written against older battery contracts are not picked up.
Q_DECLARE_INTERFACE(Vorlix::Ifaces::Battery, VORLIX_IFACES_IID(Battery, 0.3))

#endif
