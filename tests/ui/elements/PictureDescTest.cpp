/*
 * Tests picture and animated picture descriptions by filling them in code, then saving and
 * reloading them or building their windows and reading the results back. The storage tests turn
 * current text into older layouts, by cutting or replacing value lines and changing the recorded
 * version, and expect defaults where a value was not stored. The window tests build on a desktop
 * whose manager is declared first, so the manager outlives the descriptions. Textures come from a
 * one-file resource root or from sized test textures, because proportions, texture coordinates and
 * frame cells all follow from the texture size. The last test walks the reflected members and
 * edits through them.
 */
#include "ui/elements/PictureDesc.h"

#include "maths/Rect.h"
#include "meta/MetaField.h"
#include "meta/Variant.h"
#include "ui/elements/ButtonDesc.h"

#include "ElementDescTestSupport.h"
#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"
#include "ui/elements/ElementAnim.h"
#include "ui/navigation/ElementAnimGo.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A resource root with one texture file, "Ui\\Thirty.png", that descriptions resolve.
struct PictureDescTest : ResourceFolderTest
{
    // The base fixture comes first because the root folder is its work. The file has to be written
    // before the database is built from the folders, otherwise the references to "Ui" and
    // "Thirty.png" would have nothing to resolve to.
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        Write("Root/Ui/Thirty.png");
        ASSERT_TRUE(BuildDatabaseFromFolders());
        RegisterLibraries();
    }
    // The reverse order of SetUp: resources are unloaded while the base fixture's folder still
    // stands.
    void TearDown() override
    {
        UnloadAllResources();
        ResourceFolderTest::TearDown();
    }
};

// The text without its last count value lines before the object's closing brace.
std::string WithoutLastValues(std::string text, u32 count)
{
    // Works backwards from the last closing brace. The character just before end is the newline
    // that closes the last value line, so the search starts at end - 2 to step over it and finds
    // the newline before that line. With "a\nb\n}" and a count of 1, end goes from 4 to 2 and the
    // result is "a\n}". A count of 0 erases nothing, and the count must not be larger than the
    // number of lines in the text.
    size_t end = text.rfind('}');
    for (u32 i = 0; i < count; ++i)
        end = text.rfind('\n', end - 2) + 1;
    text.erase(end, text.rfind('}') - end);
    return text;
}
} // namespace

