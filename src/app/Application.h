// The engine entry: the program's main() hands its command line here.
#pragma once

#include "kernel/Types.h"

// Runs the application: Init once, Frame until done, Shutdown. Returns the process exit code.
int RunEngineEntry(u32 argc, char** argv);
