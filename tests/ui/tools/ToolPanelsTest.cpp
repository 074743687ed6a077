/*
 * Tests the engine settings window, the icon records attached to meta classes, and the input pad
 * window. The settings tests send key events straight to the window and run manager updates, which
 * carry the bound bools over to the check boxes. The icon test adds records to a registered meta
 * class and takes them off again. The pad tests pass in a recorder as the drawer, then search the
 * recorded lines and texts by position and colour.
 */
#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UIEngineSettingsWindow.h"
#include "ui/toolkit/UILabel.h"
#include "ui/tools/IconMetaItemUserData.h"
#include "ui/tools/InputPadTestWindow.h"

#include "../toolkit/UiDrawTestSupport.h"
#include "game_framework/InputKeys.h"
#include "input/PadManager.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using EngineSettingsWindowTest = UiFontFixture;

// Target for a delegate bound to an object: Count receives the counter as its first argument, so
// no global is needed.
struct SCounter
{
    int calls = 0;
    static void Count(SCounter* self, qSUIMouseEvent&) { ++self->calls; }
};

// Calls OnKey directly, without the manager's dispatch. The default is a release because the
// window acts on releases; a press changes neither the selection nor a row.
void Key(qCUIWindow& window, u32 code, bool released = true)
{
    qSUIKeyEvent event;
    event.m_uKeyCode = code;
    event.m_bReleased = released;
    window.OnKey(event);
}
} // namespace

TEST_F(EngineSettingsWindowTest, LeftRightWalkTheRowsAndReturnClicks)
{
    auto* window = new qCUIEngineSettingsWindow();
    desktop->AddChild(window);
    // The rows are given the addresses of these bools, so the array has to outlive them.
    bool values[3] = {false, true, false};
    qCUICheckBox* rows[3] = {};
    for (u32 i = 0; i < 3; ++i)
        window->AddSettingRow(window, rows[i], qCTString<>::FromFormat("Row %u", i), &values[i]);
    EXPECT_EQ(rows[1]->m_uChecked, 0) << "a new row shows its bool from the next frame on";
    manager.Update(0.016f);
    EXPECT_EQ(rows[1]->m_uChecked, 1);
    EXPECT_EQ(window->GetSelectedRow(), qCUIEngineSettingsWindow::kNoRow);
    Key(*window, qSInputKeyCode::Left, false);
    EXPECT_EQ(window->GetSelectedRow(), qCUIEngineSettingsWindow::kNoRow);
    // With no row selected, Left goes to the last row, 2. From there Right wraps to 0, and Left
    // wraps from 0 back to 2.
    Key(*window, qSInputKeyCode::Left);
    EXPECT_EQ(window->GetSelectedRow(), 2u);
    // The selected row's box is dimmed to 0.5 and goes back to 1.0 once the selection moves on.
    EXPECT_EQ(rows[2]->m_pBox->m_cColor.m_fR, 0.5f);
    Key(*window, qSInputKeyCode::Right);
    EXPECT_EQ(window->GetSelectedRow(), 0u);
    EXPECT_EQ(rows[2]->m_pBox->m_cColor.m_fR, 1.0f);
    Key(*window, qSInputKeyCode::Left);
    EXPECT_EQ(window->GetSelectedRow(), 2u);
    // Right wraps from row 2 to row 0, so the Return that follows flips values[0] from false to
    // true.
    Key(*window, qSInputKeyCode::Right);
    Key(*window, qSInputKeyCode::Return);
    EXPECT_TRUE(values[0]);

    // Other code's changes show at the next frame while the window is in the tree.
    values[1] = false;
    manager.Update(0.016f);
    EXPECT_EQ(rows[1]->m_uChecked, 0);
    // Outside the tree the rows are no longer refreshed: values[1] becomes true, yet its box keeps
    // the 0 from the last update.
    desktop->RemoveChild(window);
    values[1] = true;
    manager.Update(0.016f);
    EXPECT_EQ(rows[1]->m_uChecked, 0);
    // A row added while the window has no parent stays unticked.
    bool on = true;
    qCUICheckBox* detached = nullptr;
    window->AddSettingRow(window, detached, qCTString<>("Detached"), &on);
    manager.Update(0.016f);
    EXPECT_EQ(detached->m_uChecked, 0);
    // The window was taken off the desktop above, so the test has to delete it.
    delete window;
}

