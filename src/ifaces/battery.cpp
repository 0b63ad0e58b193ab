/*
 * Anchors the battery contract's vtable in the library through an out-of-line destructor.
 */
#include <Vorlix/private/ifaces/battery.h>

Vorlix::Ifaces::Battery::~Battery() = default;
