/*
 * Implements the debugging windows for memory, performance and network state. The memory figures
 * start in GatherMemStatRecords, which asks the registered libraries for their statistics and
 * sorts them; BuildLines turns the result into text and DrawMemoryStats paints it. The performance
 * window holds two exclusive check boxes and a memory statistics child, whose controls are rebuilt
 * when it gains a parent. The overlay and the network window own key actions that call back with a
 * raw window pointer, so their destructors unregister them.
 */
#include "ui/tools/MonitorWindows.h"

#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "resources/Library.h"
#include "resources/ResourceMaintenance.h"
#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UICommandBar.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIScrollPanel.h"
#include "ui/toolkit/UITreeView.h"

#include <algorithm>
#include <cinttypes>

Q_META_CLASS_REGISTER(qCUIPerformanceWindow, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUIMemStatWindow, qCUILayoutWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUIBasicMemStatWindow, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUINetworkDebugWindow, qCUILayoutWindow, MetaClassOption_NoCopy, nullptr)

namespace
{
const char* const kModeNames[3] = {"Basic MemStat", "MetaClass Instances", "Resources"};

u64 Megabytes(u64 bytes)
{
    // Whole units of 1048576 bytes, rounded down: 1048575 bytes gives 0.
    return bytes >> 20;
}

// The name of the registered class with that type id ("?" when none).
const char* TypeName(u32 typeId)
{
    const qIMetaClass* meta = FindMetaClassById(typeId, false);
    return meta ? meta->GetName().CStr() : "?";
}
} // namespace

const char* GetBasicMemStatModeName(u32 mode)
{
    // Null for a mode past the table, so callers can detect the end.
    return mode < 3 ? kModeNames[mode] : nullptr;
}

// The one figure used to filter, sort and sum the records. With 10 MB of m_uVram and 5 MB of
// m_uFileRam it is 20 MB; m_uDynamicRam takes no part in it.
u64 GetMemStatTotal(const qSLibraryMemoryStats& record)
{
    return record.m_uVram + 2 * record.m_uFileRam;
}

void FormatMemStatLine(qCTString<>& out, const qSLibraryMemoryStats& record, const qCTStringRef<>& typeName)
{
    // The libraries count in signed words; the line shows the counts unsigned.
    out = qCTString<>::FromFormat("%" PRIu64 "Mo - %s - FILE x%u = %" PRIu64 "Mo - DYNA x%u = %" PRIu64 "Mo - Installed %" PRIu64 "Mo",
                                  Megabytes(GetMemStatTotal(record)), qCTString<>(typeName).CStr(), u32(record.m_iFileCount),
                                  Megabytes(record.m_uFileRam), u32(record.m_iDynamicCount), Megabytes(record.m_uDynamicRam),
                                  Megabytes(record.m_uVram));
}

void SortMemStatRecords(qCTVector<qSLibraryMemoryStats>& records)
{
    std::sort(records.begin(), records.end(), [](const qSLibraryMemoryStats& a, const qSLibraryMemoryStats& b) {
        // Largest first. The comparison must stay strict, as std::sort requires; the order of
        // equal totals is unspecified.
        return GetMemStatTotal(a) > GetMemStatTotal(b);
    });
}

void GatherMemStatRecords(qCTVector<qSLibraryMemoryStats>& out)
{
    // Emptied first because the overlay passes the same vector at each call. Without a library
    // list the result is simply empty.
    out.Clear();
    if (qILibrary::GlobalList* libraries = qILibrary::GetGlobalList())
        for (const qILibrary* library : *libraries)
        {
            qSLibraryMemoryStats stats;
            library->GetMemoryStats(stats);
            // The test is on bytes, so a library with less than one megabyte still gets a row,
            // showing 0Mo.
            if (GetMemStatTotal(stats) != 0)
                out.Append(stats);
        }
    SortMemStatRecords(out);
}

// ---- memory statistics window

qCUIMemStatWindow::qCUIMemStatWindow() = default;

qCUIMemStatWindow::~qCUIMemStatWindow()
{
    // Runs before the base window's destructor, while the child windows the bar refers to have not
    // yet been torn down by it.
    ReleaseCommandBar();
}

