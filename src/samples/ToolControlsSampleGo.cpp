/*
 * Shows a panel with an edit field, a spinner, a slider and a drop-down on the tool desktop, and
 * logs their places and changes. OnGameStart builds the controls and connects two callbacks: one
 * for control changes, and one for desktop updates, which does the layout and watches the
 * drop-down's list. TearDown undoes this at restart, stop and destruction, with a non-null
 * m_pDesktop marking that there is something to undo.
 */
#include "samples/ToolControlsSampleGo.h"

#include "game_objects/GameObjectClasses.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "ui/toolkit/UIDropDown.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UIEngineHook.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIMenu.h"
#include "ui/toolkit/UISlider.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qCToolControlsSampleGo, qIImmaterialGo, MetaClassOption_NoCopy,
                      &qCToolControlsSampleGo::_RegisterMembers)

namespace
{
constexpr i32 kControlsGap = 8;
constexpr i32 kControlsRow = 28;
constexpr i32 kControlsPanelStyle = 3;

// Logs the position in the root window, whereas Place sets control positions relative to the
// panel.
void LogControlRect(const char* what, const qCUIWindow& window)
{
    const qSUIPoint at = window.GetPositionInRoot();
    qLogInfo("Tool sample: %s at %d,%d %dx%d", what, at.m_iX, at.m_iY, window.m_iWidth, window.m_iHeight);
}
} // namespace

void qCToolControlsSampleGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Tool controls sample"_qs);
    SetClassCategory(meta, GetScriptAndStructureCategory());
}

qCToolControlsSampleGo::~qCToolControlsSampleGo()
{
    // Covers an object destroyed without OnGameStop; otherwise the desktop would keep an update
    // callback to a dead object.
    TearDown();
}

void qCToolControlsSampleGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    // A second start without a stop would otherwise leave the earlier panel and callback behind.
    TearDown();
    qCUIDesktop* desktop = GetToolUiDesktop();
    if (!desktop)
    {
        qLogWarn("Tool sample: the program has no tool desktop, nothing is shown");
        return;
    }
    m_pDesktop = desktop;
    m_pPanel = new qCUIWindow();
    m_pPanel->SetName("ToolControlsPanel");
    m_pPanel->m_iFrameStyle = kControlsPanelStyle;
    desktop->AddChild(m_pPanel);
    // One delegate serves all four controls; OnControlChange tells them apart by the sender.
    const auto change = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromFunction<&OnControlChange>(this);
    m_pEdit = new qCUIEdit();
    m_pPanel->AddChild(m_pEdit);
    m_pEdit->m_dChange = change;
    m_pSpinner = new qCUISpinner();
    m_pPanel->AddChild(m_pSpinner);
    // Set before the delegate is connected, so the initial value is not logged as a change. The
    // drop-down's entries below are added the same way.
    m_pSpinner->SetText(qCTString<>("1"));
    m_pSpinner->m_dChange = change;
    m_pSlider = new qCUISlider();
    m_pPanel->AddChild(m_pSlider);
    m_pSlider->m_dChange = change;
    m_pDropDown = new qCUIDropDown();
    m_pPanel->AddChild(m_pDropDown);
    // The count is taken before each entry is added, which numbers them from an empty list: Red 0,
    // Green 1, Blue 2.
    for (const char* colour : {"Red", "Green", "Blue"})
        m_pDropDown->AddEntry(qCTString<>(colour), m_pDropDown->GetEntryCount());
    m_pDropDown->m_dChange = change;
    desktop->m_vUpdates.ConnectFunction<&OnDesktopUpdate>(this);
    // No real desktop size matches -1, so the first update lays out the controls.
    m_iPlacedWidth = m_iPlacedHeight = -1;
}

void qCToolControlsSampleGo::OnGameStop()
{
    TearDown();
    qIImmaterialGo::OnGameStop();
}

