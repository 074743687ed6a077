// A flat colour swatch: the colour (normalised when brighter than 1, over a checker when
// translucent) in a one-unit frame. The colour picker's previews and swatches are these.
#pragma once

#include "ui/toolkit/UIWindow.h"

// The swatch drawing shared by the swatch windows: rect in drawing units, live = enabled and not
// behind a modal window (black frame, white inner frame for HDR; else a double grey frame).
void DrawColorSwatch(qCUiDrawer& drawer, const qSUIRect& rect, const qCColor& colour, bool live);

class qCUIColorZoneWindow : public qCUIWindow
{
    Q_META_CLASS(qCUIColorZoneWindow, 0x155Bu)

public:
    qCUIColorZoneWindow();

    // Draws the swatch only: no children, frame or text.
    void Render(qCUiDrawer& drawer) override;

    // Written directly by the owner; may exceed 1.
    qCColor m_cColor = {1.0f, 1.0f, 1.0f, 1.0f};
};
