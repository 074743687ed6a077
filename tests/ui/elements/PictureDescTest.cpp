#include "ui/elements/PictureDesc.h"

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

namespace
{
// A resource root with one texture file, "Ui\\Thirty.png", that descriptions resolve.
struct PictureDescTest : ResourceFolderTest
{
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        Write("Root/Ui/Thirty.png");
        ASSERT_TRUE(BuildDatabaseFromFolders());
        RegisterLibraries();
    }
    void TearDown() override
    {
        UnloadAllResources();
        ResourceFolderTest::TearDown();
    }
};

// The text without its last count value lines before the object's closing brace.
std::string WithoutLastValues(std::string text, u32 count)
{
    size_t end = text.rfind('}');
    for (u32 i = 0; i < count; ++i)
        end = text.rfind('\n', end - 2) + 1;
    text.erase(end, text.rfind('}') - end);
    return text;
}
} // namespace

TEST_F(PictureDescTest, ReadsEveryStoredVersionWithItsDefaults)
{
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
    const SCase cases[] = {{"1.5", 0, true, true, true, 0.25f, 0.5f},  {"1.4", 3, false, false, true, 0.25f, 0.5f},
                           {"1.3", 4, false, false, true, 0.25f, 0.5f}, {"1.2", 8, false, false, true, 0.0f, 0.5f},
                           {"1.1", 9, false, false, false, 0.0f, 0.5f}, {"1.0", 13, false, false, false, 0.0f, 1.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.version);
        std::string old = WithoutLastValues(text, c.dropped);
        ASSERT_TRUE(SetRecordedVersion(old, "qC2dPictureDesc", c.version));
        qC2dPictureDesc read;
        ASSERT_TRUE(LoadFromText(old, read)) << old;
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
    desc.m_oTexture.Resolve(&flags);
    ASSERT_NE(desc.m_oTexture.Get(), nullptr);
    desc.m_oTexture.Get()->SetSizeOnly(qCUInt2(30, 10));

    desc.CreateWindows(desktop);
    auto* picture = dynamic_cast<qCUIPicture*>(desc.GetWindow());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetParent(), desktop);
    EXPECT_EQ(picture->m_oTexture.Get(), desc.m_oTexture.Get());
    EXPECT_FLOAT_EQ(picture->m_aUV[0][0], 3.0f / 30.0f);
    EXPECT_FLOAT_EQ(picture->m_aUV[1][0], 18.0f / 30.0f);
    EXPECT_FLOAT_EQ(picture->m_aUV[2][1], 1.0f);
    EXPECT_FLOAT_EQ(picture->m_aUV[3][0], 3.0f / 30.0f);
    EXPECT_EQ(picture->m_cColor.m_fB, 0.5f);
    EXPECT_TRUE(picture->HasFlag(qCUIWindow::Flag_MouseTarget));
    EXPECT_FALSE(picture->HasFlag(qCUIWindow::Flag_ClipChildren));
    EXPECT_FLOAT_EQ(picture->m_fRotation, 0.5f);

    // Without a texture: a picture without one, its coordinates untouched.
    qC2dPictureDesc plain;
    plain.CreateWindows(desktop);
    auto* empty = dynamic_cast<qCUIPicture*>(plain.GetWindow());
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->m_oTexture);
    EXPECT_FLOAT_EQ(empty->m_aUV[1][0], 1.0f);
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
    const u32 before = anims.GetCount();
    {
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
        EXPECT_EQ(desc.GetWindow()->GetShowAnim(), &first.m_oAnim);
        desc.DestroyWindows(false);
        qC2dPictureDesc unknown;
        unknown.m_sAnimName = qCTString<>("Shrink");
        unknown.CreateWindows(desktop);
        EXPECT_EQ(unknown.GetWindow()->GetShowAnim(), nullptr);

        first.OnExitScene();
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
