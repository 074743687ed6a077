/*
 * Drives the toolkit's pressable, picture button, splitter, sizeable and highlight windows, plus
 * general window search and placement, through a real manager and desktop with no live input. Most
 * tests build a small window tree on an 800 by 600 desktop, feed it mouse states or timed updates,
 * then compare positions, sizes, capture, focus or click counts with numbers worked out by hand.
 * Drawing is checked by rendering the desktop into a recorder and filtering its fills by colour.
 * googletest builds a new fixture for each test, so windows never carry over, but the random
 * generator is global and has to be reseeded by the test that uses it.
 */
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIPictureButton.h"
#include "ui/toolkit/UIPressable.h"
#include "ui/toolkit/UISplitterWindow.h"
#include "ui/toolkit/UiDrawTestSupport.h"

#include "kernel/color/ColorConvert.h"

#include "maths/Random.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The flags are independent, so callers spell out a whole frame: the press frame is held and
// pressed, a drag frame is held only, and the release frame is released only. The u8 casts are
// needed because a bool expression inside braces must match the element type explicitly for
// readers, and the order is held, pressed, released, double click.
qSUIMouseState Left(bool held, bool pressed, bool released, bool dbl = false)
{
    qSUIMouseState state;
    state.m_aButtons[qSUIMouseState::Left] = {u8(held), u8(pressed), u8(released), u8(dbl)};
    return state;
}

qSUIMouseState Right(bool held, bool pressed, bool released)
{
    qSUIMouseState state;
    state.m_aButtons[qSUIMouseState::Right] = {u8(held), u8(pressed), u8(released), 0};
    return state;
}

// The 800 by 600 size set here is the base of many expected values below, such as docked
// positions, the clipped highlight and the mouse ratio. Changing it breaks those numbers.
struct ControlsFixture : ::testing::Test
{
    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;
    void SetUp() override
    {
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(800, 600);
    }
    // Coordinates are the desktop's, not a window's. Without a state the call is a plain move with
    // no button activity.
    void Mouse(i32 x, i32 y, const qSUIMouseState& state = {}) { manager.DispatchMouse(desktop, {x, y}, state); }
};

// Click receiver that keeps a running total and the last position only. Tests compare the count
// cumulatively, so a missed or extra click also shows up in later checks.
struct Clicks
{
    u32 count = 0;
    qSUIPoint at;
    void On(qSUIMouseEvent& event)
    {
        ++count;
        at = {event.m_iX, event.m_iY};
    }
};
} // namespace

TEST(PressableHelper, ClicksOnReleaseAfterAnArmedPress)
{
    // One frame of input and the expected result: reset stands for the cursor leaving after the
    // update, click is what the update must return.
    struct Step
    {
        qSUIMouseState state;
        bool reset;
        bool click;
    };
    // press, release: click. press, leave (reset), release: none. press, leave, come back held,
    // release: none either (the reset disarmed it). Right button ignored by default.
    const Step sequences[][4] = {
        {{Left(true, true, false), false, false}, {Left(false, false, true), false, true}},
        {{Left(true, true, false), true, false}, {Left(false, false, true), false, false}},
        {{Left(true, true, false), true, false}, {Left(true, false, false), false, false},
         {Left(false, false, true), false, false}},
        {{Right(true, true, false), false, false}, {Right(false, false, true), false, false}},
    };
    // Each sequence gets its own helper, so an armed press cannot leak into the next one.
    for (const auto& sequence : sequences)
    {
        qCUIPressableHelper helper;
        i32 x = 0;
        for (const Step& step : sequence)
        {
            // Rows shorter than four steps are padded with empty steps, and these are skipped
            // here. A deliberate idle step in the table would be skipped as well, so this loop
            // cannot test one.
            if (!step.state.m_aButtons[0].m_uHeld && !step.state.m_aButtons[0].m_uReleased &&
                !step.state.m_aButtons[1].m_uHeld && !step.state.m_aButtons[1].m_uReleased)
                continue;
            // The x coordinate grows with each step, so every update is also a move. The reset
            // comes after the update because the press has to arm the helper first; only then does
            // the next release prove that the reset disarmed it.
            EXPECT_EQ(helper.Update({++x, 1}, step.state), step.click);
            if (step.reset)
                helper.Reset();
        }
    }
    qCUIPressableHelper still;
    // A helper that has seen no input must report neither a click nor a change for an idle state,
    // even at the largest coordinates.
    EXPECT_FALSE(still.Update({INT_MAX, INT_MAX}, {}));
    EXPECT_FALSE(still.m_bChanged);
}

