/*
 * Builds the device that stands for the whole machine from fixed texts; only the UDI comes from
 * the caller.
 */
#include "computerreader_p.h"

namespace Vorlix::Backends::UDev
{
DeviceData readComputer(const Sysfs &sysfs, const QString &udi)
{
    Q_UNUSED(sysfs);
    DeviceData computer;
    computer.udi = udi;
    computer.product = QStringLiteral("Computer");
    computer.description = computer.product;
    computer.interfaces << Vorlix::DeviceInterface::GenericInterface;
    return computer;
}
}
