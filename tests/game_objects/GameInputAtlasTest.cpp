// The atlas manager of input prompts: choosing the atlas per device and keyboard mode, its change
// listeners, the key-binding table, the slots of a prompt and their layout.
#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "game_objects/GameInputAtlas.h"
#include "render/2dDrawer.h"
#include "render/Font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Input services under the test's control: the device name is whatever the test last wrote to
// m_pDevice, and the pad state is reset to its default on each request.
class CDeviceServices : public qIInputServices
{
public:
    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    const char* GetMainDeviceName() const override { return m_pDevice; }
    // Null stands for no device. The tests call Refresh after changing the name so that the
    // manager takes it into account.
    const char* m_pDevice = nullptr;
};

// Records the atlas passed with each change, in order, so a test can compare the whole history and
// notice a notification that is missing or doubled.
struct CAtlasChanges
{
    void On(qCGameInputAtlas* atlas) { m_vAtlases.push_back(atlas); }
    std::vector<qCGameInputAtlas*> m_vAtlases;
};

// Sets up three atlases: two that are reachable by device name and one for the keyboard. None is
// the default yet, so a test that needs one sets it.
class GameInputAtlasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The services are global, so the earlier pointer is kept and put back in TearDown.
        // Otherwise the global would point into a destroyed fixture.
        m_pPrevious = SetInputServices(&m_oServices);
        // The listener list belongs to the class and not to m_oManager, so it outlives the
        // fixture. Connecting before the atlases exist means that no change is missed.
        qCGameInputAtlasManager::GetChangeListeners().ConnectMember<&CAtlasChanges::On>(&m_oChanges);
        m_pPad = m_oManager.CreateAtlas();
        m_pOtherPad = m_oManager.CreateAtlas();
        m_pKeyboard = m_oManager.CreateAtlas();
        m_oManager.RegisterAtlas("Pad"_qs, m_pPad);
        m_oManager.RegisterAtlas("Other"_qs, m_pOtherPad);
        m_oManager.SetKeyboardAtlas(m_pKeyboard);
    }
    void TearDown() override
    {
        // Must happen while m_oChanges still exists: the members are destroyed after TearDown, and
        // the shared list may not keep a pointer to one of them.
        qCGameInputAtlasManager::GetChangeListeners().RemoveMember<&CAtlasChanges::On>(&m_oChanges);
        SetInputServices(m_pPrevious);
    }

    CDeviceServices m_oServices;
    qIInputServices* m_pPrevious = nullptr;
    CAtlasChanges m_oChanges;
    qCGameInputAtlasManager m_oManager;
    qCGameInputAtlas* m_pPad = nullptr;
    qCGameInputAtlas* m_pOtherPad = nullptr;
    qCGameInputAtlas* m_pKeyboard = nullptr;
};

TEST_F(GameInputAtlasTest, AtlasPerDeviceAndKeyboardMode)
{
    // No device: the default atlas; a device whose name is not registered: the default too.
    m_oManager.SetDefaultAtlas(m_pPad);
    // No Refresh has been called yet. Setting the default is enough to make it current, and this
    // is the first change recorded.
    EXPECT_EQ(m_oManager.GetCurrentAtlas(), m_pPad);
    m_oServices.m_pDevice = "Unknown pad";
    m_oManager.Refresh();
    EXPECT_EQ(m_oManager.GetCurrentAtlas(), m_pPad);
    m_oServices.m_pDevice = "Other";
    m_oManager.Refresh();
    EXPECT_EQ(m_oManager.GetCurrentAtlas(), m_pOtherPad);
    m_oManager.SetKeyboardMode(true);
    m_oManager.Refresh();
    EXPECT_EQ(m_oManager.GetCurrentAtlas(), m_pKeyboard);
    // Keyboard mode without a keyboard atlas keeps the current one.
    m_oManager.SetKeyboardAtlas(nullptr);
    // Keyboard mode is still on, but with its atlas gone Refresh has nothing to switch to and
    // leaves m_pPad, set by hand here, in place.
    m_oManager.SetCurrentAtlas(m_pPad);
    m_oManager.Refresh();
    EXPECT_EQ(m_oManager.GetCurrentAtlas(), m_pPad);
    // Every change was heard once; setting the current atlas again calls nobody.
    m_oManager.SetCurrentAtlas(m_pPad);
    // The four entries come from the default, the device "Other", keyboard mode and the manual
    // switch back to m_pPad. The refresh with an unknown device and the one without a keyboard
    // atlas add none.
    EXPECT_EQ(m_oChanges.m_vAtlases, (std::vector<qCGameInputAtlas*>{m_pPad, m_pOtherPad, m_pKeyboard, m_pPad}));

    // A name registered again maps to the newer atlas; names match by length and bytes.
    m_oManager.RegisterAtlas("Pad"_qs, m_pOtherPad);
    EXPECT_EQ(m_oManager.FindAtlas("Pad"_qs), m_pOtherPad);
    EXPECT_EQ(m_oManager.FindAtlas("Pa"_qs), nullptr);
    // Clearing drops the current atlas along with the names. The fixture's atlas pointers are not
    // used after this.
    m_oManager.Clear();
    EXPECT_EQ(m_oManager.GetCurrentAtlas(), nullptr);
    EXPECT_EQ(m_oManager.FindAtlas("Other"_qs), nullptr);
}

