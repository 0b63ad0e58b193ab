/*
 * Implements only construction and destruction of a backend; subclasses provide the device
 * queries.
 */
#include <Vorlix/private/ifaces/devicemanager.h>

namespace Vorlix::Ifaces
{
DeviceManager::DeviceManager(QObject *parent)
    : QObject(parent)
{
}

DeviceManager::~DeviceManager() = default;
}
