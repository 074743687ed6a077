// The engine's file-system layer: engine paths (UTF-8, backslash or slash separators) are
// normalised here and turned into POSIX paths only at the system boundary. A path that is not
// found is looked up again component by component without case, since the data were made on a
// case-insensitive file system. Every operation reports failure through its result; nothing is
// shown or logged.
#pragma once

#include <cstdio>
#include <string>

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"

class qCPlatformFileReplacement;

using qCFilePath = qCTStringRef<qChar>;

struct qSFileOpenMode
{
    enum ECreation : u32
    {
        New = 0,
        Existing = 1,
        Any = 2,
    };
    enum EAccess : u32
    {
        Read = 0,
        Write = 1,
        Both = 2,
    };
    enum EPosition : u32
    {
        Begin = 0,
        End = 1,
    };

    ECreation m_eCreation = Existing;
    EAccess m_eAccess = Read;
    EPosition m_ePosition = Begin;
    bool m_bBinary = false;

    qSFileOpenMode() = default;
    qSFileOpenMode(ECreation creation, EAccess access, bool binary)
        : m_eCreation(creation), m_eAccess(access), m_ePosition(Begin), m_bBinary(binary)
    {
    }
    qSFileOpenMode(ECreation creation, EAccess access, EPosition position, bool binary)
        : m_eCreation(creation), m_eAccess(access), m_ePosition(position), m_bBinary(binary)
    {
    }

    // The C runtime mode text ("rt", "wb+", ...); empty for a combination that cannot be opened.
    const char* GetModeText() const;
    const char16_t* GetModeTextW() const;
    // "[Existing|Read|Begin]"; the binary flag is not shown.
    void AppendTo(qCTString<qChar>& out) const;
    void AppendTo(qCTString<qCharW>& out) const;

    static const char* GetCreationName(u32 creation);
    static const char* GetAccessName(u32 access);
    static const char* GetPositionName(u32 position);
};

// One listed entry.
struct qSFileListEntry
{
    qCTString<qChar> m_Name;
    qCTString<qChar> m_Path;
};
template <>
struct qSIsRelocatable<qSFileListEntry> : std::true_type
{
};
using qCFileList = qCTVector<qSFileListEntry>;

// Path preparation.
qCTString<qChar> CollapseDotSegments(const qCFilePath& path, qChar separator);
void NormalisePath(qCTString<qChar>& path, bool both);
// The POSIX form of an engine path: normalised, backslashes made slashes (a leading one is the
// root), each missing component matched without case against what is on disk.
std::string ToPosixPath(const qCFilePath& path);
// The same without normalisation, for the operations that take plain paths.
std::string ToPosixPathPlain(const qCFilePath& path);
// An engine path from a POSIX one (slashes become backslashes).
qCTString<qChar> FromPosixPath(const char* path);

// Tests and attributes.
bool FileExists(const qCFilePath& path);
bool FolderExists(const qCFilePath& path);
// A regular file (through links): not a folder, device, pipe or socket.
bool IsRegularFile(const qCFilePath& path);
// For readers of a file that may be absent: Readable for a regular file (through links); Absent,
// without a word, when nothing is at path; Refused, reported as not a regular file that is not
// read, for a folder, a link that leads nowhere or round in a loop, a pipe, a device or a socket.
enum class qEOptionalFile
{
    Absent,
    Readable,
    Refused,
};
qEOptionalFile CheckOptionalFile(const qCFilePath& path);
bool IsReadOnly(const qCFilePath& path);
bool ClearReadOnly(const qCFilePath& path);
bool FolderHasEntries(const qCFilePath& folder, bool folders);
bool FolderHasFiles(const qCFilePath& folder);
bool FolderHasFolders(const qCFilePath& folder);
bool FolderHasAnything(const qCFilePath& folder);
bool GetFileModificationTime(const qCFilePath& path, i64& outSeconds);
bool GetFileSize(const qCFilePath& path, u64& outSize);
bool SetFileModificationTime(const qCFilePath& path, i64 seconds);
bool TouchFile(const qCFilePath& path);
// The latest modification or change time over the paths (plain paths); 0 when none can be read.
i64 GetLatestFileTime(const qCTVector<qCTString<qChar>>& paths);

// Folders.
bool CreateFolder(const qCFilePath& path, bool recursive);
bool CreateFolderSingle(const qCFilePath& path, bool skipCheck);
bool CreateFolderWithParents(const qCFilePath& path, bool skipCheck);
bool RemoveFolder(const qCFilePath& path);
bool DeleteFolderContents(const qCFilePath& folder);
bool DeleteFolderTree(const qCFilePath& folder);
bool CopyFolder(const qCFilePath& from, const qCFilePath& to);
// Appends the entries of folder matching pattern ("*.*" is "*"; case ignored) whose kind is
// folders; "." and ".." are skipped. Paths are folder + name (+ a backslash for folders).
void ListFolder(const qCFilePath& folder, qCFileList& out, const qCFilePath& pattern, bool folders,
                bool withPath);
