#include "kernel/containers/BitVector.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
bool Bit(const u8* bytes, u64 i)
{
    return (bytes[i / 8] >> (i % 8)) & 1;
}

void SetBit(u8* bytes, u64 i, bool value)
{
    if (value)
        bytes[i / 8] |= u8(1u << (i % 8));
    else
        bytes[i / 8] &= u8(~(1u << (i % 8)));
}

std::vector<u8> RandomBytes(std::mt19937& random, u32 n)
{
    std::vector<u8> bytes(n);
    for (u8& b : bytes)
        b = u8(random());
    return bytes;
}

// A heap block of exactly n bytes, so that ASan reports any read or write past it.
std::unique_ptr<u8[]> Exact(const std::vector<u8>& bytes)
{
    std::unique_ptr<u8[]> block(new u8[bytes.size() ? bytes.size() : 1]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    return block;
}
} // namespace

TEST(BitVectorTest, CopyBitsOutKeepsTheTopOfTheLastByte)
{
    const u8 src[2] = {0xF8, 0x00};
    u8 dst[1] = {0xA0};
    CopyBitsOut(dst, src, 3, 5);
    EXPECT_EQ(dst[0], 0xBF); // 1F below, 101 of A0 on top
}

// Both copies against a bit-by-bit model over every offset within two bytes and counts across
// several bytes. Source and destination are sized exactly to the bits involved.
TEST(BitVectorTest, BitCopiesMatchABitByBitModel)
{
    std::mt19937 random(7);
    for (u32 offset = 0; offset < 16; ++offset)
    {
        for (u32 count = 0; count <= 41; ++count)
        {
            // Out: dst bits 0..count-1 <- src bits offset..offset+count-1.
            const std::vector<u8> src = RandomBytes(random, (offset + count + 7) / 8);
            std::vector<u8> dst = RandomBytes(random, (count + 7) / 8);
            std::vector<u8> expected = dst;
            for (u32 i = 0; i < count; ++i)
                SetBit(expected.data(), i, Bit(src.data(), offset + i));
            auto srcBlock = Exact(src);
            auto dstBlock = Exact(dst);
            CopyBitsOut(dstBlock.get(), srcBlock.get(), offset, count);
            EXPECT_EQ(std::vector<u8>(dstBlock.get(), dstBlock.get() + dst.size()), expected)
                << "out, offset " << offset << " count " << count;

            // In: dst bits offset..offset+count-1 <- src bits 0..count-1.
            const std::vector<u8> in = RandomBytes(random, (count + 7) / 8);
            std::vector<u8> target = RandomBytes(random, (offset + count + 7) / 8);
            std::vector<u8> wanted = target;
            for (u32 i = 0; i < count; ++i)
                SetBit(wanted.data(), offset + i, Bit(in.data(), i));
            auto inBlock = Exact(in);
            auto targetBlock = Exact(target);
            CopyBitsIn(targetBlock.get(), offset, inBlock.get(), count);
            EXPECT_EQ(std::vector<u8>(targetBlock.get(), targetBlock.get() + target.size()), wanted)
                << "in, offset " << offset << " count " << count;
        }
    }
}

TEST(BitVectorTest, SingleBitsAndFields)
{
    EXPECT_TRUE(TestBit32(0x80000000u, 31));
    EXPECT_FALSE(TestBit32(0x7FFFFFFFu, 31));
    EXPECT_FALSE(TestBit32(0xFFFFFFFFu, 32));
    const u8 bytes[2] = {0x00, 0x04};
    EXPECT_TRUE(TestBitInBytes(bytes, 10));
    EXPECT_FALSE(TestBitInBytes(bytes, 9));

    const struct
    {
        u32 width;
        u8 target;
        u32 dstShift;
        u32 value;
        u32 srcShift;
        u8 result;
    } cases[] = {
        {3, 0xFF, 2, 0x0, 0, 0xE3},  // three cleared bits from bit 2
        {3, 0x00, 2, 0x5, 0, 0x14},  // 101 at bit 2
        {4, 0x0F, 4, 0xAB0, 4, 0xBF}, // value shifted down first
        {2, 0x00, 0, 0xFF, 0, 0x03}, // masked to the width
        {8, 0x12, 0, 0x3456, 8, 0x34},
        {4, 0x00, 6, 0xF, 0, 0xC0},  // bits above bit 7 drop off
        {4, 0x5A, 0, 0xF, 32, 0x50}, // a shift of 32 reads zeros
    };
    for (const auto& c : cases)
    {
        u8 target = c.target;
        EXPECT_EQ(WriteBitField(c.width, &target, c.dstShift, c.value, c.srcShift), 8 - c.width);
        EXPECT_EQ(target, c.result) << "width " << c.width << " shift " << c.dstShift;
    }
}

