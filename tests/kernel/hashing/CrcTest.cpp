/*
 * Checks the CRC-32 and CRC-64 routines against slow bit-by-bit versions and against fixed values.
 * PatternBytes supplies repeatable input, so a failure reported by offset and length can be
 * reproduced. The remaining tests pin down the edge cases of bit reversal and of the times-33 text
 * hash.
 */
#include "kernel/hashing/Crc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Bit-at-a-time forms straight from the polynomial definitions, independent of any table.
u32 BitwiseCrc32(const u8* p, size_t n)
{
    // CRC-32 starts from all ones and is inverted at the end, so empty input gives ~0xFFFFFFFF =
    // 0.
    u32 c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
    {
        c ^= p[i];
        // 0 - (c & 1) is all ones when the low bit is set and zero otherwise, which applies the
        // polynomial without a branch.
        for (int b = 0; b < 8; ++b)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

u64 BitwiseCrc64(const u8* p, size_t n)
{
    // Unlike the 32-bit form, this one starts at zero and is not inverted at the end.
    u64 c = 0;
    for (size_t i = 0; i < n; ++i)
    {
        c ^= p[i];
        for (int b = 0; b < 8; ++b)
            c = (c >> 1) ^ (0x95AC9329AC4BC9B5ull & (0ull - (c & 1ull)));
    }
    return c;
}

std::vector<u8> PatternBytes(size_t n)
{
    std::vector<u8> v(n);
    // The fixed seed gives the same bytes on every run; bits 16 to 23 are taken because the low
    // bits of such a generator repeat quickly.
    u32 s = 12345;
    for (auto& b : v)
    {
        s = s * 214013u + 2531011u;
        b = static_cast<u8>(s >> 16);
    }
    return v;
}
} // namespace

TEST(CrcTest, RuntimeTableIsTheReflectedStandardTable)
{
    const u32* rt = GetCrc32Table();
    const u32* st = GetCrc32StaticTable();
    EXPECT_EQ(rt[0], 0u);
    EXPECT_EQ(rt[1], 0x77073096u);
    EXPECT_EQ(rt[255], 0x2D02EF8Du);
    for (u32 i = 0; i < 256; ++i)
    {
        const u8 b = static_cast<u8>(i);
        // A one-byte CRC without pre/post conditioning is the table entry itself.
        u32 c = b;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        ASSERT_EQ(rt[i], c) << i;
        ASSERT_EQ(st[i], c) << i;
    }
}

TEST(CrcTest, KnownTexts)
{
    struct Case
    {
        const char* text;
        u32 crc32;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"u_diffuse", 0xE3F67A51u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases)
    {
        const u32 n = static_cast<u32>(std::strlen(c.text));
        EXPECT_EQ(Crc32(c.text, n), c.crc32) << c.text;
        EXPECT_EQ(Crc32Static(c.text, n), c.crc32) << c.text;
    }
    EXPECT_EQ(Crc64("123456789", 9), 0xE9C6D914C4B8D9CAull);
    EXPECT_EQ(Crc64("", 0), 0ull);
}

// The sliced loops must agree with the bitwise definition for every length and alignment,
// including the tails shorter than one slice.
TEST(CrcTest, SlicedLoopsMatchBitwiseDefinition)
{
    const std::vector<u8> buf = PatternBytes(300);
    // Eight offsets cover each alignment within an 8-byte word. Lengths grow by one up to 40, then
    // by 37, an odd step that keeps varying the tail.
    for (size_t offset = 0; offset < 8; ++offset)
        for (size_t n = 0; n + offset <= buf.size(); n += (n < 40 ? 1 : 37))
        {
            const u8* p = buf.data() + offset;
            const u32 want = BitwiseCrc32(p, n);
            ASSERT_EQ(Crc32(p, static_cast<u32>(n)), want) << offset << " " << n;
            ASSERT_EQ(Crc32Static(p, n), want) << offset << " " << n;
            ASSERT_EQ(Crc64(p, n), BitwiseCrc64(p, n)) << offset << " " << n;
        }
    // Long runs go through the wide folding loops where the processor has them.
    const std::vector<u8> big = PatternBytes((1u << 20) + 64);
    // The longest run, 2^20 + 13 bytes at offset 3, still ends 48 bytes before the end of the
    // buffer.
    for (size_t n : {64u, 65u, 79u, 127u, 128u, 129u, 1000u, 4103u, (1u << 20) + 13u})
        for (size_t offset : {0u, 3u})
        {
            const u8* p = big.data() + offset;
            const u32 want = BitwiseCrc32(p, n);
            ASSERT_EQ(Crc32(p, static_cast<u32>(n)), want) << offset << " " << n;
            ASSERT_EQ(Crc32Static(p, n), want) << offset << " " << n;
        }
}

TEST(CrcTest, ReverseBits)
{
    struct Case
    {
        u32 value, count, want;
    };
    // Bits at or above the count are dropped, so 0xF0 with 4 gives 0, and a count over 32 acts as
    // 32. Within 3 bits, 6 = 110b becomes 011b = 3.
    const Case cases[] = {
        {1, 8, 0x80},        {6, 3, 3},          {0x80000000u, 32, 1}, {1, 32, 0x80000000u},
        {0xF0, 4, 0},        {0x1FF, 8, 0xFF},   {5, 0, 0},            {1, 40, 0x80000000u},
        {0x12345678u, 32, 0x1E6A2C48u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReverseBits(c.value, c.count), c.want) << c.value << " " << c.count;
}

TEST(CrcTest, HashTimes33SignExtendsBytes)
{
    EXPECT_EQ(HashTimes33(""), 0u);
    EXPECT_EQ(HashTimes33(nullptr), 0u);
    EXPECT_EQ(HashTimes33("a"), 97u);
    EXPECT_EQ(HashTimes33("ab"), 97u * 33u + 98u);
    // 0xFF is -1 as a signed byte.
    EXPECT_EQ(HashTimes33("\xff"), 0xFFFFFFFFu);
    // 0x80 counts as -128: 97 * 33 - 128 = 3073.
    EXPECT_EQ(HashTimes33("a\x80"), 97u * 33u - 128u);
}
