#ifndef VORLIX_TEST_ANSWERS_H
#define VORLIX_TEST_ANSWERS_H

#include <QMap>
#include <QString>
#include <QStringList>

/**
 * Everything an application can ask the calling thread's registry, as text: one line
 * "UDI<TAB>question<TAB>answer" per answer, UDIs without their backend's prefix, sorted.
 * Interface values are read through the meta-object system, so a getter that a
 * recording forgets shows up as a difference.
 */
struct Answers
{
    QStringList lines;
    /// The generic properties of each device (UDI without prefix), as text.
    QMap<QString, QMap<QString, QString>> generic;
    /// The interfaces each device offers, by name.
    QMap<QString, QStringList> interfaces;
};

Answers askEverything();

/// The lines of @p a and @p b that differ, at most @p limit of each, for a failure message.
QString differences(const QStringList &a, const QStringList &b, int limit = 12);

/// The keys that the fake backend reads for a device offering @p interfaces: where a
/// recording puts its answers, so generic properties under these names cannot survive.
QStringList machineFileKeys(const QStringList &interfaces);

#endif
