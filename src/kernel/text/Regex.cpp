#include "kernel/text/Regex.h"

#include "kernel/system/Log.h"
#include "platform/AlignedHeap.h"

#include <cctype>
#include <cinttypes>
#include <cstring>

// A node: a literal byte value (0-255) or one of the operation codes below. Nodes refer to each
// other by index; next is the following node of a sequence.
struct qSRegExpNode
{
    i32 type;
    i32 left;
    i32 right;
    i32 next;
};

struct qSRegExp
{
    const char* textEnd;
    const char* textStart;
    const char* cursor;
    i32 root;
    qSRegExpNode* nodes;
    i32 nodeCapacity;
    i32 nodeCount;
    i32 subExpCount;
    qSRegExpMatch* matches;
    i32 currentSubExp;
    const char* error; // set by the first compile error; the parser unwinds by returning kNone
    const char** errorSlot;
    // Node visits left to the current attempt (one start of a match or search); at zero every
    // visit fails. The whole search has its own, larger budget.
    u64 stepsLeft;
    u64 attemptBudget;
    u64 searchStepsLeft;
    u64 stepsUsed;
    qERegExpError matchError;
    bool budgetReported;
    char* pattern; // a copy, for the report of a match that ran out of steps
};

namespace
{
enum : i32
{
    kRepeat = 256,      // left: repeated node, right: (min << 16) | max
    kAlternation = 257, // left: first node of the left branch, right: the rest
    kGroup = 258,       // left: body, right: sub-expression number
    kNonCapture = 259,  // left: body
    kAny = 260,
    kSet = 261,         // left: first member
    kClass = 262,       // left: class letter
    kNegatedSet = 263,  // left: first member
    kRange = 264,       // set member: left first byte, right last byte
    kEndOfText = 266,
    kStartOfText = 267,
    kBoundary = 268,    // left: 'b' or 'B'
};

constexpr i32 kNone = -1;
constexpr u32 kUnbounded = 0xFFFF;
// Both limits keep the recursion far from the stack's end on hostile patterns.
constexpr i32 kMaxGroupDepth = 256;
constexpr i32 kMaxMatchDepth = 2000;
constexpr i32 kMaxNodeCapacity = 1 << 26;
// Node visits one attempt (a match at one start) may make: base + per byte of the text after the
// start. Repeats try what follows them at every repetition, so chained repeats over a long text
// would otherwise take time growing with a power of its length; an ordinary pattern visits a few
// nodes per byte.
constexpr u64 kMatchStepsBase = u64(1) << 23;
constexpr u64 kMatchStepsPerByte = 256;
// A search tries every start, and the attempts of an ordinary pattern each scan the rest of the
// text (a* before a letter that comes only at the end): the search may take its attempts' budgets
// up to base + per byte + per pair of bytes, and never more than the ceiling (about ten
// kilobytes of such a search).
constexpr u64 kSearchStepsPerBytePair = 4;
constexpr u64 kSearchStepsMax = u64(1) << 27;
// Characters of the pattern quoted in the report.
constexpr int kReportedPatternLength = 200;

constexpr const char* kExpectedParen = "expected paren";
constexpr const char* kNumberExpected = "number expected";
constexpr const char* kCommaOrBrace = ", or } expected";
constexpr const char* kOverflow = "overflow in numeric constant";
constexpr const char* kEmptyClass = "empty class";
constexpr const char* kInvalidRange = "invalid range";
constexpr const char* kClassInRange = "cannot use character classes in ranges";
constexpr const char* kLetterExpected = "letter expected";
constexpr const char* kUnexpected = "unexpected character";
constexpr const char* kTooDeep = "nesting too deep";
constexpr const char* kOutOfMemory = "out of memory";

// The C locale's view of a byte; bytes 128-255 belong to no class.
bool IsAscii(u8 c) { return c < 128; }
bool IsSpace(u8 c) { return IsAscii(c) && std::isspace(c); }
bool IsPrintable(u8 c) { return c >= 0x20 && c < 0x7F; }
bool IsDigit(u8 c) { return c >= '0' && c <= '9'; }

bool IsClassLetter(u8 c) { return c != 0 && std::strchr("aAcCdDlpPsSuwWxX", c) != nullptr; }

bool InClass(i32 letter, u8 c)
{
    const bool ascii = IsAscii(c);
    switch (letter)
    {
    case 'a': return ascii && std::isalpha(c);
    case 'A': return !(ascii && std::isalpha(c));
    case 'c': return ascii && std::iscntrl(c);
    case 'C': return !(ascii && std::iscntrl(c));
    case 'd': return ascii && std::isdigit(c);
    case 'D': return !(ascii && std::isdigit(c));
    case 'l': return ascii && std::islower(c);
    case 'p': return ascii && std::ispunct(c);
    case 'P': return !(ascii && std::ispunct(c));
    case 's': return ascii && std::isspace(c);
    case 'S': return !(ascii && std::isspace(c));
    case 'u': return ascii && std::isupper(c);
    case 'w': return ascii && (std::isalnum(c) || c == '_');
    case 'W': return !(ascii && (std::isalnum(c) || c == '_'));
    case 'x': return ascii && std::isxdigit(c);
    case 'X': return !(ascii && std::isxdigit(c));
    default: return false;
    }
}

u8 EscapedByte(u8 c)
{
    switch (c)
    {
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    default: return c;
    }
}

// ---------------------------------------------------------------------------------------------
// Compiling

class Compiler
{
public:
    explicit Compiler(qSRegExp& e) : m_e(e) {}

