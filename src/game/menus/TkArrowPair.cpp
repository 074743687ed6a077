/*
 * Finds the arrow widgets inside a menu's frame, tints them by the position in the list and
 * bounces a side's window when its button is hovered. Binding fills the pointers that the tinting
 * and the hover handler read; Unbind clears them and has to run while the buttons still exist. A
 * missing arrow, shadow or button is passed over.
 */
#include "game/menus/TkArrowPair.h"

#include "game/menus/TkMenuSupport.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIWindow.h"

void qSTkArrowPair::Unbind()
{
    for (qCUIGameButton* button : {m_pLeftButton, m_pRightButton})
        if (button)
            button->m_dHovered.RemoveMember<&qSTkArrowPair::OnFocused>(this);
    m_pLeftArrow = m_pRightArrow = m_pLeftShadow = m_pRightShadow = nullptr;
    // Cleared only after the loop above, which needs these pointers to remove the hooks.
    m_pLeftButton = m_pRightButton = nullptr;
    m_pLeftWindow = m_pRightWindow = nullptr;
}

qCUIWindow* qSTkArrowPair::FindFrame(qCUIWindow* window)
{
    if (!window)
        return nullptr;
    if (qCUIWindow* child = window->FindChild("CENTER_ARROW_FRAME"_qs))
        return child;
    return qTkMenus::FindNamed(window, "CENTER_ARROW_FRAME");
}

void qSTkArrowPair::Bind(qCUIWindow* frame, bool bounce)
{
    // This drops the old pointers without removing their hover hooks, so a pair that is already
    // bound must go through Unbind first, as BindMenu does.
    m_pLeftArrow = m_pRightArrow = m_pLeftShadow = m_pRightShadow = nullptr;
    m_pLeftButton = m_pRightButton = nullptr;
    m_pLeftWindow = m_pRightWindow = nullptr;
    if (!frame)
        return;
    qCUIWindow* left = qTkMenus::FindNamed(frame, "LEFT");
    qCUIWindow* right = qTkMenus::FindNamed(frame, "RIGHT");
    // The vertical names are tried only when both horizontal ones are missing. DOWN then takes the
    // left role, towards index 0, and UP the right.
    if (!left && !right)
    {
        left = qTkMenus::FindNamed(frame, "DOWN");
        right = qTkMenus::FindNamed(frame, "UP");
    }
    if (left)
        BindSide(left, false, bounce);
    if (right)
        BindSide(right, true, bounce);
}

void qSTkArrowPair::BindSide(qCUIWindow* side, bool right, bool bounce)
{
    (right ? m_pRightArrow : m_pLeftArrow) = side->FindDescendantOf<qCUIPicture>(right ? m_sRightArrowName : m_sLeftArrowName);
    (right ? m_pRightShadow : m_pLeftShadow) =
        side->FindDescendantOf<qCUIPicture>(right ? m_sRightShadowName : m_sLeftShadowName);
    qCUIGameButton* button = side->FindDescendantOf<qCUIGameButton>("BUTTON"_qs);
    (right ? m_pRightButton : m_pLeftButton) = button;
    (right ? m_pRightWindow : m_pLeftWindow) = side;
    if (button && bounce)
        button->m_dHovered.ConnectMember<&qSTkArrowPair::OnFocused>(this);
}

void qSTkArrowPair::OnFocused(const qCUIGameButton::SEvent& event)
{
    qCUIWindow* side = event.m_pButton == m_pLeftButton ? m_pLeftWindow
                       : event.m_pButton == m_pRightButton ? m_pRightWindow
                                                           : nullptr;
    if (side)
        side->PlayAnimByName("Bouncy"_qs, false);
}

qCUIPicture* qSTkArrowPair::TintSide(bool right, bool enabled)
{
    qCUIPicture* arrow = right ? m_pRightArrow : m_pLeftArrow;
    qCUIPicture* shadow = right ? m_pRightShadow : m_pLeftShadow;
    if (arrow)
        arrow->m_cColor = enabled ? m_cArrowEnabled : m_cArrowDisabled;
    if (shadow)
        shadow->m_cColor = enabled ? m_cShadowEnabled : m_cShadowDisabled;
    return shadow;
}

void qSTkArrowPair::Update(u32 index)
{
    if (m_iCount <= 0)
        return;
    TintSide(false, index != 0);
    // With a count of 4, index 3 fades the right side because 3 < 3 fails; a count of 1 fades
    // both. The i64 casts keep the unsigned index from being compared directly with a signed
    // count.
    TintSide(true, i64(index) < i64(m_iCount) - 1);
}
