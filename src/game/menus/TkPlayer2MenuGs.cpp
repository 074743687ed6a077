#include "game/menus/TkPlayer2MenuGs.h"

#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCTkPlayer2MenuGs, qCTkStateMenu, MetaClassOption_NoCopy, nullptr)

void qCTkPlayer2MenuGs::SetPopupDuration(f32 seconds)
{
    m_fPopupDuration = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

void qCTkPlayer2MenuGs::Enter(const qSTime& time)
{
    qCTkStateMenu::Enter(time);
    m_fPopupTimer = m_fPopupDuration;
    qLogInfo("Player 2 menu: open for %.1f s", static_cast<double>(m_fPopupDuration));
}

void qCTkPlayer2MenuGs::Leave(const qSTime& time)
{
    qLogInfo("Player 2 menu: closed");
    qCTkStateMenu::Leave(time);
}

void qCTkPlayer2MenuGs::Update(const qSTime& time)
{
    // A modal message above holds the countdown, as it holds the menus' keys.
    if (!IsActive() || IsClosing())
        return;
    m_fPopupTimer -= time.m_fElapsed;
    if (m_fPopupTimer <= 0.0f)
    {
        m_fPopupTimer = 0.0f;
        CloseWith(false);
    }
}
