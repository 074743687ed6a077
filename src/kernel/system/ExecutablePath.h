// The program's own path and folder, in engine form (UTF-8, backslashes).
#pragma once

#include "kernel/text/String.h"

// The program's path; empty when it cannot be read.
void GetExecutablePath(qCTString<qChar>& out);
// Appends the program's folder: its path up to and including the last backslash.
void AppendExecutableFolder(qCTString<qChar>& out);
// Appends path without the extension of its file name (from its last "."); a dot in a folder name
// is no extension.
void AppendPathWithoutExtension(qCTString<qChar>& out, const qCTStringRef<qChar>& path);
// True when the program's path holds "Editor" in any case.
bool IsEditorExecutable();
// Appends the engine settings path when one is set, otherwise the program's path without its
// extension (cut at the last "." of the file name).
void AppendSettingsBase(qCTString<qChar>& out);
// The process's working folder with a trailing backslash; false (out cleared) when it cannot be read.
bool GetWorkingFolder(qCTString<qChar>& out);