TEST_F(EngineSettingsWindowTest, NestedBoxesRefreshAndActionRowsKeepTheirState)
{
    auto* window = new qCUIEngineSettingsWindow();
    desktop->AddChild(window);
    qCUIWindow* inner = window->AddWindow();
    bool value = true;
    qCUICheckBox* bound = nullptr;
    // The box is placed in the inner window but registered with the outer one, whose refresh must
    // therefore reach rows that are not its direct children.
    window->AddSettingRow(inner, bound, "Nested", &value);
    SCounter counter;
    int& calls = counter.calls;
    qCUICheckBox* action = nullptr;
    window->AddActionRow(window, action, "Act", qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&SCounter::Count>(&counter));
    // Both boxes are set against their starting state. The refresh ticks the bound one again,
    // because its bool is true, and leaves the action box alone, because no bool stands behind it.
    bound->SetChecked(false);
    action->SetChecked(true);
    window->RefreshRows();
    EXPECT_EQ(bound->m_uChecked, 1);
    EXPECT_EQ(action->m_uChecked, 1);
    EXPECT_EQ(bound->m_iMinWidth, 210);
    EXPECT_EQ(bound->m_iMarginLeft, 10);
    // From no selection the first Right selects row 0 and the second selects row 1, the action
    // row, so Return runs the delegate once. The later Return is a press and adds no call.
    Key(*window, qSInputKeyCode::Right);
    Key(*window, qSInputKeyCode::Right);
    Key(*window, qSInputKeyCode::Return);
    EXPECT_EQ(calls, 1);
    Key(*window, qSInputKeyCode::Return, false);
    EXPECT_EQ(calls, 1);
}

TEST(IconMetaItemUserData, ListsEveryRecordAndDropsTheIconOnANewPath)
{
    EnsureMetaStarted();
    // The list is null, not empty, while no record exists; the same holds again after the last one
    // is removed.
    EXPECT_EQ(GetIconMetaItemUserDataList(), nullptr);
    qIMetaClass* meta = FindMetaClassByName("qCUIEngineSettingsWindow");
    ASSERT_NE(meta, nullptr);
    qCIconMetaItemUserDataApi& api = GetIconMetaItemUserDataApi();
    // The class may already carry user data of other kinds, so the counts and indexes below are
    // taken relative to this number.
    const u32 before = meta->GetUserData().GetCount();
    qCIconMetaItemUserDataBase* first = api.CreateUserData(meta);
    qCIconMetaItemUserDataBase* second = api.CreateUserData(meta);
    EXPECT_EQ(first->GetUserDataId(), 0x3A0Cu);
    EXPECT_TRUE(api.GetIcon(first).IsEmpty());
    api.SetIcon(first, "Editor\\Icon\\Missing.png"_qs);
    // The addresses are compared, so the icon returned has to be the record's own path object and
    // not an equal copy.
    EXPECT_EQ(&api.GetIcon(first), &first->GetIconPath());
    EXPECT_STREQ(api.GetUserDataPath(first).CStr(), "Editor\\Icon\\Missing.png");
    ASSERT_EQ(meta->GetUserData().GetCount(), before + 2);
    // Records are appended, so they follow the existing user data in the order of their creation.
    EXPECT_EQ(meta->GetUserData()[before], first);
    EXPECT_EQ(meta->GetUserData()[before + 1], second);
    ASSERT_NE(GetIconMetaItemUserDataList(), nullptr);
    EXPECT_EQ(GetIconMetaItemUserDataList()->GetCount(), 2u);

    // Both records share the id 0x3A0C and each call removes one of them, so two calls are needed
    // to get back to the starting count.
    EXPECT_TRUE(meta->RemoveUserData(0x3A0Cu));
    EXPECT_TRUE(meta->RemoveUserData(0x3A0Cu));
    EXPECT_EQ(GetIconMetaItemUserDataList(), nullptr);
    EXPECT_EQ(meta->GetUserData().GetCount(), before);
}

