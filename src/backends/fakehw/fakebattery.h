#ifndef VORLIX_FAKEBATTERY_H
#define VORLIX_FAKEBATTERY_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It is installed so that tests of
// applications can drive fake batteries; it may change without notice.
//

#include <Vorlix/private/fakehw/fakedeviceinterface.h>
#include <Vorlix/private/ifaces/battery.h>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/**
 * A battery described by device properties. setChargeState() and setChargeLevel()
 * let a test change the charge at run time; they are the only sources of signals.
 */
class VORLIX_EXPORT FakeBattery : public FakeDeviceInterface, virtual public Vorlix::Ifaces::Battery
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::Battery)
public:
    explicit FakeBattery(FakeDevice *device);
    ~FakeBattery() override;

    /// The keys this class reads itself (not those of the class it builds on).
    static QList<FakeKey> keys();

public Q_SLOTS:
    bool isPresent() const override;
    Vorlix::Battery::BatteryType type() const override;
    int chargePercent() const override;
    int capacity() const override;
    bool isRechargeable() const override;
    bool isPowerSupply() const override;
    Vorlix::Battery::ChargeState chargeState() const override;
    qlonglong timeToEmpty() const override;
    qlonglong timeToFull() const override;

    /// Writes the state's text under "chargeState", then emits chargeStateChanged.
    void setChargeState(Vorlix::Battery::ChargeState newState);
    /// Writes @p newLevel under "currentLevel", then emits chargePercentChanged.
    void setChargeLevel(int newLevel);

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
};
}
}
}

#endif