TEST_F(GameInputAtlasTest, BindingTableAndPromptSlots)
{
    qCGameInputAtlas::Glyph glyph{};
    // The coordinates just have to differ from the whole texture, which SetGlyph takes as no
    // glyph.
    glyph.m_av2Uv[2] = qCVec2(0.5f, 0.25f);
    m_pPad->SetGlyph(5, glyph);
    m_pKeyboard->SetGlyph(qSInputKeyCode::A, glyph);
    m_oManager.SetDefaultAtlas(m_pPad);
    const u32 none = qSKeyBindingEntry::kNoKey;
    // Row 0 holds the keyboard codes, the other four rows hold pad codes. Those four are equal, so
    // the expected slots do not depend on which of them is chosen. Code 5 has a glyph in m_pPad,
    // code 7 has none.
    const u32 groups[5][4] = {{qSInputKeyCode::A, qSInputKeyCode::Space, none, none}, {5, none, 7, none},
                              {5, none, 7, none}, {5, none, 7, none}, {5, none, 7, none}};
    m_oManager.AddAction("Jump"_qs, groups);
    EXPECT_EQ(m_oManager.FindAction("Jum"_qs), nullptr);
    ASSERT_NE(m_oManager.FindAction("Jump"_qs), nullptr);

    struct Case
    {
        const char* name;
        const char* device;
        bool keyboardMode, forceKeyboard, forcePad;
        // Number of slots up to the last key in use, gaps included: {5, none, 7, none} gives 3,
        // {A, Space, none, none} gives 2.
        u32 count;
        bool glyph0;
        // A std::string, so that the comparison with m_pName goes by characters and not by
        // address.
        std::string name1;
    };
    const Case cases[] = {
        // Pad codes 5 and 7: three slots, the middle one empty.
        {"pad", nullptr, false, false, false, 3, true, ""},
        {"keyboard mode", nullptr, true, false, false, 2, true, qSInputKeyCode::GetShortName(qSInputKeyCode::Space)},
        {"both forced: the keyboard", nullptr, false, true, true, 2, true,
         qSInputKeyCode::GetShortName(qSInputKeyCode::Space)},
        // The device's atlas has no glyph for code 5.
        {"pad forced in keyboard mode", "Other", true, false, true, 3, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_oServices.m_pDevice = c.device;
        m_oManager.SetKeyboardMode(c.keyboardMode);
        m_oManager.Refresh();
        qSInputDisplaySlot slots[4];
        EXPECT_EQ(m_oManager.ComputeSlots("Jump"_qs, c.forceKeyboard, c.forcePad, slots), c.count);
        EXPECT_EQ(slots[0].m_bHasGlyph, c.glyph0);
        EXPECT_EQ(slots[1].m_pName, c.name1);
        // Slot 1 holds Space in the keyboard cases, which have two slots, and the gap between 5
        // and 7 in the pad cases, which have three.
        EXPECT_EQ(slots[1].m_bUsed, c.count == 2);
        EXPECT_FALSE(slots[3].m_bUsed);
    }

    // Codes from the player's settings beyond the tables get neither glyph nor name.
    const u32 bad[4] = {400, 0xFFFFFFFFu, qSInputKeyCode::PhoneBack, none};
    EXPECT_TRUE(m_oManager.SetActionCodes("Jump"_qs, bad));
    EXPECT_FALSE(m_oManager.SetActionCodes("Run"_qs, bad));
    // A glyph for a code beyond the table has no effect: slot 0 below still reports none, although
    // the keyboard atlas is the one asked.
    m_pKeyboard->SetGlyph(400, glyph);
    qSInputDisplaySlot slots[4];
    EXPECT_EQ(m_oManager.ComputeSlots("Jump"_qs, true, false, slots), 3u);
    for (u32 i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(slots[i].m_bUsed);
        EXPECT_FALSE(slots[i].m_bHasGlyph);
        EXPECT_STREQ(slots[i].m_pName, "");
    }
    EXPECT_STRNE(slots[2].m_pName, "");
    EXPECT_EQ(m_oManager.ComputeSlots("Run"_qs, false, false, slots), 0u) << "no such action";
}

TEST(GameInputDisplayLayout, SlotRectangles)
{
    // The slot count picks the factor, and a slot takes that share of the area in both directions.
    // Four slots use factors[3] = 0.25, so an area of 200 x 100 gives slots of 50 x 25.
    const f32 factors[4] = {0.5f, 0.4f, 0.3f, 0.25f};
    struct Case
    {
        u32 count;
        // Entries past count stay zero and are not compared.
        qSInputDisplayRect rects[4];
    };
    // The rectangle (10, 20)-(210, 120): W 200, H 100.
    const Case cases[] = {
        {1, {{110, 45, 100, 50}}},
        {2, {{10, 40, 80, 40}, {130, 40, 80, 40}}},
        // P = 50, O = 25: each product truncated on its own.
        {3, {{10, 27, 60, 30}, {60, 40, 60, 30}, {110, 54, 60, 30}}},
        // A cross: one on top, three below.
        {4, {{60, 32, 50, 25}, {10, 57, 50, 25}, {60, 57, 50, 25}, {110, 57, 50, 25}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        qSInputDisplayRect rects[4];
        qCVec2 plus[2];
        LayoutInputDisplaySlots(c.count, qCVec2(10.0f, 20.0f), qCVec2(210.0f, 120.0f), factors, rects, plus);
        for (u32 i = 0; i < c.count; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(rects[i].m_iX, c.rects[i].m_iX);
            EXPECT_EQ(rects[i].m_iY, c.rects[i].m_iY);
            EXPECT_EQ(rects[i].m_iWidth, c.rects[i].m_iWidth);
            EXPECT_EQ(rects[i].m_iHeight, c.rects[i].m_iHeight);
        }
        // Slot 1 starts at (60, 40) and measures 60 x 30, which puts the first plus sign at (60 -
        // 45, 40 - 7.5) = (15, 32.5). These positions are floats and keep their fraction, unlike
        // the rectangles.
        if (c.count == 3)
        {
            // Before slot 1: (x + (f4 - 1) * width, y + (f4 - 0.5) * height).
            EXPECT_FLOAT_EQ(plus[0].m_fX, 60.0f - 0.75f * 60.0f);
            EXPECT_FLOAT_EQ(plus[0].m_fY, 40.0f - 0.25f * 30.0f);
        }
    }
}

// A font of 16-pixel lines with 8 x 12 glyphs: "+" advancing by 10 pixels, the characters of
// name by advance.
void MakePromptFont(qCFont& font, const std::string& name, i32 advance)
{
    // The character count is that of name plus one for "+".
    std::string text = "info face=\"Test\" size=16\ncommon lineHeight=16 base=13 scaleW=128 scaleH=64 pages=1 "
                       "packed=0\npage id=0 file=\"Test_0.png\"\nchars count=" +
                       std::to_string(name.size() + 1) + "\n";
    const std::string line = " x=0 y=0 width=8 height=12 xoffset=0 yoffset=0 xadvance=";
    text += "char id=43" + line + "10 page=0\n";
    // Going through u8 keeps the id within 0 to 255. A signed char above 127 would otherwise
    // become a huge u32.
    for (char code : name)
        text += "char id=" + std::to_string(u32(u8(code))) + line + std::to_string(advance) + " page=0\n";
    ASSERT_TRUE(ParseTextFont(font.m_oData, text.data(), text.size(), "Test.fnt"));
    // Repeats scaleW and scaleH from the text above. The two have to agree for glyph pixels to map
    // to the right coordinates.
    font.m_oData.ComputeTexCoords(128, 64);
}

TEST_F(GameInputAtlasTest, PromptDrawsGlyphsPlusSignsAndFittedNames)
{
    qCGameInputAtlas::Glyph glyph{};
    glyph.m_av2Uv[1] = qCVec2(0.25f, 0.0f);
    m_pPad->SetGlyph(5, glyph);
    m_oManager.SetDefaultAtlas(m_pPad);
    const u32 none = qSKeyBindingEntry::kNoKey;
    // The rows left out are zero-filled by the language. The prompt comes from the second row:
    // code 5 has a glyph, A + 6 has none in this atlas and is drawn by name, and the gap between
    // them still counts as a slot.
    const u32 groups[5][4] = {{none, none, none, none}, {5, none, qSInputKeyCode::A + 6, none}};
    m_oManager.AddAction("Jump"_qs, groups);
    const std::string name = qSInputKeyCode::GetShortName(qSInputKeyCode::A + 6);
    qCFont font, narrow, empty;
    // The narrow font advances by 0 pixels, so its name has width 0. The third font is never
    // parsed and has no line height.
    MakePromptFont(font, name, 10);
    MakePromptFont(narrow, name, 0);

    struct Case
    {
        const char* name;
        const qCFont* font;
        bool background;
        // With a font, the glyph, two plus signs and one quad per character add up: a name of one
        // character gives 4, or 5 with the background.
        u32 quads; // glyph, "+", "+", background, name
    };
    const Case cases[] = {
        {"with a font", &font, false, 2u + 1u + u32(name.size())},
        // A name of no width, or a font of no line height, draws nothing (no division by zero).
        {"name of no width", &narrow, false, 3},
        {"empty font", &empty, false, 1},
        {"without a font: glyphs only", nullptr, false, 1},
        // Kept from here on.
        {"with a key background", &font, true, 2u + 2u + u32(name.size())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.background)
            m_pPad->SetKeyBackground(glyph);
        qC2dDrawer drawer;
        qSInputDisplayStyle style;
        style.m_pFont = c.font;
        style.m_cGlyphColor = qCColor(1.0f, 0.0f, 0.0f, 0.5f);
        m_oManager.DrawInputDisplay(drawer, qCVec2(0.0f, 0.0f), qCVec2(100.0f, 50.0f), "Jump"_qs, 0.5f, style);
        ASSERT_EQ(drawer.GetBatchCount(), c.quads);
        // Slot 0 of three: 30 x 15 at (0, 4), the glyph's coordinates, alpha times the opacity.
        const qS2dQuad& first = drawer.GetBatch()[0];
        EXPECT_EQ(first.m_vPosition0, qCVec2(0.0f, 4.0f));
        EXPECT_EQ(first.m_vPosition1, qCVec2(30.0f, 19.0f));
        EXPECT_EQ(first.m_avTexCoords[1], qCVec2(0.25f, 0.0f));
        EXPECT_FLOAT_EQ(first.m_aColors[2].m_fA, 0.25f);
        if (c.font == &font)
        {
            // Fitted: 0.6 x min(30 / 10, 15 / 16) of a 12-pixel glyph.
            const qS2dQuad& last = drawer.GetBatch()[c.quads - 1];
            // For a name of one character the limits are 3 and 0.9375, so the height decides and
            // the glyph becomes 12 x 0.6 x 0.9375 = 6.75 high.
            EXPECT_NEAR(last.m_vPosition1.m_fY - last.m_vPosition0.m_fY, 12.0f * 0.6f * 15.0f / 16.0f, 1e-4f);
            // The name does not take its alpha from m_cGlyphColor: it is the opacity 0.5 alone,
            // where the glyph had 0.5 x 0.5 = 0.25.
            EXPECT_FLOAT_EQ(last.m_aColors[0].m_fA, 0.5f);
        }
    }

    qC2dDrawer drawer;
    m_oManager.DrawInputDisplay(drawer, qCVec2(0.0f, 0.0f), qCVec2(100.0f, 50.0f), "Run"_qs, 1.0f,
                                qSInputDisplayStyle());
    EXPECT_EQ(drawer.GetBatchCount(), 0u) << "no such action";
}
} // namespace

// Full-texture coordinates act as the mark for "not set", for glyphs and the key background alike.
// Moving one corner is enough to make a real entry, and setting the full rectangle again removes
// it.
TEST_F(GameInputAtlasTest, TheWholeTextureMeansNoGlyph)
{
    qCGameInputAtlas::Glyph whole{{qCVec2(0, 0), qCVec2(1, 0), qCVec2(1, 1), qCVec2(0, 1)}};
    qCGameInputAtlas::Glyph part = whole;
    part.m_av2Uv[2] = qCVec2(0.5f, 0.5f);
    qCGameInputAtlas::Glyph out{};
    m_pPad->SetGlyph(7, part);
    ASSERT_TRUE(m_pPad->GetGlyph(7, out));
    EXPECT_EQ(out.m_av2Uv[2], qCVec2(0.5f, 0.5f));
    m_pPad->SetGlyph(7, whole);
    EXPECT_FALSE(m_pPad->GetGlyph(7, out)) << "set back to the whole texture: none";
    m_pPad->SetKeyBackground(part);
    EXPECT_NE(m_pPad->GetKeyBackground(), nullptr);
    m_pPad->SetKeyBackground(whole);
    EXPECT_EQ(m_pPad->GetKeyBackground(), nullptr);
    m_pPad->SetTexturePath(qCTextureRef());
    EXPECT_FALSE(m_pPad->m_pTexture) << "an empty path resolves nothing";
}
