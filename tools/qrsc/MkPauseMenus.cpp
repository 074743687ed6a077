// The pause and saves screens of qrsc mkmenus: "Menus\GamePause.level.ot" with its classic layout
// (four category tabs, each selected and unselected, their backgrounds, the pause page's buttons
// and information panels, the map page's levels, chapters and side panel, the village page's neighbourhoods, the collection page's upgrades, prices and colours), its cinematic layout (resume, skip and quit) and its bottom bar with the back and select
// prompts; "Menus\SaveMenu.level.ot" with three slot frames (filled and empty) and the two a scroll moves out;
// "Menus\DifficultySelectMenu.level.ot" with three difficulty entries; "Menus\CharacterSelect.level.ot"
// with four character frames (playable and locked).
#include "SampleRoot.h"
#include "SampleUi.h"

#include "game_framework/GameLevel.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/game_states/WindowDesc.h"
#include "ui/navigation/ElementAnimGo.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

using qFnWriteMenuScreen = bool (*)(const std::filesystem::path&, const char*, const char*,
                                    const std::function<void(qC2dElementDesc&)>&);
// The callback is a plain function pointer, so a capturing lambda cannot be passed for it; the
// fill function it receives is a std::function and takes the Fill functions below directly.
bool WritePauseScreens(const std::filesystem::path& root, qFnWriteMenuScreen write);

namespace
{
// Half-transparent black: at alpha 0.5 it dims what lies under it to half instead of hiding it,
// which is why it serves for shadows, locks and the backdrops that let the game show through.
const qCColor kShade = {0.0f, 0.0f, 0.0f, 0.5f};
// The full-screen menus' backdrop, the title menu's colour: opaque, so that no 3D frame is drawn
// under the slots and the difficulties.
const qCColor kMenuBackdrop = {0.08f, 0.1f, 0.16f, 1.0f};
// The pause page's panel (tests look for it): 140, 51, 153.
const qCColor kPauseColour = {0.55f, 0.2f, 0.6f, 1.0f};
// Every colour under text keeps a contrast of at least 4.5:1 with it: white text on the tabs, the
// focus and the other panels; the pause rows' labels are drawn in the page's brown, on a light row.
const qCColor kTabColour = {0.6f, 0.3f, 0.05f, 1.0f};
// Also the colour of the undiscovered and locked icons on the other pages, so a change here
// reaches further than the unselected tabs.
const qCColor kTabOffColour = {0.35f, 0.25f, 0.2f, 1.0f};
// The common dark panel: information boxes, map levels, neighbourhoods, save slots, difficulties
// and characters all lie on it, most of them with labels on top, so it has to stay dark.
const qCColor kPauseButtonColour = {0.3f, 0.15f, 0.35f, 1.0f};
// Marks the focused entry on these screens, and serves as a plain accent for currency icons and
// gauge effects. It is opaque, so a focus panel laid over another of the same size covers it
// fully.
const qCColor kFocusColour = {0.5f, 0.38f, 0.0f, 1.0f};
const qCColor kPauseRowColour = {0.95f, 0.9f, 0.8f, 1.0f};
const qCColor kRowTextColour = {0.46f, 0.26f, 0.16f, 1.0f};
const qCColor kPauseGaugeColour = {0.2f, 0.8f, 0.3f, 1.0f};

// Child boxes are fractions of their parent's box, here and in all the functions below. A tab is
// 0.24 of the frame wide and the callers step x by 0.25, which leaves a gap of 0.01 between
// neighbours.
qCUINavigableDesc* Tab(const char* name, const char* id, f32 x, const qCColor& colour)
{
    auto* tab = SampleElement<qCUINavigableDesc>(name, x, 0.0f, 0.24f, 1.0f);
    tab->AddChild(SamplePanel("Back", 0.0f, 0.0f, 1.0f, 1.0f, colour));
    tab->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
    tab->AddChild(MenuLabel("LABEL", id, 0.05f, 0.1f, 0.9f, 0.8f, 0.05f));
    return tab;
}

// Places the button by row alone: row 0 starts at 0.02, each further one 0.12 lower and 0.1 high.
// Row 7 runs from 0.86 to 0.96, the last that fits in the zone; row 8 would end at 1.08. A null id
// gives the main label no text id, and the caller adds its own labels.
qCUINavigableDesc* Button(const char* name, const char* id, u32 row)
{
    auto* button = SampleElement<qCUINavigableDesc>(name, 0.0f, 0.02f + 0.12f * f32(row), 1.0f, 0.1f);
    // The focus mark is a narrow strip left of the light row and not a panel behind it: it ends at
    // 0.04 and the row begins at 0.05, so the brown text keeps its light ground whether the strip
    // shows or not.
    button->AddChild(SamplePanel("BG", 0.0f, 0.0f, 0.04f, 1.0f, kFocusColour));
    button->AddChild(SamplePanel("Back", 0.05f, 0.0f, 0.95f, 1.0f, kPauseRowColour));
    button->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.05f, 0.0f, 0.95f, 1.0f));
    qC2dLabelDesc* label = MenuLabel("LABEL", id, 0.1f, 0.1f, 0.85f, 0.8f, 0.05f);
    label->m_oStyle.m_cColor = kRowTextColour;
    // One line on its row at every window size and in every language: a long text shrinks.
    label->m_oStyle.m_eFitMode = TextFit_ShrinkToWidth;
    button->AddChild(label);
    return button;
}

// The two prompts of the bar meet without overlap: the first runs from 0.1 to 0.54, where the
// second starts and goes on to 0.98. A wider box would make their buttons cover each other.
qC2dElementDesc* Prompt(const char* name, const char* id, f32 x)
{
    // Wide enough for "Select" on one line at the menus' text height, and in the bar's half of the
    // screen each box on the system message's own prompt's (SamplePrompt): under the dimmed
    // backdrop of a message shown over this screen, the two are drawn as one.
    qC2dElementDesc* prompt = SampleElement(name, x, 0.0f, 0.44f, 1.0f);
    // The input's picture takes the left quarter and the label starts at 0.28. The button spans
    // both, so that the whole prompt can be pressed and not only its picture.
    prompt->AddChild(SampleElement<qCUIGameInputDisplayDesc>("INPUT", 0.0f, 0.0f, 0.25f, 1.0f));
    prompt->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
    prompt->AddChild(MenuLabel("LABEL", id, 0.28f, 0.0f, 0.72f, 1.0f, 0.05f));
    return prompt;
}

