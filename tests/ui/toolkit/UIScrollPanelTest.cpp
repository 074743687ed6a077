#include "kernel/color/ColorConvert.h"
#include "ui/toolkit/UIScrollPanel.h"
#include "ui/toolkit/UiDrawTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct ScrollFixture : UiFontFixture
{
    qCUIScrollPanel* panel = nullptr;
    // A vertical panel 100 x 200 (bar 10) over a content of 800.
    void MakePanel(f32 speed)
    {
        panel = new qCUIScrollPanel();
        desktop->AddChild(panel);
        panel->SetPosition(0, 0);
        panel->SetSize(100, 200);
        panel->Setup(true, speed, false, false);
        panel->m_pContent->SetSize(90, 800);
        panel->UpdateBar();
    }
    u32 changes = 0;
    static qCUIWindow* CountChange(ScrollFixture* self, const qSUIChangeEvent& event)
    {
        ++self->changes;
        return event.m_pSender;
    }
    void Wheel(i32 step)
    {
        manager.SendCursor(desktop, 50, 50, 0, 0, step);
        manager.SendCursor(desktop, 50, 50, 0, 0, 0);
    }
};
} // namespace

TEST_F(ScrollFixture, ThePanelPlacesItsBarAndScrollsItsContentByWheelSteps)
{
    MakePanel(0.0f);
    EXPECT_EQ(panel->m_pBar->GetRect(), (qSUIRect{90, 0, 10, 200}));
    EXPECT_EQ(panel->m_pMask->GetRect(), (qSUIRect{0, 0, 90, 200}));
    EXPECT_FLOAT_EQ(panel->m_pBar->m_fVisibleFraction, 0.25f);
    // Thumb: a quarter of the track, moved along the rest by the position.
    EXPECT_EQ(panel->m_pBar->GetThumbRect(), (qSUIRect{0, 0, 10, 50}));
    panel->m_pBar->SetPosition(1.0f);
    EXPECT_EQ(panel->m_pBar->GetThumbRect(), (qSUIRect{0, 150, 10, 50}));
    panel->SetPosition(0.0f);

    Wheel(-1);
    EXPECT_FLOAT_EQ(panel->m_pBar->m_fPosition, 10.0f / 800.0f) << "a step forward at the start";
    EXPECT_EQ(panel->m_pContent->m_iY, i32(-0.75f * 800.0f * (10.0f / 800.0f)));
    Wheel(1);
    Wheel(1);
    EXPECT_FLOAT_EQ(panel->m_pBar->m_fPosition, 0.0f) << "held at the start";
    panel->SetPosition(1.0f);
    EXPECT_EQ(panel->m_pContent->m_iY, -600);
    Wheel(-1);
    EXPECT_FLOAT_EQ(panel->m_pBar->m_fPosition, 1.0f) << "held at the end";
}

TEST_F(ScrollFixture, TheThumbDragsAlongTheRestOfTheTrackAndAFullThumbDoesNot)
{
    MakePanel(0.0f);
    // The bar sits at x 90..100 of the desktop; its thumb 50 high at the top.
    manager.SendCursor(desktop, 95, 10, 0);
    manager.SendCursor(desktop, 95, 10, 1);
    manager.SendCursor(desktop, 95, 85, 1);
    EXPECT_FLOAT_EQ(panel->m_pBar->m_fPosition, 75.0f / 150.0f);
    EXPECT_EQ(panel->m_pContent->m_iY, -300);
    manager.SendCursor(desktop, 95, 400, 1);
    EXPECT_FLOAT_EQ(panel->m_pBar->m_fPosition, 1.0f) << "limited to the end";
    manager.SendCursor(desktop, 95, 400, 0);
    EXPECT_FALSE(panel->m_pBar->m_bDragging);

    // All content visible: nothing drawn and the thumb does not move.
    panel->m_pContent->SetHeight(100);
    panel->UpdateBar();
    panel->SetPosition(0.0f);
    DrawRecorder drawer;
    Draw(drawer);
    EXPECT_TRUE(drawer.pictures.empty());
    manager.SendCursor(desktop, 95, 10, 1);
    manager.SendCursor(desktop, 95, 60, 1);
    manager.SendCursor(desktop, 95, 60, 0);
    EXPECT_FLOAT_EQ(panel->m_pBar->m_fPosition, 0.0f);
}

