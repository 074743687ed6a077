/*
 * Drives a virtual game pad from a text file that a test rewrites while the program runs.
 * ReadSwitch attaches the pad and keeps the path, Update turns the file's words into button
 * states, and Detach gives the pad up. The attached flag ties them together: until ReadSwitch
 * succeeds, and again after Detach, Update does nothing.
 */
#include "app/VirtualPadSwitch.h"

#include "app/CommandLine.h"
#include "kernel/system/Log.h"
#include "platform/FileSystem.h"

#include <sstream>
#include <vector>

bool qCVirtualPadSwitch::ReadSwitch(const qSApplicationArgs* args)
{
    const char* path = FindArgumentValue(args, "-virtualpad=");
    if (!path)
        return false;
    if (!*path)
    {
        qLogError("-virtualpad= names no file: no virtual pad");
        return false;
    }
    m_sPath = path;
    // A wired pad of the most common kind.
    m_bAttached = AttachPlatformVirtualPad(m_oPad, 0x045E, 0x028E, "Virtual pad");
    if (m_bAttached)
        qLogInfo("Virtual pad: attached, its buttons read from %s", path);
    else
        qLogError("Virtual pad: the pad for %s could not be attached", path);
    return m_bAttached;
}

void qCVirtualPadSwitch::Update()
{
    if (!m_bAttached)
        return;
    std::vector<u8> bytes;
    // A missing file holds no button: the test may not have written it yet.
    ReadPlatformFileBytes(m_sPath.c_str(), bytes);
    std::string text(bytes.begin(), bytes.end());
    // The pad keeps its buttons while the text stays the same. The remembered text starts empty,
    // so a file missing from the first frame changes and logs nothing.
    if (text == m_sText)
        return;
    m_sText = text;
    std::istringstream words(text);
    std::vector<bool> down(PlatformVirtualPadButtonCount(), false);
    std::string held, name;
    while (words >> name)
    {
        const i32 button = PlatformVirtualPadButtonFromName(name.c_str());
        // The sign is tested before the cast, which would turn a negative result into a huge
        // index. An unknown word is skipped and the others still count: "a foo b" holds a and b.
        if (button < 0 || u32(button) >= down.size())
        {
            qLogError("Virtual pad: %s names \"%s\", which is no button", m_sPath.c_str(), name.c_str());
            continue;
        }
        down[u32(button)] = true;
        held += (held.empty() ? "" : " ") + name;
    }
    // Every button is set, not just the named ones, so one dropped from the file is released.
    for (u32 i = 0; i < down.size(); ++i)
        SetPlatformVirtualPadButton(m_oPad, i, down[i]);
    if (held.empty())
        qLogInfo("Virtual pad: no button held");
    else
        qLogInfo("Virtual pad: %s held", held.c_str());
}

void qCVirtualPadSwitch::Detach()
{
    if (!m_bAttached)
        return;
    DetachPlatformVirtualPad(m_oPad);
    m_bAttached = false;
}
