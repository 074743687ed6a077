#include "game/menus/TkUiResources.h"

#include "kernel/system/Log.h"

namespace
{
qSResourcePath Path(const char* folder, const char* name)
{
    return qSResourcePath(qCTStringRef<>(folder), qCTStringRef<>(name));
}
} // namespace

namespace qTkUiResources
{
const qSTkSplashVideo& GetSplashVideo(u32 index)
{
    static const qSTkSplashVideo videos[kSplashCount] = {
        {Path("Videos", "Farrowgate.ogv"), Path("Videos", "Farrowgate.ogg")},
        {Path("Videos", "Halvard.ogv"), Path("Videos", "Halvard.ogg")},
        {Path("Videos", "Lumeth.ogv"), Path("Videos", "Lumeth.ogg")},
        {Path("Videos", "Aubrel.ogv"), Path("Videos", "Aubrel.ogg")},
    };
    return videos[index < kSplashCount ? index : kSplashCount - 1];
}

#define Q_TK_UI_PATH(function, folder, name)                                                                           \
    const qSResourcePath& function()                                                                                   \
    {                                                                                                                  \
        static const qSResourcePath path = Path(folder, name);                                                         \
        return path;                                                                                                   \
    }
Q_TK_UI_PATH(GetVideoMaterial, "Videos", "VideoDecode.mat.ot")
Q_TK_UI_PATH(GetSystemMessageLevel, "Ui", "Menus\\SystemMessageUiDesc.level.ot")
Q_TK_UI_PATH(GetMainMenuLevel, "Ui", "Menus\\MainMenu.level.ot")
Q_TK_UI_PATH(GetMainMenuBackgroundLevel, "Ui", "Menus\\MainMenuBackground.level.ot")
Q_TK_UI_PATH(GetEngagementLevel, "Ui", "Menus\\EngagementUiDesc.level.ot")
Q_TK_UI_PATH(GetEngagementModalLevel, "Ui", "Menus\\EngagementModalUiDesc.level.ot")
Q_TK_UI_PATH(GetNowSavingLevel, "Ui", "Menus\\NowSavingUiDesc.level.ot")
Q_TK_UI_PATH(GetLoadingScreenLevel, "Ui", "Menus\\LoadingScreen.level.ot")
Q_TK_UI_PATH(GetGamePauseLevel, "Ui", "Menus\\GamePause.level.ot")
Q_TK_UI_PATH(GetSaveMenuLevel, "Ui", "Menus\\SaveMenu.level.ot")
Q_TK_UI_PATH(GetDifficultySelectLevel, "Ui", "Menus\\DifficultySelectMenu.level.ot")
Q_TK_UI_PATH(GetCharacterSelectLevel, "Ui", "Menus\\CharacterSelect.level.ot")
#undef Q_TK_UI_PATH

const qSResourcePath* GetAll(u32& count)
{
    static const qSResourcePath all[] = {
        Path("Videos", "Farrowgate.ogv"),
        Path("Videos", "Farrowgate.ogg"),
        Path("Videos", "Halvard.ogv"),
        Path("Videos", "Halvard.ogg"),
        Path("Videos", "Lumeth.ogv"),
        Path("Videos", "Lumeth.ogg"),
        Path("Videos", "Aubrel.ogv"),
        Path("Videos", "Aubrel.ogg"),
        Path("Videos", "VideoDecode.mat.ot"),
        Path("shaders", "u_DecodeYUV.px.ot"),
        Path("Ui", "Menus\\SystemMessageUiDesc.level.ot"),
        Path("Ui", "Menus\\MainMenuBackground.level.ot"),
        Path("Levels", "Game\\InGame_Settings.level.ot"),
        Path("Audio", "test_music_tiklin_VS.ogg"),
        Path("Ui", "Menus\\MainMenu.level.ot"),
        Path("Levels", "01_Village\\Zone3\\Chap1_Village_Zone3_Dam_Master.level.ot"),
        Path("Ui", "Menus\\SaveMenu.level.ot"),
        Path("Ui", "Menus\\DifficultySelectMenu.level.ot"),
        Path("Ui", "Menus\\CharacterSelect.level.ot"),
        Path("Ui", "Menus\\OptionMenuUiDesc.level.ot"),
        Path("Ui", "Menus\\OptionMenuStringElementUiDesc.level.ot"),
        Path("Ui", "Menus\\OptionMenuGaugeElementUiDesc.level.ot"),
        Path("Ui", "Menus\\OptionMenuToggleElementUiDesc.level.ot"),
        Path("Ui", "Menus\\OptionMenuKeyBindingElementUiDesc.level.ot"),
        Path("Ui", "Menus\\GamePause.level.ot"),
        Path("Ui", "Menus\\Cheat_SaveSelectMenu.level.ot"),
        Path("Ui", "Menus\\TutorialUiDesc.level.ot"),
        Path("Ui", "Menus\\Shop.level.ot"),
        Path("Ui", "Menus\\SelectSkinMenu.level.ot"),
        Path("Ui", "Menus\\Player2Menu.level.ot"),
        Path("Texts", "GameOver~GAM.csv"),
        Path("Ui", "Controls\\ButtonControlsPcMouseKeyboard.png"),
        Path("Ui", "Controls\\ButtonControlsPs4.png"),
        Path("Ui", "Controls\\ButtonControlsPs5.png"),
        Path("Ui", "Controls\\ButtonControlsXOne.png"),
        Path("Ui", "Controls\\ButtonControlsXSeries.png"),
        Path("Ui", "Controls\\ButtonControlsSwitch.png"),
        Path("Ui", "Controls\\ButtonControlsSwitch-Solo.png"),
        Path("Levels", "Game\\Game_Root.level.ot"),
        Path("Ui", "Menus\\EngagementUiDesc.level.ot"),
        Path("Ui", "Menus\\EngagementModalUiDesc.level.ot"),
        Path("Ui", "Menus\\NowSavingUiDesc.level.ot"),
        Path("Ui", "Menus\\CreditsUiDesc.level.ot"),
        Path("Ui", "Menus\\CreditsBigTitleUiDesc.level.ot"),
        Path("Ui", "Menus\\CreditsTitleUiDesc.level.ot"),
        Path("Ui", "Menus\\CreditsNameUiDesc.level.ot"),
        Path("Ui", "Menus\\CreditsJandorPictureUiDesc.level.ot"),
    };
    count = u32(std::size(all));
    return all;
}

u32 ReportMissing()
{
    u32 count = 0, missing = 0;
    const qSResourcePath* all = GetAll(count);
    qCTString<> list;
    for (u32 i = 0; i < count; ++i)
    {
        if (all[i].ReadPathExists())
            continue;
        if (missing++)
            list.Append(", "_qs);
        list.Append(all[i].GetFolder());
        list.AppendChar('\\');
        list.Append(all[i].GetName());
    }
    if (missing)
        qLogWarn("Game UI resources: %u of %u are missing (nothing waits on them): %s", missing, count, list.CStr());
    return missing;
}
} // namespace qTkUiResources
