// Matrix.h: the AVX products. Only these two kernels are compiled for AVX (the target attribute);
// the callers choose them at run time, so the program still runs on processors without AVX.
#include "maths/Matrix.h"

#include <immintrin.h>

namespace
{
// Rows i and i+1 of a b from a's two rows in one register. The sums run in SetProduct's order, so
// the results match it bit for bit (AVX alone: no fused multiply-add).
[[gnu::target("avx")]] inline __m256 AvxRowPair(__m256 a, __m256 b0, __m256 b1, __m256 b2, __m256 b3)
{
    __m256 sum = _mm256_mul_ps(_mm256_permute_ps(a, 0x00), b0);
    sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_permute_ps(a, 0x55), b1));
    sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_permute_ps(a, 0xAA), b2));
    return _mm256_add_ps(sum, _mm256_mul_ps(_mm256_permute_ps(a, 0xFF), b3));
}
} // namespace

[[gnu::target("avx")]] void qMatrixDetail::ProductAvxShuffled(f32* out, const f32* a, const f32* b)
{
    const __m256 a01 = _mm256_loadu_ps(a);
    const __m256 a23 = _mm256_loadu_ps(a + 8);
    const __m256 b0 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b));
    const __m256 b1 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b + 4));
    const __m256 b2 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b + 8));
    const __m256 b3 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b + 12));
    const __m256 r01 = AvxRowPair(a01, b0, b1, b2, b3);
    const __m256 r23 = AvxRowPair(a23, b0, b1, b2, b3);
    _mm256_storeu_ps(out, r01);
    _mm256_storeu_ps(out + 8, r23);
}

namespace
{
// Element k of rows i (low lane) and i+1 (high lane), each broadcast across its lane. Two
// broadcast loads and a blend: a lane insert would queue every pair on the one shuffle port.
[[gnu::target("avx")]] inline __m256 AvxPairElement(const f32* a, u32 i, u32 k)
{
    return _mm256_blend_ps(_mm256_broadcast_ss(a + 4 * i + k), _mm256_broadcast_ss(a + 4 * (i + 1) + k), 0xF0);
}

} // namespace

[[gnu::target("avx")]] void qMatrixDetail::ProductAvxBroadcast(f32* out, const f32* a, const f32* b)
{
    // The sixteen broadcasts of a's elements keep the broadcast loads busy: b's rows come in two
    // plain loads, each lane copied across the register by a lane permute instead.
    const __m256 b01 = _mm256_loadu_ps(b);
    const __m256 b23 = _mm256_loadu_ps(b + 8);
    const __m256 b0 = _mm256_permute2f128_ps(b01, b01, 0x00);
    const __m256 b1 = _mm256_permute2f128_ps(b01, b01, 0x11);
    const __m256 b2 = _mm256_permute2f128_ps(b23, b23, 0x00);
    const __m256 b3 = _mm256_permute2f128_ps(b23, b23, 0x11);
    __m256 rows[2];
    for (u32 pair = 0; pair < 2; ++pair)
    {
        const u32 i = 2 * pair;
        __m256 sum = _mm256_mul_ps(AvxPairElement(a, i, 0), b0);
        sum = _mm256_add_ps(sum, _mm256_mul_ps(AvxPairElement(a, i, 1), b1));
        sum = _mm256_add_ps(sum, _mm256_mul_ps(AvxPairElement(a, i, 2), b2));
        rows[pair] = _mm256_add_ps(sum, _mm256_mul_ps(AvxPairElement(a, i, 3), b3));
    }
    // Stored only once both operands are read: the output may be either of them.
    _mm256_storeu_ps(out, rows[0]);
    _mm256_storeu_ps(out + 8, rows[1]);
}

namespace
{
// Checked once while the program starts; the compiler's check also asks whether the system saves
// the 256-bit registers. Before that (another unit's start-up code) the plain product runs.
bool DetectAvx()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}
} // namespace

const bool qMatrixDetail::gbAvxProducts = DetectAvx();

bool qCMatrix4::HasAvx()
{
    return qMatrixDetail::gbAvxProducts;
}