    i32 Fail(const char* message)
    {
        if (!m_e.error)
            m_e.error = message;
        return kNone;
    }

    i32 NewNode(i32 type, i32 left = 0, i32 right = 0)
    {
        if (m_e.nodeCount == m_e.nodeCapacity)
        {
            if (m_e.nodeCapacity >= kMaxNodeCapacity)
                return Fail(kOutOfMemory);
            const i32 capacity = m_e.nodeCapacity * 2;
            void* grown = qAlignedRealloc(m_e.nodes, u64(capacity) * sizeof(qSRegExpNode),
                                          alignof(qSRegExpNode));
            if (!grown)
                return Fail(kOutOfMemory);
            m_e.nodes = static_cast<qSRegExpNode*>(grown);
            m_e.nodeCapacity = capacity;
        }
        const i32 index = m_e.nodeCount++;
        m_e.nodes[index] = {type, left, right, kNone};
        return index;
    }

    // [^] sequence ("|" list)?; alternatives chain through right.
    i32 ParseList()
    {
        i32 head = kNone;
        i32 lastAlternation = kNone;
        for (;;)
        {
            const i32 branch = ParseBranch();
            if (branch == kNone)
                return kNone;
            if (*m_e.cursor != '|')
            {
                if (lastAlternation == kNone)
                    return branch;
                m_e.nodes[lastAlternation].right = branch;
                return head;
            }
            ++m_e.cursor;
            const i32 alternation = NewNode(kAlternation, branch, kNone);
            if (alternation == kNone)
                return kNone;
            if (lastAlternation == kNone)
                head = alternation;
            else
                m_e.nodes[lastAlternation].right = alternation;
            lastAlternation = alternation;
        }
    }

private:
    i32 ParseBranch()
    {
        if (*m_e.cursor != '^')
            return ParseSequence();
        ++m_e.cursor;
        const i32 start = NewNode(kStartOfText);
        if (start == kNone)
            return kNone;
        const i32 sequence = ParseSequence();
        if (sequence == kNone)
            return kNone;
        m_e.nodes[start].next = sequence;
        return start;
    }

    i32 ParseSequence()
    {
        const i32 first = ParseElement();
        i32 last = first;
        while (last != kNone)
        {
            const char c = *m_e.cursor;
            if (c == 0 || c == ')' || c == '|' || c == '*' || c == '+')
                return first;
            const i32 element = ParseElement();
            if (element == kNone)
                return kNone;
            m_e.nodes[last].next = element;
            last = element;
        }
        return kNone;
    }

    i32 ParseElement()
    {
        i32 element = kNone;
        switch (*m_e.cursor)
        {
        case '$':
            ++m_e.cursor;
            element = NewNode(kEndOfText);
            break;
        case '(':
            element = ParseGroup();
            break;
        case '.':
            ++m_e.cursor;
            element = NewNode(kAny);
            break;
        case '[':
            ++m_e.cursor;
            element = ParseSet();
            if (element != kNone)
            {
                if (*m_e.cursor != ']')
                    return Fail(kExpectedParen);
                ++m_e.cursor;
            }
            break;
        default:
            element = ParseChar(false);
            break;
        }
        if (element == kNone)
            return kNone;
        return ParseQuantifier(element);
    }

