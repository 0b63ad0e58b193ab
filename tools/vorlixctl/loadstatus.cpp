/*
 * Parses the file named by VORLIX_FAKEHW from start to end, only to learn whether it opens and is
 * well-formed XML.
 */
#include "loadstatus.h"

#include <QFile>
#include <QXmlStreamReader>

namespace Vorlixctl
{
LoadStatus lastLoadStatus()
{
    LoadStatus status;
    status.path = QFile::decodeName(qgetenv("VORLIX_FAKEHW"));
    QFile file(status.path);
    if (!file.open(QIODevice::ReadOnly)) {
        status.ok = false;
        status.message = file.errorString();
        return status;
    }
    QXmlStreamReader reader(&file);
    // The tokens are dropped; atEnd() also turns true at the first error, which ends the loop
    // there.
    while (!reader.atEnd()) {
        reader.readNext();
    }
    if (reader.hasError()) {
        status.ok = false;
        status.message = reader.errorString();
        status.line = reader.lineNumber();
        status.column = reader.columnNumber();
    }
    return status;
}
}
