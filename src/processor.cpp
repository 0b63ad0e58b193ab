/*
 * Answers queries about a processor by forwarding each getter to the backend object, with 0, false
 * or no extensions as the answer when there is no backend.
 */
#include <Vorlix/private/ifaces/processor.h>
#include <Vorlix/private/processor_p.h>
#include <Vorlix/processor.h>

namespace Vorlix
{
Processor::Processor(QObject *backendObject)
    : DeviceInterface(*new ProcessorPrivate, backendObject)
{
}

Processor::~Processor() = default;

int Processor::number() const
{
    Q_D(const Processor);
    return forwardTo(d, 0, &Ifaces::Processor::number);
}

int Processor::maxSpeed() const
{
    Q_D(const Processor);
    return forwardTo(d, 0, &Ifaces::Processor::maxSpeed);
}

bool Processor::canChangeFrequency() const
{
    Q_D(const Processor);
    return forwardTo(d, false, &Ifaces::Processor::canChangeFrequency);
}

Processor::InstructionSets Processor::instructionSets() const
{
    Q_D(const Processor);
    // The fallback is wrapped in the flags type that the getter returns.
    return forwardTo(d, InstructionSets(NoExtensions), &Ifaces::Processor::instructionSets);
}
}