    i32 ParseGroup()
    {
        ++m_e.cursor;
        bool capture = true;
        if (*m_e.cursor == '?')
        {
            if (m_e.cursor[1] != ':')
                return Fail(kExpectedParen);
            m_e.cursor += 2;
            capture = false;
        }
        if (m_depth >= kMaxGroupDepth)
            return Fail(kTooDeep);
        const i32 group = capture ? NewNode(kGroup, 0, m_e.subExpCount++) : NewNode(kNonCapture);
        if (group == kNone)
            return kNone;
        ++m_depth;
        const i32 body = ParseList();
        --m_depth;
        if (body == kNone)
            return kNone;
        m_e.nodes[group].left = body;
        if (*m_e.cursor != ')')
            return Fail(kExpectedParen);
        ++m_e.cursor;
        return group;
    }

    i32 ParseQuantifier(i32 element)
    {
        u32 min = 0;
        u32 max = kUnbounded;
        switch (*m_e.cursor)
        {
        case '*':
            ++m_e.cursor;
            break;
        case '+':
            ++m_e.cursor;
            min = 1;
            break;
        case '?':
            ++m_e.cursor;
            max = 1;
            break;
        case '{':
            ++m_e.cursor;
            if (!IsDigit(u8(*m_e.cursor)))
                return Fail(kNumberExpected);
            if (!ParseNumber(min))
                return kNone;
            if (*m_e.cursor == '}')
            {
                ++m_e.cursor;
                max = min;
            }
            else if (*m_e.cursor == ',')
            {
                ++m_e.cursor;
                if (IsDigit(u8(*m_e.cursor)) && !ParseNumber(max))
                    return kNone;
                if (*m_e.cursor != '}')
                    return Fail(kExpectedParen);
                ++m_e.cursor;
            }
            else
                return Fail(kCommaOrBrace);
            break;
        default:
            return element;
        }
        // Counts are kept in 16 bits each; a max of 0xFFFF means unbounded.
        return NewNode(kRepeat, element, i32(((min & 0xFFFF) << 16) | (max & 0xFFFF)));
    }

    bool ParseNumber(u32& value)
    {
        value = 0;
        for (i32 digits = 1; IsDigit(u8(*m_e.cursor)); ++digits)
        {
            if (digits == 10)
            {
                Fail(kOverflow);
                return false;
            }
            value = value * 10 + u32(*m_e.cursor - '0');
            ++m_e.cursor;
        }
        return true;
    }

    i32 ParseChar(bool inSet)
    {
        const u8 c = u8(*m_e.cursor);
        if (c == '\\')
        {
            const u8 escaped = u8(m_e.cursor[1]);
            // A backslash at the end of the pattern escapes nothing.
            if (escaped == 0)
                return Fail(kLetterExpected);
            m_e.cursor += 2;
            if (IsClassLetter(escaped))
                return NewNode(kClass, escaped);
            if (!inSet && (escaped == 'b' || escaped == 'B'))
                return NewNode(kBoundary, escaped);
            return NewNode(EscapedByte(escaped));
        }
        if (!IsPrintable(c))
            return Fail(kLetterExpected);
        ++m_e.cursor;
        return NewNode(c);
    }

    // The last byte of a range: printable, or escaped (no class escapes).
    bool ParseRangeEnd(u8& out)
    {
        const u8 c = u8(*m_e.cursor);
        if (c == '\\')
        {
            if (m_e.cursor[1] == 0)
            {
                Fail(kLetterExpected);
                return false;
            }
            out = EscapedByte(u8(m_e.cursor[1]));
            m_e.cursor += 2;
            return true;
        }
        if (!IsPrintable(c))
        {
            Fail(kLetterExpected);
            return false;
        }
        out = c;
        ++m_e.cursor;
        return true;
    }

    // After "[": members up to (not including) the "]".
    i32 ParseSet()
    {
        i32 type = kSet;
        if (*m_e.cursor == '^')
        {
            ++m_e.cursor;
            type = kNegatedSet;
        }
        if (*m_e.cursor == ']')
            return Fail(kEmptyClass);
        const i32 set = NewNode(type);
        if (set == kNone)
            return kNone;
        i32 first = kNone;
        i32 last = kNone;
        while (*m_e.cursor != ']')
        {
            if (*m_e.cursor == '-' && last != kNone)
            {
                ++m_e.cursor;
                if (m_e.nodes[last].type == kClass)
                    return Fail(kClassInRange);
                u8 to = 0;
                if (!ParseRangeEnd(to))
                    return kNone;
                // The previous member must be a single byte; after a range its type (264) is
                // above every byte, so "a-b-c" is an invalid range.
                const i32 from = m_e.nodes[last].type;
                if (i32(to) < from)
                    return Fail(kInvalidRange);
                m_e.nodes[last] = {kRange, from, i32(to), kNone};
                continue;
            }
            const i32 member = ParseChar(true);
            if (member == kNone)
                return kNone;
            if (first == kNone)
                first = member;
            else
                m_e.nodes[last].next = member;
            last = member;
        }
        m_e.nodes[set].left = first;
        return set;
    }

