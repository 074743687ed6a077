#include "samples/ToolUiSampleGo.h"

#include "samples/ToolSampleLog.h"

#include "game_framework/InputKeys.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UIEngineHook.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIPictureButton.h"
#include "ui/toolkit/UIScrollPanel.h"
#include "ui/toolkit/UISplitterWindow.h"
#include "ui/toolkit/UiSkin.h"

Q_META_CLASS_REGISTER(qCToolUiSampleGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCToolUiSampleGo::_RegisterMembers)

namespace
{
constexpr i32 kGap = 8;
constexpr i32 kPanelWidth = 72;
constexpr i32 kButtonWidth = 48;
constexpr i32 kButtonHeight = 24;
constexpr i32 kFirstPaneWidth = 80;
// The box at the skin's own cell size: texel for pixel.
constexpr i32 kCheckBoxHeight = 25;
constexpr i32 kRowCount = 50;
constexpr i32 kRowHeight = 16;
constexpr i32 kRowsInset = 6;
// Framed panels: the scheme's panel fill inside its frame line.
constexpr i32 kPanelStyle = 3;
constexpr u32 kPanelFillColour = 26;
} // namespace

void qCToolUiSampleGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Tool UI sample"_qs);
    SetClassCategory(meta, GetScriptAndStructureCategory());
}

qCToolUiSampleGo::~qCToolUiSampleGo()
{
    TearDown();
}

void qCToolUiSampleGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    TearDown();
    qCUIDesktop* desktop = nullptr;
    m_pPanel = OpenToolSamplePanel("ToolSamplePanel", kPanelStyle, desktop);
    if (!m_pPanel)
        return;
    m_pDesktop = desktop;
    m_pPanel->m_dKeyLast = qCTDelegate<void(qSUIKeyEvent&)>::FromFunction<&OnPanelKey>(this);
    for (u32 n = 0; n < kButtonCount; ++n)
    {
        auto* button = new qCUIPictureButton();
        button->SetName(qCTString<>::FromFormat("ToolSampleButton%u", n + 1));
        button->m_uUserValue = n + 1;
        button->m_bHighlightOnFocus = true;
        qUiSkin::CellPart(qUiSkin::kButtonX, qUiSkin::kButtonY, qUiSkin::kButtonSize, button->m_aPictureRect);
        qUiSkin::CellPart(qUiSkin::kButtonHighlightX, qUiSkin::kButtonY, qUiSkin::kButtonSize, button->m_aHighlightRect);
        button->m_dClick = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&OnButtonClick>(button);
        button->m_dFocus = qCTDelegate<void(qSUIWindowEvent&)>::FromFunction<&OnButtonFocus>(button);
        button->SetSize(kButtonWidth, kButtonHeight);
        m_pPanel->AddChild(button);
        m_aButtons[n] = button;
    }
    m_pCheckBox = m_pPanel->AddCheckBox("Tick");
    m_pCheckBox->SetName("ToolSampleCheckBox");
    m_pCheckBox->m_dToggle = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&OnToggle>(m_pCheckBox);
    m_pSplitter = new qCUISplitterWindow();
    m_pSplitter->SetName("ToolSampleSplitter");
    desktop->AddChild(m_pSplitter);
    // The panes hold children only: a framed window shows each.
    for (qCUIWindow* pane : {static_cast<qCUIWindow*>(m_pSplitter->m_pFirst), static_cast<qCUIWindow*>(m_pSplitter->m_pSecond)})
        pane->AddWindow()->m_iFrameStyle = kPanelStyle;
    m_pSplitter->m_pFirst->SetWidth(kFirstPaneWidth);
    m_pRows = new qCUIScrollPanel();
    m_pRows->SetName("ToolSampleRows");
    m_pSplitter->m_pSecond->AddChild(m_pRows);
    m_pRows->Setup(true, 0.0f, false, false);
    m_pRows->m_iWheelStep = kRowHeight;
    for (i32 n = 0; n < kRowCount; ++n)
    {
        qCUILabel* row = m_pRows->m_pContent->AddLabel(qCTString<>::FromFormat("Row %d", n + 1));
        row->SetPosition(4, n * kRowHeight);
    }
    m_pRows->m_pContent->SetHeight(kRowCount * kRowHeight);
    m_iRowsOffset = 0;
    desktop->m_vUpdates.ConnectFunction<&OnDesktopUpdate>(this);
    // Placed at the desktop's first update, once it has the window's size.
    m_iPlacedWidth = -1;
    m_iPlacedHeight = -1;
}

void qCToolUiSampleGo::OnGameStop()
{
    TearDown();
    qIImmaterialGo::OnGameStop();
}

