// The developers' monitor windows: performance (two exclusive choices and a memory statistics
// window), memory statistics, the basic memory statistics overlay with its three measure modes
// (mode 2 lists the memory of every resource type), and the network debug window; with the
// per-resource-type memory records, their line text and order.
#pragma once

#include "game_framework/Network.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "resources/ResourceMaintenance.h"
#include "ui/toolkit/UILayoutWindow.h"

#include <memory>

class qCInputKeyAction;
class qCUICheckBox;
class qCUIGraph;
class qCUICommandBar;
class qCUILabel;
class qCUIScrollWindow;
class qCUITreeView;
class qCUiSlotCommand;
struct qSUIChangeEvent;

// A library's record (qSLibraryMemoryStats) sorts and is kept by its installed bytes and twice its
// file bytes; its dynamic bytes do not count.
u64 GetMemStatTotal(const qSLibraryMemoryStats& record);
// "Basic MemStat", "MetaClass Instances", "Resources"; null for another mode.
const char* GetBasicMemStatModeName(u32 mode);
// "{total}Mo - {type} - FILE x{n} = {}Mo - DYNA x{n} = {}Mo - Installed {}Mo", sizes in whole MiB.
void FormatMemStatLine(qCTString<>& out, const qSLibraryMemoryStats& record, const qCTStringRef<>& typeName);
// Largest total first.
void SortMemStatRecords(qCTVector<qSLibraryMemoryStats>& records);
// Every resource library's record whose total is not 0, sorted.
void GatherMemStatRecords(qCTVector<qSLibraryMemoryStats>& out);

class qCUIMemStatWindow : public qCUILayoutWindow
{
    Q_META_CLASS(qCUIMemStatWindow, 0x175Bu)

public:
    qCUIMemStatWindow();
    ~qCUIMemStatWindow() override;
    // Builds its content anew whenever it gets a parent.
    void OnParentChanged() override;
    // The command bar goes with the window.
    void OnClose() override;

    std::unique_ptr<qCUICommandBar> m_pCommandBar;
    qCUILayoutWindow* m_pContent = nullptr;
    qCUIScrollWindow* m_pScroll = nullptr;
    qCUITreeView* m_pTreeView = nullptr;
    qCUIGraph* m_pGraph = nullptr;

private:
    void ReleaseCommandBar();
    static void OnTextDump(qCUIMemStatWindow* self, qCUiSlotCommand& command);
    static qCUIWindow* OnTreeChange(qCUIMemStatWindow* self, const qSUIChangeEvent& event);
};

class qCUIPerformanceWindow : public qCUIWindow
{
    Q_META_CLASS(qCUIPerformanceWindow, 0x175Au)

public:
    qCUIPerformanceWindow() = default;
    void OnParentChanged() override;

    qCUIMemStatWindow* AddMemStatWindow();
    bool IsMainLoopChosen() const;
    // The memory statistics window shows exactly while "Memory stats" is ticked.
    void ApplyChoice();

    qCUICheckBox* m_pMainLoop = nullptr;
    qCUICheckBox* m_pMemStats = nullptr;
    qCUIMemStatWindow* m_pMemStatWindow = nullptr;

private:
    static void OnMainLoop(qCUIPerformanceWindow* self, qSUIMouseEvent& event);
    static void OnMemStats(qCUIPerformanceWindow* self, qSUIMouseEvent& event);
};

class qCUIBasicMemStatWindow : public qCUIWindow
{
    Q_META_CLASS(qCUIBasicMemStatWindow, 0x15CBu)

public:
    qCUIBasicMemStatWindow();
    ~qCUIBasicMemStatWindow() override;

    // 0, 1, 2, then 0 again.
    void CycleMeasureMode();
    u32 GetMode() const { return m_uMode; }
    // Mode 2 draws the resource table; the others only the label.
    void DrawContent(qCUiDrawer& drawer) override;
    // The table of every resource library's memory, rebuilt as it is drawn.
    void DrawMemoryStats(qCUiDrawer& drawer);
    const qCTVector<qSLibraryMemoryStats>& GetRows() const { return m_vRows; }
    // The lines of the table as drawn: the total first, then one per row.
    void BuildLines(qCTVector<qCTString<>>& out);

    qCUILabel* m_pLabel = nullptr;

private:
    static void OnModeKey(void* context, qCInputKeyAction& action);

    std::unique_ptr<qCInputKeyAction> m_pModeKey;
    qCTVector<qSLibraryMemoryStats> m_vRows;
    u32 m_uMode = 0;
};

// "Network Debug": the title label "NETWORK DEBUG" and two key actions stepping the display mode;
// draws the lines of the mode (nothing without a network module).
class qCUINetworkDebugWindow : public qCUILayoutWindow
{
    Q_META_CLASS(qCUINetworkDebugWindow, 0x1546E09Du)

public:
    qCUINetworkDebugWindow();
    ~qCUINetworkDebugWindow() override;
    void DrawContent(qCUiDrawer& drawer) override;

    qCNetworkDebugDisplay& GetDisplay() { return m_oDisplay; }

    qCUILabel* m_pTitle = nullptr;
    std::unique_ptr<qCInputKeyAction> m_pNextModeKey;
    std::unique_ptr<qCInputKeyAction> m_pPreviousModeKey;

private:
    static void OnNextMode(void* context, qCInputKeyAction& action);
    static void OnPreviousMode(void* context, qCInputKeyAction& action);

    qCNetworkDebugDisplay m_oDisplay;
};