// The back and select prompts along the bottom, where the other screens and the system message
// have theirs (0.55 and 0.77 across, 0.91 down): a message's prompts cover the menu's below it.
qC2dElementDesc* BottomBar()
{
    qC2dElementDesc* bottom = SampleElement("BOTTOM_FRAME", 0.5f, 0.91f, 0.5f, 0.08f);
    bottom->AddChild(Prompt("BACK_INPUT", "PROMPT_Back", 0.1f));
    bottom->AddChild(Prompt("SELECT_INPUT", "PROMPT_Select", 0.54f));
    return bottom;
}

// Two columns over one panel: the buttons from 0.05 to 0.45 and the information from 0.5 to 0.95.
// Labels made with a null id have no fixed text, only a name by which they can be found and
// filled.
void FillPausePage(qC2dElementDesc& page)
{
    page.AddChild(SamplePanel("PANEL", 0.0f, 0.0f, 1.0f, 1.0f, kPauseColour));
    auto* buttons = SampleElement<qCUINavigableZoneDesc>("MENU_BUTTONS", 0.05f, 0.05f, 0.4f, 0.9f);
    // Element name and text id of each row, from top to bottom. The null id is not a gap: it marks
    // the row that gets two labels of its own in the loop below.
    static const char* const kButtons[][2] = {
        {"BT_RESUME", "PAUSE_Resume"},        {"BT_CHANGE_TIKLIN", "PAUSE_ChangeTiklin"},
        {"BT_SKINS", "PAUSE_Skins"},          {"BT_2P", nullptr},
        {"BT_DIFFICULTY", "PAUSE_Difficulty"}, {"BT_DIFFICULTY_BIS", "PAUSE_Difficulty"},
        {"BT_SETTINGS", "PAUSE_Settings"},    {"BT_QUIT", "PAUSE_Quit"},
    };
    u32 row = 0;
    for (const auto& b : kButtons)
    {
        // The row passed in is the count before this button. "BT_DIFFICULTY" gets row 4 and does
        // not raise it, so "BT_DIFFICULTY_BIS" lands on row 4 as well, the settings on 5 and quit
        // on 6, which ends at 0.84 of the zone.
        qCUINavigableDesc* button = Button(b[0], b[1], row);
        // The difficulty rows share a place: one of them is always hidden.
        if (std::string(b[0]) != "BT_DIFFICULTY")
            ++row;
        // Both labels take the box of the button's own "LABEL", which stays in the row without a
        // text id. Since they are made outside Button, the row's text colour has to be set on them
        // again.
        if (!b[1])
        {
            // The join and leave labels in the rows' text colour, readable on the light row.
            for (const auto& [labelName, labelId] :
                 {std::pair{"LABEL_JOIN", "PAUSE_Join"}, std::pair{"LABEL_QUIT", "PAUSE_Leave"}})
            {
                qC2dLabelDesc* label = MenuLabel(labelName, labelId, 0.1f, 0.1f, 0.85f, 0.8f, 0.05f);
                label->m_oStyle.m_cColor = kRowTextColour;
                button->AddChild(label);
            }
        }
        buttons->AddChild(button);
    }
    // Plain elements without size, in spite of their names not navigable zones: they add nothing
    // to draw or to press, and merely make these names exist under the buttons.
    for (const char* name : {"NAV_ZONE_SUB_LAYOUT_RESUME", "NAV_ZONE_SUB_LAYOUT_OPTIONS", "NAV_ZONE_SUB_LAYOUT_QUIT"})
        buttons->AddChild(SampleElement(name, 0.0f, 0.0f, 0.0f, 0.0f));
    page.AddChild(buttons);

    // Four blocks stacked with gaps of 0.02: the quest to 0.3, the collection from 0.32 to 0.52,
    // the forest care from 0.54 to 0.74 and the chapter from 0.76 to 0.98. Making one taller means
    // moving those below it.
    auto* info = SampleElement<qCUINavigableZoneDesc>("MENU_QUEST", 0.5f, 0.05f, 0.45f, 0.9f);
    qC2dElementDesc* quest = SampleElement("SUB_LAYOUT_QUEST", 0.0f, 0.0f, 1.0f, 0.3f);
    // The two backgrounds share one box and one colour, as the two description labels below share
    // theirs: they are alternatives for the same place, not parts to be seen together.
    for (const char* name : {"BG", "BG_WRONG"})
        quest->AddChild(SamplePanel(name, 0.0f, 0.0f, 1.0f, 1.0f, kPauseButtonColour));
    quest->AddChild(MenuLabel("QUEST_TITLE", nullptr, 0.05f, 0.05f, 0.9f, 0.25f, 0.05f));
    quest->AddChild(MenuLabel("QUEST", nullptr, 0.05f, 0.35f, 0.9f, 0.25f, 0.05f));
    quest->AddChild(MenuLabel("QUEST_DESC", nullptr, 0.05f, 0.65f, 0.9f, 0.3f, 0.05f));
    quest->AddChild(MenuLabel("QUEST_WRONG_DESC", nullptr, 0.05f, 0.65f, 0.9f, 0.3f, 0.05f));
    info->AddChild(quest);
    qC2dElementDesc* collection = SampleElement("SUB_LAYOUT_COLLECTION", 0.0f, 0.32f, 1.0f, 0.2f);
    for (u32 i = 0; i < 5; ++i)
    {
        const std::string name = "HARD_CURRENCY_" + std::to_string(i);
        // Steps of 0.17 with a width of 0.15: the fifth box runs from 0.68 to 0.83, which leaves
        // the last 0.15 of the block, from 0.85 on, to the soft currency.
        qC2dElementDesc* currency = SampleElement(name.c_str(), 0.17f * f32(i), 0.0f, 0.15f, 1.0f);
        currency->AddChild(SamplePanel("BG", 0.0f, 0.0f, 1.0f, 1.0f, kFocusColour));
        currency->AddChild(MenuLabel("LABEL", nullptr, 0.1f, 0.1f, 0.8f, 0.8f, 0.05f));
        collection->AddChild(currency);
    }
    qC2dElementDesc* soft = SampleElement("SOFT_CURRENCY", 0.85f, 0.0f, 0.15f, 1.0f);
    soft->AddChild(MenuLabel("LABEL", nullptr, 0.1f, 0.1f, 0.8f, 0.8f, 0.05f));
    collection->AddChild(soft);
    info->AddChild(collection);
    qC2dElementDesc* care = SampleElement("SUB_LAYOUT_FOREST_CARE", 0.0f, 0.54f, 1.0f, 0.2f);
    care->AddChild(MenuLabel("LABEL", nullptr, 0.0f, 0.0f, 1.0f, 0.5f, 0.05f));
    care->AddChild(SampleGauge("FOREST_GAUGE", 0.0f, 0.55f, 1.0f, 0.4f, kPauseGaugeColour));
    // Lies over the gauge's left end, with the same top and height. It is a sibling of the gauge
    // and not its child, so its numbers are fractions of the whole block and have to follow the
    // gauge's if that moves.
    care->AddChild(SamplePanel("FX", 0.0f, 0.55f, 0.05f, 0.4f, kFocusColour));
    info->AddChild(care);
    qC2dElementDesc* chapter = SampleElement("SUB_LAYOUT_CHAPTER", 0.0f, 0.76f, 1.0f, 0.22f);
    chapter->AddChild(MenuLabel("LABEL", nullptr, 0.0f, 0.0f, 0.6f, 0.5f, 0.05f));
    // The icons share the upper half with the label, which ends at 0.6: they start at 0.62 and the
    // fifth ends at 0.96. The hard currency takes the lower half from 0.55.
    for (u32 i = 0; i < 5; ++i)
        chapter->AddChild(SamplePanel(("ICON_" + std::to_string(i)).c_str(), 0.62f + 0.07f * f32(i), 0.0f, 0.06f, 0.5f,
                                      kFocusColour));
    qC2dElementDesc* hard = SampleElement("HARD_CURRENCY", 0.0f, 0.55f, 0.5f, 0.45f);
    hard->AddChild(MenuLabel("LABEL", nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0.05f));
    chapter->AddChild(hard);
    info->AddChild(chapter);
    page.AddChild(info);
}

