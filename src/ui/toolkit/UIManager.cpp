/*
 * Implements the root window of a window tree and the manager that feeds such trees with input.
 * Mouse input arrives per desktop, updates that desktop's pointer state and goes to the capture
 * window or down the tree, while key input starts at the focus window and climbs its parents.
 * Windows can be dismissed from inside their own handlers, so deletion goes through a queue that
 * Update drains. The manager holds raw window pointers for focus, capture, hover, the tooltip and
 * its lists, so a dying window has to pass through ForgetWindow before its memory goes.
 */
#include "ui/toolkit/UIManager.h"

#include "game_framework/GameState.h"
#include "render/RenderDefaults.h"
#include "resources/ResourceDatabase.h"
#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayouters.h"

namespace
{
// Set by the manager's constructor and cleared by its destructor, so it is null outside a
// manager's lifetime. Callers have to test it.
qCUIManager* g_pUIManager = nullptr;
} // namespace

qCUIManager* GetUIManager()
{
    return g_pUIManager;
}

// ------------------------------------------------------------------------------------- desktop

qCUIDesktop::qCUIDesktop()
{
    SetMargins(0, 0, 0, 0);
    SetLayouter(&qCUILayouterNull::Instance());
    SetFlag(Flag_ClipChildren | Flag_MouseTarget, false);
    SetState(0x80, false);
}

qCUIDesktop::~qCUIDesktop()
{
    // Children leave first: their own teardown still reads this desktop's update list.
    if (!HasState(State_Closed))
        Close();
}

void qCUIDesktop::OnContentChanged()
{
    if (m_pOwner)
        OnDescendantChanged();
}

void qCUIDesktop::OnResize(const qSUIRect& old)
{
    qCUIWindow::OnResize(old);
    Layout(true);
    // 1920 by 1080 gives about 1.78. A height of 0 gives 1 instead of a division by zero.
    m_fAspectRatio = m_iHeight > 0 ? f32(m_iWidth) / f32(m_iHeight) : 1.0f;
}

void qCUIDesktop::DrawContent(qCUiDrawer& drawer)
{
    if (m_cBackground.m_fA != 0.0f)
        drawer.UiFillRect({drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY, m_iWidth, m_iHeight}, m_cBackground);
}

Q_META_CLASS_REGISTER(qCUIDesktop, qCUIWindow, MetaClassOption_NoCopy, nullptr)

// ------------------------------------------------------------------------------------- manager

namespace
{
// Game states keep acting while a tool window is modal over them.
bool AnyModalToolWindow()
{
    return g_pUIManager && g_pUIManager->GetTopModal();
}
} // namespace

qCUIManager::qCUIManager()
{
    g_pUIManager = this;
    qIGameState::SetModalWindowQuery(&AnyModalToolWindow);
}

// Teardown goes from the shared tooltip to the desktops and then to whatever is still queued. The
// global pointer stays valid until the end, because closing windows may still ask for the manager.
qCUIManager::~qCUIManager()
{
    Uninit();
    if (m_pTooltip)
    {
        qCUIWindow* tooltip = m_pTooltip;
        tooltip->CloseAndDelete();
        m_pTooltip = nullptr;
    }
    while (!m_vDesktops.IsEmpty())
    {
        qCUIDesktop* desktop = *m_vDesktops.Last();
        // The desktop leaves both the list and the delete queue before it is freed, so neither can
        // hand out a dead pointer or free it a second time.
        m_vDesktops.RemoveAt(m_vDesktops.GetCount() - 1);
        m_vDeletion.Remove(desktop);
        delete desktop;
    }
    // Frees windows that the teardown has queued. No desktop is left, so no update callbacks run.
    Update(0.0f);
    // If a newer manager has registered itself meanwhile, its pointer and its modal query stay in
    // place.
    if (g_pUIManager == this)
    {
        g_pUIManager = nullptr;
        qIGameState::SetModalWindowQuery(nullptr);
    }
}

