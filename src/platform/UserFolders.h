// The user's own folders, by the XDG base-directory rules. Results are POSIX paths without a
// trailing slash; a folder that cannot be placed safely (no home at all) is a failure, never the
// file-system root.
#pragma once

#include <string>

// $XDG_DATA_HOME when it is an absolute path, else <home>/.local/share.
bool GetPlatformDataHome(std::string& out);
// $XDG_CONFIG_HOME when it is an absolute path, else <home>/.config.
bool GetPlatformConfigHome(std::string& out);
// $XDG_CACHE_HOME when it is an absolute path, else <home>/.cache.
bool GetPlatformCacheHome(std::string& out);
// Creates the folder and its missing parents (mode 0700, as the base-directory rules ask).
bool CreatePlatformUserFolder(const std::string& folder);
// The same folder however it is spelled: the path with the links, "." and ".." of the part that
// exists resolved, and the names below it that do not exist yet as written. Two spellings of one
// folder (through a link, say) give the same text, before and after the folder is made.
std::string GetPlatformFolderIdentity(const std::string& folder);