// The map page: the fifteen story levels in five rows of three, the chapter marks and the side
// panel of the focused level.
void FillMapPage(qC2dElementDesc& page)
{
    page.AddChild(SamplePanel("PANEL", 0.0f, 0.0f, 1.0f, 1.0f, kPauseColour));
    // Ends at 0.62 of the page, where the chapter names start; they end at 0.65, just short of the
    // side panel at 0.66.
    auto* levels = SampleElement<qCUINavigableZoneDesc>("NAVIGATION_FRAME", 0.02f, 0.05f, 0.6f, 0.9f);
    for (u32 i = 0; i < 15; ++i)
    {
        // The remainder picks the column and the quotient the row: level 14 is column 2, row 4, at
        // 0.68 across and 0.78 down, and ends at 0.98 and 0.95. The name built here is a temporary
        // that lives until the end of this statement.
        auto* level = SampleElement<qCUINavigableDesc>(("LEVEL_" + std::to_string(i) + "_BUTTON").c_str(),
                                                       0.02f + 0.33f * f32(i % 3), 0.02f + 0.19f * f32(i / 3), 0.3f, 0.17f);
        // As large as the level but shifted right and down, so it sticks out past those two edges.
        // It is added before the background because later children are drawn over earlier ones.
        level->AddChild(SamplePanel("BG_SHADOW", 0.02f, 0.05f, 1.0f, 1.0f, kShade));
        level->AddChild(SamplePanel("BG", 0.0f, 0.0f, 1.0f, 1.0f, kPauseButtonColour));
        level->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
        // Three icons on the same square in the left fifth, one for each state of a level. They
        // would cover one another if shown together, so one at a time is meant to be visible.
        qC2dElementDesc* icons = SampleElement("ICON_FRAME", 0.0f, 0.0f, 0.2f, 1.0f);
        icons->AddChild(SamplePanel("ICON_0", 0.1f, 0.1f, 0.8f, 0.8f, kTabOffColour));
        qC2dElementDesc* selected = SamplePanel("ICON_1", 0.1f, 0.1f, 0.8f, 0.8f, kTabColour);
        selected->AddChild(SamplePanel("ARROW", 0.2f, 0.2f, 0.6f, 0.6f, kFocusColour));
        selected->AddChild(SamplePanel("BG", 0.0f, 0.0f, 1.0f, 1.0f, kShade));
        icons->AddChild(selected);
        qC2dElementDesc* here = SamplePanel("ICON_2", 0.1f, 0.1f, 0.8f, 0.8f, kFocusColour);
        // Four pictures named "0" to "3" in one and the same box, told apart by name alone.
        for (u32 c = 0; c < 4; ++c)
            here->AddChild(SamplePanel(std::to_string(c).c_str(), 0.25f, 0.25f, 0.5f, 0.5f, kPauseButtonColour));
        icons->AddChild(here);
        level->AddChild(icons);
        qC2dElementDesc* title = SampleElement("TITLE_FRAME", 0.22f, 0.1f, 0.75f, 0.8f);
        // The elements count from 0 and the text ids from 1: "LEVEL_0_BUTTON" shows "MAP_Level1"
        // and "LEVEL_14_BUTTON" shows "MAP_Level15".
        title->AddChild(MenuLabel("TITLE", ("MAP_Level" + std::to_string(i + 1)).c_str(), 0.0f, 0.0f, 1.0f, 1.0f,
                                  0.05f));
        level->AddChild(title);
        levels->AddChild(level);
    }
    page.AddChild(levels);
    // The marks are children of the page and not of the levels' zone, so they take no part in its
    // navigation and their heights are fractions of the page: 0.07 for the first, 0.83 for the
    // fifth, which ends at 0.96.
    for (u32 c = 0; c < 5; ++c)
    {
        const std::string chapter = "CHAPTER_" + std::to_string(c);
        const f32 y = 0.07f + 0.19f * f32(c);
        // The three states of a mark lie on one narrow strip at the page's left edge. The selected
        // one is added last and, being opaque, hides the other two while it shows.
        page.AddChild(SamplePanel((chapter + "_DISCOVERED").c_str(), 0.0f, y, 0.015f, 0.13f, kTabColour));
        page.AddChild(SamplePanel((chapter + "_UNDISCOVERED").c_str(), 0.0f, y, 0.015f, 0.13f, kShade));
        page.AddChild(SamplePanel((chapter + "_SELECTED").c_str(), 0.0f, y, 0.015f, 0.13f, kFocusColour));
        qC2dElementDesc* name = SampleElement((chapter + "_NAME").c_str(), 0.62f, y, 0.03f, 0.13f);
        name->AddChild(MenuLabel("NAME", nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0.05f));
        page.AddChild(name);
    }
    // Stacked from the top: title to 0.12, picture to 0.49, hard currency to 0.64, forest care to
    // 0.86, and the soft currency from 0.88 to the bottom.
    auto* side = SampleElement<qCUINavigableZoneDesc>("CHAPTER", 0.66f, 0.05f, 0.32f, 0.9f);
    side->AddChild(MenuLabel("SUB_CHAPTER_TITLE", nullptr, 0.0f, 0.0f, 1.0f, 0.12f, 0.05f));
    side->AddChild(SamplePanel("CHAPTER_PICTURE", 0.0f, 0.14f, 1.0f, 0.35f, kPauseButtonColour));
    qC2dElementDesc* hard = SampleElement("HARD_CURRENCY", 0.0f, 0.52f, 1.0f, 0.12f);
    hard->AddChild(SamplePanel("PICTURE", 0.0f, 0.0f, 0.2f, 1.0f, kFocusColour));
    hard->AddChild(MenuLabel("NUM_CURRENCY", nullptr, 0.25f, 0.0f, 0.75f, 1.0f, 0.05f));
    side->AddChild(hard);
    qC2dElementDesc* care = SampleElement("FOREST_CARE", 0.0f, 0.66f, 1.0f, 0.2f);
    care->AddChild(MenuLabel("LABEL", nullptr, 0.0f, 0.0f, 1.0f, 0.5f, 0.05f));
    care->AddChild(SampleGauge("FOREST_GAUGE", 0.0f, 0.55f, 1.0f, 0.4f, kPauseGaugeColour));
    // The same strip as "FX" on the pause page but under another name. The names are what the
    // screen's elements are known by, so the two pages' care blocks are not interchangeable.
    care->AddChild(SamplePanel("FX_GAUGE", 0.0f, 0.55f, 0.05f, 0.4f, kFocusColour));
    side->AddChild(care);
    side->AddChild(MenuLabel("SOFT_CURRENCY", nullptr, 0.0f, 0.88f, 1.0f, 0.12f, 0.05f));
    page.AddChild(side);
}

