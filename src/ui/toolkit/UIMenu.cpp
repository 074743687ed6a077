/*
 * Implements a popup menu of labelled rows with headers, nested submenus, a typed filter and its
 * own scroll bar. A menu owns its items and an item owns its submenu, but on screen each open menu
 * is a separate modal child of the desktop, linked by m_pParentMenu and m_pOpenSubmenu. Mouse and
 * keys move the current row; choosing one runs its delegates and then closes the chain from the
 * top menu. Closing and freeing are separate steps: Close notifies and may queue the menu, and
 * queued menus ignore further input. Layout, hit testing and drawing walk the same filtered list
 * with one line height, so they have to change together.
 */
#include "ui/toolkit/UIMenu.h"

#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "kernel/color/ColorConvert.h"
#include "kernel/system/Log.h"
#include "kernel/text/TextView.h"
#include "render/TextLayout.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UISplitterWindow.h"
#include "ui/toolkit/UIToolGlobals.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qCUIMenu, qCUIWindow, MetaClassOption_NoCopy, nullptr)

namespace
{
// Used when no font is set or its line height is not positive, which keeps later divisions by the
// row height valid.
constexpr i32 kDefaultLineHeight = 16;
constexpr f32 kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};

bool Drawable(const qCTexturePtr& texture)
{
    return texture && texture->IsLoaded() && texture->HasSize();
}

// The text before the first c, and the rest after it; false without c.
bool SplitAt(const qCTString<>& text, char c, qCTString<>& head, qCTString<>& tail)
{
    // Splits at the first separator only: "File/Open/Recent" gives "File" and "Open/Recent". A
    // separator at the end leaves an empty tail.
    const i32 at = text.IndexOf(c);
    if (at < 0)
        return false;
    head = qCTString<>(text.CStr(), u32(at));
    tail = qCTString<>(text.CStr() + at + 1, text.GetLength() - u32(at) - 1);
    return true;
}

// Loaded on first need into the global reference, which lets it go before the textures are unloaded
// (a static pointer would outlive the texture library at exit).
qCTexturePtr SubmenuArrow()
{
    static bool asked = false;
    return TakeEditorTexture(g_oEditorArrowRight, asked);
}
} // namespace

void qCUIItem::SetLabel(const qCTString<>& label)
{
    if (label.GetLength() <= kMaxLabelLength)
    {
        m_sLabel = label;
        return;
    }
    qLogWarn("UI item label of %u bytes cut to %u bytes", label.GetLength(), kMaxLabelLength);
    m_sLabel = qCTString<>(label.CStr(), kMaxLabelLength);
}

// ------------------------------------------------------------------------------------ lifetime

qCUIMenu::qCUIMenu()
{
    HideNow();
    m_fFadeTime = 0.2f;
    // Room for the scroll bar, which Render draws 12 pixels wide and 2 from the right edge.
    // TrackScroll takes presses right of the client area as presses on the bar.
    m_iMarginRight += 16;
}

qCUIMenu::~qCUIMenu()
{
    m_iCurrent = -1;
    // A menu destroyed without being closed still tells those who hold resources for it.
    if (!m_bCloseNotified)
        NotifyClose();
    // The comparison makes sure that just this menu's own binding is removed. Left in place, it
    // would call into a freed menu when the owner closes.
    if (m_pOwner && m_pOwner->m_dClose == qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&OnOwnerClosed>(this))
        m_pOwner->m_dClose = {};
    m_pOwner = nullptr;
    if (m_pParentMenu)
    {
        // A submenu freed by someone else leaves no dangling link in its parent.
        for (qSUIMenuItem* item : m_pParentMenu->m_vItems)
            if (item->m_pSubmenu == this)
                item->m_pSubmenu = nullptr;
        if (m_pParentMenu->m_pOpenSubmenu == this)
            m_pParentMenu->m_pOpenSubmenu = nullptr;
        m_pParentMenu = nullptr;
    }
    qCTVector<qSUIMenuItem*> items;
    // The items leave the member list before they are destroyed, so a removal delegate that looks
    // at the menu finds no half-destroyed rows.
    items.TakeFrom(m_vItems);
    for (qSUIMenuItem* item : items)
        DestroyItem(item);
    m_pChosen = nullptr;
    m_pOpenSubmenu = nullptr;
}

// Runs the removal delegates while the item and its submenu are still whole, then frees the
// submenu and the item. The caller must already have taken the item out of m_vItems.
void qCUIMenu::DestroyItem(qSUIMenuItem* item)
{
    qSUIMenuEvent event{this, true, item};
    for (const qTUIMenuItemDelegate& removal : item->m_vRemoval)
        removal(event);
    if (qCUIMenu* sub = item->m_pSubmenu)
    {
        // The links are cut in both directions first. With its parent still set, the submenu's
        // Close would go on to close this menu.
        item->m_pSubmenu = nullptr;
        sub->m_pParentMenu = nullptr;
        if (m_pOpenSubmenu == sub)
            m_pOpenSubmenu = nullptr;
        qCUIManager* manager = GetUIManager();
        // A submenu already queued is the queue's to free.
        if (!manager || !manager->IsQueuedForDeletion(sub))
        {
            // Keeps Close from queueing the submenu, which is deleted directly below and would
            // otherwise be freed twice.
            sub->m_bDeleteOnClose = false;
            sub->Close();
            delete sub;
        }
    }
    delete item;
}

// ------------------------------------------------------------------------------------ items

