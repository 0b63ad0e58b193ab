/*
 * Describes a processor from its device's properties, converting the text by the kind each key
 * entry states. The getters and keys() share those entries, so a key changed here changes for
 * both.
 */
#include <Vorlix/private/fakehw/fakewords_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakeprocessor.h>

namespace Vorlix::Backends::Fake
{
namespace
{
using P = Vorlix::Processor;

// Text that is no decimal int reads as 0, indistinguishable from a real number 0.
constexpr FakeKey numberKey { u"number", FakeKey::Int };
// Digits only: "2400 MHz" reads as 0, not 2400.
constexpr FakeKey maxSpeedKey { u"maxSpeed", FakeKey::Int };
constexpr FakeKey canChangeFrequencyKey { u"canChangeFrequency", FakeKey::Bool };
// Not simplified: "mmx, sse" is a typo in the machine file and offers only mmx.
constexpr FakeKey instructionSetsKey { u"instructionSets", FakeKey::Flags, false,
    Words::instructionSets.texts };
}

QList<FakeKey> FakeProcessor::keys()
{
    return { numberKey, maxSpeedKey, canChangeFrequencyKey, instructionSetsKey };
}

FakeProcessor::FakeProcessor(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeProcessor::~FakeProcessor() = default;

int FakeProcessor::number() const
{
    return readInt(numberKey);
}

int FakeProcessor::maxSpeed() const
{
    return readInt(maxSpeedKey);
}

bool FakeProcessor::canChangeFrequency() const
{
    return readBool(canChangeFrequencyKey);
}

Vorlix::Processor::InstructionSets FakeProcessor::instructionSets() const
{
    // Key and table must name the same texts, which readFlags() asserts.
    return P::InstructionSets::fromInt(readFlags(instructionSetsKey, Words::instructionSets));
}
}
