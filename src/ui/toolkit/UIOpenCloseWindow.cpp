/*
 * Stacks a header row over a content panel and routes every change of the open state through Open,
 * which holds the lock check, the remembered state and the delegate call in one place. Clicks
 * arrive in OnMouseEvent, while SetStateKey and SetLocked call Open from code. The section paints
 * the header fill, arrow and icon itself in DrawContent, in the room that SetIconTexture keeps
 * free through the header's anchors. UpdateContent passes the header's preferred size on as the
 * section's content size.
 */
#include "ui/toolkit/UIOpenCloseWindow.h"
#include "ui/toolkit/UIToolGlobals.h"

#include "kernel/color/ColorConvert.h"
#include "meta/MetaClass.h"
#include "platform/Display.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qCUIOpenCloseWindowPanel, qCUILayoutWindow, MetaClassOption_Abstract | MetaClassOption_NoCopy,
                      nullptr)
Q_META_CLASS_REGISTER(qCUIOpenCloseWindow, qCUIWindow, MetaClassOption_NoCopy, nullptr)

qTEditorTextureRef qCUIOpenCloseWindow::s_oOpenIcon("Editor"_qs, "Icon\\open-close-open.png"_qs);
qTEditorTextureRef qCUIOpenCloseWindow::s_oCloseIcon("Editor"_qs, "Icon\\open-close-close.png"_qs);

namespace
{
// Shifts only the HSL lightness, clamped to 0..1: 0.95 raised by 0.15 gives 1.0. Alpha is put back
// from the input, so a translucent colour stays as translucent as it was.
qCColor WithLightness(const qCColor& colour, f32 delta)
{
    f32 h = 0.0f, s = 0.0f, l = 0.0f;
    RgbToHsl(colour, h, s, l);
    qCColor out = colour;
    HslToRgb(out, h, s, std::clamp(l + delta, 0.0f, 1.0f));
    out.m_fA = colour.m_fA;
    return out;
}
} // namespace

// ------------------------------------------------------------------------------------------ panel

qCUIOpenCloseWindowPanel::qCUIOpenCloseWindowPanel(qCUIOpenCloseWindow* section) : m_pSection(section)
{
    SetLayouter(&qCUILayouterVertMini::Instance());
    // The section's indent is the panel's left margin from the start, not 0 all round: the content
    // sits right of the open-state strip.
    SetMargins(section ? section->m_iIndent : 0, 0, 0, 0);
}

void qCUIOpenCloseWindowPanel::OnChildAdded(qCUIWindow* child)
{
    // The base class takes in the child first, so the section's layout already counts it. A panel
    // without a section skips that second step.
    qCUILayoutWindow::OnChildAdded(child);
    if (m_pSection)
        m_pSection->Layout(true);
}

// ---------------------------------------------------------------------------------------- section

qCUIOpenCloseWindow::qCUIOpenCloseWindow(const qIMetaClass* titleClass)
{
    SetMargins(0, 0, 0, 0);
    SetLayouter(&qCUILayouterVertMini::Instance());
    m_cHeaderOpen = GetSchemeColor(14);
    m_cHeaderClosed = GetSchemeColor(15);
    m_cHeaderLine = GetSchemeColor(16);
    m_pHeader = AddLayoutWindow(&qCUILayouterHorzMini::Instance(0));
    qCUIWindow* title = nullptr;
    // A class that is not a window kind, or whose instance comes back null, falls through to the
    // plain label, so m_pTitle is set from here on and the other methods use it without a check.
    if (titleClass && titleClass->IsKindOf(qCUIWindow::GetStaticMetaClass()))
        title = static_cast<qCUIWindow*>(titleClass->CreateInstance());
    if (!title)
        title = new qCUILabel();
    if (title->IsKindOf(qCUILabel::GetStaticMetaClass()))
        static_cast<qCUILabel*>(title)->m_bWrap = false;
    title->SetFlag(Flag_ClipChildren, false);
    m_pHeader->AddChild(title);
    m_pTitle = title;
    m_pTitle->UpdateContent();
    m_pPanel = new qCUIOpenCloseWindowPanel(this);
    AddChild(m_pPanel);
    static bool openAsked = false;
    static bool closeAsked = false;
    // The two static flags are shared by all sections, one for each arrow.
    m_oOpenIcon = TakeEditorTexture(s_oOpenIcon, openAsked);
    m_oCloseIcon = TakeEditorTexture(s_oCloseIcon, closeAsked);
    // Comes last because it reads the title's height, the open arrow's width and the header, all
    // set above. The null texture means no icon yet, but the anchors still have to be set.
    SetIconTexture(qCTexturePtr());
}

