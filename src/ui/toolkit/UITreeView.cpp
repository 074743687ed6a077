/*
 * Shows a tree of owned items as equally high rows that are drawn directly, not as child windows.
 * A hidden or shown root item holds the tree, and VisitRows supplies the row order for drawing,
 * hit testing, positions and range selection, so these agree with each other. Changes to items or
 * expansion lead to UpdateContent, which sizes the content from the row count. Mouse and key input
 * change the selection list and expansion, then report through Changed. Selection, hover and drop
 * target are plain pointers to items, so items must be freed through the view, which clears them
 * first.
 */
#include "ui/toolkit/UITreeView.h"

#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "kernel/color/ColorConvert.h"
#include "kernel/system/Log.h"
#include "kernel/text/TextView.h"
#include "render/TextLayout.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIScrollPanel.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qCUITreeView, qCUIWindow, MetaClassOption_NoCopy, nullptr)

namespace
{
constexpr i32 kDefaultRowHeight = 16;
constexpr f32 kWholeIcon[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr u32 kKeyStar = 65;

// Drawing needs both the loaded state and a size, since the pictures are placed by the texture's
// width and height.
bool IconDrawable(const qCTexturePtr& texture)
{
    return texture && texture->IsLoaded() && texture->HasSize();
}

// The loaded state is not required here, so a column takes up its width as soon as the size is
// known, even while its icon cannot be drawn yet.
i32 TextureWidth(const qCTexturePtr& texture)
{
    return texture && texture->HasSize() ? i32(texture->GetWidth()) : 0;
}

void LoadTexture(qCTexturePtr& slot, const char* path)
{
    GetTextureLibrary().GetResourceByPath(slot, path, nullptr);
}
} // namespace

// ------------------------------------------------------------------------------------ items

qCUITreeViewItem::qCUITreeViewItem(const qCUITreeViewItem& other)
    : qCUIItem(other), m_bExpanded(other.m_bExpanded), m_bFlagA(other.m_bFlagA), m_bFlagB(other.m_bFlagB),
      m_bFlagC(other.m_bFlagC), m_bPathFolder(other.m_bPathFolder), m_bSortChildren(other.m_bSortChildren),
      m_iDepth(other.m_iDepth), m_iIconState(other.m_iIconState), m_oSubject(other.m_oSubject)
{
}

// An item owns its children, so deleting one deletes its whole subtree. The view's own pointers
// are not cleared here; FreeChildren does that.
qCUITreeViewItem::~qCUITreeViewItem()
{
    for (qCUITreeViewItem* child : m_vChildren)
        delete child;
    m_vChildren.Clear();
}

// The walk starts at the parent, so an item is not its own ancestor, and null gives false.
bool qCUITreeViewItem::IsAncestorOf(const qCUITreeViewItem* item) const
{
    for (const qCUITreeViewItem* p = item ? item->m_pParent : nullptr; p; p = p->m_pParent)
        if (p == this)
            return true;
    return false;
}

// ------------------------------------------------------------------------------------ view

qCUITreeView* qCUIWindow::AddTreeViewChild()
{
    auto* view = new qCUITreeView();
    AddChild(view);
    return view;
}

qCUITreeView::qCUITreeView()
{
    SetLayouter(&qCUILayouterNull::Instance());
    // The scheme's normal text: the window's white default is unreadable on the light tool colours.
    m_cTextColor = GetSchemeColor(18);
    LoadTexture(m_oCollapsedExpander, "Editor\\Icon\\open-close-open.png");
    LoadTexture(m_oExpandedExpander, "Editor\\Icon\\open-close-close.png");
    m_oRoot.SetLabel("Root");
    // Without a filter only expanded items contribute their children, so a collapsed root would
    // leave the tree without rows.
    m_oRoot.m_bExpanded = true;
}

qCUITreeView::~qCUITreeView()
{
    // These are cleared first so that nothing refers to an item while the tree is freed.
    // FreeChildren leaves the root without children, so the root's own destructor has nothing left
    // to delete.
    m_vSelection.Clear();
    m_pDropTarget = nullptr;
    m_pHovered = nullptr;
    FreeChildren(&m_oRoot);
}

// Content size, hit testing, item positions and drawing all take their height from here; a row
// with a height of its own would break all four.
i32 qCUITreeView::GetRowHeight() const
{
    const qCFontPtr& font = GetFontSettings();
    if (font && font->GetLineHeight() > 0)
        return i32(font->GetLineHeight());
    return kDefaultRowHeight;
}

// The label alone is tested, and every word of the filter must occur in it. An empty filter lets
// each item through.
bool qCUITreeView::PassesFilter(const qCUITreeViewItem* item) const
{
    if (m_sFilter.IsEmpty())
        return true;
    return qCTTextView<>(item->m_sLabel.CStr()).ContainsAllWords(m_sFilter.CStr());
}

void qCUITreeView::Relayout()
{
    // While layout is suspended, adding or expanding many items does not recount the tree each
    // time. Direct calls to UpdateContent, as in SetFilter, are not held back by this.
    if (!HasState(State_LayoutSuspended))
        UpdateContent();
}

void qCUITreeView::Changed()
{
    OnChange({this, true});
}

qCUITreeViewItem* qCUITreeView::CreateChildItem(qCUITreeViewItem* parent, const qCTString<>& label, bool expanded)
{
    if (!parent)
        parent = &m_oRoot;
    auto* item = new qCUITreeViewItem();
    item->SetLabel(label);
    item->m_bExpanded = expanded;
    item->m_pParent = parent;
    // The depth is fixed at creation from the parent's, so moving an item elsewhere would need its
    // depth and those of its descendants set again.
    item->m_iDepth = parent->m_iDepth + 1;
    parent->m_vChildren.Append(item);
    if (parent->m_bExpanded)
        Relayout();
    return item;
}

qCUITreeViewItem* qCUITreeView::AddItemByPath(qCUITreeViewItem* parent, const qCTString<>& path,
                                              const qCTString<>& folderIcon)
{
    return AddItemByPathDepth(parent ? parent : &m_oRoot, path, folderIcon, 1);
}

// Takes one segment per call: "a/b/c" finds or creates "a" under parent, then continues with "b/c"
// below it. Missing folders are created expanded, the last segment collapsed, and an existing last
// item is returned instead of a second one. A path ending in a slash returns the folder itself.
qCUITreeViewItem* qCUITreeView::AddItemByPathDepth(qCUITreeViewItem* parent, const qCTString<>& path,
                                                   const qCTString<>& icon, u32 depth)
{
    const i32 slash = path.IndexOf('/');
    const qCTString<> head = slash < 0 ? path : qCTString<>(path.CStr(), u32(slash));
    qCUITreeViewItem* found = nullptr;
    for (qCUITreeViewItem* child : parent->m_vChildren)
        if (child->m_uUserValue == 0 && child->m_sLabel == head)
        {
            found = child;
            break;
        }
    if (slash < 0)
        return found ? found : CreateChildItem(parent, head, false);
    if (!found)
    {
        found = CreateChildItem(parent, head, true);
        if (!icon.IsEmpty())
            GetTextureLibrary().GetResourceByPath(found->m_oIcon, icon, nullptr);
        found->m_bPathFolder = true;
    }
    const qCTString<> tail(path.CStr() + slash + 1, path.GetLength() - u32(slash) - 1);
    if (tail.IsEmpty())
        return found;
    // The depth starts at 1 and bounds the recursion. A path that is too long is cut, and the
    // deepest folder reached is returned.
    if (depth >= kMaxPathSegments)
    {
        qLogWarn("Tree path of more than %u segments cut: \"%s\"", kMaxPathSegments, path.CStr());
        return found;
    }
    return AddItemByPathDepth(found, tail, icon, depth + 1);
}

// Goes bottom-up and drops each item from the selection, drop target and hover before deleting it,
// as those pointers would otherwise dangle. Since the child's own list is already empty by then,
// its destructor does not delete the grandchildren a second time.
void qCUITreeView::FreeChildren(qCUITreeViewItem* item)
{
    for (qCUITreeViewItem* child : item->m_vChildren)
    {
        FreeChildren(child);
        m_vSelection.Remove(child);
        if (m_pDropTarget == child)
            m_pDropTarget = nullptr;
        if (m_pHovered == child)
            m_pHovered = nullptr;
        delete child;
    }
    item->m_vChildren.Clear();
}

void qCUITreeView::DeleteChildren(qCUITreeViewItem* item)
{
    if (!item)
        return;
    FreeChildren(item);
    if (item == &m_oRoot)
        UpdateContent();
}

void qCUITreeView::Clear()
{
    DeleteChildren(&m_oRoot);
}

void qCUITreeView::SetExpanded(qCUITreeViewItem* item, bool expanded, bool recursive)
{
    if (!item)
        return;
    if (item->m_bExpanded != expanded)
    {
        item->m_bExpanded = expanded;
        Relayout();
    }
    // The children are visited even when the item itself already had the wanted state, so a mixed
    // subtree ends up uniform.
    if (recursive)
        for (qCUITreeViewItem* child : item->m_vChildren)
            SetExpanded(child, expanded, true);
}

void qCUITreeView::SortChildren(qCUITreeViewItem* item, bool recursive)
{
    if (!item)
        return;
    // The flag governs only this item's direct children; the recursion below goes on whatever its
    // value. The sort is stable, so children with equal labels keep their order.
    if (item->m_bSortChildren)
        std::stable_sort(item->m_vChildren.begin(), item->m_vChildren.end(),
                         [](const qCUITreeViewItem* a, const qCUITreeViewItem* b) {
                             return qCTTextView<>(a->m_sLabel.CStr()).Less(b->m_sLabel.CStr());
                         });
    if (recursive)
        for (qCUITreeViewItem* child : item->m_vChildren)
            SortChildren(child, true);
}

void qCUITreeView::SetColumnIcon(u32 column, u32 iconState, const qCTexturePtr& texture)
{
    // An index outside the table is ignored. The icons of state 0 decide whether a column exists
    // and how wide it is, so a column with only other states set is neither drawn nor counted.
    if (column < kColumnCount && iconState < kIconStateCount)
        m_aColumnIcons[iconState][column] = texture;
}

void qCUITreeView::SetFilter(const qCTString<>& text, i32 argument)
{
    m_sFilter = text;
    m_iFilterArgument = argument;
    // The expanded flags are left alone, so clearing the filter brings back the tree as it was
    // opened before.
    UpdateContent();
}

void qCUITreeView::SetSubject(qCUITreeViewItem* item, const qCRecSubject& subject)
{
    if (item)
        item->m_oSubject = subject;
}

// ------------------------------------------------------------------------------------ selection

void qCUITreeView::SetSelection(qCUITreeViewItem* item, bool notify)
{
    // A hidden root has no row to show as selected; the request is dropped, the old selection
    // stays and no change is reported.
    if (item == &m_oRoot && !m_bShowRoot)
        return;
    m_vSelection.Clear();
    if (item)
        m_vSelection.Append(item);
    if (notify)
        Changed();
}

void qCUITreeView::ToggleSelection(qCUITreeViewItem* item)
{
    if (!item)
        return;
    // A newly selected item goes to the end of the list, which makes it the anchor for the next
    // shift click. No change is reported here; OnMouse does that after the call.
    if (!m_vSelection.Remove(item))
        m_vSelection.Append(item);
}

void qCUITreeView::ClearSelection()
{
    // The change is reported even if nothing was selected.
    m_vSelection.Clear();
    Changed();
}

void qCUITreeView::SetSelectionFrom(const qCTVector<qCUITreeViewItem*>& items, bool notify)
{
    // The list is taken over without checks, so its items must belong to this view and outlive
    // their place in it.
    m_vSelection = items;
    if (notify)
        Changed();
    OnContentChanged();
}

// ------------------------------------------------------------------------------------ queries

u32 qCUITreeView::CountRows(const qCUITreeViewItem* item) const
{
    if (!item)
        return 0;
    u32 n = 0;
    // With a filter, expansion plays no part: each item is judged by its own label, so a match
    // counts even under a collapsed or non-matching parent.
    if (!m_sFilter.IsEmpty())
    {
        if ((item != &m_oRoot || m_bShowRoot) && PassesFilter(item))
            ++n;
        for (const qCUITreeViewItem* child : item->m_vChildren)
            n += CountRows(child);
        return n;
    }
    if (item != &m_oRoot || m_bShowRoot)
        ++n;
    // With a hidden root, an expanded item with two leaves and a collapsed one with five make 4
    // rows.
    if (item->m_bExpanded)
        for (const qCUITreeViewItem* child : item->m_vChildren)
            n += CountRows(child);
    return n;
}

u32 qCUITreeView::CountItems(const qCUITreeViewItem* item)
{
    if (!item)
        return 0;
    u32 n = 1;
    for (const qCUITreeViewItem* child : item->m_vChildren)
        n += CountItems(child);
    return n;
}

void qCUITreeView::UpdateContent()
{
    const u32 rows = CountRows(&m_oRoot);
    if (rows == 0)
        return;
    // The width is fixed and the height follows the rows: 20 rows of 16 pixels give 320.
    SetContentSize(300, i32(rows) * GetRowHeight());
}

qSUIPoint qCUITreeView::ItemPosition(const qCUITreeViewItem* item) const
{
    if (!item)
        return {-1, -1};
    // Without a filter, one collapsed ancestor is enough to hide the item, so the row walk can be
    // skipped.
    for (const qCUITreeViewItem* p = item->m_pParent; p; p = p->m_pParent)
        if (!p->m_bExpanded && m_sFilter.IsEmpty())
            return {-1, -1};
    qSUIPoint found = {-1, -1};
    i32 y = 0;
    const i32 h = GetRowHeight();
    // The walk is not const, but this callback only reads. It adds one row height for each row
    // before the item, so the fourth row at 16 pixels lies at 48. An item that is not visited
    // keeps -1.
    const_cast<qCUITreeView*>(this)->VisitRows([&](qCUITreeViewItem* row, i32 x) {
        if (row == item)
        {
            found = {x, y};
            return false;
        }
        y += h;
        return true;
    });
    return found;
}

// Turns the row's position into one inside the nearest enclosing scroll panel and asks that panel
// to show it. It does nothing when the item has no visible row or no such panel exists, so
// ExpandParents may have to run first.
void qCUITreeView::EnsureVisible(const qCUITreeViewItem* item)
{
    const qSUIPoint at = ItemPosition(item);
    if (at.m_iY < 0)
        return;
    qCUIWindow* inner = this;
    i32 offset = m_iMarginTop;
    for (qCUIWindow* window = GetParent(); window; inner = window, window = window->GetParent())
    {
        if (auto* panel = dynamic_cast<qCUIScrollPanel*>(window))
        {
            const i32 top = offset + at.m_iY;
            panel->ScrollIntoView(f32(top), f32(top + GetRowHeight()));
            return;
        }
        // Each level adds the inner window's position and the outer one's top margin. A view with
        // top margin 2 at y 10, in a window with margin 4 inside the panel, gives 16, so a row at
        // 48 is scrolled to as 64.
        offset += inner->m_iY + window->m_iMarginTop;
    }
}

// Stays among the children of one parent and skips those the filter rejects. The root and the last
// matching sibling give null; climbing to the parent is left to the caller.
qCUITreeViewItem* qCUITreeView::NextVisibleSibling(const qCUITreeViewItem* item) const
{
    const i32 at = IndexInParent(item);
    if (at < 0)
        return nullptr;
    const auto& siblings = item->m_pParent->m_vChildren;
    for (u32 i = u32(at) + 1; i < siblings.GetCount(); ++i)
        if (PassesFilter(siblings[i]))
            return siblings[i];
    return nullptr;
}

qCUITreeViewItem* qCUITreeView::PreviousVisibleSibling(const qCUITreeViewItem* item) const
{
    const i32 at = IndexInParent(item);
    if (at < 0)
        return nullptr;
    const auto& siblings = item->m_pParent->m_vChildren;
    // The index is signed so that the countdown can pass below 0 and end.
    for (i32 i = at - 1; i >= 0; --i)
        if (PassesFilter(siblings[u32(i)]))
            return siblings[u32(i)];
    return nullptr;
}

i32 qCUITreeView::IndexInParent(const qCUITreeViewItem* item)
{
    // The root has no parent and therefore no index, so both sibling searches return null for it.
    if (!item || !item->m_pParent)
        return -1;
    const auto& siblings = item->m_pParent->m_vChildren;
    for (u32 i = 0; i < siblings.GetCount(); ++i)
        if (siblings[i] == item)
            return i32(i);
    return -1;
}

qCUITreeViewItem* qCUITreeView::FindBySubject(qCUITreeViewItem* item, const qCRecSubject& subject)
{
    if (!item)
        return nullptr;
    const qCRecSubject& s = item->m_oSubject;
    // All four parts must be equal, since one object can appear under several parents or fields.
    // An item whose subject has no value never matches, and the first match from the top wins.
    if (s.HasValue() && s.GetValueObject() == subject.GetValueObject() && s.GetValueType() == subject.GetValueType() &&
        s.GetParent() == subject.GetParent() && s.GetDisplayedField() == subject.GetDisplayedField())
        return item;
    for (qCUITreeViewItem* child : item->m_vChildren)
        if (qCUITreeViewItem* found = FindBySubject(child, subject))
            return found;
    return nullptr;
}

qCUITreeViewItem* qCUITreeView::FindByUserValue(qCUITreeViewItem* item, u64 value)
{
    if (!item)
        return nullptr;
    // The starting item is tested before its children, so with duplicate values the topmost in
    // depth-first order is returned.
    if (item->m_uUserValue == value)
        return item;
    for (qCUITreeViewItem* child : item->m_vChildren)
        if (qCUITreeViewItem* found = FindByUserValue(child, value))
            return found;
    return nullptr;
}

qCTString<> qCUITreeView::ItemPath(const qCUITreeViewItem* item)
{
    qCTString<> path;
    if (!item)
        return path;
    qCTVector<const qCUITreeViewItem*> chain;
    for (const qCUITreeViewItem* p = item; p; p = p->m_pParent)
        chain.Append(p);
    // The chain runs from the item up to the root, so it is written backwards, giving for example
    // "Root/Folder/Leaf". The root's label is part of the result, unlike in the paths that
    // AddItemByPath takes.
    for (u32 i = chain.GetCount(); i-- > 0;)
    {
        path.Append(chain[i]->m_sLabel);
        if (i > 0)
            path.Append("/");
    }
    return path;
}

void qCUITreeView::CollectItems(qCUITreeViewItem* item, qCTVector<qCUITreeViewItem*>& list, bool all)
{
    if (!item)
        return;
    for (qCUITreeViewItem* child : item->m_vChildren)
    {
        // A header left out of the list still has its children collected. The starting item itself
        // is never listed.
        if (all || !child->m_bHeader)
            list.Append(child);
        CollectItems(child, list, all);
    }
}

// ------------------------------------------------------------------------------------ flags

void qCUITreeView::AggregateFlags(qCUITreeViewItem* item, bool a, bool b, bool c)
{
    if (!item)
        item = &m_oRoot;
    // A leaf keeps its own flags; they are the source from which its ancestors' flags are derived.
    if (item->m_vChildren.IsEmpty())
        return;
    bool anyA = false, anyB = false, anyC = false;
    for (qCUITreeViewItem* child : item->m_vChildren)
    {
        // The child's subtree must be settled before its flags are read. A parent then gets a flag
        // if at least one child has it, and only the flags asked for are written.
        AggregateFlags(child, a, b, c);
        anyA = anyA || child->m_bFlagA;
        anyB = anyB || child->m_bFlagB;
        anyC = anyC || child->m_bFlagC;
    }
    if (a)
        item->m_bFlagA = anyA;
    if (b)
        item->m_bFlagB = anyB;
    if (c)
        item->m_bFlagC = anyC;
}

void qCUITreeView::SelectClearedLeaves()
{
    qCTVector<qCUITreeViewItem*> all;
    CollectItems(&m_oRoot, all, true);
    for (qCUITreeViewItem* item : all)
        if (item->m_vChildren.IsEmpty() && item->m_pParent && (!item->m_pParent->m_bFlagA || !item->m_pParent->m_bFlagB) &&
            !IsSelected(item))
            m_vSelection.Append(item);
    Changed();
}

void qCUITreeView::SetFlagCUp(qCUITreeViewItem* item, bool value)
{
    // The climb ends at the first item that already has the value, so ancestors above it are not
    // touched even if they differ.
    for (; item && item->m_bFlagC != value; item = item->m_pParent)
        item->m_bFlagC = value;
}

void qCUITreeView::SetFlagCDown(qCUITreeViewItem* item, bool value)
{
    // An item that already has the value ends the descent, so differing items below it keep
    // theirs.
    if (!item || item->m_bFlagC == value)
        return;
    item->m_bFlagC = value;
    for (qCUITreeViewItem* child : item->m_vChildren)
        SetFlagCDown(child, value);
}

// The result tells whether the selection lost an item. No change is reported from here, so the
// caller has to do that.
bool qCUITreeView::SetFlagBUp(qCUITreeViewItem* item, bool value)
{
    bool changed = false;
    for (; item && item->m_bFlagB != value; item = item->m_pParent)
    {
        item->m_bFlagB = value;
        if (value)
            changed = m_vSelection.Remove(item) || changed;
    }
    return changed;
}

bool qCUITreeView::SetFlagBDown(qCUITreeViewItem* item, bool value)
{
    if (!item || item->m_bFlagB == value)
        return false;
    item->m_bFlagB = value;
    bool changed = !value && m_vSelection.Remove(item);
    // The call stands before the "or", so each child is processed even after an earlier one has
    // reported a change.
    for (qCUITreeViewItem* child : item->m_vChildren)
        changed = SetFlagBDown(child, value) || changed;
    return changed;
}

bool qCUITreeView::SetFlagAUp(qCUITreeViewItem* item, bool value)
{
    bool changed = false;
    for (; item && item->m_bFlagA != value; item = item->m_pParent)
    {
        item->m_bFlagA = value;
        if (!value)
            changed = m_vSelection.Remove(item) || changed;
    }
    UpdateContent();
    return changed;
}

bool qCUITreeView::SetFlagADown(qCUITreeViewItem* item, bool value)
{
    if (!item || item->m_bFlagA == value)
        return false;
    item->m_bFlagA = value;
    bool changed = !value && m_vSelection.Remove(item);
    // As in SetFlagBDown, the recursive call comes first; the other order would skip the remaining
    // children once one had changed.
    for (qCUITreeViewItem* child : item->m_vChildren)
        changed = SetFlagADown(child, value) || changed;
    UpdateContent();
    return changed;
}

// Opens the whole chain above the item but leaves the item's own state alone. ItemPosition needs
// this, as it finds no place for an item below a collapsed ancestor when no filter is set.
void qCUITreeView::ExpandParents(const qCUITreeViewItem* item)
{
    for (qCUITreeViewItem* p = item ? item->m_pParent : nullptr; p; p = p->m_pParent)
        if (!p->m_bExpanded)
        {
            p->m_bExpanded = true;
            Relayout();
        }
}

// ------------------------------------------------------------------------------------ expanded state

void qCUITreeView::SaveFrom(qCUITreeViewItem* item, qCTVector<qSUITreeExpandedState>& list)
{
    for (qCUITreeViewItem* child : item->m_vChildren)
    {
        // A collapsed child is skipped with everything below it, so items expanded inside it are
        // not remembered.
        if (!child->m_bExpanded)
            continue;
        qSUITreeExpandedState* state = list.AppendDefault();
        // The entry is filled before the recursion, which appends to the same list and may move
        // its elements.
        state->m_uUserValue = child->m_uUserValue;
        state->m_sPath = ItemPath(child);
        SaveFrom(child, list);
    }
}

void qCUITreeView::SaveExpanded(qCTVector<qSUITreeExpandedState>& list)
{
    if (m_bShowRoot)
        return;
    // Entries are added to whatever the list already holds, and the root gets none of its own.
    SaveFrom(&m_oRoot, list);
}

void qCUITreeView::RestoreFrom(qCUITreeViewItem* item, const qCTVector<qSUITreeExpandedState>& list)
{
    for (qCUITreeViewItem* child : item->m_vChildren)
    {
        bool expanded = false;
        qCTString<> path;
        // The path is needed only for items without a user value, so it is not built for the
        // others.
        if (child->m_uUserValue == 0)
            path = ItemPath(child);
        for (const qSUITreeExpandedState& state : list)
            if (child->m_uUserValue != 0 ? state.m_uUserValue == child->m_uUserValue : state.m_sPath == path)
            {
                expanded = true;
                break;
            }
        child->m_bExpanded = expanded;
        Relayout();
        // Only children found in the list are searched further. Below a collapsed one nothing was
        // saved, so its whole subtree is collapsed.
        if (expanded)
            RestoreFrom(child, list);
        else
            for (qCUITreeViewItem* grandChild : child->m_vChildren)
                SetExpanded(grandChild, false, true);
    }
}

void qCUITreeView::RestoreExpanded(const qCTVector<qSUITreeExpandedState>& list)
{
    if (list.IsEmpty())
        SetExpanded(&m_oRoot, false, true);
    else
        RestoreFrom(&m_oRoot, list);
    // Both branches are followed by opening the root again, since its children would otherwise
    // have no rows without a filter. The children keep the state just restored.
    SetExpanded(&m_oRoot, true, false);
}

// ------------------------------------------------------------------------------------ input

void qCUITreeView::ComputeColumnBounds()
{
    // Each bound is the right edge of a column, measured from the row's x. With 16-pixel icons in
    // the first two columns, bounds 0, 1 and 2 are 0, 16 and 32.
    m_aColumnBounds[0] = 0;
    i32 total = 0;
    for (u32 column = 0; column < kColumnCount; ++column)
    {
        const i32 width = TextureWidth(m_aColumnIcons[0][column]);
        if (!m_aColumnIcons[0][column])
            continue;
        total += width;
        m_aColumnBounds[column + 1] = total;
    }
    m_aColumnBounds[5] = total;
}

// Finds the row under a point in content coordinates and also stores it as the hovered item, null
// below the last row. With 16-pixel rows, y 20 passes the first bottom edge at 16 and hits the
// second row, whose edge is 32.
qCUITreeViewItem* qCUITreeView::HitTest(qSUIPoint point, i32* column)
{
    ComputeColumnBounds();
    const i32 h = GetRowHeight();
    qCUITreeViewItem* hit = nullptr;
    i32 hitX = 0;
    i32 bottom = 0;
    VisitRows([&](qCUITreeViewItem* row, i32 x) {
        bottom += h;
        if (bottom >= point.m_iY)
        {
            hit = row;
            hitX = x;
            return false;
        }
        return true;
    });
    m_pHovered = hit;
    if (column)
    {
        *column = 5;
        if (hit)
            for (i32 i = 0; i < 5; ++i)
                if (point.m_iX < hitX + m_aColumnBounds[i])
                {
                    *column = i;
                    break;
                }
    }
    return hit;
}

void qCUITreeView::OnMouse(qSUIPoint point, const qSUIMouseState& state)
{
    qCUIWindow::OnMouse(point, state);
    i32 column = 5;
    qCUITreeViewItem* hit = HitTest(point, &column);
    const qSUIMouseState::Button& left = state.m_aButtons[qSUIMouseState::Left];
    const qSUIMouseState::Button& right = state.m_aButtons[qSUIMouseState::Right];
    const bool wasSelected = hit && IsSelected(hit);
    bool actOnRelease = false;
    // A press that has just selected a row leaves the pending flag set; its release only clears
    // the flag. Any other release may act.
    if (left.m_uReleased || right.m_uReleased)
    {
        if (m_bPendingSelection)
            m_bPendingSelection = false;
        else
            actOnRelease = true;
    }
    const bool pressed = left.m_uPressed || right.m_uPressed;
    // An unselected row reacts to the press, a selected one only to the release. Pressing on a
    // multiple selection therefore leaves it whole while the button is down.
    const bool act = (wasSelected && actOnRelease) || (pressed && !wasSelected);
    if (act)
    {
        m_bPendingSelection = false;
        const bool shift = GetInputKeyState(qSInputKeyCode::Shift).IsDown();
        const bool ctrl = GetInputKeyState(qSInputKeyCode::Ctrl).IsDown();
        // Empty space and disabled rows both clear the selection, whatever keys are held.
        if (!hit || hit->m_bDisabled)
            ClearSelection();
        else if (column >= 1 && column <= 4)
        {
            // Listeners get the column counted from 0, so hit column 1 is reported as 0. The
            // selection does not change.
            qSUITreeViewEvent event{this, true, hit, column - 1};
            m_dColumn(event);
        }
        else if (column == 0)
        {
            hit->m_bExpanded = !hit->m_bExpanded;
            Relayout();
        }
        else if (shift && !m_vSelection.IsEmpty() && m_bMultiSelection)
        {
            // The last selected item is the anchor. The first walk finds the row numbers of both
            // ends, since items do not know their own.
            qCUITreeViewItem* anchor = m_vSelection[m_vSelection.GetCount() - 1];
            i32 from = -1, to = -1, index = 0;
            VisitRows([&](qCUITreeViewItem* row, i32) {
                if (row == anchor)
                    from = index;
                if (row == hit)
                    to = index;
                ++index;
                return true;
            });
            // An end stays at -1 if its row is not visited, for example an anchor inside a
            // collapsed parent; then no range is added.
            if (from >= 0 && to >= 0)
            {
                const i32 low = std::min(from, to), high = std::max(from, to);
                index = 0;
                VisitRows([&](qCUITreeViewItem* row, i32) {
                    if (index >= low && index <= high && !row->m_bHeader && !row->m_bDisabled && !IsSelected(row))
                        m_vSelection.Append(row);
                    // The walk stops after the last row of the range: for rows 2 to 5 the index
                    // becomes 6 after row 5, and the callback returns false.
                    return ++index <= high;
                });
            }
            m_bPendingSelection = !wasSelected;
            Changed();
        }
        else if (ctrl && m_bMultiSelection)
        {
            ToggleSelection(hit);
            m_bPendingSelection = !wasSelected;
            Changed();
        }
        else
        {
            const bool leftEvent = left.m_uPressed || left.m_uReleased;
            // A right click on a selected row leaves the selection as it is, so the right-click
            // handler can work on several items.
            if (!(wasSelected && !leftEvent))
            {
                if (hit->m_bHeader)
                {
                    hit->m_bExpanded = !hit->m_bExpanded;
                    Relayout();
                }
                else
                {
                    SetSelection(hit, false);
                    // The press selected it: its release must not act again.
                    m_bPendingSelection = !wasSelected;
                    Changed();
                }
            }
        }
    }
    if (right.m_uReleased && m_dRightClick.IsBound())
    {
        // The event names no item. It is sent after the selection was updated, so a listener can
        // take its target from there.
        qSUITreeViewEvent event{this, true, nullptr, -1};
        m_dRightClick(event);
    }
}

void qCUITreeView::OnKey(qSUIKeyEvent& event)
{
    // Keys act on release, and only when they produce no character. With nothing selected there is
    // no item to start from, so the event is left to others.
    if (!event.m_bReleased || event.m_uCharacter != 0 || !IsVisible() || m_vSelection.IsEmpty())
        return;
    if (event.m_uKeyCode == kKeyStar)
    {
        // The loop runs over a copy, so a change to the selection during the layout updates cannot
        // disturb it.
        const qCTVector<qCUITreeViewItem*> selected = m_vSelection;
        for (qCUITreeViewItem* item : selected)
            SetExpanded(item, true, true);
        event.m_bStop = true;
        return;
    }
    // The range test relies on the four arrow codes being adjacent, from Up to Right.
    if (event.m_uKeyCode < qSInputKeyCode::Up || event.m_uKeyCode > qSInputKeyCode::Right)
        return;
    event.m_bStop = true;
    // Arrow keys move a single item, so a multiple selection first shrinks to its first entry,
    // which is reported as a change of its own.
    if (m_vSelection.GetCount() > 1)
        SetSelection(m_vSelection[0], true);
    qCUITreeViewItem* p = m_vSelection[0];
    qCUITreeViewItem* root = &m_oRoot;
    // Gives null for a top-level item while the root is hidden, so the keys cannot select an item
    // without a row.
    auto visibleParent = [&](qCUITreeViewItem* item) -> qCUITreeViewItem* {
        qCUITreeViewItem* parent = item->m_pParent;
        return parent && (parent != root || m_bShowRoot) ? parent : nullptr;
    };
    qCUITreeViewItem* next = nullptr;
    switch (event.m_uKeyCode)
    {
    case qSInputKeyCode::Up:
        // Up goes to the previous sibling itself, even when that one is expanded and has rows of
        // its own in between.
        next = PreviousVisibleSibling(p);
        if (!next)
            next = visibleParent(p);
        break;
    case qSInputKeyCode::Down:
        if (p->m_bExpanded && p->HasChildren())
            next = p->m_vChildren[0];
        else
            for (qCUITreeViewItem* item = p; item && !next; item = item->m_pParent)
                next = NextVisibleSibling(item);
        break;
    case qSInputKeyCode::Left:
        // The first press closes an open item; once it is closed or has no children, the next goes
        // to the parent.
        if (p->m_bExpanded && p->HasChildren())
        {
            p->m_bExpanded = false;
            Relayout();
        }
        else
            next = visibleParent(p);
        break;
    case qSInputKeyCode::Right:
        if (p->m_bExpanded)
        {
            if (p->HasChildren())
                next = p->m_vChildren[0];
        }
        else
        {
            p->m_bExpanded = true;
            Relayout();
        }
        break;
    default:
        break;
    }
    if (next)
        SetSelection(next, true);
}

// ------------------------------------------------------------------------------------ drawing

void qCUITreeView::DrawRow(qCUiDrawer& drawer, qCUITreeViewItem* item, i32 x, i32 y, i32 h, i32 w,
                           const qCFontPtr& font)
{
    const f32 alpha = GetGlobalAlpha();
    // A header's colour takes precedence over the item's own background. The layers are painted
    // from back to front: background, selection, drop marker, icons, then text.
    if (item->m_bHeader)
        drawer.UiFillRect({x, y, w, h}, qUiFaded(GetSchemeColor(2), alpha));
    else if (item->m_cBackground.m_fA != 0.0f)
        drawer.UiFillRect({x, y, w, h}, qUiFaded(item->m_cBackground, alpha));
    if (IsSelected(item))
        drawer.UiFillRect({x, y, w, h}, qUiFaded(GetSchemeColor(13), alpha));
    if (item == m_pDropTarget)
    {
        const qCColor line = {0.1f, 0.1f, 0.2f, 1.0f};
        // Position 0 draws a line at the top edge and 1 at the bottom edge, for a drop before or
        // after the row. Other values draw a small mark at the left side.
        if (m_iDropPosition == 0)
            drawer.UiFillRect({x, y, w, 1}, line);
        else if (m_iDropPosition == 1)
            drawer.UiFillRect({x, y + h - 1, w, 1}, line);
        else
        {
            drawer.UiFillRect({x, y, 1, h}, line);
            drawer.UiFillRect({x, y + h / 2, 3, 1}, line);
        }
        drawer.UiFillRect({x, y, w, h}, {0.2f, 0.2f, 0.5f, 0.1f});
    }
    const qCColor white = {1.0f, 1.0f, 1.0f, alpha};
    if (item != &m_oRoot && item->HasChildren())
    {
        const qCTexturePtr& expander = item->m_bExpanded ? m_oExpandedExpander : m_oCollapsedExpander;
        if (IconDrawable(expander))
        {
            const i32 ew = i32(expander->GetWidth()), eh = i32(expander->GetHeight());
            // The expander sits one indent left of the row's x, in the area that HitTest reports
            // as column 0.
            drawer.UiDrawPicture(expander, kWholeIcon, {x - m_iIndent, y + (h - eh) / 2, ew, eh}, white);
        }
    }
    i32 nextX = x;
    // The state indexes the icon table directly, so values outside it are brought to the nearest
    // valid one.
    const i32 state = std::clamp(item->m_iIconState, 0, i32(kIconStateCount) - 1);
    for (u32 column = 0; column < kColumnCount; ++column)
    {
        if (!m_aColumnIcons[0][column])
            continue;
        // The step uses the width of the state 0 icon whichever state is drawn. This keeps the
        // columns aligned across rows and in line with ComputeColumnBounds.
        const i32 width = TextureWidth(m_aColumnIcons[0][column]);
        const qCTexturePtr& icon = m_aColumnIcons[state][column];
        if (IconDrawable(icon))
            drawer.UiDrawPicture(icon, kWholeIcon,
                                 {nextX, y + (h - i32(icon->GetHeight())) / 2, i32(icon->GetWidth()), i32(icon->GetHeight())},
                                 white);
        nextX += width;
    }
    qCColor text = item->HasTextColor() ? item->m_cText : m_cTextColor;
    text.m_fA *= alpha;
    if (m_bShowItemIcons && item->m_oIcon)
    {
        // The icon is drawn as a square as wide as the expander, whatever its own size. Its space
        // is reserved even when it cannot be drawn yet, so the label does not jump later.
        const i32 size = TextureWidth(m_oExpandedExpander);
        if (IconDrawable(item->m_oIcon))
            drawer.UiDrawPicture(item->m_oIcon, kWholeIcon, {nextX, y + (h - size) / 2, size, size},
                                 qUiFaded(item->m_cIconTint, alpha));
        nextX += size + 1;
    }
    if (font)
    {
        qSTextDrawStyle style;
        style.m_cColor = text;
        style.m_fSize = drawer.GetScale();
        // The label gets what is left of the row after the icons.
        style.m_fBoxWidth = f32(x + w - nextX);
        drawer.UiDrawText(item->m_sLabel, {nextX, y, x + w - nextX, h}, font, style);
    }
}

void qCUITreeView::DrawContent(qCUiDrawer& drawer)
{
    if (m_bDrawFrame)
        DrawFrame(drawer, m_iFrameStyle, 0.0f);
    ComputeColumnBounds();
    const qCFontPtr& font = GetFontSettings();
    const i32 h = GetRowHeight();
    const i32 w = m_iWidth - m_iMarginLeft - m_iMarginRight;
    const qSUIPoint origin = drawer.m_oContentOrigin;
    const qSUIRect& clip = drawer.m_rClip;
    i32 y = origin.m_iY;
    VisitRows([&](qCUITreeViewItem* row, i32 x) {
        // Rows below the clip end the drawing; rows above it or right of it are skipped.
        if (y >= clip.m_iY + clip.m_iHeight)
            return false;
        // For 16-pixel rows starting at -40 and a clip from 0, the first two rows end at or above
        // -8 and are skipped; the third, at -8, reaches 8 and is drawn.
        if (y + h > clip.m_iY && origin.m_iX + x < clip.m_iX + clip.m_iWidth)
            DrawRow(drawer, row, origin.m_iX + x, y, h, w, font);
        // The position advances for skipped rows too, otherwise the following rows would be drawn
        // too high and no longer match HitTest.
        y += h;
        return true;
    });
}
