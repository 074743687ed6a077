#include "kernel/files/UserFolders.h"

#include <string>

#include "kernel/hashing/UniqueId.h"
#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "platform/UserFolders.h"

namespace
{
qTUserDataFolderProvider gUserDataFolderProvider = nullptr;
} // namespace

const qCUniqueId& GetSavedGamesFolderId()
{
    static const qCUniqueId id = [] {
        qCUniqueId value;
        value.FromString("4C5C32FF-BB9D-43B0-B5B4-2D72E54EAAA4");
        return value;
    }();
    return id;
}

bool GetKnownFolder(const qCUniqueId& id, qCTString<qChar>& out)
{
    std::string folder;
    if (!(id == GetSavedGamesFolderId()) || !GetPlatformDataHome(folder) || !CreatePlatformUserFolder(folder))
        return false;
    out.Append(FromPosixPath(folder.c_str()));
    return true;
}

bool GetAppDataFolder(qCTString<qChar>& out)
{
    std::string folder;
    if (!GetPlatformConfigHome(folder))
        return false;
    out.Append(FromPosixPath(folder.c_str()));
    return true;
}

qCTString<qChar> GetAppDataFolder()
{
    qCTString<qChar> folder;
    if (GetAppDataFolder(folder))
        folder.AppendChar('\\');
    return folder;
}

qCTString<qChar> GetSavedGamesFolder()
{
    qCTString<qChar> folder;
    if (GetKnownFolder(GetSavedGamesFolderId(), folder) || GetAppDataFolder(folder))
        folder.AppendChar('\\');
    return folder;
}

qTUserDataFolderProvider GetUserDataFolderProvider()
{
    return gUserDataFolderProvider;
}

void SetUserDataFolderProvider(qTUserDataFolderProvider provider)
{
    gUserDataFolderProvider = provider;
}

qCTString<qChar> GetUserDataFolder()
{
    if (!gUserDataFolderProvider)
        return GetSavedGamesFolder();
    qCTString<qChar> folder;
    gUserDataFolderProvider(folder);
    if (!folder.IsEmpty() && !EndsWithBackslash(folder))
        folder.AppendChar('\\');
    return folder;
}