// The village page: four neighbourhoods, each with its corruption, spray colour, forest care and lock.
void FillVillagePage(qC2dElementDesc& page)
{
    page.AddChild(SamplePanel("PANEL", 0.0f, 0.0f, 1.0f, 1.0f, kPauseColour));
    qC2dElementDesc* left = SampleElement("LEFT", 0.02f, 0.05f, 0.96f, 0.9f);
    for (u32 i = 0; i < 4; ++i)
    {
        // Rows step by 0.25 and are 0.23 high, so the fourth ends at 0.98. Within a row the name
        // takes the left 0.3, the colour 0.32 to 0.42 and the forest care 0.45 to 0.98.
        qC2dElementDesc* panel = SampleElement(("NEIGHBOURHOOD_" + std::to_string(i)).c_str(), 0.0f, 0.25f * f32(i), 1.0f, 0.23f);
        panel->AddChild(SamplePanel("Back", 0.0f, 0.0f, 1.0f, 1.0f, kPauseButtonColour));
        qC2dElementDesc* name = SampleElement("NAME", 0.0f, 0.0f, 0.3f, 1.0f);
        name->AddChild(SamplePanel("CORRUPTION", 0.0f, 0.0f, 1.0f, 1.0f, kShade));
        panel->AddChild(name);
        qC2dElementDesc* colour = SampleElement("COLOR", 0.32f, 0.1f, 0.1f, 0.8f);
        // The unlocked and locked sprays fill the same box and the lock sits in its middle, over
        // either of them.
        colour->AddChild(SamplePanel("SPRAY_UNLOCK", 0.0f, 0.0f, 1.0f, 1.0f, kTabColour));
        colour->AddChild(SamplePanel("SPRAY_LOCK", 0.0f, 0.0f, 1.0f, 1.0f, kTabOffColour));
        colour->AddChild(SamplePanel("LOCK", 0.25f, 0.25f, 0.5f, 0.5f, kShade));
        panel->AddChild(colour);
        qC2dElementDesc* care = SampleElement("FOREST_CARE", 0.45f, 0.1f, 0.53f, 0.8f);
        // Here the effect strip is a child of the gauge, so its numbers are fractions of the
        // gauge: the left twentieth at full height. On the pause and map pages it stands beside
        // the gauge and repeats its top and height.
        auto* gauge = SampleGauge("GAUGE", 0.0f, 0.55f, 1.0f, 0.4f, kPauseGaugeColour);
        gauge->AddChild(SamplePanel("FX", 0.0f, 0.0f, 0.05f, 1.0f, kFocusColour));
        care->AddChild(gauge);
        care->AddChild(MenuLabel("LABEL", nullptr, 0.0f, 0.0f, 1.0f, 0.5f, 0.05f));
        panel->AddChild(care);
        // Added last so that it covers the whole row, name, colour and gauge included, and dims
        // them all by half.
        panel->AddChild(SamplePanel("NEIGHBOURHOOD_LOCK", 0.0f, 0.0f, 1.0f, 1.0f, kShade));
        left->AddChild(panel);
    }
    page.AddChild(left);
}

