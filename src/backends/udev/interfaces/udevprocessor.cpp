#include "interfaces/udevprocessor.h"

namespace Vorlix::Backends::UDev
{
UDevProcessor::UDevProcessor(UDevDevice *device)
    : UDevDeviceInterface(device)
{
}

UDevProcessor::~UDevProcessor() = default;

int UDevProcessor::number() const
{
    return data().processor.number;
}

int UDevProcessor::maxSpeed() const
{
    return data().processor.maxSpeed;
}

bool UDevProcessor::canChangeFrequency() const
{
    return data().processor.canChangeFrequency;
}

Vorlix::Processor::InstructionSets UDevProcessor::instructionSets() const
{
    return data().processor.instructionSets;
}
}
