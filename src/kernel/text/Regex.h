// A small regular-expression engine for byte strings. A pattern compiles into an array of nodes;
// texts are matched by a node walker that never backtracks: a greedy repeat stops as soon as what
// follows it can match and never gives repetitions back (a*a over "aaa" takes "aa").
//
// Syntax: literals, "." , [set] and [^set] with ranges, class escapes \a \A \c \C \d \D \l \p \P
// \s \S \u \w \W \x \X, \b \B (boundaries judged by white space), ^ and $, (group), (?:group),
// "|", and the greedy quantifiers * + ? {n} {n,} {n,m}. Bytes 128-255 belong to no class and are
// not printable: in a pattern they must be escaped.
#pragma once

#include "platform/Types.h"

struct qSRegExp;

// Why the last match or search of an expression failed, besides the text not matching.
enum class qERegExpError : u8
{
    None,
    // The match ran out of its budget of steps (chained repeats such as "a+a+a+b" over a long run
    // of "a" would take hours): each start's grows with the text after it, a search's with the
    // square of the text's length up to a ceiling. Reported once per expression through the log,
    // naming the pattern.
    TooComplex,
};

// Where a sub-expression matched; begin is null when the group did not take part.
struct qSRegExpMatch
{
    const char* begin;
    i32 len;
};

// Returns null on failure and, when error is given, points *error at a static message:
// "expected paren", "number expected", ", or } expected", "overflow in numeric constant",
// "empty class", "invalid range", "cannot use character classes in ranges", "letter expected",
// "unexpected character", or "nesting too deep" (more than 256 nested groups).
qSRegExp* RegExpCompile(const char* pattern, const char** error);
// Null is ignored.
void RegExpFree(qSRegExp* expression);

// True when the expression matches at the first character of the zero-terminated text (the match
// may end before the end of the text).
bool RegExpMatchAt(qSRegExp* expression, const char* text);
// Finds the first start in [begin, end) where the expression matches and stores the match bounds
// in the optional outputs; false when begin is not before end or nothing matches.
bool RegExpSearchRange(qSRegExp* expression, const char* begin, const char* end,
                       const char** outBegin, const char** outEnd);
bool RegExpSearch(qSRegExp* expression, const char* text, const char** outBegin, const char** outEnd);
// The reason the last RegExpMatchAt or RegExpSearch* of the expression failed; None after a match,
// a plain mismatch, or for null.
qERegExpError RegExpGetMatchError(const qSRegExp* expression);

// Group 0 is the whole expression; groups are numbered in the order of their "(".
i32 RegExpGetSubExpCount(const qSRegExp* expression);
// The record of group n after a match; false when n is negative or not below the count.
bool RegExpGetSubExp(const qSRegExp* expression, i32 n, qSRegExpMatch* out);

// Compiles the pattern, matches it at the start of text and frees it; false when the pattern
// does not compile.
bool RegExpMatchesAt(const char* pattern, const char* text);

// Owns one compiled expression (null when compiling failed or after Release).
class qCRegExpHandle
{
public:
    qCRegExpHandle() = default;
    ~qCRegExpHandle() { Release(); }
    qCRegExpHandle(const qCRegExpHandle&) = delete;
    qCRegExpHandle& operator=(const qCRegExpHandle&) = delete;

    // Frees any expression held before; the error message is discarded. True when it compiled.
    bool Compile(const char* pattern);
    // False when no expression is held.
    bool MatchAt(const char* text);
    bool IsValid() const { return m_pExpression != nullptr; }
    void Release();
    qSRegExp* Get() const { return m_pExpression; }

private:
    qSRegExp* m_pExpression = nullptr;
};
