#include "udevbattery.h"

#include "powersupplymonitor_p.h"
#include "udevdevice.h"
#include "udevmanager.h"

namespace Vorlix::Backends::UDev
{
using namespace PowerSupply;

// The monitor is null when the manager is gone or has no power supply source. The object can still
// be used then, but it answers with a default Reading and sends no signals.
UDevBattery::UDevBattery(UDevDevice *device)
    : UDevDeviceInterface(device)
    , m_monitor(device->manager() ? device->manager()->powerSupplies() : nullptr)
{
    if (m_monitor) {
        m_monitor->watch();
        connect(
            m_monitor.data(), &PowerSupplyMonitor::batteryChanged, this, &UDevBattery::announce);
    }
}

UDevBattery::~UDevBattery()
{
    // Balances the watch() of the constructor. The QPointer has become null if the monitor was
    // deleted first, and there is nothing left to release.
    if (m_monitor) {
        m_monitor->unwatch();
    }
}

Reading UDevBattery::reading() const
{
    return m_monitor ? m_monitor->reading(data().sysPath) : Reading();
}

void UDevBattery::announce(const QString &sysPath, unsigned changes)
{
    if (sysPath != data().sysPath) {
        return;
    }
    const Reading r = reading();
    const QString udi = data().udi;
    // In the contract's order, so a receiver of a later signal can read the earlier values.
    if (changes & PresentChange) {
        Q_EMIT presentStateChanged(r.present, udi);
    }
    if (changes & ChargePercentChange) {
        Q_EMIT chargePercentChanged(r.chargePercent, udi);
    }
    if (changes & CapacityChange) {
        Q_EMIT capacityChanged(r.capacity, udi);
    }
    if (changes & PowerSupplyChange) {
        Q_EMIT powerSupplyStateChanged(r.powerSupply, udi);
    }
    if (changes & ChargeStateChange) {
        Q_EMIT chargeStateChanged(int(r.chargeState), udi);
    }
    if (changes & TimeToEmptyChange) {
        Q_EMIT timeToEmptyChanged(r.timeToEmpty, udi);
    }
    if (changes & TimeToFullChange) {
        Q_EMIT timeToFullChanged(r.timeToFull, udi);
    }
    if (changes & EnergyChange) {
        Q_EMIT energyChanged(r.energy, udi);
    }
    if (changes & EnergyFullChange) {
        Q_EMIT energyFullChanged(r.energyFull, udi);
    }
    if (changes & EnergyFullDesignChange) {
        Q_EMIT energyFullDesignChanged(r.energyFullDesign, udi);
    }
    if (changes & EnergyRateChange) {
        Q_EMIT energyRateChanged(r.energyRate, udi);
    }
    if (changes & VoltageChange) {
        Q_EMIT voltageChanged(r.voltage, udi);
    }
    if (changes & TemperatureChange) {
        Q_EMIT temperatureChanged(r.temperature, udi);
    }
    if (changes & RemainingTimeChange) {
        Q_EMIT remainingTimeChanged(r.remainingTime, udi);
    }
}

bool UDevBattery::isPresent() const
{
    return reading().present;
}

Vorlix::Battery::BatteryType UDevBattery::type() const
{
    return reading().type;
}

int UDevBattery::chargePercent() const
{
    return reading().chargePercent;
}

int UDevBattery::capacity() const
{
    return reading().capacity;
}

bool UDevBattery::isRechargeable() const
{
    return reading().rechargeable;
}

bool UDevBattery::isPowerSupply() const
{
    return reading().powerSupply;
}

Vorlix::Battery::ChargeState UDevBattery::chargeState() const
{
    return reading().chargeState;
}

qlonglong UDevBattery::timeToEmpty() const
{
    return reading().timeToEmpty;
}

qlonglong UDevBattery::timeToFull() const
{
    return reading().timeToFull;
}

Vorlix::Battery::Technology UDevBattery::technology() const
{
    return reading().technology;
}

double UDevBattery::energy() const
{
    return reading().energy;
}

double UDevBattery::energyFull() const
{
    return reading().energyFull;
}

double UDevBattery::energyFullDesign() const
{
    return reading().energyFullDesign;
}

double UDevBattery::energyRate() const
{
    return reading().energyRate;
}

double UDevBattery::voltage() const
{
    return reading().voltage;
}

double UDevBattery::temperature() const
{
    return reading().temperature;
}

QString UDevBattery::serial() const
{
    return reading().serial;
}

qlonglong UDevBattery::remainingTime() const
{
    return reading().remainingTime;
}
}
