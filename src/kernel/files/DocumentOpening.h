// Running a program or opening a document with the desktop's handler, and showing a file's folder
// in the desktop's file manager. Programs are always started from an argument list, never through
// a shell.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"

// Opens path as the desktop's "open" does, in the folder that holds it (up to its last "\"; the
// caller's when it has none): a program the user may run is started with arguments (split at
// blanks, double quotes grouping; null or empty: none) and not waited for, any other file goes to
// the desktop's handler. True when it was started; nothing when headless.
bool ShellOpen(const qCTString<qChar>& path, const char* arguments);
// Without run, ShellOpen (file, arguments). With run, runs the
// program file with arguments (split at blanks, double quotes grouping), in workingFolder, or the
// file's folder when that is empty, waiting at most timeLimitMicroseconds (0: no limit); true when
// it ran and its exit code is 0. Only the child changes folder: the caller's current folder is
// process-wide, and moving it would move every relative path of every thread.
bool RunOrOpenDocument(const qCTStringRef<qChar>& file, const qCTStringRef<qChar>& arguments, bool run,
                       const qCTStringRef<qChar>& workingFolder, i64 timeLimitMicroseconds, i32* outExitCode,
                       qCTString<qChar>* outStdout, qCTString<qChar>* outStderr);
// Opens the folder that holds path in the desktop's file manager (nothing when headless).
bool ShowInExplorer(const qCTStringRef<qChar>& path);
// Splits an argument text at blanks; double quotes group and are removed.
void SplitArguments(const qCTStringRef<qChar>& text, qCTVector<qCTString<qChar>>& out);
