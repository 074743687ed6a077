#include "kernel/color/ColorConvert.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIPictureButton.h"
#include "ui/toolkit/UiDrawTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct RenderFixture : ::testing::Test
{
    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;
    void SetUp() override
    {
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(800, 600);
        manager.Init();
    }
};
} // namespace

TEST_F(RenderFixture, ChildrenDrawBackToFrontInClientCoordinatesUnderTheClip)
{
    qCUIWindow* panel = desktop->AddWindow();
    panel->SetPosition(100, 50);
    panel->SetSize(200, 100);
    qCUIWindow* child = panel->AddWindow();
    child->SetPosition(150, 10);
    child->SetSize(100, 30);
    child->m_iFrameStyle = 3;
    DrawRecorder drawer;
    desktop->RenderRootWith(drawer, nullptr);
    ASSERT_EQ(drawer.fills.size(), 2u);
    EXPECT_EQ(drawer.fills[0].rect, (qSUIRect{100, 50, 200, 100}));
    EXPECT_EQ(drawer.fills[1].rect, (qSUIRect{100 + 5 + 150, 50 + 5 + 10, 100, 30}));
    // The panel clips: its child draws under the panel's full size at its client origin (105, 55),
    // met with the child's own rectangle.
    EXPECT_EQ(drawer.fills[1].clip, (qSUIRect{255, 65, 50, 30}));
    EXPECT_EQ(drawer.fills[1].colour, GetSchemeColor(26));
    ASSERT_EQ(drawer.outlines.size(), 1u);
    // Without the clip flag the child keeps the clip the panel drew under (the desktop's).
    panel->SetFlag(qCUIWindow::Flag_ClipChildren, false);
    DrawRecorder open;
    desktop->RenderRootWith(open, nullptr);
    EXPECT_EQ(open.fills[1].clip, (qSUIRect{0, 0, 800, 600}));
}

TEST_F(RenderFixture, HiddenAndTransparentWindowsAreSkipped)
{
    qCUIWindow* a = desktop->AddWindow();
    a->SetSize(50, 50);
    qCUIWindow* outside = a->AddWindow();
    outside->SetPosition(500, 500);
    a->Show(false);
    DrawRecorder drawer;
    desktop->RenderRootWith(drawer, nullptr);
    EXPECT_TRUE(drawer.fills.empty());
    a->Show(true);
    DrawRecorder clipped;
    desktop->RenderRootWith(clipped, nullptr);
    EXPECT_EQ(clipped.fills.size(), 1u);
    desktop->m_fAlpha = 0.0f;
    DrawRecorder none;
    desktop->RenderRootWith(none, nullptr);
    EXPECT_TRUE(none.fills.empty());
}

TEST_F(RenderFixture, FrameStylesDrawTheirRectangles)
{
    qCUIWindow* w = desktop->AddWindow();
    w->SetPosition(10, 20);
    w->SetSize(40, 30);
    struct Case
    {
        i32 style;
        u32 fills;
        qSUIRect fill;
    };
    for (const Case& c : {Case{0, 1, {10, 20, 40, 30}}, Case{5, 1, {10, 20, 39, 29}}, Case{6, 1, {10, 22, 39, 27}},
                          Case{1, 0, {}}, Case{2, 0, {}}})
    {
        w->m_iFrameStyle = c.style;
        DrawRecorder drawer;
        drawer.m_oOrigin = {10, 20};
        w->DrawFrame(drawer, c.style, 1.0f);
        ASSERT_EQ(drawer.fills.size(), c.fills) << c.style;
        if (c.fills)
        {
            EXPECT_EQ(drawer.fills[0].rect, c.fill) << c.style;
        }
    }
}

TEST_F(RenderFixture, PictureButtonTintsWhileHovered)
{
    auto* button = new qCUIPictureButton();
    desktop->AddChild(button);
    button->SetPosition(10, 10);
    button->SetSize(32, 32);
    button->m_cHighlight = {1.0f, 0.0f, 0.0f, 1.0f};
    DrawRecorder before;
    desktop->RenderRootWith(before, nullptr);
    ASSERT_EQ(before.pictures.size(), 1u);
    EXPECT_EQ(before.pictures[0], (qSUIRect{10, 10, 32, 32}));
    EXPECT_EQ(before.pictureColours[0], (qCColor{1.0f, 1.0f, 1.0f, 1.0f}));
    manager.DispatchMouse(desktop, {20, 20}, {});
    DrawRecorder hovered;
    desktop->RenderRootWith(hovered, nullptr);
    EXPECT_EQ(hovered.pictureColours[0], (qCColor{1.0f, 0.0f, 0.0f, 1.0f}));
}

TEST(UiDragFeedback, TheBoxSitsAboveThePointerAndShowsWhetherTheDropIsAccepted)
{
    // Without a font the texts measure nothing: the box is the 20-pixel border alone.
    qSUIDragData drag;
    drag.m_vItems.Append(&drag);
    drag.m_sLabel = "Move";
    for (const bool accepted : {false, true})
    {
        DrawRecorder drawer;
        DrawDragFeedback(drawer, drag, {100, 80}, accepted, qCFontPtr());
        ASSERT_EQ(drawer.fills.size(), 1u);
        EXPECT_EQ(drawer.fills[0].rect, (qSUIRect{100, 60, 20, 20}));
        EXPECT_EQ(drawer.fills[0].colour, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
        ASSERT_EQ(drawer.outlines.size(), 1u);
        EXPECT_EQ(drawer.outlines[0], drawer.fills[0].rect);
        EXPECT_EQ(drawer.outlineColours[0], accepted ? qCColor(0.0f, 0.5f, 0.0f, 1.0f) : qCColor(1.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_TRUE(drawer.pictures.empty()) << "no icon, no picture";
    }
    qCTexture icon;
    drag.m_oIcon = &icon;
    DrawRecorder withIcon;
    DrawDragFeedback(withIcon, drag, {100, 80}, false, qCFontPtr());
    ASSERT_EQ(withIcon.pictures.size(), 1u);
    EXPECT_EQ(withIcon.pictures[0], (qSUIRect{102, 62, 16, 16}));
    drag.m_oIcon.Release();
}

TEST_F(RenderFixture, NoDragBoxWithoutARenderWindow)
{
    manager.m_oDrag.m_vItems.Append(&manager);
    DrawRecorder drawer;
    desktop->RenderRootWith(drawer, nullptr);
    EXPECT_TRUE(drawer.outlines.empty());
    manager.m_oDrag.Clear();
}
