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
    Q_PROPERTY(int number READ number)
    // qulonglong for the property while the getter is an int: a negative speed reads
    // through the meta-object system sign-extended (-1 as the largest value).
    Q_PROPERTY(qulonglong maxSpeed READ maxSpeed)
    Q_PROPERTY(bool canChangeFrequency READ canChangeFrequency)
    Q_PROPERTY(InstructionSets instructionSets READ instructionSets)
    Q_DECLARE_PRIVATE(Processor)

public:
    enum InstructionSet {
        NoExtensions = 0x0,
        IntelMmx = 0x1,
        IntelSse = 0x2,
        IntelSse2 = 0x4,
        IntelSse3 = 0x8,
        IntelSsse3 = 0x80,
        IntelSse4 = 0x10,
        IntelSse41 = 0x10, // another name for IntelSse4
        IntelSse42 = 0x100,
        Amd3DNow = 0x20,
        AltiVec = 0x40
    };
    Q_DECLARE_FLAGS(InstructionSets, InstructionSet)
    Q_FLAG(InstructionSets)

    ~Processor() override;

    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::Processor; }

    int number() const;
    int maxSpeed() const;
    bool canChangeFrequency() const;
    InstructionSets instructionSets() const;

private:
    explicit Processor(QObject *backendObject);
    friend class DevicePrivate;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Vorlix::Processor::InstructionSets)

#endif
