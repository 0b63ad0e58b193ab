/*
 * Warns about property checks in a predicate that name a property or an enumerator the interface
 * does not have. predicateWarnings takes the predicate tree apart with a stack of its own and
 * tests the property name of each check; if that exists, checkValue tests the value. A wrong value
 * is sorted into one of two messages: a machine file's spelling, which gets translated, or an
 * unknown key, which gets a suggestion. The result is a list of texts in the order the checks are
 * written, and the predicate is left unchanged.
 */
#include "predicatelint.h"

#include "deviceview.h"
#include "machinekeys.h"
#include "textformat.h"

#include <QMetaEnum>

namespace Vorlixctl
{
using Vorlix::DeviceInterface;
using Vorlix::Predicate;

namespace
{
QStringList enumKeys(const QMetaEnum &metaEnum)
{
    QStringList keys;
    for (int i = 0; i < metaEnum.keyCount(); ++i) {
        keys.append(QString::fromLatin1(metaEnum.key(i)));
    }
    return keys;
}

// Reduces both spellings to a common form: "dvd_plus_r" and "DvdPlusR" both become "dvdplusr".
QString letters(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            result += c.toLower();
        }
    }
    return result;
}

// The enumerators a machine-file text stands for, found by their letters: "cd_rom" is CdRom,
// "disk" HardDisk; "dvd_plus_r" is one of the four DvdPlusR... enumerators.
QStringList enumeratorsFor(const QString &text, const QStringList &keys)
{
    // This may come out empty, for a text of punctuation alone. Every string contains the empty
    // one, so without the isEmpty() test below such a text would be related to all keys.
    const QString wanted = letters(text);
    QStringList equal;
    QStringList related;
    for (const QString &key : keys) {
        const QString have = letters(key);
        if (have == wanted) {
            equal.append(key);
        } else if (!wanted.isEmpty() && have.contains(wanted)) {
            related.append(key);
        }
    }
    // One exact match is enough to drop the partial ones, so a short name is not drowned by longer
    // names that contain it.
    return equal.isEmpty() ? related : equal;
}

void checkValue(const QString &where, DeviceInterface::Type type, const QMetaProperty &property,
    const QVariant &value, QStringList &warnings)
{
    // Just texts compared with enumeration properties can be misspelt in this way; other values
    // are left alone.
    if (!property.isEnumType() || value.metaType().id() != QMetaType::QString) {
        return;
    }
    const QMetaEnum metaEnum = property.enumerator();
    const QStringList keys = enumKeys(metaEnum);
    // Flags take several keys joined by '|'.
    const QStringList given = metaEnum.isFlag()
        ? value.toString().split(QLatin1Char('|'), Qt::SkipEmptyParts)
        : QStringList { value.toString() };
    for (const QString &rawKey : given) {
        const QString key = rawKey.trimmed();
        if (keys.contains(key)) {
            continue;
        }
        const QString close = closestName(key, keys);
        const bool fileSpelling = machineFileTexts(type, QString::fromLatin1(property.name()))
                                      .contains(key, Qt::CaseInsensitive);
        // A text that differs from a key in letter case alone, such as "cdrom" for CdRom, is
        // treated like a machine file's spelling.
        if (fileSpelling || (!close.isEmpty() && close.compare(key, Qt::CaseInsensitive) == 0)) {
            QStringList meant = enumeratorsFor(key, keys);
            if (meant.isEmpty() && !close.isEmpty()) {
                meant.append(close);
            }
            // The separator closes one quote and opens the next, while the message supplies the
            // outermost pair: two names A and B come out as 'A', 'B'. If no enumerator could be
            // matched, all keys are offered.
            const QString names = meant.isEmpty() ? keys.join(QStringLiteral("', '"))
                                                  : meant.join(QStringLiteral("', '"));
            warnings.append(
                QStringLiteral("%1: '%2' is how a machine file spells it; a predicate "
                               "takes the enumerator name%3 '%4'")
                    .arg(where, key, meant.size() == 1 ? QString() : QStringLiteral(", one of"),
                        names));
        } else {
            warnings.append(
                QStringLiteral("%1: %2 has no key '%3'%4")
                    .arg(where, QString::fromLatin1(metaEnum.enumName()), key,
                        close.isEmpty()
                            ? QStringLiteral("; the keys are ") + keys.join(QStringLiteral(", "))
                            : QStringLiteral("; did you mean '%1'?").arg(close)));
        }
    }
}
}

QStringList predicateWarnings(const Predicate &predicate)
{
    QStringList warnings;
    QList<Predicate> pending { predicate };
    // Deeply nested predicates are copied at each step; a command line never holds enough
    // checks for that to matter, and the bound keeps a pathological one quick.
    int budget = 1000;
    // Each node taken off the stack costs one unit, operators included. When the budget is spent,
    // the remaining checks go without warnings.
    while (!pending.isEmpty() && budget-- > 0) {
        const Predicate current = pending.takeLast();
        if (current.type() == Predicate::Conjunction || current.type() == Predicate::Disjunction) {
            // The second operand is pushed first so that the first is popped first, which keeps
            // the warnings in reading order from left to right.
            pending.append(current.secondOperand());
            pending.append(current.firstOperand());
            continue;
        }
        if (current.type() != Predicate::PropertyCheck) {
            continue;
        }
        const DeviceInterface::Type type = current.interfaceType();
        const QMetaObject *metaObject = frontendMetaObject(type);
        if (!metaObject) {
            continue; // GenericInterface reads any raw key
        }
        const QString typeName = DeviceInterface::typeToString(type);
        const QString name = current.propertyName();
        const QString where = typeName + QLatin1Char('.') + name;
        const int index = metaObject->indexOfProperty(name.toLatin1().constData());
        // Catches two cases at once: -1 for a name that does not exist, and the low indexes of
        // properties inherited from DeviceInterface and QObject, such as objectName.
        if (index < DeviceInterface::staticMetaObject.propertyCount()) {
            const QString close = closestName(name, frontendProperties(type));
            warnings.append(
                QStringLiteral("%1 has no property %2%3")
                    .arg(typeName, name,
                        close.isEmpty()
                            ? QString()
                            : QStringLiteral("; did you mean %1.%2?").arg(typeName, close)));
            continue;
        }
        checkValue(where, type, metaObject->property(index), current.matchingValue(), warnings);
    }
    return warnings;
}
}
