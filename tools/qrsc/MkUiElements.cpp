// qrsc mkuielements <data folder> <output folder>: makes the screen-elements sample's resource
// roots in the output folder: a copy of the data folder's roots whose "Levels" archive holds the
// root level "Game\Game_Root.level.ot" with the elements sample's mark, and whose "Ui" archive holds
// the sample textures (written through the engine's PNG writer: five button state pictures cut from
// one five-cell sheet, the sheet itself, a nine-slice frame and a keyboard and a pad glyph atlas),
// the shared styles level "Menus\Test_Styles.level.ot" (the button style and an element animation)
// and the test screen "Menus\Test_Elements.level.ot": three game buttons in a navigation zone with
// links, a label, a picture, an animated picture, linear and circular gauges, a scroll panel and bar,
// a nine-slice frame, the validate key's input display, a check box, a slider and a multiple choice.
#include "SampleRoot.h"
#include "SampleUiDesc.h"

#include "game_framework/GameLevel.h"
#include "platform/PngImage.h"
#include "samples/UiElementsSampleGo.h"
#include "ui/elements/ButtonDesc.h"
#include "ui/elements/ElementClass.h"
#include "ui/elements/GameButtonDesc.h"
#include "ui/elements/LabelDesc.h"
#include "ui/elements/Navigation.h"
#include "ui/elements/PictureDesc.h"
#include "ui/elements/ScrollDesc.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/game_states/StyleGo.h"
#include "ui/game_states/WindowDesc.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/navigation/ElementAnimGo.h"
#include "SampleUi.h"

#include <cstdio>
#include <fstream>
#include <vector>

// Turns the command line into an output folder in a fixed order: the roots are copied first, then
// the textures, the root level, the styles level and the screen level are written over that copy,
// and the first stage to fail ends the run. The pieces meet by name only: the style refers to the
// PNG files written before it, each game button refers to the style, and the style refers to the
// animation stored beside it. A name changed in one place has to change in the others too. The
// exit code is 0 when all is written, 1 when a stage fails and 2 for bad arguments.
int MakeUiElements(int argc, char** argv);

