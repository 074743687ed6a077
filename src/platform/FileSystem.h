// File-system calls of the platform layer. Paths are POSIX paths (UTF-8 bytes, '/' separators);
// a relative path is taken from the caller's folder, and an empty folder path is that folder.
// Every call reports failure through its result; nothing is shown or logged.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Types.h"

// ---- queries

struct qSPlatformFileInfo
{
    bool m_bFolder = false;
    bool m_bRegular = false;
    // Only ever set when links are not followed.
    bool m_bLink = false;
    // The owner's write permission bit.
    bool m_bOwnerWritable = false;
    u64 m_uSize = 0;
    // Whole seconds since 1970-01-01 UTC.
    i64 m_iModificationSeconds = 0;
    i64 m_iChangeSeconds = 0;
    // The same times in nanoseconds since 1970-01-01 UTC.
    i64 m_iModificationNanoseconds = 0;
    i64 m_iChangeNanoseconds = 0;
    // Which file this is: equal pairs name the same file (or folder).
    u64 m_uDevice = 0;
    u64 m_uInode = 0;
};

// What the path names (what a link points at when followLinks); false when it cannot be read.
bool GetPlatformFileInfo(const char* path, qSPlatformFileInfo& out, bool followLinks = true);
// The creation (birth) time of path in whole seconds since 1970; false when the file system does
// not record one or the path cannot be read.
bool GetPlatformFileBirthTime(const char* path, i64& outSeconds);
// The same in nanoseconds since 1970.
bool GetPlatformFileBirthTimeNanoseconds(const char* path, i64& outNanoseconds);
// Something (a link counts, even a dangling one, when not following links) exists at path.
bool PlatformPathExists(const char* path, bool followLinks);
// Adds the owner's write permission to the mode.
bool SetPlatformOwnerWritable(const char* path);
// Sets the modification time (whole seconds); the access time is left as it is.
bool SetPlatformModificationTime(const char* path, i64 seconds);

// ---- folders

// Called for each entry; return false to stop the walk. isFolder is only computed when the walk
// asks for kinds (links are followed for it); otherwise it is false.
using qTPlatformFolderVisitor = bool (*)(void* context, const char* name, bool isFolder);
// Visits every entry of folder, "." and ".." included, in the order the system gives; false when
// the folder cannot be read.
bool VisitPlatformFolder(const char* folder, bool kinds, qTPlatformFolderVisitor visit, void* context);
// One folder (its parent must exist), with every permission the user's file-creation mask allows;
// false when it already exists.
bool CreatePlatformFolder(const char* path);
// Removes an empty folder.
bool RemovePlatformFolder(const char* path);
// Copies the folder tree from into to, replacing files that exist there; links in the tree are
// copied as links, never followed.
bool CopyPlatformFolderTree(const char* from, const char* to);
// The shell wildcards ('*', '?', "[...]") of pattern match name, case ignored; backslashes are
// plain characters and a leading dot needs no explicit match.
bool MatchPlatformFileName(const char* pattern, const char* name);

// ---- files