    qSRegExp& m_e;
    i32 m_depth = 0;
};

// ---------------------------------------------------------------------------------------------
// Matching

bool CountFits(u32 count, u32 min, u32 max)
{
    if (min == max)
        return count == min;
    return count >= min && (max == kUnbounded || count <= max);
}

bool InSet(const qSRegExp& e, i32 member, u8 c)
{
    for (; member != kNone; member = e.nodes[member].next)
    {
        const qSRegExpNode& node = e.nodes[member];
        if (node.type < 256 ? c == node.type
            : node.type == kRange ? c >= node.left && c <= node.right
                                  : InClass(node.left, c))
            return true;
    }
    return false;
}

// The byte at x, with the end of the text read as a terminating zero.
u8 ByteAt(const qSRegExp& e, const char* x) { return x < e.textEnd ? u8(*x) : 0; }

const char* MatchNode(qSRegExp& e, i32 index, const char* p, i32 follower, i32 depth);

// Matches the nodes from first on in order; the last one gets lastFollower.
const char* MatchSequence(qSRegExp& e, i32 first, const char* p, i32 lastFollower, i32 depth)
{
    for (i32 n = first; n != kNone && p; n = e.nodes[n].next)
    {
        const i32 next = e.nodes[n].next;
        p = MatchNode(e, n, p, next != kNone ? next : lastFollower, depth);
    }
    return p;
}

const char* MatchRepeat(qSRegExp& e, const qSRegExpNode& node, const char* p, i32 follower,
                        i32 depth)
{
    const u32 min = u32(node.right) >> 16;
    const u32 max = u32(node.right) & 0xFFFF;
    const i32 stop = node.next != kNone ? node.next : follower;
    const bool tryStop =
        stop != kNone && !(e.nodes[stop].type == kRepeat && (u32(e.nodes[stop].right) >> 16) == 0);
    i32 stopFollower = kNone;
    if (tryStop)
        stopFollower = e.nodes[stop].next != kNone ? e.nodes[stop].next
                       : follower != kNone          ? e.nodes[follower].next
                                                    : kNone;
    u32 count = 0;
    while (max == kUnbounded || count < max)
    {
        const char* reached = MatchNode(e, node.left, p, stop, depth);
        if (!reached)
            break;
        ++count;
        if (tryStop && MatchNode(e, stop, reached, stopFollower, depth) && CountFits(count, min, max))
        {
            p = reached;
            break;
        }
        const char* before = p;
        p = reached;
        if (p == e.textEnd)
            break;
        // An empty repetition would repeat forever at the same place: count it as often as the
        // bounds want and stop.
        if (p == before)
        {
            if (count < min)
                count = min;
            break;
        }
    }
    return CountFits(count, min, max) ? p : nullptr;
}

const char* MatchNode(qSRegExp& e, i32 index, const char* p, i32 follower, i32 depth)
{
    if (++depth > kMaxMatchDepth)
        return nullptr;
    if (e.stepsLeft == 0)
    {
        e.matchError = qERegExpError::TooComplex;
        return nullptr;
    }
    --e.stepsLeft;
    const qSRegExpNode node = e.nodes[index];
    const bool atEnd = p >= e.textEnd;
    if (node.type < 256)
        return !atEnd && u8(*p) == node.type ? p + 1 : nullptr;
    switch (node.type)
    {
    case kAny:
        return atEnd ? nullptr : p + 1;
    case kSet:
    case kNegatedSet:
        if (atEnd || InSet(e, node.left, u8(*p)) != (node.type == kSet))
            return nullptr;
        return p + 1;
    case kClass:
        return !atEnd && InClass(node.left, u8(*p)) ? p + 1 : nullptr;
    case kStartOfText:
        return p == e.textStart ? p : nullptr;
    case kEndOfText:
        return atEnd ? p : nullptr;
    case kBoundary:
    {
        // Words are separated by white space only.
        const bool holds = (p == e.textStart && !IsSpace(ByteAt(e, p))) ||
                           (atEnd && e.textEnd > e.textStart && !IsSpace(u8(p[-1]))) ||
                           (!atEnd && IsSpace(ByteAt(e, p)) != IsSpace(ByteAt(e, p + 1)));
        return holds == (node.left == 'b') ? p : nullptr;
    }
    case kGroup:
    {
        qSRegExpMatch& record = e.matches[node.right];
        if (node.right == e.currentSubExp)
        {
            record.begin = p;
            ++e.currentSubExp;
        }
        const char* reached = MatchSequence(e, node.left, p, follower, depth);
        if (!reached)
        {
            record = {nullptr, 0};
            return nullptr;
        }
        // A record cleared by an earlier failed pass of this group stays cleared.
        if (record.begin && reached >= record.begin)
            record.len = i32(reached - record.begin);
        return reached;
    }
    case kNonCapture:
        return MatchSequence(e, node.left, p, follower, depth);
    case kAlternation:
    {
        i32 alternation = index;
        for (;;)
        {
            const qSRegExpNode& alt = e.nodes[alternation];
            if (const char* reached = MatchSequence(e, alt.left, p, kNone, depth))
                return reached;
            if (e.nodes[alt.right].type != kAlternation)
                return MatchSequence(e, alt.right, p, kNone, depth);
            alternation = alt.right;
        }
    }
    case kRepeat:
        return MatchRepeat(e, node, p, follower, depth);
    default:
        return nullptr;
    }
}

// A match or search gets a budget of node visits from the length of its text.
void BeginMatch(qSRegExp& e, const char* begin, const char* end)
{
    e.textStart = begin;
    e.textEnd = end;
    const u64 n = u64(end - begin);
    // From 2^16 bytes on the ceiling is reached anyway (and n * n could overflow).
    const u64 pairs = n < (u64(1) << 16) ? n * n : kSearchStepsMax;
    const u64 search = kMatchStepsBase + kMatchStepsPerByte * n + kSearchStepsPerBytePair * pairs;
    e.searchStepsLeft = search < kSearchStepsMax ? search : kSearchStepsMax;
    e.stepsUsed = 0;
    e.stepsLeft = 0;
    e.attemptBudget = 0;
    e.matchError = qERegExpError::None;
}

// One start: its own budget from the text after it, within what the search has left.
void BeginAttempt(qSRegExp& e, const char* start)
{
    const u64 attempt = kMatchStepsBase + kMatchStepsPerByte * u64(e.textEnd - start);
    e.attemptBudget = attempt < e.searchStepsLeft ? attempt : e.searchStepsLeft;
    e.stepsLeft = e.attemptBudget;
}

void EndAttempt(qSRegExp& e)
{
    const u64 used = e.attemptBudget - e.stepsLeft;
    e.searchStepsLeft -= used;
    e.stepsUsed += used;
}

// False when the budget ran out: the match failed for that reason, reported once per expression.
bool EndMatch(qSRegExp& e)
{
    if (e.matchError == qERegExpError::None)
        return true;
    if (!e.budgetReported)
    {
        e.budgetReported = true;
        const char* pattern = e.pattern ? e.pattern : "";
        const int length = int(std::strlen(pattern));
        qLogError("Regular expression \"%.*s%s\": matching gave up after %" PRIu64
                  " steps on a text of %" PRIu64 " bytes; the pattern is too costly for this engine",
                  length > kReportedPatternLength ? kReportedPatternLength : length, pattern,
                  length > kReportedPatternLength ? "..." : "", e.stepsUsed, u64(e.textEnd - e.textStart));
    }
    return false;
}

// Every attempt starts with no group recorded.
const char* MatchRoot(qSRegExp& e, const char* p)
{
    e.currentSubExp = 0;
    std::memset(static_cast<void*>(e.matches), 0, sizeof(qSRegExpMatch) * u64(e.subExpCount));
    BeginAttempt(e, p);
    const char* reached = MatchNode(e, e.root, p, kNone, 0);
    EndAttempt(e);
    return reached;
}
} // namespace

