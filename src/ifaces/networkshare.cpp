/*
 * Holds the destructor of a contract whose own getters are pure virtual.
 */
#include <Vorlix/private/ifaces/networkshare.h>

Vorlix::Ifaces::NetworkShare::~NetworkShare() = default;
