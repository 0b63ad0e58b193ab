#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include <QDebug>
#include <QDomDocument>
#include <QFile>

namespace Vorlix::Backends::Fake
{
class FakeManager::Private
{
public:
    ~Private() { qDeleteAll(loadedDevices); }

    QMap<QString, FakeDevice *> loadedDevices;
    QMap<QString, QMap<QString, QVariant>> hiddenDevices;
    QString xmlFile;
    // The answers to queries without a parent, by type (Unknown: all devices). A device's
    // interfaces never change, so they hold until a device is loaded or removed.
    QHash<int, QStringList> devicesOfType;
    LoadStatus status;
};

FakeManager::FakeManager(QObject *parent, const QString &xmlFile)
    : Vorlix::Ifaces::DeviceManager(parent)
    , d(new Private)
{
    [[maybe_unused]] static const int once
        = qRegisterMetaType<FakeDevice *>("Vorlix::Backends::Fake::FakeDevice*");
    d->xmlFile = xmlFile;
    parseMachineFile();
}

namespace
{
// Managers are used only in the thread that made them, as is this pointer.
thread_local FakeManager *threadInstance = nullptr;
}

FakeManager::~FakeManager()
{
    if (threadInstance == this) {
        threadInstance = nullptr;
    }
}

FakeManager *FakeManager::createThreadManager(const QString &xmlFile)
{
    auto *manager = new FakeManager(nullptr, xmlFile);
    threadInstance = manager;
    return manager;
}

FakeManager *FakeManager::loadedInThread()
{
    return threadInstance;
}

LoadStatus FakeManager::loadStatus() const
{
    return d->status;
}

QString FakeManager::udiPrefix() const
{
    return QStringLiteral(VORLIX_FAKE_UDI_PREFIX);
}

// supportedInterfaces() is made from the list of interface types in fakeinterfacefactory.cpp.

QStringList FakeManager::allDevices()
{
    return devicesFromQuery(QString(), Vorlix::DeviceInterface::Unknown);
}

QStringList FakeManager::devicesFromQuery(
    const QString &parentUdi, Vorlix::DeviceInterface::Type type)
{
    const bool anyType = type == Vorlix::DeviceInterface::Unknown;
    if (parentUdi.isEmpty()) {
        const auto cached = d->devicesOfType.constFind(type);
        if (cached != d->devicesOfType.constEnd()) {
            return cached.value();
        }
    }
    QStringList udis;
    for (const FakeDevice *device : std::as_const(d->loadedDevices)) {
        // The parent is a property, which may change at any time: never cached.
        if (!parentUdi.isEmpty() && device->parentUdi() != parentUdi) {
            continue;
        }
        if (anyType || device->queryDeviceInterface(type)) {
            udis.append(device->udi());
        }
    }
    if (parentUdi.isEmpty()) {
        d->devicesOfType.insert(type, udis);
    }
    return udis;
}

QObject *FakeManager::createDevice(const QString &udi)
{
    const FakeDevice *device = d->loadedDevices.value(udi);
    return device ? new FakeDevice(*device) : nullptr;
}

void FakeManager::plug(const QString &udi)
{
    const auto it = d->hiddenDevices.constFind(udi);
    if (it == d->hiddenDevices.constEnd()) {
        return;
    }
    const QMap<QString, QVariant> properties = it.value();
    d->hiddenDevices.erase(it);
    delete d->loadedDevices.value(udi); // loaded again by a reread since it was unplugged
    d->loadedDevices.insert(udi, new FakeDevice(udi, properties));
    d->devicesOfType.clear();
    Q_EMIT deviceAdded(udi);
}

void FakeManager::unplug(const QString &udi)
{
    FakeDevice *device = d->loadedDevices.take(udi);
    if (!device) {
        return;
    }
    d->devicesOfType.clear();
    d->hiddenDevices.insert(udi, device->allProperties());
    Q_EMIT deviceRemoved(udi);
    delete device;
}

namespace
{
// The texts of the device entries of a document, copied into one buffer while the document
// is alive. Strings handed out by the document would each keep a page of its (many times
// larger) memory resident after it is gone; one buffer is released whole.
class MachineEntries
{
public:
    struct Entry
    {
        qsizetype udi; // index of the UDI text
        qsizetype properties; // index of the first key; key and value texts alternate
        qsizetype count; // number of properties
    };

