#include "readers/lookup_p.h"
#include "readers/powersupply_p.h"
#include "readers/sysvalue_p.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace Vorlix::Backends::UDev::PowerSupply
{
namespace
{
using B = Vorlix::Battery;

const char *const attributeNames[] = {
    "type",
    "scope",
    "present",
    "online",
    "status",
    "capacity",
    "energy_now",
    "energy_avg",
    "energy_full",
    "energy_full_design",
    "charge_now",
    "charge_avg",
    "charge_full",
    "charge_full_design",
    "power_now",
    "power_avg",
    "current_now",
    "current_avg",
    "voltage_now",
    "voltage_avg",
    "voltage_min_design",
    "voltage_max_design",
    "temp",
    "time_to_empty_now",
    "time_to_empty_avg",
    "time_to_full_now",
    "time_to_full_avg",
    "technology",
    "serial_number",
    "model_name",
    "manufacturer",
    "charge_control_end_threshold",
};

constexpr qsizetype pageSize = 4096;
// A battery outlasting this (or charging this long) is a misreading, not an estimate.
constexpr qlonglong longestTime = 10LL * 24 * 3600;
// Rates above this are garbage (an unset register read as a huge number); even a large UPS
// stays far below.
constexpr double largestRate = 100000.0;
// The kernel's "Not charging" and "Unknown" at this charge or above mean full.
constexpr int fullPercent = 99;

struct Number
{
    bool ok = false;
    qlonglong value = 0;
};

Number number(const Attributes &a, const char *name)
{
    Number n;
    const auto it = a.constFind(QByteArray::fromRawData(name, qstrlen(name)));
    if (it != a.constEnd()) {
        n.value = SysValue::toNumber(*it, &n.ok);
    }
    return n;
}

// A micro-unit value that may be absent, negative (garbage for a level) or missing.
double micro(const Attributes &a, const char *name, bool *ok = nullptr)
{
    const Number n = number(a, name);
    const bool good = n.ok && n.value >= 0;
    if (ok) {
        *ok = good;
    }
    return good ? double(n.value) / 1e6 : 0.0;
}

double firstMicro(const Attributes &a, std::initializer_list<const char *> names, bool *ok)
{
    for (const char *name : names) {
        bool found = false;
        const double value = micro(a, name, &found);
        if (found) {
            *ok = true;
            return value;
        }
    }
    *ok = false;
    return 0.0;
}

QString text(const Attributes &a, const char *name)
{
    return SysValue::toText(a.value(QByteArray::fromRawData(name, qstrlen(name))));
}

B::Technology technology(const QByteArray &text)
{
    static const std::pair<const char *, B::Technology> table[] = {
        { "Li-ion", B::LithiumIon },
        { "Li-poly", B::LithiumPolymer },
        { "LiFe", B::LithiumIronPhosphate },
        { "NiCd", B::NickelCadmium },
        { "NiMH", B::NickelMetalHydride },
    };
    return lookup(text, table, B::UnknownTechnology);
}

// A design voltage turns µAh into µWh. The design values come first: voltage_now sags
// with the load and would make the energy wander.
double designVoltage(const Attributes &a)
{
    for (const char *name : { "voltage_min_design", "voltage_max_design", "voltage_now" }) {
        bool ok = false;
        const double volts = micro(a, name, &ok);
        if (ok && volts >= 1.0 && volts <= 1000.0) {
            return volts;
        }
    }
    return 0.0;
}

qlonglong seconds(const Attributes &a, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const Number n = number(a, name);
        if (n.ok && n.value > 0 && n.value <= longestTime) {
            return n.value;
        }
    }
    return 0;
}
}

Attributes readAttributes(const Sysfs &sysfs, const QString &syspath)
{
    Attributes attributes;
    const QString dir = syspath + QLatin1Char('/');
    for (const char *name : attributeNames) {
        // The kernel hands out one page at most: anything longer is no attribute of its.
        const QByteArray value = sysfs.readFile(dir + QLatin1String(name), pageSize);
        if (!value.isNull()) {
            attributes.insert(QByteArray(name), value.trimmed());
        }
    }
    return attributes;
}

