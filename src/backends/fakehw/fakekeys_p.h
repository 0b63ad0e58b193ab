#ifndef VORLIX_FAKEKEYS_P_H
#define VORLIX_FAKEKEYS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed. It is installed so that tools can check
// machine files against the keys the fake backend reads.
//

#include <Vorlix/deviceinterface.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/**
 * One property key that the fake backend reads, and how its reader converts the value.
 * The fake interfaces read their keys through these very entries, so the lists below are
 * exactly what a machine file can say to the backend. Keys outside them are kept and shown
 * by the generic interface, but nothing else reads them.
 *
 * Example, listing what a file may give a battery:
 * @code
 * for (const FakeKey &key : interfaceKeys(Vorlix::DeviceInterface::Battery))
 *     qInfo() << key.name << key.kind << key.acceptedTexts();
 * @endcode
 */
struct VORLIX_EXPORT FakeKey
{
    Q_GADGET
public:
    enum Kind : quint8 {
        Text, ///< the text as it stands
        Bool, ///< false for the empty text, "0" and "false" in any case; true otherwise
        Int, ///< decimal, fits int; 0 otherwise
        LongLong, ///< decimal, fits qint64; 0 otherwise
        ULongLong, ///< decimal, fits quint64; 0 otherwise (a negative number too)
        Double, ///< a decimal number; 0 otherwise
        DateTime, ///< ISO 8601; an invalid date-time otherwise
        Url, ///< a URL, read tolerantly
        TextList, ///< split at every comma, empty parts kept
        IntList, ///< split at every comma, each part read as Int
        Enum, ///< the whole text, one of acceptedTexts(); any other text gives a fallback
        Flags, ///< split at every comma, each part one of acceptedTexts(); others ignored
    };
    Q_ENUM(Kind)

    QStringView name;
    Kind kind;
    /// Lists and flags only: white space is simplified before splitting.
    bool simplified = false;
    /// Enum and Flags only: the accepted texts, ending in a null pointer. Null otherwise.
    const char *const *texts = nullptr;

    /// The accepted texts of an Enum or Flags key; empty for the other kinds.
    QStringList acceptedTexts() const;
    /**
     * Whether the reader takes @p text for what it says: a number that fits, a valid date,
     * an accepted text (every part of a Flags list). A Bool accepts "true", "false", "1",
     * "0" and the empty text, in any letter case: any other text reads as true, which a
     * file rarely means. Text and TextList accept everything.
     */
    bool accepts(const QString &text) const;
};

/// The keys the fake device itself reads; they mean the same on every device.
VORLIX_EXPORT QList<FakeKey> deviceKeys();

/**
 * The keys the fake implementation of @p type reads itself, in the order of its getters.
 * Types whose implementation builds on another (an optical drive is a storage drive, which
 * is a block device) list only their own keys. Empty for GenericInterface, which gives
 * every key as stored, and for values without a fake implementation.
 */
VORLIX_EXPORT QList<FakeKey> interfaceKeys(Vorlix::DeviceInterface::Type type);
}
}
}

#endif
