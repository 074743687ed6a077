// The pad test window: every frame it draws the live state of the input module's pads, one column
// per pad after the union pad's (title, roles, the 24 buttons, sticks, d-pad, triggers and axes),
// and the list of every key code with its pressed state. It takes no mouse input.
#pragma once

#include "maths/Vector.h"
#include "ui/toolkit/UILayoutWindow.h"

struct qSInputPadState;
class qIInputPadDriver;

// Where the 24 generic pad buttons sit in a pad column (window pixels from the column origin).
const qCVec2* GetPadTestLayout();

class qCUiInputPadTestWindow : public qCUILayoutWindow
{
    Q_META_CLASS(qCUiInputPadTestWindow, 0x1604u)

public:
    static constexpr f32 kStickRadius = 35.0f;

    qCUiInputPadTestWindow();
    // The form the meta class builds: margins as above and the seven colours white; the other
    // fields keep their defaults and the mouse flag stays as the base window sets it.
    struct qSReflected
    {
    };
    explicit qCUiInputPadTestWindow(qSReflected);
    static void _RegisterMembers(qIMetaClass* meta);

    void DrawContent(qCUiDrawer& drawer) override;
    // One pad's column at origin; driver null for the union pad.
    void DrawPad(qCUiDrawer& drawer, const qSInputPadState& state, const qIInputPadDriver* driver, bool main, bool tool,
                 bool unionPad, const qCVec2& origin);
    // A 12-segment circle.
    static void DrawCircle(qCUiDrawer& drawer, const qCVec2& centre, f32 radius, f32 width, const qCColor& colour);

    f32 m_fBarUnit = 5.0f;
    f32 m_fLineWidth = 2.0f;
    f32 m_fPressedWidth = 3.0f;
    qCColor m_cOutline{0.0f, 0.0f, 1.0f, 1.0f};
    qCColor m_cMainPad{0.0f, 1.0f, 0.0f, 1.0f};
    qCColor m_cToolPad{1.0f, 0.0f, 0.0f, 1.0f};
    qCColor m_cUnionPad{0.0f, 0.0f, 1.0f, 1.0f};
    qCColor m_cPressed{0.0f, 1.0f, 1.0f, 1.0f};
    qCColor m_cLabel{1.0f, 1.0f, 1.0f, 1.0f};
    qCColor m_cBackground{0.0f, 0.0f, 0.0f, 0.5f};
    bool m_bShowButtonLabels = false;
    bool m_bShowKeyList = true;

private:
    void DrawStick(qCUiDrawer& drawer, const qCVec2& centre, const qCVec2& value, f32 third);
    void DrawAxisBar(qCUiDrawer& drawer, f32 value, const qCVec2& origin, const qCVec2& direction);
    void DrawKey(qCUiDrawer& drawer, u32 code, const qCVec2& position);
};
