/*
 * Checks a text formatter from its placeholder parser up to its front end. FormatText picks a
 * writer function by argument type, while FormatArgs is handed two parallel arrays, pointers to
 * the values and their writers, and calls the writer that a placeholder's index selects. The text
 * after the colon reaches the writer as its spec, which can ask for hexadecimal, byte sizes,
 * letter case, quotes or a printf conversion. Text that does not parse as a placeholder is copied
 * as it stands.
 */
#include "kernel/text/Format.h"

#include "kernel/text/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// Arguments: 0 = 7u, 1 = 8u, 2 = "abc".
TEST(FormatTest, PlaceholderGrammar)
{
    struct Case
    {
        const char* format;
        const char* want;
    };
    // An index is one digit, so {12} is plain text, and a spec has at most five characters. Empty
    // braces take their own position among the placeholders, which is why {1} {} gives 8 twice. A
    // brace that starts no placeholder is copied and the scan goes on after it.
    const Case cases[] = {
        {"", ""},
        {"no placeholders } at all", "no placeholders } at all"},
        {"{1}{0}", "87"},
        {"{1} {}", "8 8"},
        {"{} {} {0}", "7 8 7"},
        {"{:x}", "00000007"},
        {"{0:}", "7"},
        {"{0:abcde}", "7"},
        {"{0:abcdef}", "{0:abcdef}"},
        {"{12}", "{12}"},
        {"{a}", "{a}"},
        {"end{", "end{"},
        {"{0", "{0"},
        {"{0:x", "{0:x"},
        {"{:", "{:"},
        {"{{0}", "{7"},
        {"{{}}", "{7}"},
        {"{2:fU}", "'ABC'"},
        // Beyond the supplied arguments: nothing is written, nothing is read.
        {"[{9}]", "[]"},
        {"{}{}{}{}|", "78abc|"},
    };
    const u32 a = 7, b = 8;
    const char* c = "abc";
    // The entries are addresses of the arguments, so the string entry points to a char pointer. A
    // writer must match the type behind its pointer, because a void pointer carries none.
    const void* args[] = {&a, &b, &c};
    const FormatArgWriter writers[] = {&FormatArgU32<qChar>, &FormatArgU32<qChar>, &FormatArgCStr};
    for (const Case& k : cases)
    {
        qCTString<qChar> out;
        FormatArgs(out, k.format, args, writers, 3, &GetFormatHook());
        EXPECT_EQ(Narrow(out), k.want) << k.format;
    }
}

TEST(FormatTest, AppendsAfterExistingTextAndToleratesMissingArrays)
{
    qCTString<qChar> out("pre:");
    FormatText(out, "{0}-{1}", 7u, "x");
    EXPECT_EQ(Narrow(out), "pre:7-x");

    // No arrays at all: every placeholder writes nothing, literal text is still copied.
    qCTString<qChar> bare;
    FormatArgs(bare, "a{0}b{}c", nullptr, nullptr, 0, &GetFormatHook());
    EXPECT_EQ(Narrow(bare), "abc");

    qCTString<qChar> untouched("keep");
    FormatText(untouched, "");
    FormatArgs(untouched, nullptr, nullptr, nullptr, 0, &GetFormatHook());
    EXPECT_EQ(Narrow(untouched), "keep");
}

TEST(FormatTest, FrontEndPicksWritersByType)
{
    qCTString<qChar> out;
    const qCTString<qChar> owned("str");
    const char* cstr = "cs";
    FormatText(out, "{0} {1} {2} {3} {4} {5} {6} {7:u}", u8(200), i8(-3), u16(65535), i16(-300), i64(-2),
               u64(18446744073709551615ull), owned, cstr);
    EXPECT_EQ(Narrow(out), "200 -3 65535 -300 -2 18446744073709551615 str cs");

    // A shared argument appended to an empty output stays shared: the string itself is appended.
    qCTString<qChar> shared;
    FormatText(shared, "{0}", "lit"_qs);
    EXPECT_EQ(Narrow(shared), "lit");
    EXPECT_EQ(shared.GetCapacity(), 0u);
}

TEST(FormatTest, HookRunsAroundEachWriter)
{
    struct Log
    {
        std::string events;
        const qCTString<qChar>* out;
    } log;
    qCTString<qChar> out;
    log.out = &out;
    qSFormatHook hook;
    hook.m_pContext = &log;
    // The lambda has no captures, so its log arrives through the context pointer.
    hook.m_pCallback = [](void* context, bool begin) {
        Log* l = static_cast<Log*>(context);
        l->events += begin ? "<" : ">";
        l->events += std::to_string(l->out->GetLength());
    };
    const u32 v = 42;
    const void* args[] = {&v};
    const FormatArgWriter writers[] = {&FormatArgU32<qChar>};
    // The out-of-range {5} still takes a position, but {x} does not. The log shows the writer's
    // call starting at length 1, after the a, and ending at 3, after 42.
    FormatArgs(out, "a{0}b{5}{x}{}", args, writers, 1, &hook);
    EXPECT_EQ(Narrow(out), "a42b{x}");
    // Around the first placeholder only: {5} is out of range, {x} is text, {} is index 2.
    EXPECT_EQ(log.events, "<1>3");

    // A hook with a context but no callback calls nothing.
    qSFormatHook contextOnly;
    contextOnly.m_pContext = &log;
    qCTString<qChar> other;
    FormatArgs(other, "{0}", args, writers, 1, &contextOnly);
    EXPECT_EQ(Narrow(other), "42");
}