TEST(BitVectorTest, GrowthAndShrinking)
{
    qCBitVector v;
    const u8 ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    v.Append(ones, 3);
    v.Append(ones, 7);
    EXPECT_EQ(v.GetBitCount(), 10u);
    EXPECT_EQ(v.GetCapacity(), 8u);

    // Doubling: 65 bits need 9 bytes.
    v.Append(ones, 55);
    EXPECT_EQ(v.GetCapacity(), 16u);
    v.Resize(8 * 70);
    EXPECT_EQ(v.GetCapacity(), 128u); // 16 doubles until it holds 70 bytes
    v.Resize(8 * 20);                // less than half: cut to the need
    EXPECT_EQ(v.GetCapacity(), 20u);
    v.Resize(8 * 12);                // not at least twice: kept
    EXPECT_EQ(v.GetCapacity(), 20u);
    v.Resize(3);                     // floor of 8 bytes
    EXPECT_EQ(v.GetCapacity(), 8u);
    EXPECT_EQ(v.GetBitCount(), 3u);

    v.Resize(0);
    EXPECT_EQ(v.GetData(), nullptr);
    EXPECT_EQ(v.GetCapacity(), 0u);
    EXPECT_EQ(v.GetBitCount(), 0u);
}

TEST(BitVectorTest, AppendAndReadBackBits)
{
    std::mt19937 random(3);
    qCBitVector v;
    std::vector<bool> model;
    for (u32 round = 0; round < 60; ++round)
    {
        const u32 count = random() % 23;
        const std::vector<u8> src = RandomBytes(random, 3);
        ASSERT_TRUE(v.Append(src.data(), count));
        for (u32 i = 0; i < count; ++i)
            model.push_back(Bit(src.data(), i));

        u8 back[3] = {};
        ASSERT_TRUE(v.ReadBack(back, count));
        for (u32 i = 0; i < count; ++i)
            ASSERT_EQ(Bit(back, i), model[model.size() - count + i]) << round;
        // Savers write whole bytes: nothing but zeros past the last bit.
        const u32 bits = v.GetBitCount();
        if (bits & 7)
        {
            ASSERT_EQ(v.GetData()[bits >> 3] >> (bits & 7), 0) << round;
        }
    }
    ASSERT_EQ(v.GetBitCount(), model.size());
    for (u32 i = 0; i < model.size(); ++i)
        ASSERT_EQ(v.Test(i), model[i]) << i;

    u8 part[2] = {};
    ASSERT_TRUE(v.Read(part, 5, 13));
    for (u32 i = 0; i < 13; ++i)
        EXPECT_EQ(Bit(part, i), model[5 + i]);
}

TEST(BitVectorTest, OutOfRangeReadsChangeNothing)
{
    qCBitVector v;
    const u8 src = 0xFF;
    v.Append(&src, 6);
    u8 dst = 0x42;
    EXPECT_FALSE(v.Read(&dst, 4, 3));
    EXPECT_FALSE(v.Read(&dst, 7, 0));
    EXPECT_FALSE(v.ReadBack(&dst, 7));
    EXPECT_FALSE(v.Read(&dst, 0xFFFFFFFFu, 2)); // first + count would wrap
    EXPECT_EQ(dst, 0x42);
    EXPECT_TRUE(v.Read(&dst, 6, 0));
    EXPECT_FALSE(v.Test(6));
    EXPECT_TRUE(v.Test(5));
}

TEST(BitVectorTest, AppendFromItsOwnBuffer)
{
    qCBitVector v;
    const u8 src[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    v.Append(src, 64); // capacity 8, full: the next append moves the buffer
    v.Append(v.GetData(), 64);
    ASSERT_EQ(v.GetBitCount(), 128u);
    u8 back[8] = {};
    v.ReadBack(back, 64);
    EXPECT_EQ(std::vector<u8>(back, back + 8), std::vector<u8>(src, src + 8));
}

TEST(BitVectorTest, CopyAssignAndMove)
{
    qCBitVector a;
    const u8 src[2] = {0x5A, 0x03};
    a.Append(src, 10);

    qCBitVector b(a);
    EXPECT_EQ(b.GetBitCount(), 10u);
    EXPECT_NE(b.GetData(), a.GetData());
    EXPECT_EQ(b.GetData()[0], 0x5A);
    EXPECT_EQ(b.GetData()[1] & 3, 3);

    // Assigning an empty vector frees the storage.
    b = qCBitVector();
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetCapacity(), 0u);

    const u8* data = a.GetData();
    qCBitVector c(std::move(a));
    EXPECT_EQ(c.GetData(), data);
    EXPECT_EQ(c.GetBitCount(), 10u);
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(a.GetBitCount(), 0u);

    b = std::move(c);
    EXPECT_EQ(b.GetData(), data);
    EXPECT_EQ(c.GetCapacity(), 0u);
    b = b; // self-assignment keeps the bits
    EXPECT_EQ(b.GetBitCount(), 10u);
}
