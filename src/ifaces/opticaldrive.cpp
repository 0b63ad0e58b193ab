/*
 * Holds only the destructor; requests and notifications are left to implementations.
 */
#include <Vorlix/private/ifaces/opticaldrive.h>

namespace Vorlix::Ifaces
{
OpticalDrive::~OpticalDrive() = default;
}
