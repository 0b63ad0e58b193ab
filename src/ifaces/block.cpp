/*
 * Keeps the block contract's destructor, and with it the vtable, in one object file.
 */
#include <Vorlix/private/ifaces/block.h>

namespace Vorlix::Ifaces
{
Block::~Block() = default;
}
