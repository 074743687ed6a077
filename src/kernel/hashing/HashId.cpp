#include "kernel/hashing/HashId.h"

#include "kernel/text/AsciiCase.h"
#include "kernel/hashing/Crc.h"

u32 FoldHashId(u32 seed, u32 value)
{
    u8 bytes[8];
    for (int k = 0; k < 4; ++k)
    {
        bytes[2 * k] = u8(seed >> (8 * k));
        bytes[2 * k + 1] = u8(value >> (8 * k));
    }
    return Crc32(bytes, 8);
}

u32 MakeHashId(const qCTStringRef<qChar>& name, u32 flags)
{
    const u32 n = name.GetLength();
    const u8* p = reinterpret_cast<const u8*>(name.GetData());
    if (n == 0 || p[0] == 0)
        return 0;
    if (!(flags & HashId_LowerCase))
        return FoldHashId(0, Crc32(p, n));

    // Byte by byte rather than through a copy buffer, so names of any length hash whole.
    const u32* table = GetCrc32Table();
    u32 c = 0xFFFFFFFFu;
    for (u32 i = 0; i < n; ++i)
        c = table[(c ^ ToLowerAscii(p[i])) & 0xFF] ^ (c >> 8);
    return FoldHashId(0, ~c);
}

u32 MakeHashIdFromString(const qCTString<qChar>& name)
{
    return MakeHashId(name, 0);
}

void HashAccumulateBytes(u32& h, const void* data, u32 n)
{
    h = FoldHashId(h, Crc32(data, n));
}

void HashAccumulateString(u32& h, const qCTStringRef<qChar>& text)
{
    if (!text.IsEmpty())
        h = FoldHashId(h, Crc32(text.GetData(), text.GetLength()));
}

void HashAccumulateValue(u32& h, u32 value)
{
    h = FoldHashId(h, value);
}
