#include "ui/toolkit/UIScrollPanel.h"
#include "ui/toolkit/UiDrawTestSupport.h"

#include <gtest/gtest.h>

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
