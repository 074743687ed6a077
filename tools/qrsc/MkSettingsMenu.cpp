// The settings and credits screens of mkmenus. Settings: "Menus\OptionMenuUiDesc.level.ot" (the black backdrop, the
// content frame with the page title, the category zone with the tabs' selected and unselected
// looks, the restart title, four row frames each with its "NAVIGATION_FRAME", the controls frames
// with the pad pictures; the prompt bar of the reset button and the back and select prompts) and the row descriptions
// the screen creates its rows from: the string row (title, arrows, value), the gauge row and the
// key-binding row (title, prompt, "INPUT_DISPLAY"), each with its focused "BACKGROUND".
#include "SampleRoot.h"
#include "SampleUi.h"

#include "ui/elements/GameButtonDesc.h"
#include "ui/elements/LabelDesc.h"
#include "ui/elements/Navigation.h"
#include "ui/elements/PictureDesc.h"
#include "ui/elements/ScrollDesc.h"
#include "ui/game_states/WindowDesc.h"
#include "ui/localisation/InputDisplay.h"

#include <functional>
#include <string>

bool WriteSettingsMenuScreens(const std::filesystem::path& root);
bool WriteCreditsScreens(const std::filesystem::path& root);
// mkmenus' screen writer.
bool WriteMenuScreen(const std::filesystem::path& root, const char* file, const char* key,
                     const std::function<void(qC2dElementDesc&)>& fill);

