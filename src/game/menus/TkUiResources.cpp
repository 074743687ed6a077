/*
 * Holds the resource references of the menus, splash videos and control pictures, and hands their
 * paths to the rest of the game. The typed globals are the source for most paths; accessors copy
 * folder and name out of them on first use and return the same object from then on. GetAll joins
 * the typed references with some files known by path alone, and ReportMissing checks that list
 * against the disk and logs what is absent. Call these functions after static initialisation,
 * since an earlier call could read a global that is not yet constructed.
 */
#include "game/menus/TkUiResources.h"

#include "audio_video/audio/SoundInstance.h"
#include "audio_video/video/Video.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "resources/GameStream.h"
#include "resources/GlobalResourceRef.h"
#include "ui/LocalText.h"

#include <vector>

namespace
{
// The folder is the resource root, such as "Ui"; any subfolder belongs to the name, as in
// "Menus\\Shop.level.ot".
qSResourcePath Path(const char* folder, const char* name)
{
    return qSResourcePath(qCTStringRef<>(folder), qCTStringRef<>(name));
}

// Reads just the folder and name of the reference, so asking for a path does not itself request
// the resource.
qSResourcePath PathOf(const qCResourceRef& ref)
{
    return qSResourcePath(qCTStringRef<>(ref.GetFolder().CStr()), qCTStringRef<>(ref.GetName().CStr()));
}

// Typed: the resource system binds their classes when the engine starts and releases what they
// hold when it stops.
qCTGlobalResourceRef<qCVideo> gFarrowgateVideo("Videos"_qs, "Farrowgate.ogv"_qs);
// A splash video's sound is a separate file with the same base name. GetSplashVideo pairs the two,
// so a renamed video needs its music reference checked as well.
qCTGlobalResourceRef<qCMusic> gFarrowgateMusic("Videos"_qs, "Farrowgate.ogg"_qs);
qCTGlobalResourceRef<qCVideo> gHalvardVideo("Videos"_qs, "Halvard.ogv"_qs);
qCTGlobalResourceRef<qCMusic> gHalvardMusic("Videos"_qs, "Halvard.ogg"_qs);
qCTGlobalResourceRef<qCVideo> gLumethVideo("Videos"_qs, "Lumeth.ogv"_qs);
qCTGlobalResourceRef<qCMusic> gLumethMusic("Videos"_qs, "Lumeth.ogg"_qs);
qCTGlobalResourceRef<qCVideo> gAubrelVideo("Videos"_qs, "Aubrel.ogv"_qs);
qCTGlobalResourceRef<qCMusic> gAubrelMusic("Videos"_qs, "Aubrel.ogg"_qs);
qCTGlobalResourceRef<qCMaterial> gVideoMaterial("Videos"_qs, "VideoDecode.mat.ot"_qs);
qCTGlobalResourceRef<qCShader> gDecodeShader("shaders"_qs, "u_DecodeYUV.px.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gSystemMessageLevel("Ui"_qs, "Menus\\SystemMessageUiDesc.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gMainMenuBackgroundLevel("Ui"_qs, "Menus\\MainMenuBackground.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gInGameSettingsLevel("Levels"_qs, "Game\\InGame_Settings.level.ot"_qs);
qCTGlobalResourceRef<qCMusic> gTestMusic("Audio"_qs, "test_music_tiklin_VS.ogg"_qs);
qCTGlobalResourceRef<qCGameStream> gMainMenuLevel("Ui"_qs, "Menus\\MainMenu.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gDamMasterLevel("Levels"_qs,
                                                   "01_Village\\Zone3\\Chap1_Village_Zone3_Dam_Master.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gSaveMenuLevel("Ui"_qs, "Menus\\SaveMenu.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gDifficultySelectLevel("Ui"_qs, "Menus\\DifficultySelectMenu.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gCharacterSelectLevel("Ui"_qs, "Menus\\CharacterSelect.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gOptionMenuLevel("Ui"_qs, "Menus\\OptionMenuUiDesc.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gOptionStringLevel("Ui"_qs, "Menus\\OptionMenuStringElementUiDesc.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gOptionGaugeLevel("Ui"_qs, "Menus\\OptionMenuGaugeElementUiDesc.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gOptionToggleLevel("Ui"_qs, "Menus\\OptionMenuToggleElementUiDesc.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gOptionKeyBindingLevel("Ui"_qs, "Menus\\OptionMenuKeyBindingElementUiDesc.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gGamePauseLevel("Ui"_qs, "Menus\\GamePause.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gCheatSaveSelectLevel("Ui"_qs, "Menus\\Cheat_SaveSelectMenu.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gTutorialLevel("Ui"_qs, "Menus\\TutorialUiDesc.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gShopLevel("Ui"_qs, "Menus\\Shop.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gSelectSkinLevel("Ui"_qs, "Menus\\SelectSkinMenu.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> gPlayer2MenuLevel("Ui"_qs, "Menus\\Player2Menu.level.ot"_qs);
// The second-player menu's own reference to the key-binding row (one file: listed once below).
qCTGlobalResourceRef<qCGameStream> gPlayer2KeyBindingLevel("Ui"_qs,
                                                           "Menus\\OptionMenuKeyBindingElementUiDesc.level.ot"_qs);
qCTGlobalResourceRef<qCLocalText> gGameTexts("Texts"_qs, "GameOver~GAM.csv"_qs);
qCTGlobalResourceRef<qCTexture> gKeyboardControls("Ui"_qs, "Controls\\ButtonControlsPcMouseKeyboard.png"_qs);
qCTGlobalResourceRef<qCTexture> gPs4Controls("Ui"_qs, "Controls\\ButtonControlsPs4.png"_qs);
qCTGlobalResourceRef<qCTexture> gPs5Controls("Ui"_qs, "Controls\\ButtonControlsPs5.png"_qs);
qCTGlobalResourceRef<qCTexture> gXOneControls("Ui"_qs, "Controls\\ButtonControlsXOne.png"_qs);
qCTGlobalResourceRef<qCTexture> gXSeriesControls("Ui"_qs, "Controls\\ButtonControlsXSeries.png"_qs);
qCTGlobalResourceRef<qCTexture> gSwitchControls("Ui"_qs, "Controls\\ButtonControlsSwitch.png"_qs);
qCTGlobalResourceRef<qCTexture> gSwitchSoloControls("Ui"_qs, "Controls\\ButtonControlsSwitch-Solo.png"_qs);

// Filled by hand: a new global above is not reported by GetAll or ReportMissing until its address
// is added here. The second-player key-binding reference is left out because its file is already
// listed through gOptionKeyBindingLevel, and a second entry would count one missing file twice.
// The table holds addresses only and owns nothing.
const qCResourceRef* const kTyped[] = {
    &gFarrowgateVideo,      &gFarrowgateMusic,       &gHalvardVideo,          &gHalvardMusic,
    &gLumethVideo,          &gLumethMusic,           &gAubrelVideo,           &gAubrelMusic,
    &gVideoMaterial,        &gDecodeShader,          &gSystemMessageLevel,    &gMainMenuBackgroundLevel,
    &gInGameSettingsLevel,  &gTestMusic,             &gMainMenuLevel,         &gDamMasterLevel,
    &gSaveMenuLevel,        &gDifficultySelectLevel, &gCharacterSelectLevel,  &gOptionMenuLevel,
    &gOptionStringLevel,    &gOptionGaugeLevel,      &gOptionToggleLevel,     &gOptionKeyBindingLevel,
    &gGamePauseLevel,       &gCheatSaveSelectLevel,  &gTutorialLevel,         &gShopLevel,
    &gSelectSkinLevel,      &gPlayer2MenuLevel,      &gGameTexts,             &gKeyboardControls,
    &gPs4Controls,          &gPs5Controls,           &gXOneControls,          &gXSeriesControls,
    &gSwitchControls,       &gSwitchSoloControls,
};

// The UI module's place among the start hooks: it has nothing to start or stop.
void UiResourcesHook(bool)
{
}
// The callback ignores its argument, so the hook's order value affects only where it stands in the
// sequence.
qSInitHook gUiResourcesHook(&UiResourcesHook, 2999);
} // namespace

namespace qTkUiResources
{
// The hook has internal linkage, so other files can reach it only through this function.
const qSInitHook& GetStartHook()
{
    return gUiResourcesHook;
}

// The index follows the order of the rows below, and the returned reference stays valid until the
// program ends.
const qSTkSplashVideo& GetSplashVideo(u32 index)
{
    // Built on the first call, when the globals it reads have been constructed; a table at
    // namespace scope would tie it to initialisation order.
    static const qSTkSplashVideo videos[kSplashCount] = {
        {PathOf(gFarrowgateVideo), PathOf(gFarrowgateMusic)},
        {PathOf(gHalvardVideo), PathOf(gHalvardMusic)},
        {PathOf(gLumethVideo), PathOf(gLumethMusic)},
        {PathOf(gAubrelVideo), PathOf(gAubrelMusic)},
    };
    // An index past the end gives the last entry instead of reading outside the array: with four
    // entries, index 9 returns entry 3. A caller that counts through the videos must therefore
    // stop at kSplashCount itself, as no result marks the end.
    return videos[index < kSplashCount ? index : kSplashCount - 1];
}

// For files that have a typed global: the path is taken from it, so folder and name are written
// once and cannot drift apart. Each use expands to a function with its own static path, built on
// the first call and returned by reference afterwards.
#define Q_TK_UI_REF(function, ref)                                                                                     \
    const qSResourcePath& function()                                                                                   \
    {                                                                                                                  \
        static const qSResourcePath path = PathOf(ref);                                                                \
        return path;                                                                                                   \
    }
// For files without a typed global here: the path comes from the literals given, and no reference
// in this file binds the resource.
#define Q_TK_UI_PATH(function, folder, name)                                                                           \
    const qSResourcePath& function()                                                                                   \
    {                                                                                                                  \
        static const qSResourcePath path = Path(folder, name);                                                         \
        return path;                                                                                                   \
    }
// The choice of macro follows the globals above. If one of the Q_TK_UI_PATH files gains a typed
// global, switch its line to Q_TK_UI_REF so that the name is not kept twice.
Q_TK_UI_REF(GetVideoMaterial, gVideoMaterial)
Q_TK_UI_REF(GetSystemMessageLevel, gSystemMessageLevel)
Q_TK_UI_REF(GetMainMenuLevel, gMainMenuLevel)
Q_TK_UI_REF(GetMainMenuBackgroundLevel, gMainMenuBackgroundLevel)
Q_TK_UI_PATH(GetEngagementLevel, "Ui", "Menus\\EngagementUiDesc.level.ot")
Q_TK_UI_PATH(GetEngagementModalLevel, "Ui", "Menus\\EngagementModalUiDesc.level.ot")
Q_TK_UI_PATH(GetNowSavingLevel, "Ui", "Menus\\NowSavingUiDesc.level.ot")
Q_TK_UI_PATH(GetLoadingScreenLevel, "Ui", "Menus\\LoadingScreen.level.ot")
Q_TK_UI_REF(GetGamePauseLevel, gGamePauseLevel)
Q_TK_UI_REF(GetSaveMenuLevel, gSaveMenuLevel)
Q_TK_UI_REF(GetDifficultySelectLevel, gDifficultySelectLevel)
Q_TK_UI_REF(GetCharacterSelectLevel, gCharacterSelectLevel)
#undef Q_TK_UI_PATH
#undef Q_TK_UI_REF

const qSResourcePath* GetAll(u32& count)
{
    // The lambda runs once, and the vector is not changed afterwards, so the pointer returned by
    // GetAll stays valid for later calls. The typed paths come first, followed by the ones added
    // by name: 38 + 1 + 8 = 47 entries.
    static const auto all = [] {
        std::vector<qSResourcePath> paths;
        for (const qCResourceRef* ref : kTyped)
            paths.push_back(PathOf(*ref));
        paths.push_back(Path("Levels", "Game\\Game_Root.level.ot"));
        // The engagement, engagement modal and now-saving names also appear as literals in the
        // accessors above, so a renamed file has to be changed in both places.
        for (const char* name : {"Menus\\EngagementUiDesc.level.ot", "Menus\\EngagementModalUiDesc.level.ot",
                                 "Menus\\NowSavingUiDesc.level.ot", "Menus\\CreditsUiDesc.level.ot",
                                 "Menus\\CreditsBigTitleUiDesc.level.ot", "Menus\\CreditsTitleUiDesc.level.ot",
                                 "Menus\\CreditsNameUiDesc.level.ot", "Menus\\CreditsJandorPictureUiDesc.level.ot"})
            paths.push_back(Path("Ui", name));
        return paths;
    }();
    count = u32(all.size());
    return all.data();
}

// Returns the number of absent files and changes nothing else. The path list is cached but the
// disk is asked again on each call, so a file that has appeared since the last call is no longer
// counted.
u32 ReportMissing()
{
    u32 count = 0, missing = 0;
    const qSResourcePath* all = GetAll(count);
    qCTString<> list;
    for (u32 i = 0; i < count; ++i)
    {
        if (all[i].ReadPathExists())
            continue;
        // The test sees the count before the increment: the first missing file finds 0 and gets no
        // separator, and later ones put a comma before their name. Two missing files read as
        // "Ui\\A, Ui\\B".
        if (missing++)
            list.Append(", "_qs);
        list.Append(all[i].GetFolder());
        list.AppendChar('\\');
        list.Append(all[i].GetName());
    }
    // With nothing missing the list is empty and no line is logged; the caller still gets 0.
    if (missing)
        qLogWarn("Game UI resources: %u of %u are missing (nothing waits on them): %s", missing, count, list.CStr());
    return missing;
}
} // namespace qTkUiResources
