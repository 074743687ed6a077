/*
 * Draws a debug view of the pads and keys from whatever the pad manager and input services report
 * at that moment; the drawing code stores no input of its own. DrawContent is the entry point: it
 * fills the background, places the union state in the first column, walks the manager's slots for
 * the rest, and ends with the key list. DrawPad turns one state into circles, sticks and bars,
 * going through DrawStick, DrawAxisBar and DrawCircle. Positions come from one constant table
 * relative to a column origin, so moving the origin moves the whole column.
 */
#include "ui/tools/InputPadTestWindow.h"

#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "input/PadManager.h"
#include "meta/MetaClass.h"
#include "ui/toolkit/UIDrawer.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCUiInputPadTestWindow, qCUILayoutWindow, MetaClassOption_NoCopy,
                      &qCUiInputPadTestWindow::_RegisterMembers)

namespace
{
// Shared by the layout table and DrawPad, so the direction marks stay centred on the drawn sticks.
// They must stay defined above gPadTestLayout: objects at namespace scope are initialised in order
// of definition within a file, and its constructor reads them.
const qCVec2 kLeftStick(50.0f, 250.0f);
const qCVec2 kDpad(115.0f, 320.0f);
const qCVec2 kRightStick(220.0f, 320.0f);
const qCColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

struct SPadTestLayout
{
    // The index is the bit number in m_uButtons. Entries 0 to 9 are placed by hand, 10 and 11 are
    // the stick centres, and 12 to 23 are three groups of four directions.
    qCVec2 m_aPoints[24];

    SPadTestLayout()
    {
        const qCVec2 fixed[10] = {{297, 266}, {327, 229}, {267, 236}, {297, 203}, {55, 180},
                                  {285, 180}, {55, 150},  {285, 150}, {140, 230}, {200, 230}};
        for (u32 i = 0; i < 10; ++i)
            m_aPoints[i] = fixed[i];
        m_aPoints[10] = kLeftStick;
        m_aPoints[11] = kRightStick;
        const qCVec2 centres[3] = {kDpad, kLeftStick, kRightStick};
        // With sticks at 42, a mark of radius 7 just touches the stick outline, since 42 - 7 is
        // kStickRadius (35).
        const f32 reach[3] = {40.0f, 42.0f, 42.0f};
        for (u32 c = 0; c < 3; ++c)
        {
            // The order is up, down, left, right, and DrawPad's d-pad masks rely on it for bits 12
            // to 15. For example c = 1, d = 2 fills entry 12 + 4 + 2 = 18 with (50 - 42, 250) =
            // (8, 250), the left mark of the left stick.
            const qCVec2 offsets[4] = {{0, -reach[c]}, {0, reach[c]}, {-reach[c], 0}, {reach[c], 0}};
            for (u32 d = 0; d < 4; ++d)
                m_aPoints[12 + 4 * c + d] =
                    qCVec2(centres[c].m_fX + offsets[d].m_fX, centres[c].m_fY + offsets[d].m_fY);
        }
    }
};
const SPadTestLayout gPadTestLayout;

qCVec2 At(const qCVec2& origin, const qCVec2& offset)
{
    return qCVec2(origin.m_fX + offset.m_fX, origin.m_fY + offset.m_fY);
}

void Text(qCUiDrawer& drawer, const qCTString<>& text, const qCVec2& at, const qCColor& colour)
{
    // The casts drop the fraction, so text lands on whole pixels while the shapes keep their float
    // positions.
    drawer.DrawText(text, qCInt2(i32(at.m_fX), i32(at.m_fY)), colour);
}
} // namespace

// The array has static storage, so the pointer stays valid until the program exits; valid indices
// are 0 to 23.
const qCVec2* GetPadTestLayout()
{
    return gPadTestLayout.m_aPoints;
}

qCUiInputPadTestWindow::qCUiInputPadTestWindow()
{
    SetMargins(0, 0, 0, 0);
    SetFlag(Flag_MouseTarget, false);
}

qCUiInputPadTestWindow::qCUiInputPadTestWindow(qSReflected)
{
    SetMargins(0, 0, 0, 0);
    // The default member initialisers have already run, so this loop overrides the header's
    // colours. A colour field added to the class keeps its header value here unless it joins this
    // list.
    for (qCColor* colour : {&m_cOutline, &m_cMainPad, &m_cToolPad, &m_cUnionPad, &m_cPressed, &m_cLabel, &m_cBackground})
        *colour = kWhite;
}

