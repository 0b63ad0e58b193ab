#include "readers/sysfs_p.h"

#include "readers/sysvalue_p.h"

#include <QDir>
#include <QFile>

#include <climits>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorlix::Backends::UDev
{
Sysfs::Sysfs(const QString &root)
{
    if (!root.isEmpty()) {
        m_root = QDir::cleanPath(QDir(root).absolutePath());
        if (m_root == QLatin1String("/")) {
            m_root.clear();
        }
    }
}

QByteArray Sysfs::path(const QString &absolute) const
{
    return QFile::encodeName(m_root + absolute);
}

QByteArray Sysfs::readFile(const QString &absolute, qsizetype cap) const
{
    const QByteArray name = path(absolute);
    struct stat st;
    // Checked before the open: opening a FIFO for reading waits for a writer, and under a
    // test preload even a non-blocking open of one can hold up every other open.
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return QByteArray();
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return QByteArray();
    }
    QByteArray content("", 0);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QByteArray();
    }
    // sysfs reports a size that is not the length of an attribute: read until the end, or
    // one byte past the cap to know the file is longer.
    char buffer[4096];
    while (content.size() <= cap) {
        const ssize_t n
            = ::read(fd, buffer, size_t(qMin<qsizetype>(sizeof buffer, cap + 1 - content.size())));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // A device that went away, or an attribute the driver refuses to give.
            ::close(fd);
            return QByteArray();
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, n);
    }
    ::close(fd);
    // A prefix of a longer file would be a value the file does not hold.
    return content.size() > cap ? QByteArray() : content;
}

QString Sysfs::readText(const QString &absolute) const
{
    const QByteArray bytes = readFile(absolute);
    return bytes.isNull() ? QString() : SysValue::toStrictText(bytes);
}

qlonglong Sysfs::readNumber(const QString &absolute, bool *ok) const
{
    return SysValue::toNumber(readText(absolute), ok);
}

// The kernel and udev write text: a line holding a NUL or bytes that are not UTF-8 is
// garbage, not a value holding them. A value keeps its blanks, as udev and the kernel keep
// them.
static void insertKeyValue(
    QMap<QString, QString> &map, const QByteArray &keyBytes, const QByteArray &valueBytes)
{
    if (keyBytes.contains('\0') || valueBytes.contains('\0')) {
        return;
    }
    const QString key = SysValue::toStrictText(keyBytes, SysValue::Ends::Kept);
    const QString value = SysValue::toStrictText(valueBytes, SysValue::Ends::Kept);
    // A key of a byte-order mark alone decodes to nothing: no name, no property.
    if (!key.isEmpty() && !value.isNull()) {
        map.insert(key, value);
    }
}

QMap<QString, QString> Sysfs::readKeyValues(const QString &absolute) const
{
    QMap<QString, QString> result;
    const QByteArray bytes = readFile(absolute);
    for (const QByteArray &line : bytes.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0) {
            insertKeyValue(result, line.left(equals), line.mid(equals + 1));
        }
    }
    return result;
}

bool Sysfs::exists(const QString &absolute) const
{
    struct stat st;
    return ::lstat(path(absolute).constData(), &st) == 0;
}

bool Sysfs::isDirectory(const QString &absolute) const
{
    struct stat st;
    return ::stat(path(absolute).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Sysfs::isRegularFile(const QString &absolute) const
{
    struct stat st;
    return ::stat(path(absolute).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

static QStringList listDirectory(const QByteArray &dirName, bool regularOnly)
{
    QStringList result;
    DIR *dir = ::opendir(dirName.constData());
    if (!dir) {
        return result;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) {
            continue;
        }
        if (regularOnly) {
            bool regular = entry->d_type == DT_REG;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st;
                const QByteArray full = dirName + '/' + name;
                regular = ::lstat(full.constData(), &st) == 0 && S_ISREG(st.st_mode);
            }
            if (!regular) {
                continue;
            }
        }
        result.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    return result;
}

QStringList Sysfs::entries(const QString &absolute) const
{
    return listDirectory(path(absolute), false);
}

QStringList Sysfs::regularFiles(const QString &absolute) const
{
    return listDirectory(path(absolute), true);
}

QString Sysfs::linkTarget(const QString &absolute) const
{
    char buffer[4096];
    const ssize_t n = ::readlink(path(absolute).constData(), buffer, sizeof buffer);
    if (n <= 0 || size_t(n) >= sizeof buffer) {
        return QString();
    }
    QString target = QFile::decodeName(QByteArray(buffer, n));
    if (target.startsWith(QLatin1Char('/'))) {
        // A copied tree may keep links that name the copy itself.
        if (!m_root.isEmpty() && target.startsWith(m_root + QLatin1Char('/'))) {
            target = target.mid(m_root.size());
        }
        return QDir::cleanPath(target);
    }
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    return QDir::cleanPath(absolute.left(slash + 1) + target);
}

QString Sysfs::resolve(const QString &absolute) const
{
    QStringList pending = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString done;
    int hops = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String(".")) {
            continue;
        }
        if (part == QLatin1String("..")) {
            done.truncate(qMax<qsizetype>(0, done.lastIndexOf(QLatin1Char('/'))));
            continue;
        }
        const QString next = done + QLatin1Char('/') + part;
        const QString target = linkTarget(next);
        if (target.isNull()) {
            done = next;
            continue;
        }
        if (++hops > 40) {
            return QString();
        }
        pending = target.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
        done.clear();
    }
    return done.isEmpty() ? QStringLiteral("/") : done;
}

QMap<QString, QString> Sysfs::udevDatabase(const QString &id) const
{
    QMap<QString, QString> result;
    const QByteArray bytes = readFile(QStringLiteral("/run/udev/data/") + id);
    for (const QByteArray &line : bytes.split('\n')) {
        if (!line.startsWith("E:")) {
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals > 2) {
            insertKeyValue(result, line.mid(2, equals - 2), line.mid(equals + 1));
        }
    }
    return result;
}

void Sysfs::addAttributes(const QString &sysPath, QMap<QString, QVariant> &map) const
{
    if (sysPath.isEmpty()) {
        return;
    }
    const QStringList files = regularFiles(sysPath);
    for (const QString &file : files) {
        // I/O counters change with every request and no event tells: a value in the map
        // would be stale as soon as it is read.
        if (file == QLatin1String("uevent") || file == QLatin1String("stat")
            || file == QLatin1String("inflight") || map.contains(file)) {
            continue;
        }
        const QString value = readText(sysPath + QLatin1Char('/') + file);
        if (!value.isNull()) {
            map.insert(file, value);
        }
    }
}

bool parseDeviceNumber(const QString &text, int *major, int *minor)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0) {
        return false;
    }
    bool okMajor = false;
    bool okMinor = false;
    const qlonglong ma = SysValue::toNumber(QStringView(text).left(colon), &okMajor, 0, INT_MAX);
    const qlonglong mi = SysValue::toNumber(QStringView(text).mid(colon + 1), &okMinor, 0, INT_MAX);
    if (!okMajor || !okMinor) {
        return false;
    }
    *major = int(ma);
    *minor = int(mi);
    return true;
}
}