// May be called repeatedly: the parent change, the close and the destructor all come here, and
// only the first call after a bar was created does any work.
void qCUIMemStatWindow::ReleaseCommandBar()
{
    if (!m_pCommandBar)
        return;
    m_pCommandBar->Clear();
    m_pCommandBar.reset();
}

// Neither the dump nor the tree's selection has anything to act on yet.
void qCUIMemStatWindow::OnTextDump(qCUIMemStatWindow*, qCUiSlotCommand&) {}

qCUIWindow* qCUIMemStatWindow::OnTreeChange(qCUIMemStatWindow*, const qSUIChangeEvent&)
{
    return nullptr;
}

void qCUIMemStatWindow::OnParentChanged()
{
    qCUILayoutWindow::OnParentChanged();
    // Losing the parent builds nothing. Gaining one rebuilds all the controls, so the member
    // pointers below are assigned afresh after the old children are deleted.
    if (!GetParent())
        return;
    // The bar's window is one of the children: the bar lets go of it before they go.
    ReleaseCommandBar();
    DeleteChildren();
    SetLayouter(&qCUILayouterVertMini::Instance());

    m_pCommandBar = std::make_unique<qCUICommandBar>();
    qCUiSlotCommand* dump = m_pCommandBar->AddSlotCommand("Text dump", "Timers");
    // The command keeps a delegate bound to this window, which is one reason to release the bar
    // before the window goes.
    dump->m_dRun = qCTDelegate<void(qCUiSlotCommand&)>::FromFunction<&OnTextDump>(this);
    m_pCommandBar->CreateWindow(this);

    m_pContent = AddLayoutWindow(&qCUILayouterBoundChildren::Instance());
    m_pContent->SetMargins(0, 0, 0, 0);
    m_pScroll = new qCUIScrollWindow();
    m_pContent->AddChild(m_pScroll);
    m_pScroll->SetPosition(0, 0);
    m_pScroll->m_iMinWidth = 300;
    m_pScroll->m_iMinHeight = 200;
    m_pScroll->ApplyContentSize();
    m_pTreeView = new qCUITreeView();
    m_pScroll->AddChild(m_pTreeView);
    m_pTreeView->m_iMinWidth = 300;
    m_pTreeView->m_iMinHeight = 200;
    m_pTreeView->ApplyContentSize();
    m_pTreeView->m_bDrawFrame = false;
    m_pTreeView->m_bShowItemIcons = false;
    m_pTreeView->m_dChange = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromFunction<&OnTreeChange>(this);

    m_pGraph = new qCUIGraph();
    m_pContent->AddChild(m_pGraph);
    // The scroll area starts at 0 with a minimum width of 300, which leaves a gap of 10 pixels
    // before the graph at that width.
    m_pGraph->SetPosition(310, 0);
}

void qCUIMemStatWindow::OnClose()
{
    qCUILayoutWindow::OnClose();
    ReleaseCommandBar();
}

// ---- performance window

void qCUIPerformanceWindow::OnParentChanged()
{
    qCUIWindow::OnParentChanged();
    // m_pMainLoop doubles as the mark that the controls exist, so moving the window to another
    // parent does not add them twice.
    if (!GetParent() || m_pMainLoop)
        return;
    SetLayouter(&qCUILayouterVertMini::Instance());
    m_pMainLoop = AddCheckBox("Main loop timing");
    m_pMainLoop->SetChecked(true);
    m_pMainLoop->m_dToggle = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&OnMainLoop>(this);
    m_pMemStats = AddCheckBox("Memory stats");
    m_pMemStats->SetChecked(false);
    m_pMemStats->m_dToggle = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&OnMemStats>(this);
    m_pMemStatWindow = AddMemStatWindow();
    // Has to come after the boxes and the child are set, since it does nothing while either
    // pointer is null. Memory stats start unchecked, so the child starts hidden.
    ApplyChoice();
}

qCUIMemStatWindow* qCUIPerformanceWindow::AddMemStatWindow()
{
    auto* window = new qCUIMemStatWindow();
    AddChild(window);
    return window;
}

bool qCUIPerformanceWindow::IsMainLoopChosen() const
{
    // False until the controls are built, and for a check state other than 1.
    return m_pMainLoop && m_pMainLoop->m_uChecked == 1;
}

