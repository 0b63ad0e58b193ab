#include <Vorlix/private/predicate_p.h>
#include <Vorlix/private/predicateparser_p.h>

#include "predicategrammar.h"
#include "predicatescanner.h"

#include "vorlixlogging_p.h"

#include <QDebug>
#include <QMetaEnum>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

// Glue between the generated scanner and parser and the predicate model. Every call
// makes its own context, scanner and parser stack, so parses in different threads (and
// successive parses in one thread) share nothing.

namespace Vorlix
{
namespace
{
// A fatal scanner error (memory ran out inside the scanner) longjmps out of the run.
constexpr int scannerFailed = -1;

// Each message about a skipped character quotes the text, so a text of nothing but such
// characters would write its length squared. The first few are reported one by one, the
// rest counted in one message; texts are quoted up to a length.
constexpr qint64 reportedUnrecognized = 5;
constexpr std::size_t quotedTextLimit = 1000;

void warnMemoryExhausted(PredicateParseContext *context)
{
    PredicateParser::reportError(context, nullptr, "memory exhausted");
}

// The character position in the text of the byte at @p at in the scanner's buffer: the
// buffer holds the text's bytes where they stand in it, though the scanner has changed some.
qsizetype characterPosition(const PredicateParseContext *context, const char *at)
{
    if (!at) {
        return -1;
    }
    const QByteArray bytes = context->source ? context->source->toUtf8() : context->sourceBytes;
    qsizetype offset = at - context->buffer.constData();
    offset = std::clamp<qsizetype>(offset, 0, qMin(bytes.size(), context->buffer.size()));
    // Tokens carry the blanks before them.
    while (offset < bytes.size()
        && (bytes.at(offset) == ' ' || bytes.at(offset) == '\t' || bytes.at(offset) == '\n')) {
        ++offset;
    }
    return QString::fromUtf8(bytes.constData(), offset).size();
}

void appendToken(QStringList *tokens, int token, VORLIXPREDICATESTYPE &value)
{
    switch (token) {
    case EQUALS:
        tokens->append(QStringLiteral("EQUALS"));
        break;
    case MASK:
        tokens->append(QStringLiteral("MASK"));
        break;
    case AND:
        tokens->append(QStringLiteral("AND"));
        break;
    case OR:
        tokens->append(QStringLiteral("OR"));
        break;
    case IS:
        tokens->append(QStringLiteral("IS"));
        break;
    case BOOL:
        tokens->append(value.boolean ? QStringLiteral("BOOL:true") : QStringLiteral("BOOL:false"));
        break;
    case INTEGER:
        tokens->append(QLatin1String("INTEGER:") + QString::number(value.integer));
        break;
    case DOUBLE:
        tokens->append(QLatin1String("DOUBLE:") + QVariant(value.number).toString());
        break;
    case STRING:
    case IDENTIFIER:
        tokens->append((token == STRING ? QLatin1String("STRING:") : QLatin1String("IDENTIFIER:"))
            + QString::fromUtf8(value.text.data, value.text.length));
        break;
    case VORLIXPREDICATEUNDEF:
        tokens->append(QStringLiteral("UNDEF"));
        break;
    case VORLIXPREDICATEerror:
        tokens->append(QStringLiteral("error"));
        break;
    default:
        tokens->append(QString(QLatin1Char(static_cast<char>(token))));
        break;
    }
}

// Runs the scanner over the context's text, with the parser when @p tokens is null.
// Holds no object with a destructor, since a fatal scanner error longjmps out of it; the
// caller then frees what the scanner had allocated.
int guardedRun(PredicateScanState *state, PredicateParseContext *context, QStringList *tokens)
{
    std::jmp_buf escape;
    if (setjmp(escape) != 0) {
        return scannerFailed;
    }
    state->escape = &escape;
    yyscan_t scanner = nullptr;
    if (vorlixpredicatelex_init_extra(state, &scanner) != 0) {
        return scannerFailed;
    }
    vorlixpredicate_scan_buffer(
        context->buffer.data(), std::size_t(context->buffer.size()) + 1, scanner);
    int status = 0;
    if (!tokens) {
        status = vorlixpredicateparse(scanner, context);
    } else {
        VORLIXPREDICATESTYPE value;
        for (int token; (token = vorlixpredicatelex(&value, scanner)) != 0;) {
            appendToken(tokens, token, value);
        }
    }
    vorlixpredicatelex_destroy(scanner);
    return status;
}

int run(
    PredicateParseContext *context, int failingAllocation, int *allocations, QStringList *tokens)
{
    PredicateScanState state;
    state.context = context;
    state.failingAllocation = failingAllocation;
    const int status = guardedRun(&state, context, tokens);
    state.escape = nullptr;
    if (allocations) {
        *allocations = state.allocationCount;
    }
    PredicateScanner::reportUnrecognizedSummary(&state);
    if (status == scannerFailed) {
        PredicateScanner::releaseAll(&state);
        warnMemoryExhausted(context);
    }
    return status;
}

// The UTF-8 form of a text up to its first NUL, with the two NULs the scanner needs after
// it (the second is the array's own terminator).
QByteArray scanBuffer(QByteArray utf8)
{
    const qsizetype length = qstrnlen(utf8.constData(), utf8.size());
    utf8.resize(length + 1);
    utf8.data()[length] = '\0';
    return utf8;
}

Predicate parseContext(PredicateParseContext &context, int failingAllocation, int *allocations)
{
    // The input rule can complete before a trailing token fails the parse, so the result
    // counts only when the whole parse succeeded.
    if (run(&context, failingAllocation, allocations, nullptr) != 0 || !context.result) {
        return Predicate();
    }
    return PredicateInternals::take(*context.result); // a deep copy would cost as much again
}
}

Predicate Predicate::fromString(const QString &predicate)
{
    PredicateParseContext context;
    context.buffer = scanBuffer(predicate.toUtf8());
    context.source = &predicate;
    return parseContext(context, -1, nullptr);
}

// --- PredicateParser -----------------------------------------------------------

Predicate PredicateParser::parse(const QByteArray &text, int failingAllocation, int *allocations)
{
    PredicateParseContext context;
    context.buffer = scanBuffer(text);
    context.sourceBytes = text;
    return parseContext(context, failingAllocation, allocations);
}

Predicate PredicateParser::parseWithErrors(const QString &text, QList<PredicateParseError> *errors)
{
    PredicateParseContext context;
    context.buffer = scanBuffer(text.toUtf8());
    context.source = &text;
    context.errors = errors;
    return parseContext(context, -1, nullptr);
}

QStringList PredicateParser::tokenize(const QByteArray &text)
{
    PredicateParseContext context;
    context.buffer = scanBuffer(text);
    context.sourceBytes = text;
    QStringList tokens;
    run(&context, -1, nullptr, &tokens);
    return tokens;
}

void PredicateParser::reportError(
    PredicateParseContext *context, const char *at, const char *message)
{
    if (context && context->errors) {
        context->errors->append({ QString::fromUtf8(message), characterPosition(context, at) });
        return;
    }
    qCWarning(lcCore, "ERROR from vorlix predicate parser: %s", message);
}

void PredicateParser::accept(PredicateParseContext *context, Predicate *predicate)
{
    context->result.reset(predicate);
}

namespace
{
bool sameText(PredicateText a, PredicateText b)
{
    return a.length == b.length && a.data
        && std::memcmp(a.data, b.data, std::size_t(a.length)) == 0;
}

// What DeviceInterface::stringToType gives for the name @p text, without making a string
// of it: identifiers are ASCII, and the enumeration's keys are compared as they stand.
int interfaceType(PredicateText text)
{
    struct Key
    {
        PredicateText name;
        int value;
    };
    // By length, so that a lookup compares with one or two keys.
    static const std::array<QList<Key>, 32> keys = [] {
        std::array<QList<Key>, 32> byLength;
        const QMetaEnum types = QMetaEnum::fromType<DeviceInterface::Type>();
        for (int i = 0; i < types.keyCount(); ++i) {
            const int length = int(qstrlen(types.key(i)));
            byLength[std::min<std::size_t>(std::size_t(length), byLength.size() - 1)].append(
                { { types.key(i), length }, types.value(i) });
        }
        return byLength;
    }();
    for (const Key &key : keys[std::min<std::size_t>(std::size_t(text.length), keys.size() - 1)]) {
        if (sameText(key.name, text)) {
            return key.value;
        }
    }
    return -1;
}

QVariant takeVariant(PredicateValue &value)
{
    switch (value.kind) {
    case PredicateValue::String:
        return QString::fromUtf8(value.text.data, value.text.length);
    case PredicateValue::Bool:
        return value.boolean;
    case PredicateValue::Integer:
        if (value.integer >= std::numeric_limits<int>::min()
            && value.integer <= std::numeric_limits<int>::max()) {
            return static_cast<int>(value.integer);
        }
        return value.integer;
    case PredicateValue::Double:
        return value.number;
    case PredicateValue::List: {
        std::unique_ptr<QStringList> list(value.list);
        value.list = nullptr;
        return QVariant(std::move(*list));
    }
    }
    return QVariant();
}
}

Predicate *PredicateParser::propertyCheck(PredicateParseContext *context, PredicateText iface,
    PredicateText property, PredicateValue value, Predicate::ComparisonOperator compOperator)
{
    const int type = interfaceType(iface);
    if (type == -1) {
        releaseValue(value);
        return new Predicate;
    }
    // Checks of one property are common in long texts: they share one name.
    if (!sameText(property, context->lastPropertyText)) {
        context->lastProperty = QString::fromLatin1(property.data, property.length);
        context->lastPropertyText = property;
    }
    return PredicateInternals::makePropertyCheck(static_cast<DeviceInterface::Type>(type),
        context->lastProperty, takeVariant(value), compOperator);
}

Predicate *PredicateParser::interfaceCheck(PredicateText iface)
{
    const int type = interfaceType(iface);
    return type == -1 ? new Predicate : new Predicate(static_cast<DeviceInterface::Type>(type));
}

// The operands are moved into the compound: copying them would make reading a deeply
// nested text quadratic.
Predicate *PredicateParser::conjunction(Predicate *first, Predicate *second)
{
    return PredicateInternals::makeCompound(Predicate::Conjunction, first, second);
}

Predicate *PredicateParser::disjunction(Predicate *first, Predicate *second)
{
    return PredicateInternals::makeCompound(Predicate::Disjunction, first, second);
}

PredicateValue PredicateParser::stringValue(PredicateText text)
{
    PredicateValue value;
    value.kind = PredicateValue::String;
    value.text = text;
    return value;
}

PredicateValue PredicateParser::boolValue(bool boolean)
{
    PredicateValue value;
    value.kind = PredicateValue::Bool;
    value.boolean = boolean;
    return value;
}

PredicateValue PredicateParser::integerValue(qlonglong integer)
{
    PredicateValue value;
    value.kind = PredicateValue::Integer;
    value.integer = integer;
    return value;
}

PredicateValue PredicateParser::doubleValue(double number)
{
    PredicateValue value;
    value.kind = PredicateValue::Double;
    value.number = number;
    return value;
}

PredicateValue PredicateParser::listValue(QStringList *list)
{
    PredicateValue value;
    value.kind = PredicateValue::List;
    value.list = list;
    return value;
}

QStringList *PredicateParser::emptyList()
{
    return new QStringList;
}

QStringList *PredicateParser::appendToList(QStringList *list, PredicateText text)
{
    list->append(QString::fromUtf8(text.data, text.length));
    return list;
}

void PredicateParser::releaseValue(PredicateValue value)
{
    if (value.kind == PredicateValue::List) {
        delete value.list;
    }
}

void PredicateParser::releaseList(QStringList *list)
{
    delete list;
}

void PredicateParser::releasePredicate(Predicate *predicate)
{
    delete predicate;
}

// --- PredicateScanner ----------------------------------------------------------

namespace
{
using Block = PredicateScanState::Block;

void link(PredicateScanState *state, Block *block)
{
    block->previous = nullptr;
    block->next = state->blocks;
    if (state->blocks) {
        state->blocks->previous = block;
    }
    state->blocks = block;
}

void unlink(PredicateScanState *state, Block *block)
{
    if (block->previous) {
        block->previous->next = block->next;
    } else {
        state->blocks = block->next;
    }
    if (block->next) {
        block->next->previous = block->previous;
    }
}

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

// @p text (up to its NUL) in single quotes; a long text is cut after quotedTextLimit bytes,
// at a character boundary, and said to be shortened.
QByteArray quotedText(const char *text)
{
    const std::size_t length = std::strlen(text);
    std::size_t shown = length;
    if (length > quotedTextLimit) {
        shown = quotedTextLimit;
        while (shown > 0 && isContinuation(text[shown])) {
            --shown;
        }
    }
    QByteArray quoted = '\'' + QString::fromUtf8(text, qsizetype(shown)).toUtf8();
    if (shown == length) {
        return quoted + '\'';
    }
    return quoted + "...' (shortened from " + QByteArray::number(qulonglong(length)) + " bytes)";
}

using ArenaBlock = PredicateScanState::ArenaBlock;

constexpr std::size_t arenaAlignment = alignof(std::max_align_t);

bool inArena(const PredicateScanState *state, const void *memory)
{
    const auto *byte = static_cast<const unsigned char *>(memory);
    return byte >= state->arena && byte < state->arena + sizeof(state->arena);
}

// The arena's share for a block of @p size bytes, header included.
std::size_t arenaFootprint(std::size_t size)
{
    return sizeof(ArenaBlock) + (size + arenaAlignment - 1) / arenaAlignment * arenaAlignment;
}
}

// The scanner's few blocks (its state, its buffer stack and the buffer's description)
// come from the arena, so that a parse makes no heap allocation for them.
void *PredicateScanner::allocate(PredicateScanState *state, std::size_t size)
{
    if (!state->allocationAllowed()) {
        return nullptr;
    }
    if (size <= sizeof(state->arena)
        && arenaFootprint(size) <= sizeof(state->arena) - state->arenaUsed) {
        auto *block = new (state->arena + state->arenaUsed) ArenaBlock { size };
        state->arenaUsed += arenaFootprint(size);
        return block + 1;
    }
    auto *block = static_cast<Block *>(std::malloc(sizeof(Block) + size));
    if (!block) {
        return nullptr;
    }
    link(state, block);
    return block + 1;
}

void *PredicateScanner::reallocate(PredicateScanState *state, void *memory, std::size_t size)
{
    if (!memory) {
        return allocate(state, size);
    }
    if (inArena(state, memory)) {
        const std::size_t oldSize = (static_cast<ArenaBlock *>(memory) - 1)->size;
        void *moved = allocate(state, size);
        if (moved) {
            std::memcpy(moved, memory, std::min(oldSize, size));
            release(state, memory);
        }
        return moved;
    }
    if (!state->allocationAllowed()) {
        return nullptr;
    }
    Block *old = static_cast<Block *>(memory) - 1;
    unlink(state, old);
    auto *block = static_cast<Block *>(std::realloc(old, sizeof(Block) + size));
    if (!block) {
        link(state, old); // still ours; freed with the rest
        return nullptr;
    }
    link(state, block);
    return block + 1;
}

void PredicateScanner::release(PredicateScanState *state, void *memory)
{
    if (!memory) {
        return;
    }
    if (inArena(state, memory)) {
        // Only the last block gives its room back; the arena lives for one run.
        auto *block = static_cast<ArenaBlock *>(memory) - 1;
        const auto offset = std::size_t(reinterpret_cast<unsigned char *>(block) - state->arena);
        if (offset + arenaFootprint(block->size) == state->arenaUsed) {
            state->arenaUsed = offset;
        }
        return;
    }
    Block *block = static_cast<Block *>(memory) - 1;
    unlink(state, block);
    std::free(block);
}

void PredicateScanner::releaseAll(PredicateScanState *state)
{
    while (Block *block = state->blocks) {
        state->blocks = block->next;
        std::free(block);
    }
}

void PredicateScanner::fatalError(PredicateScanState *state, const char *message)
{
    Q_UNUSED(message) // the caller reports "memory exhausted"
    if (state && state->escape) {
        std::longjmp(*state->escape, 1);
    }
    // Every scanner run is guarded; reaching this is a bug in this file.
    std::abort();
}

PredicateText PredicateScanner::unescapedText(char *text, int length)
{
    // The unescaped text is never longer than the source, so it can take its place.
    int size = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] != '\\') {
            text[size++] = text[i];
            continue;
        }
        if (++i == length) {
            break; // a final backslash is dropped
        }
        // The character after the backslash may take several bytes; an unknown pair drops
        // all of them.
        if (static_cast<unsigned char>(text[i]) >= 0xc0) {
            for (int k = 0; k < 3 && i + 1 < length && isContinuation(text[i + 1]); ++k) {
                ++i;
            }
            continue;
        }
        switch (text[i]) {
        case '\\':
            text[size++] = '\\';
            break;
        case 'n':
            text[size++] = '\n';
            break;
        case 'r':
            text[size++] = '\r';
            break;
        case 't':
            text[size++] = '\t';
            break;
        default:
            break; // an unknown pair is dropped whole
        }
    }
    return { text, size };
}

