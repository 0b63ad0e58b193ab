#include "powersupplymonitor_p.h"
#include "safefile_p.h"

#include <libudev.h>

namespace Vorlix::Backends::UDev
{
using namespace PowerSupply;

PowerSupplyMonitor::PowerSupplyMonitor(struct udev *udev, QObject *parent)
    : QObject(parent)
    , m_udev(udev ? udev_ref(udev) : nullptr)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PowerSupplyMonitor::poll);
}

PowerSupplyMonitor::~PowerSupplyMonitor()
{
    if (m_udev) {
        udev_unref(m_udev);
    }
}

bool PowerSupplyMonitor::isBatteryKind(Kind kind)
{
    return kind == Kind::Battery || kind == Kind::Peripheral || kind == Kind::Ups;
}

void PowerSupplyMonitor::addSupply(const QString &syspath)
{
    if (m_supplies.contains(syspath)) {
        supplyChanged(syspath);
        return;
    }
    Supply supply;
    const Attributes attributes = readAttributes(syspath);
    supply.kind = kind(attributes);
    if (supply.kind == Kind::Peripheral) {
        supply.peripheral = peripheralType(syspath);
    }
    auto it = m_supplies.insert(syspath, supply);
    if (supply.kind == Kind::Adapter) {
        it->online = adapterState(attributes);
        const Mains before = m_mains;
        updateMains();
        if (m_mains != before) {
            refreshBatteries();
        }
    } else if (isBatteryKind(supply.kind)) {
        readSupply(syspath, *it, false);
        hurry();
    }
}

void PowerSupplyMonitor::removeSupply(const QString &syspath)
{
    const auto it = m_supplies.constFind(syspath);
    if (it == m_supplies.constEnd()) {
        return;
    }
    // Copied now because the erase ends the iterator's validity.
    const bool adapter = it->kind == Kind::Adapter;
    m_supplies.erase(it);
    if (adapter) {
        const Mains before = m_mains;
        updateMains();
        if (m_mains != before) {
            refreshBatteries();
            hurry();
        }
    }
    // The removed supply may have been the last battery, in which case this stops the timer.
    schedule();
}

void PowerSupplyMonitor::supplyChanged(const QString &syspath)
{
    const auto it = m_supplies.find(syspath);
    if (it == m_supplies.end()) {
        addSupply(syspath);
        return;
    }
    if (it->kind == Kind::Adapter) {
        it->online = adapterState(readAttributes(syspath));
        updateMains();
        // Whether or not "online" moved: the event is often the only sign that the
        // batteries changed direction.
        refreshBatteries();
        hurry();
        return;
    }
    if (isBatteryKind(it->kind)) {
        const Vorlix::Battery::ChargeState before = it->reading.chargeState;
        readSupply(syspath, *it, true);
        // The iterator may be stale after a receiver changed the monitor.
        const auto again = m_supplies.constFind(syspath);
        if (again != m_supplies.constEnd() && again->reading.chargeState != before) {
            hurry();
        }
    }
}

bool PowerSupplyMonitor::isBattery(const QString &syspath) const
{
    const auto it = m_supplies.constFind(syspath);
    return it != m_supplies.constEnd() && isBatteryKind(it->kind);
}

Reading PowerSupplyMonitor::reading(const QString &syspath) const
{
    // An unknown path gives a default Reading, with present false.
    return m_supplies.value(syspath).reading;
}

void PowerSupplyMonitor::watch()
{
    if (m_watchers++ == 0) {
        // Nobody polled while nobody watched: catch up without telling anyone.
        const QStringList paths = m_supplies.keys();
        for (const QString &path : paths) {
            auto it = m_supplies.find(path);
            if (it != m_supplies.end() && isBatteryKind(it->kind)) {
                readSupply(path, *it, false);
            }
        }
        // With the default intervals a new watcher gets a poll every 2 s for the first 30 s.
        hurry();
    }
}

void PowerSupplyMonitor::unwatch()
{
    // The first test keeps a surplus unwatch from driving the count below 0, where schedule would
    // take it for a watcher.
    if (m_watchers > 0 && --m_watchers == 0) {
        schedule();
    }
}

void PowerSupplyMonitor::setIntervals(const Intervals &intervals)
{
    m_intervals = intervals;
    schedule();
}

int PowerSupplyMonitor::pollInterval() const
{
    return m_timer.isActive() ? m_timer.interval() : 0;
}

void PowerSupplyMonitor::readSupply(const QString &syspath, Supply &supply, bool announce)
{
    const Reading before = supply.reading;
    supply.reading = supply.tracker.update(
        readAttributes(syspath), m_mains, supply.peripheral, m_clock.elapsed());
    const unsigned changed = PowerSupply::changes(before, supply.reading);
    if (announce && changed != 0) {
        Q_EMIT batteryChanged(syspath, changed);
    }
}

void PowerSupplyMonitor::refreshBatteries()
{
    // Receivers may add or remove supplies: walk a copy of the names.
    const QStringList paths = m_supplies.keys();
    for (const QString &path : paths) {
        auto it = m_supplies.find(path);
        if (it != m_supplies.end() && isBatteryKind(it->kind)) {
            readSupply(path, *it, true);
        }
    }
}

