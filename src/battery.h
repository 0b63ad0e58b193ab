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
    /// Whether the battery is in place (isPresent()).
    Q_PROPERTY(bool present READ isPresent NOTIFY presentStateChanged)
    /// What the battery powers (type()).
    Q_PROPERTY(BatteryType type READ type CONSTANT)
    /// The charge in percent of the last full charge (chargePercent()).
    Q_PROPERTY(int chargePercent READ chargePercent NOTIFY chargePercentChanged)
    /// The health in percent of the design capacity (capacity()).
    Q_PROPERTY(int capacity READ capacity NOTIFY capacityChanged)
    /// Whether the battery can be charged (isRechargeable()).
    Q_PROPERTY(bool rechargeable READ isRechargeable CONSTANT)
    /// Whether the battery powers the whole system (isPowerSupply()).
    Q_PROPERTY(bool powerSupply READ isPowerSupply NOTIFY powerSupplyStateChanged)
    /// Whether the battery is charging (chargeState()).
    Q_PROPERTY(ChargeState chargeState READ chargeState NOTIFY chargeStateChanged)
    /// Seconds until empty (timeToEmpty()).
    Q_PROPERTY(qlonglong timeToEmpty READ timeToEmpty NOTIFY timeToEmptyChanged)
    /// Seconds until full (timeToFull()).
    Q_PROPERTY(qlonglong timeToFull READ timeToFull NOTIFY timeToFullChanged)
    /// The energy held, in Wh (energy()).
    Q_PROPERTY(double energy READ energy NOTIFY energyChanged)
    /// The energy at the last full charge, in Wh (energyFull()).
    Q_PROPERTY(double energyFull READ energyFull NOTIFY energyFullChanged)
    /// The energy of a full charge by design, in Wh (energyFullDesign()).
    Q_PROPERTY(double energyFullDesign READ energyFullDesign NOTIFY energyFullDesignChanged)
    /// The rate of charge or discharge, in W (energyRate()).
    Q_PROPERTY(double energyRate READ energyRate NOTIFY energyRateChanged)
    /// The voltage, in V (voltage()).
    Q_PROPERTY(double voltage READ voltage NOTIFY voltageChanged)
    /// The temperature, in degrees Celsius (temperature()).
    Q_PROPERTY(double temperature READ temperature NOTIFY temperatureChanged)
    /// The battery's chemistry (technology()).
    Q_PROPERTY(Technology technology READ technology CONSTANT)
    /// The serial number (serial()).
    Q_PROPERTY(QString serial READ serial CONSTANT)
    /// Seconds of use left (remainingTime()).
    Q_PROPERTY(qlonglong remainingTime READ remainingTime NOTIFY remainingTimeChanged)
    Q_DECLARE_PRIVATE(Battery)

