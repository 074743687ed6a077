/*
 * Checks how a label description turns into a window: the text scale taken from the screen height,
 * the size and style handed to the built label, and the text form it is saved in, with two older
 * layouts. The last test has its own fixture, which sets up a resource folder, a database and the
 * text resolver hook before the label loads its sentence. From there, events sent to the text
 * resource drive the window's text until the resources are unloaded.
 */
#include "ui/elements/LabelDesc.h"

#include "app/SettingsTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "resources/ResourceTestSupport.h"
#include "ui/LocalText.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UiDrawTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct LabelDescTest : ::testing::Test
{
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

TEST_F(LabelDescTest, TheTextScaleFollowsTheScreenHeight)
{
    struct SCase
    {
        u32 lineHeight;
        i32 rootHeight;
        f32 relative;
        bool applies;
        f32 scale;
    };
    // The wanted height is the root height times the relative height, and the scale is that over
    // the font's line height: 1080 / 72 = 15 on a line of 30 gives 0.5. A relative height of zero
    // still applies, with 0.001 instead of zero. Line heights of 0 and 1000 are refused, the
    // second although 15 / 1000 = 0.015 is above 0.001.
    const SCase cases[] = {
        {30, 1080, 1.0f / 72.0f, true, 0.5f},
        {16, 180, 1.0f / 72.0f, true, 180.0f / 72.0f / 16.0f},
        {16, 180, 0.0f, true, 0.001f},
        {0, 1080, 1.0f / 72.0f, false, 0.0f},
        {1000, 1080, 1.0f / 72.0f, false, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.lineHeight);
        qCFont font;
        font.m_oData.m_uLineHeight = c.lineHeight;
        qCTextStyle style;
        style.m_fRelativeHeight = c.relative;
        f32 scale = 0.0f;
        EXPECT_EQ(qC2dLabelDesc::ComputeTextScale(c.rootHeight, style, font, scale), c.applies);
        EXPECT_FLOAT_EQ(scale, c.scale);
    }
}

TEST_F(LabelDescTest, BuildsItsLabelWithTheStyleAndItsProportions)
{
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(320, 180);
    qCFont font;
    MakeTestUiFont(font);
    qC2dLabelDesc label;
    label.m_sText = "Hello";
    label.m_oStyle.m_oFont.GetPointer() = qCFontPtr(&font);
    label.m_oStyle.m_cColor = {1.0f, 0.0f, 0.0f, 1.0f};
    label.m_oStyle.m_uHorizontalAlign = 2;
    label.m_oStyle.m_bUpperCase = true;
    label.m_oStyle.m_bJustify = true;
    // A zero width is worked out from the aspect ratio; the height is a fraction of the desktop's,
    // 0.1 x 180 = 18 pixels.
    label.m_fSizeX = 0.0f;
    label.m_fSizeY = 0.1f;
    EXPECT_FLOAT_EQ(label.GetAspectRatio(), 50.0f / 16.0f) << "five glyphs of 10 on a line of 16";
    qCUIWindow* built = label.BuildWindows(desktop, desktop->GetRect());
    auto* window = dynamic_cast<qCUILabel*>(built);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetText(), qCTString<>("Hello"));
    EXPECT_EQ(window->m_cTextColor.m_fG, 0.0f);
    EXPECT_EQ(window->m_iAlignH, 2);
    EXPECT_TRUE(window->m_bUpperCase);
    EXPECT_TRUE(window->m_bJustify);
    // Hovered, with its tooltip, but a press on it takes neither the focus nor the mouse.
    EXPECT_TRUE(window->IsMouseTarget());
    EXPECT_EQ(window->m_uFlags2 & qCUIWindow::Flag2_FocusOnClick, 0);
    EXPECT_FALSE(window->HasFlag(qCUIWindow::Flag_ClipChildren));
    EXPECT_EQ(window->GetRect().m_iHeight, 18);
    EXPECT_EQ(window->GetRect().m_iWidth, 56) << "18 x 50 / 16, truncated";
    // The style's relative height was left at its default, which gives 180 / 72 = 2.5 pixels on a
    // line of 16. The scale follows the desktop's height, not the label's 18 pixels.
    EXPECT_FLOAT_EQ(window->m_fTextScale, 2.5f / 16.0f);
    built->CloseAndDelete();

    qCTString<qChar> name;
    label.GetClassLabel(name);
    EXPECT_EQ(name, qCTString<qChar>("Hello"));
    label.m_sName = "Title";
    label.GetClassLabel(name);
    EXPECT_EQ(name, qCTString<qChar>("Title")) << "the name, not the text";
    label.m_oStyle.m_oFont.GetPointer().Release();
}

