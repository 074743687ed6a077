/*
 * Checks two windows that change how the tree is searched and drawn: a layout window, which can
 * let clicks pass to what lies behind it, and a deferred render window, which draws windows bound
 * to it after the tree's own pass. The fixture renders the desktop into a recorder and returns the
 * fills in draw order, so comparing lists checks both place and order. The binding tests then
 * detach, hide or close windows and look at the deferred list, the stored target and the fills
 * again.
 */
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UiDrawTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct LayoutWindowFixture : ::testing::Test
{
    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;
    void SetUp() override
    {
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(400, 300);
        manager.Init();
    }
    // The fills a render of the desktop draws.
    std::vector<qSUIRect> Fills()
    {
        DrawRecorder drawer;
        // Neither the desktop nor a deferred window adds a fill of its own, so the list holds just
        // the ordinary windows that were drawn.
        desktop->RenderRootWith(drawer, nullptr);
        std::vector<qSUIRect> rects;
        for (const DrawRecorder::Fill& fill : drawer.fills)
            rects.push_back(fill.rect);
        return rects;
    }
};
} // namespace

TEST_F(LayoutWindowFixture, ALayoutWindowLetsClicksThroughExceptOnItsChildren)
{
    qCUIWindow* holder = desktop->AddWindow();
    holder->SetPosition(10, 10);
    holder->SetSize(200, 200);
    qCUILayoutWindow* layout = holder->AddLayoutWindow();
    EXPECT_EQ(layout->m_iMarginLeft + layout->m_iMarginTop + layout->m_iMarginRight + layout->m_iMarginBottom, 0);
    layout->SetPosition(0, 0);
    layout->SetSize(100, 100);
    layout->SetFlag(qCUIWindow::Flag_MouseTarget, false);
    EXPECT_FALSE(layout->HitTest({50, 50})) << "no visible child";
    // The point is inside the layout window's bounds, yet the search passes it and finds the
    // holder behind.
    EXPECT_EQ(desktop->FindWindowAt({60, 60}, false), holder);

    qCUIWindow* child = layout->AddWindow();
    child->SetPosition(20, 20);
    child->SetSize(30, 30);
    // HitTest takes points relative to the layout window: the child spans 20 to 50, so 30 hits it
    // and 80 misses.
    EXPECT_TRUE(layout->HitTest({30, 30}));
    EXPECT_FALSE(layout->HitTest({80, 80}));
    // Margins are not subtracted; a layout window that is not a mouse target is searched for any window.
    EXPECT_EQ(desktop->FindWindowAt({10 + 30, 10 + 30}, true), child);
    child->HideNow();
    EXPECT_FALSE(layout->HitTest({30, 30})) << "hidden children let clicks through";

    layout->SetFlag(qCUIWindow::Flag_MouseTarget, true);
    // As a mouse target the layout window answers for its whole bounds, even though its one child
    // is hidden.
    EXPECT_TRUE(layout->HitTest({80, 80}));
    EXPECT_FALSE(layout->HitTest({0, 50})) << "bounds are (0, width]";
}

TEST_F(LayoutWindowFixture, BoundWindowsDrawOnlyInTheirDeferredWindowAtTheirRootPlace)
{
    qCUIWindow* panel = desktop->AddWindow();
    panel->SetPosition(100, 50);
    panel->SetSize(200, 150);
    qCUIWindow* bound = panel->AddWindow();
    bound->SetPosition(10, 20);
    bound->SetSize(40, 30);
    qCUIDeferredRenderWindow* deferred = desktop->AddDeferredRenderWindow();
    deferred->SetSize(400, 300);
    bound->SetRenderTarget(deferred);
    ASSERT_EQ(deferred->GetDeferredWindows().GetCount(), 1u);

    // The 5 is the panel's margin, which shifts its children: 100 + 5 + 10 = 115 and 50 + 5 + 20 =
    // 75. The deferred window must use this root position and not its own origin.
    const qSUIRect boundRect = {100 + 5 + 10, 50 + 5 + 20, 40, 30};
    const qSUIRect panelRect = {100, 50, 200, 150};
    EXPECT_EQ(Fills(), (std::vector<qSUIRect>{panelRect, boundRect}))
        << "the panel in the tree's pass, the bound window after it, drawn by the deferred window";

    // Losing its root unlists it; attached again it shows without a new binding.
    panel->RemoveChild(bound);
    EXPECT_EQ(deferred->GetDeferredWindows().GetCount(), 0u);
    // While detached, the bound window is drawn by neither pass.
    EXPECT_EQ(Fills(), (std::vector<qSUIRect>{panelRect}));
    panel->AddChild(bound);
    EXPECT_EQ(deferred->GetDeferredWindows().GetCount(), 1u);
    EXPECT_EQ(Fills(), (std::vector<qSUIRect>{panelRect, boundRect}));

    // A hidden ancestor hides it even though its own alpha is above 0.
    panel->HideNow();
    EXPECT_GT(bound->GetAlpha(), 0.0f);
    // The deferred window draws outside the tree's pass, so a hidden parent does not stop it by
    // itself; it has to take the ancestors into account.
    EXPECT_EQ(Fills(), (std::vector<qSUIRect>{}));
}

TEST_F(LayoutWindowFixture, ADeferredWindowThatGoesLeavesNoBindingBehind)
{
    qCUIWindow* listed = desktop->AddWindow();
    auto* detached = new qCUIWindow();
    qCUIDeferredRenderWindow* deferred = desktop->AddDeferredRenderWindow();
    listed->SetRenderTarget(deferred);
    // A window without a root keeps its target but is not in the list, so clearing the listed
    // windows alone would leave this one pointing at the closed window.
    detached->SetRenderTarget(deferred);
    EXPECT_EQ(deferred->GetDeferredWindows().GetCount(), 1u) << "only a window with a root is listed";
    deferred->CloseAndDelete();
    EXPECT_EQ(listed->GetRenderTarget(), nullptr);
    // Attaching is the moment a kept target would list the window again, so a stale one would show
    // here.
    desktop->AddChild(detached);
    EXPECT_EQ(detached->GetRenderTarget(), nullptr);
    EXPECT_EQ(Fills().size(), 2u) << "both draw in the tree's pass again";
}
