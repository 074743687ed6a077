/*
 * Runs window animations on hand-fed time steps and reads the outcome from one window's transform,
 * animation clock and membership in the update list. The fixture registers a slide by name; one
 * test plays it directly, once and then looping, the other ties it to the window's fade. Animation
 * and fade share one joined state, so the window leaves the updates when neither is running.
 */
#include "ui/elements/ElementAnim.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

namespace
{
struct WindowAnimFixture : ::testing::Test
{
    // Windows do not own their animations: it outlives them.
    qC2dElementAnim slide;
    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;
    qCUIWindow* window = nullptr;
    void SetUp() override
    {
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(400, 300);
        manager.Init();
        window = desktop->AddWindow();
        window->SetPosition(10, 20);
        window->SetSize(40, 30);
        // One second from 100 pixels left to the window's own place.
        // (-100 pixels is 2.5 widths of the 40-pixel window.)
        slide.m_fDuration = 1.0f;
        slide.m_bOffsetUsesRamp = false;
        slide.m_oOffsetEase.m_oX = qCFloatEaseCurve(qSEase::Linear, -2.5f, 0.0f);
        slide.m_sName = "Slide";
        qC2dElementAnimMgr::Get().AddAnim(&slide);
    }
    // Takes the fixture's own object out of the shared registry while it is still alive; left
    // there, a lookup in a later test could reach a destroyed animation.
    void TearDown() override { qC2dElementAnimMgr::Get().RemoveAnim(&slide); }
};
} // namespace

TEST_F(WindowAnimFixture, AnimationsPlayByNameOnceOrLoopingAndLeaveTheUpdatesWhenDone)
{
    EXPECT_FALSE(window->PlayAnimByName(qCTString<>(), false));
    EXPECT_FALSE(window->PlayAnimByName("Unknown", false));
    EXPECT_EQ(window->m_pAnim, nullptr) << "nothing changes";
    EXPECT_FALSE(window->IsFadeUpdateJoined());

    ASSERT_TRUE(window->PlayAnimByName("Slide", false));
    EXPECT_TRUE(window->IsFadeUpdateJoined());
    EXPECT_FLOAT_EQ(window->m_fAnimDuration, 1.0f);
    manager.Update(0.25f);
    // At 0.25 of 1 s the linear ease gives -2.5 + 0.25 * 2.5 = -1.875 widths, times 40 pixels =
    // -75.
    EXPECT_FLOAT_EQ(window->m_aTransform[4], -75.0f);
    manager.Update(1.0f);
    EXPECT_FLOAT_EQ(window->m_aTransform[4], 0.0f) << "held at the end";
    EXPECT_EQ(window->m_pAnim, nullptr) << "a single play stops at its end";
    EXPECT_FALSE(window->IsFadeUpdateJoined());

    window->PlayAnim(&slide, true);
    manager.Update(0.75f);
    manager.Update(0.5f);
    // 0.75 + 0.5 = 1.25 s, less one loop of 1 s, leaves 0.25 s and so the same -75 pixels as
    // above.
    EXPECT_NEAR(window->m_fAnimTime, 0.25f, 1e-5f) << "a loop wraps";
    EXPECT_NEAR(window->m_aTransform[4], -75.0f, 1e-3f);
    // A frame of 2.5 s, longer than the 1 s loop, lands inside it (0.75), not past its end.
    manager.Update(2.5f);
    EXPECT_NEAR(window->m_fAnimTime, 0.75f, 1e-5f);
    EXPECT_TRUE(window->IsFadeUpdateJoined());
    window->StopAnim();
    EXPECT_FALSE(window->IsFadeUpdateJoined());
}

TEST_F(WindowAnimFixture, TheShowAnimationFollowsTheFadeAndAFadeEndsWhileAnAnimationRuns)
{
    window->m_fFadeTime = 1.0f;
    window->m_pShowAnim = &slide;
    window->HideNow();
    EXPECT_FLOAT_EQ(window->m_aTransform[4], -100.0f) << "hidden: the start";
    window->Show(true);
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(window->GetAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(window->m_aTransform[4], -50.0f);
    window->PlayAnim(&slide, true);
    // 0.5 + 0.6 = 1.1 s passes the 1 s fade, so the alpha stops at 1 while the looping animation
    // keeps the entry.
    manager.Update(0.6f);
    EXPECT_FALSE(window->IsFading());
    EXPECT_FLOAT_EQ(window->GetAlpha(), 1.0f);
    EXPECT_TRUE(window->IsFadeUpdateJoined()) << "the animation keeps the window updating";
    window->StopAnim();
    EXPECT_FALSE(window->IsFadeUpdateJoined());
}