TEST_F(ControlsFixture, PictureButtonClicksOnlyWhenReleasedOverIt)
{
    auto* button = new qCUIPictureButton();
    desktop->AddChild(button);
    button->SetPosition(100, 100);
    button->SetSize(100, 40);
    EXPECT_TRUE(button->HasFlag(qCUIWindow::Flag_TabStop));
    EXPECT_EQ(button->m_iMarginLeft, 0);
    Clicks clicks;
    // The delegate type is taken from the member itself, and it is bound to the address of a
    // local, so clicks has to outlive the dispatches that can fire it.
    button->m_dClick = decltype(button->m_dClick)::FromMember<&Clicks::On>(&clicks);
    Mouse(150, 120, Left(true, true, false));
    Mouse(151, 120, Left(false, false, true));
    EXPECT_EQ(clicks.count, 1u);
    // Click positions are relative to the button: 151 - 100 = 51.
    EXPECT_EQ(clicks.at.m_iX, 51);
    // Press, leave, release outside: nothing. Press, leave, come back, release: nothing either.
    Mouse(150, 120, Left(true, true, false));
    // The button spans x 100 to 199 and y 100 to 139, so 400, 400 is well outside. The left button
    // stays held, which makes this a leave during a press.
    Mouse(400, 400, Left(true, false, false));
    Mouse(400, 401, Left(false, false, true));
    EXPECT_EQ(clicks.count, 1u);
    Mouse(150, 120, Left(true, true, false));
    Mouse(400, 400, Left(true, false, false));
    Mouse(150, 121, Left(true, false, false));
    Mouse(150, 122, Left(false, false, true));
    EXPECT_EQ(clicks.count, 1u);
    // Another window's capture keeps the button out.
    qCUIWindow* other = desktop->AddWindow();
    // While the capture is held, a full press and release over the button must not add a click. It
    // is released afterwards so that the rest of the test runs without it.
    other->SetCapture();
    Mouse(150, 120, Left(true, true, false));
    Mouse(150, 121, Left(false, false, true));
    EXPECT_EQ(clicks.count, 1u);
    other->ReleaseCapture();
    // Directional activation clicks at the centre.
    button->ClickAtCentre();
    // Half of the 100 by 40 size, which shows that the position does not come from the last mouse
    // event.
    EXPECT_EQ(clicks.at.m_iX, 50);
    EXPECT_EQ(clicks.at.m_iY, 20);
    button->m_uFlags2 |= qCUIWindow::Flag2_Navigable;
    button->SetFocus();
    // A zero direction with the last argument true activates the focused window instead of moving
    // on. It is the third click: one by mouse, one by ClickAtCentre, one here.
    EXPECT_TRUE(qCUIWindow::NavigateFocus(desktop, {0, 0}, true));
    EXPECT_EQ(clicks.count, 3u);
}

TEST_F(ControlsFixture, PictureButtonHighlightOnFocusTakesFocusOnMoves)
{
    auto* button = new qCUIPictureButton();
    desktop->AddChild(button);
    button->SetSize(100, 40);
    button->m_bHighlightOnFocus = true;
    qCUIWindow* elsewhere = desktop->AddWindow();
    // Placed at 300, 300 so that it cannot cover the button at the cursor's position.
    elsewhere->SetPosition(300, 300);
    Mouse(10, 10);
    EXPECT_TRUE(button->IsHighlighted());
    elsewhere->SetFocus();
    // Same point as before, so this is not a move and the button must not take the focus back. One
    // pixel further, at 11, it does.
    Mouse(10, 10);
    EXPECT_FALSE(button->IsHighlighted());
    Mouse(11, 10);
    EXPECT_TRUE(button->IsHighlighted());
}

