/*
 * Drives window updaters through hand-picked manager.Update time steps and compares the window's
 * geometry with interpolated numbers. The tests also follow an updater through three places that
 * must agree: its own attached state, the window's m_pUpdaters chain and the root desktop's
 * m_vUpdates list of Tick delegates. AddUpdater enters it there, and reaching the end,
 * RemoveUpdater, destruction or the window's closing takes it out. An updater's first tick only
 * starts it, so elapsed time counts from the second.
 */
#include "app/Scheduler.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIWindowUpdater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The expected numbers in the tests are worked out from this start rectangle, position 10, 20 and
// size 100 x 50, so changing it breaks them.
struct UpdaterFixture : ::testing::Test
{
    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;
    qCUIWindow* window = nullptr;

    void SetUp() override
    {
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(800, 600);
        window = desktop->AddWindow();
        window->SetPosition(10, 20);
        window->SetSize(100, 50);
    }

    // Builds the same delegate, base-class Tick bound to this object, and looks it up. It searches
    // only the fixture's first desktop, so an updater under another root gives false.
    bool Listed(qIUIWindowUpdater* updater) const
    {
        return desktop->m_vUpdates.Contains(
            qCTDelegate<void(f32)>::FromMember<&qIUIWindowUpdater::Tick>(updater));
    }
};

// Counts its hooks; its step closes the window when asked.
struct ProbeUpdater : qCSizeWindowUpdater
{
    using qCSizeWindowUpdater::qCSizeWindowUpdater;
    // Must be set before the updater can end, since OnFinished dereferences it. The counter has to
    // outlive the probe.
    int* finished = nullptr;
    bool closeOnStep = false;
    void OnFinished() override { ++*finished; }
    bool Step(const qSTime& time) override
    {
        if (closeOnStep)
        {
            // Returns straight after asking for the close, so the base step does not run on a
            // window that is going away.
            GetWindow()->CloseAndQueueDelete();
            return false;
        }
        return qCSizeWindowUpdater::Step(time);
    }
};
} // namespace

TEST(UIWindowUpdater, EasingCurvesAtTheirMidpoint)
{
    struct Case
    {
        i32 easing;
        f32 expected;
    };
    // At u = 0.5, easing 1 gives 1 - cos(pi/4) and easing 2 gives sin(pi/4). The value -7 shows
    // that a number outside 0 to 3 still yields a curve running from 0 to 1.
    for (const Case& c : {Case{0, 0.5f}, Case{1, 0.29289323f}, Case{2, 0.70710677f}, Case{3, 0.5f}, Case{-7, 0.5f}})
    {
        EXPECT_NEAR(UIUpdaterEasing(c.easing, 0.5f), c.expected, 1e-6f) << c.easing;
        EXPECT_NEAR(UIUpdaterEasing(c.easing, 0.0f), 0.0f, 1e-6f) << c.easing;
        EXPECT_NEAR(UIUpdaterEasing(c.easing, 1.0f), 1.0f, 1e-6f) << c.easing;
    }
}

TEST_F(UpdaterFixture, SizeAnimatesFromTheWindowAndHandsBackToContentSizing)
{
    qCSizeWindowUpdater updater;
    updater.m_fDuration = 1.0f;
    updater.m_aTarget[0] = 200.0f;
    updater.m_aTarget[1] = 150.0f;
    ASSERT_TRUE(window->AddUpdater(&updater));
    EXPECT_TRUE(Listed(&updater));
    // The first tick starts and steps at u = 0: the start size.
    manager.Update(0.25f);
    EXPECT_TRUE(updater.IsStarted());
    EXPECT_EQ(window->m_iWidth, 100);
    EXPECT_EQ(window->m_iHeight, 50);
    // u = 0.5 / 1.0, so the width is 100 + (200 - 100) * 0.5 = 150 and the height 50 + (150 - 50)
    // * 0.5 = 100. Had the first 0.25 counted, u would be 0.75 and the width 175.
    manager.Update(0.5f);
    EXPECT_EQ(window->m_iWidth, 150);
    EXPECT_EQ(window->m_iHeight, 100);
    EXPECT_FALSE(window->HasFlag(qCUIWindow::Flag_AutoWidth));
    // At the end the target is recorded, not applied; the window sizes by its content again.
    manager.Update(0.5f);
    EXPECT_FALSE(updater.IsAttached());
    EXPECT_FALSE(updater.IsLinked());
    EXPECT_FALSE(Listed(&updater));
    EXPECT_EQ(window->m_pUpdaters, nullptr);
    EXPECT_FLOAT_EQ(updater.m_aCurrent[0], 200.0f);
    EXPECT_TRUE(window->HasFlag(qCUIWindow::Flag_AutoWidth));
    EXPECT_TRUE(window->HasFlag(qCUIWindow::Flag_AutoHeight));
}