qCUIDesktop* qCUIManager::CreateDesktop(void* owner, const qCTString<>& title)
{
    auto* desktop = new qCUIDesktop();
    desktop->SetText(title);
    desktop->SetMargins(0, 0, 0, 0);
    desktop->SetLayouter(&qCUILayouterNull::Instance());
    // A desktop is its own root, so GetRoot gives a usable answer when the desktop itself has the
    // focus.
    qCUIWindow::SetRoot(desktop, desktop);
    desktop->m_pOwner = owner;
    m_vDesktops.Append(desktop);
    return desktop;
}

void qCUIManager::DestroyDesktop(qCUIDesktop* desktop)
{
    // Remove fails for a desktop that is not listed, which makes a second call for the same
    // desktop harmless.
    if (!desktop || !m_vDesktops.Remove(desktop))
        return;
    // Walks from the top of the stack down. EndModal shrinks the stack during the loop, so the
    // index is tested again before it is used.
    for (u32 i = m_vModal.GetCount(); i-- > 0;)
        if (i < m_vModal.GetCount() && m_vModal[i]->GetRoot() == desktop)
            EndModal(m_vModal[i]);
    // The tooltip is shared by all desktops. It moves to the first remaining one so that it does
    // not go down with this tree.
    if (!m_vDesktops.IsEmpty() && m_pTooltip && m_pTooltip->GetParent() == desktop)
        m_vDesktops[0]->AddChild(m_pTooltip);
    QueueForDeletion(desktop);
}

void qCUIManager::Init()
{
    if (m_bInitialised)
        return;
    // Without resource roots (a manager of its own, away from the program) the skin stays empty.
    if (HasResourceRoot())
    {
        GetTextureLibrary().GetResource(qCResourceRef("Ui"_qs, "UI.png"_qs, qCTexture::GetStaticMetaClass()), nullptr,
                                        m_oSkinTexture);
        GetFontLibrary().GetResource(qCResourceRef::GetDefaultResourcePath(), nullptr, m_oDefaultFont);
        // The default placeholder stands for the render module's system font, which has pages.
        if ((!m_oDefaultFont || m_oDefaultFont->IsPlaceholder() || !m_oDefaultFont->GetPageTexture()) && GetRenderSystemFont())
            m_oDefaultFont = qCFontPtr(GetRenderSystemFont());
    }
    // The tooltip survives Uninit, so a later Init finds it here and does not create a second one.
    if (!m_pTooltip)
    {
        // Alignment code 3: the text centred both ways.
        auto* label = new qCUILabel();
        label->m_iAlignH = 1;
        label->m_iAlignV = 1;
        m_pTooltip = label;
        m_pTooltip->SetName("Tooltip");
        m_pTooltip->m_fFadeTime = 0.1f;
        m_pTooltip->SetOpacity(1.0f);
        m_pTooltip->SetFlag(qCUIWindow::Flag_MouseTarget, false);
        m_pTooltip->SetSpacing(10, 10, 10, 10);
        m_pTooltip->SetMargins(4, 2, 4, 2);
        if (!m_vDesktops.IsEmpty())
            m_vDesktops[0]->AddChild(m_pTooltip);
        m_pTooltip->HideNow();
    }
    m_bInitialised = true;
}

void qCUIManager::Uninit()
{
    m_bInitialised = false;
    m_oSkinTexture.Release();
    m_oDefaultFont.Release();
    // The shared tooltip keeps a copy of the font of the last window it served, and lives until the
    // manager goes, after every resource is unloaded: let the copy go with the manager's own font.
    if (m_pTooltip)
    {
        m_pTooltipOwner = nullptr;
        m_pTooltip->HideNow();
        m_pTooltip->SetFont(qCFontPtr());
    }
    FlushDeletions();
}

