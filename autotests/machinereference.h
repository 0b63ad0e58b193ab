#ifndef VORLIX_MACHINEREFERENCE_H
#define VORLIX_MACHINEREFERENCE_H

// The reference reading of a machine file: the whole file into a DOM document, then its
// "device" and "property" elements walked. The library reads with a stream reader and must
// give exactly this; the differential test and fuzz target compare the two.

#include <Vorlix/private/fakehw/machinefile_p.h>

#include <QDomDocument>
#include <QIODevice>

namespace MachineReference
{
using Vorlix::Backends::Fake::LoadStatus;
using Vorlix::Backends::Fake::MachineEntry;

inline bool read(QIODevice *device, QList<MachineEntry> *entries, LoadStatus *status)
{
    QDomDocument document;
    int line = 0;
    int column = 0;
    if (!document.setContent(device, false, &status->message, &line, &column)) {
        status->ok = false;
        status->line = line;
        status->column = column;
        return false;
    }
    entries->clear();
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull();
         node = node.nextSibling()) {
        const QDomElement device = node.toElement();
        if (device.isNull() || device.tagName() != QLatin1String("device")) {
            continue;
        }
        MachineEntry entry;
        entry.udi = device.attribute(QStringLiteral("udi"));
        QMap<QString, QVariant> properties;
        for (QDomNode child = device.firstChild(); !child.isNull(); child = child.nextSibling()) {
            const QDomElement property = child.toElement();
            if (!property.isNull() && property.tagName() == QLatin1String("property")) {
                properties.insert(property.attribute(QStringLiteral("key")), property.text());
            }
        }
        entry.properties = Vorlix::Backends::Fake::FakePropertyList::fromMap(properties);
        entries->append(entry);
    }
    return true;
}

inline QString describe(const QString &text)
{
    return text.isNull() ? QStringLiteral("(null)") : QLatin1Char('"') + text + QLatin1Char('"');
}

/// The first difference between two readings, or an empty text when they agree, null-ness of
/// every text and the type of every value included.
inline QString difference(const QList<MachineEntry> &expected, const QList<MachineEntry> &actual)
{
    if (expected.size() != actual.size()) {
        return QStringLiteral("%1 entries instead of %2").arg(actual.size()).arg(expected.size());
    }
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const MachineEntry &e = expected.at(i);
        const MachineEntry &a = actual.at(i);
        const QString where = QStringLiteral("entry %1: ").arg(i);
        if (e.udi != a.udi || e.udi.isNull() != a.udi.isNull()) {
            return where
                + QStringLiteral("UDI %1 instead of %2").arg(describe(a.udi), describe(e.udi));
        }
        if (e.properties.keys() != a.properties.keys()) {
            return where
                + QStringLiteral("keys %1 instead of %2")
                      .arg(a.properties.keys().join(u'|'), e.properties.keys().join(u'|'));
        }
        // In stored order: the reader's list must be sorted as the map is, or lookups miss.
        for (qsizetype p = 0; p < e.properties.size(); ++p) {
            const QVariant &evalue = e.properties.valueAt(p);
            const QVariant &avalue = a.properties.valueAt(p);
            const QString ev = evalue.toString();
            const QString av = avalue.toString();
            const QString &key = e.properties.keyAt(p);
            if (key.isNull() != a.properties.keyAt(p).isNull()
                || evalue.metaType() != avalue.metaType() || ev != av
                || ev.isNull() != av.isNull()) {
                return where
                    + QStringLiteral("%1: %2 instead of %3")
                          .arg(describe(key), describe(av), describe(ev));
            }
        }
    }
    return QString();
}
}

#endif