namespace
{
// Records the pad window's lines and texts.
struct PanelLineRecorder : DrawRecorder
{
    struct Line
    {
        qCVec2 from, to;
        f32 width;
        qCColor colour;
    };
    std::vector<Line> lines;
    std::vector<std::pair<std::string, qCInt2>> texts2;
    void DrawLine(const qCVec2& from, const qCVec2& to, f32 width, const qCColor& colour) override
    {
        lines.push_back({from, to, width, colour});
    }
    // The text is copied, since the reference need not stay valid after the call. The colour is
    // dropped, as the tests look texts up by content and position.
    void DrawText(const qCTString<>& text, const qCInt2& position, const qCColor&) override
    {
        texts2.emplace_back(text.CStr(), position);
    }
    // Matches the exact position passed to DrawText, with no tolerance.
    bool HasText(const std::string& text, i32 x, i32 y) const
    {
        for (const auto& t : texts2)
            if (t.first == text && t.second.m_iX == x && t.second.m_iY == y)
                return true;
        return false;
    }
    // Each comparison adds 0 or 1, so the sum is the number of lines in that colour.
    u32 Count(const qCColor& colour) const
    {
        u32 n = 0;
        for (const Line& line : lines)
            n += line.colour == colour;
        return n;
    }
};
} // namespace

TEST(PadTestWindow, DrawsTheUnionPadAndRolesAndPressedButtons)
{
    EnsureMetaStarted();
    qCUiInputPadTestWindow window;
    EXPECT_FALSE(window.IsMouseTarget());
    // With the key list off, the recorders hold the pad's own lines and texts and nothing from the
    // keys.
    window.m_bShowKeyList = false;
    qSInputPadState state;
    PanelLineRecorder idle;
    // The last flag asks for the union caption; the first two, set in the second call below, ask
    // for the main and tool captions.
    window.DrawPad(idle, state, nullptr, false, false, true, qCVec2(0.0f, 0.0f));
    EXPECT_TRUE(idle.HasText("<no pad driver>", 10, 0));
    EXPECT_TRUE(idle.HasText("[Union pad]", 15, 20));
    EXPECT_EQ(idle.Count(window.m_cPressed), 0u);

    // Button 0 and a d-pad diagonal, on a pad that is main and tool pad.
    state.m_uButtons = 1u | 0x1000u | 0x8000u;
    PanelLineRecorder pressed;
    window.DrawPad(pressed, state, nullptr, true, true, false, qCVec2(0.0f, 0.0f));
    EXPECT_TRUE(pressed.HasText("[Main pad]", 15, 20));
    EXPECT_TRUE(pressed.HasText("[Tool pad]", 15, 40));
    // The cross's ring: 12 segments round (297, 266).
    u32 ring = 0;
    for (const auto& line : pressed.lines)
        if (line.colour == window.m_cPressed && std::fabs(line.from.m_fX - 297.0f) <= 7.01f &&
            std::fabs(line.from.m_fY - 266.0f) <= 7.01f)
            ++ring;
    EXPECT_EQ(ring, 12u);
    // The d-pad arrow is one stick radius long: the diagonal is normalised.
    bool arrow = false;
    for (const auto& line : pressed.lines)
        if (line.from.m_fX == 115.0f && line.from.m_fY == 320.0f && line.colour == window.m_cPressed)
        {
            const f32 dx = line.to.m_fX - 115.0f, dy = line.to.m_fY - 320.0f;
            // Two steps of 35 at right angles would be about 49.5 long if they were just added;
            // normalising brings the arrow back to 35.
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 35.0f, 0.01f);
            arrow = true;
        }
    // The length check sits inside the loop and would be skipped if no line matched, so the flag
    // makes sure that one did.
    EXPECT_TRUE(arrow);
}

