/*
 * Computes MD5 and SHA-256 digests of data that may arrive in pieces. For both, Init sets the
 * starting state, Update may be called any number of times, and Final pads the message and writes
 * the digest. Update compresses whole 64-byte blocks straight from the input and keeps a remainder
 * of at most 63 bytes in the context for the next call. MD5 reads and writes its words low byte
 * first, SHA-256 high byte first.
 */
#include "kernel/hashing/Digest.h"

#include <cstring>

namespace
{
// n must be 1 to 31: with 0 the other shift would be by 32, which is undefined for a 32-bit value.
// The same holds for Rotr.
constexpr u32 Rotl(u32 x, u32 n)
{
    return (x << n) | (x >> (32 - n));
}

constexpr u32 Rotr(u32 x, u32 n)
{
    return (x >> n) | (x << (32 - n));
}

// MD5 (RFC 1321)

constexpr u32 kMd5Sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// One row per round of 16 steps; the column is the step number modulo 4.
constexpr u32 kMd5Shift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Mixes one 64-byte block into state. Bytes are assembled by shifts, so block needs no alignment
// and the result does not depend on the machine's byte order.
void Md5Transform(u32 (&state)[4], const u8* block)
{
    u32 m[16];
    for (u32 i = 0; i < 16; ++i)
        m[i] = u32(block[i * 4]) | (u32(block[i * 4 + 1]) << 8) | (u32(block[i * 4 + 2]) << 16) |
               (u32(block[i * 4 + 3]) << 24);

    u32 a = state[0], b = state[1], c = state[2], d = state[3];
    for (u32 i = 0; i < 64; ++i)
    {
        // Each round has its own mixing function f and its own order g of visiting the 16 message
        // words. Step 16, for example, reads word (5 * 16 + 1) & 15 = 1, and step 32 reads word (3
        // * 32 + 5) & 15 = 5.
        const u32 round = i / 16;
        u32 f, g;
        switch (round)
        {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (d & b) | (~d & c);
            g = (5 * i + 1) & 15;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
            break;
        }
        // The four words rotate by one place. The old d is saved first, and a is replaced last
        // because the sum for the new b still needs its old value.
        const u32 t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + kMd5Sine[i] + m[g], kMd5Shift[round][i & 3]);
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// SHA-256 (FIPS 180-4)

constexpr u32 kSha256Round[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

void Sha256Transform(u32 (&state)[8], const u8* block)
{
    u32 w[64];
    for (u32 i = 0; i < 16; ++i)
        w[i] = (u32(block[i * 4]) << 24) | (u32(block[i * 4 + 1]) << 16) | (u32(block[i * 4 + 2]) << 8) |
               u32(block[i * 4 + 3]);
    // Expands the 16 message words to 64; each new word depends on words 2, 7, 15 and 16 places
    // back, so they must be filled in ascending order.
    for (u32 i = 16; i < 64; ++i)
    {
        const u32 s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const u32 s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    u32 a = state[0], b = state[1], c = state[2], d = state[3];
    u32 e = state[4], f = state[5], g = state[6], h = state[7];
    for (u32 i = 0; i < 64; ++i)
    {
        // t1 and t2 are both taken from the old words before any of them moves. The shifting then
        // runs from h up to a, so that each word is read before it is overwritten; e takes the old
        // d plus t1.
        const u32 t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kSha256Round[i] + w[i];
        const u32 t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}
} // namespace

void Md5Init(qSMd5Context& context)
{
    context.m_aState[0] = 0x67452301;
    context.m_aState[1] = 0xefcdab89;
    context.m_aState[2] = 0x98badcfe;
    context.m_aState[3] = 0x10325476;
    // The message length in bits, low word first. It also tells Md5Update how full the buffer is,
    // so there is no separate fill count.
    context.m_aBitCount[0] = 0;
    context.m_aBitCount[1] = 0;
}

void Md5Update(qSMd5Context& context, const void* data, u64 length)
{
    // Returning early keeps a null data pointer with length 0 away from memcpy.
    if (length == 0)
        return;
    const u8* bytes = static_cast<const u8*>(data);
    // Bytes waiting in the buffer, read before the count is advanced. After 70 bytes the count is
    // 560 bits, and 70 & 63 leaves 6.
    const u32 used = (context.m_aBitCount[0] >> 3) & 63;

    // The two halves are joined so that a carry reaches the high word; the count wraps modulo
    // 2^64.
    const u64 bits = (u64(context.m_aBitCount[1]) << 32 | context.m_aBitCount[0]) + (length << 3);
    context.m_aBitCount[0] = u32(bits);
    context.m_aBitCount[1] = u32(bits >> 32);

    // A partly filled block must be completed first, since its bytes precede the new ones in the
    // message.
    if (used)
    {
        const u64 room = 64 - used;
        if (length < room)
        {
            std::memcpy(context.m_aBuffer + used, bytes, length);
            return;
        }
        std::memcpy(context.m_aBuffer + used, bytes, room);
        Md5Transform(context.m_aState, context.m_aBuffer);
        bytes += room;
        length -= room;
    }
    for (; length >= 64; bytes += 64, length -= 64)
        Md5Transform(context.m_aState, bytes);
    if (length)
        std::memcpy(context.m_aBuffer, bytes, length);
}

// Ends the message and uses up the context: Md5Init must run before it hashes another one.
void Md5Final(qSMd5Context& context, u8 (&digest)[16])
{
    // The length is saved before padding, because the Md5Update calls below also advance the bit
    // count.
    u8 length[8];
    for (u32 i = 0; i < 8; ++i)
        length[i] = u8((i < 4 ? context.m_aBitCount[0] : context.m_aBitCount[1]) >> (8 * (i & 3)));

    static constexpr u8 kPadding[64] = {0x80};
    const u32 used = (context.m_aBitCount[0] >> 3) & 63;
    // Pads with 0x80 and zeros up to 56 bytes modulo 64, so that the 8 length bytes complete a
    // block. With 3 bytes used it adds 53; with 60 used it adds 60 and spills into a second block.
    // At least one byte is added in every case.
    Md5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
    Md5Update(context, length, 8);

    for (u32 i = 0; i < 16; ++i)
        digest[i] = u8(context.m_aState[i / 4] >> (8 * (i & 3)));
    context.m_aState[0] = 0;
    context.m_aState[1] = 0;
}

// Finalises the context as well, so it can be called once per message; out receives 32 lowercase
// digits and a terminating zero.
void Md5Hex(qSMd5Context& context, char (&out)[33])
{
    static constexpr char kDigits[] = "0123456789abcdef";
    u8 digest[16];
    Md5Final(context, digest);
    for (u32 i = 0; i < 16; ++i)
    {
        out[i * 2] = kDigits[digest[i] >> 4];
        out[i * 2 + 1] = kDigits[digest[i] & 15];
    }
    out[32] = 0;
}

void AssignMd5Of(qCTString<qChar>& out, const qCTStringRef<qChar>& text)
{
    qSMd5Context context;
    Md5Init(context);
    Md5Update(context, text.GetData(), text.GetLength());
    char hex[33];
    Md5Hex(context, hex);
    // The length 32 leaves the terminating zero out of the assigned text.
    out.Assign(qCTStringRef<qChar>(hex, 32));
}

void Sha256Init(qSSha256Context& context)
{
    static constexpr u32 kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // m_uBuffered counts the bytes waiting in the buffer, 0 to 63 between calls; m_uProcessed
    // counts the bytes already compressed. Their sum is the message length.
    context.m_uBuffered = 0;
    context.m_uProcessed = 0;
    std::memcpy(context.m_aState, kInitial, sizeof(kInitial));
}

void Sha256Update(qSSha256Context& context, const void* data, u64 length)
{
    if (length == 0)
        return;
    const u8* bytes = static_cast<const u8*>(data);
    // Tops up a waiting block before input is compressed directly; if the new bytes do not fill
    // it, they are only stored.
    if (context.m_uBuffered)
    {
        const u64 room = 64 - context.m_uBuffered;
        if (length < room)
        {
            std::memcpy(context.m_aBuffer + context.m_uBuffered, bytes, length);
            context.m_uBuffered += u32(length);
            return;
        }
        std::memcpy(context.m_aBuffer + context.m_uBuffered, bytes, room);
        Sha256Transform(context.m_aState, context.m_aBuffer);
        context.m_uProcessed += 64;
        context.m_uBuffered = 0;
        bytes += room;
        length -= room;
    }
    for (; length >= 64; bytes += 64, length -= 64)
    {
        Sha256Transform(context.m_aState, bytes);
        context.m_uProcessed += 64;
    }
    if (length)
    {
        std::memcpy(context.m_aBuffer, bytes, length);
        context.m_uBuffered = u32(length);
    }
}

void Sha256Final(qSSha256Context& context, u8 (&digest)[32])
{
    // Unlike the MD5 version, the padding is written straight into the buffer, so neither count
    // changes and the length needs no saving beforehand.
    const u64 bits = (context.m_uProcessed + context.m_uBuffered) << 3;
    const u32 used = context.m_uBuffered;
    // One block when the length still fits behind the 0x80, else two (the 128-byte buffer).
    const u32 blocks = used < 56 ? 1 : 2;
    u8* const buffer = context.m_aBuffer;
    buffer[used] = 0x80;
    // With 55 bytes used, 8 zeros fill the block and the length then replaces them; with 56 used,
    // 71 zeros reach the end of the second block.
    std::memset(buffer + used + 1, 0, blocks * 64 - used - 1);
    // Written backwards from the last byte, which stores the bit length high byte first.
    for (u32 i = 0; i < 8; ++i)
        buffer[blocks * 64 - 1 - i] = u8(bits >> (8 * i));
    for (u32 b = 0; b < blocks; ++b)
        Sha256Transform(context.m_aState, buffer + b * 64);

    for (u32 i = 0; i < 32; ++i)
        digest[i] = u8(context.m_aState[i / 4] >> (24 - 8 * (i & 3)));
}

// One-shot form for data held in one piece; data may be null when length is 0.
void Sha256(const void* data, u64 length, u8 (&digest)[32])
{
    qSSha256Context context;
    Sha256Init(context);
    Sha256Update(context, data, length);
    Sha256Final(context, digest);
}
