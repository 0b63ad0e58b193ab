/*
 * Turns stored property variants into the types the fake interfaces return. Each conversion but
 * toText() and toList() first asks whether the variant holds a string, which is parsed strictly,
 * or another type, which is converted from its stored form. The three integer functions share
 * toInteger(), where a value that T cannot hold exactly becomes 0 instead of wrapping or rounding.
 */
#include <Vorlix/private/fakehw/fakeconversions_p.h>

#include <cmath>
#include <limits>
#include <type_traits>

namespace Vorlix::Backends::Fake::Convert
{
namespace
{
bool isText(const QVariant &value)
{
    // Tests the stored type, not whether the value could become text; a byte array is not text
    // here.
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

// A whole number that T holds, else 0: the rule of the text conversions, for numbers
// stored as numbers (QVariant's own conversions would wrap or round them).
template<typename T>
T toInteger(const QVariant &value)
{
    using Limits = std::numeric_limits<T>;
    bool ok = false;
    if (isText(value)) {
        const T number = fromText<T>(value.toString(), &ok);
        return ok ? number : T(0);
    }
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // The bounds are powers of two, exact as doubles; the maxima of 64-bit types are not.
        static_assert(std::is_signed_v<T> || std::is_same_v<T, qulonglong>);
        // For int the range is -2147483648 up to but excluding 2147483648. It is tested before the
        // cast, since casting an out-of-range double is undefined; NaN fails both comparisons. A
        // fraction such as 2.5 gives 0.
        const double low = double(Limits::min());
        const double end = std::is_signed_v<T> ? -low : 18446744073709551616.0;
        const bool fits = number >= low && number < end;
        return fits && std::trunc(number) == number ? T(number) : T(0);
    }
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Kept apart from the signed path, where large values would not fit: an unsigned
        // 3000000000 reads as 0 for int but survives for qlonglong.
        const qulonglong number = value.toULongLong(&ok);
        return ok && number <= qulonglong(Limits::max()) ? T(number) : T(0);
    }
    default:
        break;
    }
    const qlonglong number = value.toLongLong(&ok);
    if (!ok) {
        // A byte-array text beyond the signed range may still fit an unsigned type.
        if constexpr (!std::is_signed_v<T>) {
            const qulonglong wide = value.toULongLong(&ok);
            return ok ? T(wide) : T(0);
        }
        return T(0);
    }
    // Negatives must be settled before the unsigned comparison below, where -1 would become
    // 18446744073709551615 and pass as a valid qulonglong.
    if (number < 0) {
        return std::is_signed_v<T> && number >= qlonglong(Limits::min()) ? T(number) : T(0);
    }
    return qulonglong(number) <= qulonglong(Limits::max()) ? T(number) : T(0);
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
        // Other texts count as true, even "no" or a 0 with a space before it.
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
    // Simplifying leaves one space after a comma, so "cdr,  dvd" gives "cdr" and " dvd". An absent
    // value gives one empty part, not an empty list.
    return (simplify ? text.simplified() : text).split(QLatin1Char(','), Qt::KeepEmptyParts);
}
}
