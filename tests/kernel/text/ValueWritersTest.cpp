/*
 * Runs the value writers one at a time on a value and a spec string, and compares the text they
 * produce in narrow and wide output. Write and WriteW wrap a writer for the two output widths, and
 * tables of specs cover the letter forms, the printf forms and the fallbacks. The later tests go
 * through FormatText and FormatTextW, which choose a writer from the argument's type, so a wrong
 * choice shows up as wrong text. The last test covers appending numbers and the format texts
 * chosen per type.
 */
#include "kernel/text/ValueWriters.h"

#include "kernel/text/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace
{
// One row of a table: the spec handed to the writer and the text expected back. The spec is also
// streamed into most failure messages, since the rows share one assertion.
struct SpecCase
{
    const char* spec;
    const char* want;
};
} // namespace

// Letter forms match as a whole: "x" and "d" are known, but "xd" is neither and gives the word. A
// printf spec with an integer conversion sees the bool as 1 or 0, so "%03u" turns true into "001".
TEST(ValueWritersTest, Bool)
{
    struct Case
    {
        const char* spec;
        const char* whenTrue;
        const char* whenFalse;
    };
    const Case cases[] = {
        {"", "true", "false"}, {"x", "01", "00"},    {"d", "1", "0"},        {"l", "true", "false"},
        {"ll", "true", "false"}, {"xd", "true", "false"}, {"%d", "1", "0"}, {"%03u", "001", "000"},
        // A conversion that does not fit a number falls back to the default.
        {"%s", "true", "false"},
    };
    for (const Case& k : cases)
    {
        EXPECT_EQ(Write(&FormatArgBool<qChar>, true, k.spec), k.whenTrue) << k.spec;
        EXPECT_EQ(Write(&FormatArgBool<qChar>, false, k.spec), k.whenFalse) << k.spec;
    }
    EXPECT_EQ(WriteW(&FormatArgBool<qCharW>, true, u"x"), u"01");
}

TEST(ValueWritersTest, FloatAndDouble)
{
    // 0.5 has an exact binary value in both widths, so one table serves float and double. Two
    // letters such as "ab" produce empty text, while a printf spec with an unfit or absent
    // conversion produces the default form.
    const SpecCase cases[] = {
        {"", "0.5"}, {"f", "0.5"}, {"ab", ""}, {"ff", ""}, {"%.2f", "0.50"}, {"%e", "5.000000e-01"}, {"%6g", "   0.5"},
        // Not a float conversion: the default instead of reading the value as another type.
        {"%d", "0.5"}, {"%s", "0.5"}, {"%", "0.5"},
    };
    for (const SpecCase& k : cases)
    {
        EXPECT_EQ(Write(&FormatArgFloat<qChar>, 0.5f, k.spec), k.want) << k.spec;
        EXPECT_EQ(Write(&FormatArgDouble<qChar>, 0.5, k.spec), k.want) << k.spec;
    }
    // Any other single letter is the hexadecimal form (its digits are the C library's).
    EXPECT_EQ(Write(&FormatArgFloat<qChar>, 0.5f, "a").rfind("0x", 0), 0u);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the text
    // starts with "0x".
    EXPECT_EQ(Write(&FormatArgDouble<qChar>, 0.1, "q").rfind("0x", 0), 0u);
    // The default form turns to an exponent for large values, as %g does: 1e10 has exponent 10,
    // above the six digits of precision.
    EXPECT_EQ(WriteW(&FormatArgFloat<qCharW>, 1e10f, u""), u"1e+10");
}

TEST(ValueWritersTest, Pointer)
{
    const void* null = nullptr;
    // The address is made up and is only printed, so nothing may dereference it. It needs 47 bits,
    // which shows whether a writer cuts pointers to 32 bits.
    const void* p = reinterpret_cast<const void*>(std::uintptr_t(0x7fffdeadbeefull));
    // The default form is "0x" and sixteen upper-case digits, padded with zeros, so null has the
    // same width as other addresses.
    EXPECT_EQ(Write(&FormatArgPointer<qChar>, null, ""), "0x0000000000000000");
    EXPECT_EQ(Write(&FormatArgPointer<qChar>, p, ""), "0x00007FFFDEADBEEF");
    EXPECT_EQ(Write(&FormatArgPointer<qChar>, p, "z"), "0x00007FFFDEADBEEF");
    // "%p" keeps the sixteen digits but drops the prefix, and "%x" prints the full value in lower
    // case without padding. "%s" does not fit a pointer and gives the default form.
    EXPECT_EQ(Write(&FormatArgPointer<qChar>, p, "%p"), "00007FFFDEADBEEF");
    EXPECT_EQ(Write(&FormatArgPointer<qChar>, p, "%x"), "7fffdeadbeef");
    EXPECT_EQ(Write(&FormatArgPointer<qChar>, p, "%s"), "0x00007FFFDEADBEEF");
    EXPECT_EQ(WriteW(&FormatArgPointer<qCharW>, p, u""), u"0x00007FFFDEADBEEF");
}

