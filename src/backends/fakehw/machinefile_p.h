#ifndef VORLIX_MACHINEFILE_P_H
#define VORLIX_MACHINEFILE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakemanager.h>
#include <Vorlix/private/fakehw/fakeproperties_p.h>

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QVariant>

class QDomElement;
class QIODevice;

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/// One "device" element of a machine file: its UDI and its properties, all text.
struct MachineEntry
{
    QString udi; ///< null when the element has no "udi" attribute
    FakePropertyList properties; ///< toMap() gives them as the DOM reading's map
};

/// A machine file as read. Never changed once read, so the managers of several threads share it.
struct Machine
{
    LoadStatus status; ///< path left empty: it is each manager's own
    QList<MachineEntry> entries; ///< every "device" directly under the root, in file order
};

namespace MachineFile
{
/**
 * Reads a machine file from @p device in one pass of a stream reader. The result is what
 * reading the file into a DOM document and walking it gives, text for text: the same entries
 * (elements without properties included), the same files accepted and rejected, the same
 * reasons. Repeated texts (keys, values, parents' UDIs) come out as one shared string each.
 * @return false, with @p status saying why, when the file is not well-formed
 */
VORLIX_EXPORT bool read(QIODevice *device, QList<MachineEntry> *entries, LoadStatus *status);

/// The entry of one "device" element, as the DOM gives it.
VORLIX_EXPORT MachineEntry fromElement(const QDomElement &device);

/**
 * The machine in @p path, read again only when the file has changed since another thread
 * of the process read it (another file, size, modification or status change time). Null
 * when the file cannot be opened; @p openError then says why.
 */
VORLIX_EXPORT QSharedPointer<const Machine> load(const QString &path, QString *openError);
}
}
}
}

#endif
