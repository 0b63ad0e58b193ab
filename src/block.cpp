/*
 * Passes a block device's numbers and device file on from the backend; without one it reads as 0:0
 * with a null path, so test the path.
 */
#include <Vorlix/block.h>
#include <Vorlix/private/block_p.h>
#include <Vorlix/private/ifaces/block.h>

namespace Vorlix
{
Block::Block(QObject *backendObject)
    : DeviceInterface(*new BlockPrivate, backendObject)
{
}

int Block::deviceMajor() const
{
    Q_D(const Block);
    return forwardTo(d, 0, &Ifaces::Block::deviceMajor);
}

int Block::deviceMinor() const
{
    Q_D(const Block);
    return forwardTo(d, 0, &Ifaces::Block::deviceMinor);
}

QString Block::device() const
{
    Q_D(const Block);
    return forwardTo(d, QString(), &Ifaces::Block::device);
}
}
