/*
 * Keeps the latest reading of each battery, driven by kernel events and by a single-shot timer.
 * Both paths end in readSupply(), which runs fresh attributes through the supply's own tracker,
 * stores the result and then emits the signals. The tracker also takes the combined adapter state,
 * so updateMains() has to run before batteries are read again. schedule() alone starts the timer,
 * and hurry() opens the window of fast polls. Receivers may change the set of supplies during a
 * signal, so loops that emit look each path up afresh.
 */
#include "events/powersupplymonitor_p.h"

namespace Vorlix::Backends::UDev
{
using namespace PowerSupply;

PowerSupplyMonitor::PowerSupplyMonitor(const Sysfs &sysfs, QObject *parent)
    : QObject(parent)
    , m_sysfs(sysfs)
{
    // Started before any reading: the trackers' times and m_fastUntil are all milliseconds of this
    // clock.
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PowerSupplyMonitor::poll);
}

PowerSupplyMonitor::~PowerSupplyMonitor() = default;

bool PowerSupplyMonitor::isBatteryKind(Kind kind)
{
    return kind == Kind::Battery || kind == Kind::Peripheral || kind == Kind::Ups;
}

void PowerSupplyMonitor::addSupply(const QString &syspath)
{
    // A path added twice counts as a change, so its tracker and last reading are kept.
    if (m_supplies.contains(syspath)) {
        supplyChanged(syspath);
        return;
    }
    Supply supply;
    const Attributes attributes = readAttributes(m_sysfs, syspath);
    // The kind is settled here once; later events read the attributes again but not the kind.
    supply.kind = kind(attributes);
    if (supply.kind == Kind::Peripheral) {
        supply.peripheral = peripheralType(syspath);
    }
    // Inserted before anything else happens: updateMains() walks m_supplies, and a receiver of
    // readingTaken may ask reading() for this path.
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
    // Copied out because erase() invalidates the iterator.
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
    // Needed for batteries too: when the last one goes, this stops the timer.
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
        it->online = adapterState(readAttributes(m_sysfs, syspath));
        updateMains();
        // Comes before the refresh, so that each tracker has been told of the event by the time
        // its update() runs.
        for (Supply &supply : m_supplies) {
            supply.tracker.settle(m_clock.elapsed());
        }
        // Whether or not "online" moved: the event is often the only sign that the
        // batteries changed direction.
        refreshBatteries();
        hurry();
        return;
    }
    if (isBatteryKind(it->kind)) {
        // Copied, since readSupply() overwrites the stored reading.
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
    // An unknown path gives a default Reading, not an error; isBattery() tells the two apart.
    return m_supplies.value(syspath).reading;
}

void PowerSupplyMonitor::watch()
{
    // Only the step from 0 to 1 catches up. The count is raised before hurry() runs, because
    // schedule() starts no timer while it is 0.
    if (m_watchers++ == 0) {
        // Nobody polled while nobody watched: catch up without telling anyone.
        const QStringList paths = m_supplies.keys();
        for (const QString &path : paths) {
            auto it = m_supplies.find(path);
            if (it != m_supplies.end() && isBatteryKind(it->kind)) {
                readSupply(path, *it, false);
            }
        }
        hurry();
    }
}

void PowerSupplyMonitor::unwatch()
{
    // A surplus call leaves the count at 0 instead of making it negative, which would keep the
    // next watch() from catching up.
    if (m_watchers > 0 && --m_watchers == 0) {
        schedule();
    }
}

