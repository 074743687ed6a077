/*
 * Checks the text-to-number parsers, the scanf-like scanner and the bounded formatter, in narrow
 * and wide form. Number cases run through one helper that feeds the same text to both forms and
 * demands the same outcome. The tables mark the limits of each type, where the parsers differ:
 * some refuse an overflowing value, others wrap or saturate.
 */
#include "kernel/text/Parsing.h"

#include "kernel/text/TextView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace
{
// Maps each byte to one unit without decoding UTF-8. Going through unsigned char keeps a high byte
// from being sign-extended, so 0xC3 becomes 0x00C3 and not 0xFFC3.
std::u16string Widen(const char* text)
{
    std::u16string out;
    for (; *text; ++text)
        out.push_back(char16_t(static_cast<unsigned char>(*text)));
    return out;
}

// One table serves all the number types: signed values are stored as their 64-bit two's complement
// pattern, and the cast to T in Check turns them back.
struct Case
{
    const char* text;
    bool ok;
    u64 value;
};

// Runs a parser on the narrow text and on its wide twin.
template <class T, class F, class FW>
void Check(F parse, FW parseWide, const Case* cases, u32 count, const char* name)
{
    for (u32 i = 0; i < count; ++i)
    {
        const Case& k = cases[i];
        // Starts as the opposite of the expected result, so a parser that never writes the flag
        // fails the check.
        bool ok = !k.ok;
        const T v = parse(k.text, &ok);
        EXPECT_EQ(ok, k.ok) << name << " " << k.text;
        if (k.ok)
        {
            EXPECT_EQ(v, T(k.value)) << name << " " << k.text;
        }
        bool okWide = !k.ok;
        const T w = parseWide(Widen(k.text).c_str(), &okWide);
        EXPECT_EQ(okWide, k.ok) << name << " wide " << k.text;
        // Compared even when parsing fails, so both forms must also agree on the value they return
        // with a failure.
        EXPECT_EQ(w, v) << name << " wide " << k.text;
    }
}
} // namespace

TEST(ParsingTest, Numbers)
{
    // Leading blanks, a plus sign and trailing text are accepted, while a minus sign or a value
    // one past the maximum is refused.
    const Case u32Cases[] = {
        {"4294967295", true, 4294967295u}, {"4294967296", false, 0}, {"  42x", true, 42}, {"+7", true, 7},
        {"-1", false, 0},                  {"", false, 0},           {"abc", false, 0}, {"99999999999999999999", false, 0},
    };
    Check<u32>([](const char* t, bool* ok) { return ParseU32(t, ok); },
               [](const char16_t* t, bool* ok) { return ParseU32(t, ok); }, u32Cases, std::size(u32Cases), "U32");

    // Unlike ParseU32, an overflow is not refused here: 65536 is cut to its low 16 bits and gives
    // 0 with success.
    const Case u16Cases[] = {{"65535", true, 65535}, {"65536", true, 0}, {" 12", true, 12}, {"x", false, 0}};
    Check<u16>([](const char* t, bool* ok) { return ParseU16(t, ok); },
               [](const char16_t* t, bool* ok) { return ParseU16(t, ok); }, u16Cases, std::size(u16Cases), "U16");

    // The "0x" prefix is optional and digits may be of either case.
    const Case hexCases[] = {{"ff", true, 255}, {"0x1A", true, 26}, {"DEADbeef", true, 0xDEADBEEF}, {"g", false, 0}};
    Check<u32>([](const char* t, bool* ok) { return ParseHex32(t, ok); },
               [](const char16_t* t, bool* ok) { return ParseHex32(t, ok); }, hexCases, std::size(hexCases), "Hex32");

    // The minimum has a magnitude one larger than the maximum, so 9223372036854775808 is valid
    // only with its minus sign.
    const Case i64Cases[] = {
        {"-9223372036854775808", true, u64(INT64_MIN)}, {"9223372036854775807", true, u64(INT64_MAX)},
        {"9223372036854775808", false, 0},              {"-", false, 0},
    };
    Check<i64>([](const char* t, bool* ok) { return ParseI64(t, ok); },
               [](const char16_t* t, bool* ok) { return ParseI64(t, ok); }, i64Cases, std::size(i64Cases), "I64");

    const Case u64Cases[] = {{"18446744073709551615", true, UINT64_MAX}, {"0", true, 0}, {"z", false, 0}};
    Check<u64>([](const char* t, bool* ok) { return ParseU64(t, ok); },
               [](const char16_t* t, bool* ok) { return ParseU64(t, ok); }, u64Cases, std::size(u64Cases), "U64");

    // Beyond 32 bits the value saturates.
    const Case i32Cases[] = {
        {"-5", true, u64(i64(-5))}, {"2147483648", true, 2147483647}, {"-99999999999", true, u64(i64(INT32_MIN))},
        {"q", false, 0},
    };
    Check<i32>([](const char* t, bool* ok) { return ParseI32(t, ok); },
               [](const char16_t* t, bool* ok) { return ParseI32(t, ok); }, i32Cases, std::size(i32Cases), "I32");

    // A unit beyond ASCII ends a wide number.
    bool ok = false;
    EXPECT_EQ(ParseU32(u"4\u00e92", &ok), 4u);
    EXPECT_TRUE(ok);
    // A null text counts as a failure with value 0, just like text without digits.
    EXPECT_EQ(ParseU32(static_cast<const char16_t*>(nullptr), &ok), 0u);
    EXPECT_FALSE(ok);
}

