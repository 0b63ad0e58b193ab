/*
 * Supplies the answers a backend device gives when it overrides neither parent nor display name.
 */
#include <Vorlix/private/ifaces/device.h>

namespace Vorlix::Ifaces
{
Device::Device(QObject *parent)
    : QObject(parent)
{
}

Device::~Device() = default;

QString Device::parentUdi() const
{
    return QString();
}

QString Device::displayName()
{
    // Pure virtual here, so this yields the backend's own text.
    return description();
}
}
