// qrsc mkmenus <root>: writes the game's front-door screens into the root's "Ui" archive: the
// loading screen (background, six-frame icon, progress gauge, zone name, auto-save text), the
// engagement screen, the now-saving indicator, the main menu with its seven rows (each an above, main and below variant; the
// main one holds the "BUTTON", the "LABEL" and the "SELECTED" marker), its background level, and
// the system message with its OK and cancel buttons and its prompts, and the pause screen. Texts are "Texts\Menus.csv".
#include "SampleRoot.h"
#include "SampleUi.h"

#include "audio_video/studio/StudioTypes.h"
#include "game_framework/GameLevel.h"
#include "ui/audio/AudioUiElements.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/game_states/WindowDesc.h"

#include <cstdio>
#include <functional>

int MakeMenus(int argc, char** argv);
const char* SampleClickEventId();
bool WriteSettingsMenuScreens(const std::filesystem::path& root);
bool WriteCreditsScreens(const std::filesystem::path& root);
bool WriteShopScreen(const std::filesystem::path& root);
bool WriteSelectSkinScreen(const std::filesystem::path& root);
bool WritePlayer2Screen(const std::filesystem::path& root);
bool WriteTutorialScreen(const std::filesystem::path& root);
bool WriteCheatSaveSelectScreen(const std::filesystem::path& root);
bool WritePauseScreens(const std::filesystem::path& root,
                       bool (*write)(const std::filesystem::path&, const char*, const char*,
                                     const std::function<void(qC2dElementDesc&)>&));

