/*
 * Renders windows into recording drawers and compares the recorded rectangles, clips, colours and
 * blending with values worked out by hand. RenderRootWith walks a desktop's tree, parents before
 * their children, and each check uses a fresh recorder so that earlier output does not mix in. Its
 * optional render window matters: without one no drag box appears and pictures are drawn with
 * blending on. The remaining tests call the frame, drag feedback and atlas functions directly.
 * Textures and callbacks living on a test's stack are detached before the test ends, because
 * pictures and the immediate render module outlive them.
 */
#include "kernel/color/ColorConvert.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIPictureButton.h"
#include "ui/toolkit/UiDrawTestSupport.h"
#include "app/MainWindow.h"
#include "meta/MetaTestSupport.h"
#include "render/ImRenderModule.h"
#include "render/TextureCooker.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "ui/toolkit/UILabel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// This is the first desktop its manager creates, which the overlay test depends on. Its 800 x 600
// size is what the clip and cover tests calculate with.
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
    // The desktop adds no fill of its own, so index 0 is the panel and index 1 its child.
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

namespace
{
using Log = std::vector<std::string>;
// The desktop's overlay gets its context as a typed pointer. The immediate renderer hands back a
// plain void pointer, which must be the same Log that was registered.
struct Notes
{
    static void Desktop(Log* log, qCUiDrawer&) { log->push_back("desktop"); }
    static void Immediate(void* log, qC2dDrawer&) { static_cast<Log*>(log)->push_back("immediate"); }
    static void Second(void* log, qC2dDrawer&) { static_cast<Log*>(log)->push_back("second"); }
};
} // namespace

// After its tree the first desktop calls its own overlay callbacks, then those of the immediate
// renderer, each list in order; another desktop calls none.
TEST_F(RenderFixture, TheFirstDesktopCallsItsOverlaysThenTheImmediateRenderersOverlays)
{
    Log log;
    qCImRenderModule* immediate = qCImRenderModule::GetInstance();
    ASSERT_NE(immediate, nullptr);
    // The same two values are passed again for removal, so they are kept in named variables.
    const qSImOverlayCallback first{&log, &Notes::Immediate}, second{&log, &Notes::Second};
    immediate->AddOverlayCallback(first);
    immediate->AddOverlayCallback(second);
    desktop->m_vOverlays.ConnectFunction<&Notes::Desktop>(&log);
    qCUIDesktop* other = manager.CreateDesktop(nullptr, "Other");
    other->SetSize(100, 100);
    DrawRecorder drawer;
    // Drawn before the first desktop, while the log is still empty, so an entry from this desktop
    // cannot be confused with the expected ones.
    other->RenderRootWith(drawer, nullptr);
    EXPECT_TRUE(log.empty());
    desktop->RenderRootWith(drawer, nullptr);
    // The callbacks point to the local log, while the module is shared and stays alive, so they
    // must be gone before the test returns. An ASSERT between adding and removing them could
    // return early and leave them registered.
    immediate->RemoveOverlayCallback(first);
    immediate->RemoveOverlayCallback(second);
    EXPECT_EQ(log, (Log{"desktop", "immediate", "second"}));
    EXPECT_EQ(immediate->GetOverlayCallbackCount(), 0u);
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
    // The single fill is the shown window. Its child at (500, 500) lies wholly outside the 50 x 50
    // parent that clips it, so it is skipped.
    EXPECT_EQ(clipped.fills.size(), 1u);
    // An alpha of 0 on the desktop leaves out everything below it, although the window itself is
    // shown and opaque.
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
    // For the 40 x 30 window at (10, 20), style 5 leaves out the last column and row, giving 39 x
    // 29. Style 6 also starts two rows lower, so its height is 30 - 3 = 27. Styles 1 and 2 fill
    // nothing.
    for (const Case& c : {Case{0, 1, {10, 20, 40, 30}}, Case{5, 1, {10, 20, 39, 29}}, Case{6, 1, {10, 22, 39, 27}},
                          Case{1, 0, {}}, Case{2, 0, {}}})
    {
        w->m_iFrameStyle = c.style;
        DrawRecorder drawer;
        // DrawFrame is called without the tree walk that would set the origin, so the window's
        // position is entered by hand.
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
    // The pointer at (20, 20) is inside the button, which spans 10 to 42 both ways. The mouse
    // state is empty, so hovering alone causes the tint.
    manager.DispatchMouse(desktop, {20, 20}, {});
    DrawRecorder hovered;
    desktop->RenderRootWith(hovered, nullptr);
    EXPECT_EQ(hovered.pictureColours[0], (qCColor{1.0f, 0.0f, 0.0f, 1.0f}));
}

TEST(UiDragFeedback, TheBoxSitsAboveThePointerAndShowsWhetherTheDropIsAccepted)
{
    // Without a font the texts measure nothing: the box is the 20-pixel border alone.
    qSUIDragData drag;
    drag.m_vItems.Append(qSUIDragItem{&drag, nullptr});
    drag.m_sLabel = "Move";
    for (const bool accepted : {false, true})
    {
        DrawRecorder drawer;
        DrawDragFeedback(drawer, drag, {100, 80}, accepted, qCFontPtr());
        ASSERT_EQ(drawer.fills.size(), 1u);
        // The box starts at the pointer's x and ends at its y: 80 - 20 = 60.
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
    // The icon is inset by 2 from the box's corner, and 2 + 16 + 2 fills the 20 pixels exactly.
    EXPECT_EQ(withIcon.pictures[0], (qSUIRect{102, 62, 16, 16}));
    // Locals are destroyed in reverse order, so the icon goes before the drag data. The handle has
    // to let go of it while it still exists.
    drag.m_oIcon.Release();
}

TEST_F(RenderFixture, NoDragBoxWithoutARenderWindow)
{
    // The drag holds an item, so it is the missing render window that keeps the box away.
    manager.m_oDrag.m_vItems.Append(qSUIDragItem{&manager, nullptr});
    DrawRecorder drawer;
    desktop->RenderRootWith(drawer, nullptr);
    EXPECT_TRUE(drawer.outlines.empty());
    manager.m_oDrag.Clear();
}

namespace
{
// Records each picture quad with the blending it was drawn under.
struct BlendRecorder : DrawRecorder
{
    std::vector<bool> blended;
    void UiDrawQuad(const qCTexturePtr& texture, const f32 (&uv)[4][2], const qSUIRect& rect,
                    const qCColor& colour) override
    {
        // The state is noted before the base class records the quad, so entry n here belongs to
        // picture n there.
        blended.push_back(IsBlending());
        DrawRecorder::UiDrawQuad(texture, uv, rect, colour);
    }
};

// An 8x8 white texture read from its stored form, as the program loads one.
void LoadOpaqueCoverTexture(qCTexture& texture, u8 alpha)
{
    EnsureMetaStarted();
    std::vector<u8> rgba(8 * 8 * 4, u8(255));
    // Four bytes per pixel put index 7 at the alpha of the second pixel. A single value below 255
    // is enough to make the texture count as not opaque.
    rgba[7] = alpha;
    qCTexture source;
    MakeCookedRgbaTexture(source, rgba.data(), 8, 8, false);
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(source), texture));
    // The loaded mark is set by hand, since the texture is read from bytes in memory here.
    texture.m_uLoaded = 1;
}
} // namespace

