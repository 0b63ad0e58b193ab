#ifndef VORLIX_PREDICATE_H
#define VORLIX_PREDICATE_H

#include <Vorlix/deviceinterface.h>
#include <Vorlix/vorlix_export.h>

#include <QSet>
#include <QString>
#include <QVariant>

#include <utility>

namespace Vorlix
{
class Device;

/**
 * A boolean expression over the interfaces of a device, used to query devices.
 *
 * A predicate is a property check (an interface property compared with a value), an
 * interface check (the device offers an interface), or the conjunction or disjunction
 * of two predicates. Predicates are plain values: every copy is deep, nothing is
 * shared. Whether a predicate is valid is decided when it is built; an invalid one
 * never matches, uses no type and prints as "False". Combining always gives a valid
 * predicate, even from invalid operands.
 *
 * Predicates built in code may be nested arbitrarily deep; copying, destroying,
 * printing and evaluating them does not recurse on the call stack. The combining
 * operators move operands given as rvalues (temporaries, std::move) instead of copying
 * them, so that building a predicate of n terms costs O(n) whatever its shape:
 * a & (b & (c & d)) and ((a & b) & c) & d alike.
 *
 * An invalid predicate given to Device::listFromQuery() restricts nothing, so every
 * device is listed; a text that does not read as a valid predicate lists no device.
 */
class VORLIX_EXPORT Predicate
{
public:
    /// How a property check compares the property with its matching value.
    enum ComparisonOperator {
        Equals = 0, ///< the property value equals the matching value
        Mask = 1, ///< property and matching value, as integers, share a set bit
    };

    /// The kind of a predicate.
    enum Type {
        PropertyCheck = 0, ///< compares one property of an interface with a value
        Conjunction = 1, ///< both operands hold
        Disjunction = 2, ///< one operand or both hold
        InterfaceCheck = 3, ///< the device offers an interface
    };

    /// An invalid predicate.
    Predicate();
    /// A check of @p property of the interface @p ifaceType (stored as given, Unknown included).
    Predicate(const DeviceInterface::Type &ifaceType, const QString &property,
        const QVariant &value, ComparisonOperator compOperator = Equals);
    /// As above with the interface named as in DeviceInterface::stringToType; invalid for
    /// a name that is no type.
    Predicate(const QString &ifaceName, const QString &property, const QVariant &value,
        ComparisonOperator compOperator = Equals);
    /// The device must offer @p ifaceType.
    explicit Predicate(const DeviceInterface::Type &ifaceType);
    /// The device must offer the interface named @p ifaceName; invalid for an unknown name.
    explicit Predicate(const QString &ifaceName);
    /// A copy of @p other.
    Predicate(const Predicate &other);
    /// Takes the content of @p other, which is left an invalid predicate.
    Predicate(Predicate &&other);
    ~Predicate();

    /// Makes this a copy of @p other.
    Predicate &operator=(const Predicate &other);
    /// Takes the content of @p other, which gets the old content of this predicate.
    Predicate &operator=(Predicate &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Exchanges the contents of this predicate and @p other.
    void swap(Predicate &other) noexcept { std::swap(d, other.d); }

    /// The conjunction of this predicate (first) and @p other; both are copied, or moved
    /// when they are rvalues.
    Predicate operator&(Predicate other) &;
    /// As above, moving this predicate.
    Predicate operator&(Predicate other) &&;
    /// Makes this predicate the conjunction of its old content and @p other.
    /// The old content is moved, not copied, so chaining n terms costs O(n).
    Predicate &operator&=(Predicate other);
    /// The disjunction of this predicate (first) and @p other, copied or moved as for &.
    Predicate operator|(Predicate other) &;
    /// As above, moving this predicate.
    Predicate operator|(Predicate other) &&;
    /// Makes this predicate the disjunction of its old content and @p other.
    Predicate &operator|=(Predicate other);

    /// Whether the predicate can be evaluated; a default-constructed one cannot.
    bool isValid() const;
    /// Whether @p device satisfies the predicate; evaluated left to right, short-circuiting.
    bool matches(const Device &device) const;
    /// The interface types the predicate mentions; empty for an invalid predicate.
    QSet<DeviceInterface::Type> usedTypes() const;

    /// The text form, for instance "[IS StorageDrive AND StorageDrive.removable == true]".
    /// Nothing is escaped.
    QString toString() const;

    /**
     * Reads the text form. Returns an invalid predicate, after a warning in the message
     * log, when the text cannot be read; an unknown interface name is no error but makes
     * the predicate built for it invalid.
     *
     * Integer values are read as an int when they fit into 32 bits, otherwise as a
     * qlonglong when they fit into 64 bits; a number beyond that makes the text a
     * syntax error. Decimal numbers are read the same way in every locale. Quoted
     * texts keep every character. Each character that belongs to no token is skipped
     * with a warning, the first few one by one and the rest counted in one more.
     */
    static Predicate fromString(const QString &predicate);

    /// The kind of predicate.
    Type type() const;
    /// The interface a property or interface check names.
    DeviceInterface::Type interfaceType() const;
    /// The property a property check reads.
    QString propertyName() const;
    /// The value a property check compares with.
    QVariant matchingValue() const;
    /// How a property check compares.
    ComparisonOperator comparisonOperator() const;
    /// A copy of the first operand of a compound predicate; invalid for any other kind.
    Predicate firstOperand() const;
    /// A copy of the second operand of a compound predicate; invalid for any other kind.
    Predicate secondOperand() const;

private:
    class Private;
    explicit Predicate(Private *data)
        : d(data)
    {
    }
    Private *d;
    friend struct PredicateInternals;
};

inline void swap(Predicate &first, Predicate &second) noexcept
{
    first.swap(second);
}
}

// A predicate is one pointer to a record that points nowhere back: containers may move it
// by memory copy.
Q_DECLARE_TYPEINFO(Vorlix::Predicate, Q_RELOCATABLE_TYPE);

#endif
