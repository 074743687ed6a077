/*
 * Converts bytes to and from text, three bytes to four base64 characters or one byte to two
 * letters, and XORs buffers in place. Base64 decoding uses a reverse table built at compile time
 * from the encoding alphabet. The routines keep no state and allocate nothing, so the caller sizes
 * each output buffer beforehand.
 */
#include "kernel/hashing/Base64.h"

namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr u8 kInvalid = 0xFF;

struct DecodeTable
{
    u8 m_aValue[256];
    constexpr DecodeTable() : m_aValue()
    {
        for (u32 i = 0; i < 256; ++i)
            m_aValue[i] = kInvalid;
        // Stops at 64 so that the alphabet's terminating zero stays invalid, as does "=".
        for (u32 i = 0; i < 64; ++i)
            m_aValue[u8(kAlphabet[i])] = u8(i);
    }
};
constexpr DecodeTable kDecode;
} // namespace

u64 Base64EncodedLength(u64 n)
{
    return n / 3 * 4 + (n % 3 ? 4 : 0);
}

void Base64Encode(const u8* data, u64 n, char* out, u64& outLength)
{
    u64 o = 0;
    u64 i = 0;
    for (; i + 3 <= n; i += 3)
    {
        // "Man" packs to 0x4D616E, whose 6-bit groups 19, 22, 5, 46 give "TWFu".
        const u32 v = (u32(data[i]) << 16) | (u32(data[i + 1]) << 8) | data[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    const u64 rest = n - i;
    if (rest)
    {
        // Missing bytes count as zero bits: "M" alone gives "TQ==".
        const u32 v = (u32(data[i]) << 16) | (rest > 1 ? u32(data[i + 1]) << 8 : 0);
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = rest > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    outLength = o;
}

u64 Base64DecodedLength(const char* text, u64 length)
{
    if (length < 4)
        return 0;
    u64 n = length / 4 * 3;
    if (text[length - 1] == '=')
    {
        --n;
        if (text[length - 2] == '=')
            --n;
    }
    return n;
}

bool Base64Decode(const char* text, u64 length, u8* out, u64& outLength)
{
    outLength = 0;
    if (length % 4 != 0)
        return false;
    if (length == 0)
        return true;
    // At most two "=" count as padding; a third falls inside the checked range and is rejected.
    // Checking everything first keeps out untouched on failure.
    const u64 padding = text[length - 1] != '=' ? 0 : text[length - 2] != '=' ? 1 : 2;
    for (u64 i = 0; i < length - padding; ++i)
        if (kDecode.m_aValue[u8(text[i])] == kInvalid)
            return false;

    const u64 total = Base64DecodedLength(text, length);
    u64 o = 0;
    for (u64 i = 0; i < length; i += 4)
    {
        u32 v = 0;
        for (u32 k = 0; k < 4; ++k)
        {
            const u8 d = kDecode.m_aValue[u8(text[i + k])];
            v = (v << 6) | (d == kInvalid ? 0 : d); // only the padding is outside the alphabet here
        }
        // total cuts off the padding's bytes: "TWE=" unpacks to 0x4D6100 but writes only 4D 61.
        for (u32 k = 0; k < 3 && o < total; ++k)
            out[o++] = u8(v >> (16 - 8 * k));
    }
    outLength = o;
    return true;
}

u64 EncodeNibbleLetters(const char* s, char* out)
{
    u64 o = 0;
    for (; *s; ++s)
    {
        const u8 b = u8(*s);
        out[o++] = char('a' + (b & 15));
        out[o++] = char('a' + (b >> 4));
    }
    return o;
}

u64 DecodeNibbleLetters(const char* pairs, char* out)
{
    u64 o = 0;
    // pairs[0] is tested first, so nothing past the terminator is read. "be" gives 0x41.
    for (; pairs[0] && pairs[1]; pairs += 2)
        out[o++] = char(u8((u8(pairs[1]) - 'a') * 16) | u8(u8(pairs[0]) - 'a'));
    return o;
}

u32 XorScramble(u8* buffer, u32 count, u32 key)
{
    for (u32 i = 0; i < count; ++i)
        buffer[i] ^= u8(key + i);
    return count;
}
