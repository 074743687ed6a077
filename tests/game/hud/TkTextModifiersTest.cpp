// Inline input icons and colour codes in laid-out text: the icon code table, the room each
// reserved character takes or gives up, the colouring between switches, the left-stick run that a
// pad shows as one icon, and the record the post drawer consumes.
#include "game/hud/TkTextModifiers.h"
#include "game/menus/TkInputIcons.h"

#include "game_objects/GameInputAtlas.h"
#include "game_objects/InputAtlasTestSupport.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/toolkit/GlyphQuadDrawer.h"
#include "ui/toolkit/UIDrawer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Characters of the icons and switches used below.
constexpr char16_t kFly = 189, kStickUp = 163, kStickLeft = 175, kStickDown = 240, kStickRight = 165;
constexpr char16_t kColour0 = 9632, kColour4 = 9827, kInvisible = 172;

class TkTextModifiersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every character up to the colour switches has a glyph 8 wide advancing by 10.
        MakeGlyphTableFont(m_oFont, 10000, 8.0f, [](u32) { return 10.0f; });
        qCGameInputAtlasManager::OnInitHook(true);
        for (u32 i = 0; i < 5; ++i)
            m_aColours[i] = qCColor(0.1f * f32(i + 1), 0.5f, 0.25f, 1.0f);
    }
    void TearDown() override { qCGameInputAtlasManager::OnInitHook(false); }

    // The quads of text (UTF-16) laid out at (0, 0) through the modifier, scale 2.
    std::vector<qS2dQuad> Layout(const std::u16string& text)
    {
        qCTString<qCharW> wide;
        for (char16_t c : text)
            wide.AppendChar(qCharW(c));
        std::vector<qS2dQuad> quads(text.size() + 1);
        qSTextDrawStyle style;
        style.m_fSize = 2.0f;
        style.m_pFilter = &m_oModifier;
        u32 count = 0;
        qCFont::LayoutText(m_oFont, quads.data(), u32(quads.size()), count, qCTStringRef<qCharW>(wide), 0.0f, 0.0f, style);
        quads.resize(count);
        return quads;
    }
    static bool IsErased(const qS2dQuad& quad)
    {
        return quad.m_avTexCoords[2] == qCVec2(0.0f, 0.0f) && quad.m_aColors[0].m_fA == 0.0f;
    }

    qCFont m_oFont;
    qCTkTextDrawRectModifier m_oModifier;
    qCColor m_aColours[5];
};
} // namespace

TEST(TkInputIcons, CharactersIconNumbersAndInputNames)
{
    struct SCase
    {
        u16 m_uChar;
        u32 m_uIcon;
        const char* m_pInput;
    } cases[] = {
        {189, 1, "Player Fly"},      {u16('A'), 23, ""},     {0, 8, ""},
        {164, 12, "Hud Quest Toggle"}, {8363, 17, "Right Stick"}, {9632, 18, ""},
        {9827, 22, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_uChar);
        EXPECT_EQ(IconNumberOfCharacter(c.m_uChar), c.m_uIcon);
        EXPECT_EQ(InputNameOfIconNumber(c.m_uIcon), qCTString<>(c.m_pInput));
    }
    EXPECT_EQ(CharacterOfIconNumber(9), 0u);
    EXPECT_EQ(CharacterOfIconNumber(23), 0u);
    EXPECT_EQ(CharacterOfIconNumber(7), 181u);
    for (u32 icon = 18; icon <= 22; ++icon)
        EXPECT_NE(CharacterOfIconNumber(icon), 0u) << icon;
}

TEST_F(TkTextModifiersTest, AnIconBecomesASquareRoomAndIsRemembered)
{
    const std::vector<qS2dQuad> quads = Layout(u"a" + std::u16string(1, kFly) + u"b");
    ASSERT_EQ(quads.size(), 3u);
    ASSERT_EQ(m_oModifier.GetIconCount(), 1u);
    EXPECT_EQ(m_oModifier.GetIcon(0), 1u);
    // Line height 16 at scale 2: a 32-pixel square on the line's top, after the 20-pixel advance.
    const qS2dQuad& room = quads[1];
    EXPECT_TRUE(IsErased(room));
    EXPECT_EQ(room.m_vPosition0, qCVec2(20.0f, 0.0f));
    EXPECT_EQ(room.m_vPosition1, qCVec2(52.0f, 32.0f));
    EXPECT_EQ(m_oModifier.GetIconQuad(0).m_vPosition1, room.m_vPosition1);
    // The next glyph starts after the square (its width grew from 16 to 32).
    EXPECT_EQ(quads[2].m_vPosition0.m_fX, 56.0f);
}

