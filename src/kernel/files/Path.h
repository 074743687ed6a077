// Text operations on engine paths: UTF-8, backslash separators, folders end with a backslash.
// Nothing here touches the disk except the temporary-file helpers at the end.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

using qCPathRef = qCTStringRef<qChar>;

// Views into the argument (they keep its literal flag).
qCPathRef GetFileNameRef(const qCPathRef& path);
qCPathRef GetExtensionRef(const qCPathRef& path);
qCPathRef GetFileExtensionRef(const qCPathRef& path);

// New strings.
qCTString<qChar> GetFolder(const qCPathRef& path);
void GetFolder(qCTString<qChar>& out, const qCPathRef& path);
qCTString<qChar> GetLastFolderName(const qCPathRef& path);
qCTString<qChar> RemoveExtension(const qCPathRef& path);
void RemoveExtension(qCTString<qChar>& out, const qCPathRef& path);
qCTString<qChar> GetFileNameWithoutExtension(const qCPathRef& path);
// path relative to the folder base (which ends with a backslash): ".." for every folder of base
// that path leaves, "." for base itself. path is returned as it is when base is no folder or the
// two do not share a root (a drive letter, or this system's one root).
qCTString<qChar> MakeRelativePath(const qCPathRef& base, const qCPathRef& path);

// Tests.
bool IsAbsolutePath(const qCPathRef& text);
bool IsDotSegment(const qChar* text);
bool EndsWithBackslash(const qCPathRef& path);
bool MatchesExtensionList(const qCPathRef& path, const qCPathRef& list);

bool IsValidPathChar(u32 c);
bool IsValidPath(const qCTStringRef<qChar>& path);
bool IsValidPath(const qCTStringRef<qCharW>& path);

// 0 plain, 1 marked ("@"), 2 forbidden.
u32 GetPathCharClass(u32 c);
u32 ClassifyPath(const qCTStringRef<qChar>& path);
u32 ClassifyPath(const qCTStringRef<qCharW>& path);
i32 FindFirstMarked(const qCTStringRef<qChar>& path);
i32 FindFirstMarked(const qCTStringRef<qCharW>& path);
i32 FindFirstForbidden(const qCTStringRef<qChar>& path);
i32 FindFirstForbidden(const qCTStringRef<qCharW>& path);

// Editing in place.
void ToBackslashes(qCTString<qChar>& path);
void AppendSeparator(qCTString<qChar>& path, qChar separator = '\\');
void StripQuotes(qCTString<qChar>& path);

// The engine's own temporary folder (created on first use, private to the user), with its
// trailing backslash; empty when no safe folder can be had.
qCTString<qChar> GetTempFolder();
// A new empty file with a unique name in GetTempFolder(); empty when it cannot be created.
qCTString<qChar> MakeTempFileName();
// The same with extension (".txt") after the unique name; the name with the extension is what is
// unique, so the file can be used as it is.
qCTString<qChar> MakeTempFileName(const qCPathRef& extension);
