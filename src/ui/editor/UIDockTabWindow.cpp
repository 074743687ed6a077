/*
 * Implements dock windows whose children are tabs, and the registry that finds, opens, moves and
 * closes those tabs. A dock enters the registry in its constructor and leaves it in its
 * destructor; the registry owns the tab kinds but not the docks. The visible child is the active
 * tab, so no separate selection is stored, and UpdateDockState restores that rule on each Render.
 * A floating dock sits in a UI root of its own inside an OS window, and the listeners set by
 * AttachOSWindow tie their lifetimes together. Closing a tab may send it to its home dock instead
 * of deleting it.
 */
#include "ui/editor/UIDockTabWindow.h"

#include "kernel/color/ColorConvert.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "meta/Access.h"
#include "meta/MetaClass.h"
#include "meta/Subject.h"
#include "platform/SecureRandom.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/TextLayout.h"
#include "app/Application.h"
#include "app/Engine.h"
#include "app/MainWindow.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UISplitterWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
qCUiDockManager gDockRegistry;
// Reached through a pointer so that code running after the registry's end can see null instead of
// a dead object.
qCUiDockManager* gDockRegistryInUse = &gDockRegistry;
qCUIDesktop* gDockDesktop = nullptr;

// Clears the registry pointer once the static registry is gone.
struct SDockRegistryExit
{
    // Statics are destroyed in reverse order of declaration, so this runs just before the
    // registry's own destructor. Docks deleted later get null from GetUiDockManager and skip their
    // removal.
    ~SDockRegistryExit()
    {
        if (gDockRegistryInUse == &gDockRegistry)
            gDockRegistryInUse = nullptr;
    }
} gDockRegistryExit;

void DockRegistryHook(bool start)
{
    // The kinds hold icon references, so they are freed at the stop call and not left to static
    // destruction. The registry's destructor then finds an empty list.
    if (!start && gDockRegistryInUse)
        gDockRegistryInUse->ReleaseTabKinds();
}
qSInitHook gDockRegistryHook(&DockRegistryHook, 510);

constexpr i32 kFloatingWidth = 800;
constexpr i32 kFloatingHeight = 600;

qSUiDockTabKind* KindOfValue(u64 value)
{
    // The result may be stale or foreign; GetTabKind looks it up in the list before anything reads
    // through it.
    return reinterpret_cast<qSUiDockTabKind*>(uintptr_t(value));
}

// Answers whether the window accepts to be closed (yes without a confirm access).
bool AskConfirmDestroy(qCUIWindow* window)
{
    qIMetaClass* meta = window->GetMetaClass();
    if (!IsMetaClassReady(meta))
        return true;
    qCSubject subject;
    subject.SetValue(window, meta);
    qIConfirmDestroyAccess* access = subject.GetAccessOf<qIConfirmDestroyAccess>();
    return !access || access->ConfirmDestroy(subject);
}
} // namespace

qCUiDockManager* GetUiDockManager()
{
    return gDockRegistryInUse;
}

qCUIDesktop* GetDockDesktop()
{
    // A desktop set by SetDockDesktop wins over the manager's first one.
    if (gDockDesktop)
        return gDockDesktop;
    const qCUIManager* manager = GetUIManager();
    return manager ? manager->GetDesktop(0) : nullptr;
}

void SetDockDesktop(qCUIDesktop* desktop)
{
    gDockDesktop = desktop;
}