TEST_F(TkTextModifiersTest, TheInvisibleCharacterTakesNoRoom)
{
    const std::vector<qS2dQuad> quads = Layout(u"a" + std::u16string(1, kInvisible) + u"b");
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_TRUE(IsErased(quads[1]));
    EXPECT_EQ(quads[2].m_vPosition0.m_fX, quads[1].m_vPosition0.m_fX);
    EXPECT_EQ(m_oModifier.GetIconCount(), 0u);
}

TEST_F(TkTextModifiersTest, ColourSwitchesColourTheWordBetweenThem)
{
    m_oModifier.SetColours(m_aColours);
    const std::u16string text = std::u16string(1, kColour0) + u"ab" + std::u16string(1, kColour0) + u"c" +
                                std::u16string(1, kColour4) + std::u16string(1, kFly);
    const std::vector<qS2dQuad> quads = Layout(text);
    ASSERT_EQ(quads.size(), 7u);
    // Both switches vanish and give up their room.
    EXPECT_TRUE(IsErased(quads[0]));
    EXPECT_TRUE(IsErased(quads[3]));
    EXPECT_EQ(quads[1].m_vPosition0.m_fX, 0.0f);
    EXPECT_EQ(quads[4].m_vPosition0.m_fX, quads[3].m_vPosition0.m_fX);
    for (u32 i : {1u, 2u})
        for (const qCColor& corner : quads[i].m_aColors)
            EXPECT_EQ(corner, m_aColours[0]) << i;
    EXPECT_EQ(quads[4].m_aColors[0], qCColor::White);
    // An icon right after a switch is not coloured; the colouring the text left open goes on into
    // the next text, in the last switch's colour.
    EXPECT_TRUE(IsErased(quads[5]));
    EXPECT_EQ(quads[6].m_aColors[0].m_fA, 0.0f);
    EXPECT_EQ(m_oModifier.GetIconCount(), 1u);
    EXPECT_TRUE(m_oModifier.IsColored());
    const std::vector<qS2dQuad> next = Layout(u"d");
    EXPECT_EQ(next[0].m_aColors[0], m_aColours[4]);
}

TEST_F(TkTextModifiersTest, WithoutColoursASwitchTogglesButKeepsTheColour)
{
    const std::vector<qS2dQuad> quads = Layout(std::u16string(1, kColour4) + u"a");
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_TRUE(IsErased(quads[0]));
    EXPECT_EQ(quads[1].m_aColors[0], qCColor::White);
    EXPECT_EQ(m_oModifier.GetColor(), qCColor::White);
}

TEST_F(TkTextModifiersTest, TheLeftStickRunIsOneIconWithAPadAndFourWithKeyboard)
{
    const std::u16string run = {kStickUp, kStickLeft, kStickDown, kStickRight};
    struct SCase
    {
        bool m_bKeyboard;
        std::vector<u32> m_vIcons;
    } cases[] = {{false, {16}}, {true, {13, 14, 15, 16}}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_bKeyboard);
        qCGameInputAtlasManager::GetInstance()->SetKeyboardMode(c.m_bKeyboard);
        m_oModifier.ClearIcons();
        const std::vector<qS2dQuad> quads = Layout(run + u"x");
        ASSERT_EQ(m_oModifier.GetIconCount(), c.m_vIcons.size());
        for (u32 i = 0; i < c.m_vIcons.size(); ++i)
            EXPECT_EQ(m_oModifier.GetIcon(i), c.m_vIcons[i]);
        EXPECT_FALSE(m_oModifier.IsSkipping());
        // The glyph after the run is shown as it is.
        EXPECT_FALSE(IsErased(quads.back()));
    }
    // A run the text does not close goes on into the next text, up to its closing character.
    qCGameInputAtlasManager::GetInstance()->SetKeyboardMode(false);
    m_oModifier.ClearIcons();
    Layout(std::u16string(1, kStickUp));
    EXPECT_TRUE(m_oModifier.IsSkipping());
    const std::vector<qS2dQuad> next = Layout(u"y" + std::u16string(1, kStickRight) + u"z");
    ASSERT_EQ(next.size(), 3u);
    EXPECT_TRUE(IsErased(next[0]));
    EXPECT_FALSE(m_oModifier.IsSkipping());
    EXPECT_FALSE(IsErased(next[2]));
    ASSERT_EQ(m_oModifier.GetIconCount(), 1u);
    EXPECT_EQ(m_oModifier.GetIcon(0), 16u);
}

