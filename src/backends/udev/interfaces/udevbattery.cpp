/*
 * Answers battery questions from the reading held in the device's record and turns the record's
 * change notices into typed signals. Construction asks the device's services to watch batteries,
 * and destruction withdraws that request. In between, batteryChanged brings a set of change bits
 * to announce(), which sends the matching signals with the new values and the device's udi. The
 * getters keep no state of their own, so they follow the record at once.
 */
#include "interfaces/udevbattery.h"

#include "udevdevice.h"

namespace Vorlix::Backends::UDev
{
using namespace PowerSupply;

UDevBattery::UDevBattery(UDevDevice *device)
    : UDevDeviceInterface(device)
{
    // Without services, or with no watchBatteries set in them, m_watched stays null and the
    // destructor withdraws nothing.
    if (DeviceServices *s = services(); s && s->watchBatteries) {
        m_watched = s;
        s->watchBatteries(true);
    }
    connect(record(), &DeviceRecord::batteryChanged, this, &UDevBattery::announce);
}

UDevBattery::~UDevBattery()
{
    // Gone with the backend, and with it what counted the watchers.
    if (m_watched) {
        // Pairs with the true sent by the constructor, on the same services object.
        m_watched->watchBatteries(false);
    }
}

void UDevBattery::announce(unsigned changes)
{
    // A copy: a receiver may have the record read again.
    const Reading r = reading();
    // Taken before the first signal for the same reason as the reading: data() is a reference into
    // the record.
    const QString udi = data().udi;
    const auto emitIf = [&](unsigned change, auto signal, auto value) {
        if (changes & change) {
            Q_EMIT(this->*signal)(value, udi);
        }
    };
// Each entry of the list pairs a change bit with a field of the reading and the signal that
// carries it; several bits set in one call send several signals, in the order of the list.
#define VORLIX_BATTERY_FIGURE_ANNOUNCE(Name, field, signal)                                        \
    emitIf(Name##Change, &UDevBattery::signal, r.field);
    VORLIX_BATTERY_FIGURES(VORLIX_BATTERY_FIGURE_ANNOUNCE)
#undef VORLIX_BATTERY_FIGURE_ANNOUNCE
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
