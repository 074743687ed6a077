/*
 * Converts 128-bit ids between text and the four-word Guid; qCUniqueId does the parsing and
 * printing, and the words are copied in the same order both ways.
 */
#include "audio_video/studio/StudioTypes.h"

#include "kernel/hashing/UniqueId.h"

#include <cstring>
#include <string>

namespace qStudio
{
// Ids share the engine's 128-bit layout and text form.
static_assert(sizeof(Guid) == sizeof(qCUniqueId));

bool ParseGuid(const char* text, Guid& out)
{
    if (!text)
        return false;
    std::string body = text;
    // Braces come off only as a pair: a lone brace leaves 37 characters, which the length test
    // below refuses.
    if (body.size() == 38 && body.front() == '{' && body.back() == '}')
        body = body.substr(1, 36);
    qCUniqueId id;
    if (body.size() != 36 || !id.Parse(body.c_str(), true))
        return false;
    // Written only after a successful parse, so a failure leaves the caller's value alone.
    out.m_auWords[0] = id.m_u32Val1;
    out.m_auWords[1] = id.m_u32Val2;
    out.m_auWords[2] = id.m_u32Val3;
    out.m_auWords[3] = id.m_u32Val4;
    return true;
}

void FormatGuid(const Guid& guid, char* buffer)
{
    qCUniqueId id;
    id.m_u32Val1 = guid.m_auWords[0];
    id.m_u32Val2 = guid.m_auWords[1];
    id.m_u32Val3 = guid.m_auWords[2];
    id.m_u32Val4 = guid.m_auWords[3];
    qCTString<qChar> text;
    id.ToString(text, true);
    buffer[0] = '{';
    const u32 n = text.GetLength() < 36 ? text.GetLength() : 36;
    std::memcpy(buffer + 1, text.GetData(), n);
    buffer[n + 1] = '}';
    buffer[n + 2] = '\0';
}
} // namespace qStudio
