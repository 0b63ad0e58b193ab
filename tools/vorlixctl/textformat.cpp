#include "textformat.h"

#include "deviceview.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace Vorlixctl
{
using Vorlix::DeviceInterface;

Unit unitOf(DeviceInterface::Type type, const QString &property)
{
    struct Entry
    {
        DeviceInterface::Type type;
        const char *property;
        Unit unit;
    };
    static const Entry table[] = {
        { DeviceInterface::StorageDrive, "size", Unit::Bytes },
        { DeviceInterface::StorageVolume, "size", Unit::Bytes },
        { DeviceInterface::OpticalDisc, "capacity", Unit::Bytes },
        { DeviceInterface::Battery, "chargePercent", Unit::Percent },
        { DeviceInterface::Battery, "capacity", Unit::Percent },
        { DeviceInterface::Battery, "energy", Unit::WattHours },
        { DeviceInterface::Battery, "energyFull", Unit::WattHours },
        { DeviceInterface::Battery, "energyFullDesign", Unit::WattHours },
        { DeviceInterface::Battery, "energyRate", Unit::Watts },
        { DeviceInterface::Battery, "voltage", Unit::Volts },
        { DeviceInterface::Battery, "temperature", Unit::Celsius },
        { DeviceInterface::Battery, "timeToEmpty", Unit::Seconds },
        { DeviceInterface::Battery, "timeToFull", Unit::Seconds },
        { DeviceInterface::Battery, "remainingTime", Unit::Seconds },
        { DeviceInterface::Processor, "maxSpeed", Unit::MegaHertz },
    };
    for (const Entry &entry : table) {
        if (entry.type == type && property == QLatin1String(entry.property)) {
            return entry.unit;
        }
    }
    // A property a frontend inherits from another interface's class (an optical disc's
    // size) has the unit it has there.
    const QMetaObject *metaObject = frontendMetaObject(type);
    const int index
        = metaObject ? metaObject->indexOfProperty(property.toLatin1().constData()) : -1;
    if (index < DeviceInterface::staticMetaObject.propertyCount()) {
        return Unit::None;
    }
    const QMetaObject *declaring = metaObject;
    while (declaring->propertyOffset() > index) {
        declaring = declaring->superClass();
    }
    if (declaring == metaObject) {
        return Unit::None;
    }
    QString name = QString::fromLatin1(declaring->className());
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    const DeviceInterface::Type base = interfaceType(name);
    return base == DeviceInterface::Unknown || base == type ? Unit::None : unitOf(base, property);
}

QString unitSymbol(Unit unit)
{
    // Without a default case, a compiler's switch warning can point out a new unit that was not
    // added here.
    switch (unit) {
    case Unit::None:
        break;
    case Unit::Bytes:
        return QStringLiteral("B");
    case Unit::Percent:
        return QStringLiteral("%");
    case Unit::WattHours:
        return QStringLiteral("Wh");
    case Unit::Watts:
        return QStringLiteral("W");
    case Unit::Volts:
        return QStringLiteral("V");
    case Unit::Celsius:
        return QStringLiteral("°C");
    case Unit::Seconds:
        return QStringLiteral("s");
    case Unit::MegaHertz:
        return QStringLiteral("MHz");
    }
    return QString();
}

QString humanSize(quint64 bytes)
{
    static const char units[] = "BKMGTPE";
    if (bytes < 1024) {
        return QString::number(bytes) + QLatin1Char('B');
    }
    int exponent = 0;
    double value = double(bytes);
    // The limit of 6 keeps the index on the last letter, E. The largest quint64 is just under 16E,
    // so no larger unit is needed.
    while (value >= 1024 && exponent < 6) {
        value /= 1024;
        ++exponent;
    }
    double rounded = std::round(value * 10) / 10;
    // 1023.96K rounds to 1024.0K, which is 1M.
    if (rounded >= 1024 && exponent < 6) {
        // Divides the unrounded value: 1023.96K becomes 0.99996M, which rounds to 1 and prints as
        // 1M.
        value /= 1024;
        ++exponent;
        rounded = std::round(value * 10) / 10;
    }
    // Whole results drop the decimal: 2048 bytes give 2K, 1536 give 1.5K.
    const QString number = rounded == std::floor(rounded) ? QString::number(qint64(rounded))
                                                          : QString::number(rounded, 'f', 1);
    return number + QLatin1Char(units[exponent]);
}

QString humanDuration(qint64 seconds)
{
    if (seconds < 60) {
        return QString::number(seconds) + QLatin1Char('s');
    }
    // Rounding to whole minutes comes before the split into hours, so that it can carry over: 3599
    // seconds become 60 minutes and print as 1h, not 60min.
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60) {
        return QString::number(minutes) + QStringLiteral("min");
    }
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    return rest == 0 ? QString::number(hours) + QLatin1Char('h')
                     : QStringLiteral("%1h %2min").arg(hours).arg(rest);
}

