/*
 * Checks how code points and whole strings are reduced to printable ASCII. A single-character map
 * and a multi-character decomposition supply replacements, and a replacement may itself lie
 * outside ASCII and need another step: U+042F leads to U+00C2 and then to A. The string functions
 * differ in what they do with a character that has no replacement: MakeAscii writes a dash,
 * WideToAscii a question mark. The last test also installs its own message box presenter to
 * observe the report made for invalid UTF-8.
 */
#include "kernel/system/Process.h"
#include "kernel/text/ClosestAscii.h"
#include "kernel/text/Unicode.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Str = qCTString<qChar>;
using WStr = qCTString<qCharW>;

std::string Text(const qCTStringRef<qChar>& s)
{
    return std::string(s.GetData(), s.GetLength());
}

// Returns an empty string when there is no decomposition. The buffer's four places are filled
// completely by U+2030, which becomes the degree sign, a slash and two o's.
std::u32string Decomposed(u32 c)
{
    u32 parts[4] = {};
    const u32 n = qSUnicode::Decompose(c, parts);
    return std::u32string(parts, parts + n);
}

// Records the message boxes shown while it lives; boxes are not suppressed meanwhile.
class MessageBoxRecorder
{
public:
    // The headless state is read in the initialiser, before the body turns it off, so the
    // destructor can restore it. The list is static and outlives a recorder, hence the clearing.
    MessageBoxRecorder() : m_bWasHeadless(IsHeadless())
    {
        s_vBoxes.clear();
        SetHeadless(false);
        m_pPrevious = SetMessageBoxPresenter(&Record);
    }
    ~MessageBoxRecorder()
    {
        SetMessageBoxPresenter(m_pPrevious);
        SetHeadless(m_bWasHeadless);
    }

    struct Box
    {
        std::string text, caption;
        qEMessageBoxIcon icon;
    };
    // Static because the presenter is a plain function with no object to write to. Two recorders
    // alive at once would therefore share one list.
    static inline std::vector<Box> s_vBoxes;

private:
    static i32 Record(const char* text, const char* caption, qEMessageBoxIcon icon, i32 answer)
    {
        s_vBoxes.push_back({text, caption, icon});
        return answer;
    }

    bool m_bWasHeadless;
    qTMessageBoxPresenter m_pPrevious;
};

std::string ClosestAscii(u32 c, char fallback = '?')
{
    Str out;
    qSUnicode::AppendClosestAscii(out, c, fallback);
    return Text(out);
}
} // namespace

TEST(ClosestAscii, SingleCharacterMap)
{
    // The second value is the replacement, with 0 for none. It can need another step: U+202F gives
    // U+00A0, which gives a space. U+2007 has none although U+2006 and U+2009 become spaces.
    const std::pair<u32, u32> cases[] = {
        {0x00A0, ' '},  {0x2006, ' '},  {0x2009, ' '},  {0x2007, 0},    {0x202F, 0x00A0}, {0x00A1, '!'},
        {0x00AB, '"'},  {0x201F, '"'},  {0x2033, '"'},  {0x0022, '\''}, {0x0060, '\''},   {0x00B4, '\''},
        {0x2018, '\''}, {0x203A, '\''}, {0x2012, '-'},  {0x2015, '-'},  {0x2024, '.'},    {0x00F7, '/'},
        {0x00D7, 'x'},  {0x00B9, '1'},  {0x00B2, '2'},  {0x00B3, '3'},  {0x00BF, '?'},    {0x00A2, 'c'},
        {0x00A9, 'c'},  {0x00A3, 'L'},  {0x00A5, 'Y'},  {0x00AE, 'r'},  {0x00AF, 'o'},    {0x00B0, 'o'},
        {0x00B5, 'u'},  {0x00DF, 'B'},  {0x00C5, 'A'},  {0x0104, 'A'},  {0x0105, 'a'},    {0x00C7, 'C'},
        {0x010D, 'c'},  {0x0110, 'D'},  {0x011B, 'e'},  {0x0122, 'G'},  {0x0127, 'h'},    {0x0130, 'I'},
        {0x0131, 'i'},  {0x0135, 'j'},  {0x0137, 'k'},  {0x0141, 'L'},  {0x0142, 'l'},    {0x0149, 'n'},
        {0x00D8, 'O'},  {0x0151, 'o'},  {0x0159, 'r'},  {0x0218, 'S'},  {0x017F, 's'},    {0x021A, 'T'},
        {0x021B, 't'},  {0x0172, 'U'},  {0x0174, 'W'},  {0x0178, 'Y'},  {0x00FF, 'y'},    {0x017D, 'Z'},
        {0x017E, 'z'},  {0x0180, 'b'},  {0x042F, 0x00C2}, {0x044F, 0x00E2}, {0x0401, 0x00CB},
        {'A', 0},       {0x0027, 0},
    };
    for (const auto& [c, closest] : cases)
        EXPECT_EQ(ToClosestAsciiChar(c), closest) << std::hex << c;

    // No single character stands for these. Some, such as U+00BD, are covered by a decomposition
    // instead, while U+4E2D has neither.
    for (u32 c : {0x00C6u, 0x00E6u, 0x0132u, 0x0133u, 0x0138u, 0x014Au, 0x014Bu, 0x0152u, 0x0153u, 0x00B1u, 0x00BCu,
                  0x00BDu, 0x00BEu, 0x2020u, 0x2021u, 0x2025u, 0x2026u, 0x2030u, 0x00D0u, 0x00DEu, 0x0181u, 0x0400u,
                  0x0450u, 0x4E2Du})
        EXPECT_EQ(ToClosestAsciiChar(c), 0u) << std::hex << c;
}