// The collection page: the upgrades under their four abilities and health, the two information
// panels (the second with its three price rows), the group previews and the five spray colours.
void FillCollectionPage(qC2dElementDesc& page)
{
    page.AddChild(SamplePanel("PANEL", 0.0f, 0.0f, 1.0f, 1.0f, kPauseColour));
    auto* upgrades = SampleElement<qCUINavigableZoneDesc>("UPGRADES", 0.02f, 0.05f, 0.6f, 0.75f);
    // The order counts twice: it pairs each name with its range in the table below, and the
    // previews further down take the first four. Health has to stay last.
    const char* const groups[5] = {"SPRAY", "FLY", "SPRINT", "VACUUM", "HEALTH"};
    // Four tiers each for the abilities, then the three health upgrades.
    const u32 firsts[6] = {0, 4, 8, 12, 16, 19};
    for (u32 g = 0; g < 5; ++g)
    {
        qC2dElementDesc* group = SampleElement(groups[g], 0.0f, 0.2f * f32(g), 1.0f, 0.18f);
        group->AddChild(MenuLabel("TITLE", nullptr, 0.0f, 0.0f, 0.2f, 1.0f, 0.05f));
        for (u32 u = firsts[g]; u < firsts[g + 1]; ++u)
        {
            // The number in the name is global, the place is counted within the group:
            // "UPGRADE_18" is the third of health, at 0.60. A fourth upgrade stands at 0.79 and
            // ends at 0.96, so there is no room for a fifth.
            auto* upgrade = SampleElement<qCUINavigableDesc>(("UPGRADE_" + std::to_string(u)).c_str(),
                                                             0.22f + 0.19f * f32(u - firsts[g]), 0.05f, 0.17f, 0.9f);
            // A twentieth larger than the upgrade on every side and added first, so that the icons
            // cover its middle and only a border of the focus colour shows around them.
            upgrade->AddChild(SamplePanel("SELECTED", -0.05f, -0.05f, 1.1f, 1.1f, kFocusColour));
            upgrade->AddChild(SamplePanel("ICON_DISCOVERED", 0.0f, 0.0f, 1.0f, 1.0f, kTabColour));
            upgrade->AddChild(SamplePanel("ICON_UNDISCOVERED", 0.0f, 0.0f, 1.0f, 1.0f, kTabOffColour));
            upgrade->AddChild(SamplePanel("ICON_LOCK", 0.25f, 0.25f, 0.5f, 0.5f, kShade));
            upgrade->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
            group->AddChild(upgrade);
        }
        upgrades->AddChild(group);
    }
    page.AddChild(upgrades);
    // Left on the last panel of the loop below, "SELECTED_UNDISCOVERED_UPGRADE", which gets the
    // prices. The order of the two names therefore matters: swapped, the price rows would go to
    // the other panel.
    qC2dElementDesc* sale = nullptr;
    for (const char* name : {"SELECTED_UPGRADE", "SELECTED_UNDISCOVERED_UPGRADE"})
    {
        qC2dElementDesc* panel = SampleElement(name, 0.64f, 0.05f, 0.34f, 0.75f);
        sale = panel;
        panel->AddChild(SamplePanel("BG", 0.0f, 0.0f, 1.0f, 1.0f, kPauseButtonColour));
        panel->AddChild(MenuLabel("TITLE", nullptr, 0.05f, 0.02f, 0.9f, 0.12f, 0.05f));
        panel->AddChild(MenuLabel("DESCRIPTION", nullptr, 0.05f, 0.16f, 0.9f, 0.4f, 0.05f));
        page.AddChild(panel);
    }
    const char* const rows[3] = {"SOFT_CURRENCY", "HARD_CURRENCY_1", "HARD_CURRENCY_2"};
    for (u32 i = 0; i < 3; ++i)
    {
        const f32 y = 0.6f + 0.13f * f32(i);
        sale->AddChild(SamplePanel(("BANNER_" + std::to_string(i)).c_str(), 0.0f, y + 0.12f, 1.0f, 0.01f, kFocusColour));
        qC2dElementDesc* cost = SampleElement(rows[i], 0.05f, y, 0.9f, 0.11f);
        cost->AddChild(SamplePanel("ICON", 0.0f, 0.0f, 0.15f, 1.0f, kTabColour));
        cost->AddChild(MenuLabel("LABEL", nullptr, 0.2f, 0.0f, 0.8f, 1.0f, 0.05f));
        sale->AddChild(cost);
    }
    qC2dElementDesc* previews = SampleElement("TIKLINIZERS", 0.02f, 0.82f, 0.3f, 0.16f);
    // Stops before health, which has no preview. The four fill the same box, so they are
    // alternatives for one place.
    for (u32 g = 0; g < 4; ++g)
        previews->AddChild(SamplePanel((std::string("TIKLINIZERS_") + groups[g]).c_str(), 0.0f, 0.0f, 1.0f, 1.0f, kTabColour));
    page.AddChild(previews);
    auto* colours = SampleElement<qCUINavigableZoneDesc>("COLOR", 0.34f, 0.82f, 0.64f, 0.16f);
    // Counts from 1, unlike the levels, tabs and upgrades, because the names do; the place takes
    // one off again. "COLOR_1" stands at 0 and "COLOR_5" at 0.8, ending at 0.98.
    for (u32 c = 1; c <= 5; ++c)
    {
        auto* colour = SampleElement<qCUINavigableDesc>(("COLOR_" + std::to_string(c)).c_str(), 0.2f * f32(c - 1), 0.0f, 0.18f, 1.0f);
        colour->AddChild(SamplePanel("SELECTED", -0.05f, -0.05f, 1.1f, 1.1f, kFocusColour));
        colour->AddChild(SamplePanel("ICON_DISCOVERED", 0.0f, 0.0f, 1.0f, 1.0f, kTabColour));
        colour->AddChild(SamplePanel("ICON_UNDISCOVERED", 0.0f, 0.0f, 1.0f, 1.0f, kTabOffColour));
        colour->AddChild(SamplePanel("ACTIVATED", 0.35f, 0.35f, 0.3f, 0.3f, kPauseGaugeColour));
        // Lies across the lowest fifth of the icon, so it is added after both icons.
        colour->AddChild(SamplePanel("COLOR_INPUT", 0.0f, 0.8f, 1.0f, 0.2f, kShade));
        colour->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
        colours->AddChild(colour);
    }
    // The triggers' prompts at the row's ends, shown while a pad plays.
    colours->AddChild(SamplePanel("LEFT_INPUT", -0.06f, 0.3f, 0.05f, 0.4f, kShade));
    // Both prompts lie outside the zone's own box, beside the first and last colour. This one ends
    // at about 0.97 of the screen, past the page's right edge at 0.95, so there is little room to
    // widen it.
    colours->AddChild(SamplePanel("RIGHT_INPUT", 1.01f, 0.3f, 0.05f, 0.4f, kShade));
    page.AddChild(colours);
}

