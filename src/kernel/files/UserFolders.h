// The user's own folders as engine paths: player data (saved games), roaming application data and
// the user data folder a provider may supply. A folder that cannot be placed is a failure: nothing
// is appended, an empty text is returned; the file-system root is never used in its place.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

#include <string>

class qCUniqueId;

// The saved-games id {4C5C32FF-BB9D-43B0-B5B4-2D72E54EAAA4}.
const qCUniqueId& GetSavedGamesFolderId();
// Appends the known folder of id (created when missing); false for an unknown id or on failure.
bool GetKnownFolder(const qCUniqueId& id, qCTString<qChar>& out);
// Appends the roaming application data folder (no trailing backslash).
bool GetAppDataFolder(qCTString<qChar>& out);
// The same followed by a backslash.
qCTString<qChar> GetAppDataFolder();
// The saved-games folder, else the roaming application data folder, with a trailing backslash.
qCTString<qChar> GetSavedGamesFolder();

// Fills out with the user data folder.
using qTUserDataFolderProvider = void (*)(qCTString<qChar>& out);
qTUserDataFolderProvider GetUserDataFolderProvider();
void SetUserDataFolderProvider(qTUserDataFolderProvider provider);
// The provider's folder (a backslash added when missing), else the saved-games folder.
qCTString<qChar> GetUserDataFolder();

// One instance of the program owns the user's files (settings, saves, profiles, achievements):
// two writing them at once would each replace the other's changes. The first instance to claim
// them keeps them for its whole run; a later one runs without writing any of them.
// The name of the lock that stands for the user's data (one per data and configuration folder).
std::string GetUserFilesLockName();
// Claims the user's files for this process: true when it owns them (or no lock can be made here,
// which leaves writing as it was); false when another running instance owns them, in which case
// user files stop being written.
bool ClaimUserFiles();
// Whether this process may write the user's files.
bool AreUserFilesWritable();
void SetUserFilesWritable(bool writable);
