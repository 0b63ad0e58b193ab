#include "readers/blockreader_p.h"

#include "readers/sysvalue_p.h"
#include "readers/udevmappings_p.h"

#include <climits>

#include <utility>

// Optical drives and the disc in them.
namespace Vorlix::Backends::UDev
{
using Type = Vorlix::DeviceInterface::Type;

QMap<QString, QString> BlockReader::cdromInfo(const QString &name) const
{
    // The kernel's own table: one "key:\tvalue\tvalue" line per ability, a column per drive.
    // Each field is a word of its own: one that is not text matches nothing and spoils no
    // other.
    QMap<QString, QString> result;
    const QByteArray info = m_sysfs.readFile(QStringLiteral("/proc/sys/dev/cdrom/info"));
    int column = -1;
    for (const QByteArray &line : info.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) {
            continue;
        }
        const QString key = SysValue::toStrictText(line.left(colon));
        QStringList values;
        for (const QByteArray &field : line.mid(colon + 1).split('\t')) {
            if (!field.isEmpty()) {
                values.append(SysValue::toStrictText(field, SysValue::Ends::Kept));
            }
        }
        if (key == QLatin1String("drive name")) {
            column = int(values.indexOf(name));
        } else if (column >= 0 && column < values.size() && !key.isNull()
            && !values.at(column).isNull()) {
            result.insert(key, values.at(column).trimmed());
        }
    }
    return result;
}

void BlockReader::readOptical(const Kernel &k, DeviceData &drive, QList<DeviceData> &out) const
{
    using M = Vorlix::OpticalDrive;
    drive.interfaces << Type::OpticalDrive;
    drive.drive.type = Vorlix::StorageDrive::CdromDrive;
    static const char *const capabilities[] = {
        "CD_R",
        "CD_RW",
        "DVD",
        "DVD_R",
        "DVD_RW",
        "DVD_RAM",
        "DVD_PLUS_R",
        "DVD_PLUS_RW",
        "DVD_PLUS_R_DL",
        "DVD_PLUS_RW_DL",
        "BD",
        "BD_R",
        "BD_RE",
        "HDDVD",
        "HDDVD_R",
        "HDDVD_RW",
    };
    for (const char *capability : capabilities) {
        if (k.props.value(QLatin1String("ID_CDROM_") + QLatin1String(capability))
            == QLatin1String("1")) {
            drive.optical.media |= Mapping::medium(QLatin1String(capability));
        }
    }
    const QMap<QString, QString> info = cdromInfo(k.name);
    static const std::pair<const char *, M::MediumType> abilities[] = {
        { "Can write CD-R", M::Cdr },
        { "Can write CD-RW", M::Cdrw },
        { "Can read DVD", M::Dvd },
        { "Can write DVD-R", M::Dvdr },
        { "Can write DVD-RAM", M::Dvdram },
    };
    for (const auto &ability : abilities) {
        if (info.value(QLatin1String(ability.first)) == QLatin1String("1")) {
            drive.optical.media |= ability.second;
        }
    }
    // In multiples of the audio CD rate, as drives are sold.
    drive.optical.readSpeed
        = int(SysValue::toNumber(info.value(QStringLiteral("drive speed")), nullptr, 0, INT_MAX));

    // udev's probe of the drive says whether a medium is in it; without udev the kernel's
    // size does, apart from the placeholder it gives an empty drive (0x1fffff sectors of
    // 2048 bytes, in 512-byte units, or of 512 bytes on old kernels).
    bool hasMedium = false;
    if (k.props.contains(QStringLiteral("ID_CDROM"))) {
        hasMedium = k.flag("ID_CDROM_MEDIA");
    } else {
        const qulonglong sectors = k.size / 512;
        hasMedium = sectors > 0 && sectors != 0x1fffff && sectors != 0x1fffffULL * 4;
    }
    drive.drive.hasMedium = hasMedium;
    if (!hasMedium) {
        return;
    }

    DeviceData disc;
    disc.udi = discUdiFor(k.name);
    disc.parentUdi = drive.udi;
    disc.interfaces << Type::Block << Type::StorageVolume << Type::OpticalDisc;
    disc.volume = readContent(k, true);
    disc.volume.size = k.size;
    DiscData &d = disc.disc;
    d.capacity = k.size;
    static const QString mediaPrefix = QStringLiteral("ID_CDROM_MEDIA_");
    for (auto it = k.props.cbegin(); it != k.props.cend(); ++it) {
        if (!it.key().startsWith(mediaPrefix) || it.value() != QLatin1String("1")) {
            continue;
        }
        const QString profile = it.key().mid(mediaPrefix.size());
        const auto type = Mapping::discType(profile);
        if (type != Vorlix::OpticalDisc::UnknownDiscType) {
            d.type = type;
            d.rewritable = Mapping::isRewritableProfile(profile);
        }
    }
    const QString state = k.prop("ID_CDROM_MEDIA_STATE");
    d.blank = state == QLatin1String("blank");
    d.appendable = state == QLatin1String("appendable") || d.blank;
    if (SysValue::toNumber(k.prop("ID_CDROM_MEDIA_TRACK_COUNT_AUDIO"), nullptr, 0, INT_MAX) > 0) {
        d.content |= Vorlix::OpticalDisc::Audio;
    }
    if (SysValue::toNumber(k.prop("ID_CDROM_MEDIA_TRACK_COUNT_DATA"), nullptr, 0, INT_MAX) > 0
        || disc.volume.usage == Vorlix::StorageVolume::FileSystem) {
        d.content |= Vorlix::OpticalDisc::Data;
    }
    if (d.blank) {
        disc.volume.usage = Vorlix::StorageVolume::Unused;
    } else if (disc.volume.usage == Vorlix::StorageVolume::Unused) {
        // An audio CD holds no file system, but it is not empty either.
        disc.volume.usage = Vorlix::StorageVolume::Other;
    }
    disc.product = disc.volume.label;
    if (disc.product.isEmpty()) {
        disc.product = d.blank                        ? QStringLiteral("Blank Disc")
            : d.content == Vorlix::OpticalDisc::Audio ? QStringLiteral("Audio CD")
                                                      : QStringLiteral("Disc");
    }
    finish(disc, k);
    if (disc.volume.usage == Vorlix::StorageVolume::FileSystem) {
        disc.interfaces << Type::StorageAccess;
    }
    out.append(disc);
}
}