TEST(ClosestAscii, RussianAlphabetTransliterates)
{
    // Capitals U+0410-U+042F with U+0401 after U+0415, then the small letters.
    const std::u16string capitals =
        u"\u0410\u0411\u0412\u0413\u0414\u0415\u0401\u0416\u0417\u0418\u0419\u041A\u041B\u041C\u041D\u041E"
        u"\u041F\u0420\u0421\u0422\u0423\u0424\u0425\u0426\u0427\u0428\u0429\u042A\u042B\u042C\u042D\u042E\u042F";
    const std::u32string latin = U"ABVGDE\u00CB\u017DZIJKLMNOPRSTUFHC\u010C\u0160\u015C\"Y'\u00C8\u00DB\u00C2";
    ASSERT_EQ(capitals.size(), latin.size());
    std::string printable;
    for (size_t i = 0; i < capitals.size(); ++i)
    {
        const u32 capital = capitals[i];
        // The small letters lie 0x20 above the capitals, except for U+0401, whose small form is
        // 0x50 above it.
        const u32 small = capital == 0x0401 ? 0x0451 : capital + 0x20;
        EXPECT_EQ(qSUnicode::TransliterateCyrillic(capital), latin[i]) << std::hex << capital;
        EXPECT_EQ(qSUnicode::TransliterateCyrillic(small), qSUnicode::ToLower(latin[i])) << std::hex << small;
        EXPECT_EQ(Decomposed(capital), std::u32string(1, latin[i]));
        printable += qSUnicode::ToPrintableAscii(capital);
        EXPECT_NE(qSUnicode::ToPrintableAscii(small), '-') << std::hex << small;
    }
    // The accents that keep the letters apart are gone here, so several coincide: U+0415, U+0401
    // and U+042D all end as E.
    EXPECT_EQ(printable, "ABVGDEEZZIJKLMNOPRSTUFHCCSS\"Y'EUA");
    EXPECT_EQ(qSUnicode::TransliterateCyrillic(0x0402), 0u);
    EXPECT_EQ(Decomposed(0x0425), U"H");
    EXPECT_EQ(Decomposed(0x0449), U"\u015D");
}

