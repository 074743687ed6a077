/*
 * Tests the scroll bar, split picture and scroll panel descriptions on a 320 x 180 desktop that
 * the fixture makes anew for each test. Windows are built from a description, checked through
 * their toolkit type and closed by the test. Old files are imitated by saving current text,
 * lowering the recorded version and editing the value lines to the older layout.
 */
#include "ui/elements/ScrollDesc.h"

#include "ElementDescTestSupport.h"
#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIScrollPanel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
struct ScrollDescTest : ::testing::Test
{
    // The reflection and the libraries are process-wide, so they are set up once for the suite,
    // before the first description is built.
    static void SetUpTestSuite()
    {
        EnsureMetaStarted();
        RegisterLibraries();
    }
    void SetUp() override
    {
        m_pDesktop = m_oManager.CreateDesktop(nullptr, "Main");
        // The sizes expected in the tests follow from this: 0.05 x 180 = 9 for a border and 0.1 x
        // 180 = 18 for a bar.
        m_pDesktop->SetSize(320, 180);
    }
    qCUIManager m_oManager;
    qCUIDesktop* m_pDesktop = nullptr;
};
} // namespace

TEST_F(ScrollDescTest, AScrollBarIsVerticalWithATenthThumbAndOldFilesKeepIt)
{
    qC2dScrollBarDesc bar;
    qCUIWindow* built = bar.BuildWindows(m_pDesktop, m_pDesktop->GetRect());
    auto* window = dynamic_cast<qCUIScrollBar*>(built);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->m_bVertical);
    EXPECT_FLOAT_EQ(window->GetThumbFraction(), 0.1f);
    built->CloseAndDelete();

    bar.m_iOrientation = 0;
    bar.m_fBarFraction = 0.5f;
    std::string text = SaveToText(bar);
    qC2dScrollBarDesc same;
    ASSERT_TRUE(LoadFromText(text, same)) << text;
    EXPECT_EQ(same.m_iOrientation, 0);
    EXPECT_FLOAT_EQ(same.m_fBarFraction, 0.5f);
    ASSERT_TRUE(SetRecordedVersion(text, "qC2dScrollBarDesc", "1.0"));
    // Version 1.0 ends without the bar fraction. The erased line is 7 characters long with its
    // newline, and the value then has to come back as the default 0.1, not as 0.5.
    text.erase(text.rfind("f|=0.5\n"), 7);
    qC2dScrollBarDesc old;
    ASSERT_TRUE(LoadFromText(text, old)) << text;
    EXPECT_FLOAT_EQ(old.m_fBarFraction, 0.1f);
}

TEST_F(ScrollDescTest, ASplitPictureCutsItsTextureAndUsesASharedStyleOnlyWhileItIsLive)
{
    qCUISplitPictureDesc split;
    const qCTexturePtr frame = SizedUiTexture(split.m_oStyle.m_oTexture, "Frame.png", 64, 64);
    split.m_oStyle.m_uBorderWidth = split.m_oStyle.m_uBorderHeight = 16;
    split.m_oStyle.m_oBorderSize.m_bInRootHeights = true;
    split.m_oStyle.m_oBorderSize.m_fX = split.m_oStyle.m_oBorderSize.m_fY = 0.05f;
    split.m_oStyle.m_uTilesX = 0;
    split.LoadResources();
    qCUIWindow* built = split.BuildWindows(m_pDesktop, m_pDesktop->GetRect());
    auto* window = dynamic_cast<qCUISplitPicture*>(built);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_oTexture.Get(), frame.Get());
    // The cuts lie one border in from each side of the 64-texel texture: at 16 and at 64 - 16 =
    // 48.
    EXPECT_EQ(window->m_aSourceA[0], 16);
    EXPECT_EQ(window->m_aSourceB[1], 48);
    EXPECT_EQ(window->m_aDestBorder[0], 9) << "0.05 of the root's 180";
    EXPECT_EQ(window->m_aTiles[0], 0);
    EXPECT_FALSE(window->IsMouseTarget());
    built->CloseAndDelete();

    qCUISplitPictureStyle shared;
    shared.m_sName = "Frame";
    shared.m_cColor = {0.0f, 1.0f, 0.0f, 1.0f};
    // The name alone does not switch styles. It is looked up among the live styles at each call,
    // so the same description answers with its own style, then the shared one, then its own again.
    split.m_sStyleName = "Frame";
    EXPECT_EQ(&split.GetSplitStyle(), &split.m_oStyle) << "not live yet";
    qC2dElementStyleMgr::Get().AddStyle(&shared);
    EXPECT_EQ(&split.GetSplitStyle(), &shared);
    // The manager hands back the address of this local style, so it has to be taken out before the
    // variable goes.
    qC2dElementStyleMgr::Get().RemoveStyle(&shared);
    EXPECT_EQ(&split.GetSplitStyle(), &split.m_oStyle) << "gone: back to its own";
}

