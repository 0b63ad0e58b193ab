#include "interfaces/udevbattery.h"

#include "events/powersupplymonitor_p.h"
#include "udevdevice.h"
#include "udevmanager.h"

namespace Vorlix::Backends::UDev
{
using namespace PowerSupply;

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
    const auto emitIf = [&](unsigned change, auto signal, auto value) {
        if (changes & change) {
            Q_EMIT(this->*signal)(value, udi);
        }
    };
    // In the contract's order, so a receiver of a later signal can read the earlier values.
    emitIf(PresentChange, &UDevBattery::presentStateChanged, r.present);
    emitIf(ChargePercentChange, &UDevBattery::chargePercentChanged, r.chargePercent);
    emitIf(CapacityChange, &UDevBattery::capacityChanged, r.capacity);
    emitIf(PowerSupplyChange, &UDevBattery::powerSupplyStateChanged, r.powerSupply);
    emitIf(ChargeStateChange, &UDevBattery::chargeStateChanged, int(r.chargeState));
    emitIf(TimeToEmptyChange, &UDevBattery::timeToEmptyChanged, r.timeToEmpty);
    emitIf(TimeToFullChange, &UDevBattery::timeToFullChanged, r.timeToFull);
    emitIf(EnergyChange, &UDevBattery::energyChanged, r.energy);
    emitIf(EnergyFullChange, &UDevBattery::energyFullChanged, r.energyFull);
    emitIf(EnergyFullDesignChange, &UDevBattery::energyFullDesignChanged, r.energyFullDesign);
    emitIf(EnergyRateChange, &UDevBattery::energyRateChanged, r.energyRate);
    emitIf(VoltageChange, &UDevBattery::voltageChanged, r.voltage);
    emitIf(TemperatureChange, &UDevBattery::temperatureChanged, r.temperature);
    emitIf(RemainingTimeChange, &UDevBattery::remainingTimeChanged, r.remainingTime);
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
