#include <Vorlix/private/backendaccess_p.h>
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
    QSet<Vorlix::DeviceInterface::Type> supportedInterfaces;
};

FakeManager::FakeManager(QObject *parent, const QString &xmlFile)
    : Vorlix::Ifaces::DeviceManager(parent)
    , d(new Private)
{
    [[maybe_unused]] static const int once =
        qRegisterMetaType<FakeDevice *>("Vorlix::Backends::Fake::FakeDevice*");
    d->xmlFile = xmlFile;
    parseMachineFile();
    using T = Vorlix::DeviceInterface;
    d->supportedInterfaces = {T::GenericInterface, T::Processor,     T::Block,
                              T::StorageAccess,    T::StorageDrive,  T::OpticalDrive,
                              T::StorageVolume,    T::OpticalDisc,   T::Camera,
                              T::PortableMediaPlayer, T::Battery,    T::NetworkShare};
}

FakeManager::~FakeManager() = default;

FakeManager *FakeManager::threadManager()
{
    const QList<QObject *> backends = Vorlix::BackendAccess::threadBackends();
    for (QObject *backend : backends) {
        if (auto *manager = qobject_cast<FakeManager *>(backend)) {
            return manager;
        }
    }
    return nullptr;
}

QString FakeManager::udiPrefix() const
{
    return QStringLiteral(VORLIX_FAKE_UDI_PREFIX);
}

QSet<Vorlix::DeviceInterface::Type> FakeManager::supportedInterfaces() const
{
    return d->supportedInterfaces;
}

QStringList FakeManager::allDevices()
{
    QStringList udis;
    udis.reserve(d->loadedDevices.size());
    for (const FakeDevice *device : std::as_const(d->loadedDevices)) {
        udis.append(device->udi());
    }
    return udis;
}

QStringList FakeManager::devicesFromQuery(const QString &parentUdi,
                                          Vorlix::DeviceInterface::Type type)
{
    const bool anyType = type == Vorlix::DeviceInterface::Unknown;
    if (parentUdi.isEmpty() && anyType) {
        return allDevices();
    }
    QStringList udis;
    for (const FakeDevice *device : std::as_const(d->loadedDevices)) {
        if (!parentUdi.isEmpty() && device->parentUdi() != parentUdi) {
            continue;
        }
        if (anyType || device->queryDeviceInterface(type)) {
            udis.append(device->udi());
        }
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
    Q_EMIT deviceAdded(udi);
}

void FakeManager::unplug(const QString &udi)
{
    FakeDevice *device = d->loadedDevices.take(udi);
    if (!device) {
        return;
    }
    d->hiddenDevices.insert(udi, device->allProperties());
    Q_EMIT deviceRemoved(udi);
    delete device;
}

void FakeManager::parseMachineFile()
{
    // A literal rather than Q_FUNC_INFO, so the messages read the same from every compiler.
    static const char where[] = "void Vorlix::Backends::Fake::FakeManager::parseMachineFile()";

    QFile file(d->xmlFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << where << "Error while opening " << d->xmlFile;
        return;
    }
    QDomDocument document;
    if (!document.setContent(&file)) {
        qWarning() << where << "Error while creating the QDomDocument.";
        file.close();
        return;
    }
    file.close();
    qDebug() << where << "Parsing fake computer XML: " << d->xmlFile;

    for (QDomNode node = document.documentElement().firstChild(); !node.isNull();
         node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull() || element.tagName() != QLatin1String("device")) {
            continue;
        }
        FakeDevice *device = parseDeviceElement(element);
        if (!device) {
            continue;
        }
        const QString udi = device->udi();
        delete d->loadedDevices.value(udi); // a later entry replaces an earlier one
        d->loadedDevices.insert(udi, device);
        Q_EMIT deviceAdded(udi);
    }
}

FakeDevice *FakeManager::parseDeviceElement(const QDomElement &element)
{
    const QString udi = element.attribute(QStringLiteral("udi"));
    QMap<QString, QVariant> properties;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement property = node.toElement();
        if (property.isNull() || property.tagName() != QLatin1String("property")) {
            continue;
        }
        properties.insert(property.attribute(QStringLiteral("key")), property.text());
    }
    if (properties.isEmpty()) {
        return nullptr;
    }
    return new FakeDevice(udi, properties);
}
}

#include "moc_fakemanager.cpp"
