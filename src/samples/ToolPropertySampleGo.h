// The property sample: placed in a level, it shows on the tool desktop a property window for its
// own values (a float, a bool, a colour and a float ramp) made of a spinner, a check box, a colour
// control and a ramp editor. Every change is written back and logged with all four values; the
// controls' rectangles are logged when placed, and the open colour picker's swatch and Ok button
// when it opens, so that a test knows where to click.
#pragma once

#include "game_objects/GameObject.h"
#include "maths/Ramp.h"

class qCUICheckBox;
class qCUIColorCtrl;
class qCUIDesktop;
class qCUIFloatRamp;
class qCUISpinner;
class qCUIWindow;
class qCColorPickWindow;
struct qSUIChangeEvent;
struct qSUIMouseEvent;

class qCToolPropertySampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCToolPropertySampleGo, 0x42A70145u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCToolPropertySampleGo();
    ~qCToolPropertySampleGo() override;

    void OnGameStart() override;
    void OnGameStop() override;
    void Place();
    // "Property sample: float=... bool=... colour=r,g,b,a ramp=p:v p:v ..."
    void LogValues() const;

    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fValue = 0.5f;
    bool m_bFlag = false;
    qCColor m_cColour = {0.2f, 0.4f, 0.8f, 1.0f};
    qCFloatRamp m_oRamp;

private:
    void TearDown();
    static void OnDesktopUpdate(qCToolPropertySampleGo* self, f32 dt);
    static qCUIWindow* OnSpinner(qCToolPropertySampleGo* self, const qSUIChangeEvent& event);
    static void OnToggle(qCToolPropertySampleGo* self, qSUIMouseEvent& event);
    static qCUIWindow* OnColour(qCToolPropertySampleGo* self, const qSUIChangeEvent& event);
    static qCUIWindow* OnRamp(qCToolPropertySampleGo* self, const qSUIChangeEvent& event);

    qCUIDesktop* m_pDesktop = nullptr;
    qCUIWindow* m_pWindow = nullptr;
    qCUISpinner* m_pSpinner = nullptr;
    qCUICheckBox* m_pCheckBox = nullptr;
    qCUIColorCtrl* m_pColour = nullptr;
    qCUIFloatRamp* m_pRamp = nullptr;
    const qCColorPickWindow* m_pLoggedPicker = nullptr;
    i32 m_iPlacedWidth = -1;
    i32 m_iPlacedHeight = -1;
};
