/*
 * Writes JSON straight to a text stream, indented or compact. Each value and key first passes
 * through element(), which places commas and line breaks from a stack holding one member count per
 * open container. A key sets a flag that makes the next value follow on the same line. Callers
 * must pair every begin with its end and give each key exactly one value, since nothing here
 * checks it.
 */
#include "jsonwriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

#include <cmath>

namespace Vorlixctl
{
JsonWriter::JsonWriter(QTextStream &stream, bool compact)
    : m_stream(stream)
    , m_compact(compact)
{
}

void JsonWriter::newline()
{
    if (!m_compact) {
        // The indentation is four blanks per open container, so the stack must already have the
        // depth the next text belongs to.
        m_stream << '\n' << QString(m_counts.size() * 4, QLatin1Char(' '));
    }
}

void JsonWriter::element()
{
    // The key has already written the comma and counted the member, so its value adds neither.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // A value outside any container is the document itself and needs no separator.
    if (m_counts.isEmpty()) {
        return;
    }
    // The count is raised after the test: the first member sees 0 and gets no comma, the second
    // sees 1 and gets one.
    if (m_counts.last()++ > 0) {
        m_stream << ',';
    }
    newline();
}

void JsonWriter::beginObject()
{
    element();
    m_stream << '{';
    m_counts.append(0);
}

void JsonWriter::endObject()
{
    // The count is taken off before the line break, which puts the closing brace at the parent's
    // depth. An empty object stays {} on one line.
    const int count = m_counts.takeLast();
    if (count > 0) {
        newline();
    }
    m_stream << '}';
}

void JsonWriter::beginArray()
{
    element();
    m_stream << '[';
    m_counts.append(0);
}

void JsonWriter::endArray()
{
    const int count = m_counts.takeLast();
    if (count > 0) {
        newline();
    }
    m_stream << ']';
}

void JsonWriter::key(const QString &name)
{
    element();
    m_stream << quoted(name) << (m_compact ? ":" : ": ");
    m_afterKey = true;
}

void JsonWriter::value(const QJsonValue &value)
{
    // Containers are handled before element() is called below, because beginObject() and
    // beginArray() call it themselves; a second call would count the member twice.
    switch (value.type()) {
    case QJsonValue::Object: {
        beginObject();
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            key(it.key());
            this->value(it.value());
        }
        endObject();
        return;
    }
    case QJsonValue::Array: {
        beginArray();
        const QJsonArray array = value.toArray();
        for (const QJsonValue &item : array) {
            this->value(item);
        }
        endArray();
        return;
    }
    default:
        break;
    }
    element();
    switch (value.type()) {
    case QJsonValue::Bool:
        m_stream << (value.toBool() ? "true" : "false");
        break;
    case QJsonValue::Double: {
        const QVariant number = value.toVariant();
        // Integers are written from their 64-bit form. As a double, 9007199254740993 would come
        // out as 9007199254740992.
        if (number.metaType().id() == QMetaType::LongLong) {
            m_stream << number.toLongLong();
        } else if (!std::isfinite(value.toDouble())) {
            m_stream << "null";
        } else {
            // The shortest digits that read back as the same double, so 0.1 stays 0.1.
            m_stream << QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        }
        break;
    }
    case QJsonValue::String:
        m_stream << quoted(value.toString());
        break;
    default:
        m_stream << "null";
        break;
    }
}

void JsonWriter::finish()
{
    m_stream << '\n';
}

QString JsonWriter::quoted(const QString &text)
{
    QString result;
    result.reserve(text.size() + 2);
    result += QLatin1Char('"');
    // The text is walked by UTF-16 unit; both halves of a surrogate pair fall through unchanged
    // and stay together.
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        switch (c) {
        case u'"':
            result += QLatin1String("\\\"");
            break;
        case u'\\':
            result += QLatin1String("\\\\");
            break;
        case u'\n':
            result += QLatin1String("\\n");
            break;
        case u'\t':
            result += QLatin1String("\\t");
            break;
        case u'\r':
            result += QLatin1String("\\r");
            break;
        default:
            if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029
                || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069)) {
                result += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
            } else {
                result += qc;
            }
        }
    }
    result += QLatin1Char('"');
    return result;
}

QString JsonWriter::compactText(const QJsonValue &value)
{
    QString text;
    QTextStream stream(&text);
    JsonWriter writer(stream, true);
    // finish() is not called, so the text has no line break at its end.
    writer.value(value);
    stream.flush();
    return text;
}
}
