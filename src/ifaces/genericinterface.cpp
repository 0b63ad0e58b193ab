/*
 * Defines the contract's one non-pure member, its destructor, out of line.
 */
#include <Vorlix/private/ifaces/genericinterface.h>

Vorlix::Ifaces::GenericInterface::~GenericInterface() = default;
