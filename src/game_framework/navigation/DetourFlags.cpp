#include "game_framework/navigation/DetourFlags.h"

#include <string>

qCDetourFlagsMgr& qCDetourFlagsMgr::GetInstance()
{
    static qCDetourFlagsMgr s_oInstance;
    return s_oInstance;
}

qCDetourFlagsMgr::qCDetourFlagsMgr()
{
    Reset();
}

void qCDetourFlagsMgr::Reset()
{
    for (u32 i = 0; i < kFlagCount; ++i)
    {
        m_asNames[i].Assign(qCTStringRef<qChar>(("Flag " + std::to_string(i)).c_str()));
        m_abUsed[i] = false;
    }
    m_pfnExtraTest = nullptr;
}

void qCDetourFlagsMgr::SetFlagName(u32 index, const char* name)
{
    if (index < kFlagCount)
        m_asNames[index].Assign(qCTStringRef<qChar>(name ? name : ""));
}

const qCTString<qChar>& qCDetourFlagsMgr::GetFlagName(u32 index) const
{
    static const qCTString<qChar> s_sEmpty;
    return index < kFlagCount ? m_asNames[index] : s_sEmpty;
}

void qCDetourFlagsMgr::SetFlagUsed(u32 index, bool used)
{
    if (index < kFlagCount)
        m_abUsed[index] = used;
}