void qCUIMenu::TakeItem(qSUIMenuItem* item)
{
    // An item inserted again moves instead of being owned twice.
    m_vItems.Remove(item);
}

// The menu owns the new item. The returned pointer is for filling in the rest and dies with the
// menu.
qSUIMenuItem* qCUIMenu::AddItem(const qCTString<>& label)
{
    auto* item = new qSUIMenuItem();
    item->SetLabel(label);
    m_vItems.Append(item);
    return item;
}

qSUIMenuItem* qCUIMenu::AddItemByPath(const qCTString<>& path)
{
    return AddItemByPathDepth(path, 1);
}

// Works down one segment per call. "File/Recent|Today" finds or adds the row "File", gives it a
// submenu, and there adds "Today" under the header "Recent". The returned item is the last one, in
// the deepest menu.
qSUIMenuItem* qCUIMenu::AddItemByPathDepth(const qCTString<>& path, u32 depth)
{
    qCTString<> head, tail;
    if (!SplitAt(path, '/', head, tail))
        return AddGroupedItem(path);
    // The depth starts at 1, so a path with exactly the allowed number of segments passes. In a
    // longer one the last allowed segment becomes a plain item and the rest is dropped, which
    // bounds the recursion.
    if (depth >= kMaxPathSegments)
    {
        qLogWarn("Menu path of more than %u segments cut: \"%s\"", kMaxPathSegments, path.CStr());
        return AddGroupedItem(head);
    }
    qSUIMenuItem* folder = nullptr;
    for (qSUIMenuItem* item : m_vItems)
        if (item->m_sLabel == head)
        {
            folder = item;
            break;
        }
    if (!folder)
        folder = AddItem(head);
    // An existing row without a submenu gets one here, so a plain item can become a folder later.
    if (!folder->m_pSubmenu)
    {
        qCUIMenu* sub = CreateSubmenu(folder);
        sub->m_uUserValue = m_uUserValue;
        qCTString<> title = folder->m_sLabel;
        title.Append(" SubMenu");
        sub->m_sText = title;
    }
    return folder->m_pSubmenu->AddItemByPathDepth(tail, depth + 1);
}

qSUIMenuItem* qCUIMenu::AddGroupedItem(const qCTString<>& text)
{
    qCTString<> group, label;
    if (!SplitAt(text, '|', group, label))
        return AddItem(text);
    // Searches headers only, so an ordinary row with the same text is not taken for the group.
    qSUIMenuItem* header = FindItem(group, true);
    if (!header)
    {
        header = AddItem(group);
        header->m_bHeader = true;
    }
    auto* item = new qSUIMenuItem();
    item->SetLabel(label);
    InsertAfterGroup(item, header);
    // The filter keeps a header while one of its items matches.
    header->m_vChildren.Append(item);
    return item;
}

qSUIMenuItem* qCUIMenu::FindItem(const qCTString<>& label, bool header) const
{
    for (qSUIMenuItem* item : m_vItems)
        if (item->m_bHeader == header && item->m_sLabel == label)
            return item;
    return nullptr;
}

i32 qCUIMenu::IndexOf(const qSUIMenuItem* item) const
{
    for (u32 i = 0; i < m_vItems.GetCount(); ++i)
        if (m_vItems[i] == item)
            return i32(i);
    return -1;
}

// Puts the item at the end of the header's group, which runs up to the next header. In [H1, a, b,
// H2, c] an item for H1 goes to index 3, before H2. An unlisted header sends it to the end of the
// menu.
void qCUIMenu::InsertAfterGroup(qSUIMenuItem* item, qSUIMenuItem* header)
{
    if (!item || item == header)
        return;
    TakeItem(item);
    const i32 at = IndexOf(header);
    u32 end = m_vItems.GetCount();
    if (at >= 0)
    {
        for (u32 i = u32(at) + 1; i < m_vItems.GetCount(); ++i)
            if (m_vItems[i]->m_bHeader)
            {
                end = i;
                break;
            }
    }
    *m_vItems.InsertAt(end) = item;
}

void qCUIMenu::InsertAfter(qSUIMenuItem* item, qSUIMenuItem* other)
{
    if (!item || item == other)
        return;
    // Removal shifts the later rows, so the neighbour's index is looked up afterwards. Moving a
    // behind c in [a, b, c] first leaves [b, c], then inserts at 2.
    TakeItem(item);
    const i32 at = IndexOf(other);
    *m_vItems.InsertAt(at >= 0 ? u32(at) + 1 : 1) = item;
}

void qCUIMenu::InsertBefore(qSUIMenuItem* item, qSUIMenuItem* other)
{
    if (!item || item == other)
        return;
    // Same order as in InsertAfter. If the neighbour is not in this menu, the item goes to the
    // front.
    TakeItem(item);
    const i32 at = IndexOf(other);
    *m_vItems.InsertAt(at >= 0 ? u32(at) : 0) = item;
}

void qCUIMenu::AppendItem(qSUIMenuItem* item)
{
    if (!item)
        return;
    TakeItem(item);
    m_vItems.Append(item);
}

// Repeated calls return the same submenu. It belongs to the item from here on, and DestroyItem
// frees it unless the delete queue already holds it.
qCUIMenu* qCUIMenu::CreateSubmenu(qSUIMenuItem* item)
{
    if (!item)
        return nullptr;
    if (item->m_pSubmenu)
        return item->m_pSubmenu;
    auto* sub = new qCUIMenu();
    sub->m_pParentMenu = this;
    item->m_pSubmenu = sub;
    return sub;
}