void PowerSupplyMonitor::setIntervals(const Intervals &intervals)
{
    // A fast window already open keeps its end; a new fastPeriodMs counts from the next state
    // change.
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
    // Stored before the signals go out, so a receiver calling reading() gets the new figures.
    supply.reading = supply.tracker.update(
        readAttributes(m_sysfs, syspath), m_mains, supply.peripheral, m_clock.elapsed());
    const unsigned changed = announce ? PowerSupply::changes(before, supply.reading) : 0u;
    // Receivers may change the monitor: @p supply is not touched after this.
    Q_EMIT readingTaken(syspath, changed);
    if (changed != 0) {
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
    // One online adapter decides for all. Offline and Unknown together give Offline; no adapter,
    // or none with a known state, gives Unknown.
    Mains mains = Mains::Unknown;
    for (const Supply &supply : std::as_const(m_supplies)) {
        if (supply.kind != Kind::Adapter || supply.online == Mains::Unknown) {
            continue;
        }
        if (supply.online == Mains::Online) {
            mains = Mains::Online;
            break;
        }
        mains = Mains::Offline;
    }
    m_mains = mains;
}

void PowerSupplyMonitor::hurry()
{
    // Calls move the end of the window and do not add up: with the default period, one at 5000 ms
    // sets 35000, another at 6000 sets 36000.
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
    // With the default intervals and a window ending at 35000, a call at 34999 picks 2000 ms. From
    // 35000 on it is 30000 if at least one battery charges or discharges, else 120000.
    const bool fast = m_clock.elapsed() < m_fastUntil;
    const int interval = fast ? m_intervals.fastMs
        : moving              ? m_intervals.slowMs
                              : m_intervals.idleMs;
    // Slow polls may come a little late: let the system bundle the wakeups.
    m_timer.setTimerType(fast ? Qt::CoarseTimer : Qt::VeryCoarseTimer);
    // A timer already running at this interval is left alone. Restarting it on every call would
    // let frequent events put the next poll off again and again.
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
            // Sets the window without hurry(), as the timer is scheduled once, after the whole
            // round.
            m_fastUntil = m_clock.elapsed() + m_intervals.fastPeriodMs;
        }
    }
    // A receiver may have started the timer during the round; stopping it makes the next interval
    // count from the end of this one.
    m_timer.stop();
    schedule();
}

Vorlix::Battery::BatteryType PowerSupplyMonitor::peripheralType(const QString &syspath) const
{
    const QString name = syspath.section(QLatin1Char('/'), -1);
    const bool bluetooth = syspath.contains(QLatin1String("/bluetooth/"))
        || syspath.contains(QLatin1String("/0005:")); // HID bus 5 is Bluetooth
    // The supply sits in its owner's directory (".../0005:046D:B01A.0001/power_supply/x");
    // the owner's input devices say what it is, through udev's input classification.
    QString owner = m_sysfs.linkTarget(syspath + QLatin1String("/device"));
    // Without a "device" link the owner comes from the path: the example above loses "x", then
    // "power_supply", leaving ".../0005:046D:B01A.0001".
    if (owner.isEmpty()) {
        const QString dir = syspath.section(QLatin1Char('/'), 0, -2);
        owner = dir.endsWith(QLatin1String("/power_supply")) ? dir.section(QLatin1Char('/'), 0, -2)
                                                             : dir;
    }
    QByteArrayList kinds;
    // The kernel puts them in an "input" directory; some trees have them right below.
    QStringList inputs;
    for (const QString &dir : { QString(owner + QLatin1String("/input")), owner }) {
        const QStringList names = m_sysfs.entries(dir);
        for (const QString &name : names) {
            // The size test skips the "input" directory itself, which turns up when the owner is
            // listed; "input12" passes.
            if (name.startsWith(QLatin1String("input")) && name.size() > 5) {
                inputs.append(dir + QLatin1Char('/') + name);
            }
        }
    }
    for (const QString &path : std::as_const(inputs)) {
        const QString input = path.section(QLatin1Char('/'), -1);
        QMap<QString, QString> props = m_sysfs.readKeyValues(path + QLatin1String("/uevent"));
        const QMap<QString, QString> database
            = m_sysfs.udevDatabase(QLatin1String("+input:") + input);
        // Laid over the uevent values, so udev's value wins where both have a key.
        for (auto it = database.cbegin(); it != database.cend(); ++it) {
            props.insert(it.key(), it.value());
        }
        for (const char *key : { "ID_INPUT_KEYBOARD", "ID_INPUT_MOUSE", "ID_INPUT_TOUCHPAD",
                 "ID_INPUT_JOYSTICK", "ID_INPUT_TABLET" }) {
            // One device may have several inputs, so kinds gathers the classes of all of them,
            // each once.
            if (props.value(QLatin1String(key)) == QLatin1String("1") && !kinds.contains(key)) {
                kinds.append(QByteArray(key));
            }
        }
    }
    return PowerSupply::peripheralType(kinds, name, bluetooth);
}
}
