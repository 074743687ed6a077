// The process environment as the platform layer reads it: variables and the desktop's display.
#pragma once

#include <string>

// The value of the environment variable name; false when it is not set.
bool GetPlatformEnvironment(const char* name, std::string& out);
// True when a desktop display is named: $DISPLAY (X11) or $WAYLAND_DISPLAY set and not empty.
bool HasPlatformDisplay();
// Sets the variable (a null value removes it); false for a name that is empty or holds "=".
// Not safe while other threads read the environment.
bool SetPlatformEnvironment(const char* name, const char* value);
