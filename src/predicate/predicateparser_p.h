#ifndef VORLIX_PREDICATEPARSER_P_H
#define VORLIX_PREDICATEPARSER_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/predicate.h>
#include <Vorlix/vorlix_export.h>

#include <QByteArray>
#include <QStringList>

#include <csetjmp>
#include <cstddef>
#include <memory>

namespace Vorlix
{
/// The state of one parse, made for each call and reached by the scanner and parser.
struct PredicateParseContext
{
    /// The predicate of the whole text, set once the input is complete.
    std::unique_ptr<Predicate> result;
    /// The text being read, as UTF-8; quoted in messages.
    QByteArray text;
};

/**
 * The scanner's extra data for one run. The scanner allocates only through the
 * allocator below, which keeps every live block on a list so that a run cut short by a
 * fatal scanner error can still give all its memory back.
 */
struct PredicateScanState
{
    struct alignas(std::max_align_t) Block
    {
        Block *previous;
        Block *next;
    };

    const PredicateParseContext *context = nullptr;
    Block *blocks = nullptr;
    /// Where a fatal scanner error unwinds to; null outside a run.
    std::jmp_buf *escape = nullptr;
    /// Counts the allocations of the scanner (its own and its token texts); the one
    /// numbered failingAllocation (from 0) fails, as when memory runs out.
    int allocationCount = 0;
    int failingAllocation = -1;
    /// Characters reported and skipped so far; only the first few get a message each.
    qint64 unrecognizedTokens = 0;
    /// The text as the messages quote it, made for the first of them.
    QByteArray quotedText;

    bool allocationAllowed() { return allocationCount++ != failingAllocation; }
};

namespace PredicateParser
{
/**
 * Reads @p text (UTF-8, up to its first NUL) as Predicate::fromString does. For tests,
 * @p failingAllocation makes the scanner's allocation of that number fail; when
 * @p allocations is given it receives the number of allocations the scanner made.
 */
VORLIX_EXPORT Predicate parse(
    const QByteArray &text, int failingAllocation = -1, int *allocations = nullptr);

/**
 * The tokens the scanner reads from @p text, one entry each: the token name ("EQUALS",
 * "MASK", "AND", "OR", "IS", "BOOL", "INTEGER", "DOUBLE", "STRING", "IDENTIFIER", or
 * the character of a punctuation token), followed for tokens with a value by ":" and
 * the value. A number out of range reads as "UNDEF". Warnings are issued as in a parse.
 */
VORLIX_EXPORT QStringList tokenize(const QByteArray &text);

// Called by the grammar's actions. Every function takes ownership of its pointer
// arguments (texts from the scanner, values, predicates).
void reportError(const char *message);
void accept(PredicateParseContext *context, Predicate *predicate);
Predicate *propertyCheck(
    char *iface, char *property, QVariant *value, Predicate::ComparisonOperator compOperator);
Predicate *interfaceCheck(char *iface);
Predicate *conjunction(Predicate *first, Predicate *second);
Predicate *disjunction(Predicate *first, Predicate *second);
QVariant *stringValue(char *text);
QVariant *boolValue(bool value);
QVariant *integerValue(qlonglong value);
QVariant *doubleValue(double value);
QVariant *emptyList();
QVariant *appendToList(QVariant *list, char *text);
void releaseText(char *text);
void releasePredicate(Predicate *predicate);
void releaseValue(QVariant *value);
}

namespace PredicateScanner
{
// Called by the scanner.
void *allocate(PredicateScanState *state, std::size_t size);
void *reallocate(PredicateScanState *state, void *block, std::size_t size);
void release(PredicateScanState *state, void *block);
/// Frees every block still live, after a run was cut short.
void releaseAll(PredicateScanState *state);
[[noreturn]] void fatalError(PredicateScanState *state, const char *message);

/// A heap copy of @p length characters at @p text, or null when memory ran out
/// (after a warning).
char *copiedText(PredicateScanState *state, const char *text, int length);
/// The unescaped heap copy of a quoted string's content, or null as above.
char *unescapedText(PredicateScanState *state, const char *text, int length);
/// Reads a decimal integer; false when it exceeds 64 bits.
bool readInteger(const char *text, qlonglong *value);
double readDouble(const char *text, int length);
/// Warns about the skipped character @p token (@p length bytes), or counts it silently
/// once a few have been reported.
void reportUnrecognized(PredicateScanState *state, const char *token, int length);
/// Tells how many skipped characters got no message of their own, if any.
void reportUnrecognizedSummary(const PredicateScanState *state);
}
}

#endif
