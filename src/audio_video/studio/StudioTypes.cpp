#include "audio_video/studio/StudioTypes.h"

#include <cstdio>
#include <cstring>

namespace qStudio
{
namespace
{
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool ParseGuid(const char* text, Guid& out)
{
    if (!text)
        return false;
    size_t length = std::strlen(text);
    if (length == 38 && text[0] == '{' && text[37] == '}')
    {
        ++text;
        length = 36;
    }
    if (length != 36)
        return false;
    // 8-4-4-4-12 hex digits; the words take them in that order, 8 digits each.
    u32 words[4] = {0, 0, 0, 0};
    u32 digits = 0;
    for (size_t i = 0; i < 36; ++i)
    {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash)
        {
            if (text[i] != '-')
                return false;
            continue;
        }
        const int v = HexValue(text[i]);
        if (v < 0)
            return false;
        words[digits / 8] = (words[digits / 8] << 4) | u32(v);
        ++digits;
    }
    for (int i = 0; i < 4; ++i)
        out.m_auWords[i] = words[i];
    return true;
}

void FormatGuid(const Guid& guid, char* buffer)
{
    const u32* w = guid.m_auWords;
    std::snprintf(buffer, 39, "{%08X-%04X-%04X-%04X-%04X%08X}", w[0], w[1] >> 16, w[1] & 0xFFFF, w[2] >> 16,
                  w[2] & 0xFFFF, w[3]);
}
} // namespace qStudio
