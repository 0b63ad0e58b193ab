#ifndef VORLIX_UDEVBLOCK_H
#define VORLIX_UDEVBLOCK_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "interfaces/udevdeviceinterface.h"

#include <Vorlix/private/ifaces/block.h>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
class VORLIX_EXPORT UDevBlock : public UDevDeviceInterface, public virtual Vorlix::Ifaces::Block
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::Block)
public:
    explicit UDevBlock(UDevDevice *device);
    ~UDevBlock() override;

    int deviceMajor() const override;
    int deviceMinor() const override;
    QString device() const override;
};
}
}
}

#endif
