/*
 * Checks a display of input glyphs from its stored description to the quads it draws: defaults,
 * loading of older saved forms, the window made from a description, and drawing with a glyph
 * atlas. The loading test saves a description as text, cuts lines out, records an older version in
 * it and loads the result. Resource roots, styles and atlases are reached globally, so what one
 * test leaves there can be seen by the next.
 */
#include "ui/localisation/InputDisplay.h"

#include "app/SettingsTestSupport.h"
#include "game_framework/InputKeys.h"
#include "game_objects/GameInputAtlas.h"
#include "game_objects/InputAtlasTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "resources/ResourceDatabase.h"
#include "ui/elements/ElementStyle.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct InputDisplayTest : ::testing::Test
{
    static void SetUpTestSuite()
    {
        EnsureMetaStarted();
        RegisterLibraries();
    }
};

// The text without its last count value lines before the object's closing brace, or without the
// one line count places before it.
std::string WithoutLines(std::string text, u32 count, bool onlyTheFirst = false)
{
    const size_t close = text.rfind('}');
    size_t end = close;
    // Moves end up one line start per pass, which needs the closing brace to be first on its line.
    // end - 1 is the newline of the line above, so a search from there would find that newline
    // again and never move.
    for (u32 i = 0; i < count; ++i)
        end = text.rfind('\n', end - 2) + 1;
    // With value lines A, B, C and D, a count of 3 erases B to D, while a count of 4 with
    // onlyTheFirst erases A alone.
    const size_t stop = onlyTheFirst ? text.find('\n', end) + 1 : close;
    text.erase(end, stop - end);
    return text;
}
} // namespace

TEST_F(InputDisplayTest, DefaultsAndExclusiveForcing)
{
    qCUIGameInputDisplayDesc desc;
    EXPECT_EQ(desc.m_afScales[0], 1.0f);
    EXPECT_EQ(desc.m_afScales[1], 0.5f);
    EXPECT_EQ(desc.m_afScales[2], 0.4f);
    EXPECT_EQ(desc.m_afScales[3], 0.33f);
    EXPECT_EQ(desc.m_cGlyphColor, qCColor(1, 1, 1, 1));
    EXPECT_EQ(desc.m_iPlayerIndex, -1);
    EXPECT_FALSE(desc.GetKeyboardGlyphs() || desc.GetPadGlyphs());
    // The pad flag is set first so that forcing the keyboard has something to clear; dropping the
    // keyboard afterwards must not bring the pad back.
    desc.SetPadGlyphs(true);
    desc.SetKeyboardGlyphs(true);
    EXPECT_TRUE(desc.GetKeyboardGlyphs());
    EXPECT_FALSE(desc.GetPadGlyphs());
    desc.SetKeyboardGlyphs(false);
    EXPECT_FALSE(desc.GetKeyboardGlyphs() || desc.GetPadGlyphs());

    qCTString<qChar> label;
    desc.m_sActionName = "Jump";
    desc.GetClassLabel(label);
    EXPECT_EQ(label, qCTString<qChar>("Jump"));
    // The action name serves as the label only until m_sName is set.
    desc.m_sName = "Prompt";
    desc.GetClassLabel(label);
    EXPECT_EQ(label, qCTString<qChar>("Prompt"));
}