    void read(const QDomElement &device)
    {
        Entry entry { m_spans.size(), m_spans.size() + 1, 0 };
        add(device.attribute(QStringLiteral("udi")));
        for (QDomNode node = device.firstChild(); !node.isNull(); node = node.nextSibling()) {
            const QDomElement property = node.toElement();
            if (property.isNull() || property.tagName() != QLatin1String("property")) {
                continue;
            }
            add(property.attribute(QStringLiteral("key")));
            add(property.text());
            ++entry.count;
        }
        m_entries.append(entry);
    }

    const QList<Entry> &entries() const { return m_entries; }

    /// Text @p index as the document gave it, a null string included.
    QStringView text(qsizetype index) const
    {
        const Span &span = m_spans.at(index);
        if (span.size <= 0) {
            return span.size < 0 ? QStringView() : QStringView(u"");
        }
        return QStringView(m_text).mid(span.begin, span.size);
    }

private:
    struct Span
    {
        qsizetype begin;
        qsizetype size; // -1 for a null string
    };

    void add(const QString &text)
    {
        m_spans.append({ m_text.size(), text.isNull() ? -1 : text.size() });
        m_text.append(text);
    }

    QString m_text;
    QList<Span> m_spans;
    QList<Entry> m_entries;
};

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

FakeDevice *deviceFromEntry(
    const MachineEntries &machine, const MachineEntries::Entry &entry, StringPool &pool)
{
    if (entry.count == 0) {
        return nullptr;
    }
    QMap<QString, QVariant> properties;
    for (qsizetype i = 0; i < entry.count; ++i) {
        const qsizetype key = entry.properties + 2 * i;
        properties.insert(pool.take(machine.text(key)), pool.take(machine.text(key + 1)));
    }
    return new FakeDevice(pool.take(machine.text(entry.udi)), properties);
}
}

void FakeManager::parseMachineFile()
{
    // A literal rather than Q_FUNC_INFO, so the messages read the same from every compiler.
    static const char where[] = "void Vorlix::Backends::Fake::FakeManager::parseMachineFile()";

    // The document takes some fifty times the size of the file. It is released before the
    // devices are made, so that they are not scattered through its memory.
    MachineEntries machine;
    d->status = LoadStatus();
    d->status.path = d->xmlFile;
    {
        QFile file(d->xmlFile);
        if (!file.open(QIODevice::ReadOnly)) {
            d->status.ok = false;
            d->status.message = file.errorString();
            qWarning() << where << "Error while opening " << d->xmlFile;
            return;
        }
        QDomDocument document;
        int line = 0;
        int column = 0;
        if (!document.setContent(&file, false, &d->status.message, &line, &column)) {
            d->status.ok = false;
            d->status.line = line;
            d->status.column = column;
            qWarning() << where << "Error while creating the QDomDocument.";
            file.close();
            return;
        }
        file.close();
        qDebug() << where << "Parsing fake computer XML: " << d->xmlFile;

        for (QDomNode node = document.documentElement().firstChild(); !node.isNull();
             node = node.nextSibling()) {
            const QDomElement element = node.toElement();
            if (!element.isNull() && element.tagName() == QLatin1String("device")) {
                machine.read(element);
            }
        }
    }

    StringPool pool;
    for (const MachineEntries::Entry &entry : machine.entries()) {
        FakeDevice *device = deviceFromEntry(machine, entry, pool);
        if (!device) {
            continue;
        }
        const QString udi = device->udi();
        delete d->loadedDevices.value(udi); // a later entry replaces an earlier one
        d->loadedDevices.insert(udi, device);
        d->devicesOfType.clear();
        Q_EMIT deviceAdded(udi);
    }
}

FakeDevice *FakeManager::parseDeviceElement(const QDomElement &element)
{
    MachineEntries machine;
    machine.read(element);
    StringPool pool;
    return deviceFromEntry(machine, machine.entries().constFirst(), pool);
}
}

#include "moc_fakemanager.cpp"
