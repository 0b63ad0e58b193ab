/*
 * Holds the contract's only definition; implementations must supply every disc query.
 */
#include <Vorlix/private/ifaces/opticaldisc.h>

namespace Vorlix::Ifaces
{
OpticalDisc::~OpticalDisc() = default;
}
