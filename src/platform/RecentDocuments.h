// The desktop's list of recently used files: $XDG_DATA_HOME/recently-used.xbel (an XML bookmark
// file that file choosers and file managers share).
#pragma once

#include <string>

// Records path (made absolute) as used now by application: a new entry, or the file's existing
// entry updated in place; the list is replaced atomically. A list that cannot be read or parsed is
// left as it is and not rewritten. False with the reason in error; listPath receives the list's
// path whenever it is known.
bool AddPlatformRecentDocument(const char* path, const char* application, std::string& listPath, std::string& error);
