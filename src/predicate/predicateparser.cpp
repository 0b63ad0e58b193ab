#include <Vorlix/private/predicate_p.h>
#include <Vorlix/private/predicateparser_p.h>

#include "predicategrammar.h"
#include "predicatescanner.h"

#include <QDebug>

#include <cstdlib>
#include <cstring>
#include <limits>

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

void warnMemoryExhausted()
{
    PredicateParser::reportError("memory exhausted");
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
            + QString::fromUtf8(value.text));
        PredicateParser::releaseText(value.text);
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
    vorlixpredicate_scan_string(context->text.constData(), scanner);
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
        warnMemoryExhausted();
    }
    return status;
}
}

Predicate Predicate::fromString(const QString &predicate)
{
    return PredicateParser::parse(predicate.toUtf8());
}

// --- PredicateParser -----------------------------------------------------------

Predicate PredicateParser::parse(const QByteArray &text, int failingAllocation, int *allocations)
{
    PredicateParseContext context;
    context.text = text;
    // The input rule can complete before a trailing token fails the parse, so the result
    // counts only when the whole parse succeeded.
    if (run(&context, failingAllocation, allocations, nullptr) != 0 || !context.result) {
        return Predicate();
    }
    return PredicateInternals::take(*context.result); // a deep copy would cost as much again
}

QStringList PredicateParser::tokenize(const QByteArray &text)
{
    PredicateParseContext context;
    context.text = text;
    QStringList tokens;
    run(&context, -1, nullptr, &tokens);
    return tokens;
}

void PredicateParser::reportError(const char *message)
{
    qWarning("ERROR from vorlix predicate parser: %s", message);
}

void PredicateParser::accept(PredicateParseContext *context, Predicate *predicate)
{
    context->result.reset(predicate);
}

Predicate *PredicateParser::propertyCheck(
    char *iface, char *property, QVariant *value, Predicate::ComparisonOperator compOperator)
{
    auto *predicate = new Predicate(
        QString::fromUtf8(iface), QString::fromUtf8(property), *value, compOperator);
    releaseText(iface);
    releaseText(property);
    delete value;
    return predicate;
}

Predicate *PredicateParser::interfaceCheck(char *iface)
{
    auto *predicate = new Predicate(QString::fromUtf8(iface));
    releaseText(iface);
    return predicate;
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

QVariant *PredicateParser::stringValue(char *text)
{
    auto *value = new QVariant(QString::fromUtf8(text));
    releaseText(text);
    return value;
}

QVariant *PredicateParser::boolValue(bool value)
{
    return new QVariant(value);
}

QVariant *PredicateParser::integerValue(qlonglong value)
{
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
        return new QVariant(static_cast<int>(value));
    }
    return new QVariant(value);
}

QVariant *PredicateParser::doubleValue(double value)
{
    return new QVariant(value);
}

QVariant *PredicateParser::emptyList()
{
    return new QVariant(QStringList());
}

QVariant *PredicateParser::appendToList(QVariant *list, char *text)
{
    // Every list value here holds a QStringList.
    static_cast<QStringList *>(list->data())->append(QString::fromUtf8(text));
    releaseText(text);
    return list;
}

void PredicateParser::releaseText(char *text)
{
    std::free(text);
}

void PredicateParser::releasePredicate(Predicate *predicate)
{
    delete predicate;
}

void PredicateParser::releaseValue(QVariant *value)
{
    delete value;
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

char *newText(PredicateScanState *state, int length)
{
    char *text
        = state->allocationAllowed() ? static_cast<char *>(std::malloc(length + 1)) : nullptr;
    if (!text) {
        // Ends the parse through the parser's error path, which frees its values.
        warnMemoryExhausted();
    }
    return text;
}
}

void *PredicateScanner::allocate(PredicateScanState *state, std::size_t size)
{
    if (!state->allocationAllowed()) {
        return nullptr;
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

char *PredicateScanner::copiedText(PredicateScanState *state, const char *text, int length)
{
    char *copy = newText(state, length);
    if (copy) {
        std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

char *PredicateScanner::unescapedText(PredicateScanState *state, const char *text, int length)
{
    char *copy = newText(state, length);
    if (!copy) {
        return nullptr;
    }
    int size = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] != '\\') {
            copy[size++] = text[i];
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
            copy[size++] = '\\';
            break;
        case 'n':
            copy[size++] = '\n';
            break;
        case 'r':
            copy[size++] = '\r';
            break;
        case 't':
            copy[size++] = '\t';
            break;
        default:
            break; // an unknown pair is dropped whole
        }
    }
    copy[size] = '\0';
    return copy;
}

bool PredicateScanner::readInteger(const char *text, qlonglong *value)
{
    bool ok = false;
    *value = QByteArray::fromRawData(text, qstrlen(text)).toLongLong(&ok, 10);
    return ok;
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
    if (state->quotedText.isNull()) {
        state->quotedText = quotedText(state->context->text.constData());
    }
    // Through QString, so that a byte that starts no UTF-8 sequence shows as U+FFFD.
    qWarning("ERROR from vorlix predicate parser: unrecognized token '%s' in predicate %s\n",
        QString::fromUtf8(token, length).toUtf8().constData(), state->quotedText.constData());
}

void PredicateScanner::reportUnrecognizedSummary(const PredicateScanState *state)
{
    const qint64 unreported = state->unrecognizedTokens - reportedUnrecognized;
    if (unreported <= 0) {
        return;
    }
    qWarning("ERROR from vorlix predicate parser: %lld more unrecognized tokens skipped in "
             "predicate %s\n",
        static_cast<long long>(unreported), state->quotedText.constData());
}
}
