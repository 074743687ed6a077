/*
 * Enter starts the request and stores the scene's input context, which Update and OnUncovering
 * then use to decide when to close; with no context the state closes at once.
 */
#include "game/menus/TkRequestPadGs.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkInputSceneContext.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "ui/game_states/EngagementGs.h"

Q_META_CLASS_REGISTER(qCTkRequestPadGs, qIGameState, MetaClassOption_NoCopy, nullptr)

void qCTkRequestPadGs::Enter(const qSTime& time)
{
    qIGameState::Enter(time);
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    m_pInput = root ? root->GetScene().GetInputSceneContext() : nullptr;
    if (m_pInput)
        m_pInput->Player2Join();
    else
        MarkClosing();
}

void qCTkRequestPadGs::OnUncovering(const qSTime&)
{
    auto* engagement = dynamic_cast<qCEngagementGs*>(GetChild());
    if (!engagement)
        return;
    if (engagement->IsBackedOut() && m_iExpectedPadCount == 2 && m_pInput)
        m_pInput->Player2Quit();
    MarkClosing();
}

void qCTkRequestPadGs::Update(const qSTime&)
{
    // The default count of 0 matches when no pad is open; one open pad keeps the state waiting.
    if (IsActive() && (!m_pInput || i32(m_pInput->GetOpenPadCount()) == m_iExpectedPadCount))
        MarkClosing();
}