// Builds both layouts and all four pages at once. The pages share one box and nothing in this
// function hides any of them or picks a layout; that is left to the screen when it runs.
void FillGamePause(qC2dElementDesc& r)
{
    // Half-transparent, unlike the backdrop of the saves and the difficulties: the paused game
    // stays visible behind the menu.
    r.AddChild(SamplePanel("MAIN_BG", 0.0f, 0.0f, 1.0f, 1.0f, kShade));
    qC2dElementDesc* classic = SampleElement("MENU_CLASSIC", 0.0f, 0.0f, 1.0f, 1.0f);
    auto* navigation = SampleElement<qCUINavigableZoneDesc>("TOP_NAVIGATION_FRAME", 0.05f, 0.03f, 0.9f, 0.1f);
    qC2dElementDesc* backgrounds = SampleElement("BACKGROUNDS", 0.0f, 0.0f, 1.0f, 1.0f);
    qC2dElementDesc* selected = SampleElement("CATEGORIES_FRAME", 0.0f, 0.0f, 1.0f, 1.0f);
    qC2dElementDesc* unselected = SampleElement("CATEGORIES_FRAME_UNSELECT", 0.0f, 0.0f, 1.0f, 1.0f);
    // The index ties each text to its "CATEG_" number: 2 is the collection and 3 the village. The
    // pages below are added with the village before the collection, so do not match tabs to pages
    // by the order of the children.
    static const char* const kTabTexts[] = {"PAUSE_TabPause", "PAUSE_TabMap", "PAUSE_TabCollection", "PAUSE_TabVillage"};
    for (u32 i = 0; i < 4; ++i)
    {
        const std::string index = std::to_string(i);
        const f32 x = 0.25f * f32(i);
        backgrounds->AddChild(SamplePanel(("CATEG_" + index + "_BG").c_str(), x, 0.9f, 0.24f, 0.1f, kFocusColour));
        // Each tab is made twice on the same spot, once in each frame: the selected and the
        // unselected look are separate elements with their own buttons and names, not one that
        // changes colour.
        selected->AddChild(Tab(("CATEG_" + index + "_BUTTON").c_str(), kTabTexts[i], x, kTabColour));
        unselected->AddChild(Tab(("CATEG_" + index + "_UNSELECT").c_str(), kTabTexts[i], x, kTabOffColour));
    }
    navigation->AddChild(backgrounds);
    navigation->AddChild(selected);
    navigation->AddChild(unselected);
    classic->AddChild(navigation);
    // All four pages take this box: below the tabs, which end at 0.13, and down to 0.87, clear of
    // the prompts at 0.91. The page functions work in its fractions, so resizing it scales a page
    // as a whole.
    qC2dElementDesc* page = SampleElement("SUBMENU_PAUSE", 0.05f, 0.15f, 0.9f, 0.72f);
    FillPausePage(*page);
    classic->AddChild(page);
    qC2dElementDesc* map = SampleElement("SUBMENU_MAP", 0.05f, 0.15f, 0.9f, 0.72f);
    FillMapPage(*map);
    classic->AddChild(map);
    qC2dElementDesc* village = SampleElement("SUBMENU_VILLAGE", 0.05f, 0.15f, 0.9f, 0.72f);
    FillVillagePage(*village);
    classic->AddChild(village);
    qC2dElementDesc* collection = SampleElement("SUBMENU_COLLECTION", 0.05f, 0.15f, 0.9f, 0.72f);
    FillCollectionPage(*collection);
    classic->AddChild(collection);
    r.AddChild(classic);
    qC2dElementDesc* cinematic = SampleElement("MENU_CINEMATIC", 0.0f, 0.0f, 1.0f, 1.0f);
    cinematic->AddChild(SamplePanel("PANEL", 0.3f, 0.3f, 0.4f, 0.4f, kPauseColour));
    // Inset by 0.02 from the panel on each side. The rows are fractions of this smaller zone, so
    // the same Button comes out lower than on the pause page: 0.036 of the screen against about
    // 0.065. The three rows end at 0.36 of the zone.
    auto* cinematicButtons = SampleElement<qCUINavigableZoneDesc>("BUTTONS", 0.32f, 0.32f, 0.36f, 0.36f);
    cinematicButtons->AddChild(Button("BT_RESUME", "PAUSE_Resume", 0));
    cinematicButtons->AddChild(Button("BT_SKIP_CINEMATIC", "PAUSE_SkipCinematic", 1));
    cinematicButtons->AddChild(Button("BT_QUIT", "PAUSE_Quit", 2));
    cinematic->AddChild(cinematicButtons);
    r.AddChild(cinematic);
    // A child of the root and not of either layout, so that the one bar serves both.
    r.AddChild(BottomBar());
}
// The list arrows: "LEFT" and "RIGHT" at the frame's ends, each an arrow over its shadow and a button.
qC2dElementDesc* ArrowFrame(f32 x, f32 w, f32 sideWidth)
{
    // The height is fixed, centred on the screen's middle; the callers choose only the span. The
    // side width is a fraction of that span: 0.04 of the full width and 0.07 of 0.6, that is
    // 0.042, give arrows of nearly the same size.
    qC2dElementDesc* arrows = SampleElement("CENTER_ARROW_FRAME", x, 0.45f, w, 0.1f);
    for (const bool right : {false, true})
    {
        auto* arrow = SampleElement<qCUINavigableDesc>(right ? "RIGHT" : "LEFT", right ? 1.0f - sideWidth : 0.0f, 0.0f,
                                                       sideWidth, 1.0f);
        // The arrow's picture and its shadow a little below it.
        const qCResourceRef picture("Ui"_qs, right ? "MenuArrowRight.png"_qs : "MenuArrowLeft.png"_qs);
        // Shadow and arrow are each 0.9 of the box, the shadow shifted by 0.1, so that together
        // they just fill it. Both take the same picture, the shadow in black at 0.6 and the arrow
        // in white.
        qC2dPictureDesc* shadow = SamplePanel(right ? "RIGHT_INDICATOR_SHADOW" : "LEFT_INDICATOR_SHADOW", 0.1f, 0.1f,
                                              0.9f, 0.9f, {0.0f, 0.0f, 0.0f, 0.6f});
        shadow->m_oTexture = picture;
        arrow->AddChild(shadow);
        qC2dPictureDesc* indicator = SamplePanel(right ? "RIGHT_INDICATOR" : "LEFT_INDICATOR", 0.0f, 0.0f, 0.9f, 0.9f,
                                                 {1.0f, 1.0f, 1.0f, 1.0f});
        indicator->m_oTexture = picture;
        arrow->AddChild(indicator);
        arrow->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
        arrows->AddChild(arrow);
    }
    return arrows;
}

// One slot's faces: the filled one (picture, title, place, completion, difficulty, time) and the
// empty one.
void FillSaveSlot(qC2dElementDesc& slot)
{
    qC2dElementDesc* filled = SampleElement("FILLED_FRAME", 0.0f, 0.0f, 1.0f, 1.0f);
    qC2dElementDesc* pictureFrame = SampleElement("PICTURE_FRAME", 0.05f, 0.05f, 0.9f, 0.3f);
    pictureFrame->AddChild(SamplePanel("PICTURE_SAVE", 0.0f, 0.0f, 1.0f, 1.0f, kPauseColour));
    pictureFrame->AddChild(SamplePanel("PICTURE_BG_UNSELECT", 0.0f, 0.0f, 1.0f, 1.0f, kShade));
    filled->AddChild(pictureFrame);
    for (const char* name : {"TITLE_FRAME", "LOCATION", "COMPLETION"})
    {
        // The name chooses the height: 0.38 for the title, 0.5 for the place, and 0.62 for
        // whatever else is in the list. A fourth name would land on the completion's line unless
        // it gets a case of its own.
        const f32 y = std::string(name) == "TITLE_FRAME" ? 0.38f : std::string(name) == "LOCATION" ? 0.5f : 0.62f;
        qC2dElementDesc* part = SampleElement(name, 0.05f, y, 0.9f, 0.1f);
        part->AddChild(MenuLabel("TITLE", nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0.05f));
        filled->AddChild(part);
    }
    filled->AddChild(MenuLabel("DIFFICULTY", nullptr, 0.05f, 0.74f, 0.9f, 0.1f, 0.05f));
    filled->AddChild(MenuLabel("TIME", nullptr, 0.05f, 0.86f, 0.9f, 0.1f, 0.05f));
    slot.AddChild(filled);
    qC2dElementDesc* empty = SampleElement("EMPTY_FRAME", 0.0f, 0.0f, 1.0f, 1.0f);
    // The same name and place as the title of the filled face, so the title does not jump when a
    // slot changes faces. Names repeat between the faces, so a title has to be looked up within
    // its frame.
    qC2dElementDesc* emptyTitle = SampleElement("TITLE_FRAME", 0.05f, 0.38f, 0.9f, 0.1f);
    emptyTitle->AddChild(MenuLabel("TITLE", nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0.05f));
    empty->AddChild(emptyTitle);
    qC2dElementDesc* toMove = SampleElement("TO_MOVE", 0.05f, 0.55f, 0.9f, 0.1f);
    toMove->AddChild(MenuLabel("TITLE", nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0.05f));
    empty->AddChild(toMove);
    slot.AddChild(empty);
}

