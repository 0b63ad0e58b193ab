/*
 * Answers each battery getter by handing forwardTo() a method of the backend interface and a
 * fallback for when there is no backend. Changes travel the other way: the constructor pairs each
 * signal of the class with the backend signal of the same signature. Type, rechargeability,
 * technology and serial have no such pair, in line with their CONSTANT properties. The fallbacks
 * differ from getter to getter, and several are also plausible readings, so a caller cannot take
 * them as proof that the backend is missing.
 */
#include <Vorlix/battery.h>
#include <Vorlix/private/battery_p.h>
#include <Vorlix/private/ifaces/battery.h>

namespace Vorlix
{
Battery::Battery(QObject *backendObject)
    : DeviceInterface(*new BatteryPrivate, backendObject)
{
    // With no backend object there is nothing to relay, and the getters below give their
    // fallbacks.
    if (!backendObject) {
        return;
    }
    // By signature text, connected once listened to: a backend lacking one never relays it.
    // Signatures stay as written: the object system quotes them in its warnings.
    const auto relay = &DeviceInterfacePrivate::relay;
    // clang-format off
    relay(backendObject, SIGNAL(presentStateChanged(bool,QString)),
          this, SIGNAL(presentStateChanged(bool,QString)));
    // The header declares const QString &, but normalized signatures drop the const reference,
    // hence plain QString. A signal added to the header needs its own pair here, or listeners hear
    // nothing.
    relay(backendObject, SIGNAL(chargePercentChanged(int,QString)),
          this, SIGNAL(chargePercentChanged(int,QString)));
    relay(backendObject, SIGNAL(capacityChanged(int,QString)),
          this, SIGNAL(capacityChanged(int,QString)));
    relay(backendObject, SIGNAL(powerSupplyStateChanged(bool,QString)),
          this, SIGNAL(powerSupplyStateChanged(bool,QString)));
    relay(backendObject, SIGNAL(chargeStateChanged(int,QString)),
          this, SIGNAL(chargeStateChanged(int,QString)));
    relay(backendObject, SIGNAL(timeToEmptyChanged(qlonglong,QString)),
          this, SIGNAL(timeToEmptyChanged(qlonglong,QString)));
    relay(backendObject, SIGNAL(timeToFullChanged(qlonglong,QString)),
          this, SIGNAL(timeToFullChanged(qlonglong,QString)));
    relay(backendObject, SIGNAL(energyChanged(double,QString)),
          this, SIGNAL(energyChanged(double,QString)));
    relay(backendObject, SIGNAL(energyFullChanged(double,QString)),
          this, SIGNAL(energyFullChanged(double,QString)));
    relay(backendObject, SIGNAL(energyFullDesignChanged(double,QString)),
          this, SIGNAL(energyFullDesignChanged(double,QString)));
    relay(backendObject, SIGNAL(energyRateChanged(double,QString)),
          this, SIGNAL(energyRateChanged(double,QString)));
    relay(backendObject, SIGNAL(voltageChanged(double,QString)),
          this, SIGNAL(voltageChanged(double,QString)));
    relay(backendObject, SIGNAL(temperatureChanged(double,QString)),
          this, SIGNAL(temperatureChanged(double,QString)));
    relay(backendObject, SIGNAL(remainingTimeChanged(qlonglong,QString)),
          this, SIGNAL(remainingTimeChanged(qlonglong,QString)));
    // clang-format on
}

Battery::~Battery() = default;

bool Battery::isPresent() const
{
    Q_D(const Battery);
    return forwardTo(d, false, &Ifaces::Battery::isPresent);
}

Battery::BatteryType Battery::type() const
{
    Q_D(const Battery);
    return forwardTo(d, UnknownBattery, &Ifaces::Battery::type);
}

int Battery::chargePercent() const
{
    Q_D(const Battery);
    // Passed on as reported: 104 from the backend reaches the caller as 104, so a progress bar has
    // to clamp it.
    return forwardTo(d, 0, &Ifaces::Battery::chargePercent);
}

int Battery::capacity() const
{
    Q_D(const Battery);
    // A battery nobody can report on is taken as healthy rather than worn out.
    return forwardTo(d, 100, &Ifaces::Battery::capacity);
}

bool Battery::isRechargeable() const
{
    Q_D(const Battery);
    return forwardTo(d, false, &Ifaces::Battery::isRechargeable);
}

bool Battery::isPowerSupply() const
{
    Q_D(const Battery);
    // Without a backend this is true while isPresent() is false, so look at presence before
    // counting this as a system battery.
    return forwardTo(d, true, &Ifaces::Battery::isPowerSupply);
}

Battery::ChargeState Battery::chargeState() const
{
    Q_D(const Battery);
    return forwardTo(d, NoCharge, &Ifaces::Battery::chargeState);
}

qlonglong Battery::timeToEmpty() const
{
    Q_D(const Battery);
    // 0 also covers a missing backend, so it does not prove the battery is empty; remainingTime()
    // uses -1 to keep the two apart.
    return forwardTo(d, qlonglong(0), &Ifaces::Battery::timeToEmpty);
}

qlonglong Battery::timeToFull() const
{
    Q_D(const Battery);
    return forwardTo(d, qlonglong(0), &Ifaces::Battery::timeToFull);
}

Battery::Technology Battery::technology() const
{
    Q_D(const Battery);
    return forwardTo(d, UnknownTechnology, &Ifaces::Battery::technology);
}

double Battery::energy() const
{
    Q_D(const Battery);
    return forwardTo(d, 0.0, &Ifaces::Battery::energy);
}

double Battery::energyFull() const
{
    Q_D(const Battery);
    // With no backend both this and energy() are 0.0, and dividing one by the other gives NaN:
    // test the divisor first.
    return forwardTo(d, 0.0, &Ifaces::Battery::energyFull);
}

double Battery::energyFullDesign() const
{
    Q_D(const Battery);
    // capacity() is not worked out from this value. For a full charge of 40 against a design of
    // 50, the 80 percent has to come from the backend.
    return forwardTo(d, 0.0, &Ifaces::Battery::energyFullDesign);
}

double Battery::energyRate() const
{
    Q_D(const Battery);
    return forwardTo(d, 0.0, &Ifaces::Battery::energyRate);
}

double Battery::voltage() const
{
    Q_D(const Battery);
    return forwardTo(d, 0.0, &Ifaces::Battery::voltage);
}

double Battery::temperature() const
{
    Q_D(const Battery);
    // 0.0 is a possible temperature too, so the fallback cannot be told from a real reading.
    return forwardTo(d, 0.0, &Ifaces::Battery::temperature);
}

QString Battery::serial() const
{
    Q_D(const Battery);
    return forwardTo(d, QString(), &Ifaces::Battery::serial);
}

qlonglong Battery::remainingTime() const
{
    Q_D(const Battery);
    // -1: unknown, which is not the same as "no time left".
    return forwardTo(d, qlonglong(-1), &Ifaces::Battery::remainingTime);
}
}