Kind kind(const Attributes &attributes)
{
    const QByteArray type = attributes.value("type");
    if (type == "Battery") {
        return attributes.value("scope") == "Device" ? Kind::Peripheral : Kind::Battery;
    }
    if (type == "UPS") {
        return Kind::Ups;
    }
    // USB_C, USB_PD, USB_DCP... are the kernel's USB charger variants.
    if (type == "Mains" || type == "Wireless" || type.startsWith("USB")) {
        // A charger that belongs to a peripheral (a controller's dock) powers no machine.
        return attributes.value("scope") == "Device" ? Kind::Other : Kind::Adapter;
    }
    return Kind::Other;
}

Mains adapterState(const Attributes &attributes)
{
    const Number online = number(attributes, "online");
    if (!online.ok) {
        return Mains::Unknown;
    }
    return online.value > 0 ? Mains::Online : Mains::Offline;
}

Reading read(const Attributes &a, Mains mains, B::BatteryType peripheral)
{
    Reading r;
    const Kind k = kind(a);
    const Number present = number(a, "present");
    // Peripheral batteries often have no "present"; a battery that reports is there.
    r.present = present.ok ? present.value != 0 : true;
    r.powerSupply = k != Kind::Peripheral;
    r.type = k == Kind::Ups     ? B::UpsBattery
        : k == Kind::Peripheral ? peripheral
                                : B::PrimaryBattery;
    r.technology = technology(a.value("technology"));
    r.serial = text(a, "serial_number");
    r.vendor = text(a, "manufacturer");
    r.model = text(a, "model_name");

    // Levels: energy in µWh, or charge in µAh that the design voltage turns into energy.
    const double volts = designVoltage(a);
    bool okNow = false;
    bool okFull = false;
    bool okDesign = false;
    // The full figures decide the unit: a stray energy_now beside charge_full (some drivers
    // export one of the other unit) must not read the charge as 0 % of nothing.
    const bool energyFull = a.contains("energy_full") || a.contains("energy_full_design");
    const bool chargeFull = a.contains("charge_full") || a.contains("charge_full_design");
    const bool energyUnits
        = energyFull || (!chargeFull && (a.contains("energy_now") || a.contains("energy_avg")));
    double now = 0;
    double full = 0;
    double design = 0;
    if (energyUnits) {
        now = firstMicro(a, { "energy_now", "energy_avg" }, &okNow);
        full = micro(a, "energy_full", &okFull);
        design = micro(a, "energy_full_design", &okDesign);
    } else {
        now = firstMicro(a, { "charge_now", "charge_avg" }, &okNow);
        full = micro(a, "charge_full", &okFull);
        design = micro(a, "charge_full_design", &okDesign);
    }
    // Some firmware leaves the last full charge at 0 until the first full cycle.
    if ((!okFull || full <= 0) && okDesign && design > 0) {
        full = design;
        okFull = true;
    }
    const Number percent = number(a, "capacity");
    if (okNow && okFull && full > 0) {
        r.chargePercent = int(std::min(100.0, now * 100.0 / full));
    } else if (percent.ok) {
        r.chargePercent = int(qBound(0LL, percent.value, 100LL));
    }
    if (okFull && okDesign && design > 0) {
        // A new battery may hold a little more than its design; health stays at most 100.
        r.capacity = int(std::min(100.0, full * 100.0 / design));
    }
    const double toWh = energyUnits ? 1.0 : volts;
    r.energy = okNow ? now * toWh : 0.0;
    r.energyFull = okFull ? full * toWh : 0.0;
    r.energyFullDesign = okDesign ? design * toWh : 0.0;
    if (!okNow && percent.ok && r.energyFull > 0) {
        r.energy = r.energyFull * r.chargePercent / 100.0;
    }

    bool okVolts = false;
    r.voltage = firstMicro(a, { "voltage_now", "voltage_avg" }, &okVolts);

    // The rate: drivers sign it by direction or not at all; the direction is the charge
    // state's business, so only its size counts.
    double rate = 0;
    bool okRate = false;
    for (const char *name : { "power_now", "power_avg" }) {
        const Number n = number(a, name);
        if (n.ok) {
            rate = std::fabs(double(n.value)) / 1e6;
            okRate = true;
            break;
        }
    }
    if (!okRate) {
        for (const char *name : { "current_now", "current_avg" }) {
            const Number n = number(a, name);
            if (!n.ok) {
                continue;
            }
            const double value = std::fabs(double(n.value)) / 1e6;
            // Kernels before power_now existed put the power (µW) of a battery that counts
            // energy into current_now; only a battery counting charge reports a current.
            if (energyUnits) {
                rate = value;
            } else {
                rate = value * (r.voltage > 0 ? r.voltage : volts);
            }
            okRate = true;
            break;
        }
    }
    if (okRate && rate > 0 && rate < largestRate) {
        r.energyRate = rate;
        r.rateReported = true;
    }

    const Number temp = number(a, "temp");
    if (temp.ok && temp.value > -1000 && temp.value < 2000) {
        r.temperature = double(temp.value) / 10.0;
    }

    const QByteArray status = a.value("status");
    const bool full99 = r.chargePercent >= fullPercent;
    if (status == "Charging") {
        r.chargeState = B::Charging;
    } else if (status == "Discharging") {
        r.chargeState = B::Discharging;
    } else if (status == "Full") {
        r.chargeState = B::FullyCharged;
    } else if (status == "Not charging") {
        // Charge thresholds stop charging below full, and a full battery on mains says so too:
        // it never means discharging.
        r.chargeState = full99 ? B::FullyCharged : B::NoCharge;
    } else if (mains == Mains::Online || !r.powerSupply) {
        // "Unknown" (or nothing) on mains is a battery resting at or near full.
        r.chargeState = (full99 && r.powerSupply) ? B::FullyCharged : B::NoCharge;
    } else if (mains == Mains::Offline) {
        // Off mains, a battery that powers the machine can only be running down, if it is
        // used at all: a second battery often sits idle and says "Unknown". A rate tells;
        // without one the tracker waits for the level to fall.
        r.chargeState = r.rateReported ? B::Discharging : B::NoCharge;
        r.undecided = !r.rateReported;
    }
    r.rechargeable = r.technology != B::UnknownTechnology || k != Kind::Peripheral
        || r.chargeState == B::Charging;
    estimateTimes(r, a);
    return r;
}

