// The tutorial screen of mkmenus, "Menus\TutorialUiDesc.level.ot": over a dark backdrop, the centre
// frame "CENTER_FRAME" holds one page per ability ("SPRAY", "FLY", "SPRINT", "VACCUM", "MEGA_HEAL",
// "SPLASH_JUMP") in a grid of three by two, each with its title and its text; the tutorial state
// shows the pages of the abilities the player has. The bottom frame "BOTTOM_FRAME" holds the close
// button with its back prompt.
#include "SampleUi.h"

#include <filesystem>
#include <functional>
#include <string>

bool WriteTutorialScreen(const std::filesystem::path& root);
bool WriteMenuScreen(const std::filesystem::path& root, const char* file, const char* key,
                     const std::function<void(qC2dElementDesc&)>& fill);

namespace
{
const qCColor kBackdrop = {0.04f, 0.06f, 0.1f, 0.92f};
const qCColor kPage = {0.12f, 0.22f, 0.4f, 1.0f};
const qCColor kButton = {0.3f, 0.3f, 0.35f, 1.0f};

void FillTutorial(qC2dElementDesc& r)
{
    r.AddChild(SamplePanel("TUTORIAL_BG", 0.0f, 0.0f, 1.0f, 1.0f, kBackdrop));
    r.AddChild(SampleLabel("TITLE", "Texts", "Menus.csv", "TUTO_Title", 0.05f, 0.03f, 0.9f, 0.1f, 0.07f));
    qC2dElementDesc* centre = SampleElement("CENTER_FRAME", 0.05f, 0.15f, 0.9f, 0.68f);
    const char* pages[] = {"SPRAY", "FLY", "SPRINT", "VACCUM", "MEGA_HEAL", "SPLASH_JUMP"};
    for (u32 i = 0; i < 6; ++i)
    {
        qC2dPictureDesc* page =
            SamplePanel(pages[i], 0.01f + 0.33f * f32(i % 3), i < 3 ? 0.0f : 0.52f, 0.31f, 0.48f, kPage);
        const std::string title = std::string("TUTO_") + pages[i] + "_Title";
        const std::string text = std::string("TUTO_") + pages[i] + "_Text";
        page->AddChild(SampleLabel("TITLE", "Texts", "Menus.csv", title.c_str(), 0.05f, 0.05f, 0.9f, 0.25f, 0.055f));
        page->AddChild(SampleLabel("TEXT", "Texts", "Menus.csv", text.c_str(), 0.05f, 0.35f, 0.9f, 0.6f, 0.04f));
        centre->AddChild(page);
    }
    r.AddChild(centre);
    qC2dElementDesc* bottom = SampleElement("BOTTOM_FRAME", 0.7f, 0.87f, 0.25f, 0.09f);
    bottom->AddChild(SamplePanel("BUTTON_BG", 0.0f, 0.0f, 1.0f, 1.0f, kButton));
    bottom->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
    bottom->AddChild(SampleLabel("LABEL", "Texts", "Menus.csv", "PROMPT_Back", 0.1f, 0.1f, 0.8f, 0.8f, 0.05f));
    r.AddChild(bottom);
}
} // namespace

bool WriteTutorialScreen(const std::filesystem::path& root)
{
    return WriteMenuScreen(root, "Menus\\TutorialUiDesc.level.ot", "Menus_Tutorial", &FillTutorial);
}