namespace
{
const qCColor kSettingsBack = {0.06f, 0.12f, 0.1f, 1.0f};
const qCColor kTab = {0.2f, 0.35f, 0.3f, 1.0f};
const qCColor kRow = {0.14f, 0.22f, 0.2f, 1.0f};
// The focused row's and the selected tab's colour (tests look for it): 255, 204, 0.
const qCColor kFocused = {1.0f, 0.8f, 0.0f, 1.0f};
const qCColor kSettingsPad = {0.4f, 0.4f, 0.45f, 1.0f};
// Fourteen rows fill a page frame.
constexpr f32 kRowHeight = 1.0f / 14.0f;

// One category tab: its backdrop, the selected look's marker, its button and caption.
qC2dElementDesc* Tab(const char* name, u32 i, bool selected)
{
    static const char* const kTabTexts[3] = {"OPTIONS_Game", "OPTIONS_Display", "OPTIONS_Controls"};
    auto* tab = SampleElement<qCUINavigableDesc>(name, 0.34f * f32(i), 0.0f, 0.32f, 1.0f);
    tab->AddChild(SamplePanel("Back", 0.0f, 0.0f, 1.0f, 1.0f, kTab));
    if (selected)
        tab->AddChild(SamplePanel("SELECTED", 0.0f, 0.85f, 1.0f, 0.15f, kFocused));
    tab->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
    tab->AddChild(MenuLabel("LABEL", kTabTexts[i], 0.05f, 0.05f, 0.9f, 0.75f, 0.04f));
    return tab;
}

void FillScreen(qC2dElementDesc& r)
{
    r.AddChild(SamplePanel("BLACK", 0.0f, 0.0f, 1.0f, 1.0f, kSettingsBack));
    // Over a game the played level's picture covers the screen under the pages (the pause page
    // stays under it); the title menu leaves it hidden.
    qC2dPictureDesc* levelBack = SamplePanel("MAIN_BG", 0.0f, 0.0f, 1.0f, 1.0f, kSettingsBack);
    levelBack->m_bVisible = false;
    r.AddChild(levelBack);
    // The pages, tabs and titles fade in together.
    qC2dElementDesc* content = SampleElement("CONTENT_FRAME", 0.0f, 0.0f, 1.0f, 1.0f);
    content->AddChild(MenuLabel("PAGE_TITLE", nullptr, 0.03f, 0.01f, 0.45f, 0.09f, 0.07f));
    // The category zone: the selected looks of the three tabs and their unselected looks in the
    // same places, one of each shown per tab; the console frames stay hidden on a computer.
    auto* categories = SampleElement<qCUINavigableZoneDesc>("NAV_CATEG_ZONE", 0.5f, 0.01f, 0.47f, 0.09f);
    qC2dElementDesc* selected = SampleElement("CATEGORIES_FRAME_PC", 0.0f, 0.0f, 1.0f, 1.0f);
    qC2dElementDesc* unselected = SampleElement("CATEG_UNSELECT_PC", 0.0f, 0.0f, 1.0f, 1.0f);
    for (u32 i = 0; i < 3; ++i)
    {
        const std::string digit = std::to_string(i);
        selected->AddChild(Tab(("CATEG_" + digit + "_BUTTON").c_str(), i, true));
        unselected->AddChild(Tab(("CATEG_" + digit + "_UNSELECT").c_str(), i, false));
    }
    categories->AddChild(unselected);
    categories->AddChild(selected);
    for (const char* console : {"CATEGORIES_FRAME_CONSOLE", "CATEG_UNSELECT_CONSOLE"})
    {
        qC2dElementDesc* frame = SampleElement(console, 0.0f, 0.0f, 1.0f, 1.0f);
        frame->m_bVisible = false;
        categories->AddChild(frame);
    }
    content->AddChild(categories);
    static const char* const kFrames[4] = {"CATEG_0_FRAME", "CATEG_1_FRAME", "CATEG_2_FRAME", "CATEG_3_FRAME"};
    // Each page scrolls its rows; the bar runs down the right edge.
    for (const char* name : kFrames)
    {
        auto* frame = SampleElement<qCUIScrollPanelDesc>(name, 0.03f, 0.12f, 0.94f, 0.76f);
        frame->m_oStyle.m_uOrientation = 1;
        frame->m_oStyle.m_oBarThickness.m_fX = 0.015f;
        frame->AddChild(SampleElement<qCUINavigableZoneDesc>("NAVIGATION_FRAME", 0.0f, 0.0f, 1.0f, 1.0f));
        content->AddChild(frame);
    }
    qC2dElementDesc* controls = SampleElement("CONTROLS_OTHER_FRAME", 0.03f, 0.12f, 0.94f, 0.76f);
    qC2dElementDesc* p1 = SampleElement("PLAYER_1_OTHER_CONTROLS", 0.0f, 0.0f, 1.0f, 1.0f);
    qC2dElementDesc* p2 = SampleElement("PLAYER_2_OTHER_CONTROLS", 0.0f, 0.0f, 1.0f, 1.0f);
    // One picture a pad family, each its own shade.
    const char* const pads[] = {"XONE_CONTROLLER", "XSERIES_CONTROLLER", "PS4_CONTROLLER", "PS5_CONTROLLER",
                                "SWITCH_CONTROLLER"};
    for (u32 i = 0; i < 5; ++i)
    {
        const qCColor shade = {kSettingsPad.m_fR, kSettingsPad.m_fG, kSettingsPad.m_fB + 0.1f * f32(i), 1.0f};
        p1->AddChild(SamplePanel(pads[i], 0.3f, 0.2f, 0.4f, 0.6f, shade));
        qC2dPictureDesc* p2Pad = SamplePanel((std::string("P2_") + pads[i]).c_str(), 0.3f, 0.2f, 0.4f, 0.6f, shade);
        p2Pad->AddChild(MenuLabel("HOVER", nullptr, 0.05f, 0.85f, 0.9f, 0.12f, 0.035f));
        p2->AddChild(p2Pad);
    }
    controls->AddChild(p1);
    controls->AddChild(p2);
    content->AddChild(controls);
    content->AddChild(MenuLabel("NEED_REBOOT_TITLE", "NEED_REBOOT_TITLE", 0.03f, 0.9f, 0.29f, 0.08f, 0.045f));
    // The player switch of the controls page.
    content->AddChild(SampleArrowFrame(0.0f, 0.45f, 1.0f, 0.1f, 0.03f));
    r.AddChild(content);
    // The prompt bar: reset, back and select along the bottom right, each a caption under its button.
    qC2dElementDesc* reset = SampleElement("OTHER_INPUT", 0.33f, 0.91f, 0.21f, 0.08f);
    reset->AddChild(MenuLabel("LABEL", "PROMPT_Reset", 0.28f, 0.0f, 0.72f, 1.0f, 0.05f));
    reset->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
    r.AddChild(reset);
    r.AddChild(SamplePrompt("BACK_INPUT", "Texts", "Menus.csv", "PROMPT_Back", 0.55f, 0.91f));
    r.AddChild(SamplePrompt("SELECT_INPUT", "Texts", "Menus.csv", "PROMPT_Select", 0.77f, 0.91f));
}

// A row: its focused background, the main button in a navigable, the title and, as asked, the
// arrows with the value between them or the key's display.
void FillRow(qC2dElementDesc& r, bool arrows, bool key)
{
    r.m_fSizeY = kRowHeight;
    r.m_fPivotX = r.m_fPivotY = 0.0f;
    r.m_fPositionX = r.m_fPositionY = 0.0f;
    auto* main = SampleElement<qCUINavigableDesc>("MAIN", 0.0f, 0.05f, 1.0f, 0.9f);
    main->AddChild(SamplePanel("Back", 0.0f, 0.0f, 1.0f, 1.0f, kRow));
    main->AddChild(SamplePanel("BACKGROUND", 0.0f, 0.0f, 0.02f, 1.0f, kFocused));
    main->AddChild(SampleElement<qCUIGameButtonDesc>("MAIN_BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
    r.AddChild(main);
    r.AddChild(MenuLabel("TITLE_LABEL", nullptr, 0.04f, 0.05f, 0.5f, 0.9f, 0.045f));
    if (arrows)
    {
        auto* left = SampleElement<qCUIGameButtonDesc>("LEFT_BUTTON", 0.56f, 0.1f, 0.04f, 0.8f);
        left->m_sRawText = "<";
        r.AddChild(left);
        auto* right = SampleElement<qCUIGameButtonDesc>("RIGHT_BUTTON", 0.93f, 0.1f, 0.04f, 0.8f);
        right->m_sRawText = ">";
        r.AddChild(right);
    }
    r.AddChild(MenuLabel("VALUE_LABEL", nullptr, 0.61f, 0.05f, 0.31f, 0.9f, 0.045f));
    if (key)
        r.AddChild(SampleElement<qCUIGameInputDisplayDesc>("INPUT_DISPLAY", 0.61f, 0.05f, 0.31f, 0.9f));
}
// The credits: the background, "FADE" holding the moving column (its "LINE_FRAME" takes the
// lines) and the back button; a line: its "LABEL" a tenth of the screen high. The column scrolls
// by its own height: it fills the screen with its lines a screen's height down, so they rise from
// below the bottom edge and leave above the top.
void FillCredits(qC2dElementDesc& r)
{
    r.AddChild(SamplePanel("BACKGROUND", 0.0f, 0.0f, 1.0f, 1.0f, kSettingsBack));
    qC2dElementDesc* fade = SampleElement("FADE", 0.0f, 0.0f, 1.0f, 1.0f);
    qC2dElementDesc* moving = SampleElement("MOVING_FRAME", 0.1f, 0.0f, 0.8f, 1.0f);
    moving->AddChild(SampleElement("LINE_FRAME", 0.0f, 1.0f, 1.0f, 0.1f));
    fade->AddChild(moving);
    r.AddChild(fade);
    r.AddChild(SampleElement<qCUIGameButtonDesc>("BACK_BUTTON", 0.85f, 0.9f, 0.12f, 0.08f));
}

void FillCreditsLine(qC2dElementDesc& r, f32 height)
{
    r.m_fSizeY = 0.1f;
    r.m_fPivotX = r.m_fPivotY = 0.0f;
    r.m_fPositionX = r.m_fPositionY = 0.0f;
    r.AddChild(MenuLabel("LABEL", nullptr, 0.0f, 0.0f, 1.0f, 1.0f, height));
}
} // namespace

bool WriteCreditsScreens(const std::filesystem::path& root)
{
    return WriteMenuScreen(root, "Menus\\CreditsUiDesc.level.ot", "Menus_Credits", &FillCredits) &&
           WriteMenuScreen(root, "Menus\\CreditsBigTitleUiDesc.level.ot", "Menus_CreditsBigTitle",
                           [](qC2dElementDesc& r) { FillCreditsLine(r, 0.08f); }) &&
           WriteMenuScreen(root, "Menus\\CreditsTitleUiDesc.level.ot", "Menus_CreditsTitle",
                           [](qC2dElementDesc& r) { FillCreditsLine(r, 0.06f); }) &&
           WriteMenuScreen(root, "Menus\\CreditsNameUiDesc.level.ot", "Menus_CreditsName",
                           [](qC2dElementDesc& r) { FillCreditsLine(r, 0.045f); });
}

bool WriteSettingsMenuScreens(const std::filesystem::path& root)
{
    return WriteMenuScreen(root, "Menus\\OptionMenuUiDesc.level.ot", "Menus_Options", &FillScreen) &&
           WriteMenuScreen(root, "Menus\\OptionMenuStringElementUiDesc.level.ot", "Menus_OptionString",
                 [](qC2dElementDesc& r) { FillRow(r, true, false); }) &&
           WriteMenuScreen(root, "Menus\\OptionMenuGaugeElementUiDesc.level.ot", "Menus_OptionGauge",
                 [](qC2dElementDesc& r) { FillRow(r, true, false); }) &&
           WriteMenuScreen(root, "Menus\\OptionMenuToggleElementUiDesc.level.ot", "Menus_OptionToggle",
                 [](qC2dElementDesc& r) { FillRow(r, true, false); }) &&
           WriteMenuScreen(root, "Menus\\OptionMenuKeyBindingElementUiDesc.level.ot", "Menus_OptionKey",
                 [](qC2dElementDesc& r) { FillRow(r, false, true); });
}
