#ifndef VORLIX_IFACES_BLOCK_H
#define VORLIX_IFACES_BLOCK_H

//
//  W A R N I N G
//  -------------
//
// The backend contracts are private API: they may change from version to version
// without notice.
//

#include <Vorlix/private/ifaces/deviceinterface.h>

#include <QString>

namespace Vorlix
{
namespace Ifaces
{
/// A block device node. Drives and volumes are block devices too.
class VORLIX_EXPORT Block : public virtual DeviceInterface
{
public:
    ~Block() override;

    virtual int deviceMajor() const = 0;
    virtual int deviceMinor() const = 0;
    /// The device file, for instance "/dev/sda".
    virtual QString device() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Vorlix::Ifaces::Block, VORLIX_IFACES_IID(Block, 0.1))

#endif