void qCUIOpenCloseWindow::Open(bool open)
{
    if (m_bLocked)
        return;
    // Runs even when the state does not change, so listeners may hear the same state twice. The
    // event they get is a default one, without the pointer data of the click that led here.
    m_bOpen = open;
    m_pPanel->Show(open);
    if (!m_sStateKey.IsEmpty())
        SetOpenState(m_sStateKey, open);
    qSUIMouseEvent event;
    m_dOpenClose(event, open);
}

void qCUIOpenCloseWindow::SetOpenRecursive(qCUIWindow* window, bool open)
{
    if (!window)
        return;
    // The type must match exactly before the cast. Children are walked whatever the window's type,
    // so sections nested inside plain windows are reached too.
    if (window->GetTypeId() == kTypeId)
        static_cast<qCUIOpenCloseWindow*>(window)->Open(open);
    for (qCUIWindow* child = window->GetFirstChild(); child; child = child->GetNext())
        SetOpenRecursive(child, open);
}

void qCUIOpenCloseWindow::SetLocked(bool locked)
{
    // Open returns at once while m_bLocked is set, so the section has to be opened before the flag
    // goes up. Unlocking leaves it open.
    if (locked)
        Open(true);
    m_bLocked = locked;
}

void qCUIOpenCloseWindow::SetStateKey(const qCTString<>& key, bool openByDefault)
{
    // The key is stored before Open runs, so the state chosen here, default included, is written
    // back under it. On a locked section the key is kept but no state is applied.
    m_sStateKey = key;
    const bool* found = FindOpenState(key);
    Open(found ? *found : openByDefault);
}

void qCUIOpenCloseWindow::ClearRememberedStates()
{
    ClearOpenStates();
}

void qCUIOpenCloseWindow::SetIconTexture(const qCTexturePtr& texture)
{
    m_oIcon = texture;
    const i32 titleHeight = m_pTitle->m_iHeight;
    // Room left of the title: with a title height of 16 an unlocked section starts it at 20, or at
    // 38 with an icon; a locked one, which has no arrow, at 2 or 20.
    i32 left = m_bLocked ? 2 : titleHeight + 4;
    if (m_oIcon)
        left += titleHeight + 2;
    m_pHeader->m_iAnchorLeft = left;
    m_pHeader->m_iAnchorRight = (m_oOpenIcon && m_oOpenIcon->HasSize() ? i32(m_oOpenIcon->GetWidth()) : 0) + 2;
    m_pHeader->m_iAnchorTop = 0;
    m_pHeader->m_iAnchorBottom = 0;
    Layout(true);
}

void qCUIOpenCloseWindow::SetIcon(const qCTString<>& path)
{
    qCTexturePtr texture;
    if (!path.IsEmpty())
        GetTextureLibrary().GetResourceByPath(texture, path, nullptr);
    SetIconTexture(texture);
}

void qCUIOpenCloseWindow::SetTitleScale(f32 scale)
{
    if (m_pTitle->IsKindOf(qCUILabel::GetStaticMetaClass()))
        static_cast<qCUILabel*>(m_pTitle)->SetTextScale(scale);
    UpdateContent();
}

void qCUIOpenCloseWindow::SetHeaderColor(const qCColor& colour)
{
    // The given colour is the closed one and the others derive from it: lightness 0.5 gives 0.4
    // for the open header and 0.7 for the line on top.
    m_cHeaderClosed = colour;
    m_cHeaderOpen = WithLightness(colour, -0.1f);
    m_cHeaderLine = WithLightness(colour, 0.2f);
}

void qCUIOpenCloseWindow::SetIndent(i32 indent)
{
    // Sets the right margin as well as the left, whereas the panel's constructor applies the
    // default indent on the left only.
    m_iIndent = indent;
    m_pPanel->m_iMarginLeft = indent;
    m_pPanel->m_iMarginRight = indent;
}

qCUILayoutWindow* qCUIOpenCloseWindow::GetHeaderExtra()
{
    // Made on the first call and handed back on later ones, so callers share one extra row inside
    // the header.
    if (!m_pHeaderExtra)
    {
        m_pHeaderExtra = m_pHeader->AddLayoutWindow(&qCUILayouterHorzMini::Instance(0));
        m_pHeaderExtra->m_iAnchorLeft = 5;
    }
    return m_pHeaderExtra;
}

void qCUIOpenCloseWindow::UpdateContent()
{
    m_pHeader->UpdateContent();
    const qSUIPoint size = m_pHeader->GetOuterPreferredSize();
    // The size is applied only when it differs from the last one; the panel has no part in it.
    if (size.m_iX != m_iContentWidth || size.m_iY != m_iContentHeight)
    {
        m_iContentWidth = size.m_iX;
        m_iContentHeight = size.m_iY;
        ApplyContentSize();
    }
}

