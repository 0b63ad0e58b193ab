/*
 * Holds only the destructor; protocol and driver lookups are pure virtual.
 */
#include <Vorlix/private/ifaces/portablemediaplayer.h>

Vorlix::Ifaces::PortableMediaPlayer::~PortableMediaPlayer() = default;
