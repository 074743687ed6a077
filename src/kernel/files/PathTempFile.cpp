#include "kernel/files/Path.h"

// The engine's temporary folder: one per user under $TMPDIR (or /tmp), mode 0700, refused when
// someone else owns it, when it is a link, or when others may write into it.

#include <string>

#include "kernel/files/File.h"
#include "platform/FileSystem.h"

namespace
{
std::string TempFolderPosix()
{
    // Engine paths use the backslash as separator, so a folder name holding one cannot be used.
    std::string folder;
    return GetPlatformPrivateTempFolder("qProject-", "\\", folder) ? folder : std::string();
}
} // namespace

qCTString<qChar> GetTempFolder()
{
    return FromPosixPath(TempFolderPosix().c_str());
}

qCTString<qChar> MakeTempFileName()
{
    const std::string folder = TempFolderPosix();
    std::string name;
    if (folder.empty() || !CreatePlatformUniqueFile(folder.c_str(), "tmp", name))
        return qCTString<qChar>();
    return FromPosixPath(name.c_str());
}

qCTString<qChar> MakeTempFileName(const qCPathRef& extension)
{
    const std::string folder = TempFolderPosix();
    // The extension becomes part of a file name: no separator may lead elsewhere.
    const std::string suffix(extension.GetData(), extension.GetLength());
    std::string name;
    if (folder.empty() || suffix.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
        !CreatePlatformUniqueFile(folder.c_str(), "tmp", suffix.c_str(), name))
        return qCTString<qChar>();
    return FromPosixPath(name.c_str());
}