void qCToolUiSampleGo::Place()
{
    if (!m_pDesktop || !m_pPanel)
        return;
    const i32 width = m_pDesktop->m_iWidth;
    const i32 height = m_pDesktop->m_iHeight;
    if (width == m_iPlacedWidth && height == m_iPlacedHeight)
        return;
    m_iPlacedWidth = width;
    m_iPlacedHeight = height;
    // The skin is loaded with the manager's first frame.
    if (const qCUIManager* manager = GetUIManager())
        for (qCUIPictureButton* button : m_aButtons)
        {
            button->m_oPicture = manager->GetSkinTexture();
            button->m_oHighlightPicture = manager->GetSkinTexture();
        }
    m_pPanel->SetPosition(kGap, kGap);
    m_pPanel->SetSize(kPanelWidth, height - 2 * kGap);
    for (u32 n = 0; n < kButtonCount; ++n)
        m_aButtons[n]->SetPosition((kPanelWidth - m_pPanel->m_iMarginLeft - m_pPanel->m_iMarginRight - kButtonWidth) / 2,
                                   kGap + i32(n) * (kButtonHeight + kGap));
    m_pCheckBox->SetPosition(m_aButtons[0]->m_iX, kGap + i32(kButtonCount) * (kButtonHeight + kGap));
    m_pCheckBox->m_pBox->m_iMinWidth = m_pCheckBox->m_pBox->m_iMinHeight = kCheckBoxHeight;
    m_pCheckBox->m_pBox->SetSize(kCheckBoxHeight, kCheckBoxHeight);
    m_pCheckBox->SetSize(kButtonWidth + 8, kCheckBoxHeight);
    m_pCheckBox->UpdateBox();
    m_pSplitter->SetPosition(2 * kGap + kPanelWidth, kGap);
    m_pSplitter->SetSize(width - 3 * kGap - kPanelWidth, height - 2 * kGap);
    qLogInfo("Tool sample: placed for %dx%d", width, height);
    LogToolSampleRect("panel", *m_pPanel);
    LogToolSampleColour("panel", kPanelFillColour);
    LogToolSampleRect("button 1", *m_aButtons[0]);
    LogToolSampleRect("button 2", *m_aButtons[1]);
    LogToolSampleRect("check box", *m_pCheckBox->m_pBox);
    LogToolSampleRect("check label", *m_pCheckBox->m_pLabel);
    LogToolSampleRect("pane 1", *m_pSplitter->m_pFirst);
    LogToolSampleRect("pane 2", *m_pSplitter->m_pSecond);
}

void qCToolUiSampleGo::OnDesktopUpdate(qCToolUiSampleGo* self, f32)
{
    self->Place();
    for (qCUIWindow* pane : {static_cast<qCUIWindow*>(self->m_pSplitter->m_pFirst),
                             static_cast<qCUIWindow*>(self->m_pSplitter->m_pSecond)})
        pane->GetFirstChild()->SetSize(pane->m_iWidth, pane->m_iHeight);
    qCUIWindow* second = self->m_pSplitter->m_pSecond;
    self->m_pRows->SetPosition(kRowsInset, kRowsInset);
    self->m_pRows->SetSize(second->m_iWidth - 2 * kRowsInset, second->m_iHeight - 2 * kRowsInset);
    self->m_pRows->UpdateBar();
    if (self->m_pRows->m_pContent->m_iY != self->m_iRowsOffset)
    {
        self->m_iRowsOffset = self->m_pRows->m_pContent->m_iY;
        qLogInfo("Tool sample: rows offset %d", self->m_iRowsOffset);
    }
    // A double click on the splitter's bar folds the first pane away and back.
    const i32 width = self->m_pSplitter->m_pFirst->m_iWidth;
    if (width != self->m_iPaneWidth)
    {
        self->m_iPaneWidth = width;
        qLogInfo("Tool sample: pane 1 width %d", width);
    }
}

void qCToolUiSampleGo::OnButtonClick(qCUIPictureButton* button, qSUIMouseEvent&)
{
    qLogInfo("Tool sample: button %u clicked", u32(button->m_uUserValue));
}

void qCToolUiSampleGo::OnPanelKey(qCToolUiSampleGo* self, qSUIKeyEvent& event)
{
    if (event.m_uKeyCode != qSInputKeyCode::Tab || event.m_bReleased)
        return;
    u32 next = 0;
    for (u32 n = 0; n < kButtonCount; ++n)
        if (self->m_aButtons[n]->HasFocus())
            next = n + 1;
    self->m_aButtons[next % kButtonCount]->SetFocus();
    event.m_bHandled = true;
}

void qCToolUiSampleGo::OnButtonFocus(qCUIPictureButton* button, qSUIWindowEvent& event)
{
    if (event.m_bGained)
        qLogInfo("Tool sample: button %u has the focus", u32(button->m_uUserValue));
}

void qCToolUiSampleGo::OnToggle(qCUICheckBox* box, qSUIMouseEvent&)
{
    qLogInfo("Tool sample: check box %s", box->IsChecked() ? "checked" : "unchecked");
}

void qCToolUiSampleGo::TearDown()
{
    if (!m_pDesktop)
        return;
    // The tool desktop may be gone already when the program stops.
    if (GetToolUiDesktop() == m_pDesktop)
    {
        m_pDesktop->m_vUpdates.Remove(qCTDelegate<void(f32)>::FromFunction<&OnDesktopUpdate>(this));
        for (qCUIWindow* window : {m_pPanel, static_cast<qCUIWindow*>(m_pSplitter)})
            if (window)
                window->CloseAndQueueDelete();
    }
    m_pDesktop = nullptr;
    m_pPanel = nullptr;
    m_pSplitter = nullptr;
    m_pCheckBox = nullptr;
    m_pRows = nullptr;
    for (qCUIPictureButton*& button : m_aButtons)
        button = nullptr;
}