bool PredicateScanner::readInteger(const char *text, int length, qlonglong *value)
{
    // The scanner gives an optional minus and at least one digit.
    const bool negative = text[0] == '-';
    const quint64 limit = negative ? quint64(std::numeric_limits<qlonglong>::max()) + 1
                                   : quint64(std::numeric_limits<qlonglong>::max());
    quint64 magnitude = 0;
    for (int i = negative ? 1 : 0; i < length; ++i) {
        const unsigned digit = unsigned(text[i] - '0');
        if (magnitude > (limit - digit) / 10) {
            *value = 0;
            return false;
        }
        magnitude = magnitude * 10 + digit;
    }
    *value = negative ? qlonglong(0 - magnitude) : qlonglong(magnitude);
    return true;
}

double PredicateScanner::readDouble(const char *text, int length)
{
    // Not atof: that follows the C locale of the process, which an application may have
    // set to one that writes decimals with a comma.
    bool ok = false;
    const double value = QByteArray::fromRawData(text, length).toDouble(&ok);
    if (ok) {
        return value;
    }
    // Out of range. The text is digits, a full stop and digits: at least 1 when a digit
    // before the stop is not zero, so too large; otherwise too small.
    for (const char *c = text; *c != '.'; ++c) {
        if (*c != '0') {
            return std::numeric_limits<double>::infinity();
        }
    }
    return 0.0;
}