qSRegExp* RegExpCompile(const char* pattern, const char** error)
{
    if (!pattern)
        pattern = "";
    auto* e = static_cast<qSRegExp*>(qAlignedAlloc(sizeof(qSRegExp), alignof(qSRegExp)));
    if (!e)
    {
        if (error)
            *error = kOutOfMemory;
        return nullptr;
    }
    std::memset(static_cast<void*>(e), 0, sizeof(qSRegExp));
    e->errorSlot = error;
    e->cursor = pattern;
    const u64 length = std::strlen(pattern);
    e->pattern = static_cast<char*>(qAlignedAlloc(length + 1, 1));
    if (!e->pattern)
        e->error = kOutOfMemory;
    else
        std::memcpy(e->pattern, pattern, length + 1);
    e->nodeCapacity = length == 0 ? 1 : length > u64(kMaxNodeCapacity) ? kMaxNodeCapacity : i32(length);
    e->nodes = e->error ? nullptr
                        : static_cast<qSRegExpNode*>(qAlignedAlloc(u64(e->nodeCapacity) * sizeof(qSRegExpNode),
                                                                   alignof(qSRegExpNode)));
    if (!e->nodes)
        e->error = kOutOfMemory;
    else
    {
        Compiler compiler(*e);
        e->root = compiler.NewNode(kGroup, 0, 0);
        e->subExpCount = 1;
        const i32 body = compiler.ParseList();
        if (body != kNone)
        {
            e->nodes[e->root].left = body;
            if (*e->cursor != 0)
                compiler.Fail(kUnexpected);
        }
    }
    if (!e->error)
    {
        e->matches = static_cast<qSRegExpMatch*>(
            qAlignedAlloc(sizeof(qSRegExpMatch) * u64(e->subExpCount), alignof(qSRegExpMatch)));
        if (!e->matches)
            e->error = kOutOfMemory;
        else
            std::memset(static_cast<void*>(e->matches), 0, sizeof(qSRegExpMatch) * u64(e->subExpCount));
    }
    e->cursor = nullptr;
    if (e->error)
    {
        if (error)
            *error = e->error;
        RegExpFree(e);
        return nullptr;
    }
    return e;
}

