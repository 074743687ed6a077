/*
 * Turns errno values into readable text by asking the platform layer for the system's wording and
 * appending it after the number, so a caller can build a longer message in one string.
 */
#include "kernel/system/SystemErrorText.h"

#include "platform/SystemInfo.h"

#include <cerrno>

void FormatErrorText(qCTString<qChar>& out, u32 code)
{
    char buffer[256];
    const char* text = GetPlatformErrorText(i32(code), buffer);
    out.AppendFormat("%u", code);
    if (*text)
        out.AppendFormat(" %s", text);
    else
        out.Append(" Could not retrieve error text"_qs);
}

qCTString<qChar> GetLastErrorText()
{
    // Copied first, because building the string may allocate and thereby overwrite errno.
    const int code = errno;
    qCTString<qChar> text;
    FormatErrorText(text, u32(code));
    return text;
}

void AppendLastErrorText(qCTString<qChar>& out)
{
    const int code = errno;
    FormatErrorText(out, u32(code));
}

void FormatLastErrorCode(qCTString<qChar>& out)
{
    const int code = errno;
    char buffer[256];
    const char* text = GetPlatformErrorText(code, buffer);
    out.AppendFormat("code %d", code);
    if (*text)
        out.AppendFormat(" %s", text);
}
