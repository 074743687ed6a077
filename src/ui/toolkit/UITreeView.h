// A hierarchy of rows under one root item: each row has an expander, up to four clickable icon
// columns, an optional icon and a label, indented by depth. Rows expand and collapse; one or
// several are selected with the mouse (Shift for ranges, Ctrl to toggle) or moved through with the
// arrow keys; a filter shows the matching rows of the whole tree as a flat list. Owners build the
// tree directly or along slash-separated paths, bind rows to the objects they show, and save and
// restore which rows are expanded.
#pragma once

#include "meta/Subject.h"
#include "ui/toolkit/UIMenu.h"

class qCUITreeView;

class qCUITreeViewItem : public qCUIItem
{
public:
    qCUITreeViewItem() = default;
    virtual ~qCUITreeViewItem();
    // A copy is an item of its own: the row's record (texts copied, icon shared), its flags, depth,
    // icon state and subject; no parent and no children (those the source owns and frees).
    qCUITreeViewItem(const qCUITreeViewItem& other);
    qCUITreeViewItem& operator=(const qCUITreeViewItem&) = delete;

    bool HasChildren() const { return !m_vChildren.IsEmpty(); }
    bool IsAncestorOf(const qCUITreeViewItem* item) const;

    bool m_bExpanded = true;
    bool m_bFlagA = true;
    bool m_bFlagB = true;
    bool m_bFlagC = false;
    // Made as an intermediate item of a path.
    bool m_bPathFolder = false;
    bool m_bSortChildren = true;
    i32 m_iDepth = 0;
    qCUITreeViewItem* m_pParent = nullptr;
    // Owned, in display order.
    qCTVector<qCUITreeViewItem*> m_vChildren;
    // Which of the view's three column icon sets the row shows.
    i32 m_iIconState = 0;
    qCRecSubject m_oSubject;
};

// {view, final, item, column}: what the column and right-click delegates receive.
struct qSUITreeViewEvent
{
    qCUITreeView* m_pView = nullptr;
    bool m_bFinal = true;
    qCUITreeViewItem* m_pItem = nullptr;
    i32 m_iColumn = -1;
};

// A saved expanded row.
struct qSUITreeExpandedState
{
    u64 m_uUserValue = 0;
    qCTString<> m_sPath;
};

template <>
struct qSIsRelocatable<qSUITreeExpandedState> : std::true_type
{
};

class qCUITreeView : public qCUIWindow
{
    Q_META_CLASS(qCUITreeView, 0x143E180u)

public:
    static constexpr u32 kColumnCount = 4;
    static constexpr u32 kIconStateCount = 3;
    // Longer paths are cut (and logged).
    static constexpr u32 kMaxPathSegments = 64;

    qCUITreeView();
    ~qCUITreeView() override;

    void OnKey(qSUIKeyEvent& event) override;
    void UpdateContent() override;
    void OnMouse(qSUIPoint point, const qSUIMouseState& state) override;
    void OnResize(const qSUIRect& old) override { qCUIWindow::OnResize(old); }
    void DrawContent(qCUiDrawer& drawer) override;

    // ---- building
    qCUITreeViewItem* CreateChildItem(qCUITreeViewItem* parent, const qCTString<>& label, bool expanded);
    qCUITreeViewItem* AddItemByPath(qCUITreeViewItem* parent, const qCTString<>& path, const qCTString<>& folderIcon);
    qCUITreeViewItem* AddItemByPath(const qCTString<>& path, const qCTString<>& folderIcon = qCTString<>())
    {
        return AddItemByPath(&m_oRoot, path, folderIcon);
    }
    void DeleteChildren(qCUITreeViewItem* item);
    // Empties the view.
    void Clear();
    void SetExpanded(qCUITreeViewItem* item, bool expanded, bool recursive);
    void SortChildren(qCUITreeViewItem* item, bool recursive);
    void SetColumnIcon(u32 column, u32 iconState, const qCTexturePtr& texture);
    void SetFilter(const qCTString<>& text, i32 argument = -1);
    const qCTString<>& GetFilter() const { return m_sFilter; }
    void SetSubject(qCUITreeViewItem* item, const qCRecSubject& subject);

    // ---- selection
    void SetSelection(qCUITreeViewItem* item, bool notify);
    void ToggleSelection(qCUITreeViewItem* item);
    void ClearSelection();
    void SetSelectionFrom(const qCTVector<qCUITreeViewItem*>& items, bool notify);
    bool IsSelected(const qCUITreeViewItem* item) const { return m_vSelection.Contains(const_cast<qCUITreeViewItem*>(item)); }
    const qCTVector<qCUITreeViewItem*>& GetSelection() const { return m_vSelection; }

