/*
 * Translates words found in kernel, udev, libblkid and mount data into the vocabulary of the
 * machine file. The functions keep no state between calls beyond constant tables and compiled
 * patterns, so they can be called in any order. Several are only a table handed to lookup(), an
 * exact, case-sensitive search that answers an empty string for an unlisted word. Paths, model
 * names and share sources are taken apart with patterns or string cuts instead, and shareUrl()
 * relies on shareType() to choose how it parses a source.
 */
#include "recordmappings_p.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace Vorlix
{
namespace Record
{
namespace Mapping
{
template<std::size_t N>
static QString lookup(const QString &text, const std::pair<const char *, const char *> (&table)[N])
{
    for (const auto &entry : table) {
        if (text == QLatin1String(entry.first)) {
            return QLatin1String(entry.second);
        }
    }
    return QString();
}

QString bus(const QString &devicePath)
{
    // Each directory of the path is tested by itself, so usb2 counts but the port name 2-1 does
    // not. Position plays no part; the order of the tests below decides. A path with usb2 and
    // host6 answers usb, and one with ata1 and host0 answers sata, because scsi is tried after
    // them.
    const QStringList parts = devicePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    auto any = [&](const char *pattern) {
        const QRegularExpression re { QLatin1String(pattern) };
        return std::any_of(parts.begin(), parts.end(),
            [&](const QString &part) { return re.match(part).hasMatch(); });
    };
    // Outermost transport first: a USB or FireWire disk also sits behind a SCSI host.
    if (any("^usb\\d+$")) {
        return QStringLiteral("usb");
    }
    if (any("^fw\\d+$") || any("^firewire") || any("^ieee1394")) {
        return QStringLiteral("ieee1394");
    }
    if (any("^ata\\d+$")) {
        return QStringLiteral("sata");
    }
    if (any("^ide\\d+$")) {
        return QStringLiteral("ide");
    }
    if (any("^host\\d+$")) {
        return QStringLiteral("scsi");
    }
    // The answer when no transport directory is found, so this function never returns an empty
    // string.
    return QStringLiteral("platform");
}

QStringList instructionSets(const QStringList &flags)
{
    static const std::pair<const char *, const char *> table[] = {
        { "mmx", "mmx" },
        { "sse", "sse" },
        { "sse2", "sse2" },
        { "pni", "sse3" },
        { "sse4_1", "sse4" },
        { "3dnow", "3dnow" },
        { "altivec", "altivec" },
    };
    // The result follows the order of the table, not that of the flags, and skips flags without an
    // entry. Linux reports SSE3 as pni, so the flags "pni sse" yield sse, then sse3.
    QStringList result;
    for (const auto &entry : table) {
        if (flags.contains(QLatin1String(entry.first))) {
            result.append(QLatin1String(entry.second));
        }
    }
    return result;
}

int ratedSpeed(const QString &modelName)
{
    static const QRegularExpression re(QStringLiteral("@\\s*(\\d+(?:\\.\\d+)?)\\s*([GM])Hz"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = re.match(modelName);
    if (!match.hasMatch()) {
        return 0;
    }
    const double value = match.captured(1).toDouble();
    const bool giga = match.captured(2).compare(QLatin1String("G"), Qt::CaseInsensitive) == 0;
    // Adding 0.5 before the cut to int rounds to the nearest MHz, so a product that lands just
    // under a whole number does not come out one too low: "@ 2.40GHz" gives 2400.5 and then 2400.
    return int(giga ? value * 1000 + 0.5 : value + 0.5);
}

int batteryTechnology(const QString &technology)
{
    static const std::pair<const char *, int> table[] = {
        { "Li-ion", 1 },
        { "Li-poly", 2 },
        { "LiFe", 3 },
        { "NiCd", 5 },
        { "NiMH", 6 },
    };
    for (const auto &entry : table) {
        if (technology == QLatin1String(entry.first)) {
            return entry.second;
        }
    }
    return 0;
}

QString chargeState(const QString &status)
{
    static const std::pair<const char *, const char *> table[] = {
        { "Charging", "charging" },
        { "Discharging", "discharging" },
        { "Full", "fullyCharged" },
        { "Not charging", "noCharge" },
    };
    return lookup(status, table);
}

QString shareType(const QString &fsType)
{
    static const std::pair<const char *, const char *> table[] = {
        { "nfs", "nfs" },
        { "nfs4", "nfs" },
        { "cifs", "cifs" },
        { "smb3", "smb3" },
    };
    return lookup(fsType, table);
}

QString shareUrl(const QString &fsType, const QString &source)
{
    const QString type = shareType(fsType);
    QString host;
    QString path;
    QUrl url;
    if (type == QLatin1String("nfs")) {
        // host:/export, with an IPv6 host in brackets
        static const QRegularExpression re(QStringLiteral("^(\\[[^\\]]+\\]|[^:/]+):(/.*)?$"));
        const QRegularExpressionMatch match = re.match(source);
        if (!match.hasMatch()) {
            return QString();
        }
        host = match.captured(1);
        path = match.captured(2);
        url.setScheme(QStringLiteral("nfs"));
    } else if (!type.isEmpty()) {
        QString unc = source;
        unc.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!unc.startsWith(QLatin1String("//"))) {
            return QString();
        }
        // The search starts behind the two leading slashes: for //nas/media it finds 5, so the
        // host is the 3 characters from 2 on and the path is /media. Without a further slash the
        // rest is the host, and the path becomes / below.
        const qsizetype slash = unc.indexOf(QLatin1Char('/'), 2);
        host = unc.mid(2, slash < 0 ? -1 : slash - 2);
        path = slash < 0 ? QString() : unc.mid(slash);
        url.setScheme(QStringLiteral("smb"));
    } else {
        return QString();
    }
    // An IPv6 host loses its brackets here; QUrl writes them again itself.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
    }
    if (host.isEmpty()) {
        return QString();
    }
    // DecodedMode takes percent signs literally, since the source of a mount is not URL-encoded: a
    // folder named 50% comes out as 50%25.
    url.setHost(host, QUrl::DecodedMode);
    url.setPath(path.isEmpty() ? QStringLiteral("/") : path, QUrl::DecodedMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return QString();
    }
    return url.toString(QUrl::FullyEncoded);
}

QString volumeUsage(const QString &blkidUsage)
{
    static const std::pair<const char *, const char *> table[] = {
        { "filesystem", "filesystem" },
        { "raid", "raid" },
        { "crypto", "encrypted" },
        { "other", "other" },
    };
    return lookup(blkidUsage, table);
}

QString decodeUdev(const QString &text)
{
    // Works on bytes because one character can take several escapes: \xc3\xa9 must be joined
    // before it decodes as UTF-8 to a single letter.
    QByteArray bytes;
    const QByteArray in = text.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        // An escape takes four bytes from i on; one that is cut short is copied unchanged.
        if (in.at(i) == '\\' && i + 3 < in.size() && in.at(i + 1) == 'x') {
            bool ok = false;
            const int value = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(char(value));
                i += 3;
                continue;
            }
        }
        bytes.append(in.at(i));
    }
    return QString::fromUtf8(bytes);
}

QString medium(const QString &capability)
{
    static const std::pair<const char *, const char *> table[] = {
        { "CD_R", "cdr" },
        { "CD_RW", "cdrw" },
        { "DVD", "dvd" },
        { "DVD_R", "dvdr" },
        { "DVD_RW", "dvdrw" },
        { "DVD_RAM", "dvdram" },
        { "DVD_PLUS_R", "dvdplusr" },
        { "DVD_PLUS_RW", "dvdplusrw" },
        { "DVD_PLUS_R_DL", "dvdplusrdl" },
        { "DVD_PLUS_RW_DL", "dvdplusrwdl" },
        { "BD", "bd" },
        { "BD_R", "bdr" },
        { "BD_RE", "bdre" },
        { "HDDVD", "hddvd" },
        { "HDDVD_R", "hddvdr" },
        { "HDDVD_RW", "hddvdrw" },
    };
    return lookup(capability, table);
}

QString discType(const QString &profile)
{
    // The words differ from those of medium() for the same udev name: DVD_PLUS_RW is dvd_plus_rw
    // here and dvdplusrw there, and plain CD or DVD gets _rom, so the two tables are not
    // interchangeable.
    static const std::pair<const char *, const char *> table[] = {
        { "CD", "cd_rom" },
        { "CD_R", "cd_r" },
        { "CD_RW", "cd_rw" },
        { "DVD", "dvd_rom" },
        { "DVD_RAM", "dvd_ram" },
        { "DVD_R", "dvd_r" },
        { "DVD_RW", "dvd_rw" },
        { "DVD_PLUS_R", "dvd_plus_r" },
        { "DVD_PLUS_RW", "dvd_plus_rw" },
        { "DVD_PLUS_R_DL", "dvd_plus_r_dl" },
        { "DVD_PLUS_RW_DL", "dvd_plus_rw_dl" },
        { "BD", "bd_rom" },
        { "BD_R", "bd_r" },
        { "BD_RE", "bd_re" },
        { "HDDVD", "hddvd_rom" },
        { "HDDVD_R", "hddvd_r" },
        { "HDDVD_RW", "hddvd_rw" },
    };
    return lookup(profile, table);
}

bool isRewritableProfile(const QString &profile)
{
    // Each name here also has an entry in discType(); a new rewritable profile belongs in both.
    static const char *const rewritable[] = {
        "CD_RW",
        "DVD_RAM",
        "DVD_RW",
        "DVD_PLUS_RW",
        "DVD_PLUS_RW_DL",
        "BD_RE",
        "HDDVD_RW",
    };
    return std::any_of(std::begin(rewritable), std::end(rewritable),
        [&](const char *name) { return profile == QLatin1String(name); });
}

bool isVirtualMemoryDisk(const QString &name)
{
    // The anchors demand the whole name: loop0 and zram1 match, the partition loop0p1 does not.
    static const QRegularExpression re(QStringLiteral("^(loop|ram|zram)\\d+$"));
    return re.match(name).hasMatch();
}
}
}
}