qCTString<> MakeFloatingDockName()
{
    u8 b[16] = {};
    if (!FillSecureRandom(b, sizeof(b)))
    {
        // Still unique within the run when the system has no generator to give.
        static u32 s_uFallback = 0;
        ++s_uFallback;
        // The counter fills the first four bytes and the other twelve stay zero, apart from the
        // version and variant bits set below.
        std::memcpy(b, &s_uFallback, sizeof(s_uFallback));
    }
    // Data3 is stored little-endian: its high nibble (the version) is in byte 7.
    b[7] = u8((b[7] & 0x0F) | 0x40);
    // The two top bits become 10, which marks the variant: 0xFF turns into 0xBF, so the fourth
    // group starts with 8, 9, a or b.
    b[8] = u8((b[8] & 0x3F) | 0x80);
    u32 data1 = 0;
    u16 data2 = 0, data3 = 0;
    std::memcpy(&data1, b, 4);
    std::memcpy(&data2, b + 4, 2);
    std::memcpy(&data3, b + 6, 2);
    return qCTString<>::FromFormat("%s%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", qCUiDockManager::kFloatingPrefix,
                                   data1, data2, data3, b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

// ---------------------------------------------------------------------------------------------
// Dock

qCUIDockTabWindow::qCUIDockTabWindow()
{
    SetLayouter(&qCUILayouterNull::Instance());
    // The top margin reserves the header strip, so client coordinates start below it and a pointer
    // in the strip has a negative y.
    SetMargins(0, kStripHeight, 0, 0);
    if (qCUiDockManager* manager = GetUiDockManager())
        manager->AddDock(this);
}

qCUIDockTabWindow::~qCUIDockTabWindow()
{
    // The registry keeps plain pointers to docks, so a dock has to take itself out before it goes.
    if (qCUiDockManager* manager = GetUiDockManager())
        manager->RemoveDock(this);
    // A dock deleted with its UI root (the program's end) takes its OS window with it.
    if (qIRenderWindow* window = m_pOSWindow)
    {
        // Detaching comes first, so that destroying the OS window cannot call OnOSWindowClosed on
        // a dock that is half destroyed.
        DetachOSWindow();
        if (qIRenderWindowMgr* windows = qIRenderWindowMgr::GetInstance())
        {
            window->ReleaseDesktop();
            windows->DestroyWindow(window);
        }
    }
}

void qCUIDockTabWindow::AttachOSWindow(qIRenderWindow* window)
{
    // The window must not be null. Its listeners hold this dock's address from here on, so
    // DetachOSWindow has to run before the dock is freed.
    m_pOSWindow = window;
    window->m_ActivationListeners.ConnectMember<&qCUIDockTabWindow::OnOSWindowActivated>(this);
    window->m_CloseListeners.ConnectMember<&qCUIDockTabWindow::OnOSWindowCloseQuery>(this);
    window->m_BeforeDestroyListeners.ConnectMember<&qCUIDockTabWindow::OnOSWindowClosed>(this);
}

void qCUIDockTabWindow::DetachOSWindow()
{
    if (!m_pOSWindow)
        return;
    m_pOSWindow->m_ActivationListeners.RemoveMember<&qCUIDockTabWindow::OnOSWindowActivated>(this);
    m_pOSWindow->m_CloseListeners.RemoveMember<&qCUIDockTabWindow::OnOSWindowCloseQuery>(this);
    m_pOSWindow->m_BeforeDestroyListeners.RemoveMember<&qCUIDockTabWindow::OnOSWindowClosed>(this);
    m_pOSWindow = nullptr;
}

void qCUIDockTabWindow::OnOSWindowActivated(qIRenderWindow* window)
{
    window->Raise();
}

void qCUIDockTabWindow::OnOSWindowCloseQuery(qIRenderWindow*, bool& refuse)
{
    // The flag comes in from outside, so nobody is asked once it is set, and the first tab that
    // declines ends the round.
    for (qCUIWindow* tab = GetFirstChild(); tab && !refuse; tab = tab->GetNext())
        refuse = !ConfirmClose(tab);
}

void qCUIDockTabWindow::OnOSWindowClosed(qIRenderWindow* window)
{
    while (qCUIWindow* tab = GetTab(0))
    {
        // The first tab is fetched anew on each pass, because closing moves or deletes it.
        // Afterwards the old pointer is only compared.
        CloseTab(tab);
        // A tab that stays (its home is this dock) would loop for ever.
        if (GetTab(0) == tab)
            break;
    }
    // The root is fetched now because destroying it at the end deletes this dock too; no member
    // may be touched after that.
    qCUIWindow* root = GetParent();
    DetachOSWindow();
    // The UI root goes with the window, and this dock with it.
    window->ReleaseDesktop();
    if (qCUIManager* ui = GetUIManager(); ui && root && root->IsKindOf(qCUIDesktop::GetStaticMetaClass()))
        ui->DestroyDesktop(static_cast<qCUIDesktop*>(root));
}

qCUIWindow* qCUIDockTabWindow::GetTab(u32 index) const
{
    qCUIWindow* tab = GetFirstChild();
    // An index past the last tab runs off the list and gives null, which GetTab(0) also returns
    // for an empty dock.
    for (; tab && index; --index)
        tab = tab->GetNext();
    return tab;
}

i32 qCUIDockTabWindow::GetTabIndex(const qCUIWindow* window) const
{
    i32 index = 0;
    for (const qCUIWindow* tab = GetFirstChild(); tab; tab = tab->GetNext(), ++index)
        if (tab == window)
            return index;
    return -1;
}

qCUIWindow* qCUIDockTabWindow::GetActiveTab() const
{
    // Between a change and the next UpdateDockState more than one tab, or none, may be visible;
    // the first visible one counts.
    for (qCUIWindow* tab = GetFirstChild(); tab; tab = tab->GetNext())
        if (tab->IsVisible())
            return tab;
    return nullptr;
}

qCUIWindow* qCUIDockTabWindow::GetTabAt(i32 x) const
{
    // Without this test a small negative x would be divided to 0 and hit the first tab.
    if (x < 0)
        return nullptr;
    return GetTab(u32(x / kHeaderWidth));
}

void qCUIDockTabWindow::AddTab(qCUIWindow* window)
{
    if (!window)
        return;
    // A window that is already a tab here is not added twice; it is resized and brought to the
    // front again.
    if (window->GetParent() != this)
        AddChild(window);
    window->m_uAnchor = 15;
    window->SetPosition(0, 0);
    window->m_rPrevRect.m_iX = 0;
    window->m_rPrevRect.m_iY = 0;
    window->SetSize(m_iWidth - m_iMarginLeft - m_iMarginRight, m_iHeight - m_iMarginTop - m_iMarginBottom);
    window->SetAutoWidth(false);
    window->SetAutoHeight(false);
    ShowOnlyTab(window);
}

void qCUIDockTabWindow::OnResize(const qSUIRect& old)
{
    qCUILayoutWindow::OnResize(old);
    // Tabs fill the client area whatever the anchors did.
    for (qCUIWindow* tab = GetFirstChild(); tab; tab = tab->GetNext())
        tab->SetSize(m_iWidth - m_iMarginLeft - m_iMarginRight, m_iHeight - m_iMarginTop - m_iMarginBottom);
}

void qCUIDockTabWindow::ShowOnlyTab(qCUIWindow* window)
{
    // Null matches no tab and hides them all; UpdateDockState then shows the first one at the next
    // draw.
    for (qCUIWindow* tab = GetFirstChild(); tab; tab = tab->GetNext())
        tab->SetVisible(tab == window);
}

void qCUIDockTabWindow::CloseTab(qCUIWindow* window)
{
    if (!window || window->GetParent() != this)
        return;
    if (m_dClose.IsBound())
    {
        qSUIWindowEvent event;
        event.m_pWindow = this;
        event.m_pOther = window;
        m_dClose(event);
        // The handler may have moved the window elsewhere, in which case the closing is done.
        if (window->GetParent() != this)
            return;
    }
    qCUiDockManager* manager = GetUiDockManager();
    const qSUiDockTabKind* kind = manager ? manager->GetTabKind(window) : nullptr;
    // A tab whose kind names a home dock is kept, not deleted. It moves there if that dock exists
    // and is another one; otherwise it stays where it is, which is why OnOSWindowClosed needs its
    // loop guard.
    if (kind && !kind->m_sHomeDockName.IsEmpty())
    {
        qCUIDockTabWindow* home = manager->FindDock(kind->m_sHomeDockName);
        if (home && home != this)
        {
            RemoveChild(window);
            home->AddTab(window);
        }
        return;
    }
    window->CloseAndDelete();
}

bool qCUIDockTabWindow::ConfirmClose(qCUIWindow* window) const
{
    // Null counts as a refusal, while a window without a confirm access agrees.
    return window && AskConfirmDestroy(window);
}

void qCUIDockTabWindow::UpdateDockState()
{
    const bool hasTabs = GetTabCount() != 0;
    // Collapses the pane once when the last tab goes, opens it once when a tab comes.
    const auto followPane = [&](bool collapsed, auto&& toggle) {
        // The flag remembers that the empty state was handled. When the last tab goes, the pane
        // collapses once; if the user reopens the empty pane, later draws leave it open, and a tab
        // that arrives then just clears the flag.
        if (m_bCollapsedByDock && hasTabs)
        {
            m_bCollapsedByDock = false;
            if (collapsed)
                toggle();
        }
        else if (!m_bCollapsedByDock && !hasTabs)
        {
            m_bCollapsedByDock = true;
            // ToggleCollapse flips the state, so it is called only when the pane is not yet as
            // wanted.
            if (!collapsed)
                toggle();
        }
    };
    qCUIWindow* parent = GetParent();
    if (parent && parent->IsKindOf(qCUISizeableWindow::GetStaticMetaClass()))
    {
        auto* sizeable = static_cast<qCUISizeableWindow*>(parent);
        // There is no collapsed flag to ask here, so a size of 4 or less along the sizing axis
        // counts as collapsed.
        const i32 size = sizeable->IsHorizontal() ? sizeable->m_iWidth : sizeable->m_iHeight;
        followPane(size <= 4, [sizeable] { sizeable->ToggleCollapse(); });
    }
    else if (parent && parent->GetParent() &&
             parent->GetParent()->IsKindOf(qCUISplitterWindow::GetStaticMetaClass()))
    {
        auto* splitter = static_cast<qCUISplitterWindow*>(parent->GetParent());
        // Only the pane that the splitter sizes may drive it; a dock in the other pane leaves the
        // splitter alone.
        if (splitter->GetSizedPane() == parent)
            followPane(splitter->IsCollapsed(), [splitter] { splitter->ToggleCollapse(); });
    }

    // The first visible tab keeps its place and later ones are hidden, so at most one stays
    // visible.
    bool seen = false;
    for (qCUIWindow* tab = GetFirstChild(); tab; tab = tab->GetNext())
    {
        if (seen)
            tab->SetVisibleNow(false);
        else if (tab->IsVisible())
            seen = true;
    }
    if (hasTabs && !seen)
        GetFirstChild()->SetVisible(true);

    if (m_bFloating && m_pOSWindow)
    {
        if (!hasTabs)
        {
            // The window manager queues it while this window draws; its close listener lets the
            // UI root (and this dock) go.
            if (qIRenderWindowMgr* windows = qIRenderWindowMgr::GetInstance())
                windows->DestroyWindow(m_pOSWindow);
            return;
        }
        // Comparing first avoids setting the title again on each draw.
        if (const qCUIWindow* active = GetActiveTab(); active && !(m_pOSWindow->GetName() == active->m_sText))
            m_pOSWindow->SetTitle(active->m_sText);
    }
}

void qCUIDockTabWindow::Render(qCUiDrawer& drawer)
{
    qCUILayoutWindow::Render(drawer);
    // This runs after drawing, since it may hide tabs or ask for the OS window to be destroyed;
    // what it changes shows from the next draw.
    UpdateDockState();
}

void qCUIDockTabWindow::DrawContent(qCUiDrawer& drawer)
{
    const qSUIPoint o = drawer.m_oOrigin;
    if (GetTabCount() == 0)
        drawer.UiFillRect({o.m_iX, o.m_iY, m_iWidth, m_iHeight}, qCColor{0.5f, 0.5f, 0.5f, 1.0f});
    const i32 width = m_iWidth - m_iMarginLeft - m_iMarginRight;
    drawer.UiFillRect({o.m_iX, o.m_iY, width, kStripHeight}, GetSchemeColor(0));
    drawer.UiFillRect({o.m_iX, o.m_iY + kStripHeight - 1, width, 1}, GetSchemeColor(9));
    qCFontPtr font = GetFontSettings();
    if (!font)
        font = qCFontPtr(GetRenderSystemFont());
    const qCUIWindow* active = GetActiveTab();
    qCUiDockManager* manager = GetUiDockManager();
    i32 x = 0;
    // Header n starts at n * kHeaderWidth. GetTabAt divides by the same width, so both must change
    // together.
    for (qCUIWindow* tab = GetFirstChild(); tab; tab = tab->GetNext(), x += kHeaderWidth)
    {
        const bool isActive = tab == active;
        const i32 hx = o.m_iX + x;
        if (!isActive)
            drawer.UiFillRect({hx, o.m_iY + 2, kHeaderWidth, 18}, GetSchemeColor(10));
        const qSUiDockTabKind* kind = manager ? manager->GetTabKind(tab) : nullptr;
        i32 textX = hx;
        if (kind && kind->m_oIcon)
        {
            static const f32 kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            drawer.UiDrawPicture(kind->m_oIcon, kWhole, {hx + 2, o.m_iY + 3, 16, 16}, qCColor{1.0f, 1.0f, 1.0f, 1.0f});
            // The 16 wide icon has 2 free on either side, so the text starts 20 further right.
            textX += 20;
        }
        if (font && !tab->m_sText.IsEmpty())
        {
            // The box ends one short of the header's right edge, where the border line is drawn.
            const qSUIRect box = {textX, o.m_iY, hx + kHeaderWidth - 1 - textX, kStripHeight};
            qSTextDrawStyle style;
            style.m_cColor = GetSchemeColor(isActive ? 17 : 19);
            style.m_fSize = drawer.GetScale();
            style.m_eHorizontalAlign = 0;
            style.m_eVerticalAlign = 1;
            style.m_fBoxWidth = f32(box.m_iWidth);
            drawer.UiDrawText(tab->m_sText, box, font, style);
        }
        const qCColor line = GetSchemeColor(9);
        drawer.UiFillRect({hx, o.m_iY + 1, kHeaderWidth, 1}, line);
        drawer.UiFillRect({hx, o.m_iY + 1, 1, kStripHeight - 1}, line);
        drawer.UiFillRect({hx + kHeaderWidth - 1, o.m_iY + 1, 1, kStripHeight - 1}, line);
        // The active header paints over the separator with the strip's background colour and so
        // seems to open into its page; the others redraw the line.
        drawer.UiFillRect({hx + 1, o.m_iY + kStripHeight - 1, kHeaderWidth - 2, 1}, isActive ? GetSchemeColor(0) : line);
    }
}

void qCUIDockTabWindow::OnMouseEvent(qSUIMouseEvent& event)
{
    qCUILayoutWindow::OnMouseEvent(event);
    // The strip covers y from -kStripHeight to -1; the rest belongs to the tab's content.
    if (event.m_iY >= 0 || event.m_iY < -kStripHeight)
        return;
    qCUIWindow* tab = GetTabAt(event.m_iX);
    if (!tab)
        return;
    const qSUIMouseState& state = event.m_oState;
    qCUiDockManager* manager = GetUiDockManager();
    if (state.m_aButtons[qSUIMouseState::Middle].m_uPressed)
    {
        if (IsPinned(tab) || !ConfirmClose(tab))
            return;
        const qSUiDockTabKind* kind = manager ? manager->GetTabKind(tab) : nullptr;
        // CloseTab would leave a tab in its home dock anyway, so the click does nothing there.
        const bool atHome =
            kind && !kind->m_sHomeDockName.IsEmpty() && manager->FindDock(kind->m_sHomeDockName) == this;
        if (!atHome)
        {
            // The neighbour is found before closing, since the tab may be gone afterwards. For the
            // last tab it is null, and UpdateDockState picks the first one later.
            ShowOnlyTab(tab->GetNext());
            CloseTab(tab);
        }
        return;
    }
    if (state.m_aButtons[qSUIMouseState::Left].m_uPressed)
    {
        ShowOnlyTab(tab);
        return;
    }
    // A tab in a floating dock is already on its own, so only docked, unpinned tabs float.
    if (state.m_aButtons[qSUIMouseState::Right].m_uPressed && !m_bFloating && !IsPinned(tab) && manager)
    {
        RemoveChild(tab);
        manager->MoveToFloatingDock(tab, {kFloatingWidth, kFloatingHeight});
    }
}

void qCUIDockTabWindow::OnDragDrop(qSUIDragEvent& event)
{
    qCUILayoutWindow::OnDragDrop(event);
    qSUIDragData* data = event.m_pData;
    if (!data)
        return;
    qCUiDockManager* manager = GetUiDockManager();
    if (event.m_bBegin)
    {
        // A drag begins once the pointer moved: where it was pressed tells whether it is a tab's.
        const qCUIManager* ui = GetUIManager();
        const qSUIPoint at = GetPositionInRoot();
        // Without a dispatching manager the press point is rebuilt from the event: its y counts
        // from below the strip, so adding kStripHeight makes -kStripHeight the dock's top edge.
        // Just y is tested below, so x does not matter.
        const qSUIPoint press = ui && ui->m_bDispatching ? ui->m_oDragPress : qSUIPoint{at.m_iX, at.m_iY + event.m_iY + kStripHeight};
        if (press.m_iY < at.m_iY || press.m_iY >= at.m_iY + kStripHeight)
            return;
        // The left press already activated the tab under the pointer in OnMouseEvent, so the
        // active tab is the one being dragged.
        qCUIWindow* tab = GetActiveTab();
        if (!tab || IsPinned(tab))
            return;
        event.m_bAccepted = true;
        event.m_sFeedback = qCTString<>();
        data->m_sLabel = tab->m_sText;
        data->m_vItems.Append(qSUIDragItem{tab, qCUIWindow::GetStaticMetaClass()});
        const qSUiDockTabKind* kind = manager ? manager->GetTabKind(tab) : nullptr;
        if (kind && kind->m_oIcon)
            data->m_oIcon = kind->m_oIcon;
        else
            GetTextureLibrary().GetResourceByPath(data->m_oIcon, qCTString<>("Editor\\Icon\\Document-icon.png"), nullptr);
        return;
    }
    // One window, from anywhere but this dock's own tabs.
    if (data->m_vItems.GetCount() != 1)
        return;
    const qSUIDragItem& item = data->m_vItems[0];
    // The payload is an untyped object, so its class has to be checked before the cast.
    if (!item.m_pObject || !item.m_pClass || !item.m_pClass->IsKindOf(qCUIWindow::GetStaticMetaClass()))
        return;
    auto* window = static_cast<qCUIWindow*>(item.m_pObject);
    if (window->GetParent() == this)
        return;
    // A window holding this dock cannot become its tab: the tree would loop.
    for (const qCUIWindow* up = this; up; up = up->GetParent())
        if (up == window)
            return;
    event.m_bAccepted = true;
    event.m_sFeedback = qCTString<>();
    // While the pointer hovers, the drop is only accepted; the window tree changes on release.
    if (event.m_bReleased)
    {
        if (qCUIWindow* parent = window->GetParent())
            parent->RemoveChild(window);
        AddTab(window);
    }
}

Q_META_CLASS_REGISTER(qCUIDockTabWindow, qCUILayoutWindow, MetaClassOption_NoCopy, nullptr)

// ---------------------------------------------------------------------------------------------
// Manager

qCUiDockManager::~qCUiDockManager()
{
    ReleaseTabKinds();
    // The docks themselves are not deleted here, as they belong to their window trees.
    m_vDocks.Clear();
}

void qCUiDockManager::ReleaseTabKinds()
{
    for (qSUiDockTabKind* kind : m_vTabKinds)
        delete kind;
    m_vTabKinds.Clear();
}

qCUIDockTabWindow* qCUiDockManager::FindDock(const qCTString<>& name) const
{
    for (qCUIDockTabWindow* dock : m_vDocks)
        if (dock->m_sName == name)
            return dock;
    return nullptr;
}

qSUiDockTabKind* qCUiDockManager::FindTabKind(const qCTString<>& kindName) const
{
    for (qSUiDockTabKind* kind : m_vTabKinds)
        if (kind->m_sKindName == kindName)
            return kind;
    return nullptr;
}

qSUiDockTabKind* qCUiDockManager::GetTabKind(qCUIWindow* window) const
{
    if (!window)
        return nullptr;
    if (window->m_uUserValue)
    {
        // The cached kind, when it is still one of ours.
        qSUiDockTabKind* cached = KindOfValue(window->m_uUserValue);
        // Only the address is compared, so a stale value is not read through. A value that is not
        // in the list gives null, without a second try by name.
        return m_vTabKinds.Contains(cached) ? cached : nullptr;
    }
    if (window->m_sName.IsEmpty())
        return nullptr;
    for (qSUiDockTabKind* kind : m_vTabKinds)
        if (kind->m_sWindowName == window->m_sName)
        {
            // Caching the match in the window makes later calls independent of its name. Where
            // kinds share a window name, the first registered one wins.
            window->m_uUserValue = u64(reinterpret_cast<uintptr_t>(kind));
            return kind;
        }
    return nullptr;
}

// The kind must not be null: null would match the first tab that has no kind.
qCUIWindow* qCUiDockManager::FindTabOfKind(const qSUiDockTabKind* kind) const
{
    for (const qCUIDockTabWindow* dock : m_vDocks)
        for (qCUIWindow* tab = dock->GetFirstChild(); tab; tab = tab->GetNext())
            if (GetTabKind(tab) == kind)
                return tab;
    return nullptr;
}

qCUIWindow* qCUiDockManager::FindTabWindow(const qCTString<>& windowName) const
{
    for (const qCUIDockTabWindow* dock : m_vDocks)
        for (qCUIWindow* tab = dock->GetFirstChild(); tab; tab = tab->GetNext())
            if (tab->m_sName == windowName && !dock->IsPinned(tab))
                return tab;
    return nullptr;
}

qCUIDockTabWindow* qCUiDockManager::FindDockOf(const qCUIWindow* window) const
{
    if (!window)
        return nullptr;
    // Only a direct parent counts, so a window nested inside a tab is not found.
    for (qCUIDockTabWindow* dock : m_vDocks)
        if (window->GetParent() == dock)
            return dock;
    return nullptr;
}

qCUIWindow* qCUiDockManager::FindFirstTabOfClass(const qIMetaClass* cls) const
{
    for (const qCUIDockTabWindow* dock : m_vDocks)
        for (qCUIWindow* tab = dock->GetFirstChild(); tab; tab = tab->GetNext())
            if (tab->IsKindOf(cls))
                return tab;
    return nullptr;
}

void qCUiDockManager::CollectTabsOfClass(const qIMetaClass* cls, qCTVector<qCUIWindow*>& out) const
{
    for (const qCUIDockTabWindow* dock : m_vDocks)
        for (qCUIWindow* tab = dock->GetFirstChild(); tab; tab = tab->GetNext())
            if (tab->IsKindOf(cls))
            {
                // The matches are added to what the list already holds. Its capacity doubles from
                // 8 to 16 to 32, so long lists are seldom copied.
                if (out.GetCount() == out.GetCapacity())
                    out.Reserve(out.GetCapacity() < 8 ? 8 : out.GetCapacity() * 2);
                out.Append(tab);
            }
}

qCUIWindow* qCUiDockManager::FindTabByPath(const qIMetaClass* cls, const qCTString<>& path) const
{
    qCTString<> pieces[3];
    u32 count = 0;
    const char* text = path.CStr();
    const u32 length = path.GetLength();
    for (u32 i = 0; i < length;)
    {
        // Empty pieces are skipped, so "/Left//Scene/1" reads like "Left/Scene/1". A fourth piece,
        // or fewer than three, gives null.
        u32 end = i;
        while (end < length && text[end] != '/')
            ++end;
        if (end > i)
        {
            if (count == 3)
                return nullptr;
            pieces[count++] = qCTString<>(qCTStringRef<>(text + i, end - i));
        }
        i = end + 1;
    }
    if (count != 3)
        return nullptr;
    const qCUIDockTabWindow* dock = FindDock(pieces[0]);
    if (!dock)
        return nullptr;
    // Text that is not a number reads as 0.
    const long index = std::strtol(pieces[2].CStr(), nullptr, 10);
    long n = 0;
    qCUIWindow* last = nullptr;
    for (qCUIWindow* tab = dock->GetFirstChild(); tab; tab = tab->GetNext())
    {
        if (!(tab->m_sName == pieces[1]))
            continue;
        const bool matches = tab->IsKindOf(cls);
        // The counter runs over tabs of the given name, including those of another class, and not
        // over all the dock's tabs.
        if (n++ == index && matches)
            return tab;
        if (matches)
            last = tab;
    }
    // When no tab has the wanted number, the last one of the right name and class is used:
    // "Left/Scene/5" with two such Scene tabs gives the second.
    return last;
}

qCTString<> qCUiDockManager::GetTabPath(const qCUIDockTabWindow* dock, const qCUIWindow* window)
{
    if (!dock || !window)
        return qCTString<>();
    return qCTString<>::FromFormat("%s/%s/%d", dock->m_sName.CStr(), window->m_sName.CStr(), dock->GetTabIndex(window));
}

qSUiDockTabKind* qCUiDockManager::RegisterTabKind(const qCTString<>& windowName, const qCTString<>& homeDockName,
                                                  qCTDelegate<qCUIWindow*()> factory, const qCTString<>& kindName,
                                                  const qCTString<>& iconPath)
{
    auto* kind = new qSUiDockTabKind();
    kind->m_sKindName = kindName;
    kind->m_sWindowName = windowName;
    kind->m_sHomeDockName = homeDockName;
    kind->m_dFactory = factory;
    if (!iconPath.IsEmpty())
        GetTextureLibrary().GetResourceByPath(kind->m_oIcon, iconPath, nullptr);
    // The registry owns the kind; the returned pointer is valid until ReleaseTabKinds.
    m_vTabKinds.Append(kind);
    return kind;
}

qSUiDockTabKind* qCUiDockManager::RegisterTabKind(const qCTString<>& windowName, const qCTString<>& homeDockName,
                                                  const qIMetaClass* factoryClass, const qCTString<>& iconPath)
{
    auto* kind = new qSUiDockTabKind();
    // OpenTab looks kinds up by this name, so a kind made from a class is opened by its class
    // name.
    kind->m_sKindName = factoryClass ? qCTString<>(factoryClass->GetName()) : qCTString<>();
    kind->m_sWindowName = windowName;
    kind->m_sHomeDockName = homeDockName;
    kind->m_pFactoryClass = factoryClass;
    // Here the icon is loaded only once a resource root is set.
    if (!iconPath.IsEmpty() && !GetResourceRootPath().IsEmpty())
        GetTextureLibrary().GetResourceByPath(kind->m_oIcon, iconPath, nullptr);
    m_vTabKinds.Append(kind);
    return kind;
}

qCUIWindow* qCUiDockManager::CreateTabWindow(qSUiDockTabKind* kind) const
{
    if (!kind)
        return nullptr;
    qCUIWindow* window = nullptr;
    // A factory class takes precedence over the delegate. One that is not a window class gives
    // null, and the delegate is not tried.
    if (kind->m_pFactoryClass)
    {
        if (kind->m_pFactoryClass->IsKindOf(qCUIWindow::GetStaticMetaClass()))
            window = static_cast<qCUIWindow*>(kind->m_pFactoryClass->CreateInstance());
    }
    else if (kind->m_dFactory.IsBound())
        window = kind->m_dFactory();
    // Setting the kind at once lets GetTabKind answer before the window has a name or a dock.
    if (window)
        window->m_uUserValue = u64(reinterpret_cast<uintptr_t>(kind));
    return window;
}

qCUIWindow* qCUiDockManager::OpenTab(const qCTString<>& kindName)
{
    qSUiDockTabKind* kind = FindTabKind(kindName);
    if (!kind)
        return nullptr;
    // A kind has at most one tab opened this way: a second call brings the existing one forward
    // instead of creating another.
    if (qCUIWindow* existing = FindTabOfKind(kind))
    {
        ActivateTab(existing);
        return existing;
    }
    qCUIWindow* window = CreateTabWindow(kind);
    if (!window)
        return nullptr;
    window->SetName(kind->m_sWindowName);
    qCUIDockTabWindow* home = kind->m_sHomeDockName.IsEmpty() ? nullptr : FindDock(kind->m_sHomeDockName);
    // Without a home dock, or when none of that name exists at the moment, the tab opens in a
    // floating dock.
    if (home)
        home->AddTab(window);
    else if (!MoveToFloatingDock(window, {kFloatingWidth, kFloatingHeight}))
    {
        // No dock took the window, so it has to be deleted here.
        window->CloseAndDelete();
        return nullptr;
    }
    return window;
}

void qCUiDockManager::ActivateTab(qCUIWindow* window)
{
    qCUIDockTabWindow* dock = FindDockOf(window);
    if (!dock)
        return;
    if (!window->IsVisible())
        dock->ShowOnlyTab(window);
    if (dock->m_bFloating && dock->m_pOSWindow)
        dock->m_pOSWindow->Raise();
}

bool qCUiDockManager::CanCloseAll() const
{
    for (const qCUIDockTabWindow* dock : m_vDocks)
        for (qCUIWindow* tab = dock->GetFirstChild(); tab; tab = tab->GetNext())
            if (!dock->ConfirmClose(tab))
                return false;
    return true;
}

bool qCUiDockManager::IsFloatingDockName(const qCTString<>& name)
{
    // The length test keeps the comparison of the first four characters inside the name.
    return name.GetLength() >= 4 && std::memcmp(name.CStr(), kFloatingPrefix, 4) == 0;
}

bool qCUiDockManager::CloseTabOfManager(qCUIWindow* window)
{
    qCUIDockTabWindow* dock = FindDockOf(window);
    if (!dock)
        return false;
    dock->CloseTab(window);
    // True means that a dock held the window, not that it is gone: CloseTab may have kept it or
    // sent it home.
    return true;
}

qCUIDockTabWindow* qCUiDockManager::CreateFloatingDock(qSUIPoint size)
{
    qIRenderWindowMgr* windows = qIRenderWindowMgr::GetInstance();
    qCUIManager* ui = GetUIManager();
    if (!windows || !ui)
    {
        qLogError("Dock: no window manager to open a floating dock with");
        return nullptr;
    }
    // The root comes first because the OS window is created for it; if that fails, the root is
    // destroyed again below.
    qCUIDesktop* root = ui->CreateDesktop(nullptr, qCTString<>());
    root->SetSize(size.m_iX, size.m_iY);
    // The sizes become unsigned, so they are held at 1 or more: a width of -5 would otherwise turn
    // into a huge number.
    qIRenderWindow* window = windows->CreateWindow(root, u32(std::max(size.m_iX, 1)), u32(std::max(size.m_iY, 1)),
                                                   false, qCTString<>(), true, 0);
    if (!window)
    {
        qLogError("Dock: the %dx%d window of a floating dock cannot be made", size.m_iX, size.m_iY);
        ui->DestroyDesktop(root);
        return nullptr;
    }
    window->SetTitle(qCTString<>());
    root->m_cBackground = qCColor{0.0f, 0.0f, 0.0f, 1.0f};
    auto* dock = new qCUIDockTabWindow();
    root->AddChild(dock);
    dock->m_bFloating = true;
    // The constructor registered the dock before it had this name, so FindDock can find it by name
    // only from here on.
    dock->SetName(MakeFloatingDockName());
    dock->AttachOSWindow(window);
    dock->SetPosition(0, 0);
    // The dock fills the root's client area; AddTab later sizes the tab from this, so it has to be
    // set before the dock is returned.
    dock->SetSize(root->m_iWidth - root->m_iMarginLeft - root->m_iMarginRight,
                  root->m_iHeight - root->m_iMarginTop - root->m_iMarginBottom);
    dock->SetAutoWidth(false);
    dock->SetAutoHeight(false);
    dock->m_uAnchor = 15;
    return dock;
}

qCUIDockTabWindow* qCUiDockManager::MoveToFloatingDock(qCUIWindow* window, qSUIPoint size)
{
    qCUIDockTabWindow* dock = CreateFloatingDock(size);
    // On failure the window is left untouched and null is returned, so the caller still has to
    // deal with it, as OpenTab does.
    if (dock)
        dock->AddTab(window);
    return dock;
}