TEST_F(InputDisplayTest, ReadsEveryStoredVersionIncludingBothFormsOfOneSix)
{
    // The values differ from the defaults, such as 0.3 against 0.4 for scale 2, so a value that
    // was read can be told from one left alone.
    qCUIGameInputDisplayDesc written;
    written.m_sActionName = "Jump";
    written.m_afScales[0] = 0.9f;
    written.m_afScales[1] = 0.6f;
    written.m_afScales[2] = 0.3f;
    written.m_afScales[3] = 0.2f;
    written.m_cGlyphColor = {0.5f, 0.5f, 0.5f, 1.0f};
    written.m_sTextStyleName = "Keys";
    written.m_iPlayerIndex = 2;
    written.SetPadGlyphs(true);
    const std::string text = SaveToText(written);
    const qCTString<> savedRoot = GetResourceRoot();

    // The tail of 1.7 is: style name, player index, pad flag, two scales.
    struct SCase
    {
        const char* what;
        const char* version;
        std::string data;
        const char* root;
        i32 player;
        bool pad;
        f32 three;
        f32 one;
        const char* style;
    };
    // Version 1.6 covers two layouts, each paired here with its resource root. Cutting the fourth
    // line from the end drops the player index, which then reads as -1. Cutting the last three
    // drops the flag and two scales, so scale 2 falls back to 0.4 while scale 0, stored before the
    // style name, keeps 0.9.
    const SCase cases[] = {
        {"current", "1.7", text, "C:\\Data\\", 2, true, 0.3f, 0.9f, "Keys"},
        {"1.6 elsewhere: flag and scales", "1.6", WithoutLines(text, 4, true), "C:\\Data\\", -1, true, 0.3f, 0.9f,
         "Keys"},
        {"1.6 of the other line: the player index", "1.6", WithoutLines(text, 3), "C:\\Games\\Vantor1Resources\\", 2,
         false, 0.4f, 0.9f, "Keys"},
        {"1.6 of the third product", "1.6", WithoutLines(text, 3), "D:\\Vantor3Resources\\Root\\", 2, false, 0.4f, 0.9f,
         "Keys"},
        // 1.1: the action and the style name only (scales, flag and colour are dropped in front).
        {"1.1", "1.1", "", "C:\\Data\\", -1, false, 0.4f, 1.0f, "Keys"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string old = c.data;
        if (old.empty())
        {
            // Drop the 1.7 tail, then the scales, flag and colour before the style name.
            qCUIGameInputDisplayDesc plain;
            plain.m_sActionName = "Jump";
            plain.m_sTextStyleName = "Keys";
            const std::string full = WithoutLines(SaveToText(plain), 4);
            old = full;
            // Each pass removes the line just in front of the style name, which stays last.
            for (u32 i = 0; i < 7; ++i)
                old = WithoutLines(old, 2, true);
        }
        ASSERT_TRUE(SetRecordedVersion(old, "qCUIGameInputDisplayDesc", c.version));
        SetResourceRoots(c.root);
        qCUIGameInputDisplayDesc read;
        const bool loaded = LoadFromText(old, read);
        // Restored before the assertion, because a failed ASSERT returns from the test at once and
        // would leave this case's root set.
        SetResourceRoots(savedRoot);
        ASSERT_TRUE(loaded) << old;
        EXPECT_EQ(read.m_sActionName, qCTString<>("Jump"));
        EXPECT_EQ(read.m_sTextStyleName, qCTString<>(c.style));
        EXPECT_EQ(read.m_iPlayerIndex, c.player);
        EXPECT_EQ(read.GetPadGlyphs(), c.pad);
        EXPECT_FLOAT_EQ(read.m_afScales[2], c.three);
        EXPECT_FLOAT_EQ(read.m_afScales[0], c.one);
    }
}

TEST_F(InputDisplayTest, WindowTakesTheDescriptionAndItsTextStyle)
{
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    qCTextStyle keys;
    keys.m_sName = "Keys";
    keys.m_cColor = {1.0f, 0.0f, 0.0f, 1.0f};
    keys.m_uHorizontalAlign = 2;
    keys.m_uVerticalAlign = 0;
    qCUISplitPictureStyle notText;
    notText.m_sName = "Frame";
    qC2dElementStyleMgr::Get().AddStyle(&keys);
    qC2dElementStyleMgr::Get().AddStyle(&notText);

    struct SCase
    {
        const char* style;
        qCColor colour;
        u32 alignH;
    };
    // Keys is a text style, so its red and alignment 2 win. Frame is registered but is a picture
    // style, and Gone is not registered, so both leave the description's grey and alignment 1.
    for (const SCase c : {SCase{"Keys", {1, 0, 0, 1}, 2}, SCase{"Frame", {0.5f, 0.5f, 0.5f, 1}, 1},
                          SCase{"Gone", {0.5f, 0.5f, 0.5f, 1}, 1}})
    {
        SCOPED_TRACE(c.style);
        qCUIGameInputDisplayDesc desc;
        desc.m_sActionName = "Jump";
        desc.m_iPlayerIndex = 1;
        desc.m_afScales[3] = 0.25f;
        desc.m_cGlyphColor = {0.5f, 0.5f, 0.5f, 1.0f};
        desc.SetKeyboardGlyphs(true);
        desc.m_sTextStyleName = c.style;
        auto* display = dynamic_cast<qCUIGameInputDisplay*>(desc.CreateWindow(desktop));
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->GetParent(), desktop);
        EXPECT_EQ(display->m_sActionName, qCTString<>("Jump"));
        EXPECT_EQ(display->m_iPlayerIndex, 1);
        EXPECT_EQ(display->m_afScales[3], 0.25f);
        EXPECT_TRUE(display->m_bKeyboardGlyphs);
        EXPECT_EQ(display->m_cGlyphColor, c.colour) << "a text style colours the glyphs too";
        EXPECT_EQ(display->m_uHorizontalAlign, c.alignH);
        display->SetTextColor({0, 1, 0, 1});
        EXPECT_EQ(display->m_cGlyphColor, qCColor(0, 1, 0, 1));
        display->CloseAndDelete();
    }
    qC2dElementStyleMgr::Get().RemoveStyle(&keys);
    qC2dElementStyleMgr::Get().RemoveStyle(&notText);
}

TEST_F(InputDisplayTest, DrawsTheActionsGlyphsWithTheCurrentAtlas)
{
    // Must be read before OnInitHook(true), after which an instance is there either way.
    const bool made = qCGameInputAtlasManager::GetInstance() == nullptr;
    qCGameInputAtlasManager::OnInitHook(true);
    qCGameInputAtlasManager& atlases = *qCGameInputAtlasManager::GetInstance();
    AddSpaceGlyphAction(atlases, "Jump"_qs);

    struct SCase
    {
        const char* action;
        u32 quads;
    };
    // Only Jump is given a glyph above; an unknown action and an empty name must add no batch.
    for (const SCase c : {SCase{"Jump", 1}, SCase{"Fly", 0}, SCase{"", 0}})
    {
        qCUIGameInputDisplay display;
        display.SetSize(40, 20);
        display.m_sActionName = c.action;
        display.m_fAlpha = 0.5f;
        qCUiDrawer drawer;
        // A non-zero origin shows that the drawer's offset reaches the quad.
        drawer.m_oOrigin = {100, 50};
        display.DrawContent(drawer);
        ASSERT_EQ(drawer.GetBatchCount(), c.quads) << c.action;
        if (c.quads == 0)
            continue;
        const qS2dQuad& quad = drawer.GetBatch()[0];
        EXPECT_EQ(quad.m_vPosition0, qCVec2(100.0f, 50.0f)) << "at the window's place on the drawer";
        EXPECT_FLOAT_EQ(quad.m_aColors[0].m_fA, 0.5f) << "with the window's opacity";
    }
    // A manager that was there before the test is kept and only cleared.
    if (made)
        qCGameInputAtlasManager::OnInitHook(false);
    else
        atlases.Clear();
}