void qCUIPerformanceWindow::ApplyChoice()
{
    if (m_pMemStatWindow && m_pMemStats)
        m_pMemStatWindow->Show(m_pMemStats->m_uChecked == 1, false);
}

void qCUIPerformanceWindow::OnMainLoop(qCUIPerformanceWindow* self, qSUIMouseEvent&)
{
    // Sets its own box whatever the click did to it, so the two boxes behave like radio buttons:
    // clicking the chosen one again does not clear it.
    self->m_pMainLoop->SetChecked(true);
    self->m_pMemStats->SetChecked(false);
}

void qCUIPerformanceWindow::OnMemStats(qCUIPerformanceWindow* self, qSUIMouseEvent&)
{
    self->m_pMemStats->SetChecked(true);
    self->m_pMainLoop->SetChecked(false);
}

// ---- basic memory statistics overlay

qCUIBasicMemStatWindow::qCUIBasicMemStatWindow() : m_pModeKey(std::make_unique<qCInputKeyAction>())
{
    m_pModeKey->SetName("Engine");
    m_pModeKey->SetGroupLabel("Switch measure mode");
    // The action stores this window as its context, and OnModeKey casts it back to the same type;
    // the two types must stay the same, because a cast from void* adjusts nothing.
    m_pModeKey->SetStrokeCallback(this, &OnModeKey);
    m_pModeKey->SetKey(0, qSInputKeyCode::UnionPad + 4, 0);
    m_pModeKey->SetAllKeysTogether(true);
    m_pModeKey->Activate();
    m_sText = "BasicMemStatWindow";
    SetFlag(Flag_MouseTarget, false);
    SetAutoWidth(false);
    SetAutoHeight(false);
    SetMargins(0, 0, 0, 0);
    m_uAnchor = 15;
    SetLayouter(&qCUILayouterNull::Instance());
    m_pLabel = AddLabel("LB : Switch display mode");
    m_pLabel->m_bDrawFrame = false;
    m_pLabel->m_iAlignH = 1;
    m_pLabel->m_iAlignV = 1;
    m_pLabel->m_fTextScale = 2.0f;
    m_pLabel->SetTextColor(qCColor(1.0f, 1.0f, 1.0f, 1.0f));
}

qCUIBasicMemStatWindow::~qCUIBasicMemStatWindow()
{
    // Must happen while the window is still whole, so that a key stroke cannot reach a destroyed
    // window through the stored pointer.
    m_pModeKey->Unregister();
}

void qCUIBasicMemStatWindow::OnModeKey(void* context, qCInputKeyAction&)
{
    static_cast<qCUIBasicMemStatWindow*>(context)->CycleMeasureMode();
}

void qCUIBasicMemStatWindow::CycleMeasureMode()
{
    // Steps 0, 1, 2 and back to 0; a value above 2 also returns to 0.
    m_uMode = m_uMode >= 2 ? 0 : m_uMode + 1;
}

void qCUIBasicMemStatWindow::BuildLines(qCTVector<qCTString<>>& out)
{
    out.Clear();
    GatherMemStatRecords(m_vRows);
    u64 total = 0;
    // Adds the rounded megabytes, so the total agrees with the rows shown: two libraries of 1.9 MB
    // count as 1 + 1 = 2, not 3.
    for (const qSLibraryMemoryStats& row : m_vRows)
        total += Megabytes(GetMemStatTotal(row));
    // Appended even when there are no rows; DrawMemoryStats reads lines[0] without a check and
    // depends on it.
    out.Append(qCTString<>::FromFormat("TOTAL : %" PRIu64 "MB", total));
    for (const qSLibraryMemoryStats& row : m_vRows)
    {
        qCTString<> line;
        FormatMemStatLine(line, row, qCTStringRef<>(TypeName(row.m_uTypeId)));
        out.Append(line);
    }
}

void qCUIBasicMemStatWindow::DrawContent(qCUiDrawer& drawer)
{
    // In modes 0 and 1 this method paints nothing.
    if (m_uMode == 2)
        DrawMemoryStats(drawer);
}