// The slots and the two helpers share FillSaveSlot, so that a helper can stand in for any slot
// with the same names and the same layout.
void FillSaveMenu(qC2dElementDesc& r)
{
    r.AddChild(SamplePanel("MAIN_BG", 0.0f, 0.0f, 1.0f, 1.0f, kMenuBackdrop));
    r.AddChild(MenuLabel("TITLE", "SAVE_Title", 0.05f, 0.03f, 0.9f, 0.1f, 0.07f));
    qC2dElementDesc* centre = SampleElement("CENTER_FRAME", 0.05f, 0.15f, 0.9f, 0.7f);
    auto* frame = SampleElement<qCUINavigableZoneDesc>("SAVE_FRAME", 0.0f, 0.0f, 1.0f, 1.0f);
    for (u32 i = 0; i < 3; ++i)
    {
        // The third slot runs from 0.68 to 0.98 of the frame. On the screen a slot is 0.3 of 0.9,
        // that is 0.27, wide and 0.7 high; the helpers below repeat these numbers.
        auto* slot = SampleElement<qCUINavigableDesc>(("SAVE_" + std::to_string(i) + "_FRAME").c_str(), 0.02f + 0.33f * f32(i),
                                                      0.0f, 0.3f, 1.0f);
        slot->AddChild(SamplePanel("Back", 0.0f, 0.0f, 1.0f, 1.0f, kPauseButtonColour));
        // The selected slot's button, focused (and pressed), covers the slot in the focus colour.
        auto* button = SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f);
        // Only these three states are given a background; the others keep the button's default
        // style, so that the slot's own panel shows.
        for (i32 state : {qSUIGameButtonState::Hovered, qSUIGameButtonState::Pressed, qSUIGameButtonState::Active})
        {
            button->m_oStyle.m_aoBackground[state] = qCResourceRef("Ui"_qs, "Panel.png"_qs);
            button->m_oStyle.m_acBackground[state] = kFocusColour;
        }
        // Added after the panel and before the faces: the focus colour then covers the panel but
        // not the slot's picture and texts.
        slot->AddChild(button);
        FillSaveSlot(*slot);
        frame->AddChild(slot);
    }
    centre->AddChild(frame);
    r.AddChild(centre);
    // The slots a scroll moves out take these faces, just off the screen on either side, to shrink
    // away.
    for (const bool left : {true, false})
    {
        // The size and height of a slot on the screen, since a helper hangs from the root and not
        // from the centre frame. The left one spans -0.3 to -0.03 and the right one starts at
        // 1.03, so both are 0.03 clear of the edge. If the slots are resized, these have to
        // follow.
        qC2dElementDesc* helper = SampleElement(left ? "ANIMATION_HELP_SAVE_LEFT" : "ANIMATION_HELP_SAVE_RIGHT",
                                                left ? -0.3f : 1.03f, 0.15f, 0.27f, 0.7f);
        helper->AddChild(SamplePanel("Back", 0.0f, 0.0f, 1.0f, 1.0f, kPauseButtonColour));
        FillSaveSlot(*helper);
        r.AddChild(helper);
    }
    // The arrows take the outer 0.04 on either side, clear of the slots, which reach from 0.068 to
    // 0.932 of the screen.
    r.AddChild(ArrowFrame(0.0f, 1.0f, 0.04f));
    r.AddChild(BottomBar());
}