TEST_F(ControlsFixture, SplitterBarDragsAndCollapses)
{
    auto* splitter = new qCUISplitterWindow();
    desktop->AddChild(splitter);
    splitter->SetSize(600, 400);
    qCUIWindow* first = splitter->m_pFirst;
    qCUIWindow* second = splitter->m_pSecond;
    // The first pane starts 200 wide and the bar takes 4 pixels, so the second pane begins at 204
    // and gets the remaining 396.
    EXPECT_EQ(first->m_iWidth, 200);
    EXPECT_EQ(second->m_iX, 204);
    EXPECT_EQ(second->m_iWidth, 600 - 204);
    EXPECT_EQ(second->m_iHeight, 400);
    // Drag the bar from x 202 to 252, then far past the left edge: no clamp, the second pane
    // follows the first one's negative width.
    Mouse(202, 50, Left(true, true, false));
    // The splitter holds the capture for the whole drag, which is how it still gets moves far
    // outside its own area. The release gives it up.
    EXPECT_EQ(manager.GetCapture(), splitter);
    // The press at 202 landed 2 pixels into the bar, and that offset is kept: 252 - 2 = 250.
    Mouse(252, 50, Left(true, false, false));
    EXPECT_EQ(first->m_iWidth, 250);
    EXPECT_EQ(second->m_iX, 254);
    Mouse(-100, 50, Left(true, false, false));
    // -100 - 2 = -102 for the first pane, the second begins 4 further at -98, and its width is 600
    // + 98 = 698.
    EXPECT_EQ(first->m_iWidth, -102);
    EXPECT_EQ(second->m_iX, -98);
    EXPECT_EQ(second->m_iWidth, 698);
    Mouse(-100, 50, Left(false, false, true));
    EXPECT_EQ(manager.GetCapture(), nullptr);
    // A pane below 1 pixel restores the remembered 200; double clicks on the bar toggle too.
    splitter->ToggleCollapse();
    EXPECT_EQ(first->m_iWidth, 200);
    // The bar covers x 200 to 203 now, so 202 hits it.
    Mouse(202, 50, Left(false, false, false, true));
    EXPECT_EQ(first->m_iWidth, 0);
    EXPECT_TRUE(splitter->IsCollapsed());
    // With the first pane at 0 the bar has moved to x 0 to 3, so the second double click has to
    // aim at 2.
    Mouse(2, 50, Left(false, false, false, true));
    EXPECT_EQ(first->m_iWidth, 200);
    // Stacked, second pane sized.
    splitter->SetMode(2);
    EXPECT_EQ(second->m_iWidth, 600);
    // In this mode the first pane takes what the second pane and the 4 pixel bar leave of the 400
    // high splitter.
    EXPECT_EQ(first->m_iHeight, 400 - second->m_iHeight - 4);
    // The reset: side by side again, the first pane 200 wide (its layouter asks less).
    first->SetWidth(30);
    // The width of 30 is set just before so that the return to 200 can only come from the reset.
    splitter->Reset();
    EXPECT_EQ(splitter->m_uMode, 0u);
    EXPECT_EQ(first->m_iWidth, 200);
    EXPECT_EQ(second->m_iX, 204);
    EXPECT_EQ(second->m_iWidth, 396);
    EXPECT_EQ(second->m_iHeight, 400);
}