namespace
{
// At most two decimals, no trailing zeros: 41.28, 52.7, 12.
QString shortNumber(double value)
{
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    // The g format drops trailing zeros, and 15 digits hide the binary noise of a double: 41.2799
    // is rounded to 4128 hundredths and prints as 41.28.
    return QString::number(std::round(value * 100) / 100, 'g', 15);
}
}

QString withUnit(const QVariant &value, Unit unit, bool exactBytes)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (unit == Unit::None || !ok) {
        return value.toString();
    }
    switch (unit) {
    case Unit::None:
        break;
    case Unit::Bytes:
        // Exact bytes come back as bare digits without a unit letter. Both forms start from value
        // and not from number, since a double cannot hold every integer above 2^53.
        return exactBytes ? value.toString() : humanSize(value.toULongLong());
    case Unit::Percent:
        return value.toString() + QLatin1Char('%');
    case Unit::Seconds:
        return humanDuration(value.toLongLong());
    case Unit::MegaHertz:
        return value.toString() + QStringLiteral(" MHz");
    case Unit::WattHours:
    case Unit::Watts:
    case Unit::Volts:
    case Unit::Celsius:
        return shortNumber(number) + QLatin1Char(' ') + unitSymbol(unit);
    }
    return value.toString();
}

QString printable(const QString &text, bool blanks)
{
    // Tests single UTF-16 units. Surrogates fall in none of these ranges, so characters outside
    // the basic plane pass through unchanged.
    auto unsafe = [blanks](char16_t c) {
        return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029
            || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069)
            || (blanks && c == u' ');
    };
    // Looks for the first character to escape, so that text without one is returned as it is and
    // no new string is built.
    qsizetype i = 0;
    while (i < text.size() && !unsafe(text.at(i).unicode())) {
        ++i;
    }
    if (i == text.size()) {
        return text;
    }
    QString result = text.left(i);
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!unsafe(c)) {
            result += QChar(c);
        } else if (c < 0x100) {
            result += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        } else {
            result += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        }
    }
    return result;
}

namespace
{
// Counts the insertions, deletions and replacements that turn a into b, ignoring letter case. One
// row is enough: after pass i, row[j] is the distance from the first i characters of a to the
// first j of b.
qsizetype editDistance(const QString &a, const QString &b)
{
    QList<qsizetype> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's value at j - 1, which the update of row[j - 1] has already
        // overwritten when row[j] needs it.
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[j];
            const bool same = a.at(i - 1).toLower() == b.at(j - 1).toLower();
            // The three choices are dropping a character of a, inserting one of b, and replacing
            // or matching. Swapped letters count as two edits, so "siez" is 2 away from "size".
            row[j] = std::min({ row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[b.size()];
}
}

QString closestName(const QString &word, const QStringList &candidates)
{
    // This pass has no length limit, so a name that differs only in case is found even for words
    // too long for the search below.
    for (const QString &candidate : candidates) {
        if (candidate.compare(word, Qt::CaseInsensitive) == 0) {
            return candidate;
        }
    }
    // Long words are compared by far too much work for a typo check.
    if (word.size() > 256) {
        return QString();
    }
    QString best;
    // One more than the edits allowed, because the comparison below is strict: 4 letters allow 2
    // edits, 12 letters allow 4.
    qsizetype bestDistance = std::max<qsizetype>(2, word.size() / 3) + 1;
    for (const QString &candidate : candidates) {
        const qsizetype distance = editDistance(word, candidate);
        // On a tie the earlier candidate stays, so the order of the list matters.
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}
}