void qCUIOpenCloseWindow::SetText(const qCTString<>& text)
{
    qCUIWindow::SetText(text);
    m_pTitle->SetText(text);
    m_pPanel->SetTooltip(text);
    UpdateContent();
}

void qCUIOpenCloseWindow::OnBeforeLayout(bool measure)
{
    qCUIWindow::OnBeforeLayout(measure);
    if (!m_bHideHeaderWhenEmpty)
        return;
    // A panel up to 5 high counts as empty, one of 6 shows the header. Show is called only on a
    // change.
    const bool content = m_pPanel->GetBoundsWithChildren().m_iHeight > 5;
    if (content != m_pHeader->IsVisible())
        m_pHeader->Show(content);
}

void qCUIOpenCloseWindow::OnMouseEvent(qSUIMouseEvent& event)
{
    qCUIWindow::OnMouseEvent(event);
    if (!m_pHeader->IsVisible() || event.m_iY > m_pHeader->m_iY + m_pHeader->m_iHeight)
        return;
    // The event's position is relative to the content, so the margins are added to get window
    // coordinates. Only the header, the title or the section's bare area toggles; a control placed
    // in the header keeps its own clicks.
    const qCUIWindow* under = FindWindowAt({event.m_iX + m_iMarginLeft, event.m_iY + m_iMarginTop}, true);
    if ((under != m_pHeader && under != m_pTitle && under != this) || m_bLocked)
        return;
    SetPlatformCursorShape(qEPlatformCursorShape::Hand);
    const qSUIMouseState& state = event.m_oState;
    if (state.m_aButtons[qSUIMouseState::Left].m_uPressed)
        Open(!m_bOpen);
    else if (state.m_aButtons[qSUIMouseState::Middle].m_uPressed)
    {
        // Layout is suspended while the whole subtree switches. The target state is worked out
        // once, before the walk, so nested sections all end up like this one instead of each
        // flipping its own state.
        SetState(State_LayoutSuspended, true);
        SetOpenRecursive(this, !m_bOpen);
        SetFocus();
        ResumeLayout();
    }
}

void qCUIOpenCloseWindow::DrawContent(qCUiDrawer& drawer)
{
    DrawFrame(drawer, m_iFrameStyle, 0.0f);
    if (!m_pHeader->IsVisible())
        return;
    const i32 H = m_pHeader->m_iHeight;
    const qSUIPoint c = drawer.m_oContentOrigin;
    const i32 clientWidth = m_iWidth - m_iMarginLeft - m_iMarginRight;
    const i32 clientHeight = m_iHeight - m_iMarginTop - m_iMarginBottom;
    if (m_bLocked)
        drawer.UiFillRect({c.m_iX + 1, c.m_iY + 1, clientWidth - 1, H - 1}, m_cHeaderOpen);
    else
    {
        qCColor fill = m_bOpen ? m_cHeaderOpen : m_cHeaderClosed;
        if (HasFlag(Flag_Hovered))
            fill = WithLightness(fill, 0.15f);
        drawer.UiFillRect({c.m_iX + 1, c.m_iY + 1, clientWidth - 2, H - 2}, fill);
        drawer.UiFillRect({c.m_iX, c.m_iY, clientWidth, 1}, m_cHeaderLine);
        // The strip down the left of an open panel, in the header's fill. With an indent of 8, a
        // header of 20 and a client height of 100 it is 6 wide and runs from y 19 to 99; an indent
        // of 0 has none.
        if (m_bOpen && m_iIndent != 0)
            drawer.UiFillRect({c.m_iX + 1, c.m_iY + H - 1, m_iIndent - 2, clientHeight - H}, fill);
        static constexpr f32 kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        const qCTexturePtr& arrow = m_bOpen ? m_oCloseIcon : m_oOpenIcon;
        if (arrow && arrow->HasSize())
            drawer.UiDrawPicture(arrow, kWhole, {c.m_iX + 2, c.m_iY + 1, i32(m_oCloseIcon->GetWidth()), i32(m_oCloseIcon->GetHeight())},
                                 {1.0f, 1.0f, 1.0f, 1.0f});
    }
    if (m_oIcon)
    {
        static constexpr f32 kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        const i32 arrowWidth = m_oOpenIcon && m_oOpenIcon->HasSize() ? i32(m_oOpenIcon->GetWidth()) : 0;
        // Starts after the arrow, at 16 for an arrow 12 wide, or at the left edge when locked,
        // since no arrow is drawn then.
        const i32 x = m_bLocked ? c.m_iX : c.m_iX + arrowWidth + 4;
        drawer.UiDrawPicture(m_oIcon, kWhole, {x, c.m_iY, H - 2, H - 2}, {1.0f, 1.0f, 1.0f, 1.0f});
    }
}
