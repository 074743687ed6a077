// The process's environment variables.
#pragma once

#include "kernel/text/String.h"

// The longest value GetEnvironmentValue reads.
inline constexpr u32 kMaxEnvironmentValueLength = 250;

// Sets the variable (an empty name, or one holding "=", is refused); a null value removes it.
bool SetEnvironmentValue(const char* name, const char* value);
// Appends the variable's value; false (nothing appended) when it is not set or longer than
// kMaxEnvironmentValueLength.
bool GetEnvironmentValue(const char* name, qCTString<qChar>& out);