TEST_F(TkTextModifiersTest, FromTheEleventhIconOnNothingIsModified)
{
    const std::vector<qS2dQuad> quads = Layout(std::u16string(11, kFly) + std::u16string(1, kInvisible));
    ASSERT_EQ(quads.size(), 12u);
    EXPECT_EQ(m_oModifier.GetIconCount(), 10u);
    EXPECT_TRUE(IsErased(quads[9]));
    EXPECT_FALSE(IsErased(quads[10]));
    EXPECT_FALSE(IsErased(quads[11]));
}

TEST_F(TkTextModifiersTest, ThePostDrawerConsumesTheRecordOnlyUnderARootState)
{
    Layout(std::u16string(2, kFly));
    qCTkTextPostDrawer post;
    qCGlyphQuadDrawer drawer;
    qITextPostDrawer& hook = post;
    hook.PostDraw(drawer, &m_oModifier);
    EXPECT_EQ(m_oModifier.GetIconCount(), 2u);
    post.SetHasRootState(true);
    // Another filter is not the game's modifier.
    qITextDrawRectModifier other;
    hook.PostDraw(drawer, &other);
    EXPECT_EQ(m_oModifier.GetIconCount(), 2u);
    // Without an input display nothing draws, but the record is used up.
    hook.PostDraw(drawer, &m_oModifier);
    EXPECT_EQ(m_oModifier.GetIconCount(), 0u);
}

// The value each icon glyph hands on is the opacity its icon is drawn at: the display's own
// opacity (a template window's) is not the text's.
TEST_F(TkTextModifiersTest, TheRememberedValueIsTheOpacityTheIconIsDrawnAt)
{
    qCGameInputAtlasManager& atlases = *qCGameInputAtlasManager::GetInstance();
    AddSpaceGlyphAction(atlases, "Player Fly"_qs);

    qCUIGameInputDisplay display;
    display.m_fAlpha = 0.25f;
    qCTkTextPostDrawer post;
    post.SetHasRootState(true);
    post.SetDisplays(&display, nullptr);

    // As the layout hands the glyphs over: 1.
    Layout(u"a" + std::u16string(1, kFly));
    ASSERT_EQ(m_oModifier.GetIconCount(), 1u);
    EXPECT_EQ(m_oModifier.GetIconValue(0), 1);
    // Values 1 and 0 remembered in that order.
    m_oModifier.ClearIcons();
    for (i32 value : {1, 0})
    {
        qCTkTextDrawRectModifier::SGlyph g;
        g.m_uChar = kFly;
        g.m_fSize = 16.0f;
        g.m_iValue = value;
        qS2dQuad quad;
        m_oModifier.ModifyGlyph(g, quad);
    }
    ASSERT_EQ(m_oModifier.GetIconCount(), 2u);
    EXPECT_EQ(m_oModifier.GetIconValue(1), 0);
    qCUiDrawer drawer;
    post.PostDraw(drawer, m_oModifier);
    ASSERT_EQ(drawer.GetBatchCount(), 2u);
    EXPECT_FLOAT_EQ(drawer.GetBatch()[0].m_aColors[0].m_fA, 1.0f);
    EXPECT_FLOAT_EQ(drawer.GetBatch()[1].m_aColors[0].m_fA, 0.0f);
    atlases.Clear();
}