namespace
{
// Builds the window in memory the caller supplies, through the tagged constructor instead of the
// default one. The global placement form allocates nothing, and a null object is left alone.
void ConstructReflected(void* object)
{
    if (object)
        ::new (object) qCUiInputPadTestWindow(qCUiInputPadTestWindow::qSReflected{});
}
} // namespace

void qCUiInputPadTestWindow::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetCallbacks(&ConstructReflected, nullptr,
                                                  &qMetaDestroyVirtual<qCUiInputPadTestWindow>);
}

void qCUiInputPadTestWindow::DrawCircle(qCUiDrawer& drawer, const qCVec2& centre, f32 radius, f32 width,
                                        const qCColor& colour)
{
    constexpr u32 kSegments = 12;
    // One point more than there are segments, because the polyline needs its start repeated to
    // close the ring.
    qCVec2 points[kSegments + 1];
    for (u32 i = 0; i <= kSegments; ++i)
    {
        // The modulo gives the last point angle 0 again, so it matches the first exactly instead
        // of differing by a rounding error at a full turn. The step is 30 degrees.
        const f32 angle = f32(i % kSegments) * (6.2831853f / f32(kSegments));
        points[i] = qCVec2(centre.m_fX + radius * std::cos(angle), centre.m_fY + radius * std::sin(angle));
    }
    drawer.DrawPolyline(points, kSegments + 1, width, colour);
}

void qCUiInputPadTestWindow::DrawStick(qCUiDrawer& drawer, const qCVec2& centre, const qCVec2& value, f32 third)
{
    DrawCircle(drawer, centre, kStickRadius, m_fLineWidth, m_cOutline);
    DrawCircle(drawer, centre, third, m_fLineWidth, m_cOutline);
    // A deflected stick gets an arrow scaled by the outline radius: (0.5, 0) ends 17.5 pixels
    // right of the centre. The exact zero test avoids an arrow of no length and draws a small
    // resting circle instead.
    if (value.m_fX != 0.0f || value.m_fY != 0.0f)
        drawer.DrawArrow(centre, qCVec2(centre.m_fX + kStickRadius * value.m_fX, centre.m_fY + kStickRadius * value.m_fY), 5.0f,
                         m_fPressedWidth, m_cPressed);
    else
        DrawCircle(drawer, centre, 0.5f * third, m_fLineWidth, m_cOutline);
    // The vertical bar sits left of the stick and the horizontal one above it, both kStickRadius +
    // m_fBarUnit from the centre (40 pixels by default), so their inner edges touch the stick's
    // outline.
    DrawAxisBar(drawer, value.m_fY, qCVec2(centre.m_fX - (kStickRadius + m_fBarUnit), centre.m_fY), qCVec2(0.0f, 1.0f));
    DrawAxisBar(drawer, value.m_fX, qCVec2(centre.m_fX, centre.m_fY - (kStickRadius + m_fBarUnit)), qCVec2(1.0f, 0.0f));
}

// Draws a signed value as an arrow from the middle of a box. The direction must be a unit vector
// along one axis; its sign decides which way positive values point.
void qCUiInputPadTestWindow::DrawAxisBar(qCUiDrawer& drawer, f32 value, const qCVec2& origin, const qCVec2& direction)
{
    const qCVec2 along(direction.m_fX * kStickRadius, direction.m_fY * kStickRadius);
    // Swapping the components turns the direction into the bar's half width. Direction (0, 1) with
    // a unit of 5 gives along (0, 35) and across (5, 0), hence a box of 10 by 70 pixels around the
    // origin.
    const qCVec2 across(direction.m_fY * m_fBarUnit, direction.m_fX * m_fBarUnit);
    // The absolute values keep the corner at the top left and the size positive for a direction
    // such as (0, -1), which the trigger bars use.
    const qCVec2 corner(origin.m_fX - std::fabs(along.m_fX) - std::fabs(across.m_fX),
                        origin.m_fY - std::fabs(along.m_fY) - std::fabs(across.m_fY));
    const qCVec2 size(2.0f * (std::fabs(along.m_fX) + std::fabs(across.m_fX)), 2.0f * (std::fabs(along.m_fY) + std::fabs(across.m_fY)));
    drawer.DrawRectOutline(corner, size, m_fLineWidth, m_cOutline);
    if (value != 0.0f)
        drawer.DrawArrow(origin, qCVec2(origin.m_fX + along.m_fX * value, origin.m_fY + along.m_fY * value), 5.0f,
                         m_fPressedWidth, m_cPressed);
    else
        drawer.DrawLine(qCVec2(origin.m_fX - across.m_fX, origin.m_fY - across.m_fY),
                        qCVec2(origin.m_fX + across.m_fX, origin.m_fY + across.m_fY), m_fLineWidth, m_cOutline);
}

