// The tool tree sample: placed in a level, it shows on the main window's tool desktop a framed
// panel holding a filter field over a tree of the level's game objects (one folder per class). The
// filter field narrows the tree as the user types; a right click on a row opens its context menu
// ("Duplicate", "Delete"), whose choice is logged. The rectangles a test needs are logged:
// the panel, the field and the tree when placed, the rows shown after each filter change, and the
// menu with its first row when it opens.
#pragma once

#include "game_objects/GameObject.h"

class qCUIDesktop;
class qCUIEdit;
class qCUITreeView;
class qCUIWindow;
struct qSPopupMenuGroupedItem;
struct qSUIChangeEvent;
struct qSUITreeViewEvent;

class qCToolTreeSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCToolTreeSampleGo, 0x42A71441u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCToolTreeSampleGo() = default;
    ~qCToolTreeSampleGo() override;

    void OnGameStart() override;
    void OnGameStop() override;

    void Place();
    // Fills the tree from the level's objects.
    void FillTree();
    qCUITreeView* GetTree() const { return m_pTree; }
    qCUIEdit* GetFilterField() const { return m_pFilter; }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void TearDown();
    void LogRows();
    static void OnDesktopUpdate(qCToolTreeSampleGo* self, f32 dt);
    static qCUIWindow* OnFilterChange(qCToolTreeSampleGo* self, const qSUIChangeEvent& event);
    static void OnRightClick(qCToolTreeSampleGo* self, qSUITreeViewEvent& event);
    static void OnChosen(qCToolTreeSampleGo* self, const qSPopupMenuGroupedItem& item);

    qCUIDesktop* m_pDesktop = nullptr;
    qCUIWindow* m_pPanel = nullptr;
    qCUIEdit* m_pFilter = nullptr;
    qCUITreeView* m_pTree = nullptr;
    i32 m_iPlacedWidth = -1;
    i32 m_iPlacedHeight = -1;
};
