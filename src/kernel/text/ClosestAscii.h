// Closest printable ASCII characters for fonts and plain-text outputs that show only U+0020-U+007E.
// The decomposition and the text routines are members of qSUnicode (kernel/Unicode.h).
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

// The closest character of a code point, 0 when there is none. The result may itself need
// mapping again (a Latin letter with a mark from the Cyrillic transliteration, U+00A0).
u32 ToClosestAsciiChar(u32 codePoint);

// Replace in place every character outside U+0020-U+007E by its closest printable ASCII
// character ("-" when there is none); true when anything was replaced. The narrow form takes each
// byte as a Latin-1 code point.
bool MakeAscii(qCTString<qChar>& s);
bool MakeAscii(qCTString<qCharW>& s);
