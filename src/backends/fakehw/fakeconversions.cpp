#include <Vorlix/private/fakehw/fakeconversions_p.h>

#include <limits>
#include <type_traits>

namespace Vorlix::Backends::Fake::Convert
{
namespace
{
bool isText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString;
}

template<typename T>
T fromText(const QString &text, bool *ok)
{
    if constexpr (std::is_same_v<T, int>) {
        return text.toInt(ok);
    } else if constexpr (std::is_same_v<T, qlonglong>) {
        return text.toLongLong(ok);
    } else {
        return text.toULongLong(ok);
    }
}

template<typename T>
T toInteger(const QVariant &value)
{
    bool ok = false;
    if (isText(value)) {
        const T number = fromText<T>(value.toString(), &ok);
        return ok ? number : T(0);
    }
    if constexpr (std::is_signed_v<T>) {
        const qlonglong number = value.toLongLong(&ok);
        if (!ok || number < std::numeric_limits<T>::min()
            || number > std::numeric_limits<T>::max()) {
            return 0;
        }
        return T(number);
    } else {
        const qulonglong number = value.toULongLong(&ok);
        return ok ? number : 0;
    }
}
}

QString toText(const QVariant &value)
{
    return value.toString();
}

bool toBool(const QVariant &value)
{
    if (isText(value)) {
        const QString text = value.toString();
        return !(text.isEmpty() || text == QLatin1String("0")
            || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    }
    return value.toBool();
}

int toInt(const QVariant &value)
{
    return toInteger<int>(value);
}

qlonglong toLongLong(const QVariant &value)
{
    return toInteger<qlonglong>(value);
}

qulonglong toULongLong(const QVariant &value)
{
    return toInteger<qulonglong>(value);
}

double toDouble(const QVariant &value)
{
    bool ok = false;
    const double number = isText(value) ? value.toString().toDouble(&ok) : value.toDouble(&ok);
    return ok ? number : 0.0;
}

QDateTime toDateTime(const QVariant &value)
{
    if (isText(value)) {
        return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    }
    return value.toDateTime();
}

QStringList toList(const QVariant &value, bool simplify)
{
    const QString text = value.toString();
    return (simplify ? text.simplified() : text).split(QLatin1Char(','), Qt::KeepEmptyParts);
}
}
