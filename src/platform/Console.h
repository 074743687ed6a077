// The process's standard streams as terminals: whether a stream is one, and waiting for a line
// typed on standard input.
#pragma once

#include "platform/Types.h"

enum class qEPlatformStream : u32
{
    Input = 0,
    Output = 1,
    Error = 2,
};

// True when the stream is connected to a terminal (not a file, a pipe or nothing).
bool IsPlatformTerminal(qEPlatformStream stream);

// Reads standard input up to and including the next line feed, or to its end, and drops what it
// read. False when nothing could be read (end of input, or an error).
bool SkipPlatformInputLine();
