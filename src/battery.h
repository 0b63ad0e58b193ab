#ifndef VORLIX_BATTERY_H
#define VORLIX_BATTERY_H

#include <Vorlix/deviceinterface.h>
#include <Vorlix/vorlix_export.h>

namespace Vorlix
{
class BatteryPrivate;

/**
 * A battery: presence, kind, charge, time and energy figures. Every getter asks the
 * backend at the moment of the call; every signal is the backend's own, relayed.
 */
class VORLIX_EXPORT Battery : public DeviceInterface
{
    Q_OBJECT
    Q_PROPERTY(bool present READ isPresent NOTIFY presentStateChanged)
    Q_PROPERTY(BatteryType type READ type CONSTANT)
    Q_PROPERTY(int chargePercent READ chargePercent NOTIFY chargePercentChanged)
    Q_PROPERTY(int capacity READ capacity NOTIFY capacityChanged)
    Q_PROPERTY(bool rechargeable READ isRechargeable CONSTANT)
    Q_PROPERTY(bool powerSupply READ isPowerSupply NOTIFY powerSupplyStateChanged)
    Q_PROPERTY(ChargeState chargeState READ chargeState NOTIFY chargeStateChanged)
    Q_PROPERTY(qlonglong timeToEmpty READ timeToEmpty NOTIFY timeToEmptyChanged)
    Q_PROPERTY(qlonglong timeToFull READ timeToFull NOTIFY timeToFullChanged)
    Q_PROPERTY(double energy READ energy NOTIFY energyChanged)
    Q_PROPERTY(double energyFull READ energyFull NOTIFY energyFullChanged)
    Q_PROPERTY(double energyFullDesign READ energyFullDesign NOTIFY energyFullDesignChanged)
    Q_PROPERTY(double energyRate READ energyRate NOTIFY energyRateChanged)
    Q_PROPERTY(double voltage READ voltage NOTIFY voltageChanged)
    Q_PROPERTY(double temperature READ temperature NOTIFY temperatureChanged)
    Q_PROPERTY(Technology technology READ technology CONSTANT)
    Q_PROPERTY(QString serial READ serial CONSTANT)
    Q_PROPERTY(qlonglong remainingTime READ remainingTime NOTIFY remainingTimeChanged)
    Q_DECLARE_PRIVATE(Battery)

public:
    enum BatteryType {
        UnknownBattery = 0,
        PdaBattery = 1,
        UpsBattery = 2,
        PrimaryBattery = 3,
        MouseBattery = 4,
        KeyboardBattery = 5,
        KeyboardMouseBattery = 6,
        CameraBattery = 7,
        PhoneBattery = 8,
        MonitorBattery = 9,
        GamingInputBattery = 10,
        BluetoothBattery = 11,
        TabletBattery = 12,
        HeadphoneBattery = 13,
        HeadsetBattery = 14,
        TouchpadBattery = 15
    };
    Q_ENUM(BatteryType)

    // Backends may pass numbers outside the table through (the charge state travels
    // as a plain int); the fixed underlying type keeps such values well-defined.
    enum ChargeState : int { NoCharge = 0, Charging = 1, Discharging = 2, FullyCharged = 3 };
    Q_ENUM(ChargeState)

    enum Technology : int {
        UnknownTechnology = 0,
        LithiumIon = 1,
        LithiumPolymer = 2,
        LithiumIronPhosphate = 3,
        LeadAcid = 4,
        NickelCadmium = 5,
        NickelMetalHydride = 6
    };
    Q_ENUM(Technology)

    ~Battery() override;

    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::Battery; }

    bool isPresent() const;
    BatteryType type() const;
    /// The charge in percent of the last full charge; not clamped to 0..100.
    int chargePercent() const;
    /// Health: the last full charge in percent of the design capacity. 100 without a backend.
    int capacity() const;
    bool isRechargeable() const;
    /// Whether the battery powers the whole system. True without a backend.
    bool isPowerSupply() const;
    ChargeState chargeState() const;
    qlonglong timeToEmpty() const;
    qlonglong timeToFull() const;
    Technology technology() const;
    double energy() const;
    double energyFull() const;
    double energyFullDesign() const;
    double energyRate() const;
    double voltage() const;
    double temperature() const;
    QString serial() const;
    /// -1 without a backend.
    qlonglong remainingTime() const;

Q_SIGNALS:
    void presentStateChanged(bool newState, const QString &udi);
    void chargePercentChanged(int value, const QString &udi);
    void capacityChanged(int value, const QString &udi);
    void powerSupplyStateChanged(bool newState, const QString &udi);
    void chargeStateChanged(int newState, const QString &udi = QString());
    void timeToEmptyChanged(qlonglong time, const QString &udi);
    void timeToFullChanged(qlonglong time, const QString &udi);
    void energyChanged(double energy, const QString &udi);
    void energyFullChanged(double energy, const QString &udi);
    void energyFullDesignChanged(double energy, const QString &udi);
    void energyRateChanged(double energyRate, const QString &udi);
    void voltageChanged(double voltage, const QString &udi);
    void temperatureChanged(double temperature, const QString &udi);
    void remainingTimeChanged(qlonglong time, const QString &udi);

private:
    explicit Battery(QObject *backendObject);
    friend class DevicePrivate;
};
}

#endif
