// The tool UI sample: placed in a level, it shows on the main window's tool desktop a framed panel
// holding two picture buttons drawn from the skin and a check box, and beside it a splitter between
// two framed panes, the second scrolling 50 labelled rows. Buttons highlight with the focus (Tab
// walks them, round) and log their clicks; the rectangles are logged whenever the desktop's size
// places them anew, so that a test knows where to look, and so are the rows' offset and the first
// pane's width when they change.
#pragma once

#include "game_objects/GameObject.h"

class qCUICheckBox;
class qCUIDesktop;
class qCUIScrollPanel;
class qCUIPictureButton;
class qCUISplitterWindow;
class qCUIWindow;
struct qSUIKeyEvent;
struct qSUIMouseEvent;
struct qSUIWindowEvent;

class qCToolUiSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCToolUiSampleGo, 0x42A70001u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr u32 kButtonCount = 2;

    qCToolUiSampleGo() = default;
    ~qCToolUiSampleGo() override;

    // Builds the windows on the tool desktop (a warning when the program has none).
    void OnGameStart() override;
    void OnGameStop() override;

    // Places the windows for the desktop's size (nothing when it did not change).
    void Place();
    qCUIWindow* GetPanel() const { return m_pPanel; }
    qCUIPictureButton* GetButton(u32 index) const { return index < kButtonCount ? m_aButtons[index] : nullptr; }
    qCUISplitterWindow* GetSplitter() const { return m_pSplitter; }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void TearDown();
    static void OnDesktopUpdate(qCToolUiSampleGo* self, f32 dt);
    static void OnButtonClick(qCUIPictureButton* button, qSUIMouseEvent& event);
    static void OnPanelKey(qCToolUiSampleGo* self, qSUIKeyEvent& event);
    static void OnButtonFocus(qCUIPictureButton* button, qSUIWindowEvent& event);
    static void OnToggle(qCUICheckBox* box, qSUIMouseEvent& event);

    qCUIDesktop* m_pDesktop = nullptr;
    qCUIWindow* m_pPanel = nullptr;
    qCUIPictureButton* m_aButtons[kButtonCount] = {};
    qCUISplitterWindow* m_pSplitter = nullptr;
    qCUICheckBox* m_pCheckBox = nullptr;
    qCUIScrollPanel* m_pRows = nullptr;
    i32 m_iRowsOffset = 0;
    i32 m_iPlacedWidth = -1;
    i32 m_iPlacedHeight = -1;
    i32 m_iPaneWidth = -1;
};
