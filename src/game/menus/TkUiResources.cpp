#include "game/menus/TkUiResources.h"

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
#undef Q_TK_UI_PATH
} // namespace qTkUiResources
