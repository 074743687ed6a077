// Child processes of the platform layer: always started from an argument vector, never through a
// shell, with the child's folder set for the child alone.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

// Runs argv (argv[0] is searched in PATH when it holds no '/'; a relative path is taken from the
// caller's folder) in workingFolder (null or empty: the caller's), capturing both outputs. Waits at
// most timeLimitMicroseconds (0: no limit); a child still running then is killed. True when the
// child was started and ran to its end; outExitCode is then its exit status (128 + the signal
// number when a signal ended it).
bool RunPlatformProcess(const std::vector<std::string>& argv, const char* workingFolder, i64 timeLimitMicroseconds,
                        i32& outExitCode, std::string& outStdout, std::string& outStderr);

// Starts argv with the caller's standard streams and does not wait; the child is reaped in the
// background. True when it was started.
bool StartPlatformProcess(const std::vector<std::string>& argv, const char* workingFolder);

// The absolute path of the program name as a child would be started from $PATH (the system's
// default search path when it is not set): the first regular file there that the user may
// execute. Empty and relative entries of $PATH are skipped, so nothing is ever taken from the
// caller's folder. A name holding a '/' is no search: false.
bool FindPlatformProgram(const char* name, std::string& outPath);