void qCToolControlsSampleGo::Place()
{
    const i32 width = m_pDesktop->m_iWidth;
    const i32 height = m_pDesktop->m_iHeight;
    // Runs on each desktop update, so layout and logging happen only when the size has changed.
    if (width == m_iPlacedWidth && height == m_iPlacedHeight)
        return;
    m_iPlacedWidth = width;
    m_iPlacedHeight = height;
    m_pPanel->SetPosition(kControlsGap, kControlsGap);
    m_pPanel->SetSize(width / 2, height - 2 * kControlsGap);
    // The width left for controls inside the panel's margins and gaps. On a desktop 1280 wide with
    // zero margins it is 640 - 16 = 624. The rows below start at 8, 36, 64 and 92.
    const i32 inner = width / 2 - m_pPanel->m_iMarginLeft - m_pPanel->m_iMarginRight - 2 * kControlsGap;
    m_pEdit->SetPosition(kControlsGap, kControlsGap);
    m_pEdit->SetSize(inner, 20);
    m_pSpinner->SetPosition(kControlsGap, kControlsGap + kControlsRow);
    m_pSpinner->SetSize(inner / 2, 20);
    m_pSlider->SetPosition(kControlsGap, kControlsGap + 2 * kControlsRow);
    m_pSlider->SetSize(inner, 20);
    m_pDropDown->SetPosition(kControlsGap, kControlsGap + 3 * kControlsRow);
    m_pDropDown->SetSize(inner, 20);
    qLogInfo("Tool sample: placed for %dx%d", width, height);
    LogControlRect("edit", *m_pEdit);
    LogControlRect("spinner", *m_pSpinner);
    LogControlRect("slider", *m_pSlider);
    LogControlRect("drop-down", *m_pDropDown);
}

void qCToolControlsSampleGo::OnDesktopUpdate(qCToolControlsSampleGo* self, f32)
{
    self->Place();
    const qCUIMenu* menu = self->m_pDropDown->GetMenu();
    if (!menu)
    {
        // Clears the remembered width while the list is closed, so a list reopened at the same
        // place differs from the stored rectangle and is logged again.
        self->m_aListRect[2] = 0;
        return;
    }
    const qSUIPoint at = menu->GetPositionInRoot();
    const i32 rect[4] = {at.m_iX, at.m_iY, menu->m_iWidth, menu->m_iHeight};
    if (std::equal(rect, rect + 4, self->m_aListRect))
        return;
    std::copy(rect, rect + 4, self->m_aListRect);
    qLogInfo("Tool sample: list at %d,%d %dx%d (%u items)", rect[0], rect[1], rect[2], rect[3], menu->GetItemCount());
}

// Only logs, and returns the sender even when it is none of the four controls. The slider's float
// value is rounded to the nearest integer, halves away from zero: 2.5 is logged as 3.
qCUIWindow* qCToolControlsSampleGo::OnControlChange(qCToolControlsSampleGo* self, const qSUIChangeEvent& event)
{
    if (event.m_pSender == self->m_pEdit)
        qLogInfo("Tool sample: edit text \"%s\" (final %d)", self->m_pEdit->GetText().CStr(), event.m_bFinal ? 1 : 0);
    else if (event.m_pSender == self->m_pSpinner)
        qLogInfo("Tool sample: spinner value %s", self->m_pSpinner->GetText().CStr());
    else if (event.m_pSender == self->m_pSlider)
        qLogInfo("Tool sample: slider value %d", i32(std::lround(self->m_pSlider->m_fValue)));
    else if (event.m_pSender == self->m_pDropDown)
        qLogInfo("Tool sample: drop-down chose %s", self->m_pDropDown->GetText().CStr());
    return event.m_pSender;
}

void qCToolControlsSampleGo::TearDown()
{
    if (!m_pDesktop)
        return;
    // The stored pointers are used only while the program still reports the same desktop. If it is
    // gone or replaced, neither it nor the panel is touched and the pointers are just cleared.
    if (GetToolUiDesktop() == m_pDesktop)
    {
        // Built from the same function and object as the connected one, so that the list can match
        // it. It is removed before the panel closes, so no later update reaches controls awaiting
        // deletion.
        m_pDesktop->m_vUpdates.Remove(qCTDelegate<void(f32)>::FromFunction<&OnDesktopUpdate>(this));
        if (m_pPanel)
            m_pPanel->CloseAndQueueDelete();
    }
    // With this null, a repeated TearDown returns at once.
    m_pDesktop = nullptr;
    m_pPanel = nullptr;
    m_pEdit = nullptr;
    m_pSpinner = nullptr;
    m_pSlider = nullptr;
    m_pDropDown = nullptr;
}
