#include "game/menus/TkStateMenu.h"

#include "audio_video/fmod/FModEventGo.h"
#include "game_framework/GameScene.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCTkStateMenu, qIWindowDescGs, MetaClassOption_Abstract, nullptr)

void qCTkStateMenu::Enter(const qSTime& time)
{
    qIWindowDescGs::Enter(time);
    m_bResult = false;
}

void qCTkStateMenu::Deliver()
{
    m_bResultDelivered = true;
    if (m_pCloseCallback)
        m_pCloseCallback(m_pCloseContext, m_bResult);
}

void qCTkStateMenu::NotifyResult()
{
    if (m_bNotifyOnConfirm && !m_bResultDelivered)
        Deliver();
}

void qCTkStateMenu::CloseWith(bool result)
{
    m_bResult = result;
    Close();
}

void qCTkStateMenu::Leave(const qSTime& time)
{
    if (!m_bResultDelivered)
        Deliver();
    // The holder's window goes, then the key actions.
    qIWindowDescGs::Leave(time);
}

void qCTkStateMenu::StopPauseMusic(qCGameScene* rootScene)
{
    if (!rootScene)
        return;
    if (auto* pause = dynamic_cast<qCBasicFModEventGo*>(rootScene->FindBasicFModEventGo("PAUSE"_qs)))
        pause->Stop(false);
}