void qCUIMenu::SortItems()
{
    // The sort is stable, so rows with equal labels keep their order. Headers are compared by
    // label like other rows.
    std::stable_sort(m_vItems.begin(), m_vItems.end(), [](const qSUIMenuItem* a, const qSUIMenuItem* b) {
        return qCTTextView<>(a->m_sLabel.CStr()).Less(b->m_sLabel.CStr());
    });
}

// ------------------------------------------------------------------------------------ geometry

i32 qCUIMenu::GetLineHeight() const
{
    const qCFontPtr& font = GetFontSettings();
    if (font && font->GetLineHeight() > 0)
        return i32(font->GetLineHeight());
    return kDefaultLineHeight;
}

// Decides whether a row is shown. A header also stays when one of its children matches, but a
// child needs a match of its own even if its header matches.
bool qCUIMenu::MatchesFilter(const qSUIMenuItem* item) const
{
    if (!item)
        return false;
    if (m_sFilter.IsEmpty())
        return true;
    if (qCTTextView<>(item->m_sLabel.CStr()).ContainsAllWords(m_sFilter.CStr()))
        return true;
    if (item->m_bHeader)
        for (const qCUIItem* child : item->m_vChildren)
            if (child && qCTTextView<>(child->m_sLabel.CStr()).ContainsAllWords(m_sFilter.CStr()))
                return true;
    return false;
}

i32 qCUIMenu::FilterRowHeight() const
{
    return m_sFilter.IsEmpty() ? 0 : GetLineHeight();
}

u32 qCUIMenu::CountVisibleItems() const
{
    u32 n = 0;
    for (const qSUIMenuItem* item : m_vItems)
        n += MatchesFilter(item) ? 1 : 0;
    return n;
}

// Gives the row's top without the scroll offset, or -1 for a row that is filtered out or not in
// this menu. At a line height of 16 with a filter set, the third shown row starts at 16 + 2 * 16 =
// 48.
i32 qCUIMenu::ItemY(const qSUIMenuItem* item) const
{
    if (!MatchesFilter(item))
        return -1;
    const i32 h = GetLineHeight();
    i32 y = FilterRowHeight();
    for (const qSUIMenuItem* other : m_vItems)
    {
        if (other == item)
            return y;
        if (MatchesFilter(other))
            y += h;
    }
    return -1;
}

// Inverse of ItemY. The result is an index into m_vItems, not the number of the shown row, and -1
// means that no row is there. The lower edge already belongs to the next row: at height 16 without
// a filter, y = 15 is the first row and 16 the second.
i32 qCUIMenu::ItemAtY(i32 y) const
{
    const i32 h = GetLineHeight();
    i32 top = FilterRowHeight();
    for (u32 i = 0; i < m_vItems.GetCount(); ++i)
    {
        if (!MatchesFilter(m_vItems[i]))
            continue;
        if (y >= top && y < top + h)
            return i32(i);
        top += h;
    }
    return -1;
}

void qCUIMenu::UpdateSize()
{
    const i32 h = GetLineHeight();
    const qCFontPtr& font = GetFontSettings();
    i32 widest = 0;
    u32 visible = 0;
    for (const qSUIMenuItem* item : m_vItems)
    {
        if (!MatchesFilter(item))
            continue;
        ++visible;
        const i32 label = font ? i32(std::ceil(font->GetTextWidth(item->m_sLabel.CStr(), 1.0f))) : 0;
        // The extra line height leaves room for the square submenu arrow on the right. A label 80
        // wide at height 16 needs 96, and the fixed 16 below make it 112.
        widest = std::max(widest, h + item->m_iExtraWidth + label);
    }
    const i32 rows = i32(visible) + (m_sFilter.IsEmpty() ? 0 : 1);
    SetContentSize(16 + widest, h * rows);
    // The bar works before the first drawing too.
    m_oScroll.m_iContentHeight = h * i32(visible);
}

// Run after the set of shown rows changes. The current row is kept while it still matches;
// otherwise the first selectable row takes over, or none if there is no such row.
void qCUIMenu::Refresh()
{
    UpdateSize();
    ShowTooltipText({0, 0}, qCTString<>());
    const qSUIMenuItem* current = GetCurrentItem();
    if (current && MatchesFilter(current))
        return;
    for (u32 i = 0; i < m_vItems.GetCount(); ++i)
    {
        const qSUIMenuItem* item = m_vItems[i];
        if (MatchesFilter(item) && !item->m_bDisabled && !item->m_bHeader)
        {
            SetCurrentItem(i32(i));
            return;
        }
    }
    SetCurrentItem(-1);
}

void qCUIMenu::SetFilter(const qCTString<>& filter)
{
    m_sFilter = filter;
    // The old offset may lie beyond the end of the new, shorter list, so scrolling starts over at
    // the top.
    m_iScrollX = m_iScrollY = 0;
    Refresh();
}

// ------------------------------------------------------------------------------------ current item

f32 qCUIMenu::GetClock() const
{
    // Uses the desktop's running total of update time, so the hover delay counts updates and not
    // wall time.
    return GetRoot() ? GetRoot()->m_fTotalTime : 0.0f;
}