constexpr u32 kPlatformOpenRead = 1u << 0;
constexpr u32 kPlatformOpenWrite = 1u << 1;
constexpr u32 kPlatformOpenCreate = 1u << 2;
// With create: fails when the file exists.
constexpr u32 kPlatformOpenExclusive = 1u << 3;
constexpr u32 kPlatformOpenTruncate = 1u << 4;
constexpr u32 kPlatformOpenAppend = 1u << 5;
// Opens path with the kPlatformOpen flags (a new file gets read and write permission, less the
// user's file-creation mask) and wraps it as a stream of stdioMode ("r", "w+", "a", ...). A folder
// is never opened; for reading, only a regular file is (a FIFO or device is refused without
// waiting for a writer: errno kPlatformNotRegularError). The open itself never waits. Null on
// failure, with errno saying why.
FILE* OpenPlatformFile(const char* path, u32 flags, const char* stdioMode);
// The errno of a refused open of something that is not a regular file.
constexpr int kPlatformNotRegularError = 1000;
// A regular file opened to be read whole by handle, with no stream: one open and one status call.
// Refuses what OpenPlatformFile refuses for reading (errno EISDIR or kPlatformNotRegularError), and
// never waits either. -1 on failure, with errno saying why; else the handle, and its size in outSize.
int OpenPlatformFileWhole(const char* path, u64& outSize);
// Reads size bytes from the handle's start (short reads continued); false when the file ends
// before them or a read fails.
bool ReadPlatformFileWhole(int handle, void* data, u64 size);
void ClosePlatformFileWhole(int handle);
// The whole of a regular file into out, through the reader above (a folder or FIFO is refused at
// once); false with errno saying why.
bool ReadPlatformFileBytes(const char* path, std::vector<u8>& out);
// Removes a file or a link (not what it points at).
bool DeletePlatformFile(const char* path);
// Copies a regular file with its permission bits and its access and modification times. The copy
// is written beside the target and renamed into its place at the end, so that a failed copy leaves
// an existing target as it was. Without overwrite an existing target (a link too) is never
// replaced; a file is never copied onto itself.
bool CopyPlatformFile(const char* from, const char* to, bool overwrite);
// Renames without ever replacing an existing target; a regular file is moved across file systems by
// copy and delete.
bool MovePlatformFile(const char* from, const char* to);
// The one atomic whole-file writer: writes the data to a uniquely named file in the target's folder
// (every write checked, short writes continued), syncs it to disk, renames it over the target and
// syncs the folder, so that the target is either the old file or the whole new one. A link is
// followed: the file it points at is replaced. An existing target keeps its permission bits; a new
// one gets read and write permission less the user's file-creation mask. Refused when the target is
// no regular file or the caller may not write it. On failure the temporary file is removed and the
// target is left as it was.
//
// Before it starts, temporary files of earlier replacements of the same target whose process no
// longer runs (interrupted by a kill or a crash) are removed.
bool ReplaceFileAtomically(const char* path, const void* data, u64 size);

// The same writer for a file that must be new: the whole file is written and synced beside its
// place, then renamed in only when nothing has that name yet (an exclusive rename), so that no
// existing file, even one made a moment before by another process, is ever replaced. Exists when
// the name is taken (nothing is written), Failed when the file cannot be written.
enum class qEPlatformCreateResult
{
    Created,
    Exists,
    Failed,
};
qEPlatformCreateResult CreateFileAtomically(const char* path, const void* data, u64 size);

// The same replacement written as a stream: Begin opens the temporary file, GetFile writes it,
// Commit puts it in the target's place (false, and the target as it was, when any write failed),
// Abandon or destruction drops it.
class qCPlatformFileReplacement
{
public:
    qCPlatformFileReplacement() = default;
    qCPlatformFileReplacement(const qCPlatformFileReplacement&) = delete;
    qCPlatformFileReplacement& operator=(const qCPlatformFileReplacement&) = delete;
    ~qCPlatformFileReplacement() { Abandon(); }

    // stdioMode: "w" or "wb" style mode for the stream.
    bool Begin(const char* path, const char* stdioMode);
    FILE* GetFile() const { return m_pFile; }
    bool IsOpen() const { return m_pFile != nullptr; }
    bool Commit();
    void Abandon();

private:
    FILE* m_pFile = nullptr;
    std::string m_sTarget;
    std::string m_sTemp;
};

// A file-size limit makes the system stop the process with SIGXFSZ in the middle of a write; with
// the signal ignored the write fails with EFBIG instead and the old file stays. The atomic writers
// call it before they write; a handler of the program's own is left in place.
void IgnorePlatformFileSizeSignal();

// ---- open streams (64-bit positions)

bool SeekPlatformFile(FILE* file, u64 position);
bool SeekPlatformFileToEnd(FILE* file);
bool TellPlatformFile(FILE* file, u64& outPosition);
// The size of the open file: from the system for a regular file, else by seeking to its end and
// back.
bool GetPlatformOpenFileSize(FILE* file, u64& outSize);

// ---- temporary files

// The user's private folder for temporary files, with a trailing slash: <base>/<prefix><effective
// user id>, base being $TMPDIR when that is an absolute path holding none of refusedChars (null:
// any), else /tmp. Created (mode 0700) when missing; refused (false) when it is a link, belongs to
// someone else, or others may use it.
bool GetPlatformPrivateTempFolder(const char* prefix, const char* refusedChars, std::string& out);
// Creates a new empty file (mode 0600) named folder + prefix + six unique characters; false when it
// cannot be made.
bool CreatePlatformUniqueFile(const char* folder, const char* prefix, std::string& outPath);
// The same with suffix after the six unique characters (".txt").
bool CreatePlatformUniqueFile(const char* folder, const char* prefix, const char* suffix, std::string& outPath);