namespace
{
const qCColor kBackColour = {0.08f, 0.1f, 0.16f, 1.0f};
const qCColor kRowColour = {0.25f, 0.3f, 0.45f, 1.0f};
const qCColor kOtherRowColour = {0.16f, 0.18f, 0.26f, 1.0f};
// Every colour under white text keeps a contrast of at least 4.5:1 with it.
const qCColor kButtonColour = {0.6f, 0.3f, 0.05f, 1.0f};
const qCColor kPanelColour = {0.25f, 0.3f, 0.5f, 1.0f};
// A dialog button's look while it has the focus (tests look for it): 0, 115, 89.
const qCColor kFocusedButtonColour = {0.0f, 0.45f, 0.35f, 1.0f};
// The selected row's marker (tests look for it): 0, 204, 255.
const qCColor kSelectedColour = {0.0f, 0.8f, 1.0f, 1.0f};
const qCColor kIconColour = {0.9f, 0.9f, 0.3f, 1.0f};
const qCColor kGaugeColour = {0.2f, 0.8f, 0.3f, 1.0f};

// A prompt ("BACK_INPUT", "SELECT_INPUT") with its input display, button and label.
qC2dElementDesc* Prompt(const char* name, const char* id, f32 x, f32 y)
{
    // The label wide enough for "Select" on one line at its height.
    qC2dElementDesc* prompt = SampleElement(name, x, y, 0.22f, 0.08f);
    prompt->AddChild(SampleElement<qCUIGameInputDisplayDesc>("INPUT", 0.0f, 0.0f, 0.25f, 1.0f));
    prompt->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
    prompt->AddChild(MenuLabel("LABEL", id, 0.28f, 0.0f, 0.72f, 1.0f, 0.05f));
    return prompt;
}

void FillLoadingScreen(qC2dElementDesc& r)
{
    r.AddChild(SamplePanel("BG", 0.0f, 0.0f, 1.0f, 1.0f, kBackColour));
    qC2dElementDesc* icon = SampleElement("LOADING_ICON", 0.85f, 0.78f, 0.1f, 0.12f);
    static const char* const frames[] = {"FRAME_1", "FRAME_2", "FRAME_3", "FRAME_4", "FRAME_5", "FRAME_6"};
    for (u32 i = 0; i < 6; ++i)
        icon->AddChild(SamplePanel(frames[i], 0.15f * f32(i), 0.0f, 0.15f, 1.0f, kIconColour));
    r.AddChild(icon);
    qC2dElementDesc* bar = SampleElement("PROGRESS_BAR", 0.1f, 0.92f, 0.7f, 0.03f);
    bar->AddChild(SampleGauge("GAUGE", 0.0f, 0.0f, 1.0f, 1.0f, kGaugeColour));
    r.AddChild(bar);
    qC2dPictureDesc* nameBg = SamplePanel("NAME_BG", 0.05f, 0.7f, 0.5f, 0.1f, kPanelColour);
    nameBg->AddChild(MenuLabel("NAME_LEVEL", nullptr, 0.05f, 0.1f, 0.9f, 0.8f, 0.06f));
    r.AddChild(nameBg);
    r.AddChild(MenuLabel("LOADING_TITLE", "LOADING_Title", 0.3f, 0.4f, 0.4f, 0.15f, 0.1f));
    r.AddChild(MenuLabel("AUTO_SAVE_MSG", "LOADING_AutoSave", 0.05f, 0.02f, 0.9f, 0.08f, 0.04f));
    r.AddChild(MenuLabel("DEBUG_TIMER", nullptr, 0.0f, 0.9f, 0.3f, 0.1f, 0.06f));
}

void FillNowSaving(qC2dElementDesc& r)
{
    // In the bottom-left corner, below the pause pages and the loading screen's bar, left of every
    // screen's prompts: a save runs while a menu, the pause or the HUD shows.
    qC2dPictureDesc* icon = SamplePanel("SAVE_ICON", 0.02f, 0.955f, 0.06f, 0.04f, kIconColour);
    // Its dots in the backdrop's dark colour: white would not read on the light icon.
    qC2dLabelDesc* dots = MenuLabel("SAVE_ICON_LABEL", nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0.035f);
    dots->m_oStyle.m_cColor = kBackColour;
    icon->AddChild(dots);
    r.AddChild(icon);
    // What the indicator is doing, beside the icon: one of the two shows.
    r.AddChild(MenuLabel("LOAD_LABEL", "NOWSAVING_Load", 0.09f, 0.955f, 0.15f, 0.04f, 0.035f));
    r.AddChild(MenuLabel("SAVE_LABEL", "NOWSAVING_Save", 0.09f, 0.955f, 0.15f, 0.04f, 0.035f));
}

void FillEngagement(qC2dElementDesc& r)
{
    r.AddChild(SamplePanel("ENGAGEMENT_FRAME", 0.0f, 0.0f, 1.0f, 1.0f, kBackColour));
    r.AddChild(MenuLabel("LOGO", "MAIN_Title", 0.1f, 0.15f, 0.8f, 0.25f, 0.14f));
    r.AddChild(MenuLabel("LOGO.LOC=FR", "MAIN_Title", 0.1f, 0.15f, 0.8f, 0.25f, 0.14f));
    qC2dElementDesc* pc = SampleElement("PC_FRAME", 0.0f, 0.6f, 1.0f, 0.2f);
    pc->AddChild(MenuLabel("PRESS_START_LABEL", "ENGAGE_PressKey", 0.1f, 0.0f, 0.8f, 1.0f, 0.08f));
    r.AddChild(pc);
}

// One row: its above, main and below variants in the same place; only the main one holds the
// button and the selected marker.
void AddRow(qCUINavigableZoneDesc& zone, u32 index, const char* above, const char* main, const char* below,
            const char* text)
{
    const f32 y = 0.02f + 0.14f * f32(index);
    const f32 h = 0.12f;
    if (above)
    {
        auto* variant = SampleElement<qCUINavigableDesc>(above, 0.1f, y, 0.8f, h);
        variant->AddChild(SamplePanel("Back", 0.0f, 0.0f, 1.0f, 1.0f, kOtherRowColour));
        variant->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
        variant->AddChild(MenuLabel("LABEL", text, 0.05f, 0.1f, 0.9f, 0.8f, 0.06f));
        zone.AddChild(variant);
    }
    auto* selected = SampleElement<qCUINavigableDesc>(main, 0.0f, y, 1.0f, h);
    selected->AddChild(SamplePanel("SELECTED", 0.0f, 0.1f, 0.08f, 0.8f, kSelectedColour));
    selected->AddChild(SamplePanel("Back", 0.1f, 0.0f, 0.8f, 1.0f, kRowColour));
    auto* button = SampleElement<qCUIGameButtonDesc>("BUTTON", 0.1f, 0.0f, 0.8f, 1.0f);
    // A validated row clicks: the bank set's 2D click event.
    auto* click = new qCUIGameButtonFModEventAction();
    click->m_oEvent.m_rProject.Set("Audio"_qs, "Bank\\Tiklins.bankset"_qs);
    qStudio::ParseGuid(SampleClickEventId(), click->m_oEvent.m_oId);
    button->m_oStyle.m_vActions.Append(click);
    selected->AddChild(button);
    selected->AddChild(MenuLabel("LABEL", text, 0.15f, 0.1f, 0.7f, 0.8f, 0.06f));
    zone.AddChild(selected);
    if (below)
    {
        auto* variant = SampleElement<qCUINavigableDesc>(below, 0.1f, y, 0.8f, h);
        variant->AddChild(SamplePanel("Back", 0.0f, 0.0f, 1.0f, 1.0f, kOtherRowColour));
        variant->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
        variant->AddChild(MenuLabel("LABEL", text, 0.05f, 0.1f, 0.9f, 0.8f, 0.06f));
        zone.AddChild(variant);
    }
}

void FillMainMenu(qC2dElementDesc& r)
{
    r.AddChild(SamplePanel("BACKGROUND_PICTURE", 0.0f, 0.0f, 1.0f, 1.0f, kBackColour));
    r.AddChild(SamplePanel("MAIN_BG", 0.0f, 0.0f, 1.0f, 1.0f, kBackColour));
    r.AddChild(SamplePanel("BACKGROUND_CREDITS", 0.0f, 0.0f, 1.0f, 1.0f, kPanelColour));
    r.AddChild(MenuLabel("LOGO", "MAIN_Title", 0.05f, 0.02f, 0.5f, 0.12f, 0.1f));
    r.AddChild(MenuLabel("LOGO.LOC=FR", "MAIN_Title", 0.05f, 0.02f, 0.5f, 0.12f, 0.1f));
    auto* zone = SampleElement<qCUINavigableZoneDesc>("MENU", 0.3f, 0.16f, 0.4f, 0.74f);
    AddRow(*zone, 0, "MAIN_BT_CONTINUE_TOP", "MAIN_BT_CONTINUE", nullptr, "MAIN_Continue");
    AddRow(*zone, 1, "MAIN_BT_NEW_TOP", "MAIN_BT_NEW", "MAIN_BT_NEW_DOWN", "MAIN_NewGame");
    AddRow(*zone, 2, "MAIN_BT_LOAD_TOP", "MAIN_BT_LOAD", "MAIN_BT_LOAD_DOWN", "MAIN_Load");
    AddRow(*zone, 3, "MAIN_BT_SETTINGS_TOP", "MAIN_BT_SETTINGS", "MAIN_BT_SETTINGS_DOWN", "MAIN_Settings");
    AddRow(*zone, 4, "MAIN_BT_CREDIT_TOP", "MAIN_BT_CREDIT", "MAIN_BT_CREDIT_DOWN", "MAIN_Credits");
    AddRow(*zone, 5, nullptr, "MAIN_BT_QUIT", "MAIN_BT_QUIT_DOWN", "MAIN_Quit");
    AddRow(*zone, 6, nullptr, "MAIN_BT_CHEAT_SELECT_SAVE", nullptr, "MAIN_CheatSelectSave");
    r.AddChild(zone);
    r.AddChild(Prompt("BACK_INPUT", "PROMPT_Back", 0.55f, 0.91f));
    r.AddChild(Prompt("SELECT_INPUT", "PROMPT_Select", 0.77f, 0.91f));
    r.AddChild(MenuLabel("VERSION", nullptr, 0.0f, 0.92f, 0.3f, 0.07f, 0.04f));
}

// A navigable frame holding a coloured panel, its game button and its "LABEL". The button follows
// the frame's focus: focused (and pressed) it covers the panel in another colour and shows the
// title menu's selected marker at its left.
qCUINavigableDesc* ButtonFrame(const char* frame, const char* button, const char* id, f32 x)
{
    auto* navigable = SampleElement<qCUINavigableDesc>(frame, x, 0.0f, 0.35f, 1.0f);
    navigable->AddChild(SamplePanel("Back", 0.0f, 0.0f, 1.0f, 1.0f, kButtonColour));
    auto* game = SampleElement<qCUIGameButtonDesc>(button, 0.0f, 0.0f, 1.0f, 1.0f);
    SampleFocusLook(*game, kFocusedButtonColour, kSelectedColour);
    navigable->AddChild(game);
    navigable->AddChild(MenuLabel("LABEL", id, 0.05f, 0.1f, 0.9f, 0.8f, 0.06f));
    return navigable;
}

void FillSystemMessage(qC2dElementDesc& r)
{
    // The menus' backdrop under the dimming, for the messages that ask for it (the title menu's
    // quit, which its own window leaves as it is covered); the others dim the screen below.
    qC2dPictureDesc* backdrop = SamplePanel("MAIN_BG", 0.0f, 0.0f, 1.0f, 1.0f, kBackColour);
    backdrop->m_bVisible = false;
    r.AddChild(backdrop);
    r.AddChild(SamplePanel("BLACK_LAYER", 0.0f, 0.0f, 1.0f, 1.0f, {0.0f, 0.0f, 0.0f, 0.6f}));
    // Wide enough for a slot's question on one line at 16:9.
    qC2dPictureDesc* box = SamplePanel("MESSAGE_BOX", 0.15f, 0.25f, 0.7f, 0.5f, kPanelColour);
    box->AddChild(MenuLabel("TITLE_LABEL", nullptr, 0.05f, 0.05f, 0.9f, 0.2f, 0.08f));
    box->AddChild(MenuLabel("SUBTITLE_LABEL", nullptr, 0.05f, 0.25f, 0.9f, 0.15f, 0.06f));
    box->AddChild(MenuLabel("MESSAGE_LABEL", nullptr, 0.05f, 0.4f, 0.9f, 0.25f, 0.06f));
    auto* zone = SampleElement<qCUINavigableZoneDesc>("NAVIGATION_ZONE", 0.0f, 0.7f, 1.0f, 0.25f);
    qCUINavigableDesc* ok = ButtonFrame("OK_FRAME", "OK_GAMEBUTTON", "Name_Yes", 0.1f);
    qCUINavigableDesc* no = ButtonFrame("CANCEL_FRAME", "CANCEL_GAMEBUTTON", "Name_No", 0.55f);
    ok->m_asLinkNames[qCUINavigable::Right] = "CANCEL_FRAME";
    no->m_asLinkNames[qCUINavigable::Left] = "OK_FRAME";
    zone->AddChild(ok);
    zone->AddChild(no);
    box->AddChild(zone);
    r.AddChild(box);
    r.AddChild(Prompt("BACK_INPUT", "PROMPT_Back", 0.55f, 0.91f));
    r.AddChild(Prompt("SELECT_INPUT", "PROMPT_Select", 0.77f, 0.91f));
}
} // namespace

