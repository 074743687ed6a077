// qrsc mkenginemenus <data folder> <output folder>: makes the engine-menus sample's resource roots
// in the output folder: a copy of the data folder's roots whose "Levels" archive holds the root
// level "Game\Game_Root.level.ot" with the engine-menus sample's mark, and whose "Ui" archive holds
// the engine's screens: the press-any-key screen, the system message with its OK and Cancel
// buttons, the main menu (options and quit buttons, the version), the loading screen, the options
// screen with its rows' zone and the option row every row kind loads. Texts come from
// "Texts\EngineMenus~GAM.csv" (mklang), the splash picture is the data root's "Ui\Splash.png".
#include "SampleRoot.h"
#include "SampleUi.h"

#include "game_framework/GameLevel.h"
#include "samples/EngineMenusSampleGo.h"
#include "ui/elements/GameButtonDesc.h"
#include "ui/elements/LabelDesc.h"
#include "ui/elements/Navigation.h"
#include "ui/elements/PictureDesc.h"
#include "ui/game_states/WindowDesc.h"
#include "ui/localisation/InputDisplay.h"

#include <cstdio>
#include <functional>

int MakeEngineMenusSample(int argc, char** argv);

namespace
{
using Sample = qCEngineMenusSampleGo;

const qCColor kEngineBackColour = {0.1f, 0.12f, 0.2f, 1.0f};
const qCColor kEnginePanelColour = {0.25f, 0.3f, 0.5f, 1.0f};
// Under white text: a contrast of at least 4.5:1.
const qCColor kEngineButtonColour = {0.6f, 0.3f, 0.05f, 1.0f};
// The focused button or option row (tests look for it): 0, 115, 89 under white text, with a
// 0, 204, 255 marker at its left.
const qCColor kEngineFocusedColour = {0.0f, 0.45f, 0.35f, 1.0f};
const qCColor kEngineMarkerColour = {0.0f, 0.8f, 1.0f, 1.0f};

template <class T = qC2dElementDesc>
T* Element(const char* name, f32 x, f32 y, f32 w, f32 h)
{
    return SampleElement<T>(name, x, y, w, h);
}

qC2dPictureDesc* Panel(const char* name, f32 x, f32 y, f32 w, f32 h, const qCColor& colour)
{
    return SamplePanel(name, x, y, w, h, colour);
}

qC2dLabelDesc* Label(const char* name, const char* id, f32 x, f32 y, f32 w, f32 h, f32 height = 0.06f)
{
    return SampleLabel(name, Sample::kTextArchive, Sample::kTextFile, id, x, y, w, h, height);
}

// A navigable frame holding a coloured panel, a game button listening to it (marked while the
// frame has the focus) and its label.
qCUINavigableDesc* ButtonFrame(const char* frame, const char* button, const char* id, f32 x, f32 y, f32 w, f32 h)
{
    auto* navigable = Element<qCUINavigableDesc>(frame, x, y, w, h);
    navigable->AddChild(Panel("Back", 0.0f, 0.0f, 1.0f, 1.0f, kEngineButtonColour));
    auto* gameButton = Element<qCUIGameButtonDesc>(button, 0.0f, 0.0f, 1.0f, 1.0f);
    SampleFocusLook(*gameButton, kEngineFocusedColour, kEngineMarkerColour);
    navigable->AddChild(gameButton);
    if (id)
        navigable->AddChild(Label("Text", id, 0.05f, 0.1f, 0.9f, 0.8f));
    return navigable;
}

bool WriteEngineScreen(const std::filesystem::path& root, const char* file, const char* key,
                       const std::function<void(qC2dElementDesc&)>& fill)
{
    return WriteSampleScreen(root, Sample::kUiArchive, file, key, "Engine menus", "mkenginemenus", fill);
}

bool WriteScreens(const std::filesystem::path& root)
{
    return WriteEngineScreen(root, Sample::kEngagementScreen, "Engine_Engagement",
                       [](qC2dElementDesc& r) {
                           r.AddChild(Panel("ENGAGEMENT_FRAME", 0.0f, 0.0f, 1.0f, 1.0f, kEngineBackColour));
                           r.AddChild(Label("Title", "Menu_Title", 0.1f, 0.2f, 0.8f, 0.2f, 0.12f));
                           qC2dElementDesc* pc = Element("PC_FRAME", 0.0f, 0.6f, 1.0f, 0.2f);
                           pc->AddChild(Label("PRESS_START_LABEL", "Menu_Engage", 0.1f, 0.0f, 0.8f, 1.0f, 0.08f));
                           r.AddChild(pc);
                       }) &&
           WriteEngineScreen(root, Sample::kMessageScreen, "Engine_Message",
                       [](qC2dElementDesc& r) {
                           qC2dPictureDesc* box = Panel("Box", 0.2f, 0.25f, 0.6f, 0.5f, kEnginePanelColour);
                           box->AddChild(Label("TITLE_LABEL", nullptr, 0.05f, 0.05f, 0.9f, 0.2f, 0.08f));
                           box->AddChild(Label("SUBTITLE_LABEL", nullptr, 0.05f, 0.25f, 0.9f, 0.15f));
                           box->AddChild(Label("MESSAGE_LABEL", nullptr, 0.05f, 0.4f, 0.9f, 0.25f));
                           auto* zone = Element<qCUINavigableZoneDesc>("NAVIGATION_ZONE", 0.0f, 0.7f, 1.0f, 0.25f);
                           qCUINavigableDesc* ok = ButtonFrame("OK_FRAME", "OK_GAMEBUTTON", "Menu_Ok", 0.1f, 0.0f, 0.35f, 1.0f);
                           qCUINavigableDesc* no =
                               ButtonFrame("CANCEL_FRAME", "CANCEL_GAMEBUTTON", "Menu_Cancel", 0.55f, 0.0f, 0.35f, 1.0f);
                           ok->m_asLinkNames[qCUINavigable::Right] = "CANCEL_FRAME";
                           no->m_asLinkNames[qCUINavigable::Left] = "OK_FRAME";
                           zone->AddChild(ok);
                           zone->AddChild(no);
                           box->AddChild(zone);
                           r.AddChild(box);
                       }) &&
           WriteEngineScreen(root, Sample::kMainMenuScreen, "Engine_MainMenu",
                       [](qC2dElementDesc& r) {
                           r.AddChild(Panel("Back", 0.0f, 0.0f, 1.0f, 1.0f, kEngineBackColour));
                           r.AddChild(Label("Title", "Menu_Title", 0.1f, 0.08f, 0.8f, 0.2f, 0.12f));
                           auto* zone = Element<qCUINavigableZoneDesc>("MENU_ZONE", 0.3f, 0.35f, 0.4f, 0.45f);
                           zone->AddChild(ButtonFrame("Options", Sample::kOptionsButton, "Menu_Options", 0.0f, 0.0f, 1.0f, 0.4f));
                           zone->AddChild(ButtonFrame("Quit", Sample::kQuitButton, "Menu_Quit", 0.0f, 0.55f, 1.0f, 0.4f));
                           r.AddChild(zone);
                           r.AddChild(Label("VERSION", nullptr, 0.7f, 0.9f, 0.28f, 0.08f, 0.05f));
                       }) &&
           WriteEngineScreen(root, Sample::kLoadingScreen, "Engine_Loading",
                       [](qC2dElementDesc& r) {
                           r.AddChild(Panel("Back", 0.0f, 0.0f, 1.0f, 1.0f, kEngineBackColour));
                           r.AddChild(Label("Loading", "Menu_Loading", 0.1f, 0.4f, 0.8f, 0.2f, 0.1f));
                           r.AddChild(Label("DEBUG_TIMER", nullptr, 0.0f, 0.9f, 0.3f, 0.1f));
                       }) &&
           WriteEngineScreen(root, Sample::kOptionsScreen, "Engine_Options",
                       [](qC2dElementDesc& r) {
                           r.AddChild(Panel("Back", 0.0f, 0.0f, 1.0f, 1.0f, kEngineBackColour));
                           r.AddChild(Label("Title", "Menu_Options", 0.1f, 0.02f, 0.8f, 0.1f, 0.08f));
                           r.AddChild(Element<qCUINavigableZoneDesc>(Sample::kRowsZone, 0.05f, 0.14f, 0.9f, 0.84f));
                       }) &&
           WriteEngineScreen(root, Sample::kOptionRow, "Engine_OptionRow", [](qC2dElementDesc& r) {
               // An eighth of the rows' zone: eight rows fill it.
               r.m_fSizeY = 0.125f;
               r.m_fPivotX = r.m_fPivotY = 0.0f;
               r.m_fPositionX = r.m_fPositionY = 0.0f;
               auto* main = Element<qCUINavigableDesc>("Main", 0.0f, 0.05f, 1.0f, 0.9f);
               main->AddChild(Panel("Back", 0.0f, 0.0f, 1.0f, 1.0f, kEnginePanelColour));
               auto* mainButton = Element<qCUIGameButtonDesc>("MAIN_BUTTON", 0.0f, 0.0f, 1.0f, 1.0f);
               // The focused row's mark: its main button follows the row's focus.
               SampleFocusLook(*mainButton, kEngineFocusedColour, kEngineMarkerColour);
               main->AddChild(mainButton);
               r.AddChild(main);
               r.AddChild(Label("TITLE_LABEL", nullptr, 0.02f, 0.1f, 0.4f, 0.8f));
               qCUIGameButtonDesc* left = Element<qCUIGameButtonDesc>("LEFT_BUTTON", 0.45f, 0.15f, 0.04f, 0.7f);
               left->m_sRawText = "<";
               r.AddChild(left);
               r.AddChild(Label("VALUE_LABEL", nullptr, 0.5f, 0.1f, 0.35f, 0.8f));
               r.AddChild(Element<qCUIGameInputDisplayDesc>("INPUT_DISPLAY", 0.5f, 0.1f, 0.35f, 0.8f));
               qCUIGameButtonDesc* right = Element<qCUIGameButtonDesc>("RIGHT_BUTTON", 0.86f, 0.15f, 0.04f, 0.7f);
               right->m_sRawText = ">";
               r.AddChild(right);
           });
}
} // namespace

int MakeEngineMenusSample(int argc, char** argv)
{
    if (argc < 4 || argv[2][0] == '-' || argv[3][0] == '-')
    {
        std::fprintf(stderr, "usage: qrsc mkenginemenus <data folder> <output folder>\n");
        return 2;
    }
    StartSampleMeta();
    const std::filesystem::path out(argv[3]);
    if (!CopySampleRoots(argv[2], out, "mkenginemenus"))
        return 1;
    const std::filesystem::path root = out / kSampleRoots[0];
    qCGameLevel level;
    auto* sample = new qCEngineMenusSampleGo();
    sample->SetName("EngineMenusSample"_qs);
    level.AddGameObject(sample);
    return WriteSampleRootLevel(root, "Levels", "Game\\Game_Root.level.ot", level, "Engine menus", "EngineMenusRoot",
                                "Game", "mkenginemenus") &&
                   WriteScreens(root)
               ? 0
               : 1;
}
