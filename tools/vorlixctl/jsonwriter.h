#ifndef VORLIXCTL_JSONWRITER_H
#define VORLIXCTL_JSONWRITER_H

#include <QJsonValue>
#include <QList>
#include <QString>

class QTextStream;

namespace Vorlixctl
{
/**
 * Writes JSON as it goes, so that a document as deep as a device tree is never built in
 * memory. Numbers that are not finite are written as null; besides what JSON requires,
 * DEL, the C1 controls, the line and paragraph separators and the bidirectional controls
 * are escaped, so that no text can act on a terminal. Objects passed as values keep their
 * keys sorted, as QJsonObject holds them.
 */
class JsonWriter
{
public:
    JsonWriter(QTextStream &stream, bool compact);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    /// The key of the next member of the current object.
    void key(const QString &name);
    void value(const QJsonValue &value);
    /// Ends the document with a newline.
    void finish();

    static QString quoted(const QString &text);
    /// @p value as one line of JSON.
    static QString compactText(const QJsonValue &value);

private:
    void element();
    void newline();

    QTextStream &m_stream;
    bool m_compact;
    bool m_afterKey = false;
    QList<int> m_counts; // members written so far, per open container
};
}

#endif
