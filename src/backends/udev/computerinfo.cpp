/*
 * Works out a product and a vendor name for the computer from files below sysRoot. Each DMI string
 * passes through isPlaceholder(), so filler text counts as missing and read() moves on from the
 * system's names to the board's, then to the device tree if the product is still unknown. A name
 * that no source gives stays empty.
 */
#include "computerinfo_p.h"
#include "safefile_p.h"

namespace Vorlix::Backends::UDev
{
namespace
{
QString dmi(const QString &sysRoot, const char *name)
{
    const QString value = SafeFile::toText(
        SafeFile::readValue(sysRoot + QLatin1String("/class/dmi/id/") + QLatin1String(name)));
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
    // The whole text has to match, whatever its case or surplus spaces: "Default  String" is
    // filler, "OEM Server" is a real name.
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

ComputerInfo ComputerInfo::read(const QString &sysRoot)
{
    ComputerInfo info;
    info.product = dmi(sysRoot, "product_name");
    info.vendor = dmi(sysRoot, "sys_vendor");
    if (info.product.isEmpty()) {
        info.product = dmi(sysRoot, "board_name");
    }
    if (info.vendor.isEmpty()) {
        info.vendor = dmi(sysRoot, "board_vendor");
    }
    if (info.product.isEmpty()) {
        // Device-tree strings end in NUL; a compatible list is NUL-separated, maker first:
        // "raspberrypi,4-model-b\0brcm,bcm2711\0".
        const QString base = sysRoot + QLatin1String("/firmware/devicetree/base/");
        QByteArray model = SafeFile::read(base + QLatin1String("model"));
        model.truncate(model.indexOf('\0') < 0 ? model.size() : model.indexOf('\0'));
        info.product = SafeFile::toText(model).simplified();
        if (info.vendor.isEmpty() && !info.product.isEmpty()) {
            const QByteArray compatible = SafeFile::read(base + QLatin1String("compatible"));
            const qsizetype comma = compatible.indexOf(',');
            const qsizetype nul = compatible.indexOf('\0');
            // In the list above the comma is at 11 and the first NUL at 21, which gives
            // "raspberrypi". A comma after the first NUL belongs to a later entry and is not used.
            if (comma > 0 && (nul < 0 || comma < nul)) {
                info.vendor = SafeFile::toText(compatible.left(comma));
            }
        }
    }
    return info;
}
}