// The splitter's bar and the sizeable window's grip are filled with "Background Borders".
TEST_F(ControlsFixture, BarAndGripAreFilledWithTheBordersColour)
{
    // The scheme colours are read after Init, and the name check stops the test early if index 1
    // is no longer the borders colour.
    manager.Init();
    ASSERT_STREQ(GetSchemeColorName(1), "Background Borders");
    const qCColor borders = GetSchemeColor(1);
    // Renders the whole desktop and appends each fill whose colour matches exactly in all four
    // channels. It only appends, so callers clear the list before using it again.
    const auto bordersFills = [&](std::vector<qSUIRect>& rects) {
        DrawRecorder drawer;
        desktop->RenderRootWith(drawer, nullptr);
        for (const DrawRecorder::Fill& fill : drawer.fills)
            if (fill.colour.m_fR == borders.m_fR && fill.colour.m_fG == borders.m_fG &&
                fill.colour.m_fB == borders.m_fB && fill.colour.m_fA == borders.m_fA)
                rects.push_back(fill.rect);
    };
    auto* splitter = new qCUISplitterWindow();
    desktop->AddChild(splitter);
    splitter->SetPosition(10, 20);
    splitter->SetSize(600, 400);
    std::vector<qSUIRect> rects;
    bordersFills(rects);
    // Fatal on a mismatch, because the checks below index the first rectangle.
    ASSERT_EQ(rects.size(), 1u);
    // Splitter x plus the first pane's width: 10 + 200 = 210.
    EXPECT_EQ(rects[0].m_iX, 210);
    EXPECT_EQ(rects[0].m_iY, 20);
    EXPECT_EQ(rects[0].m_iWidth, 4);
    EXPECT_EQ(rects[0].m_iHeight, 400);
    splitter->SetMode(3);
    rects.clear();
    bordersFills(rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].m_iX, 10);
    EXPECT_EQ(rects[0].m_iY, 20 + splitter->m_pFirst->m_iHeight);
    EXPECT_EQ(rects[0].m_iWidth, 600);
    EXPECT_EQ(rects[0].m_iHeight, 4);
    // The splitter has to be gone before the sizeable window is tested, or its bar would be
    // counted as a second borders fill. Closing only queues it; the update carries out the
    // deletion.
    splitter->CloseAndQueueDelete();
    manager.Update(0.0f);

    auto* window = new qCUISizeableWindow();
    desktop->AddChild(window);
    window->SetPosition(300, 100);
    window->SetSize(200, 150);
    // The window covers x 300 to 500 and y 100 to 250, so the right grip begins at 500 - 4 = 496
    // and the bottom one at 250 - 4 = 246.
    const struct
    {
        u32 grip;
        i32 x, y, w, h;
    } grips[] = {{qCUISizeableWindow::Grip_Left, 300, 100, 4, 150},
                 {qCUISizeableWindow::Grip_Right, 496, 100, 4, 150},
                 {qCUISizeableWindow::Grip_Top, 300, 100, 200, 4},
                 {qCUISizeableWindow::Grip_Bottom, 300, 246, 200, 4}};
    for (const auto& grip : grips)
    {
        window->SetGrip(grip.grip);
        rects.clear();
        bordersFills(rects);
        // The grip value is streamed into each check so that a failure tells which side it belongs
        // to.
        ASSERT_EQ(rects.size(), 1u) << grip.grip;
        EXPECT_EQ(rects[0].m_iX, grip.x) << grip.grip;
        EXPECT_EQ(rects[0].m_iY, grip.y) << grip.grip;
        EXPECT_EQ(rects[0].m_iWidth, grip.w) << grip.grip;
        EXPECT_EQ(rects[0].m_iHeight, grip.h) << grip.grip;
    }
}

