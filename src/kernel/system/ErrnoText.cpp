/*
 * Formats an error code of the C library, by default the current errno, as one piece of text.
 */
#include "kernel/system/ErrnoText.h"

#include "platform/SystemInfo.h"

#include <cerrno>

void AppendErrnoText(qCTString<qChar>& out)
{
    // errno is copied into the argument here, before the formatting could change it.
    AppendErrnoText(out, errno);
}

void AppendErrnoText(qCTString<qChar>& out, i32 code)
{
    char buffer[256];
    out.AppendFormat("Errno = %d : %s", int(code), GetPlatformErrorText(code, buffer));
}

i32 GetErrno()
{
    return errno;
}
