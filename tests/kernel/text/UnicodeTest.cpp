/*
 * Checks UTF-8 decoding, the conversions to and from Latin-1 and 16-bit text, case mapping,
 * character classes, blocks and the bounded string routines. The decoder comes first, step by step
 * and against the utf8 library, since the later tests expect walkers and conversions to end a text
 * at the first byte it rejects. Small helpers collect code points, states or characters so that
 * results can be compared whole. Offsets and counts are often preset to odd numbers such as 99,
 * which exposes a call that does not write them.
 */
#include "kernel/text/Unicode.h"

#include <gtest/gtest.h>
#include <utf8.h>

#include <string>
#include <vector>

namespace
{
using Str = qCTString<qChar>;
using WStr = qCTString<qCharW>;

// Copies by length, so the result does not depend on a terminator and a stray zero inside the text
// would show.
std::string Text(const qCTStringRef<qChar>& s)
{
    return std::string(s.GetData(), s.GetLength());
}

std::u16string WText(const qCTStringRef<qCharW>& s)
{
    return std::u16string(s.GetData(), s.GetLength());
}

// The caller's pointer picks the walker: with it the checked one, which also reports where text
// was left incomplete, without it the plain one. The lambda captures nothing and gets the vector
// through the user pointer.
std::vector<u32> CodePoints(const char* utf8, i32* incompletePos = nullptr)
{
    std::vector<u32> out;
    auto collect = [](u32 c, void* user) { static_cast<std::vector<u32>*>(user)->push_back(c); };
    if (incompletePos)
        qSUnicode::ForEachCodePointChecked(utf8, collect, &out, incompletePos);
    else
        qSUnicode::ForEachCodePoint(utf8, collect, &out);
    return out;
}

// Every state the automaton passes through for the bytes.
std::vector<u32> States(const std::string& bytes, u32* codePoint)
{
    std::vector<u32> states;
    u32 state = qSUnicode::kAccept;
    for (char b : bytes)
    {
        // The cast keeps bytes from 0x80 up positive where char is signed.
        state = qSUnicode::DecodeStep(state, *codePoint, u8(b));
        states.push_back(state);
    }
    return states;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Decoding

TEST(Unicode, DecodeStepStates)
{
    // State 0 accepts and 1 rejects for good; 2 and 3 wait for one and two more continuation
    // bytes, and the higher ones limit the second byte after certain lead bytes. U+1F600 runs
    // through 6, 3, 2, 0, while ED A0 goes from 5 to 1 because it would start a surrogate.
    struct Case
    {
        std::string bytes;
        std::vector<u32> states;
        u32 codePoint; // when the last state accepts
    };
    // A literal is split where the letter after an escape is itself a hex digit, since \xA9A would
    // be read as one escape.
    const Case cases[] = {
        {"\xC3\xA9", {2, 0}, 0xE9},
        {"\xC0\xAF", {1, 1}, 0},         // overlong lead byte
        {"\xED\xA0\x80", {5, 1, 1}, 0},  // encoded surrogate
        {"\xED\x9F\xBF", {5, 2, 0}, 0xD7FF},
        {"\xE0\x80\x80", {4, 1, 1}, 0},  // overlong three bytes
        {"\xE2\x82\xAC", {3, 2, 0}, 0x20AC},
        {"\xF0\x9F\x98\x80", {6, 3, 2, 0}, 0x1F600},
        {"\xF4\x90\x80\x80", {8, 1, 1, 1}, 0}, // above U+10FFFF
        {"\xF5", {1}, 0},
        {"\xA9", {1}, 0},                // continuation without lead
        {"\xC3\xA9" "A", {2, 0, 0}, 'A'},
    };
    for (const Case& c : cases)
    {
        u32 codePoint = 0;
        EXPECT_EQ(States(c.bytes, &codePoint), c.states) << testing::PrintToString(c.bytes);
        // Before an accepting state the code point is half built, so it is compared just when the
        // bytes end in one.
        if (c.states.back() == qSUnicode::kAccept)
        {
            EXPECT_EQ(codePoint, c.codePoint);
        }
    }
    u32 codePoint = 0;
    EXPECT_EQ(qSUnicode::DecodeStep(99, codePoint, 'a'), qSUnicode::kReject); // no such state
}

TEST(Unicode, EveryCodePointRoundTripsThroughUtf8)
{
    // Encode every code point into one text (invalid ones add nothing), then decode it again.
    Str text;
    std::vector<u32> expected;
    u64 bytes = 0;
    // Counting starts at 1 because a zero would end the text for the walker.
    for (u32 c = 1; c <= 0x10FFFF; ++c)
    {
        const bool valid = qSUnicode::IsValidCodePoint(c);
        ASSERT_EQ(qSUnicode::AppendCodePointUtf8(text, c), valid) << c;
        if (valid)
        {
            expected.push_back(c);
            // Encoded sizes change at 0x80, 0x800 and 0x10000, so U+07FF takes two bytes and
            // U+0800 three.
            bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        }
    }
    EXPECT_EQ(text.GetLength(), bytes);
    i32 incomplete = 0;
    EXPECT_TRUE(CodePoints(text.CStr(), &incomplete) == expected);
    EXPECT_EQ(incomplete, -1);

    EXPECT_FALSE(qSUnicode::AppendCodePointUtf8(text, 0x110000));
    EXPECT_EQ(text.GetLength(), bytes);
    EXPECT_TRUE(qSUnicode::IsSurrogate(0xD800));
    EXPECT_TRUE(qSUnicode::IsSurrogate(0xDFFF));
    EXPECT_FALSE(qSUnicode::IsSurrogate(0xE000));
}

TEST(Unicode, AcceptsExactlyTheValidSequences)
{
    // Every two-byte text, and three- and four-byte texts over every lead and second byte,
    // against the reference validator.
    auto accepts = [](const std::string& bytes) {
        u32 state = qSUnicode::kAccept, codePoint = 0;
        for (char b : bytes)
            state = qSUnicode::DecodeStep(state, codePoint, u8(b));
        return state == qSUnicode::kAccept;
    };
    for (u32 a = 0x01; a <= 0xFF; ++a)
        for (u32 b = 0x01; b <= 0xFF; ++b)
        {
            std::string bytes{char(a), char(b)};
            // Fixed continuation bytes complete the longer forms, so the first two bytes alone
            // decide: E0 9F 80 is overlong and refused, E0 A0 80 is U+0800 and accepted.
            if (a >= 0xE0)
                bytes += a >= 0xF0 ? "\x80\x80" : "\x80";
            ASSERT_EQ(accepts(bytes), utf8::is_valid(bytes.begin(), bytes.end())) << std::hex << a << " " << b;
        }
}

TEST(Unicode, WalkersStopAtInvalidInputAndReportIncompleteText)
{
    // The position reported is the length of the text, not the place of the bad byte: "a", FF,
    // "bc" gives 4 although FF sits at 1. -1 means the text ended on a whole code point.
    struct Case
    {
        const char* text;
        std::vector<u32> codePoints;
        i32 incompletePos;
    };
    const Case cases[] = {
        {"", {}, -1},
        {"a\xC3\xA9z", {'a', 0xE9, 'z'}, -1},
        {"a\xC3", {'a'}, 2},           // unfinished at the end
        {"a\xFF" "bc", {'a'}, 4},       // nothing after the rejected byte
        {"\xE2\x82" "b", {}, 3},
    };
    for (const Case& c : cases)
    {
        i32 pos = 1234;
        EXPECT_EQ(CodePoints(c.text, &pos), c.codePoints) << c.text;
        EXPECT_EQ(pos, c.incompletePos) << c.text;
        EXPECT_EQ(CodePoints(c.text), c.codePoints) << c.text;
    }
    i32 pos = 5;
    // A null text is treated as empty: the position is still written and the null callback is not
    // called.
    qSUnicode::ForEachCodePointChecked(nullptr, nullptr, nullptr, &pos);
    EXPECT_EQ(pos, -1);
}

TEST(Unicode, CharsByteLength)
{
    struct Case
    {
        const char* text;
        u32 count;
        u32 bytes;
    };
    // The count is in code points and the result in bytes: two characters of "héllo" take 1 + 2 =
    // 3. A count beyond the end gives the full length.
    const Case cases[] = {
        {"h\xC3\xA9llo", 2, 3},
        {"h\xC3\xA9llo", 0, 0},
        {"h\xC3\xA9llo", 5, 6},
        {"h\xC3\xA9llo", 6, 6},
        {"\xF0\x9F\x98\x80" "a", 1, 4},
        {"ab\xFF" "cd", 3, 5}, // invalid input: no more code points, the whole length
        {"ab\xC3", 3, 3},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(qSUnicode::GetCharsByteLength(c.text, c.count), c.bytes) << c.text << " " << c.count;
        EXPECT_EQ(GetCharsByteLength(qCTStringRef<qChar>(c.text), c.count), c.bytes);
    }
    // Without a count the limit is 20: of the 21 two-byte characters, 20 are measured, 40 bytes.
    EXPECT_EQ(GetCharsByteLength(qCTStringRef<qChar>("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                                                     "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                                                     "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9")),
              40u);

    Str s("h\xC3\xA9llo");
    EXPECT_TRUE(HasMoreCharsThan(s, 4));
    EXPECT_FALSE(HasMoreCharsThan(s, 5));
    TruncateChars(s, 7);
    EXPECT_EQ(Text(s), "h\xC3\xA9llo");
    TruncateChars(s, 2);
    EXPECT_EQ(Text(s), "h\xC3\xA9");
}

TEST(Unicode, AsciiTests)
{
    EXPECT_FALSE(qSUnicode::HasNonAscii("abc ~\x7F\t"));
    EXPECT_TRUE(qSUnicode::HasNonAscii("ab\xC3\xA9"));
    EXPECT_FALSE(qSUnicode::HasNonAscii(nullptr));
    EXPECT_FALSE(qSUnicode::HasNonPrintableAscii(" az~"));
    EXPECT_TRUE(qSUnicode::HasNonPrintableAscii("a\tb"));
    EXPECT_TRUE(qSUnicode::HasNonPrintableAscii("a\x7F"));
    EXPECT_TRUE(qSUnicode::HasNonPrintableAscii("\xC3\xA9"));
}

// ---------------------------------------------------------------------------------------------
// Latin-1 and wide conversions

TEST(Unicode, Latin1Forms)
{
    // An empty form differs from none: zero-width characters succeed and add nothing, with a count
    // of 0, while a null form means failure, -1 and an unchanged text.
    struct Case
    {
        u32 codePoint;
        const char* form; // null: none
    };
    const Case cases[] = {
        {'A', "A"}, {0xE9, "\xE9"}, {0xFF, "\xFF"}, {0x0152, "OE"}, {0x0153, "oe"},
        {0x2002, " "}, {0x200A, " "}, {0x202F, " "}, {0x200B, ""}, {0x200D, ""},
        {0x2012, "-"}, {0x2015, "-"}, {0x2018, "'"}, {0x201B, "'"}, {0x2032, "'"}, {0x2039, "'"}, {0x203A, "'"},
        {0x201C, "\""}, {0x201F, "\""}, {0x2033, "\""}, {0x2022, "."}, {0x2024, "."}, {0x2025, ".."},
        {0x2026, "..."}, {0x2030, "o/oo"}, {0x2034, "'''"}, {0x2037, "'''"}, {0x2057, "...."},
        {0x0100, nullptr}, {0x200E, nullptr}, {0x2016, nullptr}, {0x20AC, nullptr}, {0x2035, nullptr},
        {0x1F600, nullptr},
    };
    for (const Case& c : cases)
    {
        Str out("x");
        const bool has = c.form != nullptr;
        EXPECT_EQ(qSUnicode::AppendLatin1(c.codePoint, out), has) << std::hex << c.codePoint;
        EXPECT_EQ(Text(out), std::string("x") + (has ? c.form : "")) << std::hex << c.codePoint;
        EXPECT_EQ(qSUnicode::GetLatin1CharCount(c.codePoint), has ? i32(strlen(c.form)) : -1);
    }
    // Characters without a form count one, zero-width ones nothing.
    EXPECT_EQ(qSUnicode::GetLatin1Length("caf\xC3\xA9 \xE2\x80\xA6\xE2\x82\xAC\xE2\x80\x8B"), 9u);
    EXPECT_EQ(qSUnicode::GetLatin1Length("ab\xFF" "cdef"), 2u);
}

TEST(Unicode, Utf8ToLatin1Policies)
{
    // The policy says what becomes of a character without a Latin-1 form: 0 ends the text there, 1
    // keeps the low byte (U+20AC gives 0xAC), 2 and 3 drop it, and the other values tried, 4 and
    // 63, are written as the byte itself. The first offset is that of the character's last byte:
    // the euro sign at bytes 1 to 3 gives 3.
    struct Case
    {
        const char* utf8;
        u32 policy;
        std::string out;
        u32 bad;
        i32 firstBad;
    };
    const Case cases[] = {
        {"caf\xC3\xA9 \xE2\x80\xA6", 0, "caf\xE9 ...", 0, -1},
        {"a\xE2\x82\xAC" "b", 63, "a?b", 1, 3},
        {"a\xE2\x82\xAC" "b", 0, "a", 1, 3},
        {"a\xE2\x82\xAC" "b", 1, "a\xAC" "b", 1, 3},
        {"a\xE2\x82\xAC" "b", 2, "ab", 1, 3},
        {"a\xE2\x82\xAC" "b", 3, "ab", 1, 3},
        {"\xE2\x82\xAC\xC4\x80" "b", 4, "\x04\x04" "b", 2, 2},
        {"\xC3\x28", 63, "", 1, 1},                          // invalid byte ends the text
        {"a\xE2\x82\xAC" "b\xFF" "cd", 2, "ab", 2, 5},       // and overrides an earlier offset
        {"ab\xC3", 0, "ab", 0, -1},                          // unfinished sequence dropped silently
        {"", 63, "", 0, -1},
    };
    for (const Case& c : cases)
    {
        Str out;
        i32 firstBad = 99;
        u32 bad = 99;
        qSUnicode::Utf8ToLatin1(c.utf8, c.policy, &firstBad, &bad, out);
        EXPECT_EQ(Text(out), c.out) << c.utf8 << " policy " << c.policy;
        EXPECT_EQ(bad, c.bad) << c.utf8 << " policy " << c.policy;
        EXPECT_EQ(firstBad, c.firstBad) << c.utf8 << " policy " << c.policy;

        // The checked length is the conversion's length, with the same report.
        firstBad = 99;
        bad = 99;
        EXPECT_EQ(qSUnicode::GetLatin1LengthChecked(c.utf8, c.policy, &firstBad, &bad), c.out.size());
        EXPECT_EQ(bad, c.bad);
        EXPECT_EQ(firstBad, c.firstBad);
    }
}

TEST(Unicode, AppendUtf8AsLatin1)
{
    Str out("x");
    i32 first = 77;
    // The return value counts the characters that could not be converted; the offset starts at 77
    // to show that -1 is really written.
    EXPECT_EQ(AppendUtf8AsLatin1(out, "\xC3\xA9"_qs, 63, &first), 0u);
    EXPECT_EQ(Text(out), "x\xE9");
    EXPECT_EQ(first, -1);

    first = 77;
    EXPECT_EQ(AppendUtf8AsLatin1(out, qCTStringRef<qChar>("\xC3\x28"), 63, &first), 1u);
    EXPECT_EQ(first, 1);

    first = 77;
    EXPECT_EQ(AppendUtf8AsLatin1(out, ""_qs, 63, &first), 0u);
    EXPECT_EQ(first, 77); // an empty text leaves the offset alone

    // A text reference stops at its length.
    Str bounded;
    EXPECT_EQ(AppendUtf8AsLatin1(bounded, qCTStringRef<qChar>("ab\xE2\x82\xAC", 2), 0), 0u);
    EXPECT_EQ(Text(bounded), "ab");
}

TEST(Unicode, Utf8ToWide)
{
    // Output is one 16-bit unit per code point, without surrogate pairs, so anything above U+FFFF
    // falls under the policy; 1 keeps the low 16 bits, 0x1F600 giving 0xF600. An encoded surrogate
    // is invalid UTF-8 and ends the text even with a replacement given, here at its second byte,
    // offset 2.
    struct Case
    {
        const char* utf8;
        u32 policy;
        std::u16string out;
        u32 bad;
        i32 firstBad;
    };
    const Case cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBF", 0, u"a\u00E9\u20AC\uFFFF", 0, -1},
        {"a\xF0\x9F\x98\x80" "b", 0, u"a", 1, 4},
        {"a\xF0\x9F\x98\x80" "b", 1, u"a\uF600b", 1, 4},
        {"a\xF0\x9F\x98\x80" "b", 2, u"ab", 1, 4},
        {"a\xF0\x9F\x98\x80" "b", 0xFFFD, u"a\uFFFDb", 1, 4},
        {"a\xED\xA0\x80" "b", 0xFFFD, u"a", 1, 2},
    };
    for (const Case& c : cases)
    {
        WStr out;
        i32 firstBad = 99;
        u32 bad = 99;
        qSUnicode::Utf8ToWide(c.utf8, c.policy, &firstBad, &bad, out);
        EXPECT_EQ(WText(out), c.out) << c.utf8 << " policy " << c.policy;
        EXPECT_EQ(bad, c.bad) << c.utf8;
        EXPECT_EQ(firstBad, c.firstBad) << c.utf8;
        EXPECT_EQ(qSUnicode::GetWideLengthChecked(c.utf8, c.policy, nullptr, nullptr), c.out.size());
    }
    WStr out(u"<");
    i32 first = 0;
    EXPECT_EQ(AppendUtf8AsWide(out, "\xD0\x96\xF0\x9F\x98\x80"_qs, 0x3F, &first), 1u);
    EXPECT_EQ(WText(out), u"<\u0416?");
    EXPECT_EQ(first, 5);
}

TEST(Unicode, WideToUtf8)
{
    Str out("k");
    EXPECT_TRUE(qSUnicode::WideToUtf8(out, u"a\u00E9\u20AC\uFFFF"));
    EXPECT_EQ(Text(out), "ka\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBF");

    // One surrogate anywhere: nothing is appended at all.
    for (const char16_t* wide : {u"\xD83D", u"ab\xD83D", u"\xDE00xy", u"\xD83D\xDE00"})
    {
        Str kept("keep");
        // Even a proper pair is refused, and "ab" before a surrogate is not kept either, so after
        // a failed call the target still holds just what it had.
        EXPECT_FALSE(qSUnicode::WideToUtf8(kept, wide));
        EXPECT_EQ(Text(kept), "keep");
    }
    Str empty;
    EXPECT_TRUE(qSUnicode::WideToUtf8(empty, u""));
    EXPECT_TRUE(empty.IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Case mapping and classes

TEST(Unicode, CasePairs)
{
    // Partners lie 0x20, 1 or 0x50 apart, or far from each other like 0x178 and 0xFF. In some
    // neighbouring pairs the upper letter is even (0x100), in others odd (0x139). 0x130 and 0x131
    // are partners here, unlike in the Unicode case tables.
    const std::pair<u32, u32> pairs[] = {
        {'A', 'a'},       {'Z', 'z'},       {0xC0, 0xE0},     {0xD6, 0xF6},     {0xD8, 0xF8},
        {0xDE, 0xFE},     {0x100, 0x101},   {0x12E, 0x12F},   {0x130, 0x131},   {0x136, 0x137},
        {0x139, 0x13A},   {0x147, 0x148},   {0x14A, 0x14B},   {0x176, 0x177},   {0x178, 0xFF},
        {0x179, 0x17A},   {0x17D, 0x17E},   {0x218, 0x219},   {0x21A, 0x21B},   {0x401, 0x451},
        {0x410, 0x430},   {0x42F, 0x44F},
    };
    for (const auto& [upper, lower] : pairs)
    {
        EXPECT_EQ(qSUnicode::ToLower(upper), lower) << std::hex << upper;
        EXPECT_EQ(qSUnicode::ToUpper(lower), upper) << std::hex << lower;
        EXPECT_EQ(qSUnicode::ToLower(lower), lower) << std::hex << lower;
        EXPECT_EQ(qSUnicode::ToUpper(upper), upper) << std::hex << upper;
    }
    // No partner: both directions give the argument back.
    for (u32 c : {u32('@'), u32('['), 0xD7u, 0xF7u, 0xDFu, 0x138u, 0x149u, 0x17Fu, 0x180u, 0x391u, 0x3B1u,
                  0x400u, 0x402u, 0x452u, 0x460u, 0x1E00u})
    {
        // 0xD7 and 0xF7 differ by 0x20 inside the letter ranges, but are the multiplication and
        // division signs; Greek letters have no mapping here either.
        EXPECT_EQ(qSUnicode::ToLower(c), c) << std::hex << c;
        EXPECT_EQ(qSUnicode::ToUpper(c), c) << std::hex << c;
    }
    // The two directions are exact inverses.
    for (u32 c = 0; c < 0x800; ++c)
    {
        // The sweep finds letters that share a partner, which the listed pairs could not show:
        // ToUpper would give back just one of them.
        const u32 lower = qSUnicode::ToLower(c);
        if (lower != c)
        {
            EXPECT_EQ(qSUnicode::ToUpper(lower), c) << std::hex << c;
        }
        const u32 upper = qSUnicode::ToUpper(c);
        if (upper != c)
        {
            EXPECT_EQ(qSUnicode::ToLower(upper), c) << std::hex << c;
        }
    }
}

TEST(Unicode, MakeUpper)
{
    // ß, the emoji and the Greek alpha have no partner and stay. ÿ (C3 BF) becomes U+0178 (C5 B8),
    // which is also two bytes.
    Str s("stra\xC3\x9F" "e \xC3\xA9mile \xC3\xBF \xD0\xB6\xD1\x91 \xF0\x9F\x98\x80 \xCE\xB1");
    MakeUpper(s);
    EXPECT_EQ(Text(s), "STRA\xC3\x9F" "E \xC3\x89MILE \xC5\xB8 \xD0\x96\xD0\x81 \xF0\x9F\x98\x80 \xCE\xB1");

    // Text from the invalid byte on is dropped, not kept in its old case.
    Str bad("ab\xFF" "cd");
    MakeUpper(bad);
    EXPECT_EQ(Text(bad), "AB");

    WStr w(u"abc\u00FF\u0451\u00DF");
    MakeUpper(w);
    EXPECT_EQ(WText(w), u"ABC\u0178\u0401\u00DF");
}

TEST(Unicode, CharacterClasses)
{
    // quoteMark is the narrower set of quote, without primes and corner brackets, and
    // breakingSpace that of space, without U+00A0 and U+202F. Tab and U+2001 count as no space at
    // all.
    struct Case
    {
        u32 c;
        bool quote, quoteMark, spacedPunctuation, space, breakingSpace;
    };
    const Case cases[] = {
        {'"', true, true, false, false, false},     {'\'', true, true, false, false, false},
        {'`', true, true, false, false, false},     {0xAB, true, true, false, false, false},
        {0x2018, true, true, false, false, false},  {0x201F, true, true, false, false, false},
        {0x2032, true, false, false, false, false}, {0x2037, true, false, false, false, false},
        {0x300C, true, false, false, false, false}, {0x300F, true, false, false, false, false},
        {0x2038, false, false, false, false, false}, {0x2017, false, false, false, false, false},
        {'!', false, false, true, false, false},    {'?', false, false, true, false, false},
        {0xBF, false, false, true, false, false},   {0x2026, false, false, true, false, false},
        {'-', false, false, false, false, false},   {' ', false, false, false, true, true},
        {0xA0, false, false, false, true, false},   {0x202F, false, false, false, true, false},
        {0x2002, false, false, false, true, true},  {0x200B, false, false, false, true, true},
        {0x2001, false, false, false, false, false}, {'\t', false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(qSUnicode::IsQuote(c.c), c.quote) << std::hex << c.c;
        EXPECT_EQ(qSUnicode::IsQuoteMark(c.c), c.quoteMark) << std::hex << c.c;
        EXPECT_EQ(qSUnicode::IsSpacedPunctuation(c.c), c.spacedPunctuation) << std::hex << c.c;
        EXPECT_EQ(qSUnicode::IsSpace(c.c), c.space) << std::hex << c.c;
        EXPECT_EQ(qSUnicode::IsBreakingSpace(c.c), c.breakingSpace) << std::hex << c.c;
    }
    EXPECT_TRUE(qSUnicode::IsDigit('0'));
    EXPECT_TRUE(qSUnicode::IsDigit('9'));
    // U+0660 is a digit in Unicode, but just '0' to '9' are meant here.
    EXPECT_FALSE(qSUnicode::IsDigit(0x0660));
}

TEST(Unicode, Blocks)
{
    // Block 19 stands for no block, with its own name. Code points in gaps, like 0x80 between 0x7F
    // and 0xA0, belong to it, and IsInBlock agrees.
    struct Case
    {
        u32 c;
        u32 block;
        const char* name;
    };
    const Case cases[] = {
        {0x20, 0, "LatinPrintable"},      {0x7F, 0, "LatinPrintable"},
        {0x80, 19, "<unknown>"},          {0x1F, 19, "<unknown>"},
        {0xA0, 1, "LatinSupplement"},     {0x17F, 2, "LatinExtendedA"},
        {0x24F, 3, "LatinExtendedB"},     {0x250, 4, "IpaExtensions"},
        {0x2B0, 5, "SpacingModifierLetters"}, {0x36F, 6, "CombiningDiacriticalMarks"},
        {0x3FF, 7, "GreekAndCoptic"},     {0x416, 8, "Cyrillic"},
        {0x52F, 9, "CyrillicSupplementary"}, {0x530, 19, "<unknown>"},
        {0x1100, 10, "HangulJamo"},       {0x1EFF, 11, "LatinExtendedAdditional"},
        {0x1F00, 12, "GreekExtended"},    {0x206F, 13, "GeneralPunctuation"},
        {0x2070, 14, "SuperscriptsAndSubscripts"}, {0x20CF, 15, "CurrencySymbols"},
        {0x20D0, 19, "<unknown>"},        {0x3000, 16, "CjkSymbolsAndPunctuation"},
        {0x309F, 17, "Hiragana"},         {0x30FF, 18, "Katakana"},
        {0x3100, 19, "<unknown>"},        {0x1F600, 19, "<unknown>"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(qSUnicode::GetBlock(c.c), c.block) << std::hex << c.c;
        EXPECT_EQ(Text(qSUnicode::GetBlockName(c.block)), c.name);
        EXPECT_TRUE(qSUnicode::IsInBlock(c.c, c.block)) << std::hex << c.c;
        // The counter-check needs a different block, so block 0 is tried against 1 and the rest
        // against 0.
        EXPECT_FALSE(qSUnicode::IsInBlock(c.c, c.block == 0 ? 1 : 0)) << std::hex << c.c;
    }
    EXPECT_EQ(Text(qSUnicode::GetBlockName(200)), "<unknown>");
    EXPECT_FALSE(qSUnicode::IsInBlock(0x41, 200));
}

// ---------------------------------------------------------------------------------------------
// Byte and wide string routines

TEST(Unicode, FindNoCase)
{
    const char* text = "Hello World";
    // Results point into the searched text; an empty pattern matches at its start.
    EXPECT_EQ(FindStringNoCase(text, "WORLD"), text + 6);
    EXPECT_EQ(FindStringNoCase(text, "lo w"), text + 3);
    EXPECT_EQ(FindStringNoCase(text, ""), text);
    EXPECT_EQ(FindStringNoCase(text, "worlds"), nullptr);
    EXPECT_EQ(FindStringNoCase("", "a"), nullptr);
    EXPECT_EQ(FindStringNoCase(nullptr, "a"), nullptr);
    // The count limits the pattern, not the text: 5 leaves "WORLD", 6 brings in the 'S' that the
    // text lacks, and 0 matches at once.
    EXPECT_EQ(FindStringNoCaseN(text, "WORLDS", 5), text + 6);
    EXPECT_EQ(FindStringNoCaseN(text, "WORLDS", 6), nullptr);
    EXPECT_EQ(FindStringNoCaseN(text, "xyz", 0), text);

    const qCharW* wide = u"\u00E9diteur EDITOR";
    EXPECT_EQ(FindStringNoCase(wide, u"editor"), wide + 8);
    EXPECT_EQ(FindStringNoCase(wide, u"\u00C9DITEUR"), nullptr); // only A-Z fold
    EXPECT_EQ(FindStringNoCaseN(wide, u"TEURx", 4), wide + 3);

    EXPECT_EQ(FindCharNoCase(text, 'w'), text + 6);
    EXPECT_EQ(FindCharNoCase(text, 'q'), nullptr);
    EXPECT_EQ(FindCharNoCase(wide, u'R'), wide + 6);
    EXPECT_EQ(FindCharNoCase(wide, u'\u00C9'), nullptr);
}

TEST(Unicode, EndsWithAndCopyBounded)
{
    const char* s = "file.ob";
    // A hit returns where the suffix starts, so an empty one gives the terminator at s + 7. A
    // suffix longer than the text must fail without a look before its start.
    EXPECT_EQ(EndsWith(s, ".ob"), s + 4);
    EXPECT_EQ(EndsWith(s, ""), s + 7);
    EXPECT_EQ(EndsWith(s, ".OB"), nullptr);
    EXPECT_EQ(EndsWith(s, "long file.ob"), nullptr);
    EXPECT_EQ(EndsWith(nullptr, ".ob"), nullptr);

    char buf[5];
    // Filling the buffer with 'x' makes an unwritten terminator visible.
    std::memset(buf, 'x', sizeof(buf));
    // The bound counts characters without the terminator, so 4 needs a buffer of 5.
    CopyBounded(buf, "abcdef", 4);
    EXPECT_STREQ(buf, "abcd");
    CopyBounded(buf, "ab", 4);
    EXPECT_STREQ(buf, "ab");
    CopyBounded(buf, nullptr, 4);
    EXPECT_STREQ(buf, "");

    qCharW wbuf[3] = {u'x', u'x', u'x'};
    CopyBounded(wbuf, u"\u00E9\u00E9\u00E9", 2);
    EXPECT_EQ(std::u16string(wbuf), u"\u00E9\u00E9");
}