namespace
{
// Eight bits a channel and no alpha; Fill takes the alpha as a separate argument.
struct SRgb
{
    u8 r, g, b;
};

// The button state colours, Standard to Disabled; the run test looks for the first two.
constexpr SRgb kStateColours[5] = {{70, 70, 90}, {255, 140, 0}, {200, 40, 40}, {40, 170, 60}, {40, 40, 40}};
// Runs parallel to kStateColours. The same index also picks the sheet cell in WriteTextures and
// the background slot in WriteStyles, so the order of both arrays must change together.
constexpr const char* kStateFiles[5] = {"Button_Standard.png", "Button_Hovered.png", "Button_Pressed.png",
                                        "Button_Active.png", "Button_Disabled.png"};
// Side of a state picture in pixels; the sheet is five of them in a row, 160 x 32.
constexpr u32 kElementCell = 32;

// Writes a solid rectangle into a tightly packed RGBA buffer, row after row, with width in pixels.
// Nothing is clipped: the caller keeps x0 + w within width and y0 + h within the buffer's rows. In
// the 160-pixel sheet, pixel (33, 1) starts at byte (1 * 160 + 33) * 4 = 772.
void Fill(std::vector<u8>& rgba, u32 width, u32 x0, u32 y0, u32 w, u32 h, SRgb c, u8 a = 255)
{
    for (u32 y = y0; y < y0 + h; ++y)
        for (u32 x = x0; x < x0 + w; ++x)
        {
            u8* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = a;
        }
}

// A cell of one colour with a one-pixel darker edge.
void Cell(std::vector<u8>& rgba, u32 width, u32 x0, SRgb c)
{
    // The dark square covers the whole cell and the next call paints over all but its outer ring,
    // so the order matters. Halving takes the hovered colour {255, 140, 0} to an edge of {127, 70,
    // 0}.
    Fill(rgba, width, x0, 0, kElementCell, kElementCell, {u8(c.r / 2), u8(c.g / 2), u8(c.b / 2)});
    Fill(rgba, width, x0 + 1, 1, kElementCell - 2, kElementCell - 2, c);
}

bool WriteTextures(const std::filesystem::path& ui)
{
    bool ok = true;
    std::vector<u8> sheet(size_t(kElementCell) * 5 * kElementCell * 4);
    for (u32 i = 0; i < 5; ++i)
    {
        Cell(sheet, kElementCell * 5, kElementCell * i, kStateColours[i]);
        std::vector<u8> one(size_t(kElementCell) * kElementCell * 4);
        Cell(one, kElementCell, 0, kStateColours[i]);
        // The write stands to the left of && so that it still runs after an earlier failure; ok
        // stays false once one file has failed.
        ok = WriteSamplePng(ui / kStateFiles[i], one, kElementCell, kElementCell) && ok;
    }
    ok = WriteSamplePng(ui / "Button_Sheet.png", sheet, kElementCell * 5, kElementCell) && ok;
    // Nine-slice frame: an 8-pixel border around a lighter middle.
    std::vector<u8> frame(32 * 32 * 4);
    // The 8-pixel border left by the second fill has to agree with the border width and height
    // AddDisplays gives the "Frame" element.
    Fill(frame, 32, 0, 0, 32, 32, {30, 60, 120});
    Fill(frame, 32, 8, 8, 16, 16, {150, 180, 230});
    ok = WriteSamplePng(ui / "Frame.png", frame, 32, 32) && ok;
    // Glyph atlases: 4 x 4 cells of 16 pixels, each cell a shade of its device's colour.
    for (const auto& [file, base] : {std::pair{"Glyphs_Keyboard.png", SRgb{220, 220, 220}},
                                     std::pair{"Glyphs_Pad.png", SRgb{60, 200, 120}}})
    {
        // The buffer starts as zeros and each fill leaves a one-pixel margin, so the cells are
        // parted by transparent lines. Cell 5 is column 1, row 1, and its 14 x 14 fill starts at
        // (17, 17). The shade drops by 4 a cell, 60 at the last one, which takes the pad's red of
        // 60 exactly to 0; a larger step would wrap around.
        std::vector<u8> atlas(64 * 64 * 4);
        for (u32 i = 0; i < 16; ++i)
            Fill(atlas, 64, (i % 4) * 16 + 1, (i / 4) * 16 + 1, 14, 14,
                 {u8(base.r - i * 4), u8(base.g - i * 4), u8(base.b - i * 4)});
        ok = WriteSamplePng(ui / file, atlas, 64, 64) && ok;
    }
    if (!ok)
        std::fprintf(stderr, "qrsc mkuielements: a sample texture under %s cannot be written\n", ui.c_str());
    return ok;
}

// The button used for the parts of the widgets in AddClasses, with a font and picture of its own
// instead of the shared style. WriteTextures makes neither "SystemFont.fnt" nor "Panel.png", so
// both have to be in the archive by other means.
qC2dButtonDesc* TextButton(const char* name, const char* text, f32 x, f32 y, f32 w, f32 h)
{
    auto* button = Place(new qC2dButtonDesc(), name, x, y, w, h);
    button->m_sTempText = qCTString<>(text);
    button->m_oFont = UiRef("SystemFont.fnt");
    button->m_oPicture = UiRef("Panel.png");
    button->m_oPictureColor = {0.3f, 0.3f, 0.35f, 1.0f};
    return button;
}

bool WriteStyles(const std::filesystem::path& root)
{
    qCGameLevel level;
    auto* style = new qCUIGameButtonStyleGo();
    style->SetName("Sample_Button"_qs);
    // The name the game buttons give in m_sStyleName.
    style->m_oStyle.m_sName = qCTString<>("Sample_Button");
    for (u32 i = 0; i < 5; ++i)
    {
        style->m_oStyle.m_aoBackground[i] = UiRef(kStateFiles[i]);
        style->m_oStyle.m_acText[i] = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    style->m_oStyle.m_oTextStyle.m_oFont = UiRef("SystemFont.fnt");
    style->m_oStyle.m_oTextStyle.m_fRelativeHeight = 0.05f;
    // Slot 1 is the one whose background is "Button_Hovered.png"; the other slots get no animation
    // here.
    style->m_oStyle.m_aoStateAnims[1].m_sElementAnimName = qCTString<>("Button_Pulse");
    level.AddGameObject(style);
    auto* pulse = new qC2dElementAnimGo();
    pulse->SetName("Button_Pulse"_qs);
    pulse->m_oAnim.m_fDuration = 0.3f;
    pulse->m_oAnim.m_oScaleRamp.SetKey(0.0f, qCVec2(0.95f, 0.95f));
    pulse->m_oAnim.m_oScaleRamp.SetKey(1.0f, qCVec2(1.0f, 1.0f));
    level.AddGameObject(pulse);
    return WriteSampleRootLevel(root, "Ui", "Menus\\Test_Styles.level.ot", level, "UI elements styles", "TestStyles",
                                "Ui", "mkuielements");
}

// The links form a ring, so Up from "Play" leads to "Quit" and Down from "Quit" to "Play". Up adds
// 2 rather than subtracting 1 because i is unsigned: 0 - 1 would wrap to 4294967295, which is 0
// modulo 3, and "Play" would link to itself.
void AddButtons(qC2dElementDesc& screen)
{
    // The zone fills the left third; its three navigables stand in a column linked both ways.
    auto* zone = Place(new qCUINavigableZoneDesc(), qCUiElementsSampleGo::kZoneName, 0.18f, 0.5f, 0.3f, 0.8f);
    const char* names[3] = {"Play", "Options", "Quit"};
    for (u32 i = 0; i < 3; ++i)
    {
        auto* navigable = Place(new qCUINavigableDesc(), names[i], 0.5f, 0.2f + 0.3f * f32(i), 1.0f, 0.22f);
        navigable->m_asLinkNames[qCUINavigable::Up] = qCTString<>(names[(i + 2) % 3]);
        navigable->m_asLinkNames[qCUINavigable::Down] = qCTString<>(names[(i + 1) % 3]);
        auto* button = Place(new qCUIGameButtonDesc(), "", 0.5f, 0.5f, 1.0f, 1.0f);
        // Named apart from its navigable ("Play_Button" inside "Play"), since the links refer to
        // the navigables by name.
        button->m_sName = qCTString<>(std::string(names[i]).append("_Button").c_str());
        button->m_sStyleName = qCTString<>("Sample_Button");
        button->m_sRawText = qCTString<>(names[i]);
        navigable->AddChild(button);
        zone->AddChild(navigable);
    }
    screen.AddChild(zone);
}

void AddDisplays(qC2dElementDesc& screen)
{
    auto* title = Place(new qC2dLabelDesc(), "Title", 0.66f, 0.07f, 0.5f, 0.1f);
    title->m_sText = qCTString<>("Screen elements");
    title->m_oStyle.m_oFont = UiRef("SystemFont.fnt");
    title->m_oStyle.m_fRelativeHeight = 0.06f;
    screen.AddChild(title);

    auto* picture = Place(new qC2dPictureDesc(), "Picture", 0.42f, 0.25f, 0.0f, 0.15f);
    picture->m_oTexture = UiRef("Glyphs_Keyboard.png");
    screen.AddChild(picture);
    auto* spinner = Place(new qC2dAnimPictureDesc(), "Spinner", 0.52f, 0.25f, 0.0f, 0.15f);
    spinner->m_oTexture = UiRef("Button_Sheet.png");
    // The grid matches the sheet from WriteTextures, five cells in one row, so 4 is the index of
    // the last cell. At 4 frames a second a cell lasts 0.25 s.
    spinner->m_uColumns = 5;
    spinner->m_uRows = 1;
    spinner->m_uEndFrame = 4;
    spinner->m_fFps = 4.0f;
    screen.AddChild(spinner);

    auto* gauge = Place(new qCUIGaugeDesc(), "Gauge", 0.75f, 0.25f, 0.3f, 0.06f);
    // Both layers use the same picture; only the two colours below tell them apart.
    for (u32 i = 0; i < 2; ++i)
        gauge->m_aoTextures[i] = UiRef("Panel.png");
    gauge->m_acColors[0] = {0.15f, 0.15f, 0.15f, 1.0f};
    gauge->m_acColors[1] = {0.2f, 0.8f, 0.3f, 1.0f};
    screen.AddChild(gauge);
    auto* ring = Place(new qCUICircularGaugeDesc(), "Ring", 0.93f, 0.25f, 0.0f, 0.15f);
    ring->m_aoTextures[0] = UiRef("Glyphs_Pad.png");
    ring->m_aoTextures[1] = UiRef("Glyphs_Keyboard.png");
    screen.AddChild(ring);

    auto* frame = Place(new qCUISplitPictureDesc(), "Frame", 0.5f, 0.55f, 0.15f, 0.25f);
    frame->m_oStyle.m_oTexture = UiRef("Frame.png");
    frame->m_oStyle.m_uBorderWidth = 8;
    frame->m_oStyle.m_uBorderHeight = 8;
    screen.AddChild(frame);
    auto* panel = Place(new qCUIScrollPanelDesc(), "Panel", 0.7f, 0.55f, 0.2f, 0.25f);
    // The rows are 0.3 apart from 0.15, which puts the fourth at 1.05, past the panel's bottom
    // edge, so the content is taller than the panel.
    for (u32 i = 0; i < 4; ++i)
        panel->AddChild(Place(new qC2dPictureDesc(), "", 0.5f, 0.15f + 0.3f * f32(i), 0.9f, 0.25f));
    screen.AddChild(panel);
    // Shares the panel's vertical position and height so that it runs alongside it.
    auto* bar = Place(new qC2dScrollBarDesc(), "Bar", 0.83f, 0.55f, 0.02f, 0.25f);
    screen.AddChild(bar);
    // The validate key's glyph, from the atlas the screen registers.
    auto* prompt = Place(new qCUIGameInputDisplayDesc(), "Prompt", 0.93f, 0.55f, 0.0f, 0.14f);
    prompt->m_sActionName = qCTString<>("UI_Validate");
    screen.AddChild(prompt);
}

// These three widgets have no description type of their own: each is a plain element whose
// m_uElementClassId is set to a class's kTypeId, with its parts added as named children.
void AddClasses(qC2dElementDesc& screen)
{
    auto* box = Place(new qC2dElementDesc(), "Check", 0.45f, 0.85f, 0.06f, 0.1f);
    box->m_uElementClassId = qC2dCheckboxClass::kTypeId;
    // Both buttons fill the same rectangle, one on top of the other, and differ only in their
    // names and the "X".
    box->AddChild(TextButton("CHECKBOX_ON", "X", 0.5f, 0.5f, 1.0f, 1.0f));
    box->AddChild(TextButton("CHECKBOX_OFF", "", 0.5f, 0.5f, 1.0f, 1.0f));
    screen.AddChild(box);

    auto* slider = Place(new qC2dElementDesc(), "Slider", 0.63f, 0.85f, 0.22f, 0.08f);
    slider->m_uElementClassId = qC2dSliderClass::kTypeId;
    slider->AddChild(TextButton("SL_MOUSE_ZONE", "", 0.5f, 0.5f, 1.0f, 1.0f));
    auto* track = Place(new qC2dPictureDesc(), "SL_CURSORBG", 0.5f, 0.5f, 0.8f, 0.3f);
    track->m_oTexture = UiRef("Panel.png");
    // A child of the track, not of the slider, so its position and size are relative to the track:
    // x = 0 is the track's left end, and a height of 2 is twice the track's 0.3, or 0.6 of the
    // slider.
    auto* cursor = Place(new qC2dPictureDesc(), "SL_CURSOR", 0.0f, 0.5f, 0.0f, 2.0f);
    cursor->m_oTexture = UiRef("Button_Hovered.png");
    track->AddChild(cursor);
    slider->AddChild(track);
    screen.AddChild(slider);

    auto* choice = Place(new qC2dElementDesc(), "Choice", 0.88f, 0.85f, 0.2f, 0.08f);
    choice->m_uElementClassId = qC2dMultiChoiceClass::kTypeId;
    // Positions are centres, so the three parts tile the width without overlap: 0 to 0.2, 0.2 to
    // 0.8 and 0.8 to 1.
    choice->AddChild(TextButton("ENUM_PREV", "<", 0.1f, 0.5f, 0.2f, 1.0f));
    auto* value = Place(new qC2dLabelDesc(), "VALUE", 0.5f, 0.5f, 0.6f, 1.0f);
    value->m_sText = qCTString<>("Normal");
    value->m_oStyle.m_oFont = UiRef("SystemFont.fnt");
    value->m_oStyle.m_fRelativeHeight = 0.04f;
    choice->AddChild(value);
    choice->AddChild(TextButton("ENUM_NEXT", ">", 0.9f, 0.5f, 0.2f, 1.0f));
    screen.AddChild(choice);
}

bool WriteTestElements(const std::filesystem::path& root)
{
    qCGameLevel level;
    auto* screen = new qC2dWindowDescGo();
    screen->SetName("Test_Elements"_qs);
    screen->m_fShowHideTime = 0.0f;
    screen->m_oRootElement.m_sName = qCTString<>("Test_Elements");
    AddButtons(screen->m_oRootElement);
    AddDisplays(screen->m_oRootElement);
    AddClasses(screen->m_oRootElement);
    level.AddGameObject(screen);
    return WriteSampleRootLevel(root, "Ui", "Menus\\Test_Elements.level.ot", level, "UI elements sample",
                                "TestElements", "Ui", "mkuielements");
}
} // namespace

int MakeUiElements(int argc, char** argv)
{
    // argv[1] is the command's own name, so the folders are arguments 2 and 3. A leading dash is
    // taken for an option, which also rules out a folder whose name starts with one.
    if (argc < 4 || argv[2][0] == '-' || argv[3][0] == '-')
    {
        std::fprintf(stderr, "usage: qrsc mkuielements <data folder> <output folder>\n");
        return 2;
    }
    StartSampleMeta();
    const std::filesystem::path out(argv[3]);
    // Has to come before the writers, which put their results into the copied tree.
    if (!CopySampleRoots(argv[2], out, "mkuielements"))
        return 1;
    // Everything below is written into the first root only.
    const std::filesystem::path root = out / kSampleRoots[0];
    qCGameLevel level;
    auto* sample = new qCUiElementsSampleGo();
    sample->SetName("UiElementsSample"_qs);
    level.AddGameObject(sample);
    // A failure skips the stages after it but removes nothing, so the output folder can be left
    // partly written.
    return WriteTextures(root / "Ui") &&
                   WriteSampleRootLevel(root, "Levels", "Game\\Game_Root.level.ot", level, "UI elements sample",
                                        "UiElementsRoot", "Game", "mkuielements") &&
                   WriteStyles(root) && WriteTestElements(root)
               ? 0
               : 1;
}
