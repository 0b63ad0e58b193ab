#ifndef VORLIX_FAKEPROCESSOR_H
#define VORLIX_FAKEPROCESSOR_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakedeviceinterface.h>
#include <Vorlix/private/ifaces/processor.h>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/// A processor described by the properties "number", "maxSpeed", "canChangeFrequency"
/// and "instructionSets" (a comma list such as "mmx,sse,sse2").
class VORLIX_EXPORT FakeProcessor : public FakeDeviceInterface, public Vorlix::Ifaces::Processor
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::Processor)
public:
    explicit FakeProcessor(FakeDevice *device);
    ~FakeProcessor() override;

    /// The keys this class reads itself (not those of the class it builds on).
    static QList<FakeKey> keys();

public Q_SLOTS:
    int number() const override;
    int maxSpeed() const override;
    bool canChangeFrequency() const override;
    Vorlix::Processor::InstructionSets instructionSets() const override;
};
}
}
}

#endif
