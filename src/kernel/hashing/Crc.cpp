#include "kernel/hashing/Crc.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "the sliced CRC loops read little-endian words");

namespace
{
constexpr u32 kCrc32Poly = 0x04C11DB7u;
constexpr u32 kCrc32PolyReflected = 0xEDB88320u;
constexpr u64 kCrc64PolyReflected = 0x95AC9329AC4BC9B5ull;

// Entry i of a reflected (LSB-first) byte table of poly, for the 32- and 64-bit CRCs.
template <class T>
constexpr T ReflectedByteEntry(u32 i, T poly)
{
    T c = i;
    for (int b = 0; b < 8; ++b)
        c = (c & 1) ? (c >> 1) ^ poly : c >> 1;
    return c;
}

// Eight tables for slicing-by-8: slice 0 is the standard byte table, slice k advances a byte
// that lies k positions further from the end of the block.
struct SCrc32Slices
{
    u32 t[8][256];
};

constexpr void FillSlices(SCrc32Slices& s)
{
    for (u32 k = 1; k < 8; ++k)
        for (u32 i = 0; i < 256; ++i)
            s.t[k][i] = (s.t[k - 1][i] >> 8) ^ s.t[0][s.t[k - 1][i] & 0xFF];
}

constexpr SCrc32Slices MakeReflectedSlices()
{
    SCrc32Slices s{};
    for (u32 i = 0; i < 256; ++i)
        s.t[0][i] = ReflectedByteEntry(i, kCrc32PolyReflected);
    FillSlices(s);
    return s;
}

constexpr SCrc32Slices kStaticSlices = MakeReflectedSlices();

// The runtime table is built from the MSB-first CRC of each bit-reversed byte, reversed back;
// it equals the reflected table.
SCrc32Slices MakeRuntimeSlices()
{
    SCrc32Slices s{};
    for (u32 i = 0; i < 256; ++i)
    {
        u32 c = ReverseBits(i, 8) << 24;
        for (int b = 0; b < 8; ++b)
            c = (c & 0x80000000u) ? (c << 1) ^ kCrc32Poly : c << 1;
        s.t[0][i] = ReverseBits(c, 32);
    }
    FillSlices(s);
    return s;
}

// Built on first use; the function-local static makes the "built" flag safe across threads.
const SCrc32Slices& RuntimeSlices()
{
    static const SCrc32Slices s_Slices = MakeRuntimeSlices();
    return s_Slices;
}

inline u32 Load32(const u8* p)
{
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

u32 Crc32Sliced(const SCrc32Slices& s, u32 c, const u8* p, u64 n)
{
    while (n >= 8)
    {
        const u32 lo = Load32(p) ^ c;
        const u32 hi = Load32(p + 4);
        c = s.t[7][lo & 0xFF] ^ s.t[6][(lo >> 8) & 0xFF] ^ s.t[5][(lo >> 16) & 0xFF] ^ s.t[4][lo >> 24] ^
            s.t[3][hi & 0xFF] ^ s.t[2][(hi >> 8) & 0xFF] ^ s.t[1][(hi >> 16) & 0xFF] ^ s.t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n--)
        c = s.t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c;
}

#if defined(__x86_64__)
// Carry-less multiplication folding (four 128-bit lanes, then one, then a Barrett reduction) for
// the reflected polynomial. The constants are powers of x modulo the polynomial, bit-reflected:
// x^(4*128+32), x^(4*128-32) for the 512-bit folds, x^(128+32), x^(128-32) for the 128-bit folds,
// x^64 for 64 -> 32 bits, then the polynomial and its Barrett quotient. Consumes whole 16-byte
// blocks of at least 64 bytes; the caller finishes the tail with the tables.
__attribute__((target("pclmul,sse2"))) inline __m128i ClmulLoad(const u8* q)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

__attribute__((target("pclmul,sse2"))) inline __m128i ClmulFold(__m128i x, __m128i k, __m128i data)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), data);
}