// Anchors on both sides of an axis make the size follow the parent; one side alone does not.
TEST_F(ControlsFixture, BothAnchorsOfAnAxisClearItsAutoSize)
{
    qCUIWindow* window = desktop->AddWindow();
    window->SetFlag(qCUIWindow::Flag_AutoWidth, true);
    window->SetFlag(qCUIWindow::Flag_AutoHeight, true);
    window->SetAnchorBits(qCUIWindow::Anchor_Left | qCUIWindow::Anchor_Top);
    EXPECT_TRUE(window->HasFlag(qCUIWindow::Flag_AutoWidth));
    EXPECT_TRUE(window->HasFlag(qCUIWindow::Flag_AutoHeight));
    // Left is 4 and Top is 1. Each call replaces the earlier bits rather than adding to them,
    // which is why the last check finds 3, Top and Bottom, and nothing left over.
    EXPECT_EQ(window->m_uAnchor, 5u);
    window->SetAnchorBits(qCUIWindow::Anchor_Left | qCUIWindow::Anchor_Right);
    EXPECT_FALSE(window->HasFlag(qCUIWindow::Flag_AutoWidth));
    EXPECT_TRUE(window->HasFlag(qCUIWindow::Flag_AutoHeight));
    window->SetAnchorBits(qCUIWindow::Anchor_Top | qCUIWindow::Anchor_Bottom);
    EXPECT_FALSE(window->HasFlag(qCUIWindow::Flag_AutoHeight));
    EXPECT_EQ(window->m_uAnchor, 3u);
}

TEST_F(ControlsFixture, SizeableGripKeepsTheOppositeEdgeAndAMinimum)
{
    auto* window = new qCUISizeableWindow();
    desktop->AddChild(window);
    window->SetPosition(300, 100);
    window->SetSize(200, 200);
    window->SetGrip(qCUISizeableWindow::Grip_Left);
    // The grip's 4 pixels are taken from the margin on its own side, so the client area starts to
    // the right of it.
    EXPECT_EQ(window->m_iMarginLeft, 4);
    EXPECT_EQ(window->m_iMarginRight, 0);
    // Client x of the grip: 302 - 300 - 4 = -2.
    Mouse(302, 150, Left(true, true, false));
    Mouse(352, 150, Left(true, false, false));
    // The cursor moved by 50, so the left edge goes from 300 to 350 and the width from 200 to 150,
    // leaving the right edge at 500.
    EXPECT_EQ(window->m_iX, 350);
    EXPECT_EQ(window->m_iWidth, 150);
    Mouse(900, 150, Left(true, false, false));
    // Dragging past the right edge stops at 4 pixels, the thickness of the grip, so x ends at 496
    // and the grip can still be grabbed.
    EXPECT_EQ(window->m_iWidth, 4);
    EXPECT_EQ(window->m_iX + window->m_iWidth, 500);
    Mouse(900, 150, Left(false, false, true));
    // Expanding a collapsed window gives at least 25 pixels and keeps the right edge.
    window->ToggleCollapse();
    EXPECT_EQ(window->m_iWidth, 25);
    EXPECT_EQ(window->m_iX + window->m_iWidth, 500);
    window->SetWidth(120);
    window->ToggleCollapse();
    // Collapsing goes down to the grip's width and remembers the 120, which the next toggle
    // restores.
    EXPECT_EQ(window->m_iWidth, 4);
    window->ToggleCollapse();
    EXPECT_EQ(window->m_iWidth, 120);
}

TEST_F(ControlsFixture, SizeableDocksToItsParentsSides)
{
    auto* window = new qCUISizeableWindow();
    desktop->AddChild(window);
    // Side 1 is the right one: 150 wide, starting 20 below the top, so the height is 600 - 20 =
    // 580. The grip goes on the left, the edge that faces the parent's free space.
    window->Dock(1, 150, 20);
    EXPECT_EQ(window->m_iX, 800 - 150);
    EXPECT_EQ(window->m_iY, 20);
    EXPECT_EQ(window->m_iHeight, 580);
    EXPECT_EQ(window->m_uGrip, qCUISizeableWindow::Grip_Left);
    // 11 is Top (1), Bottom (2) and 8, without the 4 of Left, so the window follows the parent's
    // height but not its left edge.
    EXPECT_EQ(window->m_uAnchor, 11u);
    // Docking again replaces the earlier placement: side 2 is the top, with the full 800 width and
    // the grip on the bottom edge.
    window->Dock(2, 50, 0);
    EXPECT_EQ(window->m_iY, 0);
    EXPECT_EQ(window->m_iWidth, 800);
    EXPECT_EQ(window->m_uGrip, qCUISizeableWindow::Grip_Bottom);
    EXPECT_EQ(window->m_iMarginBottom, 4);
}

