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
#include <QList>
#include <QStringList>

#include <csetjmp>
#include <cstddef>
#include <memory>

namespace Vorlix
{
/// A piece of the text being read: the scanner reads the text in place, so identifiers and
/// quoted strings are spans of it rather than copies.
struct PredicateText
{
    const char *data;
    int length;
};

/// A value as the grammar carries it; a list is the one kind with memory of its own.
struct PredicateValue
{
    enum Kind { String, Bool, Integer, Double, List };
    Kind kind;
    union
    {
        PredicateText text;
        bool boolean;
        qlonglong integer;
        double number;
        QStringList *list;
    };
};

/// An error found while reading a predicate text.
struct PredicateParseError
{
    /// What the parser's warning says after its prefix: "syntax error", "memory exhausted",
    /// "unrecognized token 'X'", or "N more unrecognized tokens skipped".
    QString message;
    /// The character of the text (from 0) at which it was found; -1 where no place applies.
    qsizetype position = -1;
};

/// The state of one parse, made for each call and reached by the scanner and parser.
struct PredicateParseContext
{
    /// The predicate of the whole text, set once the input is complete.
    std::unique_ptr<Predicate> result;
    /// The text as UTF-8 up to its first NUL, followed by two NULs: the buffer the scanner
    /// reads and changes (it marks token ends and unescapes strings in it).
    QByteArray buffer;
    /// The text as given, for the messages that quote it: one of the two is set.
    const QString *source = nullptr;
    QByteArray sourceBytes;
    /// The last property name made, shared by the checks that repeat it.
    PredicateText lastPropertyText = { nullptr, 0 };
    QString lastProperty;
    /// When set, errors are added here instead of being written to the message log.
    QList<PredicateParseError> *errors = nullptr;
};

/**
 * The scanner's extra data for one run. The scanner allocates only through the
 * allocator below: from a small arena here, which holds all it needs for one text, and
 * beyond that from the heap, with every live heap block on a list, so that a run cut
 * short by a fatal scanner error can still give all its memory back.
 */
struct PredicateScanState
{
    struct alignas(std::max_align_t) Block
    {
        Block *previous;
        Block *next;
    };
    struct alignas(std::max_align_t) ArenaBlock
    {
        std::size_t size;
    };

    const PredicateParseContext *context = nullptr;
    Block *blocks = nullptr;
    alignas(std::max_align_t) unsigned char arena[768];
    std::size_t arenaUsed = 0;
    /// Where a fatal scanner error unwinds to; null outside a run.
    std::jmp_buf *escape = nullptr;
    /// Counts the allocations of the scanner; the one numbered failingAllocation (from 0)
    /// fails, as when memory runs out.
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
 * Reads @p text as Predicate::fromString does, but adds every error to @p errors instead
 * of warning about it. A character the scanner skips is an error too, although the parse
 * may still succeed without it; a caller that takes no such text checks @p errors as
 * well as the predicate.
 */
VORLIX_EXPORT Predicate parseWithErrors(const QString &text, QList<PredicateParseError> *errors);

/**
 * The tokens the scanner reads from @p text, one entry each: the token name ("EQUALS",
 * "MASK", "AND", "OR", "IS", "BOOL", "INTEGER", "DOUBLE", "STRING", "IDENTIFIER", or
 * the character of a punctuation token), followed for tokens with a value by ":" and
 * the value. A number out of range reads as "UNDEF". Warnings are issued as in a parse.
 */
VORLIX_EXPORT QStringList tokenize(const QByteArray &text);

// Called by the grammar's actions. Every function takes ownership of its predicate and
// list arguments, and of a value's list.
/// Reports @p message, found at @p at in the context's buffer (null: at no place).
void reportError(PredicateParseContext *context, const char *at, const char *message);
void accept(PredicateParseContext *context, Predicate *predicate);
Predicate *propertyCheck(PredicateParseContext *context, PredicateText iface,
    PredicateText property, PredicateValue value, Predicate::ComparisonOperator compOperator);
Predicate *interfaceCheck(PredicateText iface);
Predicate *conjunction(Predicate *first, Predicate *second);
Predicate *disjunction(Predicate *first, Predicate *second);
PredicateValue stringValue(PredicateText text);
PredicateValue boolValue(bool value);
PredicateValue integerValue(qlonglong value);
PredicateValue doubleValue(double value);
PredicateValue listValue(QStringList *list);
QStringList *emptyList();
QStringList *appendToList(QStringList *list, PredicateText text);
void releasePredicate(Predicate *predicate);
void releaseValue(PredicateValue value);
void releaseList(QStringList *list);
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

/// The content of the quoted string of @p length bytes at @p text (quotes excluded),
/// unescaped where it stands.
PredicateText unescapedText(char *text, int length);
/// Reads a decimal integer; false when it exceeds 64 bits.
bool readInteger(const char *text, int length, qlonglong *value);
double readDouble(const char *text, int length);
/// Warns about the skipped character @p token (@p length bytes), or counts it silently
/// once a few have been reported.
void reportUnrecognized(PredicateScanState *state, const char *token, int length);
/// Tells how many skipped characters got no message of their own, if any.
void reportUnrecognizedSummary(const PredicateScanState *state);
}
}

#endif