TEST_F(PictureDescTest, ReadsEveryStoredVersionWithItsDefaults)
{
    // The values checked below differ from the defaults, so a value that was read can be told from
    // one that was filled in. No texture is named, which is why the aspect ratio comes out as 1
    // for each version.
    qC2dPictureDesc written;
    written.m_sName = qCTString<>("Face");
    written.m_cColor = {0.25f, 0.5f, 0.75f, 1.0f};
    written.m_bReceiveMouseEvents = true;
    written.m_oTexRect = {0.25f, 0.5f, 0.5f, 0.25f};
    written.m_abFlags[0] = true;
    written.m_abFlags[2] = true;
    const std::string text = SaveToText(written);

    // Lines dropped from the end for each older version: the three flags (1.5), the aspect ratio
    // (1.4), the texture rectangle (1.3), the mouse flag (1.2), the colour (1.1).
    struct SCase
    {
        const char* version;
        u32 dropped;
        bool firstFlag, lastFlag, mouse;
        f32 rectX, green;
    };
    // The dropped counts add up from the newest value back: 3 flags, 3 + 1 = 4 with the aspect
    // ratio, 4 + 4 = 8 with the rectangle, 8 + 1 = 9 with the mouse flag and 9 + 4 = 13 with the
    // colour. Each expected value turns to its default in the first row whose cut reaches it:
    // rectX becomes 0 at 8 lines, green becomes 1 at 13.
    const SCase cases[] = {{"1.5", 0, true, true, true, 0.25f, 0.5f},  {"1.4", 3, false, false, true, 0.25f, 0.5f},
                           {"1.3", 4, false, false, true, 0.25f, 0.5f}, {"1.2", 8, false, false, true, 0.0f, 0.5f},
                           {"1.1", 9, false, false, false, 0.0f, 0.5f}, {"1.0", 13, false, false, false, 0.0f, 1.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Each case cuts its own copy of the full text, so the counts do not build on the case
        // before. The recorded version has to be lowered as well, since it tells the loader which
        // values to expect; a shortened text still marked as current would run out of values.
        std::string old = WithoutLastValues(text, c.dropped);
        ASSERT_TRUE(SetRecordedVersion(old, "qC2dPictureDesc", c.version));
        qC2dPictureDesc read;
        ASSERT_TRUE(LoadFromText(old, read)) << old;
        // The name is stored ahead of the lines that are cut, so it has to survive in every
        // version.
        EXPECT_EQ(read.m_sName, qCTString<>("Face"));
        EXPECT_EQ(read.m_abFlags[0], c.firstFlag);
        EXPECT_EQ(read.m_abFlags[2], c.lastFlag);
        EXPECT_EQ(read.m_bReceiveMouseEvents, c.mouse);
        EXPECT_FLOAT_EQ(read.m_oTexRect.m_fX, c.rectX);
        EXPECT_FLOAT_EQ(read.m_cColor.m_fG, c.green);
        EXPECT_FLOAT_EQ(read.GetAspectRatio(), 1.0f) << "no texture: recomputed as 1";
    }
}

TEST_F(PictureDescTest, MakesAPictureWithTheTexelSnappedRectangleColourAndMouseFlag)
{
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Desktop");
    qC2dPictureDesc desc;
    desc.m_oTexture = qCResourceRef("Ui"_qs, "Thirty.png"_qs);
    desc.m_oTexRect = {0.1f, 0.0f, 0.5f, 1.0f};
    desc.m_cColor = {1.0f, 0.0f, 0.5f, 1.0f};
    desc.m_bReceiveMouseEvents = true;
    desc.m_fRotation = 0.5f;
    // A 30 x 10 texture: the rectangle takes texels 3 to 18.
    const u32 flags = qC2dPictureDesc::kTextureLoadFlags;
    // The texture is resolved by hand before the windows are created, so that its size can be set
    // first. The rectangle is snapped against that size: 0.1 x 30 = 3 for the left edge and (0.1 +
    // 0.5) x 30 = 18 for the right one.
    desc.m_oTexture.Resolve(&flags);
    ASSERT_NE(desc.m_oTexture.Get(), nullptr);
    desc.m_oTexture.Get()->SetSizeOnly(qCUInt2(30, 10));

    desc.CreateWindows(desktop);
    auto* picture = dynamic_cast<qCUIPicture*>(desc.GetWindow());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetParent(), desktop);
    EXPECT_EQ(picture->m_oTexture.Get(), desc.m_oTexture.Get());
    // Corners 0 and 3 carry the left edge, 3 / 30 = 0.1, and corner 1 the right edge, 18 / 30 =
    // 0.6. The second coordinate of corner 2 is the bottom edge, 1.0 for the full height.
    EXPECT_FLOAT_EQ(picture->m_aUV[0][0], 3.0f / 30.0f);
    EXPECT_FLOAT_EQ(picture->m_aUV[1][0], 18.0f / 30.0f);
    EXPECT_FLOAT_EQ(picture->m_aUV[2][1], 1.0f);
    EXPECT_FLOAT_EQ(picture->m_aUV[3][0], 3.0f / 30.0f);
    EXPECT_EQ(picture->m_cColor.m_fB, 0.5f);
    EXPECT_TRUE(picture->HasFlag(qCUIWindow::Flag_MouseTarget));
    EXPECT_FALSE(picture->HasFlag(qCUIWindow::Flag_ClipChildren));
    EXPECT_FLOAT_EQ(picture->m_fRotation, 0.5f);

    // Without a texture: a picture without one, its coordinates and colour untouched.
    qC2dPictureDesc plain;
    // Red is set so that the white expected below shows the colour is passed on together with a
    // texture and not without one.
    plain.m_cColor = {1.0f, 0.0f, 0.0f, 1.0f};
    plain.CreateWindows(desktop);
    auto* empty = dynamic_cast<qCUIPicture*>(plain.GetWindow());
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->m_oTexture);
    EXPECT_FLOAT_EQ(empty->m_aUV[1][0], 1.0f);
    EXPECT_EQ(empty->m_cColor, (qCColor{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(empty->HasFlag(qCUIWindow::Flag_MouseTarget));

    qCTString<qChar> label;
    plain.GetClassLabel(label);
    EXPECT_EQ(label, qCTString<qChar>("2D picture"));
}

// An animation object's animation is found by the object's name while it is in a scene; a
// description naming it gives its window that animation for its fades.
TEST_F(PictureDescTest, AnimationObjectsShareTheirAnimationWithTheWindowsOfDescriptionsNamingIt)
{
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Desktop");
    qC2dElementAnimMgr& anims = qC2dElementAnimMgr::Get();
    // The manager is shared by the whole process and may already hold animations, so the test
    // compares with this count and not with zero.
    const u32 before = anims.GetCount();
    {
        // The inner block ends the lives of both objects before the count is checked. One has left
        // the scene by then, the other has not.
        qC2dElementAnimGo first, second;
        first.SetName("Grow"_qs);
        second.SetName("Grow"_qs);
        first.OnEnterScene();
        second.OnEnterScene();
        EXPECT_EQ(anims.FindAnim(qCTString<>("Grow")), &first.m_oAnim) << "the first to enter wins";

        // The windows go before the animation objects, as a level's screen goes before its level.
        qC2dPictureDesc desc;
        desc.m_sAnimName = qCTString<>("Grow");
        desc.CreateWindows(desktop);
        // The window refers to the animation inside the first object by address, so later changes
        // to that object are seen by the window, and the window has to be gone before the object
        // is.
        EXPECT_EQ(desc.GetWindow()->GetShowAnim(), &first.m_oAnim);
        desc.DestroyWindows(false);
        qC2dPictureDesc unknown;
        unknown.m_sAnimName = qCTString<>("Shrink");
        unknown.CreateWindows(desktop);
        // A name no animation in the scene has leaves the window without one; creating the window
        // still succeeds.
        EXPECT_EQ(unknown.GetWindow()->GetShowAnim(), nullptr);

        first.OnExitScene();
        // Both objects were registered under the same name, so when the first leaves, the lookup
        // falls through to the second instead of finding nothing.
        EXPECT_EQ(anims.FindAnim(qCTString<>("Grow")), &second.m_oAnim);
        // The second goes without leaving the scene: the manager forgets it all the same.
    }
    EXPECT_EQ(anims.GetCount(), before);

    qC2dElementAnimGo written;
    written.m_oAnim.m_fDuration = 0.25f;
    written.m_oAnim.m_oScaleRamp.SetKey(0.0f, qCVec2(0.5f, 0.5f));
    qC2dElementAnimGo read;
    ASSERT_TRUE(LoadFromText(SaveToText(written), read));
    EXPECT_FLOAT_EQ(read.m_oAnim.m_fDuration, 0.25f);
    EXPECT_EQ(read.m_oAnim.m_oScaleRamp.GetKeyCount(), 1u);
}

// Each case runs edits on a fresh description and compares the frames with the invariant the
// setters keep: start <= loop <= end, with the end at most columns x rows - 1. The default grid is
// 4 x 4, which allows frames 0 to 15.
TEST_F(PictureDescTest, AnimatedPictureSettersKeepTheFramesInsideTheGrid)
{
    struct SFrames
    {
        u32 start, loop, end, debug;
    };
    struct SCase
    {
        const char* what;
        // A plain function pointer is enough here because the lambdas in the table capture
        // nothing.
        void (*edit)(qC2dAnimPictureDesc&);
        SFrames expected;
        u32 columns, rows;
    };
    const SCase cases[] = {
        {"end beyond the grid", [](qC2dAnimPictureDesc& d) { d.Ui_SetEndFrame(20); }, {0, 0, 15, 0}, 4, 4},
        {"start then an earlier loop",
         [](qC2dAnimPictureDesc& d) {
             // The end is cut from 20 to 4 x 4 - 1 = 15. A loop frame of 5 would lie before the
             // start frame 10, so it is raised to 10.
             d.Ui_SetEndFrame(20);
             d.Ui_SetStartFrame(10);
             d.Ui_SetStartLoopFrame(5);
         },
         {10, 10, 15, 0}, 4, 4},
        {"a zero row becomes one",
         [](qC2dAnimPictureDesc& d) {
             // A grid of 2 x 0 is taken as 2 x 1, which has two cells and a last frame of 1. Both
             // the end frame 15 and the loop frame 9 come down to 1, while the start frame stays
             // at 0.
             d.Ui_SetEndFrame(15);
             d.Ui_SetStartLoopFrame(9);
             d.Ui_SetGridSize(2, 0);
         },
         {0, 1, 1, 0}, 2, 1},
        {"debug past the end shows the loop frame",
         [](qC2dAnimPictureDesc& d) {
             // Frame 7 lies past the end frame 5, so the debug frame becomes the loop frame 3 and
             // is not cut to 5.
             d.Ui_SetEndFrame(5);
             d.Ui_SetStartLoopFrame(3);
             d.Ui_SetDebugFrame(7);
         },
         {0, 3, 5, 3}, 4, 4},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        qC2dAnimPictureDesc desc;
        c.edit(desc);
        EXPECT_EQ(desc.m_uStartFrame, c.expected.start);
        EXPECT_EQ(desc.m_uStartLoopFrame, c.expected.loop);
        EXPECT_EQ(desc.m_uEndFrame, c.expected.end);
        EXPECT_EQ(desc.m_uDebugFrame, c.expected.debug);
        EXPECT_EQ(desc.m_uColumns, c.columns);
        EXPECT_EQ(desc.m_uRows, c.rows);
    }
    qC2dAnimPictureDesc grid;
    f32 cell[4];
    // Frames are counted row by row. In the default 4 x 4 grid frame 6 is column 6 % 4 = 2 of row
    // 6 / 4 = 1, so the cell starts at 2 / 4 = 0.5 and 1 / 4 = 0.25. The third value is a width,
    // not a right edge: 0.5 + 0.25 = 0.75.
    grid.GetFrameCell(6, cell);
    EXPECT_FLOAT_EQ(cell[0], 0.5f);
    EXPECT_FLOAT_EQ(cell[1], 0.25f);
    EXPECT_FLOAT_EQ(cell[0] + cell[2], 0.75f);
}

// Setting the sheet is an edit: a built window is laid out again, and an edit resolves the
// texture again after an unload.
TEST_F(PictureDescTest, AnimatedPictureSheetEditsLayOutAgainAndResolveTheTexture)
{
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(320, 180);
    qC2dAnimPictureDesc anim;
    anim.Ui_SetPic(qCResourceRef("Ui"_qs, "Thirty.png"_qs));
    // Setting the sheet resolves it at once, without a separate load, so its size can be set on
    // the next line.
    ASSERT_NE(anim.m_oTexture.Get(), nullptr);
    anim.m_oTexture.Get()->SetSizeOnly(qCUInt2(40, 10));
    anim.m_fSizeX = 0.5f;
    anim.m_fSizeY = 0.5f;
    anim.CreateWindows(desktop);
    ASSERT_NE(anim.GetWindow(), nullptr);
    // Setting the same sheet again still counts as an edit. The window's width is then 0.5 x 320 =
    // 160.
    anim.Ui_SetPic(qCResourceRef("Ui"_qs, "Thirty.png"_qs));
    EXPECT_EQ(anim.GetWindow()->GetRect().m_iWidth, 160) << "laid out against the 320-pixel root";
    // The size is written straight to its field, and the edit that follows brings it to the
    // window: 0.25 x 320 = 80.
    anim.m_fSizeX = 0.25f;
    anim.Ui_SetPic(qCResourceRef("Ui"_qs, "Thirty.png"_qs));
    EXPECT_EQ(anim.GetWindow()->GetRect().m_iWidth, 80) << "laid out again";

    // Unloading drops the texture but keeps the reference's folder and name, which is what lets
    // the edit below resolve it again.
    anim.UnloadResources();
    EXPECT_EQ(anim.m_oTexture.Get(), nullptr);
    anim.OnChanged();
    EXPECT_NE(anim.m_oTexture.Get(), nullptr);
    anim.DestroyWindows(false);
}

TEST_F(PictureDescTest, PicturesTakeTheirProportionsAndTexelsFromTheTexture)
{
    qC2dAnimPictureDesc anim;
    EXPECT_FLOAT_EQ(anim.GetAspectRatio(), 1.0f) << "no texture";
    const qCTexturePtr sheet = SizedUiTexture(anim.m_oTexture, "Sheet.png", 512, 256);
    // For an animated picture the proportions are those of one cell, not of the sheet: 512 / 4 =
    // 128 by 256 / 2 = 128. With 2 x 2 cells below it is 256 by 128, hence 2.
    anim.Ui_SetGridSize(4, 2);
    EXPECT_FLOAT_EQ(anim.GetAspectRatio(), 1.0f) << "one cell of 128 x 128";
    anim.Ui_SetGridSize(2, 2);
    EXPECT_FLOAT_EQ(anim.GetAspectRatio(), 2.0f);

    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(320, 180);
    qC2dPictureDesc picture;
    const qCTexturePtr strip = SizedUiTexture(picture.m_oTexture, "Strip.png", 30, 10);
    picture.m_oTexRect.m_fX = 0.1f;
    picture.m_oTexRect.m_fWidth = 0.5f;
    picture.m_cColor = {1.0f, 0.0f, 0.0f, 1.0f};
    // A width of 0 asks for the width to be worked out from the height and the aspect ratio.
    picture.m_fSizeX = 0.0f;
    picture.m_fSizeY = 0.5f;
    picture.LoadResources();
    picture.RecomputeAspectRatio();
    EXPECT_FLOAT_EQ(picture.GetAspectRatio(), 1.0f) << "sized but not yet loaded";
    // The size alone does not count for the ratio; the texture has to be marked as loaded. The
    // ratio is then 30 / 10 = 3, that of the whole texture, although the rectangle shows half of
    // its width.
    strip->m_uLoaded = 1;
    picture.RecomputeAspectRatio();
    EXPECT_FLOAT_EQ(picture.GetAspectRatio(), 3.0f);
    qCUIWindow* built = picture.BuildWindows(desktop, desktop->GetRect());
    auto* window = dynamic_cast<qCUIPicture*>(built);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_oTexture.Get(), strip.Get());
    EXPECT_FLOAT_EQ(window->m_aUV[0][0] * 30.0f, 3.0f) << "texels 3 to 18";
    EXPECT_FLOAT_EQ(window->m_aUV[1][0] * 30.0f, 18.0f);
    EXPECT_EQ(window->m_cColor.m_fG, 0.0f);
    // The height is 0.5 x 180 = 90 and the width 3 x 90 = 270. The window is centred on the
    // desktop, which gives (320 - 270) / 2 = 25 and (180 - 90) / 2 = 45.
    EXPECT_EQ(window->GetRect(), (qSUIRect{25, 45, 270, 90})) << "width from the 3:1 texture";
    EXPECT_FALSE(window->IsMouseTarget());
    // BuildWindows hands the window to the caller, so the test closes it itself and does not go
    // through the description.
    built->CloseAndDelete();

    // An animated picture plays its range; without a texture it is a plain window.
    anim.m_sName = "Spin";
    // The grid has to grow before the end frame is set. The 2 x 2 grid left from above would cut
    // frame 7 to 3, while 4 x 2 has eight cells and a last frame of 7.
    anim.Ui_SetGridSize(4, 2);
    anim.Ui_SetEndFrame(7);
    anim.Ui_SetStartLoopFrame(2);
    built = anim.BuildWindows(desktop, desktop->GetRect());
    auto* playing = dynamic_cast<qCUIAnimPicture*>(built);
    ASSERT_NE(playing, nullptr);
    EXPECT_TRUE(playing->m_bPlaying);
    EXPECT_EQ(playing->m_iColumns, 4);
    EXPECT_EQ(playing->m_iLoopFrame, 2u);
    EXPECT_EQ(playing->m_iLastFrame, 7u);
    // The rate was never set on the description, so this is its default.
    EXPECT_FLOAT_EQ(playing->m_fFramesPerSecond, 12.0f);
    built->CloseAndDelete();
    qC2dAnimPictureDesc empty;
    built = empty.BuildWindows(desktop, desktop->GetRect());
    EXPECT_EQ(dynamic_cast<qCUIAnimPicture*>(built), nullptr);
    built->CloseAndDelete();
}

TEST_F(PictureDescTest, AnimatedPicturesReadEveryStoredVersion)
{
    qC2dAnimPictureDesc anim;
    anim.m_bReceiveMouseEvents = true;
    anim.m_bRestartOnGlobalVisibility = false;
    anim.Ui_SetEndFrame(11);
    anim.Ui_SetStartFrame(2);
    anim.Ui_SetStartLoopFrame(5);
    anim.Ui_SetDebugFrame(9);
    const std::string text = SaveToText(anim);
    qC2dAnimPictureDesc same;
    ASSERT_TRUE(LoadFromText(text, same)) << text;
    EXPECT_EQ(same.m_uDebugFrame, 9u);
    EXPECT_EQ(same.m_uStartLoopFrame, 5u);
    EXPECT_FALSE(same.m_bRestartOnGlobalVisibility);

    // 1.0: no restart flag, no debug frame, no loop frame (it is the start frame).
    std::string old = text;
    ASSERT_TRUE(SetRecordedVersion(old, "qC2dAnimPictureDesc", "1.0"));
    // In stored order these are the mouse flag, the restart flag, the debug frame, the start
    // frame, the loop frame and the end frame. The different numbers make the block easy to find
    // as one string, and the old layout keeps the first, fourth and sixth lines.
    const std::string stored = "b|=1\nb|=0\nu|=9\nu|=2\nu|=5\nu|=11\n";
    const size_t at = old.find(stored);
    ASSERT_NE(at, std::string::npos) << old;
    old.replace(at, stored.size(), "b|=1\nu|=2\nu|=11\n");
    qC2dAnimPictureDesc oldest;
    ASSERT_TRUE(LoadFromText(old, oldest)) << old;
    EXPECT_EQ(oldest.m_uStartLoopFrame, 2u);
    EXPECT_EQ(oldest.m_uEndFrame, 11u);
    // False was written, so true can come from nowhere but the default.
    EXPECT_TRUE(oldest.m_bRestartOnGlobalVisibility);
}

// The lists are compared whole, so a missing, extra, renamed or moved member fails the test. A new
// reflected member of either class needs a row here, at its place in the order of declaration.
TEST_F(PictureDescTest, ButtonAndAnimatedPictureMembersAreReflectedInTheirGroups)
{
    struct SMember
    {
        const char* name;
        const char* group;
    };
    struct SClass
    {
        const qIMetaClass* meta;
        std::vector<SMember> members;
    };
    const SClass classes[] = {
        {qC2dButtonDesc::s_pMetaClass,
         {{"m_oText", "Button - 1 Text"},
          {"m_sTempText", "Button - 1 Text"},
          {"m_oTextColor", "Button - 1 Text"},
          {"m_oTextColorHover", "Button - 1 Text"},
          {"m_fTextZoom", "Button - 1 Text"},
          {"Ui_GetFont/Ui_SetFont", "Button - 1 Text"},
          {"m_oPictureColor", "Button - 2 Pictures"},
          {"m_oPictureColorHover", "Button - 2 Pictures"},
          {"Ui_GetPic/Ui_SetPic", "Button - 2 Pictures"},
          {"Ui_GetPicHover/Ui_SetPicHover", "Button - 2 Pictures"},
          {"m_oPictureUvs", "Button - 2 Pictures"},
          {"m_oPictureUvsHover", "Button - 2 Pictures"}}},
        {qC2dAnimPictureDesc::s_pMetaClass,
         {{"Ui_GetPic/Ui_SetPic", "Anim Picture"},
          {"m_cColor", "Anim Picture"},
          {"Ui_GetGridSize/Ui_SetGridSize", "Anim Picture"},
          {"m_bReceiveMouseEvents", "Anim Picture"},
          {"Ui_GetDebugFrame/Ui_SetDebugFrame", "Anim Picture"},
          {"Ui_GetStartFrame/Ui_SetStartFrame", "Anim Picture"},
          {"Ui_GetStartLoopFrame/Ui_SetStartLoopFrame", "Anim Picture"},
          {"Ui_GetEndFrame/Ui_SetEndFrame", "Anim Picture"},
          {"m_fFps", "Anim Picture"},
          {"m_bRestartOnGlobalVisibility", "Anim Picture"}}},
    };
    for (const SClass& c : classes)
    {
        std::vector<std::string> names, groups, expectedNames, expectedGroups;
        // Fields are walked newest first.
        c.meta->ForEachField(
            [&](qIMetaMember* m)
            {
                // Inserting at the front turns the newest-first walk back into the order of the
                // table. Names and groups are inserted alike, so the same index means the same
                // member in both lists.
                names.insert(names.begin(), m->GetName().CStr());
                groups.insert(groups.begin(), m->GetGroup().CStr());
            },
            false);
        for (const SMember& m : c.members)
        {
            expectedNames.emplace_back(m.name);
            expectedGroups.emplace_back(m.group);
        }
        EXPECT_EQ(names, expectedNames) << c.meta->GetName().CStr();
        EXPECT_EQ(groups, expectedGroups) << c.meta->GetName().CStr();
    }

    // Edits through the reflection keep the frames inside the grid and the rectangle in place.
    qC2dAnimPictureDesc anim;
    anim.Ui_SetEndFrame(15);
    // The property's name joins its getter and setter, and a write through it runs the setter with
    // its limits instead of writing the fields directly.
    const auto* grid = qC2dAnimPictureDesc::s_pMetaClass->FindPropertyByName<qIMetaProperty>(
        "Ui_GetGridSize/Ui_SetGridSize"_qs, false);
    ASSERT_NE(grid, nullptr);
    qCUInt2 size(0, 2);
    qCVariant value;
    // The variant refers to the local size, so that variable has to live until SetValue has
    // returned. The size 0 x 2 becomes 1 x 2, which has two cells, and the end frame drops from 15
    // to 1.
    value.SetReference(&size, grid->GetValueType());
    ASSERT_TRUE(grid->SetValue(&anim, value));
    EXPECT_EQ(anim.m_uColumns, 1u) << "a grid size of 0 becomes 1";
    EXPECT_EQ(anim.Ui_GetEndFrame(), 1u) << "the end frame follows the smaller grid";

    qC2dButtonDesc button;
    // Index 2 is the width of the rectangle. The other three numbers keep their defaults, so the
    // whole reads as 0, 0, 0.25, 1.
    button.m_oPictureUvsHover[2] = 0.25f;
    const auto* uvs = qC2dButtonDesc::s_pMetaClass->FindAttributeById<qIMetaAttribute>(0x078C6A0Cu, false);
    ASSERT_NE(uvs, nullptr);
    qCVariant read;
    ASSERT_TRUE(uvs->GetValue(&button, read));
    // The reflection gives the four stored floats out as one rectangle, which is why the variant's
    // value can be read through this type.
    EXPECT_EQ(*static_cast<const qCFloatRect*>(read.GetValue()), qCFloatRect(0.0f, 0.0f, 0.25f, 1.0f));
}