// An index out of range means no current row. A disabled row also clears the current one, while a
// header leaves it as it was. A real change closes the open submenu, since that belonged to the
// former row.
void qCUIMenu::SetCurrentItem(i32 index)
{
    if (index == m_iCurrent)
        return;
    if (index < 0 || u32(index) >= m_vItems.GetCount())
    {
        index = -1;
        m_fCurrentSince = 0.0f;
    }
    // Comes before the tests for disabled rows and headers, so those can show their tooltips
    // although they never become current.
    ShowItemTooltip(index);
    if (index >= 0)
    {
        const qSUIMenuItem* item = m_vItems[u32(index)];
        if (item->m_bDisabled)
        {
            index = -1;
            m_fCurrentSince = 0.0f;
        }
        else if (item->m_bHeader)
            return;
    }
    m_iCurrent = index;
    // Starts the hover delay that OnMouse checks. The value 0 means that no delay is running.
    m_fCurrentSince = index >= 0 ? GetClock() : 0.0f;
    if (m_pOpenSubmenu && m_pOpenSubmenu->IsVisible())
    {
        qCUIMenu* sub = m_pOpenSubmenu;
        // Clearing the submenu's current row closes its own open submenu in turn, so the whole
        // branch goes.
        sub->SetCurrentItem(-1);
        // Hides the submenu before the focus returns here. If it were still visible, its
        // OnFocusLost would close the entire chain.
        sub->EndModalState();
        m_pOpenSubmenu = nullptr;
        SetFocus();
    }
}

void qCUIMenu::ShowItemTooltip(i32 index)
{
    if (!GetParent())
        return;
    const qSUIMenuItem* item = index >= 0 ? GetItem(u32(index)) : nullptr;
    if (!item || !MatchesFilter(item))
    {
        ShowTooltipText({0, 0}, qCTString<>());
        return;
    }
    const i32 clientWidth = m_iWidth - m_iMarginLeft - m_iMarginRight;
    // ItemY ignores scrolling, so the offset is added to place the tooltip beside the row as it is
    // seen.
    ShowTooltipText({clientWidth + m_iScrollX + 15, ItemY(item) + m_iScrollY + 15}, item->m_sTooltip);
}

void qCUIMenu::EndModalState()
{
    if (qCUIManager* manager = GetUIManager())
        manager->EndModal(this);
}

qCUIMenu* qCUIMenu::GetTopMenu()
{
    qCUIMenu* top = this;
    // Bounded: a chain can never be longer than the number of menus, but a cycle made by hand
    // must not hang.
    for (u32 guard = 0; top->m_pParentMenu && guard < 1024; ++guard)
        top = top->m_pParentMenu;
    return top;
}

// Opens the submenu of the current row, or closes the open one if the row has none. Nothing
// happens if that submenu is already open or its row is filtered out.
void qCUIMenu::OpenSubmenu(bool immediate)
{
    qSUIMenuItem* item = GetCurrentItem();
    if (!item)
        return;
    qCUIManager* manager = GetUIManager();
    if (item->m_pSubmenu)
    {
        qCUIMenu* sub = item->m_pSubmenu;
        if (sub == m_pOpenSubmenu || !MatchesFilter(item))
            return;
        if (m_pOpenSubmenu)
        {
            m_pOpenSubmenu->EndModalState();
            m_pOpenSubmenu = nullptr;
            SetFocus();
        }
        if (!GetRoot() || !manager)
            return;
        m_pOpenSubmenu = sub;
        sub->m_pParentMenu = this;
        // Submenus are reused. Without this reset one that was closed before would not notify
        // again, and m_bQueued would keep it deaf to input.
        sub->m_bCloseNotified = false;
        sub->m_bQueued = false;
        // ShowModal leaves a window already on the stack in its old place, so a leftover entry
        // goes first and the submenu becomes the top one.
        sub->EndModalState();
        qCUIDesktop* root = GetRoot();
        root->AddChild(sub);
        const qSUIPoint at = GetPositionInRoot();
        sub->SetPosition(at.m_iX + m_iWidth - m_iMarginRight, at.m_iY + ItemY(item) + m_iMarginTop);
        sub->UpdateSize();
        sub->KeepInParentHorizontally(at.m_iX + 10, m_iWidth - 30);
        // The adjusted position is read before ShowModal and set again after it, so showing the
        // submenu cannot shift it.
        const qSUIPoint placed = sub->GetPosition();
        manager->ShowModal(sub, false, false, root);
        sub->SetPosition(placed.m_iX, placed.m_iY);
        if (!immediate)
            sub->Show(true, true);
        sub->SetState(State_Blocked, false);
        sub->BringToFront();
        // ShowModal has just blocked all children of the desktop, this menu included. It has to
        // keep receiving the mouse so that the user can move on to another row.
        SetState(State_Blocked, false);
        return;
    }
    if (m_pOpenSubmenu)
    {
        m_pOpenSubmenu->EndModalState();
        m_pOpenSubmenu = nullptr;
        SetFocus();
    }
}

void qCUIMenu::OnOwnerClosed(qCUIMenu* menu, qSUIMouseEvent&)
{
    // Cleared first so that Close leaves the owner's m_dClose alone, which is the delegate running
    // right now.
    menu->m_pOwner = nullptr;
    menu->Close();
}

