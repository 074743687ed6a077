#include "ui/elements/PictureDesc.h"

#include "ElementDescTestSupport.h"
#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct PictureDescTest : ::testing::Test
{
    static void SetUpTestSuite()
    {
        EnsureMetaStarted();
        RegisterLibraries();
    }
};
} // namespace

TEST_F(PictureDescTest, AnimatedPictureSettersKeepTheFramesInsideTheGrid)
{
    struct SFrames
    {
        u32 start, loop, end, debug;
    };
    struct SCase
    {
        const char* what;
        void (*edit)(qC2dAnimPictureDesc&);
        SFrames expected;
        u32 columns, rows;
    };
    const SCase cases[] = {
        {"end beyond the grid", [](qC2dAnimPictureDesc& d) { d.Ui_SetEndFrame(20); }, {0, 0, 15, 0}, 4, 4},
        {"start then an earlier loop",
         [](qC2dAnimPictureDesc& d) {
             d.Ui_SetEndFrame(20);
             d.Ui_SetStartFrame(10);
             d.Ui_SetStartLoopFrame(5);
         },
         {10, 10, 15, 0}, 4, 4},
        {"a zero row becomes one",
         [](qC2dAnimPictureDesc& d) {
             d.Ui_SetEndFrame(15);
             d.Ui_SetStartLoopFrame(9);
             d.Ui_SetGridSize(2, 0);
         },
         {0, 1, 1, 0}, 2, 1},
        {"debug past the end shows the loop frame",
         [](qC2dAnimPictureDesc& d) {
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
    grid.GetFrameCell(6, cell);
    EXPECT_FLOAT_EQ(cell[0], 0.5f);
    EXPECT_FLOAT_EQ(cell[1], 0.25f);
    EXPECT_FLOAT_EQ(cell[0] + cell[2], 0.75f);
}

TEST_F(PictureDescTest, PicturesTakeTheirProportionsAndTexelsFromTheTexture)
{
    qC2dAnimPictureDesc anim;
    EXPECT_FLOAT_EQ(anim.GetAspectRatio(), 1.0f) << "no texture";
    const qCTexturePtr sheet = SizedUiTexture(anim.m_oTexture, "Sheet.png", 512, 256);
    anim.Ui_SetGridSize(4, 2);
    EXPECT_FLOAT_EQ(anim.GetAspectRatio(), 1.0f) << "one cell of 128 x 128";
    anim.Ui_SetGridSize(2, 2);
    EXPECT_FLOAT_EQ(anim.GetAspectRatio(), 2.0f);

    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(320, 180);
    qC2dPictureDesc picture;
    const qCTexturePtr strip = SizedUiTexture(picture.m_oTexture, "Strip.png", 30, 10);
    picture.m_aTextureRect[0] = 0.1f;
    picture.m_aTextureRect[2] = 0.5f;
    picture.m_cColor = {1.0f, 0.0f, 0.0f, 1.0f};
    picture.m_fSizeX = 0.0f;
    picture.m_fSizeY = 0.5f;
    picture.LoadResources();
    picture.RecomputeAspectRatio();
    EXPECT_FLOAT_EQ(picture.GetAspectRatio(), 3.0f);
    qCUIWindow* built = picture.BuildWindows(desktop, desktop->GetRect());
    auto* window = dynamic_cast<qCUIPicture*>(built);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_oTexture.Get(), strip.Get());
    EXPECT_FLOAT_EQ(window->m_aUV[0][0] * 30.0f, 3.0f) << "texels 3 to 18";
    EXPECT_FLOAT_EQ(window->m_aUV[1][0] * 30.0f, 18.0f);
    EXPECT_EQ(window->m_cColor.m_fG, 0.0f);
    EXPECT_EQ(window->GetRect(), (qSUIRect{25, 45, 270, 90})) << "width from the 3:1 texture";
    EXPECT_FALSE(window->IsMouseTarget());
    built->CloseAndDelete();

    // An animated picture plays its range; without a texture it is a plain window.
    anim.m_sName = "Spin";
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
    EXPECT_FLOAT_EQ(playing->m_fFramesPerSecond, 12.0f);
    built->CloseAndDelete();
    qC2dAnimPictureDesc empty;
    built = empty.BuildWindows(desktop, desktop->GetRect());
    EXPECT_EQ(dynamic_cast<qCUIAnimPicture*>(built), nullptr);
    built->CloseAndDelete();
}

TEST_F(PictureDescTest, PicturesReadEveryStoredVersion)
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
    const std::string stored = "b|=1\nb|=0\nu|=9\nu|=2\nu|=5\nu|=11\n";
    const size_t at = old.find(stored);
    ASSERT_NE(at, std::string::npos) << old;
    old.replace(at, stored.size(), "b|=1\nu|=2\nu|=11\n");
    qC2dAnimPictureDesc oldest;
    ASSERT_TRUE(LoadFromText(old, oldest)) << old;
    EXPECT_EQ(oldest.m_uStartLoopFrame, 2u);
    EXPECT_EQ(oldest.m_uEndFrame, 11u);
    EXPECT_TRUE(oldest.m_bRestartOnGlobalVisibility);

    // A picture before 1.5 has its first flag off; before 1.3 the whole texture.
    qC2dPictureDesc picture;
    picture.m_aTextureRect[0] = 0.25f;
    picture.m_bReceiveMouseEvents = true;
    std::string pictureText = SaveToText(picture);
    qC2dPictureDesc samePicture;
    ASSERT_TRUE(LoadFromText(pictureText, samePicture)) << pictureText;
    EXPECT_TRUE(samePicture.m_abFlags[0]);
    EXPECT_FLOAT_EQ(samePicture.m_aTextureRect[0], 0.25f);
    ASSERT_TRUE(SetRecordedVersion(pictureText, "qC2dPictureDesc", "1.2"));
    const std::string tail = "b|=1\nf|=0.25\nf|=0\nf|=1\nf|=1\nf|=1\nb|=1\nb|=0\nb|=0\n";
    const size_t tailAt = pictureText.find(tail);
    ASSERT_NE(tailAt, std::string::npos) << pictureText;
    pictureText.replace(tailAt, tail.size(), "b|=1\n");
    qC2dPictureDesc oldPicture;
    ASSERT_TRUE(LoadFromText(pictureText, oldPicture)) << pictureText;
    EXPECT_FALSE(oldPicture.m_abFlags[0]);
    EXPECT_TRUE(oldPicture.m_bReceiveMouseEvents);
    EXPECT_FLOAT_EQ(oldPicture.m_aTextureRect[0], 0.0f);
}
