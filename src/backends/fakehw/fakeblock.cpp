#include <Vorlix/private/fakehw/fakeblock.h>
#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

namespace Vorlix::Backends::Fake
{
FakeBlock::FakeBlock(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeBlock::~FakeBlock() = default;

int FakeBlock::deviceMajor() const
{
    return Convert::toInt(fakeDevice()->property(QStringLiteral("major")));
}

int FakeBlock::deviceMinor() const
{
    return Convert::toInt(fakeDevice()->property(QStringLiteral("minor")));
}

QString FakeBlock::device() const
{
    return Convert::toText(fakeDevice()->property(QStringLiteral("device")));
}
}
