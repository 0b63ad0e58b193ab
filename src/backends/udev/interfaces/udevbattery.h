#ifndef VORLIX_UDEVBATTERY_H
#define VORLIX_UDEVBATTERY_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "interfaces/udevdeviceinterface.h"
#include "readers/powersupply_p.h"

#include <Vorlix/private/ifaces/battery.h>

#include <QPointer>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
class DeviceServices;

/**
 * A battery from the power_supply class. Its figures are the latest reading in its device's
 * record; while the object exists the backend keeps them current (see PowerSupplyMonitor),
 * and each signal is sent only when its value changed, the record already holding it.
 */
class VORLIX_EXPORT UDevBattery : public UDevDeviceInterface, virtual public Vorlix::Ifaces::Battery
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::Battery)
public:
    explicit UDevBattery(UDevDevice *device);
    ~UDevBattery() override;

    bool isPresent() const override;
    Vorlix::Battery::BatteryType type() const override;
    int chargePercent() const override;
    int capacity() const override;
    bool isRechargeable() const override;
    bool isPowerSupply() const override;
    Vorlix::Battery::ChargeState chargeState() const override;
    qlonglong timeToEmpty() const override;
    qlonglong timeToFull() const override;
    Vorlix::Battery::Technology technology() const override;
    double energy() const override;
    double energyFull() const override;
    double energyFullDesign() const override;
    double energyRate() const override;
    double voltage() const override;
    double temperature() const override;
    QString serial() const override;
    qlonglong remainingTime() const override;

Q_SIGNALS:
    void presentStateChanged(bool newState, const QString &udi) override;
    void chargePercentChanged(int value, const QString &udi) override;
    void capacityChanged(int value, const QString &udi) override;
    void powerSupplyStateChanged(bool newState, const QString &udi) override;
    void chargeStateChanged(int newState, const QString &udi) override;
    void timeToEmptyChanged(qlonglong time, const QString &udi) override;
    void timeToFullChanged(qlonglong time, const QString &udi) override;
    void energyChanged(double energy, const QString &udi) override;
    void energyFullChanged(double energyFull, const QString &udi) override;
    void energyFullDesignChanged(double energyFullDesign, const QString &udi) override;
    void energyRateChanged(double energyRate, const QString &udi) override;
    void voltageChanged(double voltage, const QString &udi) override;
    void temperatureChanged(double temperature, const QString &udi) override;
    void remainingTimeChanged(qlonglong time, const QString &udi) override;

private:
    const PowerSupply::Reading &reading() const { return data().battery; }
    void announce(unsigned changes);

    /// What it told that it watches, kept of its own: its device is gone when it goes.
    QPointer<DeviceServices> m_watched;
};
}
}
}

#endif
