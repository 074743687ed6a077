// The left and right arrows beside a menu's list: each arrow and its shadow bright while the list
// can still move that way and faded at its end, and an arrow bounces when its button gains focus.
// The menu state owns the record and binds it again each time its window is loaded (the pointers
// belong to that window).
#pragma once

#include "kernel/color/Color.h"
#include "kernel/text/String.h"
#include "platform/Types.h"
#include "ui/elements/GameButton.h"

class qCUIPicture;
class qCUIWindow;

struct qSTkArrowPair
{
    static constexpr qCColor kArrowEnabled{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr qCColor kArrowDisabled{1.0f, 1.0f, 1.0f, 0.1f};
    static constexpr qCColor kShadowEnabled{0.0f, 0.0f, 0.0f, 0.6f};
    static constexpr qCColor kShadowDisabled{0.0f, 0.0f, 0.0f, 0.2f};

    // "LEFT" and "RIGHT" under the frame, or "DOWN" and "UP" for a vertical list; a missing side
    // stays unbound. With bounce, focusing a side's "BUTTON" bounces that side's window.
    void Bind(qCUIWindow* frame, bool bounce);
    void BindWithCount(qCUIWindow* frame, i32 count)
    {
        Bind(frame, true);
        m_iCount = count;
    }
    // The menu form: bound to the window's "CENTER_ARROW_FRAME" with the list's count, each side's
    // button, once active, handed to the owner's member (left, then right).
    template <auto Left, auto Right, class T>
    void BindMenu(qCUIWindow* window, i32 count, T* owner)
    {
        UnbindMenu<Left, Right>(owner);
        BindWithCount(FindFrame(window), count);
        if (m_pLeftButton)
            m_pLeftButton->m_dActivated.template ConnectMember<Left>(owner);
        if (m_pRightButton)
            m_pRightButton->m_dActivated.template ConnectMember<Right>(owner);
    }
    template <auto Left, auto Right, class T>
    void UnbindMenu(T* owner)
    {
        if (m_pLeftButton)
            m_pLeftButton->m_dActivated.template RemoveMember<Left>(owner);
        if (m_pRightButton)
            m_pRightButton->m_dActivated.template RemoveMember<Right>(owner);
        Unbind();
    }
    // The bounce hooks removed and every pointer cleared (the window is going away).
    void Unbind();
    // "CENTER_ARROW_FRAME" among the window's children, else below them; null when missing.
    static qCUIWindow* FindFrame(qCUIWindow* window);
    // Tints both sides for the selected index; nothing while the count is 0.
    void Update(u32 index);
    // The side's arrow and shadow tinted at once; its shadow picture.
    qCUIPicture* TintSide(bool right, bool enabled);
    void SetArrowNames(const qCTString<>& left, const qCTString<>& right)
    {
        m_sLeftArrowName = left;
        m_sRightArrowName = right;
    }
    void SetShadowNames(const qCTString<>& left, const qCTString<>& right)
    {
        m_sLeftShadowName = left;
        m_sRightShadowName = right;
    }
    void SetArrowColour(const qCColor& colour, bool enabled) { (enabled ? m_cArrowEnabled : m_cArrowDisabled) = colour; }

    qCUIPicture* m_pLeftArrow = nullptr;
    qCUIPicture* m_pRightArrow = nullptr;
    qCUIPicture* m_pLeftShadow = nullptr;
    qCUIPicture* m_pRightShadow = nullptr;
    qCUIGameButton* m_pLeftButton = nullptr;
    qCUIGameButton* m_pRightButton = nullptr;
    // The windows that bounce, kept here rather than in the buttons' user values, which name
    // commands.
    qCUIWindow* m_pLeftWindow = nullptr;
    qCUIWindow* m_pRightWindow = nullptr;
    i32 m_iCount = 0;
    qCTString<> m_sLeftArrowName = "LEFT_INDICATOR"_qs;
    qCTString<> m_sRightArrowName = "RIGHT_INDICATOR"_qs;
    qCTString<> m_sLeftShadowName = "LEFT_INDICATOR_SHADOW"_qs;
    qCTString<> m_sRightShadowName = "RIGHT_INDICATOR_SHADOW"_qs;
    qCColor m_cArrowEnabled = kArrowEnabled;
    qCColor m_cArrowDisabled = kArrowDisabled;
    qCColor m_cShadowEnabled = kShadowEnabled;
    qCColor m_cShadowDisabled = kShadowDisabled;

private:
    void BindSide(qCUIWindow* side, bool right, bool bounce);
    void OnFocused(const qCUIGameButton::SEvent& event);
};
