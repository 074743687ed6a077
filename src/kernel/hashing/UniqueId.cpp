#include "kernel/hashing/UniqueId.h"

#include "platform/SecureRandom.h"

#include <cstdio>
#include <cstring>

namespace
{
// Wide text is read through its ASCII units; any other unit ends the text for the scanner.
void NarrowForScan(const qCharW* text, qCTString<qChar>& out)
{
    for (; text && *text; ++text)
        out.AppendChar(*text < 128 ? qChar(*text) : qChar(0x7F));
}
} // namespace

bool qCUniqueId::Generate()
{
    u8 bytes[16];
    if (!FillSecureRandom(bytes, sizeof(bytes)))
    {
        Clear();
        return false;
    }
    // Version 4 in the high nibble of Data3, variant 10 in the top bits of the first Data4 byte.
    bytes[7] = u8((bytes[7] & 0x0F) | 0x40);
    bytes[8] = u8((bytes[8] & 0x3F) | 0x80);
    std::memcpy(this, bytes, sizeof(bytes));
    return true;
}

template <class C>
void qCUniqueId::ToString(qCTString<C>& out, bool guidForm) const
{
    if (!guidForm)
    {
        const u32 words[4] = {m_u32Val1, m_u32Val2, m_u32Val3, m_u32Val4};
        for (u32 i = 0; i < 4; ++i)
        {
            if (i)
                out.AppendChar(C('-'));
            AppendHex32(words[i], out);
        }
        return;
    }
    AppendHex32(GetData1(), out);
    out.AppendChar(C('-'));
    AppendHex16(GetData2(), out);
    out.AppendChar(C('-'));
    AppendHex16(GetData3(), out);
    out.AppendChar(C('-'));
    AppendHex8(GetData4(0), out);
    AppendHex8(GetData4(1), out);
    out.AppendChar(C('-'));
    for (u32 i = 2; i < 8; ++i)
        AppendHex8(GetData4(i), out);
}

qCTStringRef<qChar> qCUniqueId::GetGuidFormat()
{
    return "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x"_qs;
}

qCTStringRef<qCharW> qCUniqueId::GetGuidFormatW()
{
    return u"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x"_qs;
}

bool qCUniqueId::FromString(const qChar* text)
{
    Clear();
    return Parse(text, true) || Parse(text, false);
}

bool qCUniqueId::FromString(const qCharW* text)
{
    qCTString<qChar> narrow;
    NarrowForScan(text, narrow);
    return FromString(narrow.CStr());
}

bool qCUniqueId::Parse(const qChar* text, bool guidForm)
{
    if (!text)
        return false;
    if (guidForm)
    {
        u32 data1 = 0;
        u16 data2 = 0, data3 = 0;
        u8 d[8] = {};
        static const char* const s_aFormats[] = {
            "%08x-%04hx-%04hx-%02hhx%02hhx-%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx",
            "%08x_%04hx_%04hx_%02hhx%02hhx_%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx"};
        for (const char* format : s_aFormats)
        {
            if (std::sscanf(text, format, &data1, &data2, &data3, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6],
                            &d[7]) == 11)
            {
                m_u32Val1 = data1;
                m_u32Val2 = u32(data2) | (u32(data3) << 16);
                m_u32Val3 = u32(d[0]) | (u32(d[1]) << 8) | (u32(d[2]) << 16) | (u32(d[3]) << 24);
                m_u32Val4 = u32(d[4]) | (u32(d[5]) << 8) | (u32(d[6]) << 16) | (u32(d[7]) << 24);
                return true;
            }
        }
        return false;
    }
    u32 w[4] = {};
    static const char* const s_aFormats[] = {"%08x-%08x-%08x-%08x", "%08x_%08x_%08x_%08x"};
    for (const char* format : s_aFormats)
    {
        if (std::sscanf(text, format, &w[0], &w[1], &w[2], &w[3]) == 4)
        {
            m_u32Val1 = w[0];
            m_u32Val2 = w[1];
            m_u32Val3 = w[2];
            m_u32Val4 = w[3];
            return true;
        }
    }
    return false;
}

bool qCUniqueId::Parse(const qCharW* text, bool guidForm)
{
    if (!text)
        return false;
    qCTString<qChar> narrow;
    NarrowForScan(text, narrow);
    return Parse(narrow.CStr(), guidForm);
}

template <class C>
void FormatArgUniqueId(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    const bool words = spec.m_pText && spec.m_pText->GetLength() == 1 && (*spec.m_pText)[0] == C('b');
    static_cast<const qCUniqueId*>(value)->ToString(out, !words);
}

template void qCUniqueId::ToString<qChar>(qCTString<qChar>&, bool) const;
template void qCUniqueId::ToString<qCharW>(qCTString<qCharW>&, bool) const;
template void FormatArgUniqueId<qChar>(const void*, qCTString<qChar>&, const qSFormatSpec&);
template void FormatArgUniqueId<qCharW>(const void*, qCTString<qCharW>&, const qSFormatSpecW&);
