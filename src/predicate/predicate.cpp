#include <Vorlix/device.h>
#include <Vorlix/predicate.h>
#include <Vorlix/private/predicate_p.h>

#include <QMetaEnum>
#include <QMetaProperty>
#include <QSequentialIterable>

#include <cstring>

#include <utility>

// Predicates built in code can be nested far deeper than any call stack allows (a long
// chain of &= is a left-leaning tree of that depth), so every walk over a tree keeps its
// own work stack instead of recursing.

namespace Vorlix
{
Predicate::Predicate()
    : d(new Private)
{
}

Predicate::Predicate(const DeviceInterface::Type &ifaceType, const QString &property,
    const QVariant &value, ComparisonOperator compOperator)
    : d(new Private)
{
    d->isValid = true;
    d->ifaceType = ifaceType;
    d->property = property;
    d->value = value;
    d->compOperator = compOperator;
}

Predicate::Predicate(const QString &ifaceName, const QString &property, const QVariant &value,
    ComparisonOperator compOperator)
    : d(new Private)
{
    const DeviceInterface::Type ifaceType = DeviceInterface::stringToType(ifaceName);
    if (static_cast<int>(ifaceType) == -1) {
        return;
    }
    d->isValid = true;
    d->ifaceType = ifaceType;
    d->property = property;
    d->value = value;
    d->compOperator = compOperator;
}

Predicate::Predicate(const DeviceInterface::Type &ifaceType)
    : d(new Private)
{
    d->isValid = true;
    d->type = InterfaceCheck;
    d->ifaceType = ifaceType;
}

Predicate::Predicate(const QString &ifaceName)
    : d(new Private)
{
    const DeviceInterface::Type ifaceType = DeviceInterface::stringToType(ifaceName);
    if (static_cast<int>(ifaceType) == -1) {
        return;
    }
    d->isValid = true;
    d->type = InterfaceCheck;
    d->ifaceType = ifaceType;
}

Predicate::Predicate(const Predicate &other)
    : d(new Private)
{
    struct Job
    {
        const Private *from;
        Private *to;
    };
    QVarLengthArray<Job, 16> jobs;
    jobs.append({ other.d, d });
    while (!jobs.isEmpty()) {
        const Job job = takeLast(jobs);
        *job.to = *job.from;
        // The assignment copied the source's operand pointers; give the copy its own.
        job.to->operand1 = nullptr;
        job.to->operand2 = nullptr;
        if (job.from->operand1) {
            job.to->operand1 = new Predicate;
            jobs.append({ job.from->operand1->d, job.to->operand1->d });
        }
        if (job.from->operand2) {
            job.to->operand2 = new Predicate;
            jobs.append({ job.from->operand2->d, job.to->operand2->d });
        }
    }
}

Predicate::Predicate(Predicate &&other)
    : d(new Private)
{
    swap(other);
}

Predicate::~Predicate()
{
    if (!d) {
        return; // a parameter whose record an operator took
    }
    // Operands are detached before they are deleted, so each delete below is shallow.
    QVarLengthArray<Predicate *, 16> doomed;
    doomed.append(std::exchange(d->operand1, nullptr));
    doomed.append(std::exchange(d->operand2, nullptr));
    while (!doomed.isEmpty()) {
        Predicate *predicate = takeLast(doomed);
        if (!predicate) {
            continue;
        }
        doomed.append(std::exchange(predicate->d->operand1, nullptr));
        doomed.append(std::exchange(predicate->d->operand2, nullptr));
        delete predicate;
    }
    delete d;
}

Predicate &Predicate::operator=(const Predicate &other)
{
    if (this != &other) {
        Predicate copy(other);
        std::swap(d, copy.d);
    }
    return *this;
}

namespace
{
// A heap predicate holding the content of @p from, which is left invalid; no copy.
Predicate *taken(Predicate &from)
{
    auto *predicate = new Predicate;
    predicate->swap(from);
    return predicate;
}
}

// The operators take their right operand by value: a copy for an lvalue, the content
// itself for an rvalue. Either way the parameter dies with the call, so its record is
// taken without leaving a new one behind.
Predicate *PredicateInternals::adopt(Predicate &dying)
{
    return new Predicate(std::exchange(dying.d, nullptr));
}

Predicate Predicate::operator&(Predicate other) &
{
    return PredicateInternals::compound(
        Conjunction, new Predicate(*this), PredicateInternals::adopt(other));
}

Predicate Predicate::operator&(Predicate other) &&
{
    return PredicateInternals::compound(
        Conjunction, taken(*this), PredicateInternals::adopt(other));
}

Predicate &Predicate::operator&=(Predicate other)
{
    // `other` is already a copy when the argument was this very predicate.
    Predicate *first = taken(*this);
    PredicateInternals::becomeCompound(*this, Conjunction, first, PredicateInternals::adopt(other));
    return *this;
}

Predicate Predicate::operator|(Predicate other) &
{
    return PredicateInternals::compound(
        Disjunction, new Predicate(*this), PredicateInternals::adopt(other));
}

Predicate Predicate::operator|(Predicate other) &&
{
    return PredicateInternals::compound(
        Disjunction, taken(*this), PredicateInternals::adopt(other));
}

Predicate &Predicate::operator|=(Predicate other)
{
    Predicate *first = taken(*this);
    PredicateInternals::becomeCompound(*this, Disjunction, first, PredicateInternals::adopt(other));
    return *this;
}

bool Predicate::isValid() const
{
    return d->isValid;
}

bool Predicate::matches(const Device &device) const
{
    return PreparedPredicate(*this).matches(device);
}

QSet<DeviceInterface::Type> Predicate::usedTypes() const
{
    QSet<DeviceInterface::Type> types;
    QVarLengthArray<const Predicate *, 16> todo;
    todo.append(this);
    while (!todo.isEmpty()) {
        const Predicate *predicate = takeLast(todo);
        if (!predicate || !predicate->d->isValid) {
            continue;
        }
        switch (predicate->d->type) {
        case PropertyCheck:
        case InterfaceCheck:
            types.insert(predicate->d->ifaceType);
            break;
        case Conjunction:
        case Disjunction:
            todo.append(predicate->d->operand2);
            todo.append(predicate->d->operand1);
            break;
        }
    }
    return types;
}

Predicate::Type Predicate::type() const
{
    return d->type;
}

DeviceInterface::Type Predicate::interfaceType() const
{
    return d->ifaceType;
}

QString Predicate::propertyName() const
{
    return d->property;
}

QVariant Predicate::matchingValue() const
{
    return d->value;
}

Predicate::ComparisonOperator Predicate::comparisonOperator() const
{
    return d->compOperator;
}

Predicate Predicate::firstOperand() const
{
    return d->operand1 ? *d->operand1 : Predicate();
}

Predicate Predicate::secondOperand() const
{
    return d->operand2 ? *d->operand2 : Predicate();
}

// --- PredicateInternals --------------------------------------------------------

bool PredicateInternals::matchesUnprepared(const Predicate &predicate, const Device &device)
{
    // Left to right with short-circuit. `pending` holds the compounds whose first operand
    // is being evaluated; a second operand replaces its compound, since its result is the
    // compound's result.
    QVarLengthArray<const Predicate::Private *, 16> pending;
    const Predicate *current = &predicate;
    for (;;) {
        bool result = false;
        const Predicate::Private *p = current ? current->d : nullptr;
        if (p && p->isValid) {
            switch (p->type) {
            case Predicate::Conjunction:
            case Predicate::Disjunction:
                pending.append(p);
                current = p->operand1;
                continue;
            case Predicate::InterfaceCheck:
                result = device.isDeviceInterface(p->ifaceType);
                break;
            case Predicate::PropertyCheck:
                if (const DeviceInterface *iface = device.asDeviceInterface(p->ifaceType)) {
                    result = PredicateInternals::propertyMatches(
                        iface, p->property, p->value, p->compOperator);
                }
                break;
            }
        }
        for (;;) {
            if (pending.isEmpty()) {
                return result;
            }
            const Predicate::Private *compound = takeLast(pending);
            const bool decided = compound->type == Predicate::Conjunction ? !result : result;
            if (!decided) {
                current = compound->operand2;
                break;
            }
        }
    }
}

void PredicateInternals::becomeCompound(
    Predicate &predicate, Predicate::Type type, Predicate *first, Predicate *second)
{
    Predicate::Private *d = predicate.d;
    d->isValid = true;
    d->type = type;
    d->operand1 = first;
    d->operand2 = second;
}

Predicate PredicateInternals::compound(Predicate::Type type, Predicate *first, Predicate *second)
{
    Predicate compound;
    becomeCompound(compound, type, first, second);
    return compound;
}

Predicate *PredicateInternals::makeCompound(
    Predicate::Type type, Predicate *first, Predicate *second)
{
    auto *compound = new Predicate;
    becomeCompound(*compound, type, first, second);
    return compound;
}

Predicate *PredicateInternals::makePropertyCheck(DeviceInterface::Type type,
    const QString &property, QVariant &&value, Predicate::ComparisonOperator compOperator)
{
    auto *d = new Predicate::Private;
    d->isValid = true;
    d->ifaceType = type;
    d->property = property;
    d->value = std::move(value);
    d->compOperator = compOperator;
    return new Predicate(d);
}

Predicate PredicateInternals::take(Predicate &dying)
{
    return Predicate(std::exchange(dying.d, nullptr));
}

namespace
{
// A variant of the enumeration or flag type @p type holding @p number, sized as the type is.
QVariant enumValue(QMetaType type, int number)
{
    switch (type.sizeOf()) {
    case 1: {
        const auto value = static_cast<qint8>(number);
        return QVariant(type, &value);
    }
    case 2: {
        const auto value = static_cast<qint16>(number);
        return QVariant(type, &value);
    }
    case 4:
        return QVariant(type, &number);
    case 8: {
        const auto value = static_cast<qint64>(number);
        return QVariant(type, &value);
    }
    default:
        return QVariant(number);
    }
}

// What QString::toLatin1 gives (other characters become '?'), into a buffer on the stack:
// a property check runs once per candidate device, and its texts are short.
using Latin1 = QVarLengthArray<char, 64>;

const char *toLatin1(QStringView text, Latin1 &buffer)
{
    buffer.resize(text.size() + 1);
    char *out = buffer.data();
    for (const QChar c : text) {
        *out++ = c.unicode() < 0x100 ? char(c.unicode()) : '?';
    }
    *out = '\0';
    return buffer.constData();
}
}

void PredicateInternals::resolveProperty(PropertyResolution &resolution,
    const QMetaObject *metaObject, const QString &property, const QVariant &value,
    Predicate::ComparisonOperator op)
{
    Latin1 buffer;
    resolution.metaObject = metaObject;
    resolution.metaProperty
        = metaObject->property(metaObject->indexOfProperty(toLatin1(property, buffer)));
    resolution.op = op;
    resolution.lastActualType = QMetaType();
    resolution.lastActualIsSequence = false;

    const QMetaProperty &metaProperty = resolution.metaProperty;
    QVariant &expected = resolution.expected;
    expected = value;
    if (metaProperty.isEnumType()) { // flag types included
        if (value.typeId() == QMetaType::QString) {
            bool known = false;
            const int number
                = metaProperty.enumerator().keysToValue(toLatin1(value.toString(), buffer), &known);
            expected = known ? enumValue(metaProperty.metaType(), number) : QVariant();
        } else if (value.typeId() == QMetaType::Int) {
            // An enumeration object may hold only values of its enumeration (a flag type any
            // combination); another number stays a plain int, which equals no value of the
            // property and still works with Mask.
            if (metaProperty.enumerator().isFlag()
                || metaProperty.enumerator().valueToKey(value.toInt())) {
                expected = enumValue(metaProperty.metaType(), value.toInt());
            }
        }
    }
    if (op == Predicate::Mask) {
        resolution.expectedBits = expected.toInt(&resolution.expectedBitsValid);
    }
    resolution.inPlaceSize = 0;
    const int size = int(metaProperty.metaType().sizeOf());
    if (op == Predicate::Equals && metaProperty.isEnumType() && metaProperty.isReadable()
        && size > 0 && size <= int(sizeof(qint64))
        && (!expected.isValid() || expected.metaType() == metaProperty.metaType())) {
        resolution.inPlaceSize = size;
        resolution.propertyIndex = metaProperty.propertyIndex();
    }
}

bool PredicateInternals::compareProperty(PropertyResolution &resolution, const QObject *object)
{
    const QMetaProperty &metaProperty = resolution.metaProperty;
    if (resolution.inPlaceSize != 0) {
        // What QMetaProperty::read does, into a buffer instead of a new variant: an
        // enumeration equals another exactly when its bytes do, and is no sequence.
        alignas(qint64) char buffer[sizeof(qint64)] = {};
        QVariant written;
        int status = -1;
        void *argv[] = { buffer, &written, &status };
        QMetaObject::metacall(const_cast<QObject *>(object), QMetaObject::ReadProperty,
            resolution.propertyIndex, argv);
        if (status == -1 && argv[0] == buffer) {
            return resolution.expected.isValid()
                && std::memcmp(buffer, resolution.expected.constData(), resolution.inPlaceSize)
                == 0;
        }
        // A meta-object that hands its value over differently (moc's never do) is read
        // the general way.
    }
    const QVariant actual = metaProperty.isReadable() ? metaProperty.read(object) : QVariant();

    if (resolution.op == Predicate::Mask) {
        bool actualOk = false;
        const int actualBits = actual.toInt(&actualOk);
        return actualOk && resolution.expectedBitsValid
            && (actualBits & resolution.expectedBits) != 0;
    }
    if (resolution.op != Predicate::Equals) {
        return false;
    }

    const QVariant &expected = resolution.expected;
    if (actual == expected) {
        return true;
    }
    // A list-valued property matches a single value it contains.
    if (actual.metaType() != resolution.lastActualType) {
        resolution.lastActualType = actual.metaType();
        resolution.lastActualIsSequence
            = QMetaType::canConvert(actual.metaType(), QMetaType::fromType<QSequentialIterable>());
    }
    if (resolution.lastActualIsSequence) {
        const QSequentialIterable elements = actual.value<QSequentialIterable>();
        for (const QVariant &element : elements) {
            if (element == expected) {
                return true;
            }
        }
    }
    return false;
}

bool PredicateInternals::propertyMatches(const QObject *object, const QString &property,
    const QVariant &value, Predicate::ComparisonOperator op)
{
    PropertyResolution resolution;
    resolveProperty(resolution, object->metaObject(), property, value, op);
    resolution.inPlaceSize = 0; // the general comparison, the reference for the one in place
    return compareProperty(resolution, object);
}

// --- PreparedPredicate ---------------------------------------------------------

PreparedPredicate::PreparedPredicate(const Predicate &predicate)
{
    // Pre-order; a job names its parent node (or -1) and which operand it is.
    struct Job
    {
        const Predicate *predicate;
        qsizetype parent;
        bool second;
    };
    QVarLengthArray<Job, 16> jobs;
    jobs.append({ &predicate, -1, false });
    while (!jobs.isEmpty()) {
        const Job job = takeLast(jobs);
        const qsizetype index = m_nodes.size();
        if (job.parent >= 0) {
            Node &parent = m_nodes[job.parent];
            (job.second ? parent.second : parent.first) = index;
        }
        Node node;
        const PredicateInternals::Record *p
            = job.predicate ? PredicateInternals::data(*job.predicate) : nullptr;
        if (p && p->isValid) {
            node.ifaceType = p->ifaceType;
            switch (p->type) {
            case Predicate::InterfaceCheck:
                node.kind = Interface;
                break;
            case Predicate::PropertyCheck:
                node.kind = Property;
                node.first = m_checks.size();
                m_checks.append(Check());
                m_checks.last().source = p;
                break;
            case Predicate::Conjunction:
            case Predicate::Disjunction:
                node.kind = p->type == Predicate::Conjunction ? Conjunction : Disjunction;
                jobs.append({ p->operand2, index, true });
                jobs.append({ p->operand1, index, false });
                break;
            }
        }
        m_nodes.append(node);
    }
}

bool PreparedPredicate::matches(const Device &device)
{
    // As the tree walk: left to right with short-circuit, `pending` holding the compounds
    // whose first operand is being evaluated.
    QVarLengthArray<qsizetype, 16> pending;
    qsizetype current = 0;
    for (;;) {
        bool result = false;
        const Node &node = m_nodes.at(current);
        switch (node.kind) {
        case Conjunction:
        case Disjunction:
            pending.append(current);
            current = node.first;
            continue;
        case Interface:
            result = device.isDeviceInterface(node.ifaceType);
            break;
        case Property:
            if (const DeviceInterface *iface = device.asDeviceInterface(node.ifaceType)) {
                Check &check = m_checks[node.first];
                const QMetaObject *metaObject = iface->metaObject();
                if (check.resolution.metaObject != metaObject) {
                    PredicateInternals::resolveProperty(check.resolution, metaObject,
                        check.source->property, check.source->value, check.source->compOperator);
                }
                result = PredicateInternals::compareProperty(check.resolution, iface);
            }
            break;
        case False:
            break;
        }
        for (;;) {
            if (pending.isEmpty()) {
                return result;
            }
            const Node &compound = m_nodes.at(takeLast(pending));
            const bool decided = compound.kind == Conjunction ? !result : result;
            if (!decided) {
                current = compound.second;
                break;
            }
        }
    }
}
}