// Shows the menu at the pointer of the root's desktop. An owner, if given, takes the menu down
// with it when it closes.
void qCUIMenu::OpenPopup(qCUIWindow* root, qCUIWindow* owner)
{
    qCUIManager* manager = GetUIManager();
    if (!root || !manager)
        return;
    // Allows a menu that was closed earlier to open again and to send its close notification once
    // more.
    m_bCloseNotified = false;
    m_bQueued = false;
    root->AddChild(this);
    // An owner that already has a close delegate keeps it. The menu then has no link to that owner
    // and does not close with it.
    if (owner && !owner->m_dClose.IsBound())
    {
        owner->m_dClose = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&OnOwnerClosed>(this);
        m_pOwner = owner;
    }
    qCUIDesktop* desktop = root->GetRoot();
    if (!desktop)
        desktop = dynamic_cast<qCUIDesktop*>(root);
    qSUIPoint pointer = {0, 0};
    if (desktop)
        pointer = {i32(desktop->m_fMouseX), i32(desktop->m_fMouseY)};
    qSUIPoint parentAt = {0, 0};
    if (GetParent() && GetParent() != desktop)
    {
        parentAt = GetParent()->GetPositionInRoot();
        // Child positions count from inside the parent's margins. A pointer at x 300 over a parent
        // at 120 with a margin of 5 gives 175.
        parentAt.m_iX += GetParent()->m_iMarginLeft;
        parentAt.m_iY += GetParent()->m_iMarginTop;
    }
    SetPosition(pointer.m_iX - parentAt.m_iX, pointer.m_iY - parentAt.m_iY);
    if (m_iCurrent < 0 && !m_vItems.IsEmpty())
        SetCurrentItem(0);
    UpdateSize();
    ClampToParent(true);
    // Moves the menu to the desktop and places it at the pointer again, so the position set above
    // remains only where no desktop was found.
    if (desktop)
        manager->ShowModal(this, false, true, desktop);
}

void qCUIMenu::NotifyClose()
{
    // Set before the delegates run, so one that closes the menu again does not start a second
    // round. They are called from a copy, because one may change the list.
    m_bCloseNotified = true;
    qCTVector<qTUIMenuDelegate> delegates = m_vCloseDelegates;
    qSUIMenuEvent event{this, true, nullptr};
    for (const qTUIMenuDelegate& d : delegates)
        d(event);
}

// Unhooks the owner, hides the menu, notifies once, queues it if wanted, and then closes the
// parent. The object outlives this call because deletion is only queued, so the delegates at the
// end can still run.
void qCUIMenu::Close()
{
    if (m_pOwner && m_pOwner->m_dClose == qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&OnOwnerClosed>(this))
        m_pOwner->m_dClose = {};
    if (m_pParentMenu)
        EndModalState();
    Show(false, false);
    if (!m_bCloseNotified)
        NotifyClose();
    m_iCurrent = -1;
    m_fCurrentSince = 0.0f;
    m_bPressed = false;
    // m_bQueued makes sure the menu is queued once, and it tells OnKey and OnMouse to ignore
    // whatever still arrives.
    if (m_bDeleteOnClose && !m_bQueued)
    {
        m_bQueued = true;
        QueueDelete();
    }
    if (m_pParentMenu)
    {
        qCUIMenu* parent = m_pParentMenu;
        // The link goes before the parent closes, so the parent no longer counts this menu as
        // open. A parent that is already hidden and has notified is left alone, which ends the
        // climb.
        if (parent->m_pOpenSubmenu == this)
            parent->m_pOpenSubmenu = nullptr;
        if (!parent->m_bCloseNotified || parent->IsVisible())
            parent->Close();
    }
    const qCTVector<qTUIMenuAfterCloseDelegate> after = m_vAfterCloseDelegates;
    for (const qTUIMenuAfterCloseDelegate& d : after)
        d();
    m_pOwner = nullptr;
}

void qCUIMenu::CloseAll()
{
    GetTopMenu()->Close();
}

void qCUIMenu::Activate()
{
    qSUIMenuItem* item = m_pChosen;
    if (!item)
        return;
    const i32 h = GetLineHeight();
    if (qCUIDesktop* root = GetRoot())
    {
        // The flash is a child of the desktop and not of the menu, so it remains visible when the
        // menu closes right after.
        auto* flash = new qCUIHighlightWindow();
        root->AddChild(flash);
        const qSUIPoint at = GetPositionInRoot();
        flash->SetPosition(at.m_iX + m_iMarginLeft, at.m_iY + ItemY(item) + m_iMarginTop + m_iScrollY);
        flash->SetSize(m_iWidth, h);
        flash->Start(0.2f);
    }
    qSUIMenuEvent event{this, true, item};
    // The delegates may rebuild the item's menu: they are called from a copy.
    const qCTVector<qTUIMenuItemDelegate> delegates = item->m_vSelection;
    for (const qTUIMenuItemDelegate& d : delegates)
        d(event);
}

// ------------------------------------------------------------------------------------ window

void qCUIMenu::OnParentChanged()
{
    qCUIWindow::OnParentChanged();
    if (!GetParent())
    {
        ApplyVisibilityNow();
        return;
    }
    // Submenus hang on items and not in the window tree, so the root does not reach them by itself
    // and is passed on here.
    GiveRootToSubmenus(GetRoot(), 0);
}

void qCUIMenu::GiveRootToSubmenus(qCUIDesktop* root, u32 depth)
{
    // Bounded like paths: a submenu chain made by hand may loop.
    if (depth >= kMaxPathSegments)
        return;
    for (qSUIMenuItem* item : m_vItems)
        if (qCUIMenu* sub = item->m_pSubmenu; sub && sub != this)
        {
            SetRoot(sub, root);
            sub->GiveRootToSubmenus(root, depth + 1);
        }
}

