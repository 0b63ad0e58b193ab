// mounts: the mounted storage, as findmnt lists it.
#include "cli.h"
#include "jsonwriter.h"
#include "textformat.h"

#include <Vorlix/Block>
#include <Vorlix/Device>
#include <Vorlix/GenericInterface>
#include <Vorlix/NetworkShare>
#include <Vorlix/StorageAccess>
#include <Vorlix/StorageVolume>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMap>
#include <QUrl>

namespace Vorlixctl
{
using Vorlix::Device;
using Vorlix::DeviceInterface;

namespace
{
const QString noHeadingsOption = QStringLiteral("noheadings");

// mountRows() fills this by position from a braced list and all fields are strings, so reordering
// them here alone still compiles but puts values in the wrong columns.
struct MountRow
{
    QString target;
    QString source;
    QString fsType;
    QString options;
    QString udi;
};

// One line of the kernel's mount table.
struct KernelMount
{
    int major = -1;
    int minor = -1;
    QString root;
    QString target;
    QString fsType;
    QString source;
    QString options;
};

// The table writes blanks, tabs, newlines and backslashes in names as octal escapes.
QString unescapeMountField(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // A first digit of at most 3 keeps the value within one byte, as 377 is 255. A backslash
        // with fewer than three characters after it is copied as it stands.
        if (c == '\\' && i + 3 < field.size() && field.at(i + 1) >= '0' && field.at(i + 1) <= '3'
            && field.at(i + 2) >= '0' && field.at(i + 2) <= '7' && field.at(i + 3) >= '0'
            && field.at(i + 3) <= '7') {
            // For the digits 040 this gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
            bytes.append(char((field.at(i + 1) - '0') * 64 + (field.at(i + 2) - '0') * 8
                + (field.at(i + 3) - '0')));
            i += 3;
        } else {
            bytes.append(c);
        }
    }
    return QFile::decodeName(bytes);
}

// The mount options as findmnt shows them: those of the mount, then the file system's own
// that the mount's do not already say.
QString mergedOptions(const QString &mountOptions, const QString &superOptions)
{
    QStringList options = mountOptions.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList more = superOptions.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &option : more) {
        // Whole options are compared: "rw,noatime" with "rw,size=4k" gives "rw,noatime,size=4k",
        // while one key with two different values is kept twice.
        if (!options.contains(option)) {
            options.append(option);
        }
    }
    return options.join(QLatin1Char(','));
}

// /proc/self/mountinfo: ID PARENT MAJOR:MINOR ROOT TARGET OPTIONS [OPTIONAL...] - TYPE
// SOURCE SUPEROPTIONS.
QList<KernelMount> kernelMounts()
{
    QList<KernelMount> mounts;
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly)) {
        return mounts;
    }
    // Files under /proc report a size of zero, so the text is read to its end instead of by size.
    // The final newline leaves an empty last piece, which the field check below drops.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields varies, so type and source are counted from the dash. In
        // "36 35 8:1 / /home rw shared:1 - ext4 /dev/sda1 rw" it is field 7, the type field 8 and
        // the source field 9; without shared:1 it would be field 6, the lowest place accepted.
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 6 || dash < 6 || dash + 2 >= fields.size()) {
            continue;
        }
        KernelMount mount;
        const QList<QByteArray> number = fields.at(2).split(':');
        if (number.size() == 2) {
            mount.major = number.at(0).toInt();
            mount.minor = number.at(1).toInt();
        }
        mount.root = unescapeMountField(fields.at(3));
        mount.target = unescapeMountField(fields.at(4));
        mount.fsType = unescapeMountField(fields.value(dash + 1));
        mount.source = unescapeMountField(fields.value(dash + 2));
        mount.options = mergedOptions(
            unescapeMountField(fields.at(5)), unescapeMountField(fields.value(dash + 3)));
        mounts.append(mount);
    }
    return mounts;
}

bool isSimulated(const Device &device)
{
    return qobject_cast<Vorlix::Backends::Fake::FakeDevice *>(
               Vorlix::BackendAccess::backendDevice(device))
        != nullptr;
}