// Each round is a whole Update with the last frame time, so the desktops' update callbacks run
// again in each round too.
void qCUIManager::FlushDeletions()
{
    // Closing one window can queue others: run until the queue stays empty.
    while (!m_vDeletion.IsEmpty())
        Update(m_fFrameTime);
}

void qCUIManager::Update(f32 frameTime)
{
    m_fFrameTime = frameTime;
    // Each window stays queued while it closes, so that its parent never frees it; windows queued
    // meanwhile wait for the next frame.
    const u32 count = m_vDeletion.GetCount();
    // The count is fixed before the loop. With three windows queued, a fourth one queued by the
    // first Close stays for the next call.
    for (u32 n = 0; n < count && !m_vDeletion.IsEmpty(); ++n)
    {
        qCUIWindow* window = m_vDeletion[0];
        // Takes the window off the modal stack while it is still alive, which also unblocks the
        // windows beneath it.
        if (IsModal(window))
            EndModal(window);
        if (!window->HasState(qCUIWindow::State_Closed))
            window->Close();
        // New entries are appended at the end, so index 0 still names this window after Close.
        m_vDeletion.RemoveAt(0);
        delete window;
    }
    // The order matters: the top modal window is raised first, then a visible tooltip, which so
    // ends up above it.
    if (qCUIWindow* top = GetTopModal())
        top->BringToFront();
    if (m_pTooltip && m_pTooltip->GetAlpha() > 0.0f)
        m_pTooltip->BringToFront();
    for (u32 i = 0; i < m_vDesktops.GetCount(); ++i)
        m_vDesktops[i]->RunUpdates(frameTime);
}

void qCUIManager::HideSharedTooltipNow()
{
    if (m_pTooltip)
        m_pTooltip->Show(false, true);
}

// Records the pointer on the desktop first, since handlers read position and deltas from there.
// Then come a running drag, the tooltip check, and at last either the capture window or the normal
// walk down the tree.
void qCUIManager::DispatchMouse(qCUIDesktop* desktop, qSUIPoint position, const qSUIMouseState& state)
{
    if (!desktop)
        return;
    m_bDispatching = true;
    const f32 x = f32(position.m_iX);
    const f32 y = f32(position.m_iY);
    if (!desktop->m_bMouseSeen || x != desktop->m_fMouseX || y != desktop->m_fMouseY)
    {
        // The first position seen has no predecessor, so its delta is 0. Later a move from (10,
        // 10) to (13, 8) gives (3, -2).
        desktop->m_fMouseDeltaX = desktop->m_bMouseSeen ? x - desktop->m_fMouseX : 0.0f;
        desktop->m_fMouseDeltaY = desktop->m_bMouseSeen ? y - desktop->m_fMouseY : 0.0f;
        desktop->m_fMouseX = x;
        desktop->m_fMouseY = y;
        desktop->m_bMouseSeen = true;
    }
    else
        desktop->m_fMouseDeltaX = desktop->m_fMouseDeltaY = 0.0f;
    // A desktop without size counts as 1 wide or high, which keeps the ratios finite. At a width
    // of 200, x = 50 gives 0.25.
    const f32 w = desktop->m_iWidth > 0 ? f32(desktop->m_iWidth) : 1.0f;
    const f32 h = desktop->m_iHeight > 0 ? f32(desktop->m_iHeight) : 1.0f;
    desktop->m_fMouseRatioX = x / w;
    desktop->m_fMouseRatioY = y / h;
    desktop->m_fMouseDeltaRatioX = desktop->m_fMouseDeltaX / w;
    desktop->m_fMouseDeltaRatioY = desktop->m_fMouseDeltaY / h;

    // Cleared before each dispatch, so a window stays hovered or pressed only if the windows'
    // handling names it again.
    m_pHover = nullptr;
    m_pPressed = nullptr;
    bool dragged = false;
    if (!m_oDrag.IsEmpty())
    {
        // Stays true when the release below clears the record, so the release that ends a drag
        // does not also reach the tree as an ordinary mouse event.
        dragged = true;
        m_bDropAccepted = false;
        desktop->OnDragOver(position, state, m_oDrag);
        if (!state.m_aButtons[qSUIMouseState::Left].m_uHeld)
            m_oDrag.Clear();
    }
    if (m_pTooltipOwner)
    {
        const qCUIWindow* parent = m_pTooltipOwner->GetParent();
        if (!m_pTooltipOwner->IsVisible() || (parent && !parent->IsVisibleInTree()))
            HideSharedTooltipNow();
    }
    if (m_pCapture)
    {
        // The captured window takes the point in its own client coordinates, wherever it is.
        const qSUIPoint at = m_pCapture->GetPositionInRoot();
        // With the window at x 100, a left margin of 4 and a scroll of -20, a pointer at 150
        // becomes 150 - 100 - 4 + 20 = 66. Capture comes before the cursor mode test, so a
        // captured window gets input in mode 1 too.
        m_pCapture->OnMouse({position.m_iX - at.m_iX - m_pCapture->m_iMarginLeft - m_pCapture->m_iScrollX,
                             position.m_iY - at.m_iY - m_pCapture->m_iMarginTop - m_pCapture->m_iScrollY},
                            state);
    }
    else if (!dragged && m_uCursorMode != 1)
        desktop->OnMouse(position, state);
    m_bDispatching = false;
}

