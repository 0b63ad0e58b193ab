/*
 * Answers each battery getter by reading one property of the shared device state on demand, so
 * nothing is cached here and a change made through another copy of the device shows at the next
 * call. The charge percentage is the exception, as it is worked out from two properties. The two
 * setters write through the device first and emit their own signal afterwards.
 */
#include <Vorlix/private/fakehw/fakebattery.h>
#include <Vorlix/private/fakehw/fakewords_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

#include <algorithm>
#include <limits>

namespace Vorlix::Backends::Fake
{
namespace
{
using B = Vorlix::Battery;

constexpr FakeKey isPresentKey { u"isPresent", FakeKey::Bool };
// The texts come from the same table that type() reads with, so the words the key lists and the
// words the getter understands cannot drift apart.
constexpr FakeKey batteryTypeKey { u"batteryType", FakeKey::Enum, false,
    Words::batteryType.texts() };
// Together with currentLevel this alone decides the charge percentage; the capacity and energy
// keys play no part in it.
constexpr FakeKey lastFullLevelKey { u"lastFullLevel", FakeKey::Int };
constexpr FakeKey currentLevelKey { u"currentLevel", FakeKey::Int };
constexpr FakeKey capacityKey { u"capacity", FakeKey::Int };
constexpr FakeKey isRechargeableKey { u"isRechargeable", FakeKey::Bool };
constexpr FakeKey isPowerSupplyKey { u"isPowerSupply", FakeKey::Bool };
constexpr FakeKey chargeStateKey { u"chargeState", FakeKey::Enum, false,
    Words::chargeState.texts() };
constexpr FakeKey timeToEmptyKey { u"timeToEmpty", FakeKey::LongLong };
constexpr FakeKey timeToFullKey { u"timeToFull", FakeKey::LongLong };
constexpr FakeKey technologyKey { u"technology", FakeKey::Int };
constexpr FakeKey energyKey { u"energy", FakeKey::Double };
constexpr FakeKey energyFullKey { u"energyFull", FakeKey::Double };
constexpr FakeKey energyFullDesignKey { u"energyFullDesign", FakeKey::Double };
constexpr FakeKey energyRateKey { u"energyRate", FakeKey::Double };
constexpr FakeKey voltageKey { u"voltage", FakeKey::Double };
constexpr FakeKey temperatureKey { u"temperature", FakeKey::Double };
constexpr FakeKey serialKey { u"serial", FakeKey::Text };
constexpr FakeKey remainingTimeKey { u"remainingTime", FakeKey::LongLong };
}

// The list is kept by hand: a key added above and read by a getter has to be added here as well,
// or it goes unreported.
QList<FakeKey> FakeBattery::keys()
{
    return { isPresentKey, batteryTypeKey, lastFullLevelKey, currentLevelKey, capacityKey,
        isRechargeableKey, isPowerSupplyKey, chargeStateKey, timeToEmptyKey, timeToFullKey,
        technologyKey, energyKey, energyFullKey, energyFullDesignKey, energyRateKey, voltageKey,
        temperatureKey, serialKey, remainingTimeKey };
}

FakeBattery::FakeBattery(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeBattery::~FakeBattery() = default;

bool FakeBattery::isPresent() const
{
    return readBool(isPresentKey);
}

Vorlix::Battery::BatteryType FakeBattery::type() const
{
    return readEnum(batteryTypeKey, Words::batteryType);
}

// Integer division drops the fraction: a current level of 2 with a last full level of 3 gives 200
// / 3, so 66.
int FakeBattery::chargePercent() const
{
    const int full = readInt(lastFullLevelKey);
    const int current = readInt(currentLevelKey);
    // Keeps a zero out of the division below, and a negative full level from turning the sign of
    // the result.
    if (full < 1) {
        return 0;
    }
    // Not clamped to 0..100: a level above the last full one is reported as it is. Computed
    // wide so a huge level cannot overflow; only a result beyond int saturates.
    const qint64 percent = qint64(current) * 100 / full;
    // With a current level of 2147483647 and a full level of 1 the quotient is 214748364700, which
    // is returned as 2147483647.
    return int(std::clamp<qint64>(
        percent, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int FakeBattery::capacity() const
{
    return readInt(capacityKey);
}

bool FakeBattery::isRechargeable() const
{
    return readBool(isRechargeableKey);
}

bool FakeBattery::isPowerSupply() const
{
    return readBool(isPowerSupplyKey);
}

Vorlix::Battery::ChargeState FakeBattery::chargeState() const
{
    return readEnum(chargeStateKey, Words::chargeState);
}

qlonglong FakeBattery::timeToEmpty() const
{
    return readLongLong(timeToEmptyKey);
}

qlonglong FakeBattery::timeToFull() const
{
    return readLongLong(timeToFullKey);
}

// Unless the device is broken, setProperty() announces the property change before it returns, so
// those receivers run ahead of the ones of chargeStateChanged. Only this one key changes: the
// level and the times stay as they were.
void FakeBattery::setChargeState(Vorlix::Battery::ChargeState newState)
{
    const QString text = Words::chargeState.wordOf(newState);
    // The signal goes out even when a broken device refuses the write: scripts see
    // what they asked for, the getters what the device holds.
    fakeDevice()->setProperty(Convert::keyName(chargeStateKey), text);
    Q_EMIT chargeStateChanged(int(newState), fakeDevice()->udi());
}

void FakeBattery::setChargeLevel(int newLevel)
{
    fakeDevice()->setProperty(Convert::keyName(currentLevelKey), newLevel);
    // The percentage is read back after the write, not taken from newLevel: with a last full level
    // of 50, a new level of 20 is announced as 40. A broken device keeps its old level, and the
    // old percentage is what goes out.
    Q_EMIT chargePercentChanged(chargePercent(), fakeDevice()->udi());
}

Vorlix::Battery::Technology FakeBattery::technology() const
{
    // A number, not a name: the machine file gives the enumerator value itself.
    return Vorlix::Battery::Technology(readInt(technologyKey));
}

double FakeBattery::energy() const
{
    return readDouble(energyKey);
}

double FakeBattery::energyFull() const
{
    return readDouble(energyFullKey);
}

double FakeBattery::energyFullDesign() const
{
    return readDouble(energyFullDesignKey);
}

double FakeBattery::energyRate() const
{
    return readDouble(energyRateKey);
}

double FakeBattery::voltage() const
{
    return readDouble(voltageKey);
}

double FakeBattery::temperature() const
{
    return readDouble(temperatureKey);
}

QString FakeBattery::serial() const
{
    return readText(serialKey);
}

// Read from its own key, not derived from timeToEmpty or timeToFull.
qlonglong FakeBattery::remainingTime() const
{
    return readLongLong(remainingTimeKey);
}
}
