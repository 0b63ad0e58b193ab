/*
 * Builds the machine file in memory and serialises it. Each device keeps its keys as an ordered
 * list of pairs, where setting a key again changes its value but not its place, and separately the
 * interface types it offers. A machine collects such devices, renaming an added one whose UDI is
 * taken. When the XML is written, properties() merges both lists into the final key order, and
 * each UDI, key and value passes through toXmlText() before it reaches the writer.
 */
#include "recordedmachine_p.h"

#include <QSet>
#include <QXmlStreamWriter>

namespace Vorlix
{
namespace Record
{
// The order here is the order in the file, since properties() walks this array first. isOwnKey()
// reads it too, so a key added here moves to the front and is not written a second time.
static const char *const ownKeys[] = { "parent", "name", "vendor" };

static bool isOwnKey(const QString &key)
{
    for (const char *own : ownKeys) {
        if (key == QLatin1String(own)) {
            return true;
        }
    }
    // The "interfaces" text is computed from the offered types, so a key of that name stored with
    // set() counts as own and properties() leaves the stored text out.
    return key == QLatin1String("interfaces");
}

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
    offer(interface);
}

void RecordedDevice::offer(Interface interface)
{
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
    QStringList names;
    // Walking allInterfaces rather than m_interfaces gives enumeration order whatever the order of
    // the offer() calls: Block offered before Processor still lists Processor first.
    for (Interface type : allInterfaces) {
        if (type != DeviceInterface::GenericInterface && m_interfaces.contains(type)) {
            names.append(DeviceInterface::typeToString(type));
        }
    }
    if (names.isEmpty() && m_interfaces.contains(DeviceInterface::GenericInterface)) {
        // Listed so that the device has a property even when it has no other.
        names.append(DeviceInterface::typeToString(DeviceInterface::GenericInterface));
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
    const QString types = interfaces();
    if (!types.isEmpty()) {
        result.append({ QStringLiteral("interfaces"), types });
    }
    for (const auto &property : m_properties) {
        if (!isOwnKey(property.first)) {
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
    // The first clash gets _2 and the next _3, so adding "disk" three times yields disk, disk_2
    // and disk_3. Each candidate is tested again, so a device already named disk_2 is stepped over
    // as well.
    for (int n = 2; taken.contains(udi); ++n) {
        udi = wanted + QLatin1Char('_') + QString::number(n);
    }
    device.setUdi(udi);
    m_devices.append(device);
    return udi;
}

QString toXmlText(const QString &text)
{
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const char16_t u = result.at(i).unicode();
        // A valid pair stands for one character above U+FFFF, which XML allows, so both halves are
        // skipped together. A surrogate without its partner falls through and fails both ranges
        // below.
        if (QChar::isHighSurrogate(u) && i + 1 < result.size()
            && result.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        const bool allowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u < 0xD800)
            || (u >= 0xE000 && u < 0xFFFE);
        if (!allowed) {
            result[i] = QChar::ReplacementCharacter;
        }
    }
    return result;
}

// The reader keeps every character of a value but two: it drops a text that is only white
// space (a CDATA section it keeps), and it reads a raw carriage return as a line feed (a
// character reference it keeps).
static void writeValue(QXmlStreamWriter &writer, const QString &value)
{
    const QString text = toXmlText(value);
    if (!text.isEmpty() && text.trimmed().isEmpty()) {
        writer.writeCDATA(text);
        return;
    }
    // Cuts the text at each carriage return: "a\rb" is written as a, then the reference to
    // character 13, then b.
    qsizetype start = 0;
    for (qsizetype cr = text.indexOf(QLatin1Char('\r')); cr >= 0;
         cr = text.indexOf(QLatin1Char('\r'), start)) {
        writer.writeCharacters(text.mid(start, cr - start));
        writer.writeEntityReference(QStringLiteral("#13"));
        start = cr + 1;
    }
    writer.writeCharacters(text.mid(start));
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
        writer.writeAttribute(QStringLiteral("udi"), toXmlText(device.udi()));
        for (const auto &property : device.properties()) {
            writer.writeStartElement(QStringLiteral("property"));
            writer.writeAttribute(QStringLiteral("key"), toXmlText(property.first));
            writeValue(writer, property.second);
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
