// A colour swatch control: shows its colour (checker under translucent colours, normalised with a
// white inner frame for HDR ones) and opens the colour picker when clicked. The picker's changes
// come back through SetColor: live while the user drags, final on Ok or Cancel.
#pragma once

#include "ui/toolkit/UIWindow.h"

class qCColorPickWindow;
struct qSColorPickEvent;

class qCUIColorCtrl : public qCUIWindow
{
    Q_META_CLASS(qCUIColorCtrl, 0x04A20DCCu)

public:
    qCUIColorCtrl();
    // An open picker is closed without a notification.
    ~qCUIColorCtrl() override;

    void OnMouseEvent(qSUIMouseEvent& event) override;
    void DrawContent(qCUiDrawer& drawer) override;

    // Nothing when not final and the colour is the current one; else stores it and reports it.
    void SetColor(const qCColor& colour, bool final);
    void SetColorSilently(const qCColor& colour) { m_cColor = colour; }
    const qCColor& GetColor() const { return m_cColor; }
    void SetPickerValue(u64 value);
    void LinkPicker(qCColorPickWindow* picker);
    void UnlinkPicker();
    qCColorPickWindow* GetPicker() const { return m_pPicker; }

    qCColorPickWindow* m_pPicker = nullptr;
    u64 m_uPickerValue = 0;
    qCColor m_cColor = {1.0f, 0.0f, 0.0f, 1.0f};
    bool m_bOpensPicker = true;

private:
    void OnPickerChange(const qSColorPickEvent& event);
    void OnPickerClosed(qSUIMouseEvent& event);
};
