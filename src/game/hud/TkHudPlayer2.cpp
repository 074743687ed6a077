// TkHud.h: the second player's indicator and the companion's energy gauge.
#include "game/hud/TkHud.h"

#include "game/screens/TkHudSettings.h"
#include "ui/toolkit/UILabel.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr f32 kCompanionGaugeOpacity = 0.8f;
}

void qCTkHud::ShowP2Indicator(bool visible)
{
    if (visible != m_bP2IndicatorShown)
        qLogInfo("HUD: player 2 indicator %s", visible ? "shown" : "hidden");
    m_bP2IndicatorShown = visible;
    ShowIfChanged(m_apWindows[W_P2IndicatorFrame], visible, false);
}

void qCTkHud::UpdateP2Indicator(const qCVec3& position)
{
    qCUIWindow* frame = m_apWindows[W_P2IndicatorFrame];
    if (!frame)
        return;
    qCVec3 at = position;
    PlaceOnScreen(FindIn("P2_INDICATOR_FRAME", "ARROW"), frame, at, 0.0f, true, true);
    at = position;
    PlaceOnScreen(FindIn("P2_INDICATOR_FRAME", "TELEPORT_INPUT"), frame, at, 0.0f, true, false);
}

void qCTkHud::SetP2IndicatorIcon(bool custom, u32 index)
{
    auto* icon = dynamic_cast<qCUIPicture*>(FindIn("P2_INDICATOR_FRAME", "P2_INDICATOR_ICON"));
    const qCTexturePtr* picture =
        custom && m_pSettings ? m_pSettings->GetHudPicture(qCTkHudSettingsGo::kQuestHintPictureCount + index) : nullptr;
    // The icon the screen started with comes back after an emoticon.
    if (icon && !m_bP2DefaultIconKept)
    {
        m_oP2DefaultIcon = icon->m_oTexture;
        m_bP2DefaultIconKept = true;
    }
    m_iP2Icon = custom && index < qCTkHudSettingsGo::kPlayer2PictureCount ? i32(index) : -1;
    if (icon)
        icon->SetTexture(picture ? *picture : m_oP2DefaultIcon);
}

void qCTkHud::SetCompanionGauge(f32 fill)
{
    // The screen has no window of its own for it yet: the fill is kept for whoever draws it.
    m_fCompanionFill = std::clamp(std::isfinite(fill) ? fill : 0.0f, 0.0f, 1.0f);
    m_fCompanionGaugeTimer = m_pSettings ? m_pSettings->m_fTiklinizerGaugeShowMaxDuration : 3.0f;
}

void qCTkHud::UpdateCompanionGaugeOpacity(f32 dt)
{
    if (!m_bVisible)
    {
        m_fCompanionGaugeOpacity = 0.0f;
        return;
    }
    // Full while its show time runs, then fading out at one per second.
    if (m_fCompanionGaugeTimer > 0.0f)
    {
        m_fCompanionGaugeTimer = std::max(0.0f, m_fCompanionGaugeTimer - dt);
        m_fCompanionGaugeOpacity = kCompanionGaugeOpacity;
    }
    else
        m_fCompanionGaugeOpacity = std::max(0.0f, m_fCompanionGaugeOpacity - dt);
}
