/*
 * Passes text between the engine and the platform clipboard, copying through std::string because
 * the platform call for setting takes a zero-terminated string.
 */
#include "kernel/system/Clipboard.h"

#include "platform/Clipboard.h"

#include <string>

bool SetClipboardText(const qCTStringRef<qChar>& text)
{
    return SetPlatformClipboardText(std::string(text.GetData(), text.GetLength()).c_str());
}

bool GetClipboardText(qCTString<qChar>& out)
{
    std::string text;
    if (!GetPlatformClipboardText(text))
        return false;
    out = qCTStringRef<qChar>(text);
    return true;
}

bool HasClipboardText()
{
    return HasPlatformClipboardText();
}
