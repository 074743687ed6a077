/*
 * Shows four values of the object in a small property window and writes each edit back to them.
 * OnGameStart builds the controls from the members, and each control's change delegate leads to a
 * static handler that updates its member and calls LogValues. OnDesktopUpdate places the window
 * when the desktop's size changes and watches for the colour picker. The values live in the object
 * and not in the controls, so they outlast TearDown and a later start shows them as last edited.
 */
#include "samples/ToolPropertySampleGo.h"

#include "samples/ToolSampleLog.h"

#include "game_objects/GameObjectClasses.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UIColorCtrl.h"
#include "ui/toolkit/UIColorPickWindow.h"
#include "ui/toolkit/UIColorZoneWindow.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UIEngineHook.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIRamp.h"

#include <cmath>
#include <string>

Q_META_CLASS_REGISTER(qCToolPropertySampleGo, qIImmaterialGo, MetaClassOption_NoCopy,
                      &qCToolPropertySampleGo::_RegisterMembers)

namespace
{
constexpr i32 kPropGap = 8;
constexpr i32 kPropLabelWidth = 60;
constexpr i32 kPropRowHeight = 24;
constexpr i32 kPropRampWidth = 210;
constexpr i32 kPropRampHeight = 90;
constexpr i32 kPropPanelStyle = 3;
} // namespace

void qCToolPropertySampleGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Tool property sample"_qs);
    SetClassCategory(meta, GetScriptAndStructureCategory());
}

// The default ramp rises from 0 at the start to 1 in the middle and falls back to 0 at the end.
qCToolPropertySampleGo::qCToolPropertySampleGo()
{
    m_oRamp.SetKey(0.0f, 0.0f);
    m_oRamp.SetKey(0.5f, 1.0f);
    m_oRamp.SetKey(1.0f, 0.0f);
    m_oRamp._SelectEvaluator();
}

qCToolPropertySampleGo::~qCToolPropertySampleGo()
{
    TearDown();
}

// With the default values the line reads float=0.5 bool=0 colour=0.2,0.4,0.8,1 ramp=0:0 0.5:1 1:0.
void qCToolPropertySampleGo::LogValues() const
{
    std::string ramp;
    for (const auto& key : m_oRamp.GetKeys())
    {
        // Large enough for any key: %.3g gives at most 9 characters for a float, such as
        // -1.23e-38, so two numbers, the colon and the space need 20 and the terminator.
        char part[48];
        std::snprintf(part, sizeof(part), "%s%.3g:%.3g", ramp.empty() ? "" : " ", double(key.m_fPosition),
                      double(key.m_Value));
        ramp += part;
    }
    qLogInfo("Property sample: float=%g bool=%d colour=%g,%g,%g,%g ramp=%s", double(m_fValue), m_bFlag ? 1 : 0,
             double(m_cColour.m_fR), double(m_cColour.m_fG), double(m_cColour.m_fB), double(m_cColour.m_fA),
             ramp.c_str());
}

void qCToolPropertySampleGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    TearDown();
    qCUIDesktop* desktop = GetToolUiDesktop();
    if (!desktop)
    {
        qLogWarn("Property sample: the program has no tool desktop, nothing is shown");
        return;
    }
    // Set only once a desktop is known; while it is null, Place and TearDown return at once.
    m_pDesktop = desktop;
    m_pWindow = new qCUIWindow();
    m_pWindow->SetName("PropertySampleWindow");
    m_pWindow->m_iFrameStyle = kPropPanelStyle;
    desktop->AddChild(m_pWindow);
    // Fields start at x = 68. Row n starts at 8 + n * (24 + 8), so the four rows lie at 8, 40, 72
    // and 104.
    const i32 fieldX = kPropGap + kPropLabelWidth;
    m_pWindow->AddLabel("Float")->SetPosition(kPropGap, kPropGap);
    m_pSpinner = new qCUISpinner();
    m_pWindow->AddChild(m_pSpinner);
    m_pSpinner->SetPosition(fieldX, kPropGap);
    m_pSpinner->SetSize(80, kPropRowHeight);
    // The value goes in before the delegate is connected, so filling the control does not come
    // back as an edit. The other controls below keep the same order.
    m_pSpinner->SetValue(m_fValue);
    m_pSpinner->m_dChange = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromFunction<&OnSpinner>(this);
    m_pCheckBox = m_pWindow->AddCheckBox("Bool");
    m_pCheckBox->SetPosition(kPropGap, kPropGap + (kPropRowHeight + kPropGap));
    m_pCheckBox->SetChecked(m_bFlag);
    m_pCheckBox->m_dToggle = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&OnToggle>(this);
    m_pWindow->AddLabel("Colour")->SetPosition(kPropGap, kPropGap + 2 * (kPropRowHeight + kPropGap));
    m_pColour = new qCUIColorCtrl();
    m_pWindow->AddChild(m_pColour);
    m_pColour->SetPosition(fieldX, kPropGap + 2 * (kPropRowHeight + kPropGap));
    m_pColour->SetSize(60, kPropRowHeight);
    m_pColour->SetColorSilently(m_cColour);
    m_pColour->m_dChange = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromFunction<&OnColour>(this);
    m_pWindow->AddLabel("Ramp")->SetPosition(kPropGap, kPropGap + 3 * (kPropRowHeight + kPropGap));
    m_pRamp = new qCUIFloatRamp();
    m_pWindow->AddChild(m_pRamp);
    m_pRamp->SetPosition(fieldX, kPropGap + 3 * (kPropRowHeight + kPropGap));
    m_pRamp->SetSize(kPropRampWidth, kPropRampHeight);
    m_pRamp->SetRamp(m_oRamp);
    m_pRamp->m_dChange = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromFunction<&OnRamp>(this);
    desktop->m_vUpdates.ConnectFunction<&OnDesktopUpdate>(this);
    // Forces the first Place to run, whatever the desktop's size.
    m_iPlacedWidth = -1;
    m_iPlacedHeight = -1;
    // TearDown leaves this pointer alone, so it is cleared here; a picker from the last run must
    // not pass for one already logged.
    m_pLoggedPicker = nullptr;
    LogValues();
}

void qCToolPropertySampleGo::OnGameStop()
{
    TearDown();
    qIImmaterialGo::OnGameStop();
}

void qCToolPropertySampleGo::Place()
{
    if (!m_pDesktop || !m_pWindow)
        return;
    const i32 width = m_pDesktop->m_iWidth;
    const i32 height = m_pDesktop->m_iHeight;
    // The controls keep their places inside the window; this test keeps the rectangles from being
    // logged again on every update.
    if (width == m_iPlacedWidth && height == m_iPlacedHeight)
        return;
    m_iPlacedWidth = width;
    m_iPlacedHeight = height;
    m_pWindow->SetPosition(kPropGap, kPropGap);
    // Comes to 294x210. The ramp ends at x = 278 and y = 194 within the window, which leaves 16 to
    // the right and below for the gap and the frame.
    m_pWindow->SetSize(kPropGap * 3 + kPropLabelWidth + kPropRampWidth, kPropGap * 6 + 3 * kPropRowHeight + kPropRampHeight);
    qLogInfo("Property sample: placed for %dx%d", width, height);
    LogToolSampleRect("window", *m_pWindow);
    LogToolSampleRect("spinner", *m_pSpinner);
    LogToolSampleRect("check box", *m_pCheckBox->m_pBox);
    LogToolSampleRect("colour", *m_pColour);
    LogToolSampleRect("ramp", *m_pRamp);
    // Where the middle key sits in the key band, and its point on the graph.
    const qSUIPoint ramp = m_pRamp->GetClientOriginInRoot();
    // The margins are taken off because the band lies along the bottom 10 rows of the client area.
    // A client area 90 high puts its top 80 below the client origin.
    const i32 clientWidth = m_pRamp->m_iWidth - m_pRamp->m_iMarginLeft - m_pRamp->m_iMarginRight;
    const i32 clientHeight = m_pRamp->m_iHeight - m_pRamp->m_iMarginTop - m_pRamp->m_iMarginBottom;
    qLogInfo("Tool sample: ramp band at %d,%d %dx%d", ramp.m_iX, ramp.m_iY + clientHeight - 10, clientWidth, 10);
}