// A stick's circles: radius 35, the stick's third value itself, and half of it while the stick rests.
TEST(PadTestWindow, StickCirclesUseTheThirdValueAsTheirRadius)
{
    EnsureMetaStarted();
    qCUiInputPadTestWindow window;
    qSInputPadState state;
    state.m_oLeftStick.m_fDeadZone = 0.24f;
    PanelLineRecorder drawer;
    window.DrawPad(drawer, state, nullptr, false, false, true, qCVec2(0.0f, 0.0f));
    // The first of a circle's twelve segments, round the left stick's centre (50, 250): from angle
    // 0 to angle 30 degrees.
    auto segmentsFrom = [&](f32 radius) {
        // 0.8660254 and 0.5 are the cosine and sine of 30 degrees. For radius 35 the segment runs
        // from (85, 250) to about (80.31, 267.5). Checking both ends keeps a circle of another
        // size from matching.
        u32 n = 0;
        for (const auto& line : drawer.lines)
            n += line.colour == window.m_cOutline && std::fabs(line.from.m_fX - (50.0f + radius)) < 1e-4f &&
                 std::fabs(line.from.m_fY - 250.0f) < 1e-4f &&
                 std::fabs(line.to.m_fX - (50.0f + radius * 0.8660254f)) < 1e-3f &&
                 std::fabs(line.to.m_fY - (250.0f + radius * 0.5f)) < 1e-3f;
        return n;
    };
    EXPECT_EQ(segmentsFrom(35.0f), 1u);
    EXPECT_EQ(segmentsFrom(0.24f), 1u);
    EXPECT_EQ(segmentsFrom(0.12f), 1u);
    // 8.4 is 0.24 times 35, so finding no such circle shows that the third value is not scaled by
    // the stick's radius.
    EXPECT_EQ(segmentsFrom(8.4f), 0u);
}

// The key list fills columns 100 wide from the right edge, rows 14 apart from 14 down; a row
// that would reach the bottom starts the next column further left.
TEST(PadTestWindow, KeyListStartsANewColumnWhereARowWouldReachTheBottom)
{
    EnsureMetaStarted();
    // The first key sits at x 300, which is 400 minus 100, and y 14. At height 30 the second fits
    // at y 28, but the third would be at 42 and moves to x 200. At height 20 even 28 is too low,
    // so each key starts a column: 300, 200, 100.
    const struct
    {
        i32 height;
        f32 key1X, key1Y, key2X, key2Y;
    } cases[] = {
        {30, 300, 28, 200, 14}, // two rows a column
        {20, 200, 14, 100, 14}, // shorter than 28: one key a column
    };
    for (const auto& c : cases)
    {
        qCUiInputPadTestWindow window;
        window.SetSize(400, c.height);
        PanelLineRecorder drawer;
        window.DrawContent(drawer);
        // A key's square: its top edge from its position, 7 long.
        auto square = [&](f32 x, f32 y) {
            // Exact float comparison works here because the positions are small whole numbers,
            // which floats hold exactly.
            for (const auto& line : drawer.lines)
                if (line.from.m_fX == x && line.from.m_fY == y && line.to.m_fX == x + 7.0f && line.to.m_fY == y)
                    return true;
            return false;
        };
        EXPECT_TRUE(square(300, 14)) << c.height;
        EXPECT_TRUE(square(c.key1X, c.key1Y)) << c.height;
        EXPECT_TRUE(square(c.key2X, c.key2Y)) << c.height;
    }
}

// The meta class builds the window its own way: margins 0 and all seven colours white.
TEST(PadTestWindow, TheMetaClassBuildsItWithWhiteColours)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = FindMetaClassByName("qCUiInputPadTestWindow");
    ASSERT_NE(meta, nullptr);
    auto* made = static_cast<qCUiInputPadTestWindow*>(meta->CreateInstance());
    ASSERT_NE(made, nullptr);
    const qCColor white(1.0f, 1.0f, 1.0f, 1.0f);
    for (const qCColor* colour : {&made->m_cOutline, &made->m_cMainPad, &made->m_cToolPad, &made->m_cUnionPad,
                                  &made->m_cPressed, &made->m_cLabel, &made->m_cBackground})
        EXPECT_EQ(*colour, white);
    EXPECT_EQ(made->m_iMarginLeft, 0);
    EXPECT_EQ(made->m_iMarginTop, 0);
    // An instance made by the meta class is handed back to it for deletion.
    meta->DeleteInstance(made);

    // The ordinary constructor sets different colours, such as a blue outline and a
    // half-transparent black background, so the white ones belong to the meta class route.
    qCUiInputPadTestWindow plain;
    EXPECT_EQ(plain.m_cOutline, qCColor(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(plain.m_cBackground, qCColor(0.0f, 0.0f, 0.0f, 0.5f));
}