void ListSubFolders(const qCFilePath& folder, qCFileList& out);
// Files of folder first, then those of each subfolder, depth first.
void ListFolderRecursive(const qCFilePath& folder, qCFileList& out, const qCFilePath& pattern, bool withPath);
// Every folder below folder, in the same order, with its path; each real folder once.
void ListSubFoldersRecursive(const qCFilePath& folder, qCFileList& out);

// Files.
bool OpenFile(FILE*& outFile, const qCFilePath& path, const qSFileOpenMode& mode);
bool DeleteFile(const qCFilePath& path, bool waitGone);
// A file read whole into memory its reader provides: Open gives the size, Read fills the memory.
// No stream: one open and one status call when the path is found as given, the lookup without
// case only when it is not. Only a regular file opens; the rest is refused as OpenFile refuses it.
class qCWholeFile
{
public:
    qCWholeFile() = default;
    qCWholeFile(const qCWholeFile&) = delete;
    qCWholeFile& operator=(const qCWholeFile&) = delete;
    ~qCWholeFile() { Close(); }

    bool Open(const qCFilePath& path);
    bool IsOpen() const { return m_iHandle >= 0; }
    // Why the last Open failed (an errno: ENOENT, EISDIR, kPlatformNotRegularError...); 0 after a
    // success.
    int GetError() const { return m_iError; }
    u64 GetSize() const { return m_uSize; }
    // The whole file into data (GetSize bytes), then closed; false for a short or failed read.
    bool Read(void* data);
    void Close();

private:
    int m_iHandle = -1;
    u64 m_uSize = 0;
    int m_iError = 0;
};
// Keeps the source's modification time and mode. The copy is renamed into place at its end, so a
// failed copy leaves an existing target as it was.
bool CopyFile(const qCFilePath& from, const qCFilePath& to, bool overwrite);
// Never replaces an existing target; moves files across file systems by copy and delete.
bool MoveFile(const qCFilePath& from, const qCFilePath& to);
bool MoveFileNarrow(const qCFilePath& from, const qCFilePath& to);
bool ReadTextFile(const qCFilePath& path, qCTString<qChar>& outText);
bool ReadBinaryFile(const qCFilePath& path, qCTVector<u8>& outData);
// The whole-file writers replace the file atomically (ReplaceFileAtomically of the platform layer):
// afterwards it is either the old file or the whole new one. An existing file keeps its mode; one
// the caller may not write, or that is no regular file, is refused.
bool WriteBinaryFile(const qCFilePath& path, const void* data, u64 size);
// Starts replacing path as a stream: what is written goes to a temporary file beside it, which the
// replacement's Commit puts in its place whole (the file is the old one until then).
bool BeginFileReplacement(qCPlatformFileReplacement& replacement, const qCFilePath& path, bool binary);
bool WriteTextFile(const qCFilePath& path, const qCTStringRef<qChar>& text);
// Wide text is written as UTF-8 (AppendWideAsUtf8); a lone surrogate fails the write. True when
// something was written: an empty text leaves an empty file and gives false.
bool WriteWideTextFile(const qCFilePath& path, const qCTStringRef<qCharW>& text);
bool ReplaceMarkedBlockInFile(const qCFilePath& path, const qCTStringRef<qChar>& startMarker,
                              const qCTStringRef<qChar>& endMarker, const qCTStringRef<qChar>& content,
                              const qCTStringRef<qChar>& insertBefore, bool clearReadOnly);

// Appends wide text as UTF-8, surrogate pairs joined; false at a lone surrogate (out then holds
// what came before it).
bool AppendWideAsUtf8(qCTString<qChar>& out, const qCTStringRef<qCharW>& wide);

// Open streams.
bool ReadFileLine(FILE* file, qChar* buffer, u64 size, bool* outAtEnd);
bool ReadFileBytes(FILE* file, void* data, u64 n, u64* outCount);
bool ReadFileExact(FILE* file, void* data, u64 n, bool* outAtEnd);
bool WriteFileBytes(FILE* file, const void* data, u64 n);
bool RewindFile(FILE* file);
bool SeekFile(FILE* file, u64 position);
bool TellFile(FILE* file, u64& outPosition);
bool IsFileAtEnd(FILE* file);
bool GetOpenFileSize(FILE* file, u64& outSize);
// Flushes and closes; false when buffered data could not be written.
bool CloseFile(FILE* file);
