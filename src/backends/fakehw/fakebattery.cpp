#include <Vorlix/private/fakehw/fakebattery.h>
#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

#include <algorithm>
#include <limits>

namespace Vorlix::Backends::Fake
{
namespace
{
using B = Vorlix::Battery;

const std::pair<const char *, B::BatteryType> batteryTypes[] = {
    { "pda", B::PdaBattery },
    { "ups", B::UpsBattery },
    { "primary", B::PrimaryBattery },
    { "mouse", B::MouseBattery },
    { "keyboard", B::KeyboardBattery },
    { "keyboard_mouse", B::KeyboardMouseBattery },
    { "camera", B::CameraBattery },
    { "gaminginput", B::GamingInputBattery },
    { "bluetooth", B::BluetoothBattery },
    { "tablet", B::TabletBattery },
};

// Read and written: setChargeState() stores these texts, chargeState() maps them back.
// "noCharge" is written but deliberately not in the read table; it falls back to NoCharge.
const std::pair<const char *, B::ChargeState> chargeStates[] = {
    { "charging", B::Charging },
    { "discharging", B::Discharging },
    { "fullyCharged", B::FullyCharged },
};
}

FakeBattery::FakeBattery(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeBattery::~FakeBattery() = default;

bool FakeBattery::isPresent() const
{
    return Convert::toBool(fakeDevice()->property(QStringLiteral("isPresent")));
}

Vorlix::Battery::BatteryType FakeBattery::type() const
{
    return Convert::mapped(Convert::toText(fakeDevice()->property(QStringLiteral("batteryType"))),
        batteryTypes, B::UnknownBattery);
}

int FakeBattery::chargePercent() const
{
    const int full = Convert::toInt(fakeDevice()->property(QStringLiteral("lastFullLevel")));
    const int current = Convert::toInt(fakeDevice()->property(QStringLiteral("currentLevel")));
    if (full < 1) {
        return 0;
    }
    // Not clamped to 0..100: a level above the last full one is reported as it is. Computed
    // wide so a huge level cannot overflow; only a result beyond int saturates.
    const qint64 percent = qint64(current) * 100 / full;
    return int(std::clamp<qint64>(
        percent, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int FakeBattery::capacity() const
{
    return Convert::toInt(fakeDevice()->property(QStringLiteral("capacity")));
}

bool FakeBattery::isRechargeable() const
{
    return Convert::toBool(fakeDevice()->property(QStringLiteral("isRechargeable")));
}

bool FakeBattery::isPowerSupply() const
{
    return Convert::toBool(fakeDevice()->property(QStringLiteral("isPowerSupply")));
}

Vorlix::Battery::ChargeState FakeBattery::chargeState() const
{
    return Convert::mapped(Convert::toText(fakeDevice()->property(QStringLiteral("chargeState"))),
        chargeStates, B::NoCharge);
}

qlonglong FakeBattery::timeToEmpty() const
{
    return Convert::toLongLong(fakeDevice()->property(QStringLiteral("timeToEmpty")));
}

qlonglong FakeBattery::timeToFull() const
{
    return Convert::toLongLong(fakeDevice()->property(QStringLiteral("timeToFull")));
}

void FakeBattery::setChargeState(Vorlix::Battery::ChargeState newState)
{
    QString text;
    switch (newState) {
    case B::NoCharge:
        text = QStringLiteral("noCharge");
        break;
    case B::Charging:
        text = QStringLiteral("charging");
        break;
    case B::Discharging:
        text = QStringLiteral("discharging");
        break;
    case B::FullyCharged:
        text = QStringLiteral("fullyCharged");
        break;
    }
    // The signal goes out even when a broken device refuses the write: scripts see
    // what they asked for, the getters what the device holds.
    fakeDevice()->setProperty(QStringLiteral("chargeState"), text);
    Q_EMIT chargeStateChanged(int(newState), fakeDevice()->udi());
}

void FakeBattery::setChargeLevel(int newLevel)
{
    fakeDevice()->setProperty(QStringLiteral("currentLevel"), newLevel);
    Q_EMIT chargePercentChanged(chargePercent(), fakeDevice()->udi());
}

Vorlix::Battery::Technology FakeBattery::technology() const
{
    // A number, not a name: the machine file gives the enumerator value itself.
    return Vorlix::Battery::Technology(
        Convert::toInt(fakeDevice()->property(QStringLiteral("technology"))));
}

double FakeBattery::energy() const
{
    return Convert::toDouble(fakeDevice()->property(QStringLiteral("energy")));
}

double FakeBattery::energyFull() const
{
    return Convert::toDouble(fakeDevice()->property(QStringLiteral("energyFull")));
}

double FakeBattery::energyFullDesign() const
{
    return Convert::toDouble(fakeDevice()->property(QStringLiteral("energyFullDesign")));
}

double FakeBattery::energyRate() const
{
    return Convert::toDouble(fakeDevice()->property(QStringLiteral("energyRate")));
}

double FakeBattery::voltage() const
{
    return Convert::toDouble(fakeDevice()->property(QStringLiteral("voltage")));
}

double FakeBattery::temperature() const
{
    return Convert::toDouble(fakeDevice()->property(QStringLiteral("temperature")));
}

QString FakeBattery::serial() const
{
    return Convert::toText(fakeDevice()->property(QStringLiteral("serial")));
}

qlonglong FakeBattery::remainingTime() const
{
    return Convert::toLongLong(fakeDevice()->property(QStringLiteral("remainingTime")));
}
}
