/*
 * Finds the machine's product and vendor names, asking DMI's system entries first, then its board
 * entries, and the device tree only if no product has turned up. Firmware filler in a DMI value
 * counts as empty, so the next source gets its turn.
 */
#include "readers/computerinfo_p.h"
#include "readers/sysvalue_p.h"

namespace Vorlix::Backends::UDev
{
namespace
{
QString dmi(const Sysfs &sysfs, const char *name)
{
    const QString value = SysValue::toText(
        sysfs.readFile(QLatin1String("/sys/class/dmi/id/") + QLatin1String(name)));
    return ComputerInfo::isPlaceholder(value) ? QString() : value.simplified();
}
}

bool ComputerInfo::isPlaceholder(const QString &text)
{
    static const char *const placeholders[] = {
        "to be filled by o.e.m.",
        "to be filled by oem",
        "system product name",
        "system manufacturer",
        "system name",
        "default string",
        "not applicable",
        "not specified",
        "none",
        "n/a",
        "oem",
        "o.e.m.",
        "invalid",
        "empty",
        "123456789",
        "xxxxxxxxxx",
        "type1productconfigid",
    };
    // Entries in the table must be lower case with single blanks, or they can never match. The
    // whole text is compared: "OEM" is filler, "OEM Server" is a name.
    const QString lower = text.simplified().toLower();
    if (lower.isEmpty()) {
        return true;
    }
    for (const char *p : placeholders) {
        if (lower == QLatin1String(p)) {
            return true;
        }
    }
    return false;
}

ComputerInfo ComputerInfo::read(const Sysfs &sysfs)
{
    ComputerInfo info;
    info.product = dmi(sysfs, "product_name");
    info.vendor = dmi(sysfs, "sys_vendor");
    if (info.product.isEmpty()) {
        info.product = dmi(sysfs, "board_name");
    }
    if (info.vendor.isEmpty()) {
        info.vendor = dmi(sysfs, "board_vendor");
    }
    // A vendor missing beside a DMI product stays empty.
    if (info.product.isEmpty()) {
        // Device-tree strings end in NUL; a compatible list is NUL-separated, maker first:
        // "raspberrypi,4-model-b\0brcm,bcm2711\0".
        const QString base = QStringLiteral("/sys/firmware/devicetree/base/");
        QByteArray model = sysfs.readFile(base + QLatin1String("model"));
        // indexOf() gives -1 without a NUL; the text is then kept whole.
        model.truncate(model.indexOf('\0') < 0 ? model.size() : model.indexOf('\0'));
        info.product = SysValue::toText(model).simplified();
        if (info.vendor.isEmpty() && !info.product.isEmpty()) {
            const QByteArray compatible = sysfs.readFile(base + QLatin1String("compatible"));
            const qsizetype comma = compatible.indexOf(',');
            const qsizetype nul = compatible.indexOf('\0');
            // The comma must lie within the first entry: in the example it is at 11 and the NUL at
            // 21, giving "raspberrypi". For "board\0brcm,bcm2711" the vendor stays empty.
            if (comma > 0 && (nul < 0 || comma < nul)) {
                info.vendor = SysValue::toText(compatible.left(comma));
            }
        }
    }
    return info;
}
}