TEST(ClosestAscii, Decompositions)
{
    // A decomposition may say more than the map: U+00B2 is ^2 here but 2 there, and U+00A9 is (c)
    // here but c there. U+00E9 yields the single part e, and a plain letter yields nothing.
    const std::pair<u32, std::u32string> cases[] = {
        {0x0022, U"''"},  {0x00A9, U"(c)"}, {0x00AE, U"(r)"}, {0x00AB, U"<<"},  {0x00BB, U">>"},
        {0x2039, U"<"},   {0x203A, U">"},   {0x00B1, U"+-"},  {0x00B2, U"^2"},  {0x00B3, U"^3"},
        {0x00B9, U"^1"},  {0x00BC, U"1/4"}, {0x00BD, U"1/2"}, {0x00BE, U"3/4"}, {0x00C6, U"AE"},
        {0x00E6, U"ae"},  {0x00DF, U"ss"},  {0x0132, U"IJ"},  {0x0133, U"ij"},  {0x0152, U"OE"},
        {0x0153, U"oe"},  {0x2020, U"+"},   {0x2021, U"++"},  {0x2025, U".."},  {0x2026, U"..."},
        {0x2030, U"\u00B0/oo"}, {0x202F, U" "}, {0x00E9, U"e"}, {0x2014, U"-"}, {0x00A0, U" "},
        {0x0138, U""},    {0x4E2D, U""},    {'a', U""},
    };
    for (const auto& [c, parts] : cases)
        EXPECT_EQ(Decomposed(c), parts) << std::hex << c;
}

TEST(ClosestAscii, EveryChainEndsInPrintableAscii)
{
    for (u32 c = 0; c < 0x3100; ++c)
    {
        const char printable = qSUnicode::ToPrintableAscii(c);
        // Assertions stop at the first bad code point instead of printing thousands of failures.
        ASSERT_GE(printable, 0x20) << std::hex << c;
        ASSERT_LE(printable, 0x7E) << std::hex << c;
        if (c >= 0x20 && c <= 0x7E)
        {
            // Printable ASCII comes back unchanged, even U+0022, for which the map offers an
            // apostrophe.
            ASSERT_EQ(printable, char(c));
        }
        else if (ToClosestAsciiChar(c) == 0)
        {
            ASSERT_EQ(printable, '-') << std::hex << c;
        }

        const std::string closest = ClosestAscii(c);
        ASSERT_FALSE(closest.empty()) << std::hex << c;
        for (char ch : closest)
            ASSERT_TRUE(ch >= 0x20 && ch <= 0x7E) << std::hex << c;
    }
    EXPECT_EQ(qSUnicode::ToPrintableAscii(0x042F), 'A');
    EXPECT_EQ(qSUnicode::ToPrintableAscii(0x202F), ' ');
    EXPECT_EQ(qSUnicode::ToPrintableAscii('\n'), '-');
}

TEST(ClosestAscii, AppendClosestAscii)
{
    struct Case
    {
        u32 c;
        char fallback;
        const char* out;
        bool replaced;
    };
    // The result tells whether the character was replaced, and it is true for the fallback too,
    // even when a fallback of 0 writes nothing. U+2030 shows a part being reduced again: its
    // degree sign becomes o, giving o/oo.
    const Case cases[] = {
        {'a', '?', "a", false},       {0x2030, '?', "o/oo", true}, {0x00BD, '?', "1/2", true},
        {0x042F, '?', "A", true},     {0x0416, '?', "Z", true},   {0x202F, '?', " ", true},
        {'\n', '?', "?", true},       {0x4E2D, '?', "?", true},   {0x4E2D, 0, "", true},
        {0x0022, '?', "\"", false},
    };
    for (const Case& c : cases)
    {
        Str out("[");
        EXPECT_EQ(qSUnicode::AppendClosestAscii(out, c.c, c.fallback), c.replaced) << std::hex << c.c;
        EXPECT_EQ(Text(out), std::string("[") + c.out) << std::hex << c.c;
    }
}

TEST(ClosestAscii, MakeAscii)
{
    Str narrow("caf\xC3\xA9\n~");
    EXPECT_TRUE(MakeAscii(narrow)); // each byte taken as Latin-1
    // The two bytes of the accented letter are read as U+00C3 and U+00A9, giving A and c, and the
    // newline becomes a dash.
    EXPECT_EQ(Text(narrow), "cafAc-~");

    static constexpr qCTStringRef<qChar> plain = "plain text"_qs;
    Str untouched(plain);
    EXPECT_FALSE(MakeAscii(untouched));
    EXPECT_EQ(untouched.GetData(), plain.GetData()); // still the shared literal

    // One character is written per character read, so U+00BD cannot become 1/2 here and turns into
    // a dash, as does the unmapped U+4E2D.
    WStr wide(u"\u0416\u0451\u00BD\u4E2D\u2014x");
    EXPECT_TRUE(MakeAscii(wide));
    EXPECT_EQ(std::u16string(wide.GetData(), wide.GetLength()), u"Ze---x");
}

