/*
 * Defines the camera contract's destructor out of line, once for all backends.
 */
#include <Vorlix/private/ifaces/camera.h>

Vorlix::Ifaces::Camera::~Camera() = default;
