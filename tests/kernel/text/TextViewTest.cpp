/*
 * Pins down by example how plain and wide texts are compared, searched and parsed, how small
 * strings store their characters, and how zero-separated lists grow. Tables of literal cases go
 * through the views, and CompareText and ParseU32 are held to the same results as the view
 * methods. Parse tests with a success column preset the flag to the opposite of the expected
 * answer, so a parser that leaves it untouched fails. The tests share no state.
 */
#include "kernel/text/TextView.h"
#include "kernel/containers/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using View = qCTTextView<>;
using WView = qCTTextView<qCharW>;

// Copies by count, not up to the first zero, so zeros inside a list and the two at its end take
// part in the comparison.
template <class T>
std::basic_string<T> Chars(const qCTVector<T>& v)
{
    return std::basic_string<T>(v.GetData(), v.GetCount());
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Comparisons

TEST(TextCompare, ZeroTerminatedTexts)
{
    // The expected result is exactly -1, 0 or 1, not just a sign. Bytes order as unsigned values,
    // so 0xFF sorts after 'a' even where char is signed, and null counts as an empty text.
    struct Case
    {
        const char *a, *b;
        i32 result;
    } cases[] = {
        {"abc", "abc", 0}, {"a", "b", -1}, {"b", "a", 1}, {"ab", "abc", -1}, {"abc", "ab", 1},
        {"", "", 0},       {"\xFF", "a", 1}, {"a", "\x80", -1}, {nullptr, "", 0}, {"", nullptr, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CompareText(c.a, c.b), c.result) << c.a << " / " << c.b;
        EXPECT_EQ(View(c.a).Compare(c.b), c.result);
        EXPECT_EQ(View(c.a).Equals(c.b), c.result == 0);
        EXPECT_EQ(View(c.a).NotEquals(c.b), c.result != 0);
        EXPECT_EQ(View(c.a).Less(c.b), c.result < 0);
    }
    // Whole 16-bit units decide: by low bytes alone, 0x00 against 0xFF would give the opposite
    // order.
    EXPECT_EQ(CompareWide(u"\u0100", u"\u00FF"), 1);
    EXPECT_EQ(CompareWide(u"ab", u"abc"), -1);
    EXPECT_TRUE(EqualsWide(u"same", u"same"));
    EXPECT_FALSE(EqualsWide(u"same", u"Same"));
}

TEST(TextCompare, BoundedAndCaseInsensitive)
{
    EXPECT_TRUE(EqualsWideN(u"abcX", u"abcY", 3));
    EXPECT_LT(CompareWideN(u"abcX", u"abcY", 4), 0);
    EXPECT_TRUE(EqualsWideN(u"ab", u"ab", 10));
    EXPECT_FALSE(EqualsWideN(u"ab", u"abc", 10));
    EXPECT_TRUE(EqualsNoCaseN(u"ABCx", u"abcy", 3));
    EXPECT_LT(CompareNoCaseN(u"ABC", u"abd", 3), 0);
    EXPECT_GT(CompareNoCaseN(u"abd", u"ABC", 3), 0);
    // Only A to Z fold, as in the C locale.
    EXPECT_FALSE(EqualsNoCaseN(u"\u00C0", u"\u00E0", 1));

    EXPECT_EQ(View("HeLLo").CompareNoCase("hello"), 0);
    // Letters fold to lower case before comparing: '_' (0x5F) sorts before 'a' (0x61).
    EXPECT_EQ(View("_").CompareNoCase("A"), -1);
    EXPECT_EQ(View("abc").CompareNoCase("ABCD"), -1);
}

// ---------------------------------------------------------------------------------------------
// qCTTextView

TEST(TextView, NeverHoldsNull)
{
    const View empty(static_cast<const char*>(nullptr));
    EXPECT_NE(empty.GetText(), nullptr);
    EXPECT_TRUE(empty.IsEmpty());
    // Addresses are compared, not contents: a default view points at the shared empty text, so
    // GetText can be read without a null check.
    EXPECT_EQ(View().GetText(), qCTStringRef<>::s_aEmpty);
    const qCTString<> s("abc");
    // The same address shows that the view copies nothing, so the string must outlive it.
    EXPECT_EQ(View(s).GetText(), s.GetData());
    EXPECT_EQ(View(s).GetLength(), 3u);
}

TEST(TextView, StartsWith)
{
    const View text("Texture_Diffuse");
    EXPECT_TRUE(text.StartsWith("Texture"));
    EXPECT_TRUE(text.StartsWith(""));
    EXPECT_FALSE(text.StartsWith("texture"));
    EXPECT_TRUE(text.StartsWithNoCase("texture_d"));
    EXPECT_TRUE(text.StartsWith("Text!", 4));
    EXPECT_FALSE(text.StartsWith("Texture_Diffuse_Map"));
    EXPECT_FALSE(text.StartsWithNoCase("TEXTURE_DIFFUSE_MAP"_qs));
    EXPECT_TRUE(text.StartsWith("Tex"_qs));
    // A count beyond both texts compares up to the common terminator.
    EXPECT_TRUE(View("ab").StartsWith("ab", 10));
    EXPECT_FALSE(View("ab").StartsWith("abc", 10));
    EXPECT_TRUE(View("AB").StartsWithNoCase("ab", 10));
    // A reference holding a zero never reads past the view's terminator.
    EXPECT_FALSE(View("ab").StartsWith(qCTStringRef<>("ab\0c", 4)));
    EXPECT_TRUE(WView(u"Wide").StartsWithNoCase(u"wI"));
}

TEST(TextView, MidAndFind)
{
    const View text("abc");
    EXPECT_STREQ(text.Mid(1).GetText(), "bc");
    // At the end and beyond it Mid returns the shared empty text itself, so an offset past the
    // length cannot lead outside the text.
    EXPECT_EQ(text.Mid(3).GetText(), qCTStringRef<>::s_aEmpty);
    EXPECT_EQ(text.Mid(50).GetText(), qCTStringRef<>::s_aEmpty);
    EXPECT_STREQ(text.Find('b').GetText(), "bc");
    EXPECT_TRUE(text.Find('x').IsEmpty());
    EXPECT_TRUE(text.Find('\0').IsEmpty());
}

TEST(TextView, CharacterTests)
{
    EXPECT_TRUE(View("").ConsistsOf('x'));
    EXPECT_TRUE(View("---").ConsistsOf('-'));
    EXPECT_FALSE(View("--+").ConsistsOf('-'));
    EXPECT_TRUE(View("Abc").FirstEqualsNoCase('a'));
    EXPECT_FALSE(View("").FirstEqualsNoCase('\0'));
    EXPECT_TRUE(View("abC").ContainsNoCase('c'));
    EXPECT_FALSE(View("abc").ContainsNoCase('d'));

    // The result is an index, here 2 for the tab, and -1 when nothing is found. Byte 0x80 must be
    // caught although it is negative where char is signed.
    EXPECT_EQ(View("ab\tc").FirstNonPrintable(), 2);
    EXPECT_EQ(View("a\x80").FirstNonPrintable(), 1);
    EXPECT_EQ(View("plain ~text").FirstNonPrintable(), -1);
    EXPECT_TRUE(View("").IsPrintableAscii());
    EXPECT_FALSE(WView(u"caf\u00E9").IsPrintableAscii());

    EXPECT_EQ(DigitValue('7'), 7);
    EXPECT_EQ(DigitValue(u'3'), 3);
    EXPECT_TRUE(IsDigit('0') && IsDigit(u'9'));
    EXPECT_FALSE(IsDigit('a') || IsDigit(u'/'));
    EXPECT_TRUE(IsPrintableAscii(' ') && IsPrintableAscii(u'~'));
    EXPECT_FALSE(IsPrintableAscii('\x7F') || IsPrintableAscii(char(0xE9)) || IsPrintableAscii(u'\u00E9'));
}

TEST(TextView, ContainsAllWords)
{
    const View title("The Quick Brown Fox");
    // Blanks separate the words, and runs of them or trailing ones add none. Words match in any
    // order, ignoring case, and also inside a longer word, as "ROWN" does in "Brown"; without
    // words the answer is true.
    EXPECT_TRUE(title.ContainsAllWords("quick  fox "));
    EXPECT_TRUE(title.ContainsAllWords("ROWN"));
    EXPECT_FALSE(title.ContainsAllWords("quick cat"));
    EXPECT_TRUE(title.ContainsAllWords(""));
    EXPECT_TRUE(title.ContainsAllWords("   "));
    EXPECT_TRUE(WView(u"Level One").ContainsAllWords(u"one LEVEL"));
}

TEST(TextView, FindToken)
{
    // The result is the rest of the list from the matching token on, or an empty text. "sing"
    // fails because "single" is the last token and has to match in full.
    struct Case
    {
        const char *list, *text, *result;
    } cases[] = {
        {"ab_cd_ef", "cdx", "cd_ef"},  // a token followed by '_' matches a text beginning with it
        {"ab_cd_ef", "ef", "ef"},      // the last token must equal the text
        {"ab_cd_ef", "efx", ""},       {"ab_cd_ef", "abc", "ab_cd_ef"},
        {"ab_cd_ef", "zz", ""},        {"single", "single", "single"},
        {"single", "sing", ""},        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(View(c.list).FindToken(c.text).GetText(), c.result) << c.list << " / " << c.text;
}

TEST(TextView, ParseFloat)
{
    // Leading blanks are skipped and parsing ends at the first character that does not fit: "
    // -2.25e1x" gives -2.25 * 10 = -22.5. Infinity by name and values too large for f32, such as
    // 1e50, count as failures.
    struct Case
    {
        const char* text;
        bool success;
        f32 value;
    } cases[] = {{"1.5", true, 1.5f}, {" -2.25e1x", true, -22.5f}, {"inf", false, 0}, {"-INF", false, 0},
                 {"1e50", false, 0}, {"", false, 0},           {"abc", false, 0}};
    for (const Case& c : cases)
    {
        bool ok = !c.success;
        const f32 value = View(c.text).ParseFloat(&ok);
        EXPECT_EQ(ok, c.success) << c.text;
        if (c.success)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    bool ok = false;
    EXPECT_EQ(WView(u" 0.5").ParseFloat(&ok), 0.5f);
    EXPECT_TRUE(ok);
}

TEST(TextView, ParseIntegers)
{
    // ParseInt clamps a number out of range to the nearest limit and still reports success, unlike
    // ParseU32 below, which fails with 0.
    struct Case
    {
        const char* text;
        bool success;
        i32 value;
    } ints[] = {{"42", true, 42}, {" -7x", true, -7}, {"x", false, 0}, {"", false, 0},
                {"99999999999", true, INT32_MAX}, {"-99999999999", true, INT32_MIN}};
    for (const Case& c : ints)
    {
        bool ok = !c.success;
        EXPECT_EQ(View(c.text).ParseInt(&ok), c.value) << c.text;
        EXPECT_EQ(ok, c.success) << c.text;
    }

    // 4294967295 is 2^32 - 1, the largest value that fits; one more fails instead of wrapping to 0
    // as a success. A minus sign is refused too, so "-1" does not become 0xFFFFFFFF.
    struct UCase
    {
        const char* text;
        bool success;
        u32 value;
    } unsigneds[] = {{"123", true, 123},         {"  +5", true, 5},       {"4294967295", true, 0xFFFFFFFFu},
                     {"4294967296", false, 0},   {"-1", false, 0},        {"", false, 0},
                     {"abc", false, 0},          {"99999999999999999999999", false, 0}};
    for (const UCase& c : unsigneds)
    {
        bool ok = !c.success;
        EXPECT_EQ(ParseU32(c.text, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.success) << c.text;
        EXPECT_EQ(View(c.text).ParseU32(), c.value) << c.text;
    }
    EXPECT_EQ(ParseU32(nullptr), 0u);
    EXPECT_EQ(WView(u"77").ParseU32(), 77u);
    bool ok = false;
    // A unit outside ASCII ends the number like any other non-digit, so -12 stands and the flag is
    // true.
    EXPECT_EQ(WView(u"-12\u00E9").ParseInt(&ok), -12);
    EXPECT_TRUE(ok);
}

TEST(TextView, ParseHex)
{
    // Blanks, a sign and the 0x prefix are optional. Negation wraps in 32 bits, so "-1" gives
    // 0xFFFFFFFF, and of too many digits the last eight remain: 0x123456789 becomes 0x23456789.
    struct Case
    {
        const char* text;
        bool success;
        u32 value;
    } cases[] = {{"ff", true, 0xFF},          {"0x1A", true, 0x1A},  {"  -1", true, 0xFFFFFFFFu},
                 {"DEADbeefZ", true, 0xDEADBEEF}, {"g", false, 0},    {"", false, 0},
                 {"123456789", true, 0x23456789}};
    for (const Case& c : cases)
    {
        bool ok = !c.success;
        EXPECT_EQ(View(c.text).ParseHex(&ok), c.value) << c.text;
        EXPECT_EQ(ok, c.success) << c.text;
    }
}

// Wide text is read through its ASCII units however long it is: a long run of blanks or leading
// zeros once cut wide numbers off where narrow ones went on.
TEST(TextView, LongWideNumbersParseAsNarrow)
{
    const std::string blanks(200, ' ');
    const std::string zeros(150, '0');
    // From "0x" and blanks ParseInt takes just the 0 before the 'x'; 7 followed by 150 zeros
    // clamps to INT32_MAX.
    struct Case
    {
        std::string text;
        i32 value; // as ParseInt reads it
    } cases[] = {{blanks + "42", 42}, {zeros + "17", 17}, {"0x" + blanks + "ff", 0}, {zeros + "1.5e1", 1},
                 {"7" + zeros, INT32_MAX}};
    for (const Case& c : cases)
    {
        const std::u16string wide(c.text.begin(), c.text.end());
        const View narrowView(c.text.c_str());
        const WView wideView(wide.c_str());
        bool narrowOk = false, wideOk = false;
        EXPECT_EQ(wideView.ParseInt(&wideOk), c.value) << c.text;
        EXPECT_TRUE(wideOk) << c.text;
        EXPECT_EQ(wideView.ParseFloat(&wideOk), narrowView.ParseFloat(&narrowOk)) << c.text;
        EXPECT_EQ(wideOk, narrowOk) << c.text;
        EXPECT_EQ(wideView.ParseHex(&wideOk), narrowView.ParseHex(&narrowOk)) << c.text;
        EXPECT_EQ(wideOk, narrowOk) << c.text;
        EXPECT_EQ(wideView.ParseHexPointer(&wideOk), narrowView.ParseHexPointer(&narrowOk)) << c.text;
        EXPECT_EQ(wideOk, narrowOk) << c.text;
        EXPECT_EQ(wideView.ParseU32(), narrowView.ParseU32()) << c.text;
    }
}

TEST(TextView, ParseHexPointerReadsSixtyFourBits)
{
    // Unlike ParseHex, this parser insists on 0x at the very start and on a digit after it. Values
    // above 32 bits need 64-bit pointers.
    struct Case
    {
        const char* text;
        bool success;
        u64 value;
    } cases[] = {
        {"0x123456789abcdef0", true, 0x123456789ABCDEF0ull},
        {"0x00007FFF00001000", true, 0x00007FFF00001000ull},
        {"0x1f", true, 0x1F},
        {"0x123456789abcdef0ff", true, 0x123456789ABCDEF0ull}, // 16 digits at most
        {"12", false, 0},
        {" 0x12", false, 0},
        {"0x", false, 0},
        {"0xzz", false, 0},
    };
    for (const Case& c : cases)
    {
        bool ok = !c.success;
        const void* pointer = View(c.text).ParseHexPointer(&ok);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer), c.value) << c.text;
        EXPECT_EQ(ok, c.success) << c.text;
    }
}

TEST(TextView, ScanFormat)
{
    int a = 0, b = 0;
    char word[8] = {};
    // The width 7 leaves room for the terminator in word[8]. The result counts the fields stored,
    // so text that does not fit and a null text both give 0.
    EXPECT_EQ(View("7,9 seven").ScanFormat("%d,%d %7s", &a, &b, word), 3);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 9);
    EXPECT_STREQ(word, "seven");
    EXPECT_EQ(ScanFormat("x", "%d", &a), 0);
    EXPECT_EQ(ScanFormat(nullptr, "%d", &a), 0);
}

// ---------------------------------------------------------------------------------------------
// qCTSmallString

TEST(SmallString, CarriesItsOwnCharacters)
{
    const qCTSmallString<> one('x');
    EXPECT_EQ(one.GetLengthWord(), qCTStringRef<>::kView | 1u);
    EXPECT_EQ(std::string(one.GetData()), "x");
    const auto inside = [](const auto& s) {
        const auto* object = reinterpret_cast<const char*>(&s);
        const auto* data = reinterpret_cast<const char*>(s.GetData());
        return data >= object && data < object + sizeof(s);
    };
    EXPECT_TRUE(inside(one));

    // A copy points at its own storage, not at the original's.
    const qCTSmallString<> copy(one);
    EXPECT_TRUE(inside(copy));
    EXPECT_EQ(copy, one);

    // Six units are offered but this type holds four, so the text is cut to "abcd" with the
    // terminator at index 4.
    qCTSmallString<qCharW> wide(u"abcdef", 6);
    EXPECT_EQ(wide.GetLength(), 4u);
    EXPECT_EQ(wide, u"abcd");
    EXPECT_EQ(wide.GetData()[4], u'\0');

    // Assigning keeps the flag bits and sets the count, also from its own characters.
    wide.SetShared(true);
    // Source and target overlap: "bc" moves one place down within the same buffer, and the shared
    // flag set above has to survive.
    wide.Assign(wide.GetData() + 1, 2);
    EXPECT_EQ(wide, u"bc");
    EXPECT_EQ(wide.GetLengthWord(), qCTStringRef<>::kFlags | 2u);

    // It can be passed wherever a reference is expected.
    qCTString<> s("a");
    s.Append(qCTSmallString<>("-+", 2));
    EXPECT_EQ(s, "a-+");
}

// ---------------------------------------------------------------------------------------------
// Zero-separated string lists

TEST(MultiString, Length)
{
    // The literal adds its own zero, so the bytes are a 0 b 0 0 and the length of 5 covers both
    // closing zeros. An empty list still counts its one zero, and null counts nothing.
    EXPECT_EQ(MultiStringLength("a\0b\0"), 5u);
    EXPECT_EQ(MultiStringLength("abc\0"), 5u);
    EXPECT_EQ(MultiStringLength(u"x\0yz\0"), 6u);
    EXPECT_EQ(MultiStringLength(""), 1u);
    EXPECT_EQ(MultiStringLength(static_cast<const char*>(nullptr)), 0u);
}

TEST(MultiString, AppendKeepsOneDoubleZero)
{
    qCTVector<char> list;
    AppendMultiString(list, "a\0b\0");
    EXPECT_EQ(Chars(list), std::string("a\0b\0\0", 5));
    // The new list starts on the old closing zero: 5 - 1 + 5 = 9.
    AppendMultiString(list, "x\0y\0");
    EXPECT_EQ(Chars(list), std::string("a\0b\0x\0y\0\0", 9));
    // The count ends the source after "zz" and its zero, and the closing zero is added: 9 - 1 + 3
    // + 1 = 12.
    AppendMultiString(list, "zz\0extra", 3);
    EXPECT_EQ(Chars(list), std::string("a\0b\0x\0y\0zz\0\0", 12));
    AppendMultiString(list, qCTStringRef<>("q\0", 2));
    EXPECT_EQ(Chars(list), std::string("a\0b\0x\0y\0zz\0q\0\0", 14));

    // An empty list changes nothing; a count that misses the last zero still ends the list.
    AppendMultiString(list, "");
    AppendMultiString(list, "w", 0);
    EXPECT_EQ(list.GetCount(), 14u);
    AppendMultiString(list, "w", 1);
    EXPECT_EQ(Chars(list), std::string("a\0b\0x\0y\0zz\0q\0w\0\0", 16));

    // The vector's own list appended to itself.
    qCTVector<char> twice;
    AppendMultiString(twice, "ab\0");
    // The source lies in the vector being grown, so its characters have to survive a move of the
    // storage. The count leaves out the closing zero: 4 - 1 + 3 + 1 = 7.
    AppendMultiString(twice, twice.GetData(), twice.GetCount() - 1);
    EXPECT_EQ(Chars(twice), std::string("ab\0ab\0\0", 7));

    qCTVector<qCharW> wide;
    AppendMultiString(wide, u"a\0");
    AppendMultiString(wide, u"b\0");
    EXPECT_EQ(Chars(wide), std::u16string(u"a\0b\0\0", 5));
}
