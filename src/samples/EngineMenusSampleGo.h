// The engine-menus sample's mark: placed in a root level, it has the root state run the engine's
// start-up road (a splash picture, the press-any-key screen) into the engine's main menu and its
// options screen, all UI levels and texts of the same resource root.
#pragma once

#include "game_objects/GameObject.h"

class qCEngineMenusSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCEngineMenusSampleGo, 0x42A7006Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The "Ui" archive's screens.
    static constexpr const char* kUiArchive = "Ui";
    static constexpr const char* kSplashPicture = "Splash.png";
    static constexpr const char* kMessageScreen = "Menus\\Engine_Message.level.ot";
    static constexpr const char* kEngagementScreen = "Menus\\Engine_Engagement.level.ot";
    static constexpr const char* kMainMenuScreen = "Menus\\Engine_MainMenu.level.ot";
    static constexpr const char* kLoadingScreen = "Menus\\Engine_Loading.level.ot";
    static constexpr const char* kOptionsScreen = "Menus\\Engine_Options.level.ot";
    static constexpr const char* kOptionRow = "Menus\\Engine_OptionRow.level.ot";
    // The menus' texts, following the game's language slot.
    static constexpr const char* kTextArchive = "Texts";
    static constexpr const char* kTextFile = "EngineMenus~GAM.csv";
    // Where the options screen stacks its rows (a navigation zone), and the main menu's buttons.
    static constexpr const char* kRowsZone = "ROWS";
    static constexpr const char* kOptionsButton = "OPTIONS_BUTTON";
    static constexpr const char* kQuitButton = "QUIT_BUTTON";
};
