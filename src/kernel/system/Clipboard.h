// Text on the desktop's clipboard (engine text is UTF-8, as the clipboard's). Every call fails
// until the program's first window has started the desktop's video system.
#pragma once

#include "kernel/text/String.h"

// Puts the text (up to a zero byte) on the clipboard; true when the clipboard took it.
bool SetClipboardText(const qCTStringRef<qChar>& text);
// Assigns the clipboard's text; false (out unchanged) when it holds none.
bool GetClipboardText(qCTString<qChar>& out);
bool HasClipboardText();
