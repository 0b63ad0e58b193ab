#include "recordedmachine_p.h"

#include <QSet>
#include <QXmlStreamWriter>

#include <algorithm>

namespace Vorlix
{
namespace Record
{
QString interfaceName(Interface interface)
{
    switch (interface) {
    case Interface::Block:
        return QStringLiteral("Block");
    case Interface::StorageDrive:
        return QStringLiteral("StorageDrive");
    case Interface::OpticalDrive:
        return QStringLiteral("OpticalDrive");
    case Interface::StorageVolume:
        return QStringLiteral("StorageVolume");
    case Interface::OpticalDisc:
        return QStringLiteral("OpticalDisc");
    case Interface::StorageAccess:
        return QStringLiteral("StorageAccess");
    case Interface::Processor:
        return QStringLiteral("Processor");
    case Interface::Battery:
        return QStringLiteral("Battery");
    case Interface::NetworkShare:
        return QStringLiteral("NetworkShare");
    }
    return QString();
}

static const char *const ownKeys[] = { "parent", "name", "vendor" };

RecordedDevice::RecordedDevice(const QString &udi)
    : m_udi(udi)
{
}

void RecordedDevice::set(const QString &key, const QString &value)
{
    for (auto &property : m_properties) {
        if (property.first == key) {
            property.second = value;
            return;
        }
    }
    m_properties.append({ key, value });
}

void RecordedDevice::set(Interface interface, const QString &key, const QString &value)
{
    set(key, value);
    if (!m_interfaces.contains(interface)) {
        m_interfaces.append(interface);
    }
}

QString RecordedDevice::value(const QString &key) const
{
    for (const auto &property : m_properties) {
        if (property.first == key) {
            return property.second;
        }
    }
    return QString();
}

bool RecordedDevice::has(const QString &key) const
{
    for (const auto &property : m_properties) {
        if (property.first == key) {
            return true;
        }
    }
    return false;
}

QString RecordedDevice::interfaces() const
{
    QList<Interface> sorted = m_interfaces;
    std::sort(sorted.begin(), sorted.end());
    QStringList names;
    for (Interface interface : sorted) {
        names.append(interfaceName(interface));
    }
    return names.join(QLatin1Char(','));
}

QList<std::pair<QString, QString>> RecordedDevice::properties() const
{
    QList<std::pair<QString, QString>> result;
    for (const char *key : ownKeys) {
        const QString name = QLatin1String(key);
        if (has(name)) {
            result.append({ name, value(name) });
        }
    }
    if (!m_interfaces.isEmpty()) {
        result.append({ QStringLiteral("interfaces"), interfaces() });
    }
    for (const auto &property : m_properties) {
        const bool own = std::any_of(std::begin(ownKeys), std::end(ownKeys),
            [&](const char *key) { return property.first == QLatin1String(key); });
        if (!own) {
            result.append(property);
        }
    }
    return result;
}

QString RecordedMachine::add(RecordedDevice device)
{
    QSet<QString> taken;
    for (const RecordedDevice &other : std::as_const(m_devices)) {
        taken.insert(other.udi());
    }
    const QString wanted = device.udi();
    QString udi = wanted;
    for (int n = 2; taken.contains(udi); ++n) {
        udi = wanted + QLatin1Char('_') + QString::number(n);
    }
    device.setUdi(udi);
    m_devices.append(device);
    return udi;
}

// XML 1.0 cannot carry most control characters, not even escaped; a byte of that kind in a
// kernel string would make the whole file unreadable, so it is dropped.
static QString xmlSafe(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result.append(c);
            result.append(text.at(++i));
            continue;
        }
        const char16_t u = c.unicode();
        const bool allowed
            = u == 0x9 || u == 0xA || (u >= 0x20 && u < 0xD800) || (u >= 0xE000 && u < 0xFFFE);
        if (allowed) {
            result.append(c);
        }
    }
    return result;
}

QString RecordedMachine::toXml() const
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    writer.writeComment(QStringLiteral(" Recorded with vorlixctl record "));
    writer.writeStartElement(QStringLiteral("machine"));
    for (const RecordedDevice &device : m_devices) {
        writer.writeStartElement(QStringLiteral("device"));
        writer.writeAttribute(QStringLiteral("udi"), xmlSafe(device.udi()));
        for (const auto &property : device.properties()) {
            writer.writeStartElement(QStringLiteral("property"));
            writer.writeAttribute(QStringLiteral("key"), property.first);
            writer.writeCharacters(xmlSafe(property.second));
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}
}
}