void qCUIManager::SendCursor(qCUIDesktop* desktop, i32 x, i32 y, u32 buttons, u32 doubleClicks, i32 wheel)
{
    if (!desktop)
        return;
    qSUIMouseState state;
    for (u32 i = 0; i < qSUIMouseState::ButtonCount; ++i)
    {
        const bool now = (buttons >> i) & 1u;
        // Edges come from comparing old and new bits: going from 01 to 10 releases the left button
        // and presses the next one.
        const bool before = (desktop->m_uButtons >> i) & 1u;
        state.m_aButtons[i].m_uHeld = now;
        state.m_aButtons[i].m_uPressed = now && !before;
        state.m_aButtons[i].m_uReleased = !now && before;
        state.m_aButtons[i].m_uDoubleClicked = i < 2 && ((doubleClicks >> i) & 1u);
    }
    // Just the direction is kept, so a wheel value of 120 becomes 1.
    state.m_iWheel = i8(wheel < 0 ? -1 : wheel > 0 ? 1 : 0);
    desktop->m_uButtons = buttons;
    DispatchMouse(desktop, {x, y}, state);
}

void qCUIManager::BubbleKey(qCUIWindow* start, qSUIKeyEvent& event)
{
    // ForgetWindow clears m_pKeyTarget when that window goes away, so comparing it after each
    // callback shows whether the window may still be touched. A nested dispatch changes it as well
    // and ends this walk.
    for (qCUIWindow* window = start; window;)
    {
        m_pKeyTarget = window;
        event.m_pWindow = window;
        window->m_dKeyFirst(event);
        if (m_pKeyTarget != window)
            break;
        // A handled event skips OnKey and m_dKeyLast from here upwards, but the parents'
        // m_dKeyFirst still runs. m_bStop ends the climb altogether.
        if (!event.m_bHandled)
        {
            window->OnKey(event);
            if (m_pKeyTarget != window)
                break;
            if (!event.m_bHandled)
                window->m_dKeyLast(event);
            if (m_pKeyTarget != window)
                break;
        }
        if (event.m_bStop)
            break;
        window = window->GetParent();
    }
    m_pKeyTarget = nullptr;
}

void qCUIManager::DispatchKey(u32 key, bool released)
{
    qSUIKeyEvent event;
    event.m_uKeyCode = key;
    event.m_bReleased = released;
    // Without a focus window the walk has no start and the key is dropped.
    BubbleKey(m_pFocus, event);
}

