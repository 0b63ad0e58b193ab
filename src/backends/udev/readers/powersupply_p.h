#ifndef VORLIX_UDEV_POWERSUPPLY_P_H
#define VORLIX_UDEV_POWERSUPPLY_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "readers/sysfs_p.h"

#include <Vorlix/battery.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * How the kernel's power_supply class becomes battery figures. The kernel reports
 * micro-units (µWh, µAh, µW, µA, µV), tenths of a degree and seconds; the library
 * reports Wh, W, V, °C and seconds, like the example machines.
 */
namespace PowerSupply
{
/// Attribute name to value (surrounding white space removed), as read from sysfs.
using Attributes = QHash<QByteArray, QByteArray>;

/// The attributes of the supply at @p syspath that the readers below use. Only
/// regular files are read, each with a size cap; a missing one is simply absent.
VORLIX_EXPORT Attributes readAttributes(const Sysfs &sysfs, const QString &syspath);

enum class Kind {
    Battery, ///< a battery that powers the machine (scope System or none)
    Peripheral, ///< the battery of a mouse, keyboard, controller... (scope Device)
    Ups,
    Adapter, ///< an AC adapter, USB charger or wireless charger
    Other,
};
VORLIX_EXPORT Kind kind(const Attributes &attributes);

/// What the machine's chargers say together: any one online makes it Online.
enum class Mains { Unknown, Online, Offline };
/// Whether the charger with @p attributes is online; Unknown without a readable "online".
VORLIX_EXPORT Mains adapterState(const Attributes &attributes);

/// Every value a battery reports, computed from one reading of its attributes.
struct VORLIX_EXPORT Reading
{
    bool present = false;
    Vorlix::Battery::BatteryType type = Vorlix::Battery::UnknownBattery;
    int chargePercent = 0;
    int capacity = 100;
    bool rechargeable = false;
    bool powerSupply = false;
    Vorlix::Battery::ChargeState chargeState = Vorlix::Battery::NoCharge;
    qlonglong timeToEmpty = 0;
    qlonglong timeToFull = 0;
    qlonglong remainingTime = 0;
    Vorlix::Battery::Technology technology = Vorlix::Battery::UnknownTechnology;
    double energy = 0;
    double energyFull = 0;
    double energyFullDesign = 0;
    double energyRate = 0;
    double voltage = 0;
    double temperature = 0;
    QString serial;
    QString vendor;
    QString model;
    /// Whether the rate came from the kernel; false when it is 0 or was estimated.
    bool rateReported = false;
    /// Status "Unknown" (or none) off mains without a rate: NoCharge until the level falls.
    bool undecided = false;
};

/// One reading, without history: a rate the kernel does not give stays 0. @p peripheral
/// is the type of a battery of scope Device (the supply itself does not say what it is).
VORLIX_EXPORT Reading read(const Attributes &attributes, Mains mains,
    Vorlix::Battery::BatteryType peripheral = Vorlix::Battery::UnknownBattery);

/// Fills the time estimates of @p reading from its energy and rate where the kernel gave
/// none; @p attributes supplies the kernel's own estimates.
VORLIX_EXPORT void estimateTimes(Reading &reading, const Attributes &attributes);
/// The same from @p rate (W) instead of the reading's own. No time to full at or above a
/// charge limit ("charge_control_end_threshold"); below it, the time to reach the limit.
VORLIX_EXPORT void estimateTimes(Reading &reading, const Attributes &attributes, double rate);

/// The type of a peripheral's battery from the kinds of input devices next to it (udev's
/// ID_INPUT_KEYBOARD, ID_INPUT_MOUSE... names), the supply's name and its bus.
VORLIX_EXPORT Vorlix::Battery::BatteryType peripheralType(
    const QByteArrayList &inputKinds, const QString &supplyName, bool bluetooth);

/**
 * Successive readings of one battery. Many batteries report no rate (or 0 while the
 * firmware is still measuring); the tracker then estimates it from the energy's
 * changes over time, and starts over when the charge state changes.
 *
 * The times to empty and to full come from the rate smoothed over recent readings, and
 * are 0 (unknown) for settleMs after the charge state or the mains changed, or after
 * settle(): the firmware's figures jump then.
 */
class VORLIX_EXPORT Tracker
{
public:
    static constexpr qint64 settleMs = 30000;
    /// The time constant of the rate's exponential average.
    static constexpr double smoothingMs = 60000.0;

    Reading update(const Attributes &attributes, Mains mains,
        Vorlix::Battery::BatteryType peripheral, qint64 nowMs);
    /// A mains event that may not show in the readings: start settling again.
    void settle(qint64 nowMs);

private:
    Mains m_mains = Mains::Unknown;
    qint64 m_settleUntil = -1;
    double m_smoothed = 0;
    qint64 m_smoothedMs = 0;
    double m_undecidedEnergy = -1;
    Vorlix::Battery::ChargeState m_state = Vorlix::Battery::NoCharge;
    bool m_started = false;
    double m_anchorEnergy = -1;
    qint64 m_anchorMs = -1;
    bool m_anchored = false; // the anchor is a moment the energy changed
    double m_estimate = 0;
};

/**
 * The figures of a reading that are announced when they change, in the contract's order (a
 * receiver of a later signal can read the earlier values): X(Name, field, signal) once per
 * figure, Name##Change its bit in changes(), field the member of Reading, signal the
 * battery's notification. A new figure is one line here, its member and the contract.
 */
// clang-format off
#define VORLIX_BATTERY_FIGURES(X) \
    X(Present, present, presentStateChanged) \
    X(ChargePercent, chargePercent, chargePercentChanged) \
    X(Capacity, capacity, capacityChanged) \
    X(PowerSupply, powerSupply, powerSupplyStateChanged) \
    X(ChargeState, chargeState, chargeStateChanged) \
    X(TimeToEmpty, timeToEmpty, timeToEmptyChanged) \
    X(TimeToFull, timeToFull, timeToFullChanged) \
    X(Energy, energy, energyChanged) \
    X(EnergyFull, energyFull, energyFullChanged) \
    X(EnergyFullDesign, energyFullDesign, energyFullDesignChanged) \
    X(EnergyRate, energyRate, energyRateChanged) \
    X(Voltage, voltage, voltageChanged) \
    X(Temperature, temperature, temperatureChanged) \
    X(RemainingTime, remainingTime, remainingTimeChanged)
// clang-format on

#define VORLIX_BATTERY_FIGURE_INDEX(Name, field, signal) Name##Index,
enum FigureIndex : unsigned { VORLIX_BATTERY_FIGURES(VORLIX_BATTERY_FIGURE_INDEX) FigureCount };
#undef VORLIX_BATTERY_FIGURE_INDEX

/// Which values differ between two readings.
#define VORLIX_BATTERY_FIGURE_CHANGE(Name, field, signal) Name##Change = 1u << Name##Index,
enum Change : unsigned { VORLIX_BATTERY_FIGURES(VORLIX_BATTERY_FIGURE_CHANGE) };
#undef VORLIX_BATTERY_FIGURE_CHANGE
VORLIX_EXPORT unsigned changes(const Reading &before, const Reading &after);
}
}
}
}

#endif