TEST_F(ControlsFixture, HighlightFadesAndLeavesItself)
{
    qCUIWindow* target = desktop->AddWindow();
    target->SetPosition(40, 30);
    target->SetSize(100, 60);
    qCUIHighlightWindow* flash = desktop->Highlight(*target, std::numeric_limits<f32>::max());
    // The flash is inset by 5 pixels on each side: 40 + 5 = 45 and 100 - 10 = 90.
    EXPECT_EQ(flash->m_iX, 45);
    EXPECT_EQ(flash->m_iWidth, 90);
    EXPECT_FALSE(flash->IsMouseTarget());
    EXPECT_FLOAT_EQ(flash->GetFlashAlpha(), 0.6f);
    manager.Update(0.1f);
    // Half of the 0.6 is gone after 0.1, so the largest float is not used as a duration; the
    // numbers fit a linear fade over 0.2.
    EXPECT_NEAR(flash->GetFlashAlpha(), 0.3f, 1e-5f);
    target->BringToFront();
    manager.Update(0.05f);
    // The target was raised above the flash, and the update has to put the flash back on top.
    EXPECT_EQ(desktop->GetLastChild(), flash);
    manager.Update(0.1f);
    // 0.25 has passed in total, beyond the 0.2. The flash is only queued at this point and leaves
    // the tree in the next update, after which the target is the one child left.
    EXPECT_TRUE(manager.IsQueuedForDeletion(flash));
    manager.Update(0.0f);
    EXPECT_EQ(desktop->GetChildCount(), 1u);
}

// The two other placements: a rectangle relative to a window's client area, and a position and
// size inside a parent.
TEST_F(ControlsFixture, HighlightsOverARectangleOrInsideAParent)
{
    qCUIWindow* target = desktop->AddWindow();
    target->SetPosition(40, 30);
    target->SetSize(100, 60);
    qCUIHighlightWindow* over = qCUIHighlightWindow::OverRect(desktop, *target, {10, 20, 30, 15}, 1.0f);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->GetParent(), desktop);
    // The flash is a child of the desktop, so the rectangle has to be shifted by the target's
    // position and margins. At, further down, makes it a child of the target and uses the position
    // as given.
    EXPECT_EQ(over->m_iX, 40 + target->m_iMarginLeft + 10);
    EXPECT_EQ(over->m_iY, 30 + target->m_iMarginTop + 20);
    EXPECT_EQ(over->m_iWidth, 30);
    EXPECT_EQ(over->m_iHeight, 15);
    EXPECT_FLOAT_EQ(over->m_fTotal, 1.0f);
    qCUIHighlightWindow* inside = qCUIHighlightWindow::At(target, {5, 6, 7, 8}, 0.5f);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->GetParent(), target);
    EXPECT_EQ(inside->m_iX, 5);
    EXPECT_EQ(inside->m_iY, 6);
    EXPECT_EQ(inside->m_iWidth, 7);
    EXPECT_EQ(inside->m_iHeight, 8);
    EXPECT_FLOAT_EQ(inside->GetFlashAlpha(), 0.6f);
    EXPECT_FALSE(inside->IsMouseTarget());
}

