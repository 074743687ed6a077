/*
 * Lists the level's objects in a tree grouped by class, with a filter field above it and a context
 * menu for the selected rows. OnGameStart builds the panel and fills the tree once;
 * OnDesktopUpdate then lays it out whenever the desktop's size changes. Each object row carries
 * its object's address as the user value, which OnRightClick hands to the menu as the owner and
 * OnChosen receives back. The rows are logged after each placement and each change of the filter.
 */
#include "samples/ToolTreeSampleGo.h"

#include "samples/ToolSampleLog.h"

#include "game_framework/GameLevel.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UIEngineHook.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIPopupMenu.h"
#include "ui/toolkit/UITreeView.h"

Q_META_CLASS_REGISTER(qCToolTreeSampleGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCToolTreeSampleGo::_RegisterMembers)

namespace
{
constexpr i32 kTreeGap = 8;
constexpr i32 kTreeInset = 4;
constexpr i32 kTreeFieldHeight = 22;
constexpr i32 kTreePanelStyle = 3;
} // namespace

void qCToolTreeSampleGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Tool tree sample"_qs);
    SetClassCategory(meta, GetScriptAndStructureCategory());
}

qCToolTreeSampleGo::~qCToolTreeSampleGo()
{
    TearDown();
}

void qCToolTreeSampleGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    TearDown();
    qCUIDesktop* desktop = nullptr;
    m_pPanel = OpenToolSamplePanel("ToolTreePanel", kTreePanelStyle, desktop);
    // Without a desktop the helper has already logged a warning; m_pDesktop stays null, so no
    // update is connected and TearDown has nothing to do.
    if (!m_pPanel)
        return;
    m_pDesktop = desktop;
    m_pFilter = new qCUIEdit();
    m_pFilter->SetName("ToolTreeFilter");
    m_pPanel->AddChild(m_pFilter);
    m_pFilter->m_dChange = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromFunction<&OnFilterChange>(this);
    m_pTree = new qCUITreeView();
    m_pTree->SetName("ToolTree");
    // Place sets the tree's size from the panel, so the tree must not fit itself to its rows.
    m_pTree->SetAutoWidth(false);
    m_pTree->SetAutoHeight(false);
    m_pTree->m_iFrameStyle = 0;
    m_pTree->m_dRightClick = qCTDelegate<void(qSUITreeViewEvent&)>::FromFunction<&OnRightClick>(this);
    m_pPanel->AddChild(m_pTree);
    // Filled before the update is connected, so the first Place already finds the rows to log.
    FillTree();
    desktop->m_vUpdates.ConnectFunction<&OnDesktopUpdate>(this);
    m_iPlacedWidth = -1;
    m_iPlacedHeight = -1;
}

void qCToolTreeSampleGo::OnGameStop()
{
    TearDown();
    qIImmaterialGo::OnGameStop();
}

void qCToolTreeSampleGo::FillTree()
{
    if (!m_pTree)
        return;
    // Emptied first, so that a refill does not add to the old rows. Without a level the tree stays
    // empty.
    m_pTree->Clear();
    qCGameLevel* level = GetLevel();
    if (!level)
        return;
    for (qCGameObject* object : level->GetGameObjects())
    {
        if (!object)
            continue;
        // The part before the slash is the class name and becomes the parent row, so objects of
        // one class stand together; an object without a meta class goes under "Object".
        qCTString<> path = object->GetMetaClass() ? qCTString<>(object->GetMetaClass()->GetName()) : qCTString<>("Object");
        path.Append("/");
        path.Append(object->GetName());
        qCUITreeViewItem* row = m_pTree->AddItemByPath(path);
        // The address is stored as a plain integer and does not keep the object alive.
        // OnRightClick treats a value of 0 as a row without an object.
        row->m_uUserValue = reinterpret_cast<u64>(object);
    }
    m_pTree->SortChildren(m_pTree->GetRoot(), true);
    m_pTree->UpdateContent();
}

void qCToolTreeSampleGo::Place()
{
    if (!m_pDesktop || !m_pPanel)
        return;
    const i32 width = m_pDesktop->m_iWidth;
    const i32 height = m_pDesktop->m_iHeight;
    // An unchanged size ends the call here, so the layout and its log lines come once per size.
    if (width == m_iPlacedWidth && height == m_iPlacedHeight)
        return;
    m_iPlacedWidth = width;
    m_iPlacedHeight = height;
    // A desktop of 1280x720 gives a panel of 640x704 at 8,8, which leaves the right half of the
    // desktop uncovered.
    const i32 panelWidth = width / 2;
    m_pPanel->SetPosition(kTreeGap, kTreeGap);
    m_pPanel->SetSize(panelWidth, height - 2 * kTreeGap);
    // Measured after SetSize, since the client area is the panel's new size less its margins.
    const i32 client = panelWidth - m_pPanel->m_iMarginLeft - m_pPanel->m_iMarginRight;
    const i32 clientHeight = m_pPanel->m_iHeight - m_pPanel->m_iMarginTop - m_pPanel->m_iMarginBottom;
    m_pFilter->SetPosition(kTreeInset, kTreeInset);
    m_pFilter->SetSize(client - 2 * kTreeInset, kTreeFieldHeight);
    m_pTree->SetPosition(kTreeInset, 2 * kTreeInset + kTreeFieldHeight);
    // Three insets and the field's height are taken off: with a client height of 700 the tree
    // starts at y = 30, is 666 high and ends at 696, one inset above the edge.
    m_pTree->SetSize(client - 2 * kTreeInset, clientHeight - 3 * kTreeInset - kTreeFieldHeight);
    qLogInfo("Tool sample: tree placed for %dx%d", width, height);
    LogToolSampleRect("panel", *m_pPanel);
    LogToolSampleRect("filter field", *m_pFilter);
    LogToolSampleRect("tree", *m_pTree);
    LogToolSampleColour("tree", 0);
    LogToolSampleColour("selection", 13);
    // Comes last because the row rectangles are worked out from the tree's new position and size.
    LogRows();
}

