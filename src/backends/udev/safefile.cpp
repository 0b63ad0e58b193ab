#include "safefile_p.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorlix::Backends::UDev::SafeFile
{
QByteArray read(const QString &path, qint64 cap)
{
    const QByteArray native = path.toLocal8Bit();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return QByteArray();
    }
    QByteArray content;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // sysfs reports a page as the size of every attribute; read to the end instead.
        content = QByteArray("");
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 || content.size() + n > cap) {
                content = QByteArray();
                break;
            }
            if (n == 0) {
                break;
            }
            content.append(buffer, n);
        }
    }
    ::close(fd);
    return content;
}

bool isRegular(const QString &path)
{
    struct stat info;
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QByteArray readValue(const QString &path)
{
    const QByteArray raw = read(path);
    if (raw.isNull()) {
        return raw;
    }
    const QByteArray value = raw.trimmed();
    return value.isNull() ? QByteArray("") : value;
}

qlonglong toNumber(const QByteArray &value, bool *ok)
{
    bool parsed = false;
    // Base 10 only: toLongLong would otherwise accept neither "0x10" nor blanks, which is
    // what we want, but an empty value must not pass either.
    const qlonglong number = value.isEmpty() ? 0 : value.toLongLong(&parsed, 10);
    if (ok) {
        *ok = parsed;
    }
    return parsed ? number : 0;
}

QString toText(const QByteArray &value)
{
    QString text = QString::fromUtf8(value);
    if (text.contains(QChar::ReplacementCharacter)) {
        text = QString::fromLatin1(value);
    }
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f) {
            clean.append(c);
        }
    }
    return clean.trimmed();
}
}