void RegExpFree(qSRegExp* expression)
{
    if (!expression)
        return;
    qAlignedFree(expression->nodes);
    qAlignedFree(expression->matches);
    qAlignedFree(expression->pattern);
    qAlignedFree(expression);
}

bool RegExpMatchAt(qSRegExp* expression, const char* text)
{
    if (!expression || !text)
        return false;
    BeginMatch(*expression, text, text + std::strlen(text));
    const bool matched = MatchRoot(*expression, text) != nullptr;
    return EndMatch(*expression) && matched;
}

bool RegExpSearchRange(qSRegExp* expression, const char* begin, const char* end,
                       const char** outBegin, const char** outEnd)
{
    if (!expression || !begin || !end || begin >= end)
        return false;
    BeginMatch(*expression, begin, end);
    for (const char* start = begin; start < end && expression->matchError == qERegExpError::None; ++start)
    {
        const char* reached = MatchRoot(*expression, start);
        if (reached && expression->matchError == qERegExpError::None)
        {
            if (outBegin)
                *outBegin = start;
            if (outEnd)
                *outEnd = reached;
            return true;
        }
    }
    EndMatch(*expression);
    return false;
}

bool RegExpSearch(qSRegExp* expression, const char* text, const char** outBegin, const char** outEnd)
{
    if (!text)
        return false;
    return RegExpSearchRange(expression, text, text + std::strlen(text), outBegin, outEnd);
}

qERegExpError RegExpGetMatchError(const qSRegExp* expression)
{
    return expression ? expression->matchError : qERegExpError::None;
}

i32 RegExpGetSubExpCount(const qSRegExp* expression)
{
    return expression ? expression->subExpCount : 0;
}

bool RegExpGetSubExp(const qSRegExp* expression, i32 n, qSRegExpMatch* out)
{
    if (!expression || n < 0 || n >= expression->subExpCount)
        return false;
    if (out)
        *out = expression->matches[n];
    return true;
}

bool RegExpMatchesAt(const char* pattern, const char* text)
{
    qSRegExp* expression = RegExpCompile(pattern, nullptr);
    if (!expression)
        return false;
    const bool matched = RegExpMatchAt(expression, text);
    RegExpFree(expression);
    return matched;
}

bool qCRegExpHandle::Compile(const char* pattern)
{
    Release();
    m_pExpression = RegExpCompile(pattern, nullptr);
    return m_pExpression != nullptr;
}

bool qCRegExpHandle::MatchAt(const char* text)
{
    return RegExpMatchAt(m_pExpression, text);
}

void qCRegExpHandle::Release()
{
    RegExpFree(m_pExpression);
    m_pExpression = nullptr;
}
