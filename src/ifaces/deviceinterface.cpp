/*
 * Defines the root contract's virtual destructor, so deleting through this type destroys the whole
 * implementing object.
 */
#include <Vorlix/private/ifaces/deviceinterface.h>

Vorlix::Ifaces::DeviceInterface::~DeviceInterface() = default;