TEST_F(UpdaterFixture, DurationsThatAreNotPositiveEndOnTheFirstStep)
{
    for (f32 duration : {0.0f, -1.0f, std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity()})
    {
        qCSizeWindowUpdater updater;
        updater.m_fDuration = duration;
        // Both targets lie outside the i32 range of about 2.1e9 in size, where a plain float to
        // integer conversion is undefined in C++.
        updater.m_aTarget[0] = 3.0e9f;
        updater.m_aTarget[1] = -3.0e9f;
        ASSERT_TRUE(window->AddUpdater(&updater));
        manager.Update(0.1f);
        // An endless one holds the start size; the others end at once.
        EXPECT_EQ(updater.IsAttached(), std::isinf(duration)) << duration;
        // Only the infinite case is still attached here; for the others this passes an updater
        // that has already left, which must do no harm.
        window->RemoveUpdater(&updater);
        EXPECT_FALSE(Listed(&updater));
    }
}

TEST_F(UpdaterFixture, PositionSizeMovesPositionAndMinimumWidthOnly)
{
    qCPositionSizeWindowUpdater updater(false);
    updater.m_fDuration = 2.0f;
    updater.m_aTarget[0] = 110.0f;
    updater.m_aTarget[1] = 220.0f;
    updater.m_aTarget[2] = 300.0f;
    updater.m_aTarget[3] = 400.0f;
    ASSERT_TRUE(window->AddUpdater(&updater));
    manager.Update(0.0f);
    // Half of the 2 second duration: x = 10 + 100 * 0.5 = 60, y = 20 + 200 * 0.5 = 120, minimum
    // width = 100 + 200 * 0.5 = 200.
    manager.Update(1.0f);
    EXPECT_EQ(window->m_iX, 60);
    EXPECT_EQ(window->m_iY, 120);
    EXPECT_EQ(window->m_rPrevRect.m_iX, 60);
    EXPECT_EQ(window->m_rPrevRect.m_iY, 120);
    EXPECT_EQ(window->m_iMinWidth, 200);
    // The height is interpolated too, 50 + 350 * 0.5 = 225, but stays in m_aCurrent; the window's
    // minimum height remains 0.
    EXPECT_FLOAT_EQ(updater.m_aCurrent[3], 225.0f);
    EXPECT_EQ(window->m_iMinHeight, 0);
    window->RemoveUpdater(&updater);
}

TEST_F(UpdaterFixture, ChainsOwnershipAndTeardown)
{
    int finished = 0;
    // This window is under no desktop, so there is no root list to tick from and AddUpdater
    // refuses.
    qCUIWindow loose;
    ProbeUpdater refused;
    refused.finished = &finished;
    EXPECT_FALSE(loose.AddUpdater(&refused));

    // Two on one window both tick; the first detached leaves the second linked.
    ProbeUpdater first, second;
    first.finished = second.finished = &finished;
    ASSERT_TRUE(window->AddUpdater(&first));
    ASSERT_TRUE(window->AddUpdater(&second));
    EXPECT_FALSE(window->AddUpdater(&first));
    manager.Update(0.1f);
    EXPECT_TRUE(first.IsStarted() && second.IsStarted());
    window->RemoveUpdater(&first);
    EXPECT_EQ(window->m_pUpdaters, &second);
    EXPECT_EQ(second.GetNext(), nullptr);
    EXPECT_TRUE(Listed(&second));

    // A self-owned one frees itself at its end (the sanitizer sees a leak otherwise).
    auto* owned = new ProbeUpdater(true);
    owned->finished = &finished;
    owned->m_fDuration = 0.0f;
    ASSERT_TRUE(window->AddUpdater(owned));
    manager.Update(0.1f);
    // Exactly 1 also shows that taking first off by RemoveUpdater did not call its OnFinished;
    // only running to the end did.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(window->m_pUpdaters, &second);

    // Destroyed while attached: it leaves the window and the root's list.
    {
        ProbeUpdater scoped;
        scoped.finished = &finished;
        window->AddUpdater(&scoped);
    }
    EXPECT_EQ(window->m_pUpdaters, &second);
    EXPECT_EQ(desktop->m_vUpdates.GetCount(), 1u);

    // A self-owned step that closes its window is freed after the step, and the window's other
    // updater is detached too.
    auto* closer = new ProbeUpdater(true);
    closer->finished = &finished;
    closer->closeOnStep = true;
    window->AddUpdater(closer);
    manager.Update(0.1f);
    // The window may be gone by now, so the checks read second and the desktop instead.
    EXPECT_FALSE(second.IsAttached());
    EXPECT_TRUE(desktop->m_vUpdates.IsEmpty());
    // A further update after the close must not reach the freed updater or second.
    manager.Update(0.1f);
}

TEST_F(UpdaterFixture, UpdatersFollowTheirWindowToAnotherRootAndDieWithIt)
{
    qCUIDesktop* other = manager.CreateDesktop(nullptr, "Other");
    qCSizeWindowUpdater updater;
    ASSERT_TRUE(window->AddUpdater(&updater));
    // Leaving the first root keeps the updater on the window, and joining the second registers its
    // Tick there without another AddUpdater.
    desktop->RemoveChild(window);
    other->AddChild(window);
    EXPECT_FALSE(Listed(&updater));
    EXPECT_TRUE(other->m_vUpdates.Contains(qCTDelegate<void(f32)>::FromMember<&qIUIWindowUpdater::Tick>(&updater)));
    // The updater is a local that outlives its window, so the window has to let go of it when
    // deleted.
    window->CloseAndDelete();
    EXPECT_FALSE(updater.IsAttached());
    EXPECT_TRUE(other->m_vUpdates.IsEmpty());
}
