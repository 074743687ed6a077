// The tool UI's popup menu: a modal list of items opened at the pointer (context menus), under a
// control or beside a parent item (submenus). The mouse, the wheel, the arrow keys and a
// type-ahead filter move through the items; a click or Return chooses one, which flashes its row,
// calls its selection delegates and closes the whole chain of menus. Items may be disabled, be
// group headers, carry an icon and a tooltip, and own a submenu.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "render/Texture.h"
#include "ui/toolkit/UIWindow.h"

class qCUIMenu;
class qIMetaClass;
struct qSUIMenuItem;

// Which classes a derived-class menu offers.
using qTUIClassFilter = bool (*)(const qIMetaClass* meta);

// The record shared by menu items and tree view items.
class qCUIItem
{
public:
    // The text colour meaning "the window's text colour".
    static constexpr qCColor kUnsetColor = {0.0f, 0.0f, 0.0f, 0.0f};
    // Longer labels are cut (and logged) when an item is made.
    static constexpr u32 kMaxLabelLength = 4096;

    bool HasTextColor() const
    {
        return !(m_cText.m_fR == kUnsetColor.m_fR && m_cText.m_fG == kUnsetColor.m_fG &&
                 m_cText.m_fB == kUnsetColor.m_fB && m_cText.m_fA == kUnsetColor.m_fA);
    }
    void SetLabel(const qCTString<>& label);

    qCColor m_cBackground = {1.0f, 1.0f, 1.0f, 0.0f};
    qCColor m_cText = kUnsetColor;
    qCColor m_cIconTint = {1.0f, 1.0f, 1.0f, 1.0f};
    u64 m_uUserValue = 0;
    qCTString<> m_sLabel;
    qCTString<> m_sTooltip;
    qCTexturePtr m_oIcon;
    i32 m_iIconSize = 16;
    bool m_bDisabled = false;
    // A group header (in a tree view: a highlighted row).
    bool m_bHeader = false;
};

// {menu, final, item}: what selection and removal delegates receive.
struct qSUIMenuEvent
{
    qCUIMenu* m_pMenu = nullptr;
    bool m_bFinal = true;
    qSUIMenuItem* m_pItem = nullptr;
};

using qTUIMenuItemDelegate = qCTDelegate<void(qSUIMenuEvent&)>;
using qTUIMenuDelegate = qCTDelegate<void(qSUIMenuEvent&)>;
using qTUIMenuAfterCloseDelegate = qCTDelegate<void()>;

struct qSUIMenuItem : qCUIItem
{
    qSUIMenuItem() = default;
    qSUIMenuItem(const qSUIMenuItem&) = delete;
    qSUIMenuItem& operator=(const qSUIMenuItem&) = delete;

    void AddSelectionDelegate(const qTUIMenuItemDelegate& delegate) { m_vSelection.Append(delegate); }

    qCTVector<qTUIMenuItemDelegate> m_vSelection;
    qCTVector<qTUIMenuItemDelegate> m_vRemoval;
    // Pixels before the label (indent), also added to the menu width.
    i32 m_iExtraWidth = 0;
    // Owned.
    qCUIMenu* m_pSubmenu = nullptr;
    // For a header: the items of its group (the filter shows the header when one matches).
    qCTVector<qCUIItem*> m_vChildren;
};

class qCUIMenu : public qCUIWindow
{
    Q_META_CLASS(qCUIMenu, 0x150A891u)

public:
    // Longer paths are cut (and logged).
    static constexpr u32 kMaxPathSegments = 64;
    // The hover time after which an item's submenu opens, in seconds.
    static constexpr f32 kHoverOpenTime = 0.5f;

    qCUIMenu();
    ~qCUIMenu() override;

    void OnKey(qSUIKeyEvent& event) override;
    void OnParentChanged() override;
    void OnClose() override;
    void OnMouse(qSUIPoint point, const qSUIMouseState& state) override;
    void OnVisibilityChanged(qCUIWindow* origin) override;
    void OnFocusLost(qCUIWindow* newFocus) override;
    void Render(qCUiDrawer& drawer) override;
    void DrawContent(qCUiDrawer& drawer) override;

    // ---- items
    qSUIMenuItem* AddItem(const qCTString<>& label);
    // "A/B/C": submenu items A and B (reused by label), then C in the last submenu.
    qSUIMenuItem* AddItemByPath(const qCTString<>& path);
    // "Group|Label": a header Group (reused by label) and the item after the last of its group.
    qSUIMenuItem* AddGroupedItem(const qCTString<>& text);
    // Existing items (owned by the menu from then on; one already in the menu moves).
    void InsertAfterGroup(qSUIMenuItem* item, qSUIMenuItem* header);
    void InsertAfter(qSUIMenuItem* item, qSUIMenuItem* other);
    void InsertBefore(qSUIMenuItem* item, qSUIMenuItem* other);
    void AppendItem(qSUIMenuItem* item);
    qCUIMenu* CreateSubmenu(qSUIMenuItem* item);
    void SortItems();
    u32 GetItemCount() const { return m_vItems.GetCount(); }
    qSUIMenuItem* GetItem(u32 index) const { return index < m_vItems.GetCount() ? m_vItems[index] : nullptr; }
    i32 IndexOf(const qSUIMenuItem* item) const;
    // The first item with that label, or null.
    qSUIMenuItem* FindItem(const qCTString<>& label, bool header) const;

