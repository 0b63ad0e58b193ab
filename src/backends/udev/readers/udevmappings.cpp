/*
 * Turns words from udev, the kernel and mounts into Vorlix enum values, and escaped names and
 * mount sources into text and URLs. The two bus functions test their word in turn and report
 * through a flag whether it decided anything; medium, disc, usage and share types go through a
 * static table and a fallback given to lookup(). shareUrl() builds on shareType() to choose how a
 * source is parsed, and decodeUdev() on hexDigit(). Nothing is kept between calls but constant
 * tables and compiled expressions, so the functions need no order.
 */
#include "readers/udevmappings_p.h"

#include "readers/lookup_p.h"
#include "readers/sysvalue_p.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <utility>

namespace Vorlix::Backends::UDev::Mapping
{
// Writes known on every path, so the pointer must not be null. The sata flag matters for "ata"
// alone: "ata" with sata false gives Ide, while "usb" ignores it.
Vorlix::StorageDrive::Bus busFromIdBus(const QString &idBus, bool sata, bool *known)
{
    using Bus = Vorlix::StorageDrive::Bus;
    *known = true;
    if (idBus == QLatin1String("ata")) {
        // libata serves parallel and serial ATA alike; only the identify data tells them apart.
        return sata ? Bus::Sata : Bus::Ide;
    }
    if (idBus == QLatin1String("usb")) {
        return Bus::Usb;
    }
    if (idBus == QLatin1String("ieee1394")) {
        return Bus::Ieee1394;
    }
    if (idBus == QLatin1String("ide")) {
        return Bus::Ide;
    }
    // "scsi" is given to every disk behind a SCSI host, SATA ones on some releases too:
    // the caller asks the host adapter first.
    *known = false;
    // Callers must test known before using this value: Platform is returned here for "scsi", an
    // empty word and any other unmatched one.
    return Bus::Platform;
}

Vorlix::StorageDrive::Bus busFromHostDriver(const QString &driver, bool *known)
{
    using Bus = Vorlix::StorageDrive::Bus;
    *known = true;
    // Drivers match by full name or by family prefix, so "sata_nv" needs no entry of its own while
    // "ahci" must match whole.
    if (driver == QLatin1String("ahci") || driver.startsWith(QLatin1String("sata_"))
        || driver == QLatin1String("mv_sas") || driver == QLatin1String("acard-ahci")) {
        return Bus::Sata;
    }
    // ata_piix and ata_generic drive the legacy IDE interface (of PIIX boards and of
    // virtual machines); pata_* are the parallel ATA drivers.
    if (driver.startsWith(QLatin1String("pata_")) || driver == QLatin1String("ata_piix")
        || driver == QLatin1String("ata_generic") || driver == QLatin1String("piix")
        || driver.startsWith(QLatin1String("ide"))) {
        return Bus::Ide;
    }
    *known = false;
    // As in busFromIdBus(), the bus returned with known false is no finding about the device.
    return Bus::Scsi;
}

Vorlix::OpticalDrive::MediumType medium(const QString &capability)
{
    using M = Vorlix::OpticalDrive;
    static const std::pair<const char *, M::MediumType> table[] = {
        { "CD_R", M::Cdr },
        { "CD_RW", M::Cdrw },
        { "DVD", M::Dvd },
        { "DVD_R", M::Dvdr },
        { "DVD_RW", M::Dvdrw },
        { "DVD_RAM", M::Dvdram },
        { "DVD_PLUS_R", M::Dvdplusr },
        { "DVD_PLUS_RW", M::Dvdplusrw },
        { "DVD_PLUS_R_DL", M::Dvdplusdl },
        { "DVD_PLUS_RW_DL", M::Dvdplusdlrw },
        { "BD", M::Bd },
        { "BD_R", M::Bdr },
        { "BD_RE", M::Bdre },
        { "HDDVD", M::HdDvd },
        { "HDDVD_R", M::HdDvdr },
        { "HDDVD_RW", M::HdDvdrw },
    };
    return lookup(capability, table, M::UnknownMediumType);
}

Vorlix::OpticalDisc::DiscType discType(const QString &profile)
{
    using D = Vorlix::OpticalDisc;
    // Several profiles share one disc type: the sequential and restricted-overwrite forms of
    // DVD_RW both become DvdRewritable, and the BD_R recording modes BluRayRecordable.
    static const std::pair<const char *, D::DiscType> table[] = {
        { "CD", D::CdRom },
        { "CD_R", D::CdRecordable },
        { "CD_RW", D::CdRewritable },
        { "DVD", D::DvdRom },
        { "DVD_RAM", D::DvdRam },
        { "DVD_R", D::DvdRecordable },
        { "DVD_RW", D::DvdRewritable },
        { "DVD_RW_RO", D::DvdRewritable },
        { "DVD_RW_SEQ", D::DvdRewritable },
        { "DVD_PLUS_R", D::DvdPlusRecordable },
        { "DVD_PLUS_RW", D::DvdPlusRewritable },
        { "DVD_PLUS_R_DL", D::DvdPlusRecordableDuallayer },
        { "DVD_PLUS_RW_DL", D::DvdPlusRewritableDuallayer },
        { "BD", D::BluRayRom },
        { "BD_R", D::BluRayRecordable },
        { "BD_R_SRM", D::BluRayRecordable },
        { "BD_R_RRM", D::BluRayRecordable },
        { "BD_RE", D::BluRayRewritable },
        { "HDDVD", D::HdDvdRom },
        { "HDDVD_R", D::HdDvdRecordable },
        { "HDDVD_RW", D::HdDvdRewritable },
    };
    return lookup(profile, table, D::UnknownDiscType);
}

bool isRewritableProfile(const QString &profile)
{
    // These are the profiles that discType() maps to a rewritable type or to DvdRam. A rewritable
    // profile added to that table needs an entry here too, or it is reported as not rewritable.
    static const char *const rewritable[] = {
        "CD_RW",
        "DVD_RAM",
        "DVD_RW",
        "DVD_RW_RO",
        "DVD_RW_SEQ",
        "DVD_PLUS_RW",
        "DVD_PLUS_RW_DL",
        "BD_RE",
        "HDDVD_RW",
    };
    return std::any_of(std::begin(rewritable), std::end(rewritable),
        [&](const char *name) { return profile == QLatin1String(name); });
}

Vorlix::StorageVolume::UsageType volumeUsage(const QString &usage)
{
    using V = Vorlix::StorageVolume;
    static const std::pair<const char *, V::UsageType> table[] = {
        { "filesystem", V::FileSystem },
        { "raid", V::Raid },
        { "crypto", V::Encrypted },
        { "other", V::Other },
    };
    // No word at all means an unused volume, while a word the table lacks still shows that
    // something is there, hence Other.
    return lookup(usage, table, usage.isEmpty() ? V::Unused : V::Other);
}

Vorlix::NetworkShare::ShareType shareType(const QString &fsType)
{
    using S = Vorlix::NetworkShare;
    static const std::pair<const char *, S::ShareType> table[] = {
        { "nfs", S::Nfs },
        { "nfs4", S::Nfs },
        { "cifs", S::Cifs },
        { "smb3", S::Smb3 },
    };
    return lookup(fsType, table, S::Unknown);
}

// Splits the source into host and path by the rules of its share type, then builds the URL in one
// place. For "nfs4" and "[fe80::1]:/srv" the host is "[fe80::1]" and the path "/srv"; "server:srv"
// has no slash after the colon and gives an invalid URL.
QUrl shareUrl(const QString &fsType, const QString &source)
{
    const Vorlix::NetworkShare::ShareType type = shareType(fsType);
    QString host;
    QString path;
    QUrl url;
    if (type == Vorlix::NetworkShare::Nfs) {
        // host:/export, an IPv6 host in brackets
        static const QRegularExpression re(QStringLiteral("^(\\[[^\\]]+\\]|[^:/\\[]+):(/.*)?$"));
        const QRegularExpressionMatch match = re.match(source);
        if (!match.hasMatch()) {
            return QUrl();
        }
        host = match.captured(1);
        path = match.captured(2);
        url.setScheme(QStringLiteral("nfs"));
    } else if (type != Vorlix::NetworkShare::Unknown) {
        // //server/share, which mount.cifs also accepts with backslashes
        QString unc = source;
        unc.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!unc.startsWith(QLatin1String("//"))) {
            return QUrl();
        }
        // The search starts behind the two leading slashes. In "//server/share" it finds index 8,
        // so the host is the 6 characters from index 2 and the path is "/share". Without a further
        // slash the whole rest is the host.
        const qsizetype slash = unc.indexOf(QLatin1Char('/'), 2);
        host = unc.mid(2, slash < 0 ? -1 : slash - 2);
        path = slash < 0 ? QString() : unc.mid(slash);
        url.setScheme(QStringLiteral("smb"));
    } else {
        return QUrl();
    }
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
    }
    // A source such as "///share" passes the prefix test but leaves no host between the slashes.
    if (host.isEmpty()) {
        return QUrl();
    }
    // DecodedMode takes a percent sign literally: a directory really named "a%20b" keeps that name
    // instead of turning into "a b".
    url.setHost(host, QUrl::DecodedMode);
    url.setPath(path.isEmpty() ? QStringLiteral("/") : path, QUrl::DecodedMode);
    // QUrl may still refuse the host's characters, which shows only after it has been set.
    if (!url.isValid() || url.host().isEmpty()) {
        return QUrl();
    }
    return url;
}