void qCUIMenu::OnClose()
{
    qCUIWindow::OnClose();
    if (m_pOwner && m_pOwner->m_dClose == qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&OnOwnerClosed>(this))
        m_pOwner->m_dClose = {};
    m_pOwner = nullptr;
}

void qCUIMenu::OnVisibilityChanged(qCUIWindow* origin)
{
    qCUIWindow::OnVisibilityChanged(origin);
    if (IsVisible())
    {
        // Items may have been added while the menu was hidden, so it is measured again each time
        // it appears.
        UpdateSize();
        m_pChosen = nullptr;
    }
}

void qCUIMenu::OnFocusLost(qCUIWindow* newFocus)
{
    qCUIWindow::OnFocusLost(newFocus);
    if (!IsVisible())
        return;
    // Focus moving into one of this menu's own submenus is normal navigation and keeps the chain
    // open. For another target the loop below hides each menu up to the top, and the top one is
    // closed.
    if (dynamic_cast<qCUIMenu*>(newFocus))
        for (const qSUIMenuItem* item : m_vItems)
            if (item->m_pSubmenu == newFocus)
                return;
    qCUIMenu* top = this;
    for (qCUIMenu* menu = this; menu; menu = menu->m_pParentMenu)
    {
        menu->Show(false, false);
        top = menu;
    }
    top->Close();
}

void qCUIMenu::OnKey(qSUIKeyEvent& event)
{
    // A closed menu waiting for deletion may still hold the focus: it acts no more.
    if (m_bQueued || !IsVisible())
        return;
    // Typed characters extend the filter and never reach the key codes below.
    if (event.m_uCharacter != 0)
    {
        const qCFontPtr& font = GetFontSettings();
        const qSGlyph* glyph = font ? font->FindGlyphExact(event.m_uCharacter) : nullptr;
        // Characters without a glyph, or with one of no width, are dropped, since they would
        // change the filter without being seen.
        if (glyph && glyph->m_fXAdvance != 0.0f)
        {
            qCTString<> filter = m_sFilter;
            filter.AppendChar(char(event.m_uCharacter));
            SetFilter(filter);
        }
        return;
    }
    // The keys below act when released, so holding one down does not repeat it.
    if (!event.m_bReleased)
        return;
    const i32 count = i32(m_vItems.GetCount());
    auto selectable = [&](i32 i) {
        const qSUIMenuItem* item = m_vItems[u32(i)];
        return MatchesFilter(item) && !item->m_bHeader && !item->m_bDisabled;
    };
    switch (event.m_uKeyCode)
    {
    case qSInputKeyCode::Up:
        if (m_iCurrent > 0)
        {
            event.m_bStop = true;
            for (i32 i = m_iCurrent - 1; i >= 0; --i)
                if (selectable(i))
                {
                    SetCurrentItem(i);
                    break;
                }
        }
        break;
    case qSInputKeyCode::Down:
        if (m_iCurrent < count - 1)
        {
            event.m_bStop = true;
            // Starts after the current row and skips hidden, disabled and header rows. With no
            // current row, -1 + 1 begins at the first one. The search does not wrap around, and if
            // it finds nothing the current row stays.
            for (i32 i = m_iCurrent + 1; i < count; ++i)
                if (selectable(i))
                {
                    SetCurrentItem(i);
                    break;
                }
        }
        break;
    case qSInputKeyCode::Left:
        if (qCUIMenu* parent = m_pParentMenu)
        {
            event.m_bStop = true;
            // Hiding has to come before the parent takes the focus, or OnFocusLost would see a
            // visible menu and close the chain.
            EndModalState();
            parent->m_pOpenSubmenu = nullptr;
            parent->SetFocus();
        }
        break;
    case qSInputKeyCode::Right:
        if (qSUIMenuItem* item = GetCurrentItem())
        {
            event.m_bStop = true;
            if (item->m_pSubmenu)
                OpenSubmenu(true);
        }
        break;
    case qSInputKeyCode::Escape:
        event.m_bStop = true;
        CloseAll();
        break;
    case qSInputKeyCode::Return:
        if (qSUIMenuItem* item = GetCurrentItem())
        {
            event.m_bStop = true;
            // Return on such a row leaves the menu open, unlike a click on it.
            if (item->m_bHeader || item->m_bDisabled)
            {
                m_pChosen = nullptr;
                break;
            }
            m_pChosen = item;
            // Runs before CloseAll because the flash needs the menu's position and root, so the
            // delegates are called while the menu is still open.
            Activate();
            CloseAll();
        }
        break;
    case qSInputKeyCode::Backspace:
        if (!m_sFilter.IsEmpty())
        {
            const bool all = GetInputKeyState(qSInputKeyCode::Ctrl).IsDown() ||
                             GetInputKeyState(qSInputKeyCode::Shift).IsDown();
            // Without Ctrl or Shift one byte is dropped: "Sav" becomes "Sa". Typed filters hold
            // ASCII only, so a byte is a whole character there.
            SetFilter(all ? qCTString<>() : qCTString<>(m_sFilter.CStr(), m_sFilter.GetLength() - 1));
        }
        break;
    default:
        break;
    }
}

