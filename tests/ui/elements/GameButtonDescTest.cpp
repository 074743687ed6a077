/*
 * Checks the description of a game button: the side it derives from its picture, the button it
 * builds from a shared style, and how it reads older saved text. Descriptions are saved with the
 * current code, and the resulting text is then rewritten by string edits into older versions, a
 * former class name or a former base class. The picture comes from the texture library, so the
 * libraries are registered once before the tests run.
 */
#include "ui/elements/GameButtonDesc.h"

#include "ui/elements/Navigation.h"

#include "ElementDescTestSupport.h"
#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct GameButtonDescTest : ::testing::Test
{
    static void SetUpTestSuite()
    {
        EnsureMetaStarted();
        RegisterLibraries();
    }
};
} // namespace

TEST_F(GameButtonDescTest, SpriteSheetsSizeTheDerivedSideByOneCell)
{
    qCUIGameButtonDesc desc;
    qCUIGameButtonStateAnim& standard = desc.m_oStyle.m_aoStateAnims[qSUIGameButtonState::Standard];
    standard.m_uColumns = 4;
    standard.m_uRows = 2;
    EXPECT_FLOAT_EQ(desc.GetAspectRatio(), 1.0f) << "no picture";
    // Without a picture the ratio is 1, and 4 columns by 2 rows make a cell half as wide as it is
    // high, so width 100 gives height 200.
    EXPECT_EQ(desc.GetHeightFromWidth({}, 100), 200) << "the cells still count";
    const qCTexturePtr sheet = SizedUiTexture(desc.m_oStyle.m_aoBackground[0], "Sheet.png", 512, 128);
    desc.m_oStyle.LoadResources();
    EXPECT_FLOAT_EQ(desc.GetAspectRatio(), 4.0f);
    // The sheet is 512 by 128, so a cell is 128 by 64, twice as wide as high: width 100 gives 50,
    // and height 50 gives 100.
    EXPECT_EQ(desc.GetHeightFromWidth({}, 100), 50);
    EXPECT_EQ(desc.GetWidthFromHeight({}, 50), 100);

    // Built from a live shared style, laid out in pixels of the root.
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(320, 180);
    qCUIGameButtonStyle shared;
    shared.m_sName = "Menu";
    shared.m_acText[qSUIGameButtonState::Hovered] = {1.0f, 0.0f, 0.0f, 1.0f};
    shared.m_oTextStyle.m_fRelativeHeight = 0.1f;
    shared.m_oTextSize.m_bInRootHeights = true;
    shared.m_oTextSize.m_fX = 0.5f;
    shared.m_oTextSize.m_fY = 0.25f;
    // The description finds the style by name while building, so it has to be registered before
    // BuildWindows and, being a local, removed before the test ends.
    qC2dElementStyleMgr::Get().AddStyle(&shared);
    desc.m_sStyleName = "Menu";
    desc.m_sRawText = "Play";
    desc.m_iMode = qSUIGameButtonMode::Select;
    desc.m_bListenToNavigable = false;
    qCUIWindow* built = desc.BuildWindows(desktop, desktop->GetRect());
    auto* button = dynamic_cast<qCUIGameButton*>(built);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetText(), qCTString<>("Play"));
    EXPECT_EQ(button->GetMode(), qSUIGameButtonMode::Select);
    EXPECT_EQ(button->m_aTextColor[qSUIGameButtonState::Hovered].m_fG, 0.0f);
    EXPECT_EQ(button->m_aBackground[0].Get(), nullptr) << "the shared style has no picture";
    // Sizes are fractions of the root height of 180: 0.1 gives 18 for the font, 0.5 gives 90 and
    // 0.25 gives 45. The text width is taken from the height too, not from the root's width of
    // 320.
    EXPECT_EQ(button->m_iFontSize, 18);
    EXPECT_EQ(button->m_aiTextSize[0], 90);
    EXPECT_EQ(button->m_aiTextSize[1], 45);
    EXPECT_EQ(button->m_pHoverSound, nullptr) << "an empty sound is not kept";
    built->CloseAndDelete();
    qC2dElementStyleMgr::Get().RemoveStyle(&shared);
    desc.m_oStyle.UnloadResources();
}