// Row rectangles are computed, not asked for: all share x, width and height, and y grows by one
// row height per visited row. With rows 16 high the third lies 32 below the first.
void qCToolTreeSampleGo::LogRows()
{
    if (!m_pTree)
        return;
    const qSUIPoint at = m_pTree->GetPositionInRoot();
    const i32 x = at.m_iX + m_pTree->m_iMarginLeft;
    const i32 w = m_pTree->m_iWidth - m_pTree->m_iMarginLeft - m_pTree->m_iMarginRight;
    const i32 h = m_pTree->GetRowHeight();
    i32 y = at.m_iY + m_pTree->m_iMarginTop;
    u32 n = 0;
    m_pTree->VisitRows([&](qCUITreeViewItem* row, i32) {
        ++n;
        qLogInfo("Tool sample: row %u \"%s\" at %d,%d %dx%d", n, row->m_sLabel.CStr(), x, y, w, h);
        y += h;
        return true;
    });
    // The free area is what remains between the last row and the bottom margin; its height turns
    // negative when the rows need more room than the tree has.
    qLogInfo("Tool sample: filter \"%s\" shows %u rows, free from %d,%d %dx%d", m_pTree->GetFilter().CStr(), n, x, y, w,
             at.m_iY + m_pTree->m_iHeight - m_pTree->m_iMarginBottom - y);
}

void qCToolTreeSampleGo::OnDesktopUpdate(qCToolTreeSampleGo* self, f32)
{
    self->Place();
}

qCUIWindow* qCToolTreeSampleGo::OnFilterChange(qCToolTreeSampleGo* self, const qSUIChangeEvent& event)
{
    // An event that leaves the text as it was neither filters again nor logs the rows a second
    // time.
    if (self->m_pTree && self->m_pFilter && self->m_pTree->GetFilter() != self->m_pFilter->GetText())
    {
        self->m_pTree->SetFilter(self->m_pFilter->GetText());
        self->LogRows();
    }
    return event.m_pSender;
}

void qCToolTreeSampleGo::OnRightClick(qCToolTreeSampleGo* self, qSUITreeViewEvent& event)
{
    qCUITreeView* tree = event.m_pView;
    // The menu is built from the selection and not from the clicked row, so an empty selection
    // opens nothing.
    if (!tree || tree->GetSelection().IsEmpty() || !self->m_pDesktop)
        return;
    qCPopupMenuRequest request;
    const qCTDelegate<void(const qSPopupMenuGroupedItem&)> chosen =
        qCTDelegate<void(const qSPopupMenuGroupedItem&)>::FromFunction<&OnChosen>(self);
    for (qCUITreeViewItem* row : tree->GetSelection())
    {
        // Class rows stand for no object and offer nothing.
        if (row->m_uUserValue == 0)
            continue;
        // Each object makes its own offers under its address, and all share one delegate; the
        // request combines them into a single menu.
        qIPopupMenu& offers = request.Offer(reinterpret_cast<void*>(row->m_uUserValue));
        offers.AddItem(MakePopupMenuItem(kPopupMenuDuplicateId, chosen, true));
        offers.AddItem(MakePopupMenuItem(kPopupMenuDeleteId, chosen, true));
    }
    request.Build();
    qCUIMenu* menu = request.GetMenu();
    // The rectangles are read only after a successful Open, when the menu has its place on the
    // desktop.
    if (!request.Open(self->m_pDesktop, tree) || !menu)
        return;
    LogToolSampleRect("menu", *menu);
    const qSUIPoint at = menu->GetPositionInRoot();
    const i32 h = menu->GetLineHeight();
    // Row 1 is item 0; ItemY is added to the top margin to get its place in the root.
    qLogInfo("Tool sample: menu row 1 at %d,%d %dx%d", at.m_iX + menu->m_iMarginLeft,
             at.m_iY + menu->m_iMarginTop + menu->ItemY(menu->GetItem(0)),
             menu->m_iWidth - menu->m_iMarginLeft - menu->m_iMarginRight, h);
    LogToolSampleColour("menu", 0);
}

// Only logs the choice: picking duplicate or delete changes nothing in the level. The owner is the
// address given to Offer.
void qCToolTreeSampleGo::OnChosen(qCToolTreeSampleGo*, const qSPopupMenuGroupedItem& item)
{
    const auto* object = static_cast<const qCGameObject*>(item.m_pOwner);
    qLogInfo("Tool sample: %s %s", item.m_sName.CStr(), object ? object->GetName().CStr() : "?");
}

void qCToolTreeSampleGo::TearDown()
{
    if (!m_pDesktop)
        return;
    // The update is disconnected and the panel closed only on the desktop that is still current;
    // with another one, or none, the pointers are simply forgotten.
    if (GetToolUiDesktop() == m_pDesktop)
    {
        m_pDesktop->m_vUpdates.Remove(qCTDelegate<void(f32)>::FromFunction<&OnDesktopUpdate>(this));
        if (m_pPanel)
            m_pPanel->CloseAndQueueDelete();
    }
    m_pDesktop = nullptr;
    m_pPanel = nullptr;
    m_pFilter = nullptr;
    m_pTree = nullptr;
}
