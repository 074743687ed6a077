// The developer save list's screen of mkmenus, "Menus\Cheat_SaveSelectMenu.level.ot": a panel with
// "LEFT_FRAME" holding the entry template "CHAPTER_TEMPLATE_FRAME" (a navigable with its "BG",
// "BUTTON" and "TITLE") and the scroll panel "SCROLL_FRAME" around the entry zone
// "CHAPTERS_FRAME". Entries are built from the template, five to the panel's height. With it the
// list's one sample file, "_Cheat_Saves\SampleWalkway.ob": a developer save of the player sample
// (level 0) at its walkway checkpoint, at the easy difficulty.
#include "SampleRoot.h"
#include "SampleUi.h"

#include "game/progression/TkPlayerSaveData.h"
#include "kernel/files/File.h"
#include "meta/Serializable.h"
#include "ui/elements/ScrollDesc.h"

#include <algorithm>
#include <cstdio>
#include <functional>

bool WriteCheatSaveSelectScreen(const std::filesystem::path& root);
bool WriteMenuScreen(const std::filesystem::path& root, const char* file, const char* key,
                     const std::function<void(qC2dElementDesc&)>& fill);

namespace
{
const qCColor kCheatPanel = {0.25f, 0.12f, 0.3f, 1.0f};
// The highlight's background, dark enough for the white title over it (4.5:1 at least).
const qCColor kCheatHighlight = {0.45f, 0.35f, 0.05f, 1.0f};

void FillCheatSaveSelect(qC2dElementDesc& r)
{
    qC2dPictureDesc* panel = SamplePanel("CHEAT_SAVES_PANEL", 0.1f, 0.1f, 0.8f, 0.8f, kCheatPanel);
    qC2dElementDesc* left = SampleElement("LEFT_FRAME", 0.05f, 0.05f, 0.6f, 0.9f);
    auto* entry = SampleElement<qCUINavigableDesc>("CHAPTER_TEMPLATE_FRAME", 0.0f, 0.0f, 1.0f, 0.2f);
    entry->AddChild(SamplePanel("BG", 0.0f, 0.0f, 1.0f, 1.0f, kCheatHighlight));
    entry->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
    entry->AddChild(SampleLabel("TITLE", "Texts", "Menus.csv", nullptr, 0.05f, 0.1f, 0.9f, 0.8f, 0.05f));
    left->AddChild(entry);
    auto* scroll = SampleElement<qCUIScrollPanelDesc>("SCROLL_FRAME", 0.0f, 0.0f, 1.0f, 1.0f);
    scroll->m_oStyle.m_uOrientation = 1;
    scroll->m_oStyle.m_oBarThickness.m_fX = 0.03f;
    scroll->AddChild(SampleElement<qCUINavigableZoneDesc>("CHAPTERS_FRAME", 0.0f, 0.0f, 1.0f, 1.0f));
    left->AddChild(scroll);
    panel->AddChild(left);
    r.AddChild(panel);
}

// The save data as an object binary file, written only when it changed.
bool WriteDeveloperSave(const std::filesystem::path& root)
{
    const std::filesystem::path file = root / "_Cheat_Saves" / "SampleWalkway.ob";
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    qCTkPlayerSaveData data;
    data.Reset();
    qCTkPlayerProgressionData& record = data.m_oPlayerProgression;
    record.m_eCurrentLevel = 0;
    record.m_eDifficulty = record.m_eLowestDifficulty = 0;
    record.m_sCheckpointName = "SamplePlayerWalkway"_qs;
    const std::filesystem::path fresh = file.string() + ".new";
    if (!SaveObjectToFile(&data, FromPosixPath(fresh.c_str()), true))
    {
        std::fprintf(stderr, "qrsc mkmenus: %s could not be written\n", file.c_str());
        return false;
    }
    qCTVector<u8> was, now;
    if (ReadBinaryFile(FromPosixPath(file.c_str()), was) && ReadBinaryFile(FromPosixPath(fresh.c_str()), now) &&
        was.GetCount() == now.GetCount() && std::equal(was.begin(), was.end(), now.begin()))
    {
        std::filesystem::remove(fresh, error);
        std::printf("%s: up to date\n", file.c_str());
        return true;
    }
    std::filesystem::rename(fresh, file, error);
    if (error)
    {
        std::fprintf(stderr, "qrsc mkmenus: %s could not be replaced\n", file.c_str());
        return false;
    }
    std::printf("wrote %s\n", file.c_str());
    return true;
}
} // namespace

bool WriteCheatSaveSelectScreen(const std::filesystem::path& root)
{
    return WriteMenuScreen(root, "Menus\\Cheat_SaveSelectMenu.level.ot", "Menus_CheatSaveSelect", &FillCheatSaveSelect) &&
           WriteDeveloperSave(root);
}
