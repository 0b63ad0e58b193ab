#ifndef VORLIX_IFACES_PROCESSOR_H
#define VORLIX_IFACES_PROCESSOR_H

//
//  W A R N I N G
//  -------------
//
// The backend contracts are private API: they may change from version to version
// without notice.
//

#include <Vorlix/private/ifaces/deviceinterface.h>
#include <Vorlix/processor.h>

namespace Vorlix
{
namespace Ifaces
{
/// Backend contract of Vorlix::Processor.
class VORLIX_EXPORT Processor : virtual public DeviceInterface
{
public:
    ~Processor() override;

    virtual int number() const = 0;
    virtual int maxSpeed() const = 0;
    virtual bool canChangeFrequency() const = 0;
    virtual Vorlix::Processor::InstructionSets instructionSets() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Vorlix::Ifaces::Processor, VORLIX_IFACES_IID(Processor, 0.1))

#endif