void qCUIManager::DispatchChar(qCUIWindow* window, u32 codePoint, u32 key)
{
    qSUIKeyEvent event;
    event.m_uCodePoint = codePoint;
    // The narrow field holds ASCII only: 0x41 is kept, while 0xE9 leaves 0 here and is found in
    // m_uCodePoint.
    event.m_uCharacter = codePoint < 0x80 ? u8(codePoint) : 0;
    event.m_uKeyCode = key;
    BubbleKey(window ? window : m_pFocus, event);
}

namespace
{
// Queues instead of deleting, because it runs inside the click of a button that belongs to the
// window being dismissed.
void EndTopModalByDeletion(qCUIManager* manager, qSUIMouseEvent&)
{
    if (qCUIWindow* top = manager->GetTopModal())
        manager->QueueForDeletion(top);
}
} // namespace

qCUIWindow* qCUIManager::ShowMessage(const qCTString<>& text)
{
    if (m_vDesktops.IsEmpty())
        return nullptr;
    auto* window = new qCUIWindow();
    window->m_fFadeTime = 0.25f;
    window->SetLayouter(&qCUILayouterVertMini::Instance());
    m_vDesktops[0]->AddChild(window);
    qCUILabel* label = window->AddLabel(text);
    label->SetSpacing(10, 10, 10, 10);
    qCUIButton* ok = window->AddButton("Ok");
    ok->SetSpacing(10, 10, 10, 10);
    ok->m_dClick = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&EndTopModalByDeletion>(this);
    // The window needs its final size now, because ShowModal centres it by that size.
    window->Layout(true);
    ShowModal(window, true, false, m_vDesktops[0]);
    return window;
}

void qCUIManager::ShowModal(qCUIWindow* window, bool center, bool atPointer, qCUIDesktop* desktop)
{
    if (!window || !desktop)
        return;
    m_pTooltipOwner = nullptr;
    HideSharedTooltipNow();
    // A window already on the stack keeps its place. To come out on top it has to leave through
    // EndModal first.
    if (!m_vModal.Contains(window))
        m_vModal.Append(window);
    // Blocks all children of the desktop, then frees this window again, so input is left to the
    // newest modal window.
    for (qCUIWindow* child = desktop->GetFirstChild(); child; child = child->GetNext())
        child->SetState(qCUIWindow::State_Blocked, true);
    window->SetState(qCUIWindow::State_Blocked, false);
    window->SetState(qCUIWindow::State_Modal, true);
    if (window->GetParent() != desktop)
        desktop->AddChild(window);
    window->Show(true);
    // Positions count inside the margins. A window 300 wide on a desktop of 800 without margins
    // lands at x = 250.
    if (center)
        window->SetPosition((desktop->m_iWidth - desktop->m_iMarginLeft - desktop->m_iMarginRight - window->m_iWidth) / 2,
                            (desktop->m_iHeight - desktop->m_iMarginTop - desktop->m_iMarginBottom - window->m_iHeight) / 2);
    else if (atPointer)
    {
        window->SetPosition(i32(desktop->m_fMouseX), i32(desktop->m_fMouseY));
        window->ClampToParent(false);
    }
    SetFocus(window);
}

// While modal windows remain, just the topmost one is released and the rest stay blocked. The
// children of the desktop are all released once the stack is empty.
void qCUIManager::Unblock(qCUIDesktop* desktop)
{
    if (qCUIWindow* top = GetTopModal())
    {
        top->SetState(qCUIWindow::State_Blocked, false);
        return;
    }
    if (!desktop)
        return;
    for (qCUIWindow* child = desktop->GetFirstChild(); child; child = child->GetNext())
        child->SetState(qCUIWindow::State_Blocked, false);
}

void qCUIManager::EndModal(qCUIWindow* window)
{
    if (!window || !m_vModal.Contains(window))
        return;
    // Read before RemoveChild detaches the window, because Unblock still needs the desktop.
    qCUIDesktop* root = window->GetRoot();
    window->HideNow();
    window->SetState(qCUIWindow::State_Modal, false);
    if (root && window->GetParent() == root)
        root->RemoveChild(window);
    // Has to precede Unblock, which would otherwise find this window as the top one. The window is
    // hidden and detached here, not deleted.
    m_vModal.Remove(window);
    Unblock(root);
}

