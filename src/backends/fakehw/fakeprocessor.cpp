#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakeprocessor.h>

namespace Vorlix::Backends::Fake
{
namespace
{
using P = Vorlix::Processor;

// "sse4" gives the bit that IntelSse41 shares; IntelSsse3 and IntelSse42 have no text.
const std::pair<const char *, P::InstructionSet> instructionSetNames[] = {
    { "mmx", P::IntelMmx },
    { "sse", P::IntelSse },
    { "sse2", P::IntelSse2 },
    { "sse3", P::IntelSse3 },
    { "sse4", P::IntelSse4 },
    { "3dnow", P::Amd3DNow },
    { "altivec", P::AltiVec },
};
}

FakeProcessor::FakeProcessor(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeProcessor::~FakeProcessor() = default;

int FakeProcessor::number() const
{
    return Convert::toInt(fakeDevice()->property(QStringLiteral("number")));
}

int FakeProcessor::maxSpeed() const
{
    return Convert::toInt(fakeDevice()->property(QStringLiteral("maxSpeed")));
}

bool FakeProcessor::canChangeFrequency() const
{
    return Convert::toBool(fakeDevice()->property(QStringLiteral("canChangeFrequency")));
}

Vorlix::Processor::InstructionSets FakeProcessor::instructionSets() const
{
    // Not simplified: "mmx, sse" is a typo in the machine file and offers only mmx.
    const QStringList parts
        = Convert::toList(fakeDevice()->property(QStringLiteral("instructionSets")), false);
    return P::InstructionSets::fromInt(Convert::bits(parts, instructionSetNames));
}
}