void qCToolPropertySampleGo::OnDesktopUpdate(qCToolPropertySampleGo* self, f32)
{
    self->Place();
    const qCColorPickWindow* picker = self->m_pColour ? self->m_pColour->GetPicker() : nullptr;
    // Logs each opened picker once. Swatch 17 is read below, so the picker has to hold at least 18
    // before it counts as ready; until then the next update tries again.
    if (picker && picker != self->m_pLoggedPicker && picker->GetBasicSwatches().GetCount() > 17)
    {
        self->m_pLoggedPicker = picker;
        LogToolSampleRect("picker", *picker);
        LogToolSampleRect("red swatch", *picker->GetBasicSwatches()[17]);
        LogToolSampleRect("ok", *picker->GetOkButton());
    }
    // Forgets a closed picker, so that the next one is logged even if it gets the same address.
    if (!picker)
        self->m_pLoggedPicker = nullptr;
}

qCUIWindow* qCToolPropertySampleGo::OnSpinner(qCToolPropertySampleGo* self, const qSUIChangeEvent& event)
{
    const qCUIWindow* spinner = event.m_pSender;
    // Text still being typed is ignored; only a confirmed value is parsed.
    if (spinner && event.m_bFinal)
    {
        char* end = nullptr;
        const f32 value = std::strtof(spinner->GetText().CStr(), &end);
        // An end pointer still at the start means that no number was read, so "abc" changes
        // nothing, nor do "inf" and "nan". Text after a number is ignored: "12abc" gives 12. An
        // unchanged value is not logged again.
        if (end != spinner->GetText().CStr() && std::isfinite(value) && value != self->m_fValue)
        {
            self->m_fValue = value;
            self->LogValues();
        }
    }
    return nullptr;
}

void qCToolPropertySampleGo::OnToggle(qCToolPropertySampleGo* self, qSUIMouseEvent&)
{
    // The new state is read from the box, as the mouse event is not used.
    self->m_bFlag = self->m_pCheckBox->IsChecked();
    self->LogValues();
}

qCUIWindow* qCToolPropertySampleGo::OnColour(qCToolPropertySampleGo* self, const qSUIChangeEvent& event)
{
    // The member follows every change, while the log waits for the final one, so dragging through
    // colours gives one line and not hundreds.
    self->m_cColour = self->m_pColour->GetColor();
    if (event.m_bFinal)
        self->LogValues();
    return nullptr;
}

qCUIWindow* qCToolPropertySampleGo::OnRamp(qCToolPropertySampleGo* self, const qSUIChangeEvent&)
{
    // Takes over the whole ramp, not the one key that changed, and logs at each event, final or
    // not.
    self->m_oRamp = self->m_pRamp->GetRamp();
    self->LogValues();
    return nullptr;
}

void qCToolPropertySampleGo::TearDown()
{
    if (!m_pDesktop)
        return;
    // The stored desktop is used only if it is still the program's current one. Otherwise the
    // pointers are just dropped, without touching a desktop or window that may be gone.
    if (GetToolUiDesktop() == m_pDesktop)
    {
        m_pDesktop->m_vUpdates.Remove(qCTDelegate<void(f32)>::FromFunction<&OnDesktopUpdate>(this));
        // Closing the window takes its child controls along, so their pointers only need to be
        // nulled below.
        if (m_pWindow)
            m_pWindow->CloseAndQueueDelete();
    }
    m_pDesktop = nullptr;
    m_pWindow = nullptr;
    m_pSpinner = nullptr;
    m_pCheckBox = nullptr;
    m_pColour = nullptr;
    m_pRamp = nullptr;
}
