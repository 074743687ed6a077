#include "maths/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
TEST(Noise, LatticeHashWrapsInUnsignedArithmetic)
{
    const u32 v0 = (0u - 771171059u) & 0x7FFFFFFFu;
    EXPECT_EQ(LatticeNoise(0), f32(1.0 - double(v0) / 1073741824.0));
    EXPECT_NEAR(LatticeNoise(0), -0.2818f, 1e-4f);
    // Extreme inputs overflow every product: the result stays in (-1, 1].
    for (i32 k : {1, -1, 57, 2147483647, -2147483647 - 1})
    {
        const f32 n = LatticeNoise(k);
        EXPECT_TRUE(n > -1.0f && n <= 1.0f) << k;
    }
    EXPECT_EQ(RawNoise1d(5), LatticeNoise(5));
    EXPECT_EQ(IntegerNoise(3), 0.5f * LatticeNoise(4) + LatticeNoise(2) + LatticeNoise(3));
    for (f32 x : {0.0f, 0.5f, 7.25f, -3.75f, 1e10f})
    {
        const f32 s = SmoothNoise1d(x);
        EXPECT_TRUE(s >= 0.0f && s <= 1.0f) << x;
    }
    // At an integer point the smooth noise is the integer noise scaled into [0, 1] by 0.2 and 0.5.
    EXPECT_FLOAT_EQ(SmoothNoise1d(3.0f), IntegerNoise(3) * 0.2f + 0.5f);
    // At integer points the interpolations give the lattice values themselves.
    EXPECT_EQ(InterpolatedNoise2d(3.0f, 4.0f), SmoothedNoise2d(3, 4));
    EXPECT_EQ(CosineInterpolate(2.0f, 4.0f, 0.5f), 3.0f);
}

TEST(Noise, SimplexNoiseIsZeroAtTheOriginAndBounded)
{
    EXPECT_EQ(SimplexNoise3d(0, 0, 0), 0.0f);
    EXPECT_EQ(SimplexGradient(0, 1, 2, 3), 3.0f);
    EXPECT_EQ(SimplexGradient(15, 1, 2, 3), -5.0f);
    EXPECT_EQ(SimplexGradient(12, 1, 2, 3), 3.0f);
    for (f32 x = -5.0f; x < 5.0f; x += 0.37f)
    {
        const f32 n = SimplexNoise3d(x, x * 0.5f, -x);
        EXPECT_TRUE(n >= -1.01f && n <= 1.01f) << x;
    }
    // Coordinates no lattice index holds saturate instead of overflowing (sanitizer-checked).
    (void)SimplexNoise3d(1e12f, -1e12f, NAN);
    (void)InterpolatedNoise2d(-1e20f, NAN);
}

TEST(Noise, ImagesAreReproducibleFromTheirSeed)
{
    std::vector<u32> a(16 * 8), b(16 * 8), c(16 * 8);
    FillNoiseImage(a.data(), 0.5f, 4, 16, 8, 1.0f, 0.5f, 0.25f, 42, 4.0f);
    EXPECT_EQ(gNoiseSeed2d, 42);
    FillNoiseImage(b.data(), 0.5f, 4, 16, 8, 1.0f, 0.5f, 0.25f, 42, 4.0f);
    FillNoiseImage(c.data(), 0.5f, 4, 16, 8, 1.0f, 0.5f, 0.25f, 43, 4.0f);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    u32 brightest = 0;
    for (u32 p : a)
    {
        EXPECT_EQ(p >> 24, 0xFFu);
        brightest = std::max(brightest, (p >> 16) & 0xFF);
        // Blue is a quarter of red, both scaled to the largest channel.
        EXPECT_LE(p & 0xFF, ((p >> 16) & 0xFF) / 4 + 1);
    }
    EXPECT_GE(brightest, 254u);
    // Negative colours are divided by their largest too: (-1, -1, -1) becomes white at the maximum.
    FillNoiseImage(b.data(), 0.5f, 4, 16, 8, -1.0f, -1.0f, -1.0f, 42, 4.0f);
    FillNoiseImage(c.data(), 0.5f, 4, 16, 8, 1.0f, 1.0f, 1.0f, 42, 4.0f);
    EXPECT_EQ(b, c);
    EXPECT_NE(std::find(b.begin(), b.end(), 0xFFFFFFFFu), b.end());
    // No octave: every sum is 0, the image is black rather than 0 / 0.
    FillNoiseImage(a.data(), 0.5f, 0, 16, 8, 1, 1, 1, 1, 4.0f);
    for (u32 p : a)
        EXPECT_EQ(p, 0xFF000000u);
    // Unnormalised: a zero sum gives 127 per unit colour; products past a byte wrap.
    FillNoiseImageUnnormalised(a.data(), 0.5f, 0, 16, 8, 1.0f, 2.0f, 0.0f, 1, 4.0f);
    EXPECT_EQ(a[0], 0xFF000000u | 127u << 16 | (255u & 0xFF) << 8);
    // (sum + 1) * colour * 127.5 in that order: with seed 214 the one pixel's sum + 1 is 1.19799709,
    // and colour 0.419 gives 63.9999962 (63), where (sum + 1) * 127.5 * colour would give 64.
    u32 pixel = 0;
    FillNoiseImageUnnormalised(&pixel, 0.5f, 1, 1, 1, 0.419f, 0.419f, 0.419f, 214, 1.0f);
    EXPECT_EQ(pixel, 0xFF3F3F3Fu);
}
} // namespace
