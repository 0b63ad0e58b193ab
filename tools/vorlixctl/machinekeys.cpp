/*
 * Compares a device's textual properties with the key tables of the fake backend and words each
 * mismatch for the user. keyProblems first gathers the keys that the offered interfaces and their
 * bases read, then walks the given values: a known key has its value tested, an unknown one is
 * tried as a misspelling, then as a key of an interface left out, and ends as a note. A second
 * pass goes the other way and looks for offered interfaces without a single given key.
 * machineFileTexts searches the same tables for one property. Nothing is kept between calls, so
 * the order of calls does not matter.
 */
#include "machinekeys.h"

#include "deviceview.h"
#include "textformat.h"

#include <Vorlix/private/fakehw/fakekeys_p.h>

#include <QMetaEnum>

namespace Vorlixctl
{
using Vorlix::DeviceInterface;
using Vorlix::Backends::Fake::FakeKey;

namespace
{
// The fake implementations that build on another read that one's keys too.
QList<DeviceInterface::Type> withBases(DeviceInterface::Type type)
{
    // The type itself comes first and its bases after it, so a search that stops at the first
    // match prefers the interface's own key to a base's key of the same name.
    switch (type) {
    case DeviceInterface::OpticalDrive:
        return { type, DeviceInterface::StorageDrive, DeviceInterface::Block };
    case DeviceInterface::OpticalDisc:
        return { type, DeviceInterface::StorageVolume, DeviceInterface::Block };
    case DeviceInterface::StorageDrive:
    case DeviceInterface::StorageVolume:
        return { type, DeviceInterface::Block };
    default:
        return { type };
    }
}

// The phrase lands after "is not" in conversionProblem, which is why the cases carry their own
// article. Enum and Flags do not arrive here, because conversionProblem words those itself.
QString kindName(FakeKey::Kind kind)
{
    switch (kind) {
    case FakeKey::Bool:
        return QStringLiteral("a boolean (true or false)");
    case FakeKey::Int:
        return QStringLiteral("an integer");
    case FakeKey::LongLong:
        return QStringLiteral("a 64-bit integer");
    case FakeKey::ULongLong:
        return QStringLiteral("an unsigned 64-bit integer");
    case FakeKey::Double:
        return QStringLiteral("a number");
    case FakeKey::DateTime:
        return QStringLiteral("an ISO 8601 date and time");
    case FakeKey::Url:
        return QStringLiteral("a URL");
    case FakeKey::IntList:
        return QStringLiteral("a comma list of integers");
    default:
        return QString::fromLatin1(QMetaEnum::fromType<FakeKey::Kind>().valueToKey(kind));
    }
}

// An enumeration key's other texts read as a fallback value; a text that spells an
// enumerator of the interface (usage "other" for Other) asks for it on purpose.
bool namesFallback(const FakeKey &key, DeviceInterface::Type type, const QString &value)
{
    // Without a meta object there are no enumerators to search, so the refused value stays a
    // problem.
    const QMetaObject *metaObject = frontendMetaObject(type);
    if (key.kind != FakeKey::Enum || !metaObject) {
        return false;
    }
    // Counting from 0 takes in enumerations inherited from base classes, and a match in any
    // enumeration of the interface is enough, not just in the one behind the key.
    for (int i = 0; i < metaObject->enumeratorCount(); ++i) {
        const QMetaEnum metaEnum = metaObject->enumerator(i);
        for (int k = 0; k < metaEnum.keyCount(); ++k) {
            if (value.compare(QLatin1String(metaEnum.key(k)), Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
    }
    return false;
}

// Defines the group that missingInterface treats as belonging together. A type added here is
// suggested for a storage device on the strength of one key.
bool isStorage(DeviceInterface::Type type)
{
    switch (type) {
    case DeviceInterface::Block:
    case DeviceInterface::StorageAccess:
    case DeviceInterface::StorageDrive:
    case DeviceInterface::StorageVolume:
    case DeviceInterface::OpticalDrive:
    case DeviceInterface::OpticalDisc:
        return true;
    default:
        return false;
    }
}

// The interface that @p key says is missing from @p offered: one that reads the key and
// either belongs with what the device offers (the storage interfaces go together) or
// reads another of the device's keys as well. One lone key of an unrelated interface is a
// generic property: sysfs and udev use the same words (serial, type, size).
DeviceInterface::Type missingInterface(const QString &key,
    const QList<DeviceInterface::Type> &offered, const QMap<QString, QString> &values)
{
    const bool storage = std::any_of(offered.cbegin(), offered.cend(), isStorage);
    // The order matters: when several interfaces that are not offered read the key and qualify,
    // the first one in this list is reported.
    const QList<DeviceInterface::Type> all = { DeviceInterface::Processor, DeviceInterface::Block,
        DeviceInterface::StorageAccess, DeviceInterface::StorageDrive,
        DeviceInterface::OpticalDrive, DeviceInterface::StorageVolume, DeviceInterface::OpticalDisc,
        DeviceInterface::Camera, DeviceInterface::PortableMediaPlayer, DeviceInterface::Battery,
        DeviceInterface::NetworkShare };
    for (DeviceInterface::Type type : all) {
        if (offered.contains(type)) {
            continue;
        }
        const QList<FakeKey> keys = Vorlix::Backends::Fake::interfaceKeys(type);
        const bool reads = std::any_of(
            keys.cbegin(), keys.cend(), [&](const FakeKey &k) { return k.name == key; });
        if (!reads) {
            continue;
        }
        // The count includes the key being asked about, since the caller takes it from the same
        // values. One lone Camera key on a drive therefore gives 1 and is passed over, while a
        // second Camera key gives 2 and names Camera as missing. Between storage interfaces 1 is
        // enough.
        const qsizetype given = std::count_if(keys.cbegin(), keys.cend(),
            [&](const FakeKey &k) { return values.contains(k.name.toString()); });
        if (given >= 2 || (storage && isStorage(type))) {
            return type;
        }
    }
    // Unknown tells keyProblems to file the key as a generic property.
    return DeviceInterface::Unknown;
}

// Expects a value that the key has already refused; it explains the refusal and does not test for
// one.
QString conversionProblem(const FakeKey &key, const QString &value)
{
    const QString name = key.name.toString();
    if (key.kind == FakeKey::Enum || key.kind == FakeKey::Flags) {
        const QStringList accepted = key.acceptedTexts();
        // Flags are judged part by part, so a good part is not blamed for a bad neighbour. Empty
        // parts are kept: "a,,b" yields three, and the middle one is looked up like the others. An
        // Enum value stays whole even if it contains a comma.
        QStringList parts = key.kind == FakeKey::Flags
            ? value.simplified().split(QLatin1Char(','), Qt::KeepEmptyParts)
            : QStringList { value };
        QStringList wrong;
        for (const QString &part : std::as_const(parts)) {
            if (!accepted.contains(part.trimmed())) {
                wrong.append(part.trimmed());
            }
        }
        // All wrong parts are listed, but the suggestion is made for the first one. value(0) gives
        // an empty string rather than failing should the list be empty.
        const QString first = wrong.value(0);
        const QString close = closestName(first, accepted);
        // The three texts go into one arg() call, which fills the places in a single pass. With
        // chained calls, a user's value such as "%3" would itself be taken for a place marker.
        return QStringLiteral("%1: '%2' is not one of its texts%3")
            .arg(name, wrong.join(QLatin1Char(',')),
                close.isEmpty() ? QStringLiteral(" (%1)").arg(accepted.join(QStringLiteral(", ")))
                                : QStringLiteral("; did you mean '%1'?").arg(close));
    }
    return QStringLiteral("%1: '%2' is not %3").arg(name, value, kindName(key.kind));
}
}

QList<KeyProblem> keyProblems(
    const QList<DeviceInterface::Type> &interfaces, const QMap<QString, QString> &values)
{
    QList<KeyProblem> problems;
    QList<FakeKey> known = Vorlix::Backends::Fake::deviceKeys();
    // Runs parallel to known: owners.at(i) is the interface that known.at(i) came from, with
    // Unknown for the keys of the device itself. Whatever is appended to one list must be appended
    // to the other.
    QList<DeviceInterface::Type> owners(known.size(), DeviceInterface::Unknown);
    // Bases overlap, so each table is loaded once. For Block plus OpticalDrive, Block is read
    // first, then OpticalDrive and StorageDrive, and the second Block is skipped.
    QList<DeviceInterface::Type> read;
    for (DeviceInterface::Type type : interfaces) {
        const QList<DeviceInterface::Type> types = withBases(type);
        for (DeviceInterface::Type base : types) {
            if (!read.contains(base)) {
                read.append(base);
                const QList<FakeKey> keys = Vorlix::Backends::Fake::interfaceKeys(base);
                known += keys;
                owners += QList<DeviceInterface::Type>(keys.size(), base);
            }
        }
    }
    // Same order as known, so an index found here fits known and owners too. Where a name occurs
    // twice, indexOf picks the first, which puts device keys ahead of interface keys.
    QStringList knownNames;
    for (const FakeKey &key : std::as_const(known)) {
        knownNames.append(key.name.toString());
    }
    // A QMap iterates in key order, so the problems of this pass come out sorted by key.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() == QLatin1String("interfaces")) {
            continue; // its names are checked with the device, with the closest name
        }
        if (it.key().isEmpty()) {
            problems.append({ it.key(), QStringLiteral("a property without a key") });
            continue;
        }
        const qsizetype index = knownNames.indexOf(it.key());
        if (index >= 0) {
            if (!known.at(index).accepts(it.value())
                && !namesFallback(known.at(index), owners.at(index), it.value())) {
                problems.append({ it.key(), conversionProblem(known.at(index), it.value()) });
            }
            continue;
        }
        // A key no interface of the device reads. Records carry every udev property and
        // sysfs attribute under its own name, so such a key is a generic property unless it
        // looks like a slip: a near miss of a key the device should give but does not, or a
        // key of an interface left out of the list.
        const QString close = closestName(it.key(), knownNames);
        if (!close.isEmpty() && !values.contains(close)) {
            problems.append({ it.key(),
                QStringLiteral("no interface of the device reads key %1; did you mean %2?")
                    .arg(it.key(), close) });
            continue;
        }
        // A base's key cannot get this far even if the base is not in the list: withBases has
        // already put its name into knownNames.
        const DeviceInterface::Type owner = missingInterface(it.key(), interfaces, values);
        if (owner != DeviceInterface::Unknown) {
            problems.append({ it.key(),
                QStringLiteral("key %1 is read by %2, which the device does not offer")
                    .arg(it.key(), DeviceInterface::typeToString(owner)) });
            continue;
        }
        problems.append({ it.key(),
            QStringLiteral("key %1 is a generic property: no interface of the device reads it")
                .arg(it.key()),
            KeyProblem::Note });
    }
    // This pass looks at each interface's own table, without its bases. An OpticalDrive given
    // nothing but Block keys is therefore reported. An interface whose table is empty has nothing
    // to give and passes.
    for (DeviceInterface::Type type : interfaces) {
        const QList<FakeKey> keys = Vorlix::Backends::Fake::interfaceKeys(type);
        const bool given = keys.isEmpty()
            || std::any_of(keys.cbegin(), keys.cend(),
                [&](const FakeKey &key) { return values.contains(key.name.toString()); });
        if (!given) {
            QStringList names;
            for (const FakeKey &key : keys) {
                names.append(key.name.toString());
            }
            // Filed under "interfaces" because no single property is at fault: either the list
            // entry or all of the interface's keys are out of place.
            problems.append({ QStringLiteral("interfaces"),
                QStringLiteral("%1 is offered but none of its keys is given (%2)")
                    .arg(DeviceInterface::typeToString(type), names.join(QStringLiteral(", "))) });
        }
    }
    return problems;
}

QStringList machineFileTexts(DeviceInterface::Type type, const QString &property)
{
    // Bases are searched as well, so asking for a StorageVolume property also finds a key that is
    // listed under Block.
    const QList<DeviceInterface::Type> types = withBases(type);
    for (DeviceInterface::Type base : types) {
        const QList<FakeKey> keys = Vorlix::Backends::Fake::interfaceKeys(base);
        for (const FakeKey &key : keys) {
            if (key.name == property) {
                return key.acceptedTexts();
            }
        }
    }
    return {};
}
}
