#ifndef VORLIX_UDEV_COMPUTERINFO_P_H
#define VORLIX_UDEV_COMPUTERINFO_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "readers/sysfs_p.h"

#include <QString>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// The machine as its firmware names it: DMI on PCs, the device tree on boards.
struct VORLIX_EXPORT ComputerInfo
{
    QString vendor;
    QString product;

    /// DMI's product_name and sys_vendor (board_name and board_vendor where the firmware
    /// left the system fields as placeholders), else the device tree's model and the maker
    /// in its first compatible string.
    static ComputerInfo read(const Sysfs &sysfs);
    /// Whether a DMI text is one of the firmware's placeholders ("To Be Filled By O.E.M.").
    static bool isPlaceholder(const QString &text);
};
}
}
}

#endif