static int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
        // Setting bit 0x20 turns an ASCII capital into its small letter, so 'B' becomes 'b' and
        // gives 11.
        return (c | 0x20) - 'a' + 10;
    }
    return -1;
}

// Collects raw bytes first and converts them to text once at the end, because one character may
// span several escapes: "\xc3\xa9" is a single é in UTF-8.
QString decodeUdev(const QString &text)
{
    const QByteArray in = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        // udev writes exactly two hex digits; "\x-1" or "\x 1" is no escape.
        if (in.at(i) == '\\' && i + 3 < in.size() && in.at(i + 1) == 'x') {
            const int high = hexDigit(in.at(i + 2));
            const int low = hexDigit(in.at(i + 3));
            // Both digits must be valid before they are combined, as hexDigit() gives -1
            // otherwise. "\x00" is not decoded either: its four characters are copied as they
            // stand.
            if (high >= 0 && low >= 0 && (high | low) != 0) {
                bytes.append(char(high * 16 + low));
                // Skips three of the escape's four characters; the loop's own increment takes the
                // fourth.
                i += 3;
                continue;
            }
        }
        bytes.append(in.at(i));
    }
    // What udev escapes is what is not safe as it stands: bytes that are not UTF-8 (a label
    // in a legacy code page), control characters, blanks. The bytes are a name: blanks stay,
    // and control characters, a NUL among them, never reach a label.
    return SysValue::toText(bytes, SysValue::Ends::Kept);
}

bool isMemoryDisk(const QString &name)
{
    // The number is required and the match covers the whole name: "ram0" and "zram1" match, "ram"
    // and "ramdisk" do not.
    static const QRegularExpression re(QStringLiteral("^(ram|zram)\\d+$"));
    return re.match(name).hasMatch();
}
}