void qCUIManager::EndTopModal()
{
    if (qCUIWindow* top = GetTopModal())
        EndModal(top);
}

qCUIWindow* qCUIManager::GetTopModal() const
{
    return m_vModal.IsEmpty() ? nullptr : m_vModal[m_vModal.GetCount() - 1];
}

void qCUIManager::AddPopup(qCUIWindow* window)
{
    if (window && !m_vPopups.Contains(window))
        m_vPopups.Append(window);
}

void qCUIManager::CloseAllPopups()
{
    // The list itself is not emptied here; an entry leaves it in ForgetWindow.
    for (qCUIWindow* popup : m_vPopups)
        QueueForDeletion(popup);
}

void qCUIManager::QueueForDeletion(qCUIWindow* window)
{
    // A window queued twice would be freed twice.
    if (window && !m_vDeletion.Contains(window))
        m_vDeletion.Append(window);
}

void qCUIManager::ForgetWindow(qCUIWindow* window)
{
    // Rescues the tooltip from a tree that is going away by moving it to the first desktop, unless
    // that desktop is the one going.
    if (!m_vDesktops.IsEmpty() && m_pTooltip && m_pTooltip != window && m_pTooltip->IsDescendantOf(window) &&
        window != m_vDesktops[0])
        m_vDesktops[0]->AddChild(m_pTooltip);
    if (m_pFocus == window)
        m_pFocus = nullptr;
    if (window == m_pTooltip)
    {
        m_pTooltip = nullptr;
        m_pTooltipOwner = nullptr;
    }
    if (window == m_pTooltipOwner)
    {
        m_pTooltipOwner = nullptr;
        HideSharedTooltipNow();
    }
    // Goes through SetCapture so that the desktop's delegate also gives back the system capture.
    if (m_pCapture == window)
        SetCapture(nullptr);
    if (m_pKeyTarget == window)
        m_pKeyTarget = nullptr;
    if (m_pHover == window)
        m_pHover = nullptr;
    if (m_pPressed == window)
        m_pPressed = nullptr;
    if (m_pDragCandidate == window)
        m_pDragCandidate = nullptr;
    m_vPopups.Remove(window);
    if (IsModal(window))
        EndModal(window);
}

void qCUIManager::SetFocus(qCUIWindow* window)
{
    if (window == m_pFocus)
        return;
    qCUIWindow* old = m_pFocus;
    // Assigned before OnFocusLost, so a handler that asks for the focus sees the new window. That
    // handler may move the focus again, hence the second test before OnFocusGained.
    m_pFocus = window;
    if (old)
        old->OnFocusLost(window);
    if (m_pFocus && m_pFocus == window)
        m_pFocus->OnFocusGained();
}

qCUIDesktop* qCUIManager::GetActiveDesktop() const
{
    if (m_pFocus && m_pFocus->GetRoot())
        return m_pFocus->GetRoot();
    return m_vDesktops.IsEmpty() ? nullptr : m_vDesktops[0];
}

void qCUIManager::SetCapture(qCUIWindow* window)
{
    if (window == m_pCapture)
        return;
    // The old desktop is told to release before the new one is told to take, even if both are the
    // same desktop.
    if (m_pCapture && m_pCapture->GetRoot())
        m_pCapture->GetRoot()->m_dSystemCapture(false);
    if (window && window->GetRoot())
        window->GetRoot()->m_dSystemCapture(true);
    m_pCapture = window;
}

qCUIWindow* qCUIManager::AttachTooltip(qCUIWindow* parent)
{
    if (!m_pTooltip || !parent)
        return m_pTooltip;
    if (m_pTooltip->GetParent() != parent)
        parent->AddChild(m_pTooltip);
    return m_pTooltip;
}