// The flash is drawn alone: its colour at the flash alpha (not scaled by the colour's own), over
// its rectangle cut to the clip, and none of its children.
TEST_F(ControlsFixture, HighlightFillsItsClippedRectangleAtTheFlashAlphaOnly)
{
    manager.Init();
    qCUIHighlightWindow* flash = qCUIHighlightWindow::At(desktop, {790, 590, 30, 20}, 1.0f);
    ASSERT_NE(flash, nullptr);
    flash->m_cColour = qCColor(1.0f, 0.0f, 0.0f, 0.5f);
    // As large as the flash itself, so if children were drawn, a second fill would start at the
    // same corner and the count at the end would be 2.
    flash->AddWindow()->SetSize(30, 20);
    DrawRecorder drawer;
    desktop->RenderRootWith(drawer, nullptr);
    std::vector<DrawRecorder::Fill> red;
    for (const DrawRecorder::Fill& fill : drawer.fills)
        if (fill.colour.m_fR == 1.0f && fill.colour.m_fG == 0.0f && fill.colour.m_fB == 0.0f)
            red.push_back(fill);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_EQ(red[0].rect.m_iX, 790);
    EXPECT_EQ(red[0].rect.m_iY, 590);
    // The flash would reach x 820 and y 610; cut to the 800 by 600 desktop, 10 by 10 pixels
    // remain.
    EXPECT_EQ(red[0].rect.m_iWidth, 10);
    EXPECT_EQ(red[0].rect.m_iHeight, 10);
    // The colour's own alpha of 0.5 is ignored; multiplied in, it would give 0.3.
    EXPECT_FLOAT_EQ(red[0].colour.m_fA, 0.6f);
    // The only drawing inside the flash is its own: its child is not drawn.
    u32 inside = 0;
    for (const DrawRecorder::Fill& fill : drawer.fills)
        inside += fill.rect.m_iX >= 790 && fill.rect.m_iY >= 590 ? 1u : 0u;
    EXPECT_EQ(inside, 1u);
}

TEST_F(ControlsFixture, RandomHighlightLastsTheBasePlusAShareOfTheExtra)
{
    auto* flash = new qCUIHighlightWindow();
    desktop->AddChild(flash);
    flash->m_fBase = 1.0f;
    flash->m_fExtra = 2.0f;
    // The engine's generator from seed 7: its first draw picks the share of the extra time.
    qSRand(7);
    const f32 share = qRandFraction1000();
    // Seeding again replays the same first draw, so StartRandom gets the share already read above.
    // With a share of 0.25, the total would be 0.25 * 2 + 1 = 1.5.
    qSRand(7);
    flash->StartRandom();
    EXPECT_FLOAT_EQ(flash->m_fTotal, share * 2.0f + 1.0f);
    EXPECT_EQ(flash->m_fRemaining, flash->m_fTotal);
    EXPECT_FLOAT_EQ(flash->GetFlashAlpha(), 0.6f);
    EXPECT_FALSE(flash->IsMouseTarget());
    // The generator is global, so it is put on a fixed seed again for whatever runs next.
    qSRand(1);
}

TEST_F(ControlsFixture, EngineButtonBitsBecomePressesAndReleases)
{
    auto* button = new qCUIPictureButton();
    desktop->AddChild(button);
    button->SetSize(50, 50);
    Clicks clicks;
    button->m_dClick = decltype(button->m_dClick)::FromMember<&Clicks::On>(&clicks);
    manager.SendCursor(desktop, 10, 10, 1);
    // The bit was already set in the call before, so this one means held, not a new press.
    // Clearing it in the next call is what makes the release and the click.
    manager.SendCursor(desktop, 11, 10, 1);
    EXPECT_EQ(clicks.count, 0u);
    manager.SendCursor(desktop, 11, 10, 0);
    EXPECT_EQ(clicks.count, 1u);
    // The last two calls were both at x 11, hence no delta. The next goes to 21, which gives 10.
    EXPECT_FLOAT_EQ(desktop->m_fMouseDeltaX, 0.0f);
    manager.SendCursor(desktop, 21, 15, 0);
    EXPECT_FLOAT_EQ(desktop->m_fMouseDeltaX, 10.0f);
    EXPECT_FLOAT_EQ(desktop->m_fMouseRatioX, 21.0f / 800.0f);
}