TEST_F(GameButtonDescTest, ReadsEveryStoredMinor)
{
    qCUIGameButtonDesc written;
    written.m_iMode = qSUIGameButtonMode::Switch;
    written.m_sRawText = "Quit";
    written.m_acOverlay[1] = {0.5f, 0.5f, 0.5f, 1.0f};
    written.m_bListenToNavigable = false;
    const std::string text = SaveToText(written);
    qCUIGameButtonDesc same;
    ASSERT_TRUE(LoadFromText(text, same)) << text;
    EXPECT_EQ(same.m_iMode, qSUIGameButtonMode::Switch);
    EXPECT_EQ(same.m_sRawText, qCTString<>("Quit"));
    EXPECT_FLOAT_EQ(same.m_acOverlay[1].m_fR, 0.5f);
    EXPECT_FALSE(same.m_bListenToNavigable);

    // 1.13: a style name after the style; 1.11: four link names before the mode.
    const size_t mode = text.find("i|=2\n");
    // Switch is saved as 2, and the first such int is taken to be the mode; the older layouts are
    // placed relative to it.
    ASSERT_NE(mode, std::string::npos) << text;
    std::string v13 = text;
    ASSERT_TRUE(SetRecordedVersion(v13, "qCUIGameButtonDesc", "1.13"));
    // The offset in mode was measured in the unedited text and still fits here, because 1.13 is as
    // long as the 1.14 it replaces.
    const size_t sentence = v13.find("u|=3\n", mode); // the sentence's own version opens it
    ASSERT_NE(sentence, std::string::npos) << v13;
    v13.insert(sentence, "s|=Shared\n");
    qCUIGameButtonDesc thirteen;
    ASSERT_TRUE(LoadFromText(v13, thirteen)) << v13;
    EXPECT_EQ(thirteen.m_sStyleName, qCTString<>("Shared"));
    EXPECT_FALSE(thirteen.m_bListenToNavigable);

    // Starts from the 1.13 text, so the style name line stays in; four link names are added and
    // the listen flag, the last b|=0, is cut.
    std::string v11 = v13;
    ASSERT_TRUE(SetRecordedVersion(v11, "qCUIGameButtonDesc", "1.11"));
    v11.insert(v11.find("i|=2\n"), "s|=Up\ns|=Down\ns|=\ns|=\n");
    const size_t listen = v11.rfind("b|=0\n");
    v11.erase(listen, 5);
    qCUIGameButtonDesc eleven;
    ASSERT_TRUE(LoadFromText(v11, eleven)) << v11;
    EXPECT_EQ(eleven.m_iMode, qSUIGameButtonMode::Switch);
    EXPECT_TRUE(eleven.m_bListenToNavigable) << "not stored before 1.13";
    EXPECT_EQ(eleven.m_sRawText, qCTString<>("Quit"));
}

TEST_F(GameButtonDescTest, FormerClassNamesAndBasesRead)
{
    // A navigable description stored under its former name.
    qCUINavigableDesc navigable;
    navigable.m_sName = "Play";
    navigable.m_asLinkNames[1] = "Quit";
    std::string text = SaveToText(navigable);
    ASSERT_GT(ReplaceAllOf(text, "qCUINavigableDesc", "qCUISelectableDesc"), 0);
    qCUINavigableDesc renamed;
    ASSERT_TRUE(LoadFromText(text, renamed)) << text;
    EXPECT_EQ(renamed.m_asLinkNames[1], qCTString<>("Quit"));

    // A game button stored when it derived from the navigable description: the chain has that
    // class between the button and the element description.
    qCUIGameButtonDesc button;
    button.m_sName = "Ok";
    button.m_iMode = 2;
    std::string stored = SaveToText(button);
    const std::string buttonLine = "qCUIGameButtonDesc[256146614](1.14)<[126437069]";
    const size_t at = stored.find(buttonLine);
    ASSERT_NE(at, std::string::npos) << stored;
    // Points the button at the id of the navigable description, whose own class line is added
    // below with the button's former base id.
    stored.replace(at, buttonLine.size(), "qCUIGameButtonDesc[256146614](1.14)<[256136835]");
    const size_t count = stored.find("*Classes=");
    ASSERT_NE(count, std::string::npos);
    const size_t countEnd = stored.find_first_of("\r\n", count);
    // The number starts after the nine characters of "*Classes=". The old count serves as the
    // index of the added line: with 4 classes the new one is *Class4 and the header says 5.
    const int classes = std::stoi(stored.substr(count + 9, countEnd - count - 9));
    stored.replace(count, countEnd - count, "*Classes=" + std::to_string(classes + 1));
    // Searched only now, since a longer count, 9 to 10 for instance, moves everything behind it.
    const size_t lastClass = stored.find("*Objects=");
    ASSERT_NE(lastClass, std::string::npos);
    stored.insert(lastClass, "*Class" + std::to_string(classes) + "=qCUINavigableDesc[256136835](1.0)<[126437069]\r\n");
    qCUIGameButtonDesc old;
    ASSERT_TRUE(LoadFromText(stored, old)) << stored;
    EXPECT_EQ(old.m_sName, qCTString<>("Ok"));
    EXPECT_EQ(old.m_iMode, 2);
}

// Every five-state array names its elements "<array>[i]" in the text form, whatever the field.
TEST_F(GameButtonDescTest, StateArraysNameTheirElementsByIndex)
{
    qCUIGameButtonStyle style;
    style.m_acText[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const std::string text = SaveToText(style);
    // Counts matches anywhere in the text; four arrays of five elements each give every index four
    // times.
    auto count = [&text](const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // Backgrounds, state animations, background colours and text colours.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(count("<array>[" + std::to_string(i) + "]"), 4) << i << "\n" << text;
    EXPECT_EQ(text.find("m_ao"), std::string::npos) << text;
    EXPECT_EQ(text.find("m_ac"), std::string::npos) << text;
    qCUIGameButtonStyle read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_FLOAT_EQ(read.m_acText[4].m_fB, 0.75f);
}