TEST(FormatTest, WideFormatter)
{
    struct Case
    {
        const char16_t* format;
        const char16_t* want;
    };
    const Case cases[] = {
        {u"{1}-{0}", u"8-7"}, {u"{} {:x}", u"7 00000008"}, {u"{0:abcdef}", u"{0:abcdef}"},
        {u"{{1}}", u"{8}"},   {u"{3}", u""},                {u"\u00e9{", u"\u00e9{"},
    };
    const u32 a = 7, b = 8;
    const void* args[] = {&a, &b};
    const FormatArgWriterW writers[] = {&FormatArgU32<qCharW>, &FormatArgU32<qCharW>};
    for (const Case& k : cases)
    {
        qCTString<qCharW> out;
        FormatArgsW(out, k.format, args, writers, 2);
        EXPECT_EQ(Wide(out), std::u16string(k.want));
    }
    qCTString<qCharW> out;
    FormatTextW(out, u"{0:s}|{1:%4x}", u32(1536), u64(255));
    EXPECT_EQ(Wide(out), u"1.0512KB|  ff");
}

TEST(FormatTest, ParseFormatSpec)
{
    struct Case
    {
        const char* text;
        int consumed; // -1: not a spec
        const char* spec;
    };
    // The text starts right after the index. The count includes the colon and the closing brace:
    // :abc} is 5. Without a closing brace, or with more than five characters, it is not a spec.
    const Case cases[] = {
        {"}rest", 1, ""},       {":}rest", 2, ""},       {":abc}", 5, "abc"}, {":%04x}z", 6, "%04x"},
        {":abcde}", 7, "abcde"}, {":abcdef}", -1, ""},   {":ab", -1, ""},      {"x}", -1, ""},
        {"", -1, ""},
    };
    for (const Case& k : cases)
    {
        // Six places hold five characters and the terminator. The filler makes a missing
        // terminator visible, and the 99 below does the same for a length left unset.
        qChar buffer[6] = {'#', '#', '#', '#', '#', '#'};
        u32 length = 99;
        const qChar* after = ParseFormatSpec(k.text, buffer, length);
        if (k.consumed < 0)
        {
            EXPECT_EQ(after, nullptr) << k.text;
            continue;
        }
        ASSERT_NE(after, nullptr) << k.text;
        EXPECT_EQ(after - k.text, k.consumed) << k.text;
        EXPECT_STREQ(buffer, k.spec);
        EXPECT_EQ(length, std::char_traits<char>::length(k.spec));
    }
}

TEST(FormatTest, IntegerWriters)
{
    // Hexadecimal is padded to the full width of the type, two digits per byte, and a negative
    // value keeps that width: i16(-1) is ffff.
    EXPECT_EQ(Write(&FormatArgU8<qChar>, u8(255), "x"), "ff");
    EXPECT_EQ(Write(&FormatArgU16<qChar>, u16(255), "x"), "00ff");
    EXPECT_EQ(Write(&FormatArgU32<qChar>, u32(255), "x"), "000000ff");
    EXPECT_EQ(Write(&FormatArgI16<qChar>, i16(-1), "x"), "ffff");
    EXPECT_EQ(Write(&FormatArgI64<qChar>, i64(-1), "x"), "ffffffffffffffff");
    EXPECT_EQ(Write(&FormatArgU32<qChar>, u32(255), "sx"), "000000ff");
    // The digits after the point are the remainder in the next smaller unit, padded to four
    // places, not a decimal fraction: 1536 is 1 KB and 512 bytes. A zero remainder is left out.
    EXPECT_EQ(Write(&FormatArgU32<qChar>, u32(1536), "s"), "1.0512KB");
    EXPECT_EQ(Write(&FormatArgU32<qChar>, u32(0), "s"), "0B");
    EXPECT_EQ(Write(&FormatArgU32<qChar>, u32(1023), "s"), "1023B");
    EXPECT_EQ(Write(&FormatArgU32<qChar>, u32(1024), "s"), "1KB");
    EXPECT_EQ(Write(&FormatArgU64<qChar>, u64(1048576), "s"), "1MB");
    // Just one smaller unit is shown, so the 77 bytes vanish.
    EXPECT_EQ(Write(&FormatArgU64<qChar>, (u64(3) << 30) + (u64(5) << 20) + 77, "s"), "3.0005GB");
    // The value is widened to 64 bits with its sign and then read as unsigned: 2^64 - 1 bytes are
    // 17179869183 GB and 1023 MB.
    EXPECT_EQ(Write(&FormatArgI32<qChar>, i32(-1), "s"), "17179869183.1023GB");
    EXPECT_EQ(Write(&FormatArgI8<qChar>, i8(-128), ""), "-128");
    EXPECT_EQ(Write(&FormatArgU32<qChar>, u32(4000000000u), ""), "4000000000");
    EXPECT_EQ(Write(&FormatArgI64<qChar>, i64(INT64_MIN), ""), "-9223372036854775808");
    EXPECT_EQ(Write(&FormatArgU32<qChar>, u32(9), "q"), "9");
}