// How the mount table names a share's source: host:/path for NFS, //host/path for SMB.
QString shareSource(const Vorlix::NetworkShare &share)
{
    const QUrl url = share.url();
    if (!url.isValid() || url.host().isEmpty()) {
        return url.toString();
    }
    if (share.type() == Vorlix::NetworkShare::Nfs) {
        // With host nas, the path /export gives nas:/export and an empty path gives nas:/.
        return url.host() + QLatin1Char(':')
            + (url.path().isEmpty() ? QStringLiteral("/") : url.path());
    }
    return QStringLiteral("//") + url.host() + url.path();
}

QString shareFileSystem(Vorlix::NetworkShare::ShareType type)
{
    switch (type) {
    case Vorlix::NetworkShare::Nfs:
        return QStringLiteral("nfs");
    case Vorlix::NetworkShare::Cifs:
    case Vorlix::NetworkShare::Smb3:
        return QStringLiteral("cifs");
    case Vorlix::NetworkShare::Unknown:
        break;
    }
    return QString();
}

// A simulated device's one mount, from its interfaces; a raw property (source, fstype,
// options, as the live backend gives a share) says what they cannot.
MountRow simulatedRow(Device &device, const Vorlix::StorageAccess &access)
{
    // mountRows() also comes here for a live device that got no line of the kernel's table, so the
    // row then holds what the library itself knows.
    MountRow row;
    row.udi = device.udi();
    row.target = access.filePath();
    const auto *generic = device.as<Vorlix::GenericInterface>();
    auto raw = [generic](const char *key) {
        return generic ? generic->property(QLatin1String(key)).toString() : QString();
    };
    const auto *block = device.as<Vorlix::Block>();
    const auto *share = device.as<Vorlix::NetworkShare>();
    const auto *volume = device.as<Vorlix::StorageVolume>();
    row.source = raw("source");
    // The raw property wins, then the node of a block device, then the name built from a share's
    // URL. A device with none of these gets an empty source.
    if (row.source.isEmpty()) {
        row.source = block ? block->device() : share ? shareSource(*share) : QString();
    }
    row.fsType = raw("fstype");
    if (row.fsType.isEmpty()) {
        row.fsType = volume ? volume->fsType() : share ? shareFileSystem(share->type()) : QString();
    }
    row.options = raw("options");
    return row;
}

// Whether a line of the kernel's table mounts @p device: its device number, else its node
// as the source (btrfs and a few others give a number of their own); a share by its
// mount point.
bool mountsDevice(const KernelMount &mount, const Device &device, const QString &mountPoint)
{
    const auto *block = device.as<Vorlix::Block>();
    if (!block) {
        return mount.target == mountPoint;
    }
    // The last test keeps 0:0 from matching, and also the -1:-1 of a line whose number field could
    // not be split.
    if (mount.major == block->deviceMajor() && mount.minor == block->deviceMinor()
        && (mount.major > 0 || mount.minor > 0)) {
        return true;
    }
    // A source such as tmpfs is a name, not a path, and QFileInfo would look it up in the working
    // directory. An empty node must stop here too: canonicalFilePath() is empty for a path that
    // does not exist, and two empty strings would match.
    if (!mount.source.startsWith(QLatin1Char('/')) || block->device().isEmpty()) {
        return false;
    }
    // The table may name a symbolic link, such as one under /dev/mapper that leads to /dev/dm-0,
    // so the resolved path is tried as well.
    return mount.source == block->device()
        || QFileInfo(mount.source).canonicalFilePath() == block->device();
}

QList<MountRow> mountRows()
{
    QList<MountRow> simulated;
    QMap<int, MountRow> live; // by table line, as findmnt orders them
    // The table is read at the first accessible live device and then shared by the rest, so a run
    // with simulated devices alone does not open it.
    bool tableRead = false;
    QList<KernelMount> table;
    QList<Device> devices = Device::listFromType(DeviceInterface::StorageAccess);
    for (Device &device : devices) {
        const auto *access = device.as<Vorlix::StorageAccess>();
        if (!access || !access->isAccessible()) {
            continue;
        }
        if (isSimulated(device)) {
            simulated.append(simulatedRow(device, *access));
            continue;
        }
        if (!tableRead) {
            table = kernelMounts();
            tableRead = true;
        }
        bool found = false;
        for (int i = 0; i < table.size(); ++i) {
            const KernelMount &mount = table.at(i);
            // The first device to match a line keeps it. The search goes on after a match, because
            // one device can have several mounts.
            if (live.contains(i) || !mountsDevice(mount, device, access->filePath())) {
                continue;
            }
            // A bind mount, or a subvolume, shows the directory of the file system it mounts.
            const QString source = mount.root.isEmpty() || mount.root == QLatin1String("/")
                ? mount.source
                : mount.source + QLatin1Char('[') + mount.root + QLatin1Char(']');
            // With /dev/sda1 as the table's source and /docs as the root, the source shown is
            // /dev/sda1[/docs].
            live.insert(i, { mount.target, source, mount.fsType, mount.options, device.udi() });
            found = true;
        }
        if (!found) {
            // Unmounted since the library looked, or a table this process cannot read.
            simulated.append(simulatedRow(device, *access));
        }
    }
    // values() goes by ascending key, here the table line, whatever order the devices came in.
    // Rows without a table line come first.
    return simulated + live.values();
}