// Three entries one below the other, at 0, 0.33 and 0.66 of the zone, the last ending at 0.96.
void FillDifficultySelect(qC2dElementDesc& r)
{
    r.AddChild(SamplePanel("MAIN_BG", 0.0f, 0.0f, 1.0f, 1.0f, kMenuBackdrop));
    r.AddChild(MenuLabel("TITLE", "DIFFICULTY_Title", 0.05f, 0.03f, 0.9f, 0.1f, 0.07f));
    auto* zone = SampleElement<qCUINavigableZoneDesc>("DIFFICULTIES_FRAME", 0.25f, 0.2f, 0.5f, 0.6f);
    // The ids count from 1 and the elements from 0: "DIFFICULTY_0_FRAME" shows
    // "Difficulty_Title1". They are also spelt in another case than the id of the screen's title
    // above.
    static const char* const kTitles[] = {"Difficulty_Title1", "Difficulty_Title2", "Difficulty_Title3"};
    for (u32 i = 0; i < 3; ++i)
    {
        auto* entry = SampleElement<qCUINavigableDesc>(("DIFFICULTY_" + std::to_string(i) + "_FRAME").c_str(), 0.0f,
                                                       0.33f * f32(i), 1.0f, 0.3f);
        entry->AddChild(SamplePanel("BG_DESC", 0.0f, 0.0f, 1.0f, 1.0f, kPauseButtonColour));
        // The same box as the plain panel and added over it: while visible it replaces the panel's
        // colour. The button and the title come after it and stay on top.
        entry->AddChild(SamplePanel("BG_SELECTED", 0.0f, 0.0f, 1.0f, 1.0f, kFocusColour));
        entry->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
        entry->AddChild(MenuLabel("TITLE", kTitles[i], 0.05f, 0.1f, 0.9f, 0.8f, 0.05f));
        zone->AddChild(entry);
    }
    r.AddChild(zone);
    // Spans 0.2 to 0.8, a little wider than the entries: the left arrow ends at 0.242, just before
    // the zone begins at 0.25.
    r.AddChild(ArrowFrame(0.2f, 0.6f, 0.07f));
    r.AddChild(BottomBar());
}
// Four characters side by side, each a navigable frame with its playable (filled) and locked
// (empty) faces, its name, two skins and its own arrows shown while it is selected.
void FillCharacterSelect(qC2dElementDesc& r)
{
    // Half-transparent as on the pause screen, so what lies behind the menu still shows, dimmed.
    r.AddChild(SamplePanel("MAIN_BG", 0.0f, 0.0f, 1.0f, 1.0f, kShade));
    qC2dElementDesc* title = SampleElement("TITLE_FRAME", 0.05f, 0.03f, 0.9f, 0.1f);
    title->AddChild(MenuLabel("LABEL", nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0.07f));
    r.AddChild(title);
    qC2dElementDesc* centre = SampleElement("CENTER_FRAME", 0.05f, 0.15f, 0.9f, 0.7f);
    auto* zone = SampleElement<qCUINavigableZoneDesc>("TIKLINS_FRAME", 0.0f, 0.0f, 1.0f, 1.0f);
    for (u32 i = 0; i < 4; ++i)
    {
        // The fourth frame runs from 0.755 to 0.975 of the zone; a fifth would need narrower
        // frames and a smaller step.
        auto* view = SampleElement<qCUINavigableDesc>(("TIKLIN_" + std::to_string(i) + "_FRAME").c_str(),
                                                      0.02f + 0.245f * f32(i), 0.0f, 0.22f, 1.0f);
        view->AddChild(SamplePanel("Back", 0.0f, 0.0f, 1.0f, 1.0f, kPauseButtonColour));
        view->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
        qC2dElementDesc* filled = SampleElement("FILLED_FRAME", 0.0f, 0.0f, 1.0f, 1.0f);
        filled->AddChild(SamplePanel("BG", 0.05f, 0.05f, 0.9f, 0.55f, kShade));
        filled->AddChild(SamplePanel("BG_SELECTED", 0.05f, 0.05f, 0.9f, 0.55f, kFocusColour));
        filled->AddChild(SamplePanel("TIKLIN_PICTURE", 0.2f, 0.1f, 0.6f, 0.45f, kPauseColour));
        // The two skins share one strip under the picture and differ by colour, so the one added
        // later hides the other if both are visible.
        filled->AddChild(SamplePanel("SKIN_DEFAULT", 0.05f, 0.62f, 0.9f, 0.05f, kPauseGaugeColour));
        filled->AddChild(SamplePanel("SKIN_1", 0.05f, 0.62f, 0.9f, 0.05f, kTabColour));
        qC2dElementDesc* name = SampleElement("TIKLIN_NAME", 0.05f, 0.72f, 0.9f, 0.12f);
        // The name's backdrop and the arrows below show on the selected character only.
        qC2dPictureDesc* nameBackdrop = SamplePanel("BG", 0.0f, 0.0f, 1.0f, 1.0f, kFocusColour);
        nameBackdrop->m_bVisible = false;
        name->AddChild(nameBackdrop);
        // These ids count from 0 like the frames, unlike the map's and the difficulties', which
        // count from 1.
        name->AddChild(MenuLabel("LABEL", ("CHARACTER_Name" + std::to_string(i)).c_str(), 0.0f, 0.0f, 1.0f, 1.0f,
                                 0.05f));
        filled->AddChild(name);
        view->AddChild(filled);
        qC2dElementDesc* empty = SampleElement("EMPTY_FRAME", 0.0f, 0.0f, 1.0f, 1.0f);
        // The background and the label repeat the boxes of the playable face, so a locked
        // character lines up with its neighbours.
        empty->AddChild(SamplePanel("BG", 0.05f, 0.05f, 0.9f, 0.55f, kShade));
        empty->AddChild(MenuLabel("LABEL", nullptr, 0.05f, 0.72f, 0.9f, 0.12f, 0.05f));
        view->AddChild(empty);
        // Its own arrows, shown while it is selected: pictures only, so that the zone's row holds
        // the four frames alone.
        qC2dElementDesc* arrows = SampleElement("CENTER_ARROW_FRAME", 0.0f, 0.88f, 1.0f, 0.1f);
        arrows->m_bVisible = false;
        arrows->AddChild(SamplePanel("LEFT_INDICATOR", 0.0f, 0.0f, 0.15f, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f}));
        arrows->AddChild(SamplePanel("RIGHT_INDICATOR", 0.85f, 0.0f, 0.15f, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f}));
        view->AddChild(arrows);
        zone->AddChild(view);
    }
    centre->AddChild(zone);
    r.AddChild(centre);
    // The screen's own arrows, with buttons, at the outer edges. They have the same element name
    // as the small ones in each character, so the two are told apart by their parent.
    r.AddChild(ArrowFrame(0.0f, 1.0f, 0.04f));
    r.AddChild(BottomBar());
}
} // namespace

// The pause screen's level also carries the map's "SelectedMap" animation: the focused level's
// arrow swells and settles once a second.
bool WriteGamePause(const std::filesystem::path& root)
{
    // The level is local and lives until the file is written. The two objects are made with new
    // and handed to it with AddGameObject; nothing in this function deletes them.
    qCGameLevel level;
    auto* screen = new qC2dWindowDescGo();
    screen->SetName("Menus_GamePause"_qs);
    screen->m_fShowHideTime = 0.0f;
    // The object, its root element and the write at the end all carry the same name, so a rename
    // has to reach all three.
    screen->m_oRootElement.m_sName = qCTString<>("Menus_GamePause");
    FillGamePause(screen->m_oRootElement);
    level.AddGameObject(screen);
    // An object of its own beside the window, not a child element. It is why this screen is
    // written here and not through the callback, which gets only a function that fills a root
    // element.
    auto* arrow = new qC2dElementAnimGo();
    arrow->SetName("SelectedMap"_qs);
    arrow->m_oAnim.m_fDuration = 1.0f;
    // Full size at both ends and a quarter larger in the middle: since the first and last keys are
    // equal, the animation can repeat without a jump.
    arrow->m_oAnim.m_oScaleRamp.SetKey(0.0f, qCVec2(1.0f, 1.0f));
    arrow->m_oAnim.m_oScaleRamp.SetKey(0.5f, qCVec2(1.25f, 1.25f));
    arrow->m_oAnim.m_oScaleRamp.SetKey(1.0f, qCVec2(1.0f, 1.0f));
    level.AddGameObject(arrow);
    return WriteSampleRootLevel(root, "Ui", "Menus\\GamePause.level.ot", level, "Menus", "Menus_GamePause", "Ui",
                                "mkmenus");
}

// Writes the four screens in order and stops at the first failure, since && does not go on after a
// false. The files written before it stay on disk, and the result is true only if all four
// succeeded.
bool WritePauseScreens(const std::filesystem::path& root, qFnWriteMenuScreen write)
{
    return WriteGamePause(root) &&
           write(root, "Menus\\SaveMenu.level.ot", "Menus_SaveMenu", &FillSaveMenu) &&
           write(root, "Menus\\DifficultySelectMenu.level.ot", "Menus_DifficultySelect", &FillDifficultySelect) &&
           write(root, "Menus\\CharacterSelect.level.ot", "Menus_CharacterSelect", &FillCharacterSelect);
}