TEST_F(LabelDescTest, ReadsTheOldInlineLookAndTheFourthVersionsStyleName)
{
    qC2dLabelDesc written;
    written.m_sText = "Score";
    written.m_oStyle.m_fRelativeHeight = 0.05f;
    std::string text = SaveToText(written);
    qC2dLabelDesc same;
    ASSERT_TRUE(LoadFromText(text, same)) << text;
    EXPECT_EQ(same.m_sText, qCTString<>("Score"));
    EXPECT_FLOAT_EQ(same.m_oStyle.m_fRelativeHeight, 0.05f);

    // 1.4: a style name after the style.
    std::string v4 = text;
    ASSERT_TRUE(SetRecordedVersion(v4, "qC2dLabelDesc", "1.4"));
    // The lines carry a type letter and a value but no field name, so the position matters: before
    // the last brace, the style name is the last field.
    v4.insert(v4.rfind('}'), "s|=Shared\n");
    qC2dLabelDesc fourth;
    ASSERT_TRUE(LoadFromText(v4, fourth)) << v4;
    EXPECT_EQ(fourth.m_sStyleName, qCTString<>("Shared"));

    // 1.2: font, text, colour, size, alignments and justify inline; the size is kept as it is.
    std::string v2 = text;
    ASSERT_TRUE(SetRecordedVersion(v2, "qC2dLabelDesc", "1.2"));
    const size_t at = v2.find("s|=Score\n");
    ASSERT_NE(at, std::string::npos) << v2;
    // The lines ahead of the text stay as saved. In the new list the four values after the text
    // are the colour, 0.02 is the relative height, and 2 and 0 are the horizontal and vertical
    // alignments.
    v2.replace(at, v2.rfind('}') - at,
               "s|=Fonts\ns|=Small.fnt\ns|=Score\nf|=1\nf|=0\nf|=0\nf|=1\nf|=0.02\nu|=2\nu|=0\nb|=1\n");
    qC2dLabelDesc second;
    ASSERT_TRUE(LoadFromText(v2, second)) << v2;
    EXPECT_EQ(second.m_sText, qCTString<>("Score"));
    EXPECT_FLOAT_EQ(second.m_oStyle.m_fRelativeHeight, 0.02f);
    EXPECT_EQ(second.m_oStyle.m_cColor.m_fG, 0.0f);
    EXPECT_EQ(second.m_oStyle.m_uHorizontalAlign, 2u);
    EXPECT_EQ(second.m_oStyle.m_uVerticalAlign, 0u);
    EXPECT_TRUE(second.m_oStyle.m_bJustify);
    EXPECT_EQ(second.m_oStyle.m_oFont.GetName(), qCTString<>("Small.fnt"));
    EXPECT_FALSE(second.m_oStyle.m_oFont.IsEmpty());
}

namespace
{
class LabelDescTextTest : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        // The file must exist before the database is built from the folders. Its content plays no
        // part in the test, which sets m_sText by hand.
        ResourceFolderTest::SetUp();
        Write("Root/Texts/Menu~GAM.csv", "not read yet");
        ASSERT_TRUE(BuildDatabaseFromFolders());
        RegisterLibraries();
        LocalTextResolverHook(true);
    }
    void TearDown() override
    {
        // Resources are unloaded while the hook and the folder are still in place, the reverse of
        // the setup.
        UnloadAllResources();
        LocalTextResolverHook(false);
        ResourceFolderTest::TearDown();
    }
};
} // namespace

TEST_F(LabelDescTextTest, TheWindowFollowsReloadsOfTheTextOnlyWhileResourcesAreLoaded)
{
    CLogCapture log;
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    qC2dLabelDesc label;
    label.m_oSentence.Set("Texts"_qs, "Menu~GAM.csv"_qs, "PLAY"_qs);
    label.m_sText = "Play";
    label.LoadResources();
    qIResource* text = label.m_oSentence.GetTextResource();
    ASSERT_NE(text, nullptr);
    label.CreateWindows(desktop);
    qCUIWindow* window = label.GetWindow();
    EXPECT_EQ(window->GetText(), qCTString<>("Play"));
    label.m_sText = "Jouer";
    text->Dispatch(ResourceEvent_BeforeReload);
    EXPECT_EQ(window->GetText(), qCTString<>("Play")) << "not before the reload ends";
    text->Dispatch(ResourceEvent_AfterReload);
    EXPECT_EQ(window->GetText(), qCTString<>("Jouer"));
    qCTResourcePtr<qIResource> held(text); // the text stays while the label lets it go
    label.UnloadResources();
    label.m_sText = "Spielen";
    text->Dispatch(ResourceEvent_AfterReload);
    EXPECT_EQ(window->GetText(), qCTString<>("Jouer")) << "no longer listening";
    label.DestroyWindows(false);
}
