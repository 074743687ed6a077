// qrsc mkuisample <data folder> <output folder>: makes the UI sample's resource roots in the output
// folder: a copy of the data folder's roots whose "Levels" archive holds the root level
// "Game\Game_Root.level.ot" with the UI sample's mark, and whose "Ui" archive holds the test screen
// "Menus\Test_Panels.level.ot": a window description whose root fills the screen's area and
// holds the screen's title (the menu texts' "Menu_TestPanels") above the outer panel, which holds
// the inner one, both white "Ui\Panel.png" tinted; the inner panel grows in with the element
// animation "Panel_Grow" of the same level.
#include "SampleRoot.h"
#include "SampleUi.h"

#include "game_framework/GameLevel.h"
#include "samples/UiSampleGo.h"
#include "ui/elements/PictureDesc.h"
#include "ui/game_states/WindowDesc.h"
#include "ui/navigation/ElementAnimGo.h"

#include <cstdio>

int MakeUiSample(int argc, char** argv);

namespace
{
// The panel colours the run test looks for (0..255: 51,115,204 and 242,191,51).
const qCColor kOuterColour = {0.2f, 0.45f, 0.8f, 1.0f};
const qCColor kInnerColour = {0.95f, 0.75f, 0.2f, 1.0f};

qC2dPictureDesc* Panel(const char* name, f32 width, f32 height, const qCColor& colour)
{
    auto* panel = new qC2dPictureDesc();
    panel->m_sName = qCTString<>(name);
    panel->m_fSizeX = width;
    panel->m_fSizeY = height;
    panel->m_oTexture = qCResourceRef("Ui"_qs, "Panel.png"_qs);
    panel->m_cColor = colour;
    return panel;
}

bool WriteTestPanels(const std::filesystem::path& root)
{
    qCGameLevel level;
    auto* grow = new qC2dElementAnimGo();
    grow->SetName("Panel_Grow"_qs);
    grow->m_oAnim.m_fDuration = 0.5f;
    grow->m_oAnim.m_oScaleRamp.SetKey(0.0f, qCVec2(0.5f, 0.5f));
    grow->m_oAnim.m_oScaleRamp.SetKey(1.0f, qCVec2(1.0f, 1.0f));
    level.AddGameObject(grow);

    auto* screen = new qC2dWindowDescGo();
    screen->SetName("Test_Panels"_qs);
    screen->m_fShowHideTime = 0.0f;
    screen->m_oRootElement.m_sName = qCTString<>("Test_Panels");
    qC2dPictureDesc* outer = Panel("Outer", 0.8f, 0.7f, kOuterColour);
    qC2dPictureDesc* inner = Panel("Inner", 0.5f, 0.5f, kInnerColour);
    inner->m_sAnimName = qCTString<>("Panel_Grow");
    outer->AddChild(inner);
    screen->m_oRootElement.AddChild(outer);
    // In the band the centred outer panel leaves above it.
    screen->m_oRootElement.AddChild(MenuLabel("Title", "Menu_TestPanels", 0.1f, 0.02f, 0.8f, 0.11f, 0.08f));
    level.AddGameObject(screen);
    return WriteSampleRootLevel(root, "Ui", "Menus\\Test_Panels.level.ot", level, "UI sample", "TestPanels", "Ui",
                                "mkuisample");
}
} // namespace

int MakeUiSample(int argc, char** argv)
{
    if (argc < 4 || argv[2][0] == '-' || argv[3][0] == '-')
    {
        std::fprintf(stderr, "usage: qrsc mkuisample <data folder> <output folder>\n");
        return 2;
    }
    StartSampleMeta();
    const std::filesystem::path out(argv[3]);
    if (!CopySampleRoots(argv[2], out, "mkuisample"))
        return 1;
    const std::filesystem::path root = out / kSampleRoots[0];
    qCGameLevel level;
    auto* sample = new qCUiSampleGo();
    sample->SetName("UiSample"_qs);
    level.AddGameObject(sample);
    return WriteSampleRootLevel(root, "Levels", "Game\\Game_Root.level.ot", level, "UI sample", "UiRoot", "Game", "mkuisample") &&
                   WriteTestPanels(root)
               ? 0
               : 1;
}