// Returns true while the scroll bar uses the mouse, so that OnMouse does not also pick a row. A
// drag starts with a press on the bar and lasts until the button is let go.
bool qCUIMenu::TrackScroll(qSUIPoint point, const qSUIMouseState& state)
{
    const i32 clientWidth = m_iWidth - m_iMarginLeft - m_iMarginRight;
    const i32 clientHeight = m_iHeight - m_iMarginTop - m_iMarginBottom;
    const i32 content = m_oScroll.m_iContentHeight;
    const qSUIMouseState::Button& left = state.m_aButtons[qSUIMouseState::Left];
    if (content <= clientHeight || clientHeight <= 0)
    {
        m_oScroll.m_bDragging = false;
        return false;
    }
    if (!m_oScroll.m_bDragging)
    {
        // The point includes the scroll offset, so that is taken out again before comparing with
        // the client edge.
        if (!(left.m_uPressed && point.m_iX - m_iScrollX > clientWidth))
            return false;
        m_oScroll.m_bDragging = true;
        // Keeps the drag going when the pointer leaves the menu.
        SetCapture();
        return true;
    }
    const i32 delta = GetRoot() ? i32(GetRoot()->m_fMouseDeltaY) : 0;
    const i32 low = clientHeight - content;
    // Scales pointer movement to content. With 400 of content in a client height of 100, moving by
    // 5 scrolls by 20, and the offset stays between -300 and 0. The 64-bit product avoids overflow
    // before the division.
    if (delta != 0)
        m_iScrollY = std::clamp(m_iScrollY - i32(i64(delta) * content / clientHeight), low, 0);
    if (!left.m_uHeld)
    {
        m_oScroll.m_bDragging = false;
        ReleaseCapture();
    }
    return true;
}

void qCUIMenu::OnMouse(qSUIPoint point, const qSUIMouseState& state)
{
    // A closed menu waiting for deletion acts no more.
    if (m_bQueued || !IsVisible())
        return;
    if (TrackScroll(point, state))
        return;
    qCUIWindow::OnMouse(point, state);
    const i32 h = GetLineHeight();
    const u32 visibleItems = CountVisibleItems();
    if (state.m_iWheel != 0)
    {
        const i32 clientHeight = m_iHeight - m_iMarginTop - m_iMarginBottom;
        // Negative by the height that does not fit: 160 of client height minus 30 rows of 16 gives
        // -320.
        const i32 visible = clientHeight - h * i32(visibleItems);
        // One step covers a quarter of the hidden height in whole rows, between 1 and 12. For -320
        // and a row of 16 that is 5 rows, or 80 pixels.
        const i32 step = h * std::clamp(i32(std::floor(f32(-visible) / 4.0f / f32(h))), 1, 12);
        // A list that fits leaves the offset at 0.
        const i32 low = std::min(visible, 0);
        if (state.m_iWheel < 0)
        {
            m_iScrollY = std::min(0, std::max(low, m_iScrollY - step));
            // Makes the stored position differ from the pointer, so the test below runs again
            // although the mouse has not moved.
            m_oLastPointer.m_iY -= h;
        }
        else
        {
            m_iScrollY = std::min(0, m_iScrollY + step);
            m_oLastPointer.m_iY += h;
        }
    }
    if (point.m_iX != m_oLastPointer.m_iX || point.m_iY != m_oLastPointer.m_iY)
    {
        m_oLastPointer = point;
        const i32 at = ItemAtY(point.m_iY);
        // Over empty space the current row stays as it is.
        if (at >= 0)
            SetCurrentItem(at);
    }
    const qSUIMouseState::Button& left = state.m_aButtons[qSUIMouseState::Left];
    if (left.m_uPressed)
        m_bPressed = true;
    // A release counts only after a press seen by this menu, so letting go of the button that
    // opened it chooses nothing.
    if (m_bPressed && left.m_uReleased)
    {
        m_bPressed = false;
        // The row under the pointer decides: a header or disabled row (which never becomes
        // current) chooses nothing rather than the item current before it.
        const i32 hit = ItemAtY(point.m_iY);
        const qSUIMenuItem* under = hit >= 0 ? m_vItems[u32(hit)] : nullptr;
        if (under && (under->m_bHeader || under->m_bDisabled))
        {
            CloseAll();
            return;
        }
        qSUIMenuItem* item = GetCurrentItem();
        if (!item)
            return;
        if (!item->m_bHeader && !item->m_bDisabled)
        {
            if (item->m_pSubmenu)
            {
                OpenSubmenu(false);
                // Stops the hover delay, which would otherwise try to open the same submenu again.
                m_fCurrentSince = 0.0f;
                return;
            }
            m_pChosen = item;
            Activate();
        }
        CloseAll();
        return;
    }
    // Opens a submenu after the pointer has rested on its row for longer than kHoverOpenTime. The
    // test runs with mouse dispatch, not with the desktop's updates.
    if (m_fCurrentSince != 0.0f && GetClock() - m_fCurrentSince > kHoverOpenTime)
    {
        const qSUIMenuItem* item = GetCurrentItem();
        if (item && !item->m_bDisabled && !item->m_bHeader && item->m_pSubmenu)
        {
            OpenSubmenu(true);
            m_fCurrentSince = 0.0f;
        }
    }
}

// ------------------------------------------------------------------------------------ drawing