TEST(ValueWritersTest, WideAndCrossWidthStrings)
{
    const qCTString<qCharW> abc(u"abc");
    const qCTString<qCharW> mixed(u"AbC-9");
    // "f" puts single quotes around the text, "U" and "u" change its case, and "U" wins when both
    // are present. Width and precision work as for a C string, while "%d" falls back to the plain
    // text.
    const SpecCase toNarrow[] = {
        {"", "abc"}, {"fU", "'ABC'"}, {"u", "abc"}, {"Uu", "ABC"}, {"%5s", "  abc"}, {"%-4s", "abc "}, {"%.2s", "ab"},
        {"%d", "abc"},
    };
    for (const SpecCase& k : toNarrow)
        EXPECT_EQ(Write(&FormatArgStringW<qChar>, abc, k.spec), k.want) << k.spec;
    // Case letters touch only letters here; the hyphen and the digit come through as they are.
    EXPECT_EQ(Write(&FormatArgStringW<qChar>, mixed, "u"), "abc-9");
    EXPECT_EQ(WriteW(&FormatArgStringW<qCharW>, mixed, u"fU"), u"'ABC-9'");
    EXPECT_EQ(WriteW(&FormatArgStringW<qCharW>, abc, u"%5s"), u"  abc");

    // Narrow text into wide output.
    const qCTString<qChar> narrow("AbC");
    EXPECT_EQ(WriteW(&FormatArgString, narrow, u"U"), u"ABC");
    EXPECT_EQ(WriteW(&FormatArgString, narrow, u"%-5s"), u"AbC  ");
    // The reference covers the first 4 characters of a longer literal, so reading on to the
    // terminator would give "view text" instead of "view".
    const qCTStringRef<qChar> ref("view text", 4);
    EXPECT_EQ(WriteW(&FormatArgStringRef, ref, u"f"), u"'view'");

    // Null C strings of both widths.
    const char* nullNarrow = nullptr;
    const char16_t* nullWide = nullptr;
    EXPECT_EQ(WriteW(&FormatArgCStr, nullNarrow, u""), u"NULL");
    EXPECT_EQ(WriteW(&FormatArgCStr, nullNarrow, u"fu"), u"'null'");
    EXPECT_EQ(Write(&FormatArgCStrW<qChar>, nullWide, ""), "NULL");
    EXPECT_EQ(Write(&FormatArgCStrW<qChar>, nullWide, "u"), "null");
    EXPECT_EQ(WriteW(&FormatArgCStrW<qCharW>, nullWide, u"Uu"), u"NULL");
    const char16_t* wideText = u"MiXed";
    EXPECT_EQ(Write(&FormatArgCStrW<qChar>, wideText, "u"), "mixed");
}

