#include <Vorlix/predicate.h>
#include <Vorlix/private/predicate_p.h>

#include <QStringList>

// The text form that Predicate::fromString reads back. Nothing is escaped: values are
// written as they are, so a quote inside a string value doesn't survive a round trip.

namespace Vorlix
{
namespace
{
QString typeName(DeviceInterface::Type type)
{
    const QString name = DeviceInterface::typeToString(type);
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QStringList: {
        QString text = QStringLiteral("{");
        const QStringList items = value.toStringList();
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0) {
                text += QLatin1String(", ");
            }
            text += QLatin1Char('\'') + items.at(i) + QLatin1Char('\'');
        }
        return text + QLatin1Char('}');
    }
    default:
        return QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
    }
}
}

QString Predicate::toString() const
{
    // Work items are either a predicate to print (possibly null, printed like an invalid
    // one) or a literal piece of a compound's text.
    struct Item
    {
        const Predicate *predicate;
        const char *literal;
    };
    QString text;
    QVarLengthArray<Item, 32> todo;
    todo.append({ this, nullptr });
    while (!todo.isEmpty()) {
        const Item item = takeLast(todo);
        if (item.literal) {
            text += QLatin1String(item.literal);
            continue;
        }
        const Private *p = item.predicate ? item.predicate->d : nullptr;
        if (!p || !p->isValid) {
            text += QLatin1String("False");
            continue;
        }
        switch (p->type) {
        case Conjunction:
        case Disjunction:
            text += QLatin1Char('[');
            todo.append({ nullptr, "]" });
            todo.append({ p->operand2, nullptr });
            todo.append({ nullptr, p->type == Conjunction ? " AND " : " OR " });
            todo.append({ p->operand1, nullptr });
            break;
        case InterfaceCheck:
            text += QLatin1String("IS ") + typeName(p->ifaceType);
            break;
        case PropertyCheck:
            text += typeName(p->ifaceType) + QLatin1Char('.') + p->property + QLatin1Char(' ')
                + (p->compOperator == Equals ? QLatin1String("==") : QLatin1String(" &"))
                + QLatin1Char(' ') + valueText(p->value);
            break;
        }
    }
    return text;
}
}
