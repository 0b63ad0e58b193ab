#ifndef VORLIX_PROCESSOR_H
#define VORLIX_PROCESSOR_H

#include <Vorlix/deviceinterface.h>
#include <Vorlix/vorlix_export.h>

namespace Vorlix
{
class ProcessorPrivate;

/// A processor: its number, maximum speed, frequency control and instruction sets.
class VORLIX_EXPORT Processor : public DeviceInterface
{
    Q_OBJECT
    /// The processor's number (number()).
    Q_PROPERTY(int number READ number)
    // qulonglong for the property while the getter is an int: a negative speed reads
    // through the meta-object system sign-extended (-1 as the largest value).
    /// The highest frequency in MHz (maxSpeed()).
    Q_PROPERTY(qulonglong maxSpeed READ maxSpeed)
    /// Whether the frequency can change (canChangeFrequency()).
    Q_PROPERTY(bool canChangeFrequency READ canChangeFrequency)
    /// The extensions the processor offers (instructionSets()).
    Q_PROPERTY(InstructionSets instructionSets READ instructionSets)
    Q_DECLARE_PRIVATE(Processor)

public:
    /// An extension of a processor's instruction set.
    enum InstructionSet {
        NoExtensions = 0x0, ///< none of those below
        IntelMmx = 0x1, ///< MMX
        IntelSse = 0x2, ///< SSE
        IntelSse2 = 0x4, ///< SSE2
        IntelSse3 = 0x8, ///< SSE3
        IntelSsse3 = 0x80, ///< SSSE3
        IntelSse4 = 0x10, ///< SSE4.1
        IntelSse41 = 0x10, ///< SSE4.1, as IntelSse4
        IntelSse42 = 0x100, ///< SSE4.2
        Amd3DNow = 0x20, ///< 3DNow!
        AltiVec = 0x40 ///< AltiVec (PowerPC)
    };
    /// A set of InstructionSet values.
    Q_DECLARE_FLAGS(InstructionSets, InstructionSet)
    Q_FLAG(InstructionSets)

    ~Processor() override;

    /// DeviceInterface::Processor.
    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::Processor; }

    /// The processor's number, counted from 0.
    int number() const;
    /// The highest frequency in MHz; 0 when unknown.
    int maxSpeed() const;
    /// Whether the frequency can change.
    bool canChangeFrequency() const;
    /// The extensions the processor offers.
    InstructionSets instructionSets() const;

private:
    explicit Processor(QObject *backendObject);
    friend class DevicePrivate;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Vorlix::Processor::InstructionSets)

#endif
