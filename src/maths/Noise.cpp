/*
 * Generates two unrelated kinds of noise: one hashes integers arithmetically, the other sums
 * gradient contributions picked through a permutation table. For images, hashed lattice values are
 * smoothed over their neighbours, interpolated between lattice points, summed over octaves and
 * packed into pixels. The seeds are shared globals read at every lattice lookup, so an image fill
 * also changes what later direct calls to the 2D functions return. The simplex noise uses neither
 * seed.
 */
#include "maths/Noise.h"

#include "kernel/containers/Vector.h"
#include "maths/Scalar.h"

#include <cmath>

i32 gNoiseSeed2d = 0;
i32 gNoiseSeed1d = 0;

namespace
{
constexpr u8 kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// Sums of signed lattice indices wrap like the hash itself.
i32 Wrap(i32 a, i32 b)
{
    // Signed overflow is undefined in C++, so the sum is made in u32: 2147483647 + 1 becomes
    // -2147483648.
    return i32(u32(a) + u32(b));
}

// Float to int by truncation; values no i32 holds saturate and NaN gives 0.
i32 Truncate(f32 v)
{
    if (!(v == v))
        return 0;
    // The literal rounds to 2147483648 as a float, so the test catches exactly the values from
    // 2^31 up, whose conversion to i32 would be undefined.
    if (v >= 2147483647.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return i32(-2147483647 - 1);
    return i32(v);
}

// A channel byte: the truncated value wrapped to 8 bits (non-finite values give 0).
u32 ChannelByte(f32 v)
{
    // The limit lies just under 2^63, which keeps the conversion to i64 defined.
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18f)
        return 0;
    // Wraps instead of clamping: 300 gives 44 and -1 gives 255.
    return u32(u64(i64(v)) & 0xFFu);
}

u32 Perm(i32 index)
{
    // The mask keeps negative indices inside the table (-1 reads entry 255) and makes the simplex
    // lattice repeat every 256 cells along each axis.
    return kPermutation[u32(index) & 255u];
}

f32 Corner(f32 x, f32 y, f32 z, u32 hash)
{
    // A corner's influence ends at squared distance 0.6. The fourth power of q lets both value and
    // slope fade to zero there, so no seam shows where a corner drops out.
    const f32 q = 0.6f - x * x - y * y - z * z;
    if (q < 0.0f)
        return 0.0f;
    const f32 q2 = q * q;
    return q2 * q2 * SimplexGradient(i32(hash), x, y, z);
}

f32 OctaveSum(u32 x, u32 y, f32 persistence, u32 octaves, f32 scale)
{
    f32 sum = 0.0f;
    for (u32 k = 0; k < octaves; ++k)
    {
        // Each octave doubles the frequency, and the clamp at 2^126 keeps it a finite float. With
        // persistence 0.5 the weights run 1, 0.5, 0.25; a larger scale stretches the pattern. No
        // octaves give 0.
        const f32 frequency = std::ldexp(1.0f, i32(k < 126 ? k : 126));
        sum += InterpolatedNoise2d(f32(x) * frequency / scale, f32(y) * frequency / scale) *
               std::pow(persistence, f32(k));
    }
    return sum;
}

u32 Pixel(u32 r, u32 g, u32 b)
{
    // Alpha is opaque. Each channel must already be below 256 or it would spill into its
    // neighbour; ChannelByte sees to that.
    return 0xFF000000u | r << 16 | g << 8 | b;
}
} // namespace

