#include "game/menus/TkStateMenu.h"

#include "audio_video/fmod/FModEventGo.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game_framework/GameScene.h"
#include "game_framework/InputKeyAction.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCTkStateMenu, qIWindowDescGs, MetaClassOption_Abstract, nullptr)

void qCTkStateMenu::Enter(const qSTime& time)
{
    qIWindowDescGs::Enter(time);
    m_bResult = false;
    // The menu is first drawn at the end of this frame: a menu key down when this frame read the
    // keys (a tap the platform kept for it, the press that opened the menu) or going down before
    // the next frame reads them was pressed before the player saw the menu, and is no press for it.
    const qCTkGameScene* scene = qCTkGameScene::FindFromGame(GetGame());
    if (qCTkInputSceneContext* input = scene ? scene->GetInputSceneContext() : nullptr)
        for (u32 i = 0; i < input->GetActionCount(); ++i)
            if (qCInputKeyAction* action = input->GetAction(i);
                action && (qSTkInputActions::GetGroup(i) & qSTkInputActions::kGroupMenu))
                action->IgnoreUntilReleasedFromNextRead();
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