TEST_F(ControlsFixture, SearchesByKindAndVisits)
{
    qCUIWindow* panel = desktop->AddWindow();
    panel->SetName("Panel");
    auto* button = new qCUIPictureButton();
    qCUIWindow* inner = panel->AddWindow();
    inner->AddChild(button);
    button->SetName("Go");
    button->m_uUserValue = 7;
    const qIMetaClass* buttonClass = button->GetMetaClass();
    ASSERT_NE(buttonClass, nullptr);
    EXPECT_EQ(desktop->FindDescendantOfKind(buttonClass), button);
    EXPECT_EQ(desktop->FindDescendantOfKind("Go", buttonClass), button);
    // The button is a grandchild of the panel, and FindChildOfKind looks at direct children only,
    // unlike the descendant search above.
    EXPECT_EQ(panel->FindChildOfKind(buttonClass), nullptr);
    EXPECT_EQ(inner->FindChild("Go", 7, buttonClass), button);
    // Name, user value and kind all have to match; a wrong user value alone is enough to miss.
    EXPECT_EQ(inner->FindChild("Go", 8, buttonClass), nullptr);
    EXPECT_EQ(button->FindAncestorOfKind(desktop->GetMetaClass()), desktop);
    // FindCommandButton takes only the user value, so the button gets the name CmdBtn first.
    button->SetName("CmdBtn");
    EXPECT_EQ(inner->FindCommandButton(7), button);
    // Skipping the panel's subtree never reaches the button; stopping returns 1.
    u32 seen = 0;
    // The visitor's result steers the walk: 0 goes on, 1 skips the window's subtree, 2 stops. The
    // walk itself returns 0 when it ran to its end and 1 when it was stopped.
    EXPECT_EQ(desktop->VisitDescendants([&](qCUIWindow* w) -> u32 {
        ++seen;
        return w == panel ? 1u : 0u;
    }), 0u);
    EXPECT_EQ(desktop->VisitDescendants([&](qCUIWindow* w) -> u32 { return w == button ? 2u : 0u; }), 1u);
}

TEST_F(ControlsFixture, PlacementHelpersKeepWindowsInTheirParent)
{
    qCUIWindow* parent = desktop->AddWindow();
    parent->SetSize(400, 300);
    qCUIWindow* w = parent->AddWindow();
    w->SetSize(100, 50);
    // The span ends at 250: the window goes after it when the parent has room.
    w->SetPosition(200, 10);
    w->KeepInParentHorizontally(150, 100);
    EXPECT_EQ(w->m_iX, 300);
    w->FitAspect(2.0f);
    // The client area is 390 by 290. At an aspect of 2 the full width needs a height of 195, which
    // fits, and the rest is split evenly above and below.
    EXPECT_EQ(w->m_iWidth, 390);
    EXPECT_EQ(w->m_iHeight, 195);
    EXPECT_EQ(w->m_iY, (290 - 195) / 2);
    // Narrower than 390 / 290: the full height, the width truncated (389.18), even though the full
    // width's height (290.6) would truncate to the client height.
    w->FitAspect(1.342f);
    EXPECT_EQ(w->m_iWidth, 389);
    EXPECT_EQ(w->m_iHeight, 290);
    // Back to 390 by 195, because the bounds below are worked out from that width.
    w->FitAspect(2.0f);
    qCUIWindow* child = w->AddWindow();
    child->SetPosition(380, -20);
    child->SetSize(30, 30);
    const qSUIRect bounds = w->GetBoundsWithChildren();
    EXPECT_EQ(bounds.m_iX, 0);
    EXPECT_EQ(bounds.m_iY, w->m_iY - 20);
    // The child reaches 380 + 30 = 410, beyond the window's own 390, and its y of -20 moves the
    // top of the bounds up by 20.
    EXPECT_EQ(bounds.m_iWidth, 410);
}
