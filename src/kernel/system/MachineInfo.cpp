#include "kernel/system/MachineInfo.h"

#include "kernel/system/StartHook.h"
#include "kernel/system/ExecutablePath.h"
#include "platform/Crash.h"
#include "platform/OperatingSystem.h"

#include <cstring>
#include <string>

namespace
{
char gDescription[kMaxOperatingSystemTextLength + 1] = {};

// The length of text cut to at most limit bytes, never inside a UTF-8 sequence.
size_t CutLength(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    size_t length = limit;
    while (length > 0 && (static_cast<u8>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

// The platform layer's start: the description and the program's path are made once, which tells
// early whether the system answers; nothing is kept.
void PlatformStartHook(bool start)
{
    if (!start)
        return;
    DescribeOperatingSystem();
    qCTString<qChar> path;
    GetExecutablePath(path);
    AppendExecutableFolder(path);
}
qSInitHook gPlatformStartHook(&PlatformStartHook, 10001);
} // namespace

void GetComputerNameText(qCTString<qChar>& out)
{
    std::string name;
    if (GetPlatformComputerName(name))
        out.Append(qCTStringRef<qChar>(name.data(), u32(CutLength(name, kMaxComputerNameLength))));
}

bool DescribeOperatingSystem()
{
    gDescription[0] = '\0';
    std::string text;
    if (!GetPlatformOsDescription(text))
        return false;
    const size_t length = CutLength(text, kMaxOperatingSystemTextLength);
    std::memcpy(gDescription, text.data(), length);
    gDescription[length] = '\0';
    return true;
}

const char* GetOperatingSystemDescription()
{
    return gDescription;
}

bool GetOperatingSystemText(qCTString<qChar>& out)
{
    if (!DescribeOperatingSystem())
        return false;
    out.Append(qCTStringRef<qChar>(gDescription));
    return true;
}

bool IsWindowsVersion5()
{
    return false;
}