// Only a move of the dragged thumb reports a change: pressing and letting go of the thumb does not.
TEST_F(ScrollFixture, OnlyAThumbMoveReportsAChange)
{
    MakePanel(0.0f);
    panel->m_dChange = decltype(panel->m_dChange)::FromFunction<&ScrollFixture::CountChange>(this);
    manager.SendCursor(desktop, 95, 10, 0);
    manager.SendCursor(desktop, 95, 10, 1);
    manager.SendCursor(desktop, 95, 10, 0);
    EXPECT_EQ(changes, 0u) << "a press and a release without a move";
    EXPECT_FALSE(panel->m_pBar->m_bDragging);
    manager.SendCursor(desktop, 95, 10, 1);
    manager.SendCursor(desktop, 95, 40, 1);
    EXPECT_EQ(changes, 1u);
    manager.SendCursor(desktop, 95, 40, 0);
    EXPECT_EQ(changes, 1u) << "the release after the move";
    EXPECT_FLOAT_EQ(panel->m_pBar->m_fPosition, 30.0f / 150.0f);
}

TEST_F(ScrollFixture, StretchedSkinsTurnAQuarterOnAHorizontalBar)
{
    qCTexture track, thumb;
    const i32 none[2] = {0, 0};
    const qCColor black = {0.0f, 0.0f, 0.0f, 1.0f};
    qCUIScrollBar* bar = desktop->AddScrollBar();
    bar->SetPosition(0, 0);
    bar->SetSkin(0, 0, qCTexturePtr(&track), none, none, none, none, black);
    bar->SetSkin(0, 1, qCTexturePtr(&thumb), none, none, none, none, black);
    bar->m_fVisibleFraction = 0.25f;
    bar->SetPosition(1.0f);

    // Vertical: the whole textures stretched over the track and the thumb, as they stand.
    bar->SetSize(10, 200);
    DrawRecorder upright;
    Draw(upright);
    ASSERT_EQ(upright.pictures.size(), 2u);
    EXPECT_EQ(upright.pictures[1], (qSUIRect{0, 150, 10, 50}));
    EXPECT_TRUE(upright.quads.empty());

    // Horizontal: the same artwork turned a quarter: the texture's left edge along the top.
    bar->m_bVertical = false;
    bar->SetSize(200, 10);
    DrawRecorder turned;
    Draw(turned);
    EXPECT_TRUE(turned.pictures.empty());
    ASSERT_EQ(turned.quads.size(), 2u);
    EXPECT_EQ(turned.quads[0].rect, (qSUIRect{0, 0, 200, 10}));
    EXPECT_EQ(turned.quads[1].rect, (qSUIRect{150, 0, 50, 10}));
    const f32 corners[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    for (const DrawRecorder::Quad& quad : turned.quads)
        for (u32 i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(quad.uv[i][0], corners[i][0]) << i;
            EXPECT_FLOAT_EQ(quad.uv[i][1], corners[i][1]) << i;
        }
    bar->CloseAndDelete();
}

TEST_F(ScrollFixture, ScrollIntoViewTweensTheContentAndTheBarTogether)
{
    MakePanel(1.0f); // a whole range (800) a second
    panel->ScrollIntoView(50.0f, 150.0f);
    EXPECT_FALSE(panel->m_bAnimating) << "already visible";
    panel->ScrollIntoView(500.0f, 600.0f);
    ASSERT_TRUE(panel->m_bAnimating);
    EXPECT_FLOAT_EQ(panel->m_oContentTween.m_fTarget, -400.0f);
    EXPECT_FLOAT_EQ(panel->m_oBarTween.m_fTarget, 400.0f / 600.0f);
    manager.Update(0.25f);
    EXPECT_EQ(panel->m_pContent->m_iY, -200) << "half way after a quarter second";
    EXPECT_FLOAT_EQ(panel->m_pBar->m_fPosition, 200.0f / 600.0f);
    manager.Update(1.0f);
    EXPECT_EQ(panel->m_pContent->m_iY, -400) << "no overshoot";
    EXPECT_FALSE(panel->m_bAnimating);
    EXPECT_FLOAT_EQ(panel->m_pBar->m_fPosition, 400.0f / 600.0f);

    // An empty content shows all: fraction 1, offset 0.
    panel->m_pContent->SetHeight(0);
    panel->UpdateBar();
    EXPECT_FLOAT_EQ(panel->m_pBar->m_fVisibleFraction, 1.0f);
    panel->SetPosition(0.5f);
    EXPECT_EQ(panel->m_pContent->m_iY, 0);
}

namespace
{
// A scroll window of 116 x 116 (client 100 x 100, the bar's 16 pixels beside and below) holding
// rows 20 high down to the given bottom.
struct ScrollWindowFixture : UiFontFixture
{
    qCUIScrollWindow* window = nullptr;
    void Make(i32 contentBottom)
    {
        window = new qCUIScrollWindow();
        desktop->AddChild(window);
        window->SetPosition(0, 0);
        window->SetSize(116, 116);
        for (i32 y = 0; y < contentBottom; y += 20)
        {
            qCUIWindow* row = window->AddWindow();
            row->SetPosition(0, y);
            row->SetSize(90, 20);
        }
    }
    void Wheel(i32 step)
    {
        manager.SendCursor(desktop, 50, 50, 0, 0, step);
        manager.SendCursor(desktop, 50, 50, 0, 0, 0);
    }
    // The fills right of the client area: the track and the thumb.
    std::vector<DrawRecorder::Fill> BarFills()
    {
        DrawRecorder drawer;
        Draw(drawer);
        std::vector<DrawRecorder::Fill> bar;
        for (const DrawRecorder::Fill& f : drawer.fills)
            if (f.rect.m_iX >= 100)
                bar.push_back(f);
        return bar;
    }
};
} // namespace

TEST_F(ScrollWindowFixture, ContentThatFitsDrawsNoBarAndNeverScrolls)
{
    Make(100);
    EXPECT_EQ(window->m_iMarginRight, 16);
    EXPECT_EQ(window->m_iMarginBottom, 16);
    EXPECT_TRUE(BarFills().empty());
    Wheel(-1);
    Wheel(1);
    window->ScrollToEnd();
    EXPECT_TRUE(BarFills().empty());
    EXPECT_EQ(window->m_iScrollX, 0);
    EXPECT_EQ(window->m_iScrollY, 0);
}

TEST_F(ScrollWindowFixture, TheBarShowsTheOffsetAndTheWheelStepsWithinTheContent)
{
    Make(200);
    std::vector<DrawRecorder::Fill> bar = BarFills();
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].rect, (qSUIRect{100, 0, 16, 116}));
    EXPECT_EQ(bar[0].colour, GetSchemeColor(11));
    // Content twice the client: the thumb is two thirds of the window, less 2.
    EXPECT_EQ(bar[1].rect, (qSUIRect{104, 2, 8, 75}));
    EXPECT_EQ(bar[1].colour, GetSchemeColor(12));
    // A step is the smaller of a tenth of the desktop (300) and half the window.
    Wheel(-1);
    EXPECT_EQ(window->m_iScrollY, -30);
    Wheel(1);
    Wheel(1);
    EXPECT_EQ(window->m_iScrollY, 0);
    for (int i = 0; i < 5; ++i)
        Wheel(-1);
    EXPECT_EQ(window->m_iScrollY, -100);
    bar = BarFills();
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[1].rect, (qSUIRect{104, 41, 8, 75}));
    window->ScrollToTop();
    EXPECT_EQ(window->m_iScrollY, 0);
    window->ScrollToEnd();
    EXPECT_EQ(window->m_iScrollY, -100);
}

TEST_F(ScrollWindowFixture, DraggingOverTheBarScrollsByThePointersTravel)
{
    Make(200);
    BarFills();
    manager.SendCursor(desktop, 108, 10, 0);
    manager.SendCursor(desktop, 108, 10, 1);
    EXPECT_TRUE(window->m_oScroller.m_bDragging);
    EXPECT_EQ(manager.m_pCapture, window);
    // 20 pixels down: 20 x (200 - 100) / floor(116 / 3).
    manager.SendCursor(desktop, 108, 30, 1);
    EXPECT_EQ(window->m_iScrollY, -52);
    manager.SendCursor(desktop, 108, 300, 1);
    EXPECT_EQ(window->m_iScrollY, -100);
    manager.SendCursor(desktop, 108, 300, 0);
    EXPECT_FALSE(window->m_oScroller.m_bDragging);
    EXPECT_EQ(manager.m_pCapture, nullptr);
    // A press inside the client area is the rows' and starts no drag.
    manager.SendCursor(desktop, 50, 50, 1);
    EXPECT_FALSE(window->m_oScroller.m_bDragging);
    manager.SendCursor(desktop, 50, 50, 0);
}
