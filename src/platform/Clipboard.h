// The desktop's clipboard, text only (UTF-8). It is served by the video system once a window
// started it; before that every call fails.
#pragma once

#include <string>

// True when the clipboard took the text (up to its first zero byte).
bool SetPlatformClipboardText(const char* text);
// False when the clipboard holds no text.
bool GetPlatformClipboardText(std::string& out);
bool HasPlatformClipboardText();