TEST(ClosestAscii, WideToAscii)
{
    struct Case
    {
        std::u16string wide;
        std::string out;
        i32 firstReplaced, replaced, firstFailed, failed;
    };
    // Positions count characters of the input and are -1 when nothing qualifies. In the third case
    // U+007F and U+0138 fail, so the first failure is at 0 with two in all, while U+0100 at 1 is
    // the one replacement. A tab passes through untouched.
    const Case cases[] = {
        {u"H\u00E9\u4E2D", "He?", 1, 1, 2, 1},
        {u"\t\u00BC\u2030\u042F", "\t1/4o/ooA", 1, 3, -1, 0},
        {u"\u007F\u0100\u0138", "?A?", 1, 1, 0, 2},
        {u"", "", -1, 0, -1, 0},
    };
    for (const Case& c : cases)
    {
        Str out;
        // No case expects 9, so an output that is left unwritten shows up.
        i32 firstReplaced = 9, replaced = 9, firstFailed = 9, failed = 9;
        qSUnicode::WideToAscii(c.wide.c_str(), &firstReplaced, &replaced, &firstFailed, &failed, out);
        EXPECT_EQ(Text(out), c.out);
        EXPECT_EQ(firstReplaced, c.firstReplaced);
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(firstFailed, c.firstFailed);
        EXPECT_EQ(failed, c.failed);
    }
}

TEST(ClosestAscii, FallbackNonLatinPrintable)
{
    MessageBoxRecorder recorder;
    struct Case
    {
        const char* utf8;
        const char* out;
        bool replaced;
    };
    const Case cases[] = {
        {"", "", false},
        {"plain text", "plain text", false},
        {"caf\xC3\xA9 \xE2\x80\x94 \xD0\xAF", "cafe - A", true},
        {"a\nb", "a?b", true},
        {"\xE4\xB8\xAD", "?", true},
        {"ab\xC3", "ab", false}, // an unfinished sequence at the end is dropped
    };
    for (const Case& c : cases)
    {
        Str out("<");
        EXPECT_EQ(qSUnicode::FallbackNonLatinPrintable(out, qCTStringRef<qChar>(c.utf8)), c.replaced) << c.utf8;
        EXPECT_EQ(Text(out), std::string("<") + c.out) << c.utf8;
    }
    EXPECT_TRUE(MessageBoxRecorder::s_vBoxes.empty());

    // Invalid UTF-8: what came before stays, and the whole text is shown.
    Str out;
    // The literal is split because the hex escape would otherwise swallow the letters c and d as
    // further digits.
    EXPECT_TRUE(qSUnicode::FallbackNonLatinPrintable(out, "ab\xFF" "cd"_qs));
    EXPECT_EQ(Text(out), "ab");
    ASSERT_EQ(MessageBoxRecorder::s_vBoxes.size(), 1u);
    // This reference may dangle once a later box makes the vector grow, so it is used before the
    // next call.
    const MessageBoxRecorder::Box& box = MessageBoxRecorder::s_vBoxes[0];
    EXPECT_EQ(box.text, "Error in qSUnicode::FallbackNonLatinPrintable with string:\nab\xFF" "cd");
    EXPECT_EQ(box.caption, "Text conversion error");
    EXPECT_EQ(box.icon, qEMessageBoxIcon::Information);

    // A long text is shown whole too.
    const std::string longText = std::string(5000, 'x') + "\xFF";
    out.Clear();
    EXPECT_TRUE(qSUnicode::FallbackNonLatinPrintable(out, qCTStringRef<qChar>(longText.c_str())));
    EXPECT_EQ(out.GetLength(), 5000u);
    ASSERT_EQ(MessageBoxRecorder::s_vBoxes.size(), 2u);
    EXPECT_EQ(MessageBoxRecorder::s_vBoxes[1].text,
              "Error in qSUnicode::FallbackNonLatinPrintable with string:\n" + longText);

    // Headless runs show nothing.
    SetHeadless(true);
    EXPECT_TRUE(qSUnicode::FallbackNonLatinPrintable(out, "\xFF"_qs));
    EXPECT_EQ(MessageBoxRecorder::s_vBoxes.size(), 2u);
}
