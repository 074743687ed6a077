// The C library's error code (errno) and its text.
#pragma once

#include "kernel/text/String.h"

// "Errno = <code> : <text of the C library>" for errno or for code.
void AppendErrnoText(qCTString<qChar>& out);
void AppendErrnoText(qCTString<qChar>& out, i32 code);
i32 GetErrno();
