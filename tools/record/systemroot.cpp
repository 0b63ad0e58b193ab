/*
 * Maps absolute machine paths onto a base directory and reads the files, directories and links
 * found there. Access goes through path(), which puts the base in front, so an empty base reads
 * the running machine and any other base reads a copied tree. resolved() and linkTarget() go the
 * other way and strip the base, so callers see machine paths only. A null string means failure and
 * an empty one means empty content, a difference readRaw() sets up and readText() keeps.
 */
#include "systemroot_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Vorlix
{
namespace Record
{
SystemRoot::SystemRoot(const QString &base)
{
    // A relative root is taken from the current directory; "/" itself is no root at all.
    if (!base.isEmpty()) {
        // cleanPath() drops a trailing slash, so that joining with an absolute path gives one
        // slash: "copy/" under /tmp becomes "/tmp/copy", and path("/sys") gives "/tmp/copy/sys".
        m_base = QDir::cleanPath(QDir(base).absolutePath());
        if (m_base == QLatin1String("/")) {
            m_base.clear();
        }
    }
}

QString SystemRoot::path(const QString &absolute) const
{
    return m_base + absolute;
}

bool SystemRoot::exists(const QString &absolute) const
{
    return QFileInfo::exists(path(absolute));
}

QString SystemRoot::readRaw(const QString &absolute) const
{
    QFile file(path(absolute));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    // sysfs and procfs files report a size that is not their length; read to the end.
    QByteArray content;
    char buffer[4096];
    qint64 n;
    while ((n = file.read(buffer, sizeof buffer)) > 0) {
        content.append(buffer, n);
    }
    // A read error part way discards what was read, so a caller never takes a truncated value for
    // the whole.
    if (n < 0) {
        return QString();
    }
    QString text = QString::fromUtf8(content);
    // An empty file leaves the byte array null, and that converts to a null string; without this
    // it would look unreadable.
    if (text.isNull()) {
        text = QLatin1String("");
    }
    return text;
}

QString SystemRoot::readText(const QString &absolute) const
{
    const QString raw = readRaw(absolute);
    if (raw.isNull()) {
        return raw;
    }
    QString text = raw.trimmed();
    if (text.isNull()) {
        text = QLatin1String("");
    }
    return text;
}

qlonglong SystemRoot::readNumber(const QString &absolute, bool *ok) const
{
    return readText(absolute).toLongLong(ok);
}

QStringList SystemRoot::entries(const QString &absolute) const
{
    return QDir(path(absolute))
        .entryList(
            QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString SystemRoot::resolved(const QString &absolute) const
{
    const QString canonical = QFileInfo(path(absolute)).canonicalFilePath();
    if (canonical.isEmpty()) {
        return QString();
    }
    if (m_base.isEmpty()) {
        return canonical;
    }
    const QString base = QFileInfo(m_base).canonicalFilePath();
    if (canonical == base) {
        return QStringLiteral("/");
    }
    // The slash in the prefix keeps /tmp/copy2 from passing as a place inside /tmp/copy.
    if (!canonical.startsWith(base + QLatin1Char('/'))) {
        return QString();
    }
    return canonical.mid(base.size());
}

QString SystemRoot::linkTarget(const QString &absolute) const
{
    const QFileInfo info(path(absolute));
    if (!info.isSymLink()) {
        return QString();
    }
    const QString target = QDir::cleanPath(info.symLinkTarget());
    if (m_base.isEmpty()) {
        return target;
    }
    if (target.startsWith(m_base + QLatin1Char('/'))) {
        return target.mid(m_base.size());
    }
    return QString();
}

QMap<QString, QString> SystemRoot::udevProperties(int major, int minor) const
{
    QMap<QString, QString> result;
    const QString content = readRaw(QStringLiteral("/run/udev/data/b%1:%2").arg(major).arg(minor));
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("E:"))) {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The name starts at index 2, after "E:", so an equals sign at 2 means an empty name and
        // -1 means none; both lines are dropped. Later equals signs stay in the value.
        if (equals > 2) {
            result.insert(line.mid(2, equals - 2), line.mid(equals + 1));
        }
    }
    return result;
}
}
}
