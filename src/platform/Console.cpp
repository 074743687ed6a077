#include "platform/Console.h"

#include <cerrno>

#include <unistd.h>

bool IsPlatformTerminal(qEPlatformStream stream)
{
    return ::isatty(int(stream)) == 1;
}

bool SkipPlatformInputLine()
{
    // One byte at a time: whatever follows the line stays in the stream for its next reader.
    bool readAny = false;
    for (;;)
    {
        char c = 0;
        const ssize_t n = ::read(0, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return readAny;
        readAny = true;
        if (c == '\n')
            return true;
    }
}