    // ---- queries
    // The row under a client point and its column (0 expander, 1 to 4 icon columns, 5 label).
    qCUITreeViewItem* HitTest(qSUIPoint point, i32* column);
    using qCUIWindow::HitTest;
    // The row's position relative to the root's row; (-1, -1) when an ancestor is collapsed.
    qSUIPoint ItemPosition(const qCUITreeViewItem* item) const;
    void EnsureVisible(const qCUITreeViewItem* item);
    qCUITreeViewItem* NextVisibleSibling(const qCUITreeViewItem* item) const;
    qCUITreeViewItem* PreviousVisibleSibling(const qCUITreeViewItem* item) const;
    static i32 IndexInParent(const qCUITreeViewItem* item);
    u32 CountRows(const qCUITreeViewItem* item) const;
    static u32 CountItems(const qCUITreeViewItem* item);
    qCUITreeViewItem* FindBySubject(qCUITreeViewItem* item, const qCRecSubject& subject);
    qCUITreeViewItem* FindByUserValue(qCUITreeViewItem* item, u64 value);
    static qCTString<> ItemPath(const qCUITreeViewItem* item);
    static void CollectItems(qCUITreeViewItem* item, qCTVector<qCUITreeViewItem*>& list, bool all);
    bool PassesFilter(const qCUITreeViewItem* item) const;
    i32 GetRowHeight() const;
    qCUITreeViewItem* GetRoot() { return &m_oRoot; }
    using qCUIWindow::GetRoot;
    // The rows drawn or hit, in order, with their x (a visitor answering false stops).
    template <class TVisitor>
    bool VisitRows(TVisitor&& visitor)
    {
        return VisitRowsFrom(&m_oRoot, 0, visitor);
    }

    // ---- flags
    void AggregateFlags(qCUITreeViewItem* item, bool a, bool b, bool c);
    void SelectClearedLeaves();
    static void SetFlagCUp(qCUITreeViewItem* item, bool value);
    static void SetFlagCDown(qCUITreeViewItem* item, bool value);
    bool SetFlagBUp(qCUITreeViewItem* item, bool value);
    bool SetFlagBDown(qCUITreeViewItem* item, bool value);
    bool SetFlagAUp(qCUITreeViewItem* item, bool value);
    bool SetFlagADown(qCUITreeViewItem* item, bool value);
    void ExpandParents(const qCUITreeViewItem* item);

    // ---- expanded state
    void SaveExpanded(qCTVector<qSUITreeExpandedState>& list);
    void RestoreExpanded(const qCTVector<qSUITreeExpandedState>& list);

    qCTDelegate<void(qSUITreeViewEvent&)> m_dColumn;
    qCTDelegate<void(qSUITreeViewEvent&)> m_dRightClick;
    qCTString<> m_sFilter;
    i32 m_iFilterArgument = -1;
    qCTexturePtr m_oCollapsedExpander;
    qCTexturePtr m_oExpandedExpander;
    qCUITreeViewItem m_oRoot;
    qCTVector<qCUITreeViewItem*> m_vSelection;
    i32 m_iIndent = 15;
    bool m_bDrawFrame = true;
    bool m_bShowRoot = false;
    bool m_bShowItemIcons = true;
    bool m_bMultiSelection = true;
    qCUITreeViewItem* m_pDropTarget = nullptr;
    // 0 before the row, 1 after it, 2 into it.
    i32 m_iDropPosition = 0;
    qCTexturePtr m_aColumnIcons[kIconStateCount][kColumnCount];
    i32 m_aColumnBounds[6] = {-1, -1, -1, -1, -1, -1};
    bool m_bPendingSelection = false;
    qCUITreeViewItem* m_pHovered = nullptr;

private:
    template <class TVisitor>
    bool VisitRowsFrom(qCUITreeViewItem* item, i32 x, TVisitor& visitor)
    {
        if ((item != &m_oRoot || m_bShowRoot) && PassesFilter(item) && !visitor(item, x))
            return false;
        const bool flat = !m_sFilter.IsEmpty();
        if (!flat && !item->m_bExpanded)
            return true;
        const i32 childX = flat ? x : x + m_iIndent;
        for (qCUITreeViewItem* child : item->m_vChildren)
            if (!VisitRowsFrom(child, childX, visitor))
                return false;
        return true;
    }
    void ComputeColumnBounds();
    void DrawRow(qCUiDrawer& drawer, qCUITreeViewItem* item, i32 x, i32 y, i32 h, i32 w, const qCFontPtr& font);
    void Changed();
    void FreeChildren(qCUITreeViewItem* item);
    void Relayout();
    qCUITreeViewItem* AddItemByPathDepth(qCUITreeViewItem* parent, const qCTString<>& path, const qCTString<>& icon,
                                         u32 depth);
    void SaveFrom(qCUITreeViewItem* item, qCTVector<qSUITreeExpandedState>& list);
    void RestoreFrom(qCUITreeViewItem* item, const qCTVector<qSUITreeExpandedState>& list);
};