// Pointers are read with all their 64 bits.
TEST(ParsingTest, Pointers)
{
    // The prefix must be a lower-case "0x" at the very start, though blanks may follow it. At most
    // 16 digits are read, so the 17th digit of 0x123456789abcdef01 is left over.
    const Case cases[] = {
        {"0x00007fffdeadbeef", true, 0x7fffdeadbeefull}, {"0xffffffffffffffff", true, UINT64_MAX},
        {"0x123456789abcdef01", true, 0x123456789abcdef0ull}, {"0x 12", true, 0x12},
        {"12", false, 0}, {"0x", false, 0}, {"0X12", false, 0}, {" 0x12", false, 0},
    };
    for (const Case& k : cases)
    {
        bool ok = !k.ok;
        const void* p = ParsePointer(k.text, &ok);
        EXPECT_EQ(ok, k.ok) << k.text;
        // Checked for failures too: they have to return a null pointer.
        EXPECT_EQ(u64(reinterpret_cast<std::uintptr_t>(p)), k.value) << k.text;
        EXPECT_EQ(ParsePointer(Widen(k.text).c_str()), p) << k.text;
    }
}

TEST(ParsingTest, InfinityAndScanning)
{
    bool ok = true;
    EXPECT_EQ(IsNotInfinite(std::numeric_limits<f32>::infinity(), ok), std::numeric_limits<f32>::infinity());
    EXPECT_FALSE(ok);
    IsNotInfinite(-std::numeric_limits<f32>::infinity(), ok);
    EXPECT_FALSE(ok);
    // NaN counts as not infinite. Its return value is not compared, since NaN is unequal even to
    // itself.
    IsNotInfinite(std::nanf(""), ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(IsNotInfinite(1.5f, ok), 1.5f);
    EXPECT_TRUE(ok);

    int a = 0;
    unsigned b = 0;
    // Room for the three characters that %3s may store plus the terminator.
    char word[4] = {};
    EXPECT_EQ(ScanFormatted("12,ff ab", "%d,%x %3s", &a, &b, word), 3);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 255u);
    EXPECT_STREQ(word, "ab");

    // Cleared so that values left by the narrow scan cannot satisfy the wide checks.
    a = 0;
    b = 0;
    EXPECT_EQ(ScanFormatted(u"-3,1f", u"%d,%x", &a, &b), 2);
    EXPECT_EQ(a, -3);
    EXPECT_EQ(b, 31u);
    // Text conversions would write narrow characters into wide buffers: refused.
    char16_t wideWord[8] = {};
    // The result is 0 and not 1, although %d alone would match: one text conversion makes the call
    // refuse the whole format.
    EXPECT_EQ(ScanFormatted(u"1 ab", u"%d %7s", &a, wideWord), 0);
    EXPECT_EQ(ScanFormatted(u"1 ab", u"%d %c", &a, wideWord), 0);
    // "%%" only matches a percent sign and is not counted as a conversion.
    EXPECT_EQ(ScanFormatted(u"50%", u"%d%%", &a), 1);
}

TEST(ParsingTest, BoundedFormatting)
{
    char buffer[4];
    // The size includes the terminator, so 4 leaves room for three characters. The result is the
    // number written, 3, where snprintf would report the full length 6.
    EXPECT_EQ(FormatBounded(buffer, 4, "%s", "abcdef"), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(FormatBounded(buffer, 4, "%d", 7), 1u);
    EXPECT_STREQ(buffer, "7");

    struct Case
    {
        const char* text;
        i32 size;
        bool cut;
        u32 written;
    };
    // The edge lies at length + 1: "abc" fits into 4, "abcd" is cut to three characters, and a
    // size of 1 holds nothing but the terminator.
    const Case cases[] = {{"abc", 4, false, 3}, {"abcd", 4, true, 3}, {"", 1, false, 0}, {"a", 1, true, 0}};
    for (const Case& k : cases)
    {
        // Filled with a non-zero character, so the zero found at narrow[written] must come from
        // the call.
        char narrow[8] = "#######";
        u32 written = 99;
        EXPECT_EQ(FormatBoundedChecked(written, narrow, k.size, "%s", k.text), k.cut) << k.text;
        EXPECT_EQ(written, k.written) << k.text;
        EXPECT_EQ(narrow[written], 0) << k.text;

        char16_t wide[8];
        const std::u16string format = u"%s";
        written = 99;
        // The wide form takes a wide format, but its %s still expects narrow text.
        EXPECT_EQ(FormatBoundedChecked(written, wide, k.size, format.c_str(), k.text), k.cut) << k.text;
        EXPECT_EQ(written, k.written) << k.text;
        EXPECT_EQ(std::u16string(wide), Widen(k.text).substr(0, k.written)) << k.text;
    }
    // No room at all: nothing is written.
    char untouched = 'z';
    u32 written = 5;
    // With size 0 there is no room even for a terminator: the text counts as cut and written is
    // set to 0.
    EXPECT_TRUE(FormatBoundedChecked(written, &untouched, 0, "%d", 12));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(untouched, 'z');
    char16_t wideBuffer[3];
    // "12-34" is cut after two units, as the third holds the terminator.
    EXPECT_EQ(FormatBounded(wideBuffer, 3, u"%d-%d", 12, 34), 2u);
    EXPECT_EQ(std::u16string(wideBuffer), u"12");
}