    // ---- class menus (the chosen item's user value is its meta class)
    // Grouped by category (a disabled header per category at prefix + category, "/" making
    // submenus), each group sorted by name.
    void BuildClassMenu(const qCTVector<const qIMetaClass*>& classes, const qTUIMenuItemDelegate& handler,
                        const qCTString<>& prefix);
    static qCUIMenu* CreateClassMenu(const qCTVector<const qIMetaClass*>& classes, const qTUIMenuItemDelegate& handler,
                                     const qCTString<>& prefix);
    // Every registered class derived from base, then base itself, less classes flagged 0x40 or
    // refused by the filter.
    void BuildDerivedClassMenu(const qIMetaClass* base, const qTUIMenuItemDelegate& handler, const qCTString<>& prefix,
                               qTUIClassFilter filter);
    static qCUIMenu* CreateDerivedClassMenu(const qIMetaClass* base, const qTUIMenuItemDelegate& handler,
                                            const qCTString<>& prefix);
    // Accepts classes flagged neither 0x40 nor 0x80.
    static bool DefaultClassFilter(const qIMetaClass* meta);

    // ---- state
    void SetCurrentItem(i32 index);
    i32 GetCurrentIndex() const { return m_iCurrent; }
    qSUIMenuItem* GetCurrentItem() const { return GetItem(u32(m_iCurrent)); }
    void OpenSubmenu(bool immediate);
    void OpenPopup(qCUIWindow* root, qCUIWindow* owner);
    // Hides the menu, tells its close delegates, queues it (delete on close) and closes its
    // parent menus.
    void Close();
    void CloseAll();
    void Activate();
    void Refresh();
    void UpdateSize();
    // Row top of the item in content coordinates; -1 when hidden.
    i32 ItemY(const qSUIMenuItem* item) const;
    i32 FilterRowHeight() const;
    bool MatchesFilter(const qSUIMenuItem* item) const;
    bool IsItemVisible(const qSUIMenuItem* item) const { return MatchesFilter(item); }
    void ShowItemTooltip(i32 index);
    i32 GetLineHeight() const;
    const qCTString<>& GetFilter() const { return m_sFilter; }
    void SetFilter(const qCTString<>& filter);
    qCUIMenu* GetParentMenu() const { return m_pParentMenu; }
    qCUIMenu* GetOpenSubmenu() const { return m_pOpenSubmenu; }
    qCUIMenu* GetTopMenu();
    qCUIWindow* GetOwner() const { return m_pOwner; }
    // The visible item under a content y, or -1.
    i32 ItemAtY(i32 y) const;
    u32 CountVisibleItems() const;

    qCTVector<qTUIMenuDelegate> m_vCloseDelegates;
    qCTVector<qTUIMenuAfterCloseDelegate> m_vAfterCloseDelegates;
    qCTVector<qSUIMenuItem*> m_vItems;
    qSUIMenuItem* m_pChosen = nullptr;
    qSUIPoint m_oLastPointer;
    i32 m_iCurrent = -1;
    f32 m_fCurrentSince = 0.0f;
    bool m_bDeleteOnClose = true;
    bool m_bQueued = false;
    bool m_bPressed = false;
    qCUIMenu* m_pParentMenu = nullptr;
    qCUIMenu* m_pOpenSubmenu = nullptr;
    qCTString<> m_sFilter;
    qCUIWindow* m_pOwner = nullptr;
    // The scroll bar: content size and bar dragging.
    struct ScrollTracker
    {
        i32 m_iContentWidth = 0;
        i32 m_iContentHeight = 0;
        bool m_bDragging = false;
    };
    ScrollTracker m_oScroll;

private:
    static void OnOwnerClosed(qCUIMenu* menu, qSUIMouseEvent& event);
    void TakeItem(qSUIMenuItem* item);
    void DestroyItem(qSUIMenuItem* item);
    void NotifyClose();
    f32 GetClock() const;
    bool TrackScroll(qSUIPoint point, const qSUIMouseState& state);
    qSUIMenuItem* AddItemByPathDepth(const qCTString<>& path, u32 depth);
    void EndModalState();
    void GiveRootToSubmenus(qCUIDesktop* root, u32 depth);

    // Set once the close delegates ran for the current opening.
    bool m_bCloseNotified = false;
};
