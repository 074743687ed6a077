#include "render/HalveImage.h"
#include "render/Image.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
u32 Grey(u8 v)
{
    return u32(v) * 0x01010101u;
}

// The byte blend's scale: one byte step as a unit value.
constexpr f32 kUnit = 0.003921569f;

// Per channel: trunc(trunc(v) ...) as the byte blend does, for one channel value per pixel.
u8 Trunc(f32 v)
{
    return u8(v * 255.0f);
}
} // namespace

TEST(HalveImageTest, TwoByTwoIsTheTruncatedMeanOfEveryChannel)
{
    const u32 source[4] = {0x00102030u, 0x40506070u, 0x80900010u, 0xC0D0E0F1u};
    u32 out = 0xDEADBEEFu;
    HalveImage(source, 2, 2, &out);
    for (u32 c = 0; c < 4; ++c)
    {
        u32 sum = 0;
        for (u32 p : source)
            sum += (p >> (8 * c)) & 0xFF;
        const u32 got = (out >> (8 * c)) & 0xFF;
        // The float blend can land one below the exact mean, never above it.
        EXPECT_LE(got, sum / 4) << c;
        EXPECT_GE(got + 1, sum / 4) << c;
    }
}

TEST(HalveImageTest, UniformSourcesKeepTheirColourUpToOneOnCorrectedEdges)
{
    struct Case
    {
        u32 m_uWidth, m_uHeight;
    };
    for (const Case c : {Case{2, 2}, Case{4, 4}, Case{5, 4}, Case{4, 5}, Case{5, 5}, Case{7, 3}})
        for (u8 v : {u8(0), u8(77), u8(255)})
        {
            std::vector<u32> source(c.m_uWidth * c.m_uHeight, Grey(v));
            const u32 w = c.m_uWidth / 2, h = c.m_uHeight / 2;
            std::vector<u32> out(w * h, 0);
            HalveImage(source.data(), c.m_uWidth, c.m_uHeight, out.data());
            for (u32 y = 0; y < h; ++y)
                for (u32 x = 0; x < w; ++x)
                {
                    const bool edge = ((c.m_uWidth & 1) && x == w - 1) || ((c.m_uHeight & 1) && y == h - 1);
                    const u32 got = out[y * w + x] & 0xFF;
                    if (edge)
                        EXPECT_TRUE(got == v || got + 1 == v) << c.m_uWidth << "x" << c.m_uHeight << " " << x << "," << y;
                    else
                        EXPECT_EQ(out[y * w + x], Grey(v)) << c.m_uWidth << "x" << c.m_uHeight;
                }
        }
}

TEST(HalveImageTest, OddSizesBlendTheExtraColumnAndRowSixPixelsAlike)
{
    // 5 x 5 grey ramp: every edge pixel is 2/3 block mean + 1/6 of each further pixel, truncated
    // after each step; the corner takes the column step and then the row step.
    std::vector<u32> source(25);
    for (u32 i = 0; i < 25; ++i)
        source[i] = Grey(u8(i * 10));
    const auto v = [&](u32 x, u32 y) { return f32((y * 5 + x) * 10) * kUnit; };
    std::vector<u32> out(4, 0);
    HalveImage(source.data(), 5, 5, out.data());
    const f32 third = 1.0f / 3.0f;
    const auto block = [&](u32 x, u32 y)
    {
        return Trunc(((v(2 * x + 1, 2 * y + 1) * 0.5f + v(2 * x, 2 * y + 1) * 0.5f) * 0.5f +
                      (v(2 * x, 2 * y) * 0.5f + v(2 * x + 1, 2 * y) * 0.5f) * 0.5f));
    };
    const auto blend = [&](u8 d, f32 a, f32 b, bool column)
    {
        const f32 dv = d * kUnit;
        return column ? Trunc((b * third + dv * (1 - third)) * 0.5f + (dv * (1 - third) + a * third) * 0.5f)
                      : Trunc((b * 0.5f + a * 0.5f) * third + (dv * 0.5f + dv * 0.5f) * (1 - third));
    };
    const u8 d00 = block(0, 0);
    const u8 d10 = blend(block(1, 0), v(4, 0), v(4, 1), true);
    const u8 d01 = blend(block(0, 1), v(0, 4), v(1, 4), false);
    const u8 d11 = blend(blend(block(1, 1), v(4, 2), v(4, 3), true), v(2, 4), v(3, 4), false);
    EXPECT_EQ(out, (std::vector<u32>{Grey(d00), Grey(d10), Grey(d01), Grey(d11)}));
    // Roughly the mean of the six pixels each edge pixel stands for.
    EXPECT_NEAR(d10, (20 + 30 + 40 + 70 + 80 + 90) * 10 / 60.0, 1.5);
}

TEST(HalveImageTest, TooSmallOrMismatchedDestinationsAreLeftUntouched)
{
    const u32 source[3] = {Grey(10), Grey(20), Grey(30)};
    u32 guard = 0xABCDEF01u;
    HalveImage(source, 1, 3, &guard);
    HalveImage(source, 3, 1, &guard);
    HalveImage(source, 0, 0, &guard);
    EXPECT_EQ(guard, 0xABCDEF01u);

    qCImage src, dst;
    SetSize(src, 4, 4);
    SetSize(dst, 3, 2);
    std::fill_n(dst.GetPixels(), 3 * 2 * 4, u8(0x5A));
    HalveImage(src, dst);
    for (u32 i = 0; i < 3 * 2 * 4; ++i)
        ASSERT_EQ(dst.GetPixels()[i], 0x5A);
}
