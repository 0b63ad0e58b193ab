#ifndef VORLIXCTL_TEXTFORMAT_H
#define VORLIXCTL_TEXTFORMAT_H

#include <Vorlix/DeviceInterface>

#include <QString>
#include <QVariant>

// Texts for people: quantities with their units, and device texts made safe for a terminal.

namespace Vorlixctl
{
/// The unit in which an interface property is given.
enum class Unit {
    None,
    Bytes,
    Percent,
    WattHours,
    Watts,
    Volts,
    Celsius,
    Seconds,
    MegaHertz,
};

Unit unitOf(Vorlix::DeviceInterface::Type type, const QString &property);
/// The unit's symbol as documented ("B", "%", "Wh", ...); empty for None.
QString unitSymbol(Unit unit);

/// A size in binary units with one decimal, such as "931.5G" or "512B".
QString humanSize(quint64 bytes);
/// A time span such as "1h 23min", "45min" or "30s".
QString humanDuration(qint64 seconds);
/// A number with @p unit, given as the property's value: "41.28 Wh", "78%", "5200 MHz";
/// sizes as humanSize() unless @p exactBytes. A value that is no number is returned as is.
QString withUnit(const QVariant &value, Unit unit, bool exactBytes);

/**
 * @p text with every character that a terminal could act on written as an escape:
 * control characters (C0, DEL, C1) as \xNN, line and paragraph separators and
 * bidirectional controls as \uNNNN. With @p blanks, spaces too (\x20), so that blank-separated
 * fields stay apart.
 */
QString printable(const QString &text, bool blanks = false);

/**
 * The candidate closest to @p word: one equal but for letter case, else the one with the
 * fewest edits if that is few enough for a slip of the keyboard; empty when none is close.
 */
QString closestName(const QString &word, const QStringList &candidates);
}

#endif
