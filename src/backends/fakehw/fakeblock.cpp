/*
 * Serves the block device interface from three properties of the fake device, keeping no copy in
 * this class.
 */
#include <Vorlix/private/fakehw/fakeblock.h>
#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

namespace Vorlix::Backends::Fake
{
namespace
{
constexpr FakeKey majorKey { u"major", FakeKey::Int };
constexpr FakeKey minorKey { u"minor", FakeKey::Int };
constexpr FakeKey deviceKey { u"device", FakeKey::Text };
}

QList<FakeKey> FakeBlock::keys()
{
    return { majorKey, minorKey, deviceKey };
}

FakeBlock::FakeBlock(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeBlock::~FakeBlock() = default;

int FakeBlock::deviceMajor() const
{
    // Missing or non-numeric text reads as 0, so callers cannot tell it from a stored 0.
    return readInt(majorKey);
}

int FakeBlock::deviceMinor() const
{
    return readInt(minorKey);
}

QString FakeBlock::device() const
{
    return readText(deviceKey);
}
}
