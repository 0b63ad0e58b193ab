#ifndef VORLIX_UDEVPROCESSOR_H
#define VORLIX_UDEVPROCESSOR_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "interfaces/udevdeviceinterface.h"

#include <Vorlix/private/ifaces/processor.h>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// A logical CPU, as read when it came online.
class VORLIX_EXPORT UDevProcessor : public UDevDeviceInterface, public Vorlix::Ifaces::Processor
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::Processor)
public:
    explicit UDevProcessor(UDevDevice *device);
    ~UDevProcessor() override;

    int number() const override;
    int maxSpeed() const override;
    bool canChangeFrequency() const override;
    Vorlix::Processor::InstructionSets instructionSets() const override;
};
}
}
}

#endif
