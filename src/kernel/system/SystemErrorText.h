// Readable texts of the system's error codes (errno values).
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

// Appends the code as an unsigned decimal number, a blank and the system's text for it (" Could
// not retrieve error text" in place of the blank and text when the system has none).
void FormatErrorText(qCTString<qChar>& out, u32 code);
// The same for the calling thread's last error (errno).
qCTString<qChar> GetLastErrorText();
void AppendLastErrorText(qCTString<qChar>& out);
// Appends "code <last error>", then a blank and the system's text when there is one.
void FormatLastErrorCode(qCTString<qChar>& out);
