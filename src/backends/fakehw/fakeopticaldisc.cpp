/*
 * Reads a disc's own properties through constant key entries, each used by both its getter and
 * keys(), so the published list and the actual reads agree. What concerns the volume beneath is
 * left to FakeVolume, and no value is stored here.
 */
#include <Vorlix/private/fakehw/fakewords_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakeopticaldisc.h>

#include <utility>

namespace Vorlix::Backends::Fake
{
namespace
{
using Disc = Vorlix::OpticalDisc;

// Unlike the drive's lists, not simplified: a blank after a comma spoils that part.
constexpr FakeKey availableContentKey { u"availableContent", FakeKey::Flags, false,
    Words::content.texts };
constexpr FakeKey discTypeKey { u"discType", FakeKey::Enum, false, Words::discType.texts() };
// For the three Bool keys only empty text, "0" and "false" mean false, so "no" reads as true.
constexpr FakeKey isAppendableKey { u"isAppendable", FakeKey::Bool };
constexpr FakeKey isBlankKey { u"isBlank", FakeKey::Bool };
constexpr FakeKey isRewritableKey { u"isRewritable", FakeKey::Bool };
// Text such as "-1" reads as 0, the same as a stated capacity of 0.
constexpr FakeKey capacityKey { u"capacity", FakeKey::ULongLong };
}

QList<FakeKey> FakeOpticalDisc::keys()
{
    return { availableContentKey, discTypeKey, isAppendableKey, isBlankKey, isRewritableKey,
        capacityKey };
}

FakeOpticalDisc::FakeOpticalDisc(FakeDevice *device)
    : FakeVolume(device)
{
}

FakeOpticalDisc::~FakeOpticalDisc() = default;

Vorlix::OpticalDisc::ContentTypes FakeOpticalDisc::availableContent() const
{
    // The recognised parts are ORed into one int, which fromInt() turns back into typed flags.
    return Disc::ContentTypes::fromInt(readFlags(availableContentKey, Words::content));
}

Vorlix::OpticalDisc::DiscType FakeOpticalDisc::discType() const
{
    return readEnum(discTypeKey, Words::discType);
}

bool FakeOpticalDisc::isAppendable() const
{
    return readBool(isAppendableKey);
}

bool FakeOpticalDisc::isBlank() const
{
    return readBool(isBlankKey);
}

bool FakeOpticalDisc::isRewritable() const
{
    return readBool(isRewritableKey);
}

qulonglong FakeOpticalDisc::capacity() const
{
    return readULongLong(capacityKey);
}
}