f32 LatticeNoise(i32 k)
{
    const u32 n = u32(k);
    const u32 m = n ^ (n << 13);
    // Unsigned multiplication makes the overflow well defined, and the mask leaves 31 bits.
    // Dividing by 2^30 and subtracting from 1 then maps v = 0 to 1 and v = 2^30 to 0.
    const u32 v = (m * (m * m * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    return f32(1.0 - double(v) * (1.0 / 1073741824.0));
}

f32 RawNoise1d(i32 x)
{
    return LatticeNoise(Wrap(x, gNoiseSeed1d));
}

f32 IntegerNoise(i32 x)
{
    const i32 n = Wrap(x, gNoiseSeed1d);
    return 0.5f * LatticeNoise(Wrap(n, 1)) + LatticeNoise(Wrap(n, -1)) + LatticeNoise(n);
}

f32 SmoothNoise1d(f32 x)
{
    const i32 n = Truncate(x);
    // The cosine turns the fraction into a weight that is flat at both ends: 0 at the lattice
    // point, 0.5 halfway and 1 at the next, so the curve has no kinks there.
    const f32 f = (1.0f - std::cos((x - f32(n)) * kPi)) / 2.0f;
    // IntegerNoise stays within 2.5 of zero, so the factor 0.2 brings it within 0.5 before the
    // shift.
    return ((1.0f - f) * IntegerNoise(n) + f * IntegerNoise(Wrap(n, 1))) * 0.2f + 0.5f;
}

f32 RawNoise2d(i32 x, i32 y)
{
    return LatticeNoise(i32(u32(x) + 57u * u32(y) + u32(gNoiseSeed2d)));
}

f32 SmoothedNoise2d(i32 x, i32 y)
{
    // One step in y moves the index by 57, so the offsets below reach neighbours directly: 1 and
    // 57 for the sides, 56 and 58 for the diagonals. It also means that (57, 0) and (0, 1) share a
    // value.
    const i32 n = i32(u32(x) + 57u * u32(y) + u32(gNoiseSeed2d));
    // Four corners at 1/16, four sides at 1/8 and the centre at 1/4 add up to 1, so smoothing does
    // not widen the range.
    const f32 corners = (LatticeNoise(Wrap(n, -56)) + LatticeNoise(Wrap(n, -58)) + LatticeNoise(Wrap(n, 56)) +
                         LatticeNoise(Wrap(n, 58))) /
                        16.0f;
    const f32 sides =
        (LatticeNoise(Wrap(n, 1)) + LatticeNoise(Wrap(n, -1)) + LatticeNoise(Wrap(n, -57)) + LatticeNoise(Wrap(n, 57))) /
        8.0f;
    return corners + sides + LatticeNoise(n) / 4.0f;
}

f32 InterpolatedNoise2d(f32 x, f32 y)
{
    // Blends four smoothed lattice points, first along x and then along y. Each takes nine hashes,
    // so one sample costs 36.
    const i32 ix = Truncate(x), iy = Truncate(y);
    const f32 fx = (1.0f - std::cos((x - f32(ix)) * kPi)) / 2.0f;
    const f32 fy = (1.0f - std::cos((y - f32(iy)) * kPi)) / 2.0f;
    const i32 ix1 = Wrap(ix, 1), iy1 = Wrap(iy, 1);
    const f32 a = (1.0f - fx) * SmoothedNoise2d(ix, iy) + fx * SmoothedNoise2d(ix1, iy);
    const f32 b = (1.0f - fx) * SmoothedNoise2d(ix, iy1) + fx * SmoothedNoise2d(ix1, iy1);
    return (1.0f - fy) * a + fy * b;
}

f32 CosineInterpolate(f32 a, f32 b, f32 t)
{
    const f32 f = (1.0f - std::cos(t * kPi)) / 2.0f;
    return (1.0f - f) * a + f * b;
}

f32 SimplexGradient(i32 hash, f32 x, f32 y, f32 z)
{
    // The low four bits choose two coordinates and their signs, which stands for a dot product
    // with a gradient along a cube edge. Hash 6 gives x - z.
    const i32 h = hash & 15;
    const f32 u = h < 8 ? x : y;
    const f32 v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

f32 SimplexNoise3d(f32 x, f32 y, f32 z)
{
    // Skewing by a third of the coordinate sum turns the tetrahedral grid into unit cubes, so
    // floor finds the cell; t, a sixth of the cell's index sum, undoes the skew for its origin.
    const f32 s = (x + y + z) * 0.33333334f;
    const i32 i = Truncate(std::floor(x + s)), j = Truncate(std::floor(y + s)), k = Truncate(std::floor(z + s));
    const f32 t = f32(Wrap(Wrap(i, j), k)) * 0.16666667f;
    const f32 x0 = x - (f32(i) - t), y0 = y - (f32(j) - t), z0 = z - (f32(k) - t);
    i32 i1, j1, k1, i2, j2, k2;
    // The order of the offsets tells which of the cube's six tetrahedra holds the point. The path
    // steps along the largest offset first, then the second: x0 >= y0 >= z0 goes through (1, 0, 0)
    // and (1, 1, 0).
    if (x0 >= y0)
    {
        if (y0 >= z0)
        {
            i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
        }
        else if (x0 >= z0)
        {
            i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 0, k2 = 1;
        }
        else
        {
            i1 = 0, j1 = 0, k1 = 1, i2 = 1, j2 = 0, k2 = 1;
        }
    }
    else
    {
        if (y0 < z0)
        {
            i1 = 0, j1 = 0, k1 = 1, i2 = 0, j2 = 1, k2 = 1;
        }
        else if (x0 < z0)
        {
            i1 = 0, j1 = 1, k1 = 0, i2 = 0, j2 = 1, k2 = 1;
        }
        else
        {
            i1 = 0, j1 = 1, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
        }
    }
    // Every unit step in the skewed grid shifts all three coordinates back by a sixth, hence 1/6,
    // 2/6 and 3/6 for the second, third and last corners.
    const f32 x1 = x0 - f32(i1) + 0.16666667f, y1 = y0 - f32(j1) + 0.16666667f, z1 = z0 - f32(k1) + 0.16666667f;
    const f32 x2 = x0 - f32(i2) + 0.33333334f, y2 = y0 - f32(j2) + 0.33333334f, z2 = z0 - f32(k2) + 0.33333334f;
    const f32 x3 = x0 - 1.0f + 0.5f, y3 = y0 - 1.0f + 0.5f, z3 = z0 - 1.0f + 0.5f;
    // The hash depends only on a corner's lattice position, so neighbouring cells agree on the
    // corners they share and the noise stays continuous.
    auto hash = [&](i32 a, i32 b, i32 c) {
        return Perm(Wrap(Wrap(i, a), i32(Perm(Wrap(Wrap(j, b), i32(Perm(Wrap(k, c))))))));
    };
    const f32 n = Corner(x0, y0, z0, hash(0, 0, 0)) + Corner(x1, y1, z1, hash(i1, j1, k1)) +
                  Corner(x2, y2, z2, hash(i2, j2, k2)) + Corner(x3, y3, z3, hash(1, 1, 1));
    return 32.0f * n;
}

void FillNoiseImage(u32* pixels, f32 persistence, u32 octaves, u32 width, u32 height, f32 red, f32 green, f32 blue,
                    i32 seed, f32 scale)
{
    // Set before the early return, so a call that writes no pixels still changes the seed.
    gNoiseSeed2d = seed;
    const u64 count = u64(width) * height;
    if (!pixels || count == 0)
        return;
    qCTVector<f32> sums;
    sums.Resize(u32(count));
    // Starting both at 0 keeps 0 in the range: sums between 0.2 and 0.7 normalise to about 0.29 up
    // to 1, not 0 up to 1.
    f32 lowest = 0.0f, highest = 0.0f;
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
        {
            const f32 sum = OctaveSum(x, y, persistence, octaves, scale);
            sums[y * width + x] = sum;
            if (sum < lowest)
                lowest = sum;
            if (sum > highest)
                highest = sum;
        }
    const f32 largest = std::fmax(red, std::fmax(green, blue));
    // Negative colours divide too (all -1 gives full white); only a zero largest would give 0 / 0.
    if (largest != 0.0f)
    {
        red /= largest;
        green /= largest;
        blue /= largest;
    }
    const f32 range = highest - lowest;
    for (u64 i = 0; i < count; ++i)
    {
        // A flat image has no range to normalise by: it stays at the bottom.
        const f32 u = range > 0.0f ? (sums[u32(i)] - lowest) / range : 0.0f;
        pixels[i] = Pixel(ChannelByte(u * red * 255.0f), ChannelByte(u * green * 255.0f),
                          ChannelByte(u * blue * 255.0f));
    }
}

void FillNoiseImageUnnormalised(u32* pixels, f32 persistence, u32 octaves, u32 width, u32 height, f32 red, f32 green,
                                f32 blue, i32 seed, f32 scale)
{
    // No buffer of sums is needed here, since each pixel depends on its own sum alone.
    gNoiseSeed2d = seed;
    if (!pixels)
        return;
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
        {
            // (sum + 1) * colour * 127.5 in that order: another order truncates some bytes one lower.
            const f32 v = OctaveSum(x, y, persistence, octaves, scale) + 1.0f;
            // A sum of 1.5 with colour 1 gives 318, which wraps to 62, so sums above 1 turn dark
            // instead of saturating.
            pixels[u64(y) * width + x] = Pixel(ChannelByte(v * red * 127.5f), ChannelByte(v * green * 127.5f),
                                               ChannelByte(v * blue * 127.5f));
        }
}
