#include "kernel/system/UserName.h"

#include "platform/SystemInfo.h"

#include <string>

bool GetUserNameText(qCTString<qChar>& out)
{
    std::string name;
    if (!GetPlatformUserName(name))
        return false;
    out.Append(qCTStringRef<qChar>(name));
    return true;
}