void PredicateScanner::reportUnrecognized(PredicateScanState *state, const char *token, int length)
{
    if (state->unrecognizedTokens++ >= reportedUnrecognized) {
        return;
    }
    if (state->context->errors) {
        state->context->errors->append(
            { QStringLiteral("unrecognized token '%1'").arg(QString::fromUtf8(token, length)),
                characterPosition(state->context, token) });
        return;
    }
    if (state->quotedText.isNull()) {
        // Not the scanner's buffer, which it has changed by now.
        const PredicateParseContext *context = state->context;
        state->quotedText = quotedText(
            (context->source ? context->source->toUtf8() : context->sourceBytes).constData());
    }
    // Through QString, so that a byte that starts no UTF-8 sequence shows as U+FFFD.
    qCWarning(lcCore,
        "ERROR from vorlix predicate parser: unrecognized token '%s' in predicate %s\n",
        QString::fromUtf8(token, length).toUtf8().constData(), state->quotedText.constData());
}

void PredicateScanner::reportUnrecognizedSummary(const PredicateScanState *state)
{
    const qint64 unreported = state->unrecognizedTokens - reportedUnrecognized;
    if (unreported <= 0) {
        return;
    }
    if (state->context->errors) {
        state->context->errors->append(
            { QStringLiteral("%1 more unrecognized tokens skipped").arg(unreported), -1 });
        return;
    }
    qCWarning(lcCore,
        "ERROR from vorlix predicate parser: %lld more unrecognized tokens skipped in "
        "predicate %s\n",
        static_cast<long long>(unreported), state->quotedText.constData());
}
}
