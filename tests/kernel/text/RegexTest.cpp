#include "kernel/text/Regex.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace
{
// "" when the pattern compiles, else its error text.
std::string CompileError(const char* pattern)
{
    const char* error = "untouched";
    qSRegExp* e = RegExpCompile(pattern, &error);
    if (e)
    {
        RegExpFree(e);
        return "";
    }
    return error ? error : "(null)";
}

// "begin,end" offsets of the first match, "none", or "bad pattern".
std::string Search(const char* pattern, const char* text)
{
    qSRegExp* e = RegExpCompile(pattern, nullptr);
    if (!e)
        return "bad pattern";
    const char* b = nullptr;
    const char* f = nullptr;
    std::string result = "none";
    if (RegExpSearch(e, text, &b, &f))
        result = std::to_string(b - text) + "," + std::to_string(f - text);
    RegExpFree(e);
    return result;
}

// "offset,len" of group n after the last match, "-" when it took no part.
std::string Group(const qSRegExp* e, i32 n, const char* text)
{
    qSRegExpMatch m{text, -7};
    if (!RegExpGetSubExp(e, n, &m))
        return "out of range";
    if (!m.begin)
        return "-";
    return std::to_string(m.begin - text) + "," + std::to_string(m.len);
}
} // namespace

TEST(RegexTest, CompileErrorsHaveExactTexts)
{
    const struct
    {
        const char* pattern;
        const char* error;
    } cases[] = {
        {"[z-a]", "invalid range"},
        {"[a-]", "invalid range"}, // the "]" ends the range
        {"[a-c-e]", "invalid range"},
        {"[\\d-z]", "cannot use character classes in ranges"},
        {"[]", "empty class"},
        {"[^]", "empty class"},
        {"[abc", "letter expected"},
        {"(?a)", "expected paren"},
        {"(ab", "expected paren"},
        {"()", "expected paren"}, // the ")" is a literal of the body
        {"(a**)", "expected paren"},
        {"x{,2}", "number expected"},
        {"x{", "number expected"},
        {"x{2", ", or } expected"},
        {"x{2x}", ", or } expected"},
        {"x{2,3", "expected paren"},
        {"x{1234567890}", "overflow in numeric constant"},
        {"a)", "unexpected character"},
        {"a**", "unexpected character"},
        {"a|b+*", "unexpected character"},
        {"", "letter expected"},
        {"^", "letter expected"},
        {"a|", "letter expected"},
        {"a\x01", "letter expected"},
        {"\xC3\xA9", "letter expected"}, // high bytes must be escaped
        {"ab\\", "letter expected"},
        {"[a-\\", "letter expected"},
        {"[a-\x7F]", "letter expected"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompileError(c.pattern), c.error) << c.pattern;

    const char* fine[] = {"x{123456789}", "a??", "*a", "{2}", "]", "[-a]", "[\\b]", "(?:a)", "a|^b",
                          "\\\xC3", "a$b", "[^-]"};
    for (const char* pattern : fine)
        EXPECT_EQ(CompileError(pattern), "") << pattern;

    EXPECT_EQ(RegExpCompile("(", nullptr), nullptr); // no error slot is fine
}

TEST(RegexTest, DeepNestingFailsInsteadOfOverflowingTheStack)
{
    std::string deep(100000, '(');
    deep += "a";
    deep += std::string(100000, ')');
    EXPECT_EQ(CompileError(deep.c_str()), "nesting too deep");
    std::string ok = std::string(200, '(') + "a" + std::string(200, ')');
    EXPECT_EQ(Search(ok.c_str(), "xa"), "1,2");

    // Long flat patterns compile and match without deep recursion.
    std::string flat(50000, 'a');
    EXPECT_EQ(Search(flat.c_str(), flat.c_str()), "0,50000");
    std::string alternatives;
    for (int i = 0; i < 20000; ++i)
        alternatives += "x|";
    alternatives += "y";
    EXPECT_EQ(Search(alternatives.c_str(), "aay"), "2,3");
}

TEST(RegexTest, SearchFindsFirstMatch)
{
    const struct
    {
        const char* pattern;
        const char* text;
        const char* found;
    } cases[] = {
        // Repeats stop as soon as what follows can match and never give back.
        {"a{2,3}", "aaaa", "0,3"},
        {"a{2}", "aaaa", "0,2"},
        {"a{2}", "a", "none"},
        {"a{2,}", "aaaaa", "0,5"},
        {"a{0}b", "ab", "1,2"},
        {"a+b", "aaab", "0,4"},
        {"a*a", "aaa", "0,2"},
        {"a*ab", "aaab", "1,4"}, // no backtracking: the start at 0 fails
        {".*b", "aabab", "0,3"},
        {"a*b*c", "aabbc", "0,5"}, // a repeat with minimum 0 is not a stop
        {"(a*)a", "aaa", "0,2"},   // the stop is found past the group's end
        {"colou?r", "my color", "3,8"},
        // Anchors and any character.
        {"^abc", "xabc", "none"},
        {"abc$", "xabc", "1,4"},
        {"a$|b", "ab", "1,2"},
        {"x|^b", "ab", "none"},
        {"a.", "a.", "0,2"},
        {"a.", "a", "none"},
        {"$", "ab", "none"}, // start positions stop before the end
        // Alternation and groups.
        {"cat|dog|bird", "a bird", "2,6"},
        {"(?:ab)+", "xababa", "1,5"},
        {"(ab|cd)e", "cde", "0,3"},
        // Sets and classes.
        {"[a-cx]+", "zzbxaq", "2,5"},
        {"[^a-c]+", "abxyc", "2,4"},
        {"[-a]+", "b-a-", "1,4"},
        {"[\\d_]+", "ab1_2c", "2,5"},
        {"[\\]]", "a]", "1,2"},
        {"[\\b]", "ab", "1,2"},
        {"[a\\-c]+", "b-c", "1,3"},
        {"[\\t-\\r]", "a\nb", "1,2"},
        {"\\d+", "ab123c", "2,5"},
        {"\\D\\W\\S", "1a 2", "1,4"},
        {"\\D\\W", "1a2 ", "none"},
        {"\\s\\S", "a b", "1,3"},
        {"\\u\\l", "aBc", "1,3"},
        {"\\x+", "zz0fAg", "2,5"},
        {"\\X", "0aG", "2,3"},
        {"\\p\\P", "ab,c", "2,4"},
        {"\\a+\\A", "12ab3", "2,5"},
        {"\\c\\C", "a\tb", "1,3"},
        {"\\w+", "  foo_1 ", "2,7"},
        // Escapes.
        {"a\\.b", "axb a.b", "4,7"},
        {"\\t\\n", "x\t\n", "1,3"},
        {"\\f\\r\\v", "\f\r\v", "0,3"},
        {"\\*", "a*", "1,2"},
        // Word boundaries are judged by white space around p and p + 1.
        {"\\bab", "ab", "0,2"},
        {"b\\b", "ab cd", "1,2"},
        {"x\\b", "x", "0,1"},
        {"a\\Bb", "ab", "0,2"},
        {"a\\bb", "ab", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Search(c.pattern, c.text), c.found) << c.pattern << " in \"" << c.text << "\"";
}

TEST(RegexTest, EmptyRepetitionsTerminate)
{
    const struct
    {
        const char* pattern;
        const char* text;
        const char* found;
    } cases[] = {
        {"(\\b)*a", "ab", "0,1"},
        {"(a*)*b", "aab", "0,3"},
        {"(a?)+b", "b", "0,1"},
        {"(\\b){3}a", "ab", "0,1"},
        {"(\\b){3,}a", "ab", "0,1"},
        {"($){3}", "ab", "none"},
        {"(\\b){3,2}a", "ab", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Search(c.pattern, c.text), c.found) << c.pattern << " in \"" << c.text << "\"";
}

TEST(RegexTest, SubExpressionsRecordWhereGroupsMatched)
{
    const char* text = "xcde";
    qSRegExp* e = RegExpCompile("(ab|cd)(e)", nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(RegExpGetSubExpCount(e), 3);
    ASSERT_TRUE(RegExpSearch(e, text, nullptr, nullptr));
    EXPECT_EQ(Group(e, 0, text), "1,3");
    EXPECT_EQ(Group(e, 1, text), "1,2");
    EXPECT_EQ(Group(e, 2, text), "3,1");
    EXPECT_EQ(Group(e, 3, text), "out of range");
    EXPECT_EQ(Group(e, -1, text), "out of range");
    RegExpFree(e);

    // Groups are numbered by their "(" and (?:) takes no number.
    text = "abc";
    e = RegExpCompile("((a)(?:b)(c))", nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(RegExpGetSubExpCount(e), 4);
    ASSERT_TRUE(RegExpMatchAt(e, text));
    EXPECT_EQ(Group(e, 1, text), "0,3");
    EXPECT_EQ(Group(e, 2, text), "0,1");
    EXPECT_EQ(Group(e, 3, text), "2,1");
    RegExpFree(e);

    // A repeated group spans its repetitions.
    text = "aaab";
    e = RegExpCompile("(a)*b", nullptr);
    ASSERT_TRUE(RegExpMatchAt(e, text));
    EXPECT_EQ(Group(e, 1, text), "0,3");
    RegExpFree(e);

    // A group recorded by a failed start position is not reported for a later one.
    text = "ac";
    e = RegExpCompile("(a)b|c", nullptr);
    ASSERT_TRUE(RegExpSearch(e, text, nullptr, nullptr));
    EXPECT_EQ(Group(e, 0, text), "1,1");
    EXPECT_EQ(Group(e, 1, text), "-");
    RegExpFree(e);
}

TEST(RegexTest, MatchAtIsAnchoredAtTheStart)
{
    qSRegExp* e = RegExpCompile("b+", nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(RegExpMatchAt(e, "bbx"));
    EXPECT_FALSE(RegExpMatchAt(e, "abb"));
    EXPECT_FALSE(RegExpMatchAt(e, ""));
    EXPECT_FALSE(RegExpMatchAt(nullptr, "b"));
    EXPECT_FALSE(RegExpMatchAt(e, nullptr));
    RegExpFree(e);
    RegExpFree(nullptr);
    EXPECT_EQ(RegExpGetSubExpCount(nullptr), 0);

    EXPECT_TRUE(RegExpMatchesAt("\\bx?$", ""));
    EXPECT_TRUE(RegExpMatchesAt("\\\xC3\\\xA9", "\xC3\xA9t\xC3\xA9"));
    EXPECT_TRUE(RegExpMatchesAt("\\W\\A", "\xC3\xA9"));
    EXPECT_FALSE(RegExpMatchesAt("[\\w\\p]", "\xC3"));
    EXPECT_FALSE(RegExpMatchesAt("(", "("));
}

TEST(RegexTest, SearchRangeStaysInsideItsBounds)
{
    // No terminator after the range: the sanitizer catches any read past it.
    const std::string source = "xabcabc";
    std::vector<char> bytes(source.begin(), source.end());
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    qSRegExp* e = RegExpCompile("c\\b|bc$", nullptr);
    ASSERT_NE(e, nullptr);
    const char* b = nullptr;
    const char* f = nullptr;
    ASSERT_TRUE(RegExpSearchRange(e, begin, end, &b, &f));
    EXPECT_EQ(b - begin, 5);
    EXPECT_EQ(f - begin, 7);
    ASSERT_TRUE(RegExpSearchRange(e, begin, begin + 4, &b, &f)); // "$" is the range's end
    EXPECT_EQ(b - begin, 2);
    EXPECT_EQ(f - begin, 4);
    EXPECT_FALSE(RegExpSearchRange(e, begin, begin, &b, &f));
    EXPECT_FALSE(RegExpSearchRange(e, end, begin, &b, &f));
    RegExpFree(e);

    e = RegExpCompile("^a.*", nullptr);
    EXPECT_FALSE(RegExpSearchRange(e, begin, end, nullptr, nullptr)); // "^" is the range's start
    ASSERT_TRUE(RegExpSearchRange(e, begin + 1, end, nullptr, &f));
    EXPECT_EQ(f, end);
    RegExpFree(e);
}

TEST(RegexTest, HandleOwnsOneExpression)
{
    qCRegExpHandle handle;
    EXPECT_FALSE(handle.IsValid());
    EXPECT_FALSE(handle.MatchAt("a"));
    ASSERT_TRUE(handle.Compile("a+b"));
    EXPECT_TRUE(handle.IsValid());
    EXPECT_TRUE(handle.MatchAt("aab"));
    EXPECT_FALSE(handle.MatchAt("ba"));
    EXPECT_FALSE(handle.Compile("a{")); // the earlier expression is freed, not leaked
    EXPECT_FALSE(handle.IsValid());
    ASSERT_TRUE(handle.Compile("b"));
    EXPECT_TRUE(handle.MatchAt("ba"));
    handle.Release();
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(handle.Get(), nullptr);
    ASSERT_TRUE(handle.Compile("c")); // released by the destructor
}

// Repeats try what follows them as look-ahead at every repetition: chained or nested repeats over a
// long text take time growing with a power of its length (minutes for these). The match gives up
// within its budget, says why, and the pattern is reported once per expression.
TEST(RegexTest, CostlyPatternsGiveUpWithAnError)
{
    const std::string text(4000, 'a');
    const struct
    {
        std::string pattern;
        bool anchored; // matched at the start only
    } cases[] = {
        {std::string("a+a+a+a+a+a+a+a+a+a+a+a+a+a+a+a+b"), false},
        {std::string("a+(a+(a+(a+b)))"), true},
    };
    for (const auto& c : cases)
    {
        qSRegExp* e = RegExpCompile(c.pattern.c_str(), nullptr);
        ASSERT_NE(e, nullptr);
        CLogCapture capture;
        // The second run shows the report is not repeated.
        for (int run = 0; run < (c.anchored ? 1 : 2); ++run)
        {
            // Processor time, not wall time: a loaded machine stretches the latter many times over.
            const std::clock_t start = std::clock();
            EXPECT_FALSE(c.anchored ? RegExpMatchAt(e, text.c_str()) : RegExpSearch(e, text.c_str(), nullptr, nullptr));
            const double took = double(std::clock() - start) / CLOCKS_PER_SEC;
            EXPECT_LT(took, 5.0) << c.pattern;
            EXPECT_EQ(RegExpGetMatchError(e), qERegExpError::TooComplex) << c.pattern;
        }
        EXPECT_EQ(capture.Lines().size(), 1u) << capture.Text();
        EXPECT_TRUE(capture.Contains({"\"" + c.pattern + "\"", "gave up"}, qSLogLevel::Error)) << capture.Text();

        // On a short text the same expression decides, and the error is cleared.
        EXPECT_TRUE(RegExpMatchAt(e, "aaaaaaaaaaaaaaaaaaaab"));
        EXPECT_EQ(RegExpGetMatchError(e), qERegExpError::None);
        EXPECT_FALSE(RegExpSearch(e, "aaaa", nullptr, nullptr));
        EXPECT_EQ(RegExpGetMatchError(e), qERegExpError::None);
        RegExpFree(e);
    }

    // The budget grows with the text: a plain search through a long text is not cut short.
    CLogCapture capture;
    const std::string haystack = std::string(300000, 'x') + "needle";
    EXPECT_EQ(Search("ne+dle", haystack.c_str()), "300000,300006");
    EXPECT_TRUE(capture.Lines().empty()) << capture.Text();
}

// Every failing start scans the long repeat to its end: the search takes time growing with the
// square of the text, and a few kilobytes of it are decided.
TEST(RegexTest, QuadraticSearchesOfAFewKilobytesFindTheirMatch)
{
    const struct
    {
        const char* pattern;
        std::string text;
        const char* found;
    } cases[] = {
        {"a*b", std::string(5000, 'a') + "cb", "5001,5002"},
        {"\\s*x", std::string(4000, ' ') + "yx", "4001,4002"},
        {"(a|b)*c", std::string(3000, 'a') + "dc", "3001,3002"},
    };
    CLogCapture capture;
    for (const auto& c : cases)
    {
        qSRegExp* e = RegExpCompile(c.pattern, nullptr);
        ASSERT_NE(e, nullptr) << c.pattern;
        const char* b = nullptr;
        const char* f = nullptr;
        std::string found = "none";
        if (RegExpSearch(e, c.text.c_str(), &b, &f))
            found = std::to_string(b - c.text.c_str()) + "," + std::to_string(f - c.text.c_str());
        EXPECT_EQ(found, c.found) << c.pattern;
        EXPECT_EQ(RegExpGetMatchError(e), qERegExpError::None) << c.pattern;
        RegExpFree(e);
    }
    EXPECT_TRUE(capture.Lines().empty()) << capture.Text();

    // Over a long text the same search gives up: the whole search has a ceiling.
    const std::string run(1 << 16, 'a');
    qSRegExp* e = RegExpCompile("a*b", nullptr);
    ASSERT_NE(e, nullptr);
    const std::clock_t start = std::clock();
    EXPECT_FALSE(RegExpSearch(e, run.c_str(), nullptr, nullptr));
    EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 5.0);
    EXPECT_EQ(RegExpGetMatchError(e), qERegExpError::TooComplex);
    RegExpFree(e);
}