public:
    /// What a battery powers.
    enum BatteryType {
        UnknownBattery = 0, ///< not known
        PdaBattery = 1, ///< of a handheld computer
        UpsBattery = 2, ///< of an uninterruptible power supply
        PrimaryBattery = 3, ///< of the machine itself
        MouseBattery = 4, ///< of a mouse
        KeyboardBattery = 5, ///< of a keyboard
        KeyboardMouseBattery = 6, ///< of a keyboard with a pointing device
        CameraBattery = 7, ///< of a camera
        PhoneBattery = 8, ///< of a phone
        MonitorBattery = 9, ///< of a monitor
        GamingInputBattery = 10, ///< of a game controller
        BluetoothBattery = 11, ///< of another Bluetooth device
        TabletBattery = 12, ///< of a graphics tablet
        HeadphoneBattery = 13, ///< of headphones
        HeadsetBattery = 14, ///< of a headset
        TouchpadBattery = 15, ///< of a touchpad
    };
    Q_ENUM(BatteryType)

    // Backends may pass numbers outside the table through (the charge state travels
    // as a plain int); the fixed underlying type keeps such values well-defined.
    /// Whether a battery is charging, discharging or full.
    enum ChargeState : int {
        NoCharge = 0, ///< neither charging nor discharging
        Charging = 1, ///< charging
        Discharging = 2, ///< discharging
        FullyCharged = 3, ///< full
    };
    Q_ENUM(ChargeState)

    /// The chemistry of a battery.
    enum Technology : int {
        UnknownTechnology = 0, ///< not known
        LithiumIon = 1, ///< lithium ion
        LithiumPolymer = 2, ///< lithium polymer
        LithiumIronPhosphate = 3, ///< lithium iron phosphate
        LeadAcid = 4, ///< lead acid
        NickelCadmium = 5, ///< nickel cadmium
        NickelMetalHydride = 6, ///< nickel metal hydride
    };
    Q_ENUM(Technology)

    /// Destroys the interface; the device's record owns it.
    ~Battery() override;

    /// DeviceInterface::Battery.
    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::Battery; }

    /// Whether the battery is in place.
    bool isPresent() const;
    /// What the battery powers: the machine, a mouse, a UPS, ...
    BatteryType type() const;
    /// The charge in percent of the last full charge; not clamped to 0..100.
    int chargePercent() const;
    /// Health: the last full charge in percent of the design capacity. 100 without a backend.
    int capacity() const;
    /// Whether the battery can be charged.
    bool isRechargeable() const;
    /// Whether the battery powers the whole system. True without a backend.
    bool isPowerSupply() const;
    /// Whether the battery is charging, discharging or full.
    ChargeState chargeState() const;
    /// Seconds until the battery is empty at the present rate; 0 when unknown.
    qlonglong timeToEmpty() const;
    /// Seconds until the battery is full at the present rate; 0 when unknown.
    qlonglong timeToFull() const;
    /// The battery's chemistry.
    Technology technology() const;
    /// The energy held, in Wh.
    double energy() const;
    /// The energy at the last full charge, in Wh.
    double energyFull() const;
    /// The energy of a full charge by design, in Wh.
    double energyFullDesign() const;
    /// The rate of charge or discharge, in W.
    double energyRate() const;
    /// The voltage, in V.
    double voltage() const;
    /// The temperature, in degrees Celsius.
    double temperature() const;
    /// The serial number; may be empty.
    QString serial() const;
    /// -1 without a backend.
    qlonglong remainingTime() const;

Q_SIGNALS:
    /// The battery @p udi was put in or taken out (@p newState).
    void presentStateChanged(bool newState, const QString &udi);
    /// The charge of @p udi is now @p value percent.
    void chargePercentChanged(int value, const QString &udi);
    /// The capacity of @p udi is now @p value percent.
    void capacityChanged(int value, const QString &udi);
    /// Whether @p udi powers the system changed to @p newState.
    void powerSupplyStateChanged(bool newState, const QString &udi);
    /// The charge state of @p udi is now @p newState (a ChargeState).
    void chargeStateChanged(int newState, const QString &udi = QString());
    /// The time until @p udi is empty is now @p time seconds.
    void timeToEmptyChanged(qlonglong time, const QString &udi);
    /// The time until @p udi is full is now @p time seconds.
    void timeToFullChanged(qlonglong time, const QString &udi);
    /// The energy of @p udi is now @p energy Wh.
    void energyChanged(double energy, const QString &udi);
    /// The energy at the last full charge of @p udi is now @p energy Wh.
    void energyFullChanged(double energy, const QString &udi);
    /// The design energy of @p udi is now @p energy Wh.
    void energyFullDesignChanged(double energy, const QString &udi);
    /// The rate of @p udi is now @p energyRate W.
    void energyRateChanged(double energyRate, const QString &udi);
    /// The voltage of @p udi is now @p voltage V.
    void voltageChanged(double voltage, const QString &udi);
    /// The temperature of @p udi is now @p temperature degrees Celsius.
    void temperatureChanged(double temperature, const QString &udi);
    /// The time of use left on @p udi is now @p time seconds.
    void remainingTimeChanged(qlonglong time, const QString &udi);

private:
    explicit Battery(QObject *backendObject);
    friend class DevicePrivate;
};
}

#endif
