/*
 * Fills the root device's record from the firmware's names; without a product name, product and
 * description both become "Computer", and the one interface offered is the generic one.
 */
#include "readers/computerreader_p.h"

#include "readers/computerinfo_p.h"

namespace Vorlix::Backends::UDev
{
DeviceData readComputer(const Sysfs &sysfs, const QString &udi)
{
    const ComputerInfo info = ComputerInfo::read(sysfs);
    DeviceData computer;
    computer.udi = udi;
    computer.vendor = info.vendor;
    computer.product = info.product.isEmpty() ? QStringLiteral("Computer") : info.product;
    computer.description = computer.product;
    computer.interfaces << Vorlix::DeviceInterface::GenericInterface;
    return computer;
}
}