int runMounts(const Invocation &invocation)
{
    const QList<MountRow> rows = mountRows();
    if (invocation.json) {
        JsonWriter writer(out(), invocation.compact);
        writer.beginObject();
        writer.key(QStringLiteral("mounts"));
        writer.beginArray();
        for (const MountRow &row : rows) {
            QJsonObject object;
            object.insert(QLatin1String("target"), row.target);
            object.insert(QLatin1String("source"), row.source);
            object.insert(QLatin1String("fstype"), row.fsType);
            object.insert(QLatin1String("options"), row.options);
            object.insert(QLatin1String("udi"), row.udi);
            writer.value(object);
        }
        writer.endArray();
        writer.endObject();
        writer.finish();
        return Success;
    }
    QList<QStringList> lines;
    // The heading is stored as an ordinary line, so its words count towards the column widths too.
    if (!invocation.style.raw && !invocation.parser.isSet(noHeadingsOption)) {
        lines.append({ QStringLiteral("TARGET"), QStringLiteral("SOURCE"), QStringLiteral("FSTYPE"),
            QStringLiteral("OPTIONS"), QStringLiteral("UDI") });
    }
    for (const MountRow &row : rows) {
        QStringList line { row.target, row.source, row.fsType, row.options, row.udi };
        for (QString &field : line) {
            // This must come before the widths are measured, because escaping can lengthen a
            // field. Raw lines rely on it as well: fields are joined by one space, so a blank left
            // inside a value would look like a separator.
            field = printable(field, invocation.style.raw);
        }
        lines.append(line);
    }
    if (invocation.style.raw) {
        for (const QStringList &line : std::as_const(lines)) {
            out() << line.join(QLatin1Char(' ')) << '\n';
        }
        return Success;
    }
    // One entry per column: a new column needs the heading, the row's field list and this count to
    // change together.
    QList<qsizetype> widths(5, 0);
    for (const QStringList &line : std::as_const(lines)) {
        for (int i = 0; i < line.size(); ++i) {
            widths[i] = qMax(widths[i], line.at(i).size());
        }
    }
    for (const QStringList &line : std::as_const(lines)) {
        QString text;
        for (int i = 0; i < line.size(); ++i) {
            // One more than the widest text leaves at least one blank between columns. The last
            // field is not padded, so short values there bring no trailing blanks.
            text += i + 1 < line.size() ? line.at(i).leftJustified(widths.at(i) + 1) : line.at(i);
        }
        out() << text << '\n';
    }
    return Success;
}

QList<QCommandLineOption> mountsOptions()
{
    return {
        { { QStringLiteral("n"), noHeadingsOption },
            QStringLiteral("Leave out the heading line.") },
        { QStringLiteral("raw"),
            QStringLiteral("Fields separated by one space, blanks in values written as \\x20.") },
    };
}
}

// The usage text names the options by hand, so it has to change along with mountsOptions().
QList<Command> mountCommands()
{
    return { { QStringLiteral("mounts"), QStringLiteral("[-n] [--raw]"),
        QStringLiteral("List the mounted storage as findmnt does: mount point, source, file "
                       "system and options, with the device's UDI."),
        QStringLiteral("One line per mount of a device the library knows (disks, partitions, "
                       "discs, network shares). On the live machine every mount of the device "
                       "in the kernel's table is listed, bind mounts and subvolumes with the "
                       "directory they show (SOURCE[/dir]); on a machine file each mounted "
                       "storage access once, with the raw properties source, fstype and options "
                       "where the device has them."),
        true, 0, 0, mountsOptions, runMounts } };
}
}
