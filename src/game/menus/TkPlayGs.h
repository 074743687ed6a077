// The state that runs while the player plays: the main menu pushes it bound to the game scene for a
// new game or to continue. Entering it loads the in-game settings level when the data has one,
// starts the chosen level (behind the scene's loading screen), plays the in-game settings' game
// event as the level music and shows the HUD; while it is the active state the start action opens
// the pause menu (when the level allows it) and the mouse is captured; leaving it hides the HUD,
// unloads the game levels and starts the scene's game again for the menu background, dumps the
// statistics samples in cheat mode and gives up a second player's pad still awaited. One at a time:
// the latest constructed is the published instance.
#pragma once

#include "audio_video/fmod/Event.h"
#include "game_framework/GameState.h"
#include "resources/ResourceRef.h"
#include "ui/game_states/MainMenuGs.h"

class qCTkGameScene;
class qCLevelRecord;
class qCTkRootSettingsGo;

class qCTkPlayGs : public qCGamePlayGs
{
    Q_META_CLASS(qCTkPlayGs, 0x127847C8u)

public:
    static constexpr const char* kInGameSettingsArchive = "Levels";
    static constexpr const char* kInGameSettingsLevel = "Game\\InGame_Settings.level.ot";
    // A play state made without the save menu plays a new game in the first slot at this difficulty.
    static constexpr u32 kNewGameSlot = 0;
    static constexpr u32 kNewGameDifficulty = 1;
    // A developer's start level: a file of this name beside the program names a level file
    // below "Levels".
    static constexpr const char* kStartLevelFile = "StartLevel.ini";

    qCTkPlayGs();
    ~qCTkPlayGs() override;

    // Set by the creator before the state is pushed.
    void SetScene(qCTkGameScene* scene) { m_pScene = scene; }
    void SetLoadFromSave(bool fromSave) { m_bLoadFromSave = fromSave; }
    qCTkGameScene* GetScene() const { return m_pScene; }

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void OnUncovered(const qSTime& time) override;
    void Activate(const qSTime& time) override;
    void Deactivate(const qSTime& time) override;
    void PostUpdate(const qSTime& time) override;

    // The level Enter chose (22 until then).
    u32 GetChosenLevel() const { return m_uChosenLevel; }
    // The start level's path Enter built: the level table's entry of the chosen level, or the
    // level "StartLevel.ini" names. Nothing loads it: the level played is the one chosen by index.
    const qCResourceRef& GetStartLevelPath() const { return m_oStartLevelPath; }
    // The level file a start-level text names, slashes for backslashes, below "Levels"; false (a
    // warning naming file) for an empty text or one that leaves "Levels" (absolute, a drive, "..").
    static bool ParseStartLevelText(const char* text, const char* file, qCTString<qChar>& outName);
    // The table's entry of level, replaced by the start-level file at iniPath when it is there and
    // names a level below "Levels".
    static qCResourceRef BuildStartLevelPath(const qCTkRootSettingsGo* settings, u32 level,
                                             const qCTString<qChar>& iniPath);
    bool IsMouseCaptured() const { return m_bMouseCaptured; }
    // The in-game settings' game event, playing from Enter to Leave.
    const qCFModEvent2dInstance& GetLevelMusic() const { return m_oLevelMusic; }
    static qCTkPlayGs* GetInstance() { return s_pInstance; }
    // The second player's menu opens after delay seconds, for duration seconds (the companion asks
    // for it when it first appears for a newly joined player 2). It opens when no state lies above
    // play, at most once per level.
    void RequestPlayer2Menu(f32 delay, f32 duration);
    bool IsPlayer2MenuRequested() const { return m_bPlayer2Request; }

private:
    void CaptureMouse(bool capture);
    // The in-game settings' event into the level music; nothing without settings or description.
    void StartLevelMusic();
    void StopLevelMusic();
    // The scene's master level, the level played, out of its level set.
    void UnloadGameLevel();
    // In cheat mode, T pressed while C is held sends the player to the ground under the cursor.
    void TeleportUnderCursor();
    // The chosen level's entry in the root settings' level table, for the log.
    void LogChosenLevel() const;

    qCTkGameScene* m_pScene = nullptr;
    bool m_bLoadFromSave = false;
    u32 m_uChosenLevel = 22;
    qCResourceRef m_oStartLevelPath;
    qCFModEvent2dInstance m_oLevelMusic;
    bool m_bInGameSettingsLoaded = false;
    bool m_bMouseCaptured = false;
    bool m_bPauseRefusedLogged = false;
    // A second player's menu request.
    bool m_bPlayer2Request = false;
    f32 m_fPlayer2Delay = 0.0f;
    f32 m_fPlayer2Duration = 0.0f;
    // The level the menu was last opened on (-1: none or no level yet, -2: never).
    i64 m_iPlayer2MenuLevel = -2;
    static qCTkPlayGs* s_pInstance;
};
