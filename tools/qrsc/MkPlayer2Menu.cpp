// The second player's screen of mkmenus, "Menus\Player2Menu.level.ot": the popup frame, the
// presentation frame and the controls frame "PLAYER_2_CONTROLS" (the scroll panel holding the
// keyboard's row list and the five pad pictures, each with its "HOVER" label), and the select
// prompt. The rows are the settings screen's key rows.
#include "SampleRoot.h"
#include "SampleUi.h"

#include "ui/elements/ScrollDesc.h"

#include <functional>

bool WritePlayer2Screen(const std::filesystem::path& root);
bool WriteMenuScreen(const std::filesystem::path& root, const char* file, const char* key,
                     const std::function<void(qC2dElementDesc&)>& fill);

namespace
{
const qCColor kPopup = {0.55f, 0.3f, 0.1f, 1.0f};
// The presentation's and the controls' backgrounds differ so pictures tell the pages apart.
const qCColor kPresentation = {0.1f, 0.3f, 0.55f, 1.0f};
const qCColor kControls = {0.12f, 0.4f, 0.2f, 1.0f};
const qCColor kPlayer2Pad = {0.4f, 0.4f, 0.45f, 1.0f};

void FillPlayer2(qC2dElementDesc& r)
{
    qC2dPictureDesc* popup = SamplePanel("POPUP_FRAME", 0.6f, 0.05f, 0.35f, 0.12f, kPopup);
    popup->AddChild(MenuLabel("LABEL", "P2_Popup", 0.05f, 0.1f, 0.9f, 0.8f, 0.045f));
    r.AddChild(popup);
    qC2dPictureDesc* presentation = SamplePanel("PRESENTATION_FRAME", 0.1f, 0.1f, 0.8f, 0.75f, kPresentation);
    presentation->AddChild(MenuLabel("TITLE", "P2_Presentation", 0.05f, 0.05f, 0.9f, 0.2f, 0.06f));
    r.AddChild(presentation);
    qC2dPictureDesc* controls = SamplePanel("PLAYER_2_CONTROLS", 0.1f, 0.1f, 0.8f, 0.75f, kControls);
    controls->AddChild(MenuLabel("TITLE", "P2_Controls", 0.05f, 0.02f, 0.9f, 0.12f, 0.06f));
    auto* panel = SampleElement<qCUIScrollPanelDesc>("KEYBOARD_SCOLLPANEL", 0.05f, 0.16f, 0.9f, 0.8f);
    panel->m_oStyle.m_uOrientation = 1;
    panel->m_oStyle.m_oBarThickness.m_fX = 0.03f;
    panel->AddChild(SampleElement<qCUINavigableZoneDesc>("KEYBOARD_NAVZONE", 0.0f, 0.0f, 1.0f, 1.0f));
    controls->AddChild(panel);
    for (const char* pad : {"P2_XONE_CONTROLLER", "P2_XSERIES_CONTROLLER", "P2_PS4_CONTROLLER", "P2_PS5_CONTROLLER",
                            "P2_SWITCH_CONTROLLER"})
    {
        qC2dPictureDesc* picture = SamplePanel(pad, 0.25f, 0.2f, 0.5f, 0.7f, kPlayer2Pad);
        picture->AddChild(MenuLabel("HOVER", nullptr, 0.05f, 0.85f, 0.9f, 0.12f, 0.04f));
        controls->AddChild(picture);
    }
    r.AddChild(controls);
    r.AddChild(SamplePrompt("SELECT_INPUT", "Texts", "Menus.csv", "PROMPT_Select", 0.77f, 0.91f));
}
} // namespace

bool WritePlayer2Screen(const std::filesystem::path& root)
{
    return WriteMenuScreen(root, "Menus\\Player2Menu.level.ot", "Menus_Player2", &FillPlayer2);
}
