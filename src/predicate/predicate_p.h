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

#include <QMetaProperty>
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
    /// A heap property check of @p property of @p type, taking @p value.
    static Predicate *makePropertyCheck(DeviceInterface::Type type, const QString &property,
        QVariant &&value, Predicate::ComparisonOperator compOperator);
    /// A heap predicate with the record of @p dying, which may then only be destroyed.
    static Predicate *adopt(Predicate &dying);
    /// The content of @p dying, taken without a copy; @p dying may then only be destroyed.
    static Predicate take(Predicate &dying);

    using Record = Predicate::Private;
    /// The record of @p predicate.
    static const Record *data(const Predicate &predicate) { return predicate.d; }

    /// What a property check needs from the meta-object of the interface it reads: the
    /// meta-property and the expected value converted to its type.
    struct PropertyResolution
    {
        const QMetaObject *metaObject = nullptr;
        QMetaProperty metaProperty;
        QVariant expected;
        Predicate::ComparisonOperator op = Predicate::Equals;
        int expectedBits = 0; // for Mask
        bool expectedBitsValid = false;
        // Non-zero when an equality check on an enumeration or flag property can compare
        // the value read in place with `expected` (of the property's type, or invalid)
        // byte by byte: the size of the type.
        int inPlaceSize = 0;
        int propertyIndex = -1;
        // Whether the last type read converts to a sequence (asked for mismatches only).
        QMetaType lastActualType;
        bool lastActualIsSequence = false;
    };
    /// Looks @p property up in @p metaObject and converts @p value for it.
    static void resolveProperty(PropertyResolution &resolution, const QMetaObject *metaObject,
        const QString &property, const QVariant &value, Predicate::ComparisonOperator op);
    /// Reads the resolved property of @p object, whose meta-object it was resolved against,
    /// and compares it.
    static bool compareProperty(PropertyResolution &resolution, const QObject *object);

    /// The property check on @p object (the frontend interface of a device): reads
    /// @p property through the meta-object system and compares it with @p value, resolving
    /// afresh and always comparing variants.
    static bool propertyMatches(const QObject *object, const QString &property,
        const QVariant &value, Predicate::ComparisonOperator op);

    /// Evaluates @p predicate on @p device walking its tree and resolving every property
    /// check afresh: the reference for PreparedPredicate.
    static bool matchesUnprepared(const Predicate &predicate, const Device &device);
};

/**
 * A predicate made ready to be matched against many devices: its tree laid out flat and
 * each property check resolved once per interface meta-object, on its first use, instead
 * of for every device. It refers to the predicate, which must outlive it, and belongs to
 * the thread that matches with it.
 */
class VORLIX_EXPORT PreparedPredicate
{
public:
    explicit PreparedPredicate(const Predicate &predicate);

    /// What Predicate::matches(device) gives.
    bool matches(const Device &device);

private:
    enum Kind : quint8 { False, Interface, Property, Conjunction, Disjunction };
    struct Node
    {
        Kind kind = False;
        DeviceInterface::Type ifaceType = DeviceInterface::Unknown;
        // The operands of a compound, or for a property check its entry in m_checks.
        qsizetype first = -1;
        qsizetype second = -1;
    };
    struct Check
    {
        const PredicateInternals::Record *source = nullptr;
        PredicateInternals::PropertyResolution resolution;
    };
    QVarLengthArray<Node, 8> m_nodes;
    QVarLengthArray<Check, 2> m_checks;
};
}

#endif
