#ifndef VORLIX_PREDICATE_P_H
#define VORLIX_PREDICATE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/predicate.h>
#include <Vorlix/vorlix_export.h>

#include <QVarLengthArray>

class QObject;

namespace Vorlix
{
/**
 * The record a predicate owns alone. A compound owns both operands; the operands of
 * a check are null. The destructor leaves the operands alone: Predicate tears trees
 * down without recursion.
 */
class Predicate::Private
{
public:
    bool isValid = false;
    Predicate::Type type = Predicate::PropertyCheck;
    DeviceInterface::Type ifaceType = DeviceInterface::Unknown;
    QString property;
    QVariant value;
    Predicate::ComparisonOperator compOperator = Predicate::Equals;
    Predicate *operand1 = nullptr;
    Predicate *operand2 = nullptr;
};

/// Pops the top of a work stack (the tree walks keep their own stacks, never recursing).
template<typename T, qsizetype Prealloc>
T takeLast(QVarLengthArray<T, Prealloc> &stack)
{
    T top = stack.last();
    stack.removeLast();
    return top;
}

struct VORLIX_EXPORT PredicateInternals
{
    /// Turns @p predicate, which must be a fresh invalid check, into a compound of @p type
    /// that owns both operands.
    static void becomeCompound(
        Predicate &predicate, Predicate::Type type, Predicate *first, Predicate *second);
    /// A compound of @p type that takes ownership of both operands (no copy is made).
    static Predicate compound(Predicate::Type type, Predicate *first, Predicate *second);
    /// The same on the heap.
    static Predicate *makeCompound(Predicate::Type type, Predicate *first, Predicate *second);
    /// A heap predicate with the record of @p dying, which may then only be destroyed.
    static Predicate *adopt(Predicate &dying);
    /// The content of @p from, taken without a copy; @p from is left invalid.
    static Predicate take(Predicate &from);

    /// The property check on @p object (the frontend interface of a device): reads
    /// @p property through the meta-object system and compares it with @p value.
    static bool propertyMatches(const QObject *object, const QString &property,
        const QVariant &value, Predicate::ComparisonOperator op);
};
}

#endif
