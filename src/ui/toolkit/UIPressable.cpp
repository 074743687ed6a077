/*
 * Update folds the counted buttons into one state, arms on a press and returns true for the
 * release that completes a click; ReportClick tells the listeners, the click delegate first and
 * OnChange after it.
 */
#include "ui/toolkit/UIPressable.h"

bool qCUIPressableHelper::Update(qSUIPoint position, const qSUIMouseState& state)
{
    bool down = false, pressed = false, released = false;
    for (u32 button : {u32(qSUIMouseState::Left), u32(qSUIMouseState::Right)})
    {
        if (!(button == qSUIMouseState::Left ? m_bLeft : m_bRight))
            continue;
        down |= state.m_aButtons[button].m_uHeld != 0;
        pressed |= state.m_aButtons[button].m_uPressed != 0;
        released |= state.m_aButtons[button].m_uReleased != 0;
    }
    // With no counted button held or released and the pointer where it was, nothing is new, so
    // m_bChanged and the click state stay as they are.
    if (!down && !released && position.m_iX == m_oLast.m_iX && position.m_iY == m_oLast.m_iY)
        return false;
    m_oLast = position;
    m_bChanged = true;
    if (pressed)
        m_bArmed = m_bClickPending = true;
    if (m_bArmed && down)
        m_bClickPending = true;
    if (!released)
        return false;
    m_bArmed = false;
    if (!m_bClickPending)
        return false;
    m_bClickPending = false;
    return true;
}

void ReportClick(qCUIWindow& control, const qCTDelegate<void(qSUIMouseEvent&)>& click, qSUIPoint point,
                 const qSUIMouseState& state)
{
    qSUIMouseEvent event;
    event.m_pWindow = &control;
    event.m_iX = point.m_iX;
    event.m_iY = point.m_iY;
    event.m_oState = state;
    click(event);
    control.OnChange({&control, true});
}