// Without case letters text changes width as UTF-8 <-> UTF-16; with them character by character.
TEST(ValueWritersTest, TextChangesWidthAsUnicode)
{
    // Pairs the same text in both widths. The wide side is a std::u16string so that == compares
    // characters; two char16_t pointers would compare addresses.
    struct Case
    {
        const char* narrow;
        std::u16string wide;
    };
    const Case roundTrips[] = {
        {"plain", u"plain"},
        {"caf\xC3\xA9", u"caf\u00e9"},
        {"\xE2\x82\xAC 5", u"\u20ac 5"},
    };
    for (const Case& k : roundTrips)
    {
        const qCTString<qChar> n(k.narrow);
        const qCTString<qCharW> w(k.wide.c_str());
        EXPECT_EQ(WriteW(&FormatArgString, n, u""), k.wide) << k.narrow;
        EXPECT_EQ(Write(&FormatArgStringW<qChar>, w, ""), k.narrow) << k.narrow;
    }
    // Broken UTF-8 and code points beyond 16 bits become "?", and the text goes on.
    const Case intoWide[] = {
        {"a\xC3" "b", u"a?b"},
        {"a\xFF", u"a?"},
        {"x\xE2\x82", u"x?"},
        {"\xF0\x9F\x98\x80!", u"?!"},
    };
    // A broken sequence costs one "?" however many bytes it has: the two bytes E2 82 give a single
    // mark. The valid four-byte sequence also gives one mark, not a surrogate pair.
    for (const Case& k : intoWide)
        EXPECT_EQ(WriteW(&FormatArgString, qCTString<qChar>(k.narrow), u""), k.wide) << k.narrow;
    // A surrogate pair is one code point; a lone surrogate is "?".
    const char16_t pair[] = {u'a', 0xD83D, 0xDE00, 0xDC00, 0};
    // D83D and DE00 join as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which is F0 9F 98 80 in
    // UTF-8. The DC00 after them has no partner left, so it becomes "?".
    EXPECT_EQ(Write(&FormatArgStringW<qChar>, qCTString<qCharW>(pair), ""), "a\xF0\x9F\x98\x80?");

    // Under "U"/"u": a narrow byte becomes a signed 16-bit unit, a wide unit keeps its low 8 bits.
    EXPECT_EQ(WriteW(&FormatArgString, qCTString<qChar>("\xC3\xA9"), u"U"), (std::u16string{0xFFC3, 0xFFA9}));
    // U+0141 keeps its low byte 0x41, which is "A", and it stays upper case under "u".
    // Lower-casing therefore has to see the 16-bit unit before it is cut; the other order would
    // give "aa".
    EXPECT_EQ(Write(&FormatArgStringW<qChar>, qCTString<qCharW>(u"A\u0141"), "u"), "a\x41");
}