// A "%" spec may come from data: its length modifier is fitted to the value, and a spec that is
// not one integer conversion falls back to the default instead of reading the wrong type.
TEST(FormatTest, PrintfSpecsAreFittedToTheValue)
{
    struct Case
    {
        const char* spec;
        const char* want;
    };
    const Case u32Cases[] = {
        {"%5d", "   42"}, {"%-4u", "42  "}, {"%ld", "42"}, {"%lu", "42"},   {"%04x", "002a"},
        {"%#X", "0X2A"},  {"%hhx", "2a"},   {"%s", "42"}, {"%n", "42"},     {"%*d", "42"},
        {"%5.f", "42"},   {"%d%d", "42"},   {"%", "42"},  {"%I64d", "42"},  {"%lld", "42"},
    };
    for (const Case& k : u32Cases)
        EXPECT_EQ(Write(&FormatArgU32<qChar>, u32(42), k.spec), k.want) << k.spec;

    EXPECT_EQ(Write(&FormatArgU32<qChar>, u32(0xFFFFFFFFu), "%d"), "-1");
    EXPECT_EQ(Write(&FormatArgU64<qChar>, u64(0x123456789ull), "%lx"), "123456789");
    EXPECT_EQ(Write(&FormatArgI64<qChar>, i64(-5000000000ll), "%d"), "-5000000000");
    // An h taken literally would cut the value to 16 bits; the length that fits the argument is
    // used instead.
    EXPECT_EQ(Write(&FormatArgI64<qChar>, i64(-5000000000ll), "%hd"), "-5000000000");
    // The value is widened with its sign to 32 bits first, so -2 reads as 2^32 - 2.
    EXPECT_EQ(Write(&FormatArgI16<qChar>, i16(-2), "%u"), "4294967294");
    EXPECT_EQ(Write(&FormatArgU8<qChar>, u8(200), "%d"), "200");
}

TEST(FormatTest, StringWriters)
{
    const qCTString<qChar> abc("abc");
    const qCTString<qChar> mixed("AbC-9");
    struct Case
    {
        const qCTString<qChar>* value;
        const char* spec;
        const char* want;
    };
    // When both cases are asked for, U wins over u. Specs such as %d or %ls, which are not a plain
    // string conversion, fall back to the unchanged text.
    const Case cases[] = {
        {&abc, "", "abc"},       {&abc, "fU", "'ABC'"},     {&abc, "u", "abc"},       {&abc, "Uu", "ABC"},
        {&mixed, "u", "abc-9"},  {&mixed, "U", "ABC-9"},    {&mixed, "f", "'AbC-9'"}, {&abc, "%5s", "  abc"},
        {&abc, "%-4s", "abc "},  {&abc, "%.2s", "ab"},      {&abc, "%d", "abc"},      {&abc, "%ls", "abc"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Write(&FormatArgString, *k.value, k.spec), k.want) << k.spec;

    // A null pointer is written as the word NULL, which follows case and quoting like other text;
    // a printf spec gives (null) instead.
    const char* null = nullptr;
    EXPECT_EQ(Write(&FormatArgCStr, null, ""), "NULL");
    EXPECT_EQ(Write(&FormatArgCStr, null, "u"), "null");
    EXPECT_EQ(Write(&FormatArgCStr, null, "fu"), "'null'");
    EXPECT_EQ(Write(&FormatArgCStr, null, "Uu"), "NULL");
    EXPECT_EQ(Write(&FormatArgCStr, null, "%s"), "(null)");
    const char* text = "MiXed";
    EXPECT_EQ(Write(&FormatArgCStr, text, "u"), "mixed");
    // The view ends after four characters, before any terminator, so the writer must go by its
    // length.
    const qCTStringRef<qChar> ref("view text", 4);
    EXPECT_EQ(Write(&FormatArgStringRef, ref, "U"), "VIEW");
}

TEST(FormatTest, WritersBoundToTheDefaultSpec)
{
    qCTString<qChar> out;
    const u32 v = 12;
    FormatArgU32<qChar>(&v, out, GetDefaultFormatSpec());
    EXPECT_EQ(Narrow(out), "12");
    EXPECT_TRUE(GetDefaultFormatSpec().GetText().IsEmpty());
    EXPECT_TRUE(GetDefaultFormatSpecW().GetText().IsEmpty());

    qCTString<qCharW> wide;
    // The size is appended, so the two results run together; 500 is below 1024 and stays in bytes.
    AppendByteSize<qCharW>(1536, wide);
    AppendByteSize<qCharW>(500, wide);
    EXPECT_EQ(Wide(wide), u"1.0512KB500B");
}
