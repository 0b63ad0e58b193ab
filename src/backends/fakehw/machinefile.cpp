#include "machinefile_p.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDomElement>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <mutex>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace Vorlix::Backends::Fake
{
namespace
{
// Machine files repeat their texts a lot (every key, "true", the parents' UDIs): each
// distinct text becomes one shared string.
class StringPool
{
public:
    QString take(QStringView text)
    {
        if (text.isNull()) {
            return QString();
        }
        const auto it = m_strings.constFind(text);
        if (it != m_strings.constEnd()) {
            return it.value();
        }
        const QString copy = text.toString();
        m_strings.insert(copy, copy); // the key views the value's characters
        return copy;
    }

private:
    QHash<QStringView, QString> m_strings;
};

// Messages of the DOM builder that the stream reader does not give itself; in the DOM's
// translation context, so that they read the same in every language.
QString domMessage(const char *text)
{
    return QCoreApplication::translate("QDomParser", text);
}

void fail(LoadStatus *status, const QXmlStreamReader &reader, const QString &message)
{
    status->ok = false;
    status->message = message;
    status->line = reader.lineNumber();
    status->column = reader.columnNumber();
}
}

bool MachineFile::read(QIODevice *device, QList<MachineEntry> *entries, LoadStatus *status)
{
    // The DOM builder sits on this same reader without namespace processing. Tag and
    // attribute names are therefore compared as written, prefix and all.
    QXmlStreamReader reader(device);
    reader.setNamespaceProcessing(false);

    StringPool pool;
    QList<MachineEntry> read;
    MachineEntry entry;
    FakePropertyList::Builder properties;
    QString key;
    QString text; // reused: its capacity stays
    qint64 depth = 0; // of the current element; the root is 1
    bool inDevice = false; // a "device" directly under the root is open
    bool inProperty = false; // a "property" directly under it is open
    bool prolog = true;
    bool seenDoctype = false;

    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.hasError()) {
            fail(status, reader, reader.errorString());
            return false;
        }
        if (prolog) {
            switch (token) {
            case QXmlStreamReader::StartDocument:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::DTD:
                if (seenDoctype) {
                    fail(status, reader, domMessage("Multiple DTD sections are not allowed"));
                    return false;
                }
                seenDoctype = true;
                continue;
            default:
                prolog = false;
                break;
            }
        }
        switch (token) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2 && reader.qualifiedName() == QLatin1String("device")) {
                inDevice = true;
                entry.udi = pool.take(reader.attributes().value(QLatin1String("udi")));
            } else if (depth == 3 && inDevice
                && reader.qualifiedName() == QLatin1String("property")) {
                inProperty = true;
                key = pool.take(reader.attributes().value(QLatin1String("key")));
                text.resize(0);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 3 && inProperty) {
                inProperty = false;
                // The DOM's text of an element is never null, even without any text.
                properties.insert(key, pool.take(text.isNull() ? QStringView(u"") : text));
            } else if (depth == 2 && inDevice) {
                inDevice = false;
                entry.properties = properties.take();
                read.append(std::move(entry));
                entry = MachineEntry();
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // The DOM keeps every CDATA section but drops text that is only white space
            // (in QChar's sense, so a no-break space too), piece by piece. Text in elements
            // nested in a property belongs to the property's text.
            if (inProperty && (reader.isCDATA() || !reader.text().trimmed().isEmpty())) {
                text.append(reader.text());
            }
            break;
        case QXmlStreamReader::DTD:
            // Accepted after the root by the reader, not by the DOM.
            fail(status, reader, domMessage("Unexpected token"));
            return false;
        default:
            // Comments and processing instructions; unresolved entity references carry
            // no text in the DOM either.
            break;
        }
    }
    *entries = std::move(read);
    return true;
}

MachineEntry MachineFile::fromElement(const QDomElement &device)
{
    StringPool pool;
    MachineEntry entry;
    FakePropertyList::Builder properties;
    entry.udi = pool.take(device.attribute(QStringLiteral("udi")));
    for (QDomNode node = device.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement property = node.toElement();
        if (property.isNull() || property.tagName() != QLatin1String("property")) {
            continue;
        }
        properties.insert(
            pool.take(property.attribute(QStringLiteral("key"))), pool.take(property.text()));
    }
    entry.properties = properties.take();
    return entry;
}

namespace
{
// What tells one version of a file from another without reading it. File times are coarse
// (a clock tick, or seconds on some file systems), so a file changed again within the same
// tick keeps its times: a version whose times are that recent is confirmed by its content.
struct FileVersion
{
    bool known = false;
    bool recent = false; // modified or changed less than a few seconds before it was read
#ifdef Q_OS_UNIX
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};
#endif

    static FileVersion of(const QString &path)
    {
        FileVersion version;
#ifdef Q_OS_UNIX
        struct stat info;
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode)) {
            version.known = true;
            version.device = info.st_dev;
            version.inode = info.st_ino;
            version.size = info.st_size;
            version.modified = info.st_mtim;
            version.changed = info.st_ctim;
            const qint64 settled = QDateTime::currentSecsSinceEpoch() - 3;
            version.recent = info.st_mtim.tv_sec >= settled || info.st_ctim.tv_sec >= settled;
        }
#else
        Q_UNUSED(path)
#endif
        return version;
    }

    bool sameTimes(const FileVersion &other) const
    {
#ifdef Q_OS_UNIX
        const auto same = [](const timespec &a, const timespec &b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return known && other.known && device == other.device && inode == other.inode
            && size == other.size && same(modified, other.modified) && same(changed, other.changed);
#else
        Q_UNUSED(other)
        return false;
#endif
    }
};

struct CachedMachine
{
    FileVersion version;
    QByteArray digest; // of the content, for a version read while it was recent
    QWeakPointer<const Machine> machine;
};

QByteArray digestOf(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Blake2b_256);
}

// std::mutex rather than QMutex: ThreadSanitizer sees through it.
std::mutex cacheMutex;
QHash<QString, CachedMachine> &cache()
{
    static QHash<QString, CachedMachine> machines;
    return machines;
}
}

QSharedPointer<const Machine> MachineFile::load(const QString &path, QString *openError)
{
    // One reader at a time: threads that start together wait for the first one's machine
    // rather than each reading the file for itself.
    const std::lock_guard<std::mutex> lock(cacheMutex);
    const FileVersion version = FileVersion::of(path);
    CachedMachine cached = cache().take(path);
    QSharedPointer<const Machine> shared = cached.machine.toStrongRef();
    if (!shared || !cached.version.sameTimes(version)) {
        shared.reset();
    }
    if (shared && !cached.version.recent) {
        cache().insert(path, cached);
        return shared;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *openError = file.errorString();
        return {};
    }
    // A recent file is read whole, for its digest; the reader then reads the same bytes.
    QByteArray content;
    QByteArray digest;
    QBuffer buffer(&content);
    QIODevice *source = &file;
    if (version.recent) {
        content = file.readAll();
        digest = digestOf(content);
        if (shared && digest == cached.digest) {
            cache().insert(path, cached);
            return shared;
        }
        buffer.open(QIODevice::ReadOnly);
        source = &buffer;
    }
    auto machine = QSharedPointer<Machine>::create();
    if (!read(source, &machine->entries, &machine->status)) {
        machine->entries.clear();
    }
    // A file that changed while it was read is not kept: the next reader reads it again.
    if (version.known && FileVersion::of(path).sameTimes(version)) {
        cache().insert(path, { version, digest, machine });
    }
    return machine;
}
}
