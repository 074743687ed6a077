// The program's own path and folder, in engine form (UTF-8, backslashes).
#pragma once

#include "kernel/text/String.h"

// The program's path; empty when it cannot be read.
void GetExecutablePath(qCTString<qChar>& out);
// Appends the program's folder: its path up to and including the last backslash.
void AppendExecutableFolder(qCTString<qChar>& out);
// The process's working folder with a trailing backslash; false (out cleared) when it cannot be read.
bool GetWorkingFolder(qCTString<qChar>& out);