void qCUIMenu::Render(qCUiDrawer& drawer)
{
    qCUIWindow::Render(drawer);
    const i32 clientHeight = m_iHeight - m_iMarginTop - m_iMarginBottom;
    const i32 content = m_oScroll.m_iContentHeight;
    if (content <= clientHeight || clientHeight <= 0)
        return;
    drawer.ApplyClip();
    const qSUIPoint o = drawer.m_oOrigin;
    // With 400 of content in a client height of 100 this is 100 / 700, or about 0.14. A track of
    // 100 then gets a thumb of 14. The ratio approaches 1 as the content shrinks to fit.
    const f32 ratio = f32(clientHeight) / (2.0f * f32(content) - f32(clientHeight));
    const f32 position = content > clientHeight ? f32(-m_iScrollY) / f32(content - clientHeight) : 0.0f;
    const i32 trackHeight = m_iHeight - 4;
    const i32 thumb = std::max(4, i32(std::floor(f32(trackHeight) * ratio)));
    // A position of 0 puts the thumb at the top and 1 at the bottom. Halfway, a thumb of 14 in a
    // track of 100 starts 43 below the track's top.
    const i32 top = o.m_iY + 2 + i32(std::floor(f32(trackHeight - thumb) * std::clamp(position, 0.0f, 1.0f)));
    const f32 alpha = GetGlobalAlpha();
    drawer.UiFillRect({o.m_iX + m_iWidth - 14, o.m_iY + 2, 12, trackHeight}, qUiFaded(GetSchemeColor(11), alpha));
    drawer.UiFillRect({o.m_iX + m_iWidth - 12, top, 8, thumb}, qUiFaded(GetSchemeColor(12), alpha));
}

void qCUIMenu::DrawContent(qCUiDrawer& drawer)
{
    DrawFrame(drawer, 4, 0.0f);
    const f32 alpha = GetGlobalAlpha();
    const qCFontPtr& font = GetFontSettings();
    const i32 h = GetLineHeight();
    const i32 clientWidth = m_iWidth - m_iMarginLeft - m_iMarginRight;
    const qSUIPoint c = drawer.m_oContentOrigin;
    qCColor normal = m_cTextColor;
    normal.m_fA = alpha;
    qCColor disabled = GetSchemeColor(19);
    disabled.m_fA = alpha;
    const qCColor header = qUiFaded(GetSchemeColor(17), alpha);
    qSTextDrawStyle style;
    style.m_fSize = drawer.GetScale();
    // Starts below the filter row and adds one line per shown row, exactly as ItemY and ItemAtY
    // count. A difference here would make clicks hit the wrong row.
    i32 y = c.m_iY + m_iScrollY + FilterRowHeight();
    u32 rows = 0;
    for (u32 i = 0; i < m_vItems.GetCount(); ++i)
    {
        const qSUIMenuItem* item = m_vItems[i];
        if (!MatchesFilter(item))
            continue;
        ++rows;
        const i32 x = c.m_iX + m_iScrollX + item->m_iExtraWidth;
        const i32 w = clientWidth - item->m_iExtraWidth;
        if (item->m_bHeader)
            drawer.UiFillRect({x, y, w, h}, qUiFaded(GetSchemeColor(2), alpha));
        if (i32(i) == m_iCurrent)
            drawer.UiFillRect({x, y, w, h}, qUiFaded(GetSchemeColor(13), alpha));
        if (const qCTexturePtr arrow = item->m_pSubmenu ? SubmenuArrow() : qCTexturePtr(); Drawable(arrow))
            drawer.UiDrawPicture(arrow, kWhole, {x + w - h, y, h, h}, {1.0f, 1.0f, 1.0f, alpha});
        i32 labelX = x;
        if (item->m_oIcon)
        {
            if (Drawable(item->m_oIcon))
                drawer.UiDrawPicture(item->m_oIcon, kWhole,
                                     {x, y + (h - item->m_iIconSize) / 2, item->m_iIconSize, item->m_iIconSize},
                                     qUiFaded(item->m_cIconTint, alpha));
            // The space is reserved even while the icon cannot be drawn, so the label does not
            // jump once it can.
            labelX += item->m_iIconSize + 2;
        }
        if (font)
        {
            style.m_cColor = item->m_bHeader ? header : item->m_bDisabled ? disabled : normal;
            style.m_fBoxWidth = f32(x + w - labelX);
            drawer.UiDrawText(item->m_sLabel, {labelX, y, x + w - labelX, h}, font, style);
        }
        // Marks rows that have a tooltip with a small blue corner at the label's lower left. At a
        // height of 16 its upright covers rows 9 to 13 and its foot row 14.
        if (!item->m_sTooltip.IsEmpty())
        {
            const qCColor blue = {0.2f, 0.4f, 1.0f, alpha};
            drawer.UiFillRect({labelX, y + h - 7, 1, 5}, blue);
            drawer.UiFillRect({labelX, y + h - 2, 5, 1}, blue);
        }
        y += h;
    }
    // Drawn last and without the scroll offset, so the filter line stays in place and covers rows
    // that scroll beneath it.
    if (!m_sFilter.IsEmpty())
    {
        drawer.UiFillRect({c.m_iX, c.m_iY, clientWidth, h}, qUiFaded(GetSchemeColor(13), alpha));
        drawer.UiOutlineRect({c.m_iX, c.m_iY, clientWidth - 2, h}, 1.0f, {0.0f, 0.0f, 0.0f, alpha});
        if (font)
        {
            qCTString<> text = "Filter:";
            text.Append(m_sFilter);
            style.m_cColor = header;
            style.m_fBoxWidth = f32(clientWidth);
            drawer.UiDrawText(text, {c.m_iX, c.m_iY, clientWidth, h}, font, style);
        }
    }
    m_oScroll.m_iContentWidth = clientWidth;
    // TrackScroll and Render take their content height from here. It counts the item rows without
    // the filter line, the same as in UpdateSize.
    m_oScroll.m_iContentHeight = h * i32(rows);
}
