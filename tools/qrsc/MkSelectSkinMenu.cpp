// The skin select screen of mkmenus, "Menus\SelectSkinMenu.level.ot": the title, the centre frame
// with its "SKINS_FRAME" zone of two slots (each a filled frame with the set's name, picture and
// in-use mark, and an empty frame with the second name and picture), the two slide helpers, the
// arrow pair and the back and select prompts.
#include "SampleRoot.h"
#include "SampleUi.h"

#include <functional>
#include <string>

bool WriteSelectSkinScreen(const std::filesystem::path& root);
bool WriteMenuScreen(const std::filesystem::path& root, const char* file, const char* key,
                     const std::function<void(qC2dElementDesc&)>& fill);

namespace
{
const qCColor kSkinBack = {0.1f, 0.06f, 0.12f, 1.0f};
const qCColor kSkinSlot = {0.4f, 0.25f, 0.45f, 1.0f};
const qCColor kSkinEmpty = {0.2f, 0.2f, 0.2f, 1.0f};
const qCColor kInUse = {0.3f, 0.85f, 0.3f, 1.0f};
const qCColor kPicture = {1.0f, 1.0f, 1.0f, 1.0f};

// A slot's two looks: the set (name, picture, in-use mark) and its second name and picture.
void FillSlot(qC2dElementDesc& slot)
{
    qC2dPictureDesc* filled = SamplePanel("FILLED_FRAME", 0.0f, 0.0f, 1.0f, 1.0f, kSkinSlot);
    filled->AddChild(MenuLabel("SKIN_NAME", nullptr, 0.05f, 0.03f, 0.9f, 0.12f, 0.05f));
    qC2dElementDesc* frame = SampleElement("PICTURE_FRAME", 0.1f, 0.18f, 0.8f, 0.7f);
    frame->AddChild(SamplePanel("SKIN_PICTURE", 0.0f, 0.0f, 1.0f, 1.0f, kPicture));
    filled->AddChild(frame);
    filled->AddChild(SamplePanel("ACTIVATE_FRAME", 0.7f, 0.9f, 0.25f, 0.08f, kInUse));
    slot.AddChild(filled);
    qC2dPictureDesc* empty = SamplePanel("EMPTY_FRAME", 0.0f, 0.0f, 1.0f, 1.0f, kSkinEmpty);
    empty->AddChild(MenuLabel("SKIN_NAME", nullptr, 0.05f, 0.03f, 0.9f, 0.12f, 0.05f));
    empty->AddChild(SamplePanel("SKIN_PICTURE", 0.1f, 0.18f, 0.8f, 0.7f, {0.5f, 0.5f, 0.5f, 1.0f}));
    slot.AddChild(empty);
}

void FillSelectSkin(qC2dElementDesc& r)
{
    r.AddChild(SamplePanel("MAIN_BG", 0.0f, 0.0f, 1.0f, 1.0f, kSkinBack));
    r.AddChild(MenuLabel("TITLE", "PAUSE_Skins", 0.05f, 0.03f, 0.9f, 0.1f, 0.07f));
    qC2dElementDesc* centre = SampleElement("CENTER_FRAME", 0.15f, 0.15f, 0.7f, 0.7f);
    auto* zone = SampleElement<qCUINavigableZoneDesc>("SKINS_FRAME", 0.0f, 0.0f, 1.0f, 1.0f);
    for (u32 i = 0; i < 2; ++i)
    {
        auto* slot = SampleElement<qCUINavigableDesc>(("SKIN_" + std::to_string(i) + "_FRAME").c_str(),
                                                      0.04f + 0.5f * f32(i), 0.02f, 0.42f, 0.96f);
        FillSlot(*slot);
        slot->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
        zone->AddChild(slot);
    }
    centre->AddChild(zone);
    r.AddChild(centre);
    for (const bool left : {true, false})
    {
        qC2dElementDesc* helper = SampleElement(left ? "ANIMATION_HELP_SAVE_LEFT" : "ANIMATION_HELP_SAVE_RIGHT",
                                                left ? -0.2f : 0.9f, 0.16f, 0.3f, 0.67f);
        FillSlot(*helper);
        helper->m_bVisible = false;
        r.AddChild(helper);
    }
    r.AddChild(SampleArrowFrame(0.08f, 0.45f, 0.84f, 0.1f, 0.05f));
    r.AddChild(SamplePrompt("BACK_INPUT", "Texts", "Menus.csv", "PROMPT_Back", 0.55f, 0.91f));
    r.AddChild(SamplePrompt("SELECT_INPUT", "Texts", "Menus.csv", "PROMPT_Select", 0.77f, 0.91f));
}
} // namespace

bool WriteSelectSkinScreen(const std::filesystem::path& root)
{
    return WriteMenuScreen(root, "Menus\\SelectSkinMenu.level.ot", "Menus_SelectSkin", &FillSelectSkin);
}
