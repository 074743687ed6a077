// A horizontal value slider from 0 to a maximum: a textured bar whose part up to the value is
// drawn green; the left button sets the value anywhere over it and drags it on outside it.
#pragma once

#include "render/Texture.h"
#include "ui/toolkit/UILayoutWindow.h"

class qCUISlider : public qCUILayoutWindow
{
    Q_META_CLASS(qCUISlider, 0x1683u)

public:
    qCUISlider();
    ~qCUISlider() override;

    void OnMouse(qSUIPoint point, const qSUIMouseState& state) override;
    void UpdateContent() override;
    void DrawContent(qCUiDrawer& drawer) override;
    // A slider hits its whole rectangle, as any control.
    bool HitTest(qSUIPoint point) const override { return qCUIWindow::HitTest(point); }

    // Kept inside [0, maximum]; anything that is not a number reads as 0.
    f32 Clamp(f32 v) const;

    qCTexturePtr m_oBackground;
    // While Shift is held: may change the value about to be set.
    qCTDelegate<void(f32*)> m_dValueFilter;
    f32 m_fValue = 0.0f;
    f32 m_fMaximum = 100.0f;
};