void qCUiInputPadTestWindow::DrawKey(qCUiDrawer& drawer, u32 code, const qCVec2& position)
{
    const qIInputServices* input = GetInputServices();
    // Without input services the key counts as released, and its name comes from the static table
    // below.
    const bool down = input && input->GetKeyState(code).IsDown();
    drawer.DrawRectOutline(position, qCVec2(7.0f, 7.0f), down ? m_fPressedWidth : m_fLineWidth, down ? m_cPressed : m_cOutline);
    const char* name = input ? input->GetKeyName(code) : qSInputKeyCode::GetDisplayName(code);
    // A key with no name still shows its square, so its state stays visible and the rows keep
    // their spacing.
    if (!name || !*name)
        return;
    qCColor colour = kWhite;
    // Three consecutive runs of 24 codes, one per pad role, take the colours of the role captions;
    // code 120 falls in the second and gets m_cToolPad. Other codes stay white.
    if (code >= 94 && code <= 117)
        colour = m_cMainPad;
    else if (code >= 118 && code <= 141)
        colour = m_cToolPad;
    else if (code >= 142 && code <= 165)
        colour = m_cUnionPad;
    Text(drawer, qCTString<>(name), qCVec2(position.m_fX + 9.0f, position.m_fY), colour);
}

void qCUiInputPadTestWindow::DrawPad(qCUiDrawer& drawer, const qSInputPadState& state, const qIInputPadDriver* driver,
                                     bool main, bool tool, bool unionPad, const qCVec2& origin)
{
    qCTString<> title;
    if (driver)
        title = qCTString<>::FromFormat("[%04x|%04x] (%s) %s-%s", driver->m_uVendorId, driver->m_uProductId,
                                        driver->m_sApiName.CStr(), driver->m_sModelId.CStr(), driver->m_sModelLabel.CStr());
    else
        title = "<no pad driver>";
    Text(drawer, title, At(origin, qCVec2(10.0f, 0.0f)), kWhite);
    f32 captionY = 20.0f;
    // Captures captionY by reference, so the roles that apply stack without gaps: main and tool
    // together land at 20 and 40, tool alone at 20.
    auto caption = [&](const char* text, const qCColor& colour) {
        Text(drawer, qCTString<>(text), At(origin, qCVec2(15.0f, captionY)), colour);
        captionY += 20.0f;
    };
    if (main)
        caption("[Main pad]", m_cMainPad);
    if (tool)
        caption("[Tool pad]", m_cToolPad);
    if (unionPad)
        caption("[Union pad]", m_cUnionPad);

    const qCVec2* layout = GetPadTestLayout();
    for (u32 i = 0; i < 24; ++i)
    {
        const qCVec2 at = At(origin, layout[i]);
        DrawCircle(drawer, at, 7.0f, m_fLineWidth, m_cOutline);
        // Bit i belongs to layout entry i. The pressed circle goes over the plain one, so it must
        // be drawn second.
        if (state.m_uButtons & (1u << i))
            DrawCircle(drawer, at, 7.0f, m_fPressedWidth, m_cPressed);
        if (m_bShowButtonLabels)
            Text(drawer, qCTString<>(driver ? driver->GetButtonLabel(i) : ""), At(at, qCVec2(10.0f, -6.0f)), m_cLabel);
    }
    DrawStick(drawer, At(origin, kLeftStick), state.m_oLeftStick.Get(), state.m_oLeftStick.m_fDeadZone);
    DrawStick(drawer, At(origin, kRightStick), state.m_oRightStick.Get(), state.m_oRightStick.m_fDeadZone);
    // Left wins over right and up over down if both bits of a pair are set. Negative y points up
    // on the screen.
    qCVec2 dpad((state.m_uButtons & 0x4000u) ? -1.0f : (state.m_uButtons & 0x8000u) ? 1.0f : 0.0f,
                (state.m_uButtons & 0x1000u) ? -1.0f : (state.m_uButtons & 0x2000u) ? 1.0f : 0.0f);
    // The squared length can only be 0, 1 or 2 here. A diagonal such as (-1, -1) gives 2 and is
    // scaled to about (-0.71, -0.71), so its arrow ends on the stick circle instead of outside it.
    const f32 length2 = dpad.m_fX * dpad.m_fX + dpad.m_fY * dpad.m_fY;
    if (length2 < 0.0576f)
        dpad = qCVec2(0.0f, 0.0f);
    else if (length2 > 1.0f)
    {
        const f32 length = std::sqrt(length2);
        dpad = qCVec2(dpad.m_fX / length, dpad.m_fY / length);
    }
    DrawStick(drawer, At(origin, kDpad), dpad, 0.24f);
    // The upward direction makes a trigger's arrow rise from the bar's middle as its value grows.
    DrawAxisBar(drawer, state.m_aAnalogs[qSInputPadState::Lt].m_fValue, At(origin, qCVec2(55.0f, 100.0f)), qCVec2(0.0f, -1.0f));
    DrawAxisBar(drawer, state.m_aAnalogs[qSInputPadState::Rt].m_fValue, At(origin, qCVec2(285.0f, 100.0f)), qCVec2(0.0f, -1.0f));
    const f32 rows[7] = {100.0f, 120.0f, 130.0f, 140.0f, 160.0f, 170.0f, 180.0f};
    // The trigger axis, then the six motion values.
    for (u32 i = 0; i < 7; ++i)
    {
        // Row 0 must be handled apart, since i - 1 is only a valid offset from i = 1 on; rows 1 to
        // 6 read six consecutive analogs starting at DownX.
        const f32 value = i == 0 ? state.m_oTriggerAxis.m_fX : state.m_aAnalogs[qSInputPadState::DownX + i - 1].m_fValue;
        DrawAxisBar(drawer, value, At(origin, qCVec2(170.0f, rows[i])), qCVec2(1.0f, 0.0f));
    }
}