// Opaque pictures drawn steadily that together cover the whole desktop hide what lies under it
// (the 3D picture); drawn into a window, opaque pictures draw without blending.
TEST_F(RenderFixture, OpaquePicturesOverTheWholeDesktopCoverIt)
{
    qCTexture opaque, translucent;
    LoadOpaqueCoverTexture(opaque, 255);
    LoadOpaqueCoverTexture(translucent, 200);
    ASSERT_TRUE(opaque.IsKnownOpaque());
    ASSERT_FALSE(translucent.IsKnownOpaque());
    qCUIWindow* layer = desktop->AddWindow();
    qCUIPicture* back = layer->AddPicture(qCTString<>());
    qCUIPicture* panel = layer->AddPicture(qCTString<>());
    qCUIPicture* badge = layer->AddPicture(qCTString<>());
    // Puts back what the cases change, so that each starts from a covered desktop. A case that
    // edits another property has to have it restored here too.
    auto reset = [&] {
        for (qCUIPicture* p : {back, panel})
        {
            p->SetTexture(qCTexturePtr(&opaque));
            // Each picture spans -10 to 810 across and -20 to 620 down, so either one alone covers
            // the 800 x 600 desktop.
            p->SetPosition(-10, -20);
            p->SetSize(820, 640);
            p->m_cColor = {0.1f, 0.2f, 0.3f, 1.0f};
            p->Show(true, true);
        }
        badge->SetTexture(qCTexturePtr(&opaque));
        badge->SetSize(20, 20);
        badge->m_cColor = {1.0f, 1.0f, 1.0f, 0.5f};
        // Without margins the layer's client area starts at its own corner, so the picture
        // positions are desktop positions.
        layer->SetMargins(0, 0, 0, 0);
        layer->SetPosition(0, 0);
        layer->SetSize(800, 600);
        layer->m_fRotation = 0.0f;
        layer->m_fFadeTime = 0.0f;
        layer->Show(true, true);
    };
    reset();
    EXPECT_TRUE(desktop->IsCoveredOpaquely());

    // Each case makes its edit on the covered state. In the last one the layer moves right by 20,
    // so its pictures start at 10 and columns 0 to 9 stay open. In the one before it, the layer's
    // height of 500 cuts the pictures off above the desktop's lower edge.
    struct
    {
        const char* m_pCase;
        std::function<void()> m_fEdit;
        bool m_bCovered;
    } cases[] = {
        {"one of the two not opaque in colour", [&] { panel->m_cColor.m_fA = 0.99f; }, true},
        {"neither opaque", [&] {
             // Each picture fails for a different reason: one through its texture, the other
             // through its colour.
             panel->SetTexture(qCTexturePtr(&translucent));
             back->m_cColor.m_fA = 0.5f;
         }, false},
        {"both a pixel short", [&] {
             // From -20, a height of 619 ends at 599 and leaves the last of the 600 rows open.
             panel->SetSize(820, 619);
             back->SetSize(820, 619);
         }, false},
        {"two halves meeting", [&] {
             // The upper picture ends at -20 + 320 = 300, exactly where the lower one starts, so
             // the two count together as one cover.
             back->SetSize(820, 320);
             panel->SetPosition(-10, 300);
             panel->SetSize(820, 300);
         }, true},
        {"two halves a row apart", [&] {
             // The upper picture now ends at 299 while the lower one starts at 300, which leaves a
             // single row open.
             back->SetSize(820, 319);
             panel->SetPosition(-10, 300);
         }, false},
        {"both hidden", [&] {
             panel->Show(false, true);
             back->Show(false, true);
         }, false},
        {"the layer fading out", [&] {
             // With a fade time set and the second argument false, hiding takes time. The layer no
             // longer counts as a cover as soon as the fade begins.
             layer->m_fFadeTime = 1.0f;
             layer->Show(false, false);
         }, false},
        {"the layer half transparent", [&] { layer->SetAlpha(0.5f); }, false},
        {"the layer turned", [&] { layer->m_fRotation = 0.1f; }, false},
        {"the layer clipping to less than the desktop", [&] { layer->SetSize(800, 500); }, false},
        {"the layer moved right", [&] { layer->SetPosition(20, 0); }, false},
    };
    for (const auto& c : cases)
    {
        c.m_fEdit();
        EXPECT_EQ(desktop->IsCoveredOpaquely(), c.m_bCovered) << c.m_pCase;
        reset();
    }
    // Confirms that the last reset worked, since the drawing checks below need the covered state.
    ASSERT_TRUE(desktop->IsCoveredOpaquely());

    // Drawn into a window, the opaque pictures draw without blending, the half-transparent badge
    // with it; into a command list or a texture (no window) everything blends.
    qIRenderWindow window(nullptr, nullptr);
    BlendRecorder onWindow;
    desktop->RenderRootWith(onWindow, nullptr, &window);
    // The entries are in drawing order: back, panel, badge.
    EXPECT_EQ(onWindow.blended, (std::vector<bool>{false, false, true}));
    // Blending is on again after the walk, so whatever is drawn next does not inherit the opaque
    // state.
    EXPECT_TRUE(onWindow.IsBlending());
    layer->SetAlpha(0.5f);
    BlendRecorder faded;
    desktop->RenderRootWith(faded, nullptr, &window);
    EXPECT_EQ(faded.blended, (std::vector<bool>{true, true, true})) << "faded with their layer";
    // The layer is opaque again, so the missing window is the one remaining reason for blending in
    // the next pass.
    layer->SetAlpha(1.0f);
    BlendRecorder recorded;
    desktop->RenderRootWith(recorded, nullptr);
    EXPECT_EQ(recorded.blended, (std::vector<bool>{true, true, true}));
    // The textures are locals and the pictures belong to the fixture's desktop, which lives
    // longer, so the pictures must drop them first.
    for (qCUIPicture* p : {back, panel, badge})
        p->SetTexture(qCTexturePtr());
}

