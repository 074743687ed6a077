// Facts about the running program and its user, as the system gives them.
#pragma once

#include <string>

// The program file's absolute path ('/' separators); false when it cannot be read.
bool GetPlatformExecutablePath(std::string& out);
// The login name of the effective user; false when the user database has no entry for it.
bool GetPlatformUserName(std::string& out);