TEST_F(ScrollDescTest, AScrollPanelBuildsItsChildrenInItsContentAndReadsItsOldBar)
{
    qCUIScrollPanelDesc panel;
    panel.m_sName = "List";
    auto* row = new qC2dElementDesc();
    row->m_sName = "Row";
    panel.AddChild(row);
    panel.m_oStyle.m_oBarThickness.m_fX = 0.1f;
    qCUIWindow* built = panel.BuildWindows(m_pDesktop, m_pDesktop->GetRect());
    auto* window = dynamic_cast<qCUIScrollPanel*>(built);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->m_pContent, nullptr);
    EXPECT_NE(window->m_pContent->FindChild("Row"), nullptr);
    EXPECT_EQ(window->FindChild("Row"), nullptr) << "not directly under the panel";
    EXPECT_EQ(window->m_iBarThickness, 18) << "a tenth of the panel's height";
    ASSERT_TRUE(panel.BindWindows(built));
    // The description lets go of the windows it was bound to before they are closed, so that it is
    // not left pointing at them.
    panel.ForgetWindows();
    built->CloseAndDelete();

    // 1.2: the bar inline, no style object, no style name.
    qCUIScrollPanelDesc leaf;
    leaf.m_sStyleName = "Gone";
    std::string text = SaveToText(leaf);
    ASSERT_TRUE(SetRecordedVersion(text, "qCUIScrollPanelDesc", "1.2"));
    // The 8 is the length of the marker with its newline, so base is the start of the line after
    // it. Everything from there to the closing brace is replaced.
    const size_t base = text.find("s|=Gone\n") + 8;
    // The array holds three textures of two strings each, which makes six string lines. The last
    // pair, "A" and "Bar.png", is therefore entry 2. The two floats 0.2 and 0.3 are the bar
    // thickness, the second being its Y value.
    const std::string inlineBar = "u|Array.Length=3\ns|=\ns|=\ns|=\ns|=\ns|=A\ns|=Bar.png\ni|=0\nb|=0\nb|=1\nf|=0.2\nf|=0.3\n"
                                  "b|=1\nb|=0\nb|=0\nf|=0\nb|=0\n";
    text.replace(base, text.find('}', base) - base, inlineBar);
    qCUIScrollPanelDesc old;
    ASSERT_TRUE(LoadFromText(text, old)) << text;
    EXPECT_TRUE(old.m_sStyleName.IsEmpty());
    EXPECT_EQ(old.m_oStyle.m_uOrientation, 0u);
    EXPECT_TRUE(old.m_oStyle.m_oBarThickness.m_bInRootHeights);
    EXPECT_FLOAT_EQ(old.m_oStyle.m_oBarThickness.m_fY, 0.3f);
    EXPECT_TRUE(old.m_oStyle.m_bPanelFlagC);
    EXPECT_EQ(old.m_oStyle.m_aoTexture[2].GetName(), qCTString<>("Bar.png"));
}