// Cells of the 8 by 4 atlas: corners top-left, top-right, bottom-right, bottom-left.
TEST(UiAtlasCell, CornersOfCellsOfTheEightByFourGrid)
{
    struct Case
    {
        u32 m_uColumn, m_uRow;
        f32 m_afUv[4][2];
    };
    // A cell is 1/8 = 0.125 wide and 1/4 = 0.25 high. Column 2, row 1 therefore starts at (0.25,
    // 0.25) and ends at (0.375, 0.5), and the last cell ends at exactly 1 both ways.
    const Case cases[] = {
        {0, 0, {{0.0f, 0.0f}, {0.125f, 0.0f}, {0.125f, 0.25f}, {0.0f, 0.25f}}},
        {2, 1, {{0.25f, 0.25f}, {0.375f, 0.25f}, {0.375f, 0.5f}, {0.25f, 0.5f}}},
        {7, 3, {{0.875f, 0.75f}, {1.0f, 0.75f}, {1.0f, 1.0f}, {0.875f, 1.0f}}},
    };
    for (const Case& c : cases)
    {
        f32 uv[4][2] = {};
        qUiAtlasCellUv(c.m_uColumn, c.m_uRow, uv);
        for (u32 i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(uv[i][0], c.m_afUv[i][0]) << c.m_uColumn << "," << c.m_uRow << " corner " << i;
            EXPECT_FLOAT_EQ(uv[i][1], c.m_afUv[i][1]) << c.m_uColumn << "," << c.m_uRow << " corner " << i;
        }
    }
}
