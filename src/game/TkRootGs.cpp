#include "game/TkRootGs.h"

#include "game_framework/Game.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

qCTkRootGs::qCTkRootGs()
{
    s_pInstance = this;
    m_oScene.SetSceneName("Tk Root Settings"_qs);
}

qCTkRootGs::~qCTkRootGs()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void* qCTkRootGs::RequestRootLevel()
{
    // The scene's level set arrives with the level manager.
    qLogWarn("%s\\%s: no level manager to load the root level", kRootLevelArchive, kRootLevelPath);
    return nullptr;
}

void qCTkRootGs::Enter(const qSTime& time)
{
    qIGameState::Enter(time);
    m_uFrames = 0;
    m_oScene.SetGame(GetGame());
    m_oScene.TimedStartGame();
    m_pRootLevel = RequestRootLevel();
}

void qCTkRootGs::Leave(const qSTime& time)
{
    qLogInfo("%s: the root state ran %u frames", m_oScene.GetSceneName().CStr(), m_uFrames);
    m_pRootLevel = nullptr;
    m_oScene.TimedStopGame();
    qIGameState::Leave(time);
}

void qCTkRootGs::PostUpdate(const qSTime& time)
{
    qIGameState::PostUpdate(time);
    ++m_uFrames;
    if (m_pRootLevel)
    {
        const bool flags[2] = {false, false};
        m_oScene.Frame(time, flags);
    }
}

Q_META_CLASS_REGISTER(qCTkRootGs, qIGameState, MetaClassOption_NoCopy, nullptr)
