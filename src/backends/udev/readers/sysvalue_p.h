#ifndef VORLIX_UDEV_SYSVALUE_P_H
#define VORLIX_UDEV_SYSVALUE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/vorlix_export.h>

#include <QAnyStringView>
#include <QByteArrayView>
#include <QString>

#include <climits>
#include <limits>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * How the bytes the backend reads (sysfs, procfs, the udev database, libblkid) become
 * numbers and text: every reader converts through these, whatever the bytes hold.
 *
 * - toNumber() is for every decimal figure: sizes, levels, device numbers, counts.
 * - toStrictText() is for values that are compared, parsed or handed on as they stand
 *   (attributes and properties in the generic map, states, words, kernel tables): what is
 *   not text reads as null, so garbage never passes for a value.
 * - toText() is for names shown to people (vendors, models, labels, serials), which must
 *   read as something whatever a device's firmware wrote.
 *
 * File names and paths are no text in this sense: QFile::decodeName turns them back into
 * what QFile::encodeName opens.
 */
namespace SysValue
{
/// Whether white space at both ends of a value frames it (the newline of an attribute) or
/// belongs to it (a property's value, a label's blanks, which udev escapes on purpose).
enum class Ends {
    Trimmed,
    Kept,
};

/// A decimal integer, sign and surrounding blanks allowed, within [@p min, @p max]; @p ok
/// false (and 0) for anything else. NULs at the end (device-tree values) are dropped; a NUL
/// inside, or any character that is not ASCII, makes the value no number.
VORLIX_EXPORT qlonglong toNumber(QAnyStringView value, bool *ok = nullptr,
    qlonglong min = std::numeric_limits<qlonglong>::min(),
    qlonglong max = std::numeric_limits<qlonglong>::max());
/// Text as the kernel and udev write it: null for bytes that are not UTF-8 or hold a NUL
/// (NULs at the end, of device-tree strings, are dropped); empty, not null, for no bytes.
VORLIX_EXPORT QString toStrictText(QByteArrayView value, Ends ends = Ends::Trimmed);
/// Text for people: UTF-8 where the bytes are, any other byte as Latin-1 (so a legacy
/// name reads as written); control characters (C0, DEL, C1) dropped.
VORLIX_EXPORT QString toText(QByteArrayView value, Ends ends = Ends::Trimmed);
}
}
}
}

#endif
