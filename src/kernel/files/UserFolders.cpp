#include "kernel/files/UserFolders.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "kernel/hashing/UniqueId.h"
#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "kernel/system/SingleInstance.h"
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

namespace
{
bool gUserFilesWritable = true;
// The lock this process holds (one per data folder).
std::string gUserFilesClaimed;
} // namespace

std::string GetUserFilesLockName()
{
    std::string data;
    std::string config;
    GetPlatformDataHome(data);
    GetPlatformConfigHome(config);
    // Keyed by the folders themselves, not by their spelling: a copy that reaches the same folders
    // through a link must meet the same lock.
    data = GetPlatformFolderIdentity(data);
    config = GetPlatformFolderIdentity(config);
    // FNV-1a of both folders: instances on different data do not stand in each other's way.
    u64 hash = 0xCBF29CE484222325ull;
    for (const std::string* text : {&data, &config})
    {
        for (const char c : *text)
            hash = (hash ^ u8(c)) * 0x100000001B3ull;
        hash = (hash ^ 0xFFu) * 0x100000001B3ull;
    }
    char name[48];
    std::snprintf(name, sizeof name, "qUserData-%016" PRIx64, hash);
    return name;
}

bool ClaimUserFiles()
{
    const std::string name = GetUserFilesLockName();
    if (gUserFilesClaimed == name)
        return true;
    if (AcquireSingleInstance(name.c_str()))
    {
        // Also when no lock could be made: nobody else is known to write these files.
        if (GetSingleInstanceError() == 0)
            gUserFilesClaimed = name;
        return true;
    }
    gUserFilesWritable = false;
    return false;
}

bool AreUserFilesWritable()
{
    return gUserFilesWritable;
}

void SetUserFilesWritable(bool writable)
{
    gUserFilesWritable = writable;
}
