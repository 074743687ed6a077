// The tool controls sample: placed in a level, it shows on the tool desktop a framed panel holding
// an edit field, a spinner, a slider and a drop-down list of three colours. The controls'
// rectangles are logged when the desktop's size places them, the change events as they come
// ("final" for confirmed values) and the open list's rectangle, so that a test knows where to
// look and what happened.
#pragma once

#include "game_objects/GameObject.h"

class qCUIDesktop;
class qCUIDropDown;
class qCUIEdit;
class qCUISlider;
class qCUISpinner;
class qCUIWindow;
struct qSUIChangeEvent;

class qCToolControlsSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCToolControlsSampleGo, 0x42A71440u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCToolControlsSampleGo() = default;
    ~qCToolControlsSampleGo() override;

    void OnGameStart() override;
    void OnGameStop() override;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void TearDown();
    void Place();
    static void OnDesktopUpdate(qCToolControlsSampleGo* self, f32 dt);
    static qCUIWindow* OnControlChange(qCToolControlsSampleGo* self, const qSUIChangeEvent& event);

    qCUIDesktop* m_pDesktop = nullptr;
    qCUIWindow* m_pPanel = nullptr;
    qCUIEdit* m_pEdit = nullptr;
    qCUISpinner* m_pSpinner = nullptr;
    qCUISlider* m_pSlider = nullptr;
    qCUIDropDown* m_pDropDown = nullptr;
    i32 m_iPlacedWidth = -1;
    i32 m_iPlacedHeight = -1;
    // The open list's last logged rectangle (x, y, w, h); a zero width when none was logged.
    i32 m_aListRect[4] = {};
};