void estimateTimes(Reading &r, const Attributes &a)
{
    estimateTimes(r, a, r.energyRate);
}

void estimateTimes(Reading &r, const Attributes &a, double rate)
{
    r.timeToEmpty = 0;
    r.timeToFull = 0;
    if (r.chargeState == B::Discharging) {
        r.timeToEmpty = seconds(a, { "time_to_empty_now", "time_to_empty_avg" });
        if (r.timeToEmpty == 0 && rate > 0 && r.energy > 0) {
            r.timeToEmpty = std::llround(r.energy / rate * 3600.0);
        }
        if (r.timeToEmpty > longestTime) {
            r.timeToEmpty = 0;
        }
        r.remainingTime = r.timeToEmpty;
    } else if (r.chargeState == B::Charging) {
        // A charge limit below 100 % ends the charge there: at it, the trickle that holds
        // the level would give days to a "full" that never comes; below it, the limit is
        // what the battery will reach, and the firmware's own estimate aims past it.
        const Number limit = number(a, "charge_control_end_threshold");
        const bool limited = limit.ok && limit.value > 0 && limit.value < 100;
        if (limited && r.chargePercent >= limit.value) {
            r.remainingTime = 0;
            return;
        }
        const double target = limited ? r.energyFull * double(limit.value) / 100.0 : r.energyFull;
        if (!limited) {
            r.timeToFull = seconds(a, { "time_to_full_now", "time_to_full_avg" });
        }
        if (r.timeToFull == 0 && rate > 0 && target > r.energy) {
            r.timeToFull = std::llround((target - r.energy) / rate * 3600.0);
        }
        if (r.timeToFull > longestTime) {
            r.timeToFull = 0;
        }
        r.remainingTime = r.timeToFull;
    } else {
        r.remainingTime = 0;
    }
}