void qCUIBasicMemStatWindow::DrawMemoryStats(qCUiDrawer& drawer)
{
    const qSUIPoint at = drawer.m_oOrigin;
    drawer.UiFillRect({at.m_iX, at.m_iY, m_iWidth, m_iHeight}, qCColor(0.0f, 0.0f, 0.0f, 0.4f));
    qCTVector<qCTString<>> lines;
    // The statistics are gathered again on each draw, so the overlay follows changes without any
    // refresh call.
    BuildLines(lines);
    // The UI's own font, whatever font the windows around the overlay set.
    const qCUIManager* manager = GetUIManager();
    // Without a UI manager an empty font pointer is passed on.
    const qCFontPtr font = manager ? manager->GetDefaultFont() : qCFontPtr();
    drawer.DrawTextWithFont(lines[0], qCVec2(f32(at.m_iX + 20), f32(at.m_iY + 80)), qCColor(1.0f, 1.0f, 0.0f, 1.0f), font, 1.0f);
    for (u32 i = 1; i < lines.GetCount(); ++i)
    {
        const qCColor colour = (i - 1) % 2 == 0 ? qCColor(0.0f, 1.0f, 1.0f, 1.0f) : qCColor(0.0f, 1.0f, 0.0f, 1.0f);
        drawer.DrawTextWithFont(lines[i], qCVec2(f32(at.m_iX + 20), f32(at.m_iY + 100 + 20 * i32(i - 1))), colour, font, 1.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Network debug window

qCUINetworkDebugWindow::qCUINetworkDebugWindow()
    : m_pNextModeKey(std::make_unique<qCInputKeyAction>()), m_pPreviousModeKey(std::make_unique<qCInputKeyAction>())
{
    m_sText = qCNetworkDebugDisplay::kWindowTitle;
    m_pTitle = AddLabel(qCNetworkDebugDisplay::kTitleText);
    m_pTitle->m_bDrawFrame = false;
    m_pTitle->m_fTextScale = qCNetworkDebugDisplay::kTitleScale;
    m_pTitle->SetTextColor(qCNetworkDebugDisplay::kTitleColor);
    // Keeps each action beside its name, key and callback so that one loop sets up both alike. The
    // action pointers are borrowed from the unique_ptr members.
    const struct
    {
        qCInputKeyAction* m_pAction;
        const char* m_pName;
        u32 m_uKey;
        qCInputKeyAction::Callback m_pfnCallback;
    } keys[] = {
        {m_pNextModeKey.get(), qCNetworkDebugDisplay::kNextModeName, qCNetworkDebugDisplay::kNextModeKey, &OnNextMode},
        {m_pPreviousModeKey.get(), qCNetworkDebugDisplay::kPreviousModeName, qCNetworkDebugDisplay::kPreviousModeKey,
         &OnPreviousMode},
    };
    for (const auto& key : keys)
    {
        key.m_pAction->SetName(key.m_pName);
        key.m_pAction->SetKey(0, key.m_uKey, 0);
        key.m_pAction->SetStrokeCallback(this, key.m_pfnCallback);
        // Activated last, once the name, key and callback are in place.
        key.m_pAction->Activate();
    }
}

qCUINetworkDebugWindow::~qCUINetworkDebugWindow()
{
    // Both actions hold this window as their callback context, so they are unregistered before the
    // members that own them are destroyed.
    m_pNextModeKey->Unregister();
    m_pPreviousModeKey->Unregister();
}

void qCUINetworkDebugWindow::OnNextMode(void* context, qCInputKeyAction&)
{
    static_cast<qCUINetworkDebugWindow*>(context)->m_oDisplay.NextMode();
}

void qCUINetworkDebugWindow::OnPreviousMode(void* context, qCInputKeyAction&)
{
    static_cast<qCUINetworkDebugWindow*>(context)->m_oDisplay.PreviousMode();
}

void qCUINetworkDebugWindow::DrawContent(qCUiDrawer& drawer)
{
    qCTVector<qSNetworkDebugLine> lines;
    // The origin goes in here, and the lines are then drawn at their own coordinates without
    // adding it again.
    m_oDisplay.CollectLines(drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY, lines);
    // Uses the window's own font setting, unlike the memory overlay, which asks the UI manager for
    // the default one.
    const qCFontPtr& font = GetFontSettings();
    for (const qSNetworkDebugLine& line : lines)
        drawer.DrawTextWithFont(line.m_sText, qCVec2(f32(line.m_iX), f32(line.m_iY)), line.m_oColor, font,
                                1.0f);
}
