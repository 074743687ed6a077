// The resources the game's screens name once for the whole program: the splash videos with their
// sound tracks and material, the menus' UI description levels, the text bank and the control
// pictures are global references of their resource class; the engagement, now-saving and credits
// screens and the root level are plain paths.
#pragma once

#include "resources/ResourceRef.h"

struct qSInitHook;

struct qSTkSplashVideo
{
    qSResourcePath m_oVideo;
    qSResourcePath m_oMusic;
};

namespace qTkUiResources
{
// The game's UI layers by id.
inline constexpr u32 kMenuLayer = 0x137A982Eu;
inline constexpr u32 kWarnMessageLayer = 0x137A9830u;
inline constexpr u32 kNowSavingLayer = 0x137A9831u;
// The menus' keys come before the game's own actions on the same keys.
inline constexpr u32 kMenuKeyPriority = 1000;
inline constexpr u32 kSplashCount = 4;
// The UI module's start hook (priority 2999; nothing to start or stop).
const qSInitHook& GetStartHook();
// In the order they play.
const qSTkSplashVideo& GetSplashVideo(u32 index);
const qSResourcePath& GetVideoMaterial();
const qSResourcePath& GetSystemMessageLevel();
const qSResourcePath& GetMainMenuLevel();
const qSResourcePath& GetMainMenuBackgroundLevel();
const qSResourcePath& GetEngagementLevel();
const qSResourcePath& GetEngagementModalLevel();
const qSResourcePath& GetNowSavingLevel();
const qSResourcePath& GetLoadingScreenLevel();
const qSResourcePath& GetGamePauseLevel();
const qSResourcePath& GetSaveMenuLevel();
const qSResourcePath& GetDifficultySelectLevel();
const qSResourcePath& GetCharacterSelectLevel();
// Every resource the game's screens name, typed and plain, in one list.
const qSResourcePath* GetAll(u32& count);
// Lists once, at Warning, those whose file is missing; the count of missing ones.
u32 ReportMissing();
// The menus' sentences ("Texts\Menus.csv").
inline constexpr const char* kTextArchive = "Texts";
inline constexpr const char* kTextFile = "Menus.csv";
} // namespace qTkUiResources
