#include "kernel/system/UserName.h"

#include "platform/SystemInfo.h"

#include <string>

void AppendUserName(qCTString<qChar>& out)
{
    std::string name;
    if (GetPlatformUserName(name))
        out.Append(qCTStringRef<qChar>(name));
}
