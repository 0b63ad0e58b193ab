#ifndef VORLIX_UDEV_POWERSUPPLYMONITOR_P_H
#define VORLIX_UDEV_POWERSUPPLYMONITOR_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "readers/powersupply_p.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * The readings of every power supply of one backend, kept current.
 *
 * The kernel sends an event when a battery starts or stops charging and when an adapter
 * is plugged, but seldom when the charge moves. So while anyone watches a battery the
 * monitor polls: fast for a while after a state change (the firmware settles its figures
 * then), slowly otherwise, and more slowly still while every battery rests. Without a
 * battery, or without anyone watching, it has no timer at all.
 *
 * An adapter change re-reads every battery: many machines send the event on the adapter
 * alone.
 *
 * Each reading of a battery is told by readingTaken, the silent ones too; batteryChanged
 * follows for those that are announced.
 */
class VORLIX_EXPORT PowerSupplyMonitor : public QObject
{
    Q_OBJECT
public:
    struct Intervals
    {
        int fastMs = 2000; ///< after a state change
        int fastPeriodMs = 30000; ///< how long "after" lasts
        int slowMs = 30000; ///< while a battery charges or discharges
        int idleMs = 120000; ///< while every battery is full or resting
    };

    explicit PowerSupplyMonitor(const Sysfs &sysfs, QObject *parent = nullptr);
    ~PowerSupplyMonitor() override;

    /// A power_supply device appeared (or was enumerated); chargers and batteries alike.
    void addSupply(const QString &syspath);
    void removeSupply(const QString &syspath);
    /// The kernel sent an event for the supply.
    void supplyChanged(const QString &syspath);

    bool isBattery(const QString &syspath) const;
    PowerSupply::Reading reading(const QString &syspath) const;
    PowerSupply::Mains mains() const { return m_mains; }

    /// Battery interfaces watch while they exist; the first one brings every reading up
    /// to date and starts the polling.
    void watch();
    void unwatch();

    void setIntervals(const Intervals &intervals);
    /// The current poll interval in ms, or 0 when no timer runs.
    int pollInterval() const;

Q_SIGNALS:
    /// @p changes is a combination of PowerSupply::Change bits, never 0.
    void batteryChanged(const QString &syspath, unsigned changes);
    /// A battery was read, and reading() holds the result: @p changes is what
    /// batteryChanged announces right after, or 0 when nothing is announced (no figure
    /// moved, the supply just appeared, or watch() caught up).
    void readingTaken(const QString &syspath, unsigned changes);

private:
    struct Supply
    {
        PowerSupply::Kind kind = PowerSupply::Kind::Other;
        Vorlix::Battery::BatteryType peripheral = Vorlix::Battery::UnknownBattery;
        PowerSupply::Mains online = PowerSupply::Mains::Unknown;
        PowerSupply::Tracker tracker;
        PowerSupply::Reading reading;
    };
    static bool isBatteryKind(PowerSupply::Kind kind);
    void readSupply(const QString &syspath, Supply &supply, bool announce);
    void refreshBatteries();
    void updateMains();
    void hurry();
    void schedule();
    void poll();
    Vorlix::Battery::BatteryType peripheralType(const QString &syspath) const;

    Sysfs m_sysfs;
    QHash<QString, Supply> m_supplies;
    PowerSupply::Mains m_mains = PowerSupply::Mains::Unknown;
    Intervals m_intervals;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_fastUntil = 0;
    int m_watchers = 0;
};
}
}
}

#endif