bool WriteMenuScreen(const std::filesystem::path& root, const char* file, const char* key,
                     const std::function<void(qC2dElementDesc&)>& fill)
{
    return WriteSampleScreen(root, "Ui", file, key, "Menus", "mkmenus", fill);
}

int MakeMenus(int argc, char** argv)
{
    if (argc < 3 || argv[2][0] == '-')
    {
        std::fprintf(stderr, "usage: qrsc mkmenus <root>\n");
        return 2;
    }
    StartSampleMeta();
    const std::filesystem::path root(argv[2]);
    qCGameLevel background;
    return WriteMenuScreen(root, "Menus\\LoadingScreen.level.ot", "Menus_Loading", &FillLoadingScreen) &&
                   WriteMenuScreen(root, "Menus\\EngagementUiDesc.level.ot", "Menus_Engagement", &FillEngagement) &&
                   // The engagement asked again over a running game looks as the first one.
                   WriteMenuScreen(root, "Menus\\EngagementModalUiDesc.level.ot", "Menus_EngagementModal",
                                   &FillEngagement) &&
                   WriteMenuScreen(root, "Menus\\MainMenu.level.ot", "Menus_MainMenu", &FillMainMenu) &&
                   WriteMenuScreen(root, "Menus\\SystemMessageUiDesc.level.ot", "Menus_SystemMessage",
                                   &FillSystemMessage) &&
                   WriteMenuScreen(root, "Menus\\NowSavingUiDesc.level.ot", "Menus_NowSaving", &FillNowSaving) &&
                   WriteSettingsMenuScreens(root) && WriteCreditsScreens(root) && WriteShopScreen(root) &&
                   WriteSelectSkinScreen(root) && WritePlayer2Screen(root) && WriteCheatSaveSelectScreen(root) &&
                   WriteTutorialScreen(root) &&
                   WritePauseScreens(root, &WriteMenuScreen) &&
                   WriteSampleRootLevel(root, "Ui", "Menus\\MainMenuBackground.level.ot", background, "Menus",
                                        "Menus_MainMenuBackground", "Ui", "mkmenus")
               ? 0
               : 1;
}
