#include "backends/deviceicons_p.h"

namespace Vorlix::Backends
{
namespace
{
struct IconRow
{
    DeviceInterface::Type type;
    const char *icon;
    bool extended;
};

// The first row a device offers decides: an optical drive is a storage drive and a block
// device as well, a disc a volume.
constexpr IconRow iconRows[] = {
    { DeviceInterface::OpticalDrive, "cdrom-unmount", false },
    { DeviceInterface::OpticalDisc, "media-optical", true },
    { DeviceInterface::PortableMediaPlayer, "ipod-unmount", false },
    { DeviceInterface::Camera, "camera-unmount", false },
    { DeviceInterface::Processor, "cpu", false },
    { DeviceInterface::Battery, "battery", true },
    { DeviceInterface::NetworkShare, "folder-remote", true },
    { DeviceInterface::StorageDrive, "hdd-unmount", false },
    { DeviceInterface::StorageVolume, "drive-harddisk", true },
    { DeviceInterface::Block, "blockdevice", false },
};
}

QString deviceIcon(
    bool hasParent, const std::function<bool(DeviceInterface::Type)> &offers, IconNames names)
{
    if (!hasParent) {
        return QStringLiteral("system");
    }
    for (const IconRow &row : iconRows) {
        if ((names == IconNames::Extended || !row.extended) && offers(row.type)) {
            return QLatin1String(row.icon);
        }
    }
    return QStringLiteral("hwinfo");
}
}
