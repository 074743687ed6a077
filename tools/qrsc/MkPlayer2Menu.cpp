// The second player's screen of mkmenus, "Menus\Player2Menu.level.ot": the popup frame, the
// presentation frame and the controls frame "PLAYER_2_CONTROLS" (the scroll panel holding the
// keyboard's row list and the five pad pictures, each with its "HOVER" label), and the select
// prompt. The rows are the settings screen's key rows.
#include "SampleRoot.h"
#include "SampleUi.h"

#include "ui/elements/ScrollDesc.h"

#include <functional>
#include <string>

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
const qCColor kCompanion = {0.95f, 0.75f, 0.35f, 1.0f};
// A pad layout's control rows (tests count them): 64, 77, 128.
const qCColor kPlayer2Row = {0.25f, 0.3f, 0.5f, 1.0f};

void FillPlayer2(qC2dElementDesc& r)
{
    qC2dPictureDesc* popup = SamplePanel("POPUP_FRAME", 0.6f, 0.05f, 0.35f, 0.12f, kPopup);
    popup->AddChild(MenuLabel("LABEL", "P2_Popup", 0.05f, 0.1f, 0.9f, 0.8f, 0.045f));
    r.AddChild(popup);
    qC2dPictureDesc* presentation = SamplePanel("PRESENTATION_FRAME", 0.1f, 0.1f, 0.8f, 0.75f, kPresentation);
    presentation->AddChild(MenuLabel("TITLE", "P2_Presentation", 0.05f, 0.05f, 0.9f, 0.2f, 0.06f));
    // What the second player does, under the companion's picture.
    presentation->AddChild(SamplePanel("COMPANION", 0.42f, 0.3f, 0.16f, 0.25f, kCompanion));
    presentation->AddChild(MenuLabel("TEXT", "P2_PresentationText", 0.05f, 0.6f, 0.9f, 0.35f, 0.05f));
    r.AddChild(presentation);
    qC2dPictureDesc* controls = SamplePanel("PLAYER_2_CONTROLS", 0.1f, 0.1f, 0.8f, 0.75f, kControls);
    controls->AddChild(MenuLabel("TITLE", "P2_Controls", 0.05f, 0.02f, 0.9f, 0.12f, 0.06f));
    auto* panel = SampleElement<qCUIScrollPanelDesc>("KEYBOARD_SCOLLPANEL", 0.05f, 0.16f, 0.9f, 0.8f);
    panel->m_oStyle.m_uOrientation = 1;
    panel->m_oStyle.m_oBarThickness.m_fX = 0.03f;
    panel->AddChild(SampleElement<qCUINavigableZoneDesc>("KEYBOARD_NAVZONE", 0.0f, 0.0f, 1.0f, 1.0f));
    controls->AddChild(panel);
    // Each pad's layout: the family's controls picture, the hover's hold under it, and beside it
    // what the second player's eight controls do, a row each.
    const struct
    {
        const char* m_pName;
        const char* m_pPicture;
    } pads[] = {{"P2_XONE_CONTROLLER", "Controls\\ButtonControlsXOne.png"},
                {"P2_XSERIES_CONTROLLER", "Controls\\ButtonControlsXSeries.png"},
                {"P2_PS4_CONTROLLER", "Controls\\ButtonControlsPs4.png"},
                {"P2_PS5_CONTROLLER", "Controls\\ButtonControlsPs5.png"},
                {"P2_SWITCH_CONTROLLER", "Controls\\ButtonControlsSwitch.png"}};
    static const char* const kCaptions[] = {"Input_Spray",    "Input_Anchor",   "Input_Hover",    "Input_ShockWave",
                                            "Input_Emoticon", "Input_Emoticon", "Input_Emoticon", "Input_Emoticon"};
    for (const auto& pad : pads)
    {
        qC2dPictureDesc* layout = SamplePanel(pad.m_pName, 0.03f, 0.16f, 0.94f, 0.82f, kPlayer2Pad);
        qC2dPictureDesc* picture = SamplePanel("PAD", 0.02f, 0.1f, 0.5f, 0.62f, {1.0f, 1.0f, 1.0f, 1.0f});
        picture->m_oTexture = UiRef(pad.m_pPicture);
        layout->AddChild(picture);
        layout->AddChild(MenuLabel("HOVER", nullptr, 0.02f, 0.78f, 0.5f, 0.14f, 0.04f));
        constexpr u32 kCount = sizeof(kCaptions) / sizeof(kCaptions[0]);
        for (u32 i = 0; i < kCount; ++i)
        {
            const f32 y = 0.04f + 0.92f * f32(i) / f32(kCount), h = 0.92f / f32(kCount);
            qC2dPictureDesc* row = SamplePanel(("ROW_" + std::to_string(i)).c_str(), 0.56f, y + 0.1f * h, 0.42f, 0.8f * h,
                                               kPlayer2Row);
            row->AddChild(MenuLabel("LABEL", kCaptions[i], 0.03f, 0.0f, 0.94f, 1.0f, 0.04f));
            layout->AddChild(row);
        }
        controls->AddChild(layout);
    }
    r.AddChild(controls);
    r.AddChild(SamplePrompt("SELECT_INPUT", "Texts", "Menus.csv", "PROMPT_Select", 0.77f, 0.91f));
}
} // namespace

bool WritePlayer2Screen(const std::filesystem::path& root)
{
    return WriteMenuScreen(root, "Menus\\Player2Menu.level.ot", "Menus_Player2", &FillPlayer2);
}
