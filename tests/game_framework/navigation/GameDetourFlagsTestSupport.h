// The game's stored form of navigation flag sets for tests that read the sample data: the game's
// start hooks add one word after the flags, and the data tool writes the levels that way.
#pragma once

#include "game_framework/navigation/DetourFlags.h"
#include "kernel/serialize/Serializer.h"

class CGameDetourFlagsForm
{
public:
    CGameDetourFlagsForm() { qCDetourFlagsMgr::GetInstance().SetSerializeHook(&Extra); }
    ~CGameDetourFlagsForm() { qCDetourFlagsMgr::GetInstance().SetSerializeHook(m_pPrevious); }
    CGameDetourFlagsForm(const CGameDetourFlagsForm&) = delete;
    CGameDetourFlagsForm& operator=(const CGameDetourFlagsForm&) = delete;

private:
    static bool Extra(qISerializer& s, qCDetourFlagSet&, u32)
    {
        i32 spare = 0;
        return s.SerializeInt(spare, nullptr);
    }
    qCDetourFlagsMgr::SerializeHook m_pPrevious = qCDetourFlagsMgr::GetInstance().GetSerializeHook();
};