__attribute__((target("pclmul,sse2"))) u32 Crc32Folded(u32 c, const u8*& p, u64& n)
{
    const __m128i k1k2 = _mm_set_epi64x(0x1C6E41596ll, 0x154442BD4ll);
    const __m128i k3k4 = _mm_set_epi64x(0x0CCAA009Ell, 0x1751997D0ll);
    const __m128i k5 = _mm_set_epi64x(0, 0x163CD6124ll);
    const __m128i poly = _mm_set_epi64x(0x1F7011641ll, 0x1DB710641ll);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    __m128i x1 = _mm_xor_si128(ClmulLoad(p), _mm_cvtsi32_si128(int(c)));
    __m128i x2 = ClmulLoad(p + 16);
    __m128i x3 = ClmulLoad(p + 32);
    __m128i x4 = ClmulLoad(p + 48);
    p += 64;
    n -= 64;
    while (n >= 64)
    {
        x1 = ClmulFold(x1, k1k2, ClmulLoad(p));
        x2 = ClmulFold(x2, k1k2, ClmulLoad(p + 16));
        x3 = ClmulFold(x3, k1k2, ClmulLoad(p + 32));
        x4 = ClmulFold(x4, k1k2, ClmulLoad(p + 48));
        p += 64;
        n -= 64;
    }
    x1 = ClmulFold(x1, k3k4, x2);
    x1 = ClmulFold(x1, k3k4, x3);
    x1 = ClmulFold(x1, k3k4, x4);
    while (n >= 16)
    {
        x1 = ClmulFold(x1, k3k4, ClmulLoad(p));
        p += 16;
        n -= 16;
    }
    // 128 -> 64 bits.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    // 64 -> 32 bits.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00));
    // Barrett reduction.
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return u32(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

bool HasCarrylessMultiply()
{
    static const bool s_bHas = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") != 0;
    }();
    return s_bHas;
}
#endif

u32 Crc32Update(const SCrc32Slices& s, u32 c, const u8* p, u64 n)
{
#if defined(__x86_64__)
    if (n >= 64 && HasCarrylessMultiply())
        c = Crc32Folded(c, p, n);
#endif
    return Crc32Sliced(s, c, p, n);
}

struct SCrc64Table
{
    u64 t[256];
};

constexpr SCrc64Table MakeCrc64Table()
{
    SCrc64Table tab{};
    for (u32 i = 0; i < 256; ++i)
        tab.t[i] = ReflectedByteEntry(i, kCrc64PolyReflected);
    return tab;
}

constexpr SCrc64Table kCrc64Table = MakeCrc64Table();
} // namespace

void BuildCrcTable()
{
    (void)RuntimeSlices();
}

const u32* GetCrc32Table()
{
    return RuntimeSlices().t[0];
}

const u32* GetCrc32StaticTable()
{
    return kStaticSlices.t[0];
}

u32 Crc32(const void* data, u32 length)
{
    if (length == 0)
        return 0;
    return ~Crc32Update(RuntimeSlices(), 0xFFFFFFFFu, static_cast<const u8*>(data), length);
}

u32 Crc32Static(const void* data, u64 length)
{
    if (length == 0)
        return 0;
    return ~Crc32Update(kStaticSlices, 0xFFFFFFFFu, static_cast<const u8*>(data), length);
}

u64 Crc64(const void* data, u64 length)
{
    const u8* p = static_cast<const u8*>(data);
    u64 c = 0;
    for (u64 i = 0; i < length; ++i)
        c = kCrc64Table.t[(p[i] ^ c) & 0xFF] ^ (c >> 8);
    return c;
}

u32 ReverseBits(u32 value, u32 count)
{
    if (count == 0)
        return 0;
    if (count > 32)
        count = 32;
    u32 r = 0;
    for (u32 i = 0; i < count; ++i)
        r |= ((value >> i) & 1u) << (count - 1 - i);
    return r;
}

u32 HashTimes33(const char* text)
{
    u32 h = 0;
    if (!text)
        return 0;
    for (; *text; ++text)
        h = h * 33u + static_cast<u32>(static_cast<i32>(static_cast<signed char>(*text)));
    return h;
}