B::BatteryType peripheralType(
    const QByteArrayList &inputKinds, const QString &supplyName, bool bluetooth)
{
    const bool keyboard = inputKinds.contains("ID_INPUT_KEYBOARD");
    const bool mouse = inputKinds.contains("ID_INPUT_MOUSE");
    if (keyboard && mouse) {
        return B::KeyboardMouseBattery;
    }
    if (keyboard) {
        return B::KeyboardBattery;
    }
    if (inputKinds.contains("ID_INPUT_TOUCHPAD")) {
        return B::TouchpadBattery;
    }
    if (mouse) {
        return B::MouseBattery;
    }
    if (inputKinds.contains("ID_INPUT_JOYSTICK")) {
        return B::GamingInputBattery;
    }
    if (inputKinds.contains("ID_INPUT_TABLET")) {
        return B::TabletBattery;
    }
    // Drivers whose supplies are named after what they serve.
    static const std::pair<const char *, B::BatteryType> names[] = {
        { "controller", B::GamingInputBattery },
        { "wiimote", B::GamingInputBattery },
        { "joycon", B::GamingInputBattery },
        { "xpadneo", B::GamingInputBattery },
        { "wacom", B::TabletBattery },
        { "headset", B::HeadsetBattery },
        { "headphone", B::HeadphoneBattery },
    };
    const QString lower = supplyName.toLower();
    for (const auto &entry : names) {
        if (lower.contains(QLatin1String(entry.first))) {
            return entry.second;
        }
    }
    return bluetooth ? B::BluetoothBattery : B::UnknownBattery;
}

void Tracker::settle(qint64 nowMs)
{
    m_settleUntil = nowMs + settleMs;
    m_smoothed = 0;
}

Reading Tracker::update(
    const Attributes &attributes, Mains mains, B::BatteryType peripheral, qint64 nowMs)
{
    Reading r = read(attributes, mains, peripheral);
    if (r.undecided) {
        // "Unknown" off mains without a rate: discharging once the level falls.
        if (m_undecidedEnergy < 0 || r.energy > m_undecidedEnergy) {
            m_undecidedEnergy = r.energy;
        } else if (r.energy < m_undecidedEnergy) {
            r.chargeState = B::Discharging;
        }
    } else {
        m_undecidedEnergy = -1;
    }
    if (m_started && (r.chargeState != m_state || mains != m_mains)) {
        settle(nowMs);
    }
    m_mains = mains;
    if (!m_started || r.chargeState != m_state) {
        // A new direction: energy steps seen so far say nothing about the new rate.
        m_started = true;
        m_state = r.chargeState;
        m_anchorEnergy = r.energy;
        m_anchorMs = nowMs;
        m_anchored = false;
        m_estimate = 0;
    } else if (r.energy != m_anchorEnergy && nowMs > m_anchorMs) {
        // The energy moves in steps: measure from one step to the next, since the first
        // reading may have come at any time within a step.
        const double delta = r.energy - m_anchorEnergy;
        const bool rightWay
            = (m_state == B::Discharging && delta < 0) || (m_state == B::Charging && delta > 0);
        if (m_anchored && rightWay) {
            const double hours = double(nowMs - m_anchorMs) / 3600000.0;
            const double estimate = std::fabs(delta) / hours;
            if (estimate < largestRate) {
                m_estimate = estimate;
            }
        }
        m_anchorEnergy = r.energy;
        m_anchorMs = nowMs;
        m_anchored = true;
    }
    const bool moving = r.chargeState == B::Charging || r.chargeState == B::Discharging;
    if (!r.rateReported && moving && m_estimate > 0) {
        r.energyRate = m_estimate;
    }
    // The times come from the rate smoothed over recent readings (an exponential average
    // over about a minute): one reading's rate jumps with every burst of load.
    if (moving && r.energyRate > 0) {
        if (m_smoothed <= 0 || nowMs <= m_smoothedMs) {
            m_smoothed = m_smoothed <= 0 ? r.energyRate : m_smoothed;
        } else {
            const double weight = 1.0 - std::exp(-double(nowMs - m_smoothedMs) / smoothingMs);
            m_smoothed += weight * (r.energyRate - m_smoothed);
        }
        m_smoothedMs = nowMs;
    }
    estimateTimes(r, attributes, moving && m_smoothed > 0 ? m_smoothed : r.energyRate);
    if (nowMs < m_settleUntil) {
        // The firmware's figures settle for a while after the charger or direction changed.
        r.timeToEmpty = 0;
        r.timeToFull = 0;
        r.remainingTime = 0;
    }
    return r;
}

unsigned changes(const Reading &before, const Reading &after)
{
    unsigned c = 0;
#define VORLIX_BATTERY_FIGURE_DIFFERS(Name, field, signal)                                         \
    if (before.field != after.field) {                                                             \
        c |= Name##Change;                                                                         \
    }
    VORLIX_BATTERY_FIGURES(VORLIX_BATTERY_FIGURE_DIFFERS)
#undef VORLIX_BATTERY_FIGURE_DIFFERS
    return c;
}
}
