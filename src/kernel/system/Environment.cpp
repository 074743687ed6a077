/*
 * Passes variable access to the platform layer and caps the length of a value read.
 */
#include "kernel/system/Environment.h"

#include "platform/Environment.h"

#include <string>

bool SetEnvironmentValue(const char* name, const char* value)
{
    return SetPlatformEnvironment(name, value);
}

bool GetEnvironmentValue(const char* name, qCTString<qChar>& out)
{
    std::string value;
    // The value is read into a local first, so a failure leaves out untouched; 250 bytes still
    // pass, 251 do not.
    if (!GetPlatformEnvironment(name, value) || value.size() > kMaxEnvironmentValueLength)
        return false;
    out.Append(qCTStringRef<qChar>(value));
    return true;
}