TEST(ValueWritersTest, CharactersAndViews)
{
    // The spec has no effect on a character: "x" does not turn it into a number.
    EXPECT_EQ(Write(&FormatArgChar<qChar>, 'A', "x"), "A");
    EXPECT_EQ(WriteW(&FormatArgChar<qCharW>, 'A', u""), u"A");
    // A narrow character is widened with its sign, so 0x80 becomes 0xFF80. In the other direction
    // a wide character is encoded as UTF-8, and 0xE9 takes two bytes.
    EXPECT_EQ(WriteW(&FormatArgChar<qCharW>, char(0x80), u""), std::u16string(1, char16_t(0xFF80)));
    EXPECT_EQ(WriteW(&FormatArgChar<qCharW>, char(0xFF), u""), std::u16string(1, char16_t(0xFFFF)));
    EXPECT_EQ(Write(&FormatArgCharW<qChar>, char16_t(0xE9), ""), "\xC3\xA9");
    EXPECT_EQ(WriteW(&FormatArgCharW<qCharW>, char16_t(0x20AC), u""), u"\u20ac");

    // A view is read by its length alone, even under a printf spec.
    const char buffer[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    // The buffer has no terminator and goes on after the view, so a writer that ignored the length
    // would print "d" and run past the end.
    const std::string_view view(buffer, 3);
    EXPECT_EQ(Write(&FormatArgStringView<qChar>, view, ""), "abc");
    EXPECT_EQ(Write(&FormatArgStringView<qChar>, view, "%5s"), "  abc");
    EXPECT_EQ(Write(&FormatArgStringView<qChar>, view, "fU"), "'ABC'");
    // A default view has a null data pointer and length 0; it prints as empty text, not as NULL.
    EXPECT_EQ(Write(&FormatArgStringView<qChar>, std::string_view(), "f"), "''");
    EXPECT_EQ(WriteW(&FormatArgStringViewW<qCharW>, std::u16string_view(u"xyz", 2), u"U"), u"XY");
}

TEST(ValueWritersTest, GfxIdEnumAndFourFloats)
{
    GfxId empty;
    GfxId mesh{5, qCTString<qChar>("Mesh")};
    EXPECT_EQ(Write(&FormatArgGfxId<qChar>, empty, ""), "<empty GfxId>");
    EXPECT_EQ(Write(&FormatArgGfxId<qChar>, mesh, "x"), "Mesh(5)");
    EXPECT_EQ(WriteW(&FormatArgGfxId<qCharW>, mesh, u""), u"Mesh(5)");

    static const qCTStringRef<qChar> names[] = {"None"_qs, "60 FPS"_qs, "30 FPS"_qs, "20 FPS"_qs};
    const SpecCase cases[] = {{"", "None(0)"}, {"", "60 FPS(1)"}, {"", "20 FPS(3)"}, {"", "_Count(4)"}, {"", "?(9)"}};
    const u32 values[] = {0, 1, 3, 4, 9};
    for (u32 i = 0; i < 5; ++i)
    {
        // The 4 is the number of names. A value below it prints its name, a value equal to it
        // prints "_Count", and a larger one prints "?", so the name table is not indexed past its
        // end.
        const qSEnumValue e{values[i], names, 4};
        EXPECT_EQ(Write(&FormatArgEnum<qChar>, e, "x"), cases[i].want);
    }
    EXPECT_EQ(WriteW(&FormatArgEnum<qCharW>, qSEnumValue{1, names, 4}, u""), u"60 FPS(1)");

    const f32 v[4] = {1.0f, 0.5f, -2.0f, 1e10f};
    // The spec is ignored here, whereas "ab" on a single float gives empty text.
    EXPECT_EQ(Write(&FormatArgFloat4<qChar>, v, "ab"), "[1|0.5|-2|1e+10]");
    EXPECT_EQ(WriteW(&FormatArgFloat4<qCharW>, v, u""), u"[1|0.5|-2|1e+10]");
}

TEST(ValueWritersTest, FrontEndPicksTheWriters)
{
    qCTString<qChar> out;
    const qCTString<qCharW> wide(u"w\u00e9");
    const int local = 0;
    // Specs after the colon reach the chosen writer: false under "x" is "00". The wide text under
    // "U" is converted unit by unit, so U+00E9 arrives as the one byte E9 and not as UTF-8.
    FormatText(out, "{0} {1} {2} {3:x} {4} {5} {6:U} {7}|", true, 1.5f, 2.5, false, u"lit", 'c', wide,
               std::string_view("view"));
    EXPECT_EQ(Narrow(out), "true 1.5 2.5 00 lit c W\xE9 view|");
    qCTString<qChar> pointer;
    FormatText(pointer, "{0}", &local);
    // 18 is "0x" plus sixteen digits, the default pointer form. The address itself changes between
    // runs, so only the length is compared.
    EXPECT_EQ(pointer.GetLength(), 18u);

    qCTString<qCharW> w;
    FormatTextW(w, u"{0}-{1}-{2}-{3}-{4}", "n\xC3\xA9", qCTString<qChar>("s"), 7u, u'x', 0.25);
    EXPECT_EQ(Wide(w), u"n\u00e9-s-7-x-0.25");
}

TEST(ValueWritersTest, NumberAppendsAndFormatTexts)
{
    qCTString<qChar> out("n=");
    // The number goes behind the text already there, so "n=" survives. 4000000000 does not fit a
    // signed 32-bit integer and would turn negative if handled as one.
    AppendNumber(out, u32(4000000000u));
    out.AppendChar(' ');
    AppendNumber(out, i16(-5));
    out.AppendChar(' ');
    AppendNumber(out, 0.25f);
    out.AppendChar(' ');
    AppendNumber(out, u64(18446744073709551615ull));
    EXPECT_EQ(Narrow(out), "n=4000000000 -5 0.25 18446744073709551615");
    qCTString<qCharW> wide;
    AppendNumber(wide, i64(-9));
    // Nothing is put between two appended numbers: "-9" and "0.333333" run together.
    AppendNumber(wide, 1.0 / 3.0);
    EXPECT_EQ(Wide(wide), u"-90.333333");

    EXPECT_TRUE(GetDefaultFormatText<u32>() == "%lu"_qs);
    EXPECT_TRUE(GetDefaultFormatText<i32>() == "%ld"_qs);
    EXPECT_TRUE(GetDefaultFormatText<u16>() == "%hu"_qs);
    EXPECT_TRUE(GetDefaultFormatText<i64>() == "%lld"_qs);
    // The second template argument picks the character type. The extra parentheses keep its comma
    // from splitting the macro's arguments.
    EXPECT_TRUE((GetDefaultFormatText<u8, qCharW>() == u"%u"_qs));
    // The hexadecimal width is two digits per byte: 8 for u32 and 16 for u64.
    EXPECT_TRUE(GetHexFormatText<u32>() == "%08lx"_qs);
    EXPECT_TRUE(GetHexFormatText<u64>() == "%016llx"_qs);
    EXPECT_TRUE(GetPointerFormatText<qCharW>() == u"0x%016p"_qs);
}
