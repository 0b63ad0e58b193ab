#ifndef VORLIX_FAKEBLOCK_H
#define VORLIX_FAKEBLOCK_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakedeviceinterface.h>
#include <Vorlix/private/ifaces/block.h>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/// A block device read from "major", "minor" and "device".
class VORLIX_EXPORT FakeBlock : public FakeDeviceInterface, public virtual Vorlix::Ifaces::Block
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::Block)
public:
    explicit FakeBlock(FakeDevice *device);
    ~FakeBlock() override;

    /// The keys this class reads itself (not those of the class it builds on).
    static QList<FakeKey> keys();

public Q_SLOTS:
    int deviceMajor() const override;
    int deviceMinor() const override;
    QString device() const override;
};
}
}
}

#endif