void qCUiInputPadTestWindow::DrawContent(qCUiDrawer& drawer)
{
    const qCVec2 origin(f32(drawer.m_oContentOrigin.m_iX), f32(drawer.m_oContentOrigin.m_iY));
    // The fill starts at the window's own origin, while everything else is placed from the content
    // origin.
    drawer.UiFillRect({drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY, m_iWidth, m_iHeight}, m_cBackground);
    qCInputPadManager& pads = qCInputPadManager::Get();
    Text(drawer,
         qCTString<>::FromFormat("Pads : %u actually, %u required, %u active", pads.GetConnectedCount(),
                                 pads.GetRequestedPadCount(), pads.GetEffectivePadCount()),
         At(origin, qCVec2(200.0f, 0.0f)), kWhite);
    const qCInputPadManager::SPadNode* mainPad = pads.GetMainPad();
    // With no tool pad the main pad stands in for it, so its column carries both captions.
    const qCInputPadManager::SPadNode* toolPad = pads.GetToolPad() ? pads.GetToolPad() : mainPad;
    DrawPad(drawer, pads.GetUnionState(), nullptr, false, false, true, At(origin, qCVec2(0.0f, 20.0f)));
    f32 x = 400.0f;
    for (u32 slot = 0; slot < qCInputPadManager::kSlotCount; ++slot)
        if (const qCInputPadManager::SPadNode* node = pads.GetSlot(slot))
        {
            DrawPad(drawer, node->m_oState, node->m_pDriver, node == mainPad, node == toolPad, false,
                    At(origin, qCVec2(x, 20.0f)));
            // Advances only for an occupied slot, so columns stay packed: pads in slots 0 and 2
            // appear at x = 400 and 800.
            x += 400.0f;
        }
    if (!m_bShowKeyList)
        return;
    const f32 height = f32(m_iHeight);
    f32 columnX = f32(m_iWidth) - 100.0f;
    f32 rowY = 14.0f;
    for (u32 code = 0; code < qSInputKeyCode::PhoneBack + 1; ++code)
    {
        DrawKey(drawer, code, At(origin, qCVec2(columnX, rowY)));
        rowY += 14.0f;
        // A row that would reach the bottom opens the next column (one key a column at least).
        if (rowY >= height)
        {
            rowY = 14.0f;
            columnX -= 100.0f;
        }
    }
}