void PowerSupplyMonitor::updateMains()
{
    // One online charger decides the result, an offline one counts only without it, and unknown
    // ones are passed over. Offline with Unknown gives Offline; no charger at all gives Unknown.
    Mains mains = Mains::Unknown;
    for (const Supply &supply : std::as_const(m_supplies)) {
        if (supply.kind != Kind::Adapter || supply.online == Mains::Unknown) {
            continue;
        }
        if (supply.online == Mains::Online) {
            mains = Mains::Online;
            // Going on would let a later offline charger overwrite the result.
            break;
        }
        mains = Mains::Offline;
    }
    m_mains = mains;
}

void PowerSupplyMonitor::hurry()
{
    // Each call moves the end of the window: at 10000 ms on the clock, with the default period,
    // fast polling lasts until 40000 ms.
    m_fastUntil = m_clock.elapsed() + m_intervals.fastPeriodMs;
    schedule();
}

void PowerSupplyMonitor::schedule()
{
    bool batteries = false;
    bool moving = false;
    for (const Supply &supply : std::as_const(m_supplies)) {
        if (!isBatteryKind(supply.kind)) {
            continue;
        }
        batteries = true;
        const auto state = supply.reading.chargeState;
        moving
            = moving || state == Vorlix::Battery::Charging || state == Vorlix::Battery::Discharging;
    }
    if (!batteries || m_watchers == 0) {
        m_timer.stop();
        return;
    }
    // With the defaults and a window ending at 40000 ms, a call at 25000 ms picks 2000 ms. After
    // the window it is 30000 ms if at least one battery charges or discharges, else 120000 ms.
    const bool fast = m_clock.elapsed() < m_fastUntil;
    const int interval = fast ? m_intervals.fastMs
        : moving              ? m_intervals.slowMs
                              : m_intervals.idleMs;
    // Slow polls may come a little late: let the system bundle the wakeups.
    m_timer.setTimerType(fast ? Qt::CoarseTimer : Qt::VeryCoarseTimer);
    // A timer that already runs at this interval is left alone; restarting it on every event would
    // keep pushing the poll back.
    if (!m_timer.isActive() || m_timer.interval() != interval) {
        m_timer.start(interval);
    }
}

void PowerSupplyMonitor::poll()
{
    const QStringList paths = m_supplies.keys();
    for (const QString &path : paths) {
        auto it = m_supplies.find(path);
        if (it == m_supplies.end() || !isBatteryKind(it->kind)) {
            continue;
        }
        const auto before = it->reading.chargeState;
        readSupply(path, *it, true);
        const auto again = m_supplies.constFind(path);
        if (again != m_supplies.constEnd() && again->reading.chargeState != before) {
            // Only the deadline moves here; the schedule call after the loop applies it once for
            // all batteries.
            m_fastUntil = m_clock.elapsed() + m_intervals.fastPeriodMs;
        }
    }
    // A receiver may have started the timer during the loop. Stopping it makes schedule count a
    // full interval from the end of this poll.
    m_timer.stop();
    schedule();
}

Vorlix::Battery::BatteryType PowerSupplyMonitor::peripheralType(const QString &syspath) const
{
    const QString name = syspath.section(QLatin1Char('/'), -1);
    const bool bluetooth = syspath.contains(QLatin1String("/bluetooth/"))
        || syspath.contains(QLatin1String("/0005:")); // HID bus 5 is Bluetooth
    QByteArrayList kinds;
    if (!m_udev) {
        return PowerSupply::peripheralType(kinds, name, bluetooth);
    }
    udev_device *supply = udev_device_new_from_syspath(m_udev, syspath.toLocal8Bit().constData());
    udev_device *owner = supply ? udev_device_get_parent(supply) : nullptr;
    if (owner) {
        udev_enumerate *e = udev_enumerate_new(m_udev);
        udev_enumerate_add_match_subsystem(e, "input");
        udev_enumerate_add_match_parent(e, owner);
        udev_enumerate_scan_devices(e);
        udev_list_entry *entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e))
        {
            const char *path = udev_list_entry_get_name(entry);
            // libudev reads the uevent file with a blocking read: only a regular one.
            if (!SafeFile::isRegular(QString::fromLocal8Bit(path) + QLatin1String("/uevent"))) {
                continue;
            }
            udev_device *input = udev_device_new_from_syspath(m_udev, path);
            if (!input) {
                continue;
            }
            for (const char *key : { "ID_INPUT_KEYBOARD", "ID_INPUT_MOUSE", "ID_INPUT_TOUCHPAD",
                     "ID_INPUT_JOYSTICK", "ID_INPUT_TABLET" }) {
                const char *value = udev_device_get_property_value(input, key);
                if (value && qstrcmp(value, "1") == 0 && !kinds.contains(key)) {
                    kinds.append(QByteArray(key));
                }
            }
            udev_device_unref(input);
        }
        udev_enumerate_unref(e);
    }
    if (supply) {
        udev_device_unref(supply);
    }
    return PowerSupply::peripheralType(kinds, name, bluetooth);
}
}
