// The game's one scene: the engine's game scene with the game's scene contexts, built in a fixed
// order of 28 steps and torn down in reverse over those that were made (a step that cannot make
// its context is logged and skipped). It keeps direct pointers to its contexts and to the unique
// game objects that register themselves (root and in-game settings), tracks the current and
// previous level, the difficulty and the respawn point, requests and performs saves, publishes the
// game's global entity values and answers the named level events of level data. Main thread only.
#pragma once

#include "game/core/TkDetourMeshTileTriangleBuilder.h"
#include "game/hud/TkHudMessageBox.h"
#include "game/hud/TkHud.h"
#include "app/TimedScreenshots.h"
#include "game/screens/TkLoadingScreen.h"
#include "game/screens/TkSceneLoadingScreen.h"
#include "game_framework/GameScene.h"
#include "game_framework/SavesManager.h"
#include "game_framework/Statistics.h"
#include "ui/2dWatermark.h"
#include "maths/Quaternion.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"

#include <memory>
#include <string>
#include <vector>

class qCLosSceneContext;
class qCCamera;
class qCCameraSceneContext;
class qCCheckpointSceneContext;
class qCDetourSceneContext;
class qCEntityCpntCheckpoint;
class qCEntityCpntHitPoint;
class qCEntitySceneContext;
class qCGameNamedEvent;
class qCGlobalEntityValueSceneContext;
class qCGpnSceneContext;
class qCEntityValueUnion;
class qCEntity;
class qIEntityCpnt;
class qCTkAchievementProgression;
class qCTkCameraLimitGo;
class qCTkEntityCpntCharacterController;
class qCTkAggroSceneContext;
class qCTkCollectibleSceneContext;
class qCTkCorruptionSceneContext;
class qCTkCutsceneSceneContext;
class qCTkDialogSceneContext;
class qCTkInGameSettingsGo;
class qCTkInputSceneContext;
class qCTkInteractionSceneContext;
class qCTkLodSceneContext;
class qCTkProgressionSceneContext;
class qCTkPlayerSaveData;
class qCTkQuestSceneContext;
class qCTkRootSettingsGo;
class qCTkSavesSceneContext;
struct qSSaveRequest;
class qCTkWorldStateSceneContext;
class qCWeatherSceneContext;

// A tutorial the scene remembers as seen, by its key; kept for the scene's life (the controllers
// hold it), its flag cleared when the game starts or stops.
struct qSTkTutorialRecord
{
    u32 m_uHash = 0;
    qCTString<> m_sKey;
    bool m_bSeen = false;
};

class qCTkGameScene : public qCGameScene
{
    Q_META_CLASS(qCTkGameScene, 0x131950D1u)

public:
    static constexpr u32 kNoLevel = 22;
    static constexpr u32 kFirstCutsceneLevel = 15;
    static constexpr u32 kBuildStepCount = 28;
    static constexpr u32 kIndexedFlagCount = 15;
    static constexpr f32 kCheckpointCooldown = 20.0f;
    // How long a continued game waits for its level's checkpoint and player before giving up.
    static constexpr f32 kRestoreWait = 5.0f;
    enum ESaveReason : u32
    {
        SaveLevelChanging,
        SaveCheckpoint,
        SaveObjectiveCompleted,
        SaveMaxLevelVisited,
        SaveQuest,
        SaveEndGame,
        SaveForced,
        SaveLevelHealed,
        SaveVillageSubzoneHealed,
        SaveCollectibles,
        SaveExitShop,
        SaveReasonCount
    };
    // The global entity values the scene declares, by id.
    enum EGlobalValue : i32
    {
        ValueEnemiesInAggro = 0x1446D71B,
        ValueNegativeCameraAt = 0x14695F66,
        ValueCameraPosition = 0x14A0DC09,
        ValuePlayerPosition = 0x14B0B964,
        ValueIsEdition = 0x14FFAFE4,
        ValueIsEasy = 0x15176880,
        ValueIsMedium = 0x15176881,
        ValueIsHard = 0x15176882,
        ValueCurrentHealth = 0x15176883,
        ValueMissingHealth = 0x15176884,
        ValueCheckpointCooldown = 0x15590CEF,
    };

    qCTkGameScene();
    ~qCTkGameScene() override;

    f32 GetSceneFloat() const override { return 50.0f; }
    void CreateContexts() override;
    void DestroyContexts() override;
    void StartGame() override;
    void StopGame() override;
    // The base update, the input context's frame, the respawn countdown and checkpoint cooldown,
    // the HUD and loading screen, the play time, then a pending save.
    void Update(const qSTime& time) override;
    // The base checks in every pass; in the data pass (0) the game's own texture size rules.
    void Check(u32 pass, qCCheckReport& report) override;

    // The names of the build steps that made their part, in build order.
    const std::vector<const char*>& GetBuiltSteps() const { return m_vBuilt; }
    // The names of the steps the last DestroyContexts undid, in teardown order.
    const std::vector<const char*>& GetTornDownSteps() const { return m_vTornDown; }

    qCCameraSceneContext* GetCameraSceneContext() const { return m_pCameraContext; }
    qCGpnSceneContext* GetGpnSceneContext() const { return m_pGpnContext; }
    qCLosSceneContext* GetLosSceneContext() const { return m_pLosContext; }
    qCTkInteractionSceneContext* GetInteractionSceneContext() const { return m_pInteractionContext; }
    qCWeatherSceneContext* GetWeatherSceneContext() const { return m_pWeatherContext; }
    qCDetourSceneContext* GetDetourSceneContext() const { return m_pDetourContext; }
    qCEntitySceneContext* GetEntitySceneContext() const { return m_pEntitySceneContext; }
    qCTkAggroSceneContext* GetAggroSceneContext() const { return m_pAggroContext; }
    qCTkInputSceneContext* GetInputSceneContext() const { return m_pInputContext; }
    qCTkQuestSceneContext* GetQuestSceneContext() const { return m_pQuestContext; }
    qCTkCorruptionSceneContext* GetCorruptionSceneContext() const { return m_pCorruptionContext; }
    qCTkCollectibleSceneContext* GetCollectibleSceneContext() const { return m_pCollectibleContext; }
    qCTkLodSceneContext* GetLodSceneContext() const { return m_pLodContext; }
    qCCheckpointSceneContext* GetCheckpointSceneContext() const { return m_pCheckpointSceneContext; }
    qCGlobalEntityValueSceneContext* GetGlobalValueSceneContext() const { return m_pGlobalValues; }
    qCTkWorldStateSceneContext* GetWorldStateSceneContext() const { return m_pWorldState; }
    qCTkCutsceneSceneContext* GetCutsceneSceneContext() const { return m_pCutsceneContext; }
    qCTkProgressionSceneContext* GetProgressionSceneContext() const { return m_pProgressionContext; }
    qCTkSavesSceneContext* GetSavesSceneContext() const { return m_pSavesContext; }
    qCTkDialogSceneContext* GetDialogSceneContext() const { return m_pDialogContext; }
    qCTkHud& GetHud() { return m_oHud; }
    // Set while the vacuum's counter shows an empty inventory.
    void SetInventoryEmpty(bool empty) { m_bInventoryEmpty = empty; }
    bool IsInventoryEmpty() const { return m_bInventoryEmpty; }
    qCTkHudMessageBox& GetMessageBox() { return m_oMessageBox; }
    // The record of that key, made (not seen) when missing.
    qSTkTutorialRecord* FindOrAddTutorialRecord(u32 hash, const qCTString<>& key);
    u32 GetTutorialRecordCount() const { return u32(m_vTutorialRecords.size()); }
    void ClearTutorialsSeen();
    qCTkSceneLoadingScreen& GetLoadingScreen() { return m_oLoadingScreen; }
    // The game's loading screen over each change of level, once the front door sets it up under
    // parent: the level's picture and name, the icon and the gauge while the level loads; it
    // starts the level's load once faded in and fades out when the level set is applied. Without
    // it (no front door, or no description) level changes start at the next frame.
    void SetUpLevelLoadingScreen(qCUIWindow* parent);
    void UnloadLevelLoadingScreen();
    qCTkLoadingScreen& GetLevelLoadingScreen() { return m_oLevelLoading; }
    static constexpr f32 kLevelGaugeSpan = 5000.0f;
    // The main menu starting a game: the loading screen fades in over 0.5 s (manual finish, the
    // gauge over 5000), its picture the start level's for a new game, else the saved level's; the
    // level requested meanwhile loads once it is shown. Nothing without a root state on the stack.
    void StartLevelFromMenu(bool newGame);
    // The same after taking the level the current save continues on (none when the slot is empty).
    void PrepareGame(bool newGame);

    // The player's character controller registers as it activates and leaves as it deactivates.
    // Registering takes its entity's place as the respawn point (unless a respawn keeps the old
    // one), follows the entity's teleports and tells the player-registered listeners.
    using PlayerListeners = qCDelegateList<void(qCTkEntityCpntCharacterController*)>;
    void RegisterPlayer(qCTkEntityCpntCharacterController* player);
    void UnregisterPlayer(qCTkEntityCpntCharacterController* player);
    qCTkEntityCpntCharacterController* GetPlayer() const { return m_pPlayer; }
    qCEntity* GetPlayerEntity() const;
    PlayerListeners& GetPlayerRegisteredListeners() { return m_oPlayerRegistered; }
    // The third-person cameras' notices: true asks an active one to ignore the player's camera
    // input on its next frame.
    using CameraNotices = qCDelegateList<void(bool)>;
    CameraNotices& GetCameraNotices() { return m_oCameraNotices; }
    // The player's entity to the place with the reason "Entity::Teleport", its teleport listeners
    // told; nothing without a player.
    void TeleportPlayer(const qCVec3& position, const qCQuaternion& rotation);
    // The active third-person camera placed behind the player (along the forced camera direction
    // when one is set) with no blend, and the LOD brought up to date; after a teleport and when a
    // level set was applied.
    void SnapCameraBehindPlayer();
    // The cheat teleport: a ray through the cursor (pixels of a width x height window, y down)
    // from the near to the far depth of the camera is cast into the physics world, and the player
    // goes to the closest hit, facing as before. Whether it moved.
    bool TeleportPlayerUnderCursor(const qCCamera& camera, u32 width, u32 height, const qCVec2& cursor);
    // Fast travel: the player to the first hint the quest context shows (its fast-travel place),
    // facing as before; nothing during a cutscene, without a player or without a visible hint.
    // Whether the player moved.
    bool FastTravelToHint();
    // Outside cutscenes: value to the cutscene context, and the player to the quest's first start
    // point, kept as respawn point, the camera free to re-evaluate.
    void PlacePlayerAtQuestStart(u32 value);
    // Teleports the player there, then keeps where it ended up as the respawn point (both copies).
    void SetRespawnPoint(const qCVec3& position, const qCQuaternion& rotation);
    const qCVec3& GetRespawnPosition() const { return m_v3RespawnPosition; }
    const qCQuaternion& GetRespawnRotation() const { return m_qRespawnRotation; }
    // The player within distance of point in X and in Z (each alone); the slab also bounds the
    // height between point.y + below and point.y + above. False without a player.
    bool IsPlayerNear(const qCVec3& point, f32 distance) const;
    bool IsPlayerInSlab(const qCVec3& point, f32 distance, f32 below, f32 above) const;

    // Set and cleared by the objects themselves as they enter and leave the scene.
    void SetRootSettings(qCTkRootSettingsGo* settings) { m_pRootSettings = settings; }
    qCTkRootSettingsGo* GetRootSettings() const { return m_pRootSettings; }
    void SetInGameSettings(qCTkInGameSettingsGo* settings) { m_pInGameSettings = settings; }
    qCTkInGameSettingsGo* GetInGameSettings() const { return m_pInGameSettings; }

    // The current checkpoint's name as the save data keeps it ("NO_CHECKPOINT_ERROR" when none).
    const qCTString<qChar>& GetCheckpointName() const { return m_sCheckpointName; }

    u32 GetCurrentLevel() const { return m_uCurrentLevel; }
    u32 GetPreviousLevel() const { return m_uPreviousLevel; }
    bool HasCurrentLevel() const { return m_uCurrentLevel != kNoLevel; }
    // The stream of the level last requested, empty while no request is pending.
    const qSResourcePath& GetRequestedLevelPath() const { return m_oRequestedLevel; }
    bool IsLevelRequestPending() const { return !m_bLevelNamesEmpty; }
    bool AreLevelsLoading() const { return m_bLevelsLoading; }
    bool IsVillainLevelUndetected() const { return m_bVillainLevelUndetected; }

    // Ignored without a root state on the stack, without root settings, for a level past 21 and
    // for a record with no stream.
    void RequestLevel(u32 level);
    // Play has left: a level it asked for and that is not there yet is never loaded (the request,
    // or the level set the loading screen asked for, is forgotten and the screen stopped). Whether
    // a request was waiting.
    bool DropLevelRequest();
    // Cleared while a level change runs, set again when the level set is applied; the pause opens
    // only while it is set.
    bool IsPauseAllowed() const { return m_bPauseAllowed; }
    void SetPauseAllowed(bool allowed) { m_bPauseAllowed = allowed; }
    // Stores it, keeps the lowest, tells the difficulty listeners, then publishes "Is Easy" to
    // "Is Hard".
    void SetDifficulty(u32 difficulty);
    // The difficulty chosen becomes the save's: the lowest difficulty follows it, the collectibles
    // refresh and the current slot's save data records it.
    void ApplyDifficulty();
    u32 GetDifficulty() const { return m_uDifficulty; }
    // Told the new difficulty; a listener may leave the list during the call.
    using DifficultyListeners = qCDelegateList<void(u32)>;
    DifficultyListeners& GetDifficultyListeners() { return m_oDifficultyListeners; }
    // The quest-level state. Whether the active quest belongs to the current level (the quest
    // scene context sets it), and the operation that re-applies the selection stored for such a
    // quest: whoever keeps a selection installs it (an unbound one re-applies nothing); the quest
    // context runs it when a quest of the current level starts.
    void SetActiveQuestInLevel(bool inLevel) { m_bActiveQuestInLevel = inLevel; }
    bool IsActiveQuestInLevel() const { return m_bActiveQuestInLevel; }
    using QuestLevelSelection = qCTDelegate<void()>;
    void SetQuestLevelSelection(const QuestLevelSelection& reapply) { m_oQuestLevelSelection = reapply; }
    void ReapplyQuestLevelSelection() const { m_oQuestLevelSelection(); }
    u32 GetLowestDifficulty() const { return m_uLowestDifficulty; }
    // A saved game's lowest difficulty, never above the current one.
    void SetLowestDifficulty(u32 difficulty) { m_uLowestDifficulty = std::min(difficulty, m_uDifficulty); }

    // The extra streams of the current level (its levels to preload), loaded into the scene's
    // level set beside it while the level set is applied. The record of a loaded stream (null
    // when it is not loaded); loading takes one direct reference, unloading drops it.
    qCLevelRecord* GetPendingStream(const qSResourcePath& path);
    bool LoadPendingStream(const qSResourcePath& path);
    void UnloadPendingStream(const qSResourcePath& path);
    const qCTVector<qSResourcePath>& GetPendingStreams() const { return m_vPendingStreams; }

    // The save runs at the end of the next update when no level is loading.
    void RequestSave(u32 reason);
    void PerformPendingSave();
    bool IsSaveRequested() const { return m_bSaveRequested; }
    f32 GetCheckpointCooldownLeft() const { return m_fCheckpointCooldown; }
    const std::vector<std::string>& GetSaveLog() const { return m_vSaveLog; }
    // Notes in the save log that play goes on from another save file.
    void NoteSaveFileSwitch(const qCTStringRef<qChar>& saveName);

    // The named level events of level data; display requests go to the HUD.
    void OnLevelEvent(const qCTStringRef<qChar>& name);
    // The "END_GAME" event: FinishGame while a play state is on the stack.
    void EndGame();
    // The scene event "OPEN_SHOP": the shop above the play state, when that state has no child.
    void OpenShop();
    // "TUTORIAL_0" to "_3": the tutorial page above the play state, once per save (the flag is set
    // only when the page is pushed).
    void ShowTutorial(u32 index);
    // The HUD brought up to date after a level is applied: the current level's hard currency (its
    // maximum and picture, the items of the level's kind collected there) and the soft currency.
    void RefreshHud();
    // The collectible kind whose items a level counts (0 to 4; 5, counting none, past level 14).
    static u32 GetLevelCollectibleKind(u32 level);
    // A finished saves operation: a failed save session (result 7) drops every queued operation
    // and marks the saves aborted (cleared by the next slot or settings save); a read settings
    // record is applied to the game.
    void OnSavesOperationDone(qSSaveRequest* request);
    bool AreSavesAborted() const { return m_bSavesAborted; }
    // The saves may run again, and the settings profile's save is queued on the saves context.
    void SaveSettingsProfile();
    bool IsTutorialShown(u32 index) const { return index < 4 && m_abTutorialShown[index]; }
    void SetTutorialShown(u32 index, bool shown)
    {
        if (index < 4)
            m_abTutorialShown[index] = shown;
    }
    // Completion, the achievements of the lowest difficulty used (hard 2, 1, 0; medium 1, 0; easy
    // 0), current level 1, no checkpoint, then the pending save at once.
    void FinishGame();
    // The player back at the respawn point: the player no longer caught, no countdown. With a play
    // state on the stack the scene first restarts (its objects as they started), the current save
    // data is applied again and its checkpoint becomes current (asking for its level); the player
    // is then teleported, reset and the HUD made fresh. Asked for during the scene's own update
    // (a level event), the restart waits for the end of that update; a player that comes back
    // with the restart is placed as it registers again.
    void Respawn();
    // Set while a respawn restarts the scene: objects starting then know it is no new game.
    static bool IsRespawning() { return s_bRespawning; }
    // The developers' and tests' respawn ("-respawnat=<seconds>,..."): at those seconds of game
    // time after the current level was applied, while a play state is on the stack, the scene
    // respawns the player as the death screen would. The times are read as the contexts are made.
    void SetRespawnTimes(const qCTVector<f64>& times) { m_oRespawnTimes.SetTimes(times); }
    f64 GetLevelTime() const { return m_fLevelTime; }
    bool IsRespawnPending() const { return m_bRespawnRestartPending || m_bRespawnAwaitingPlayer; }

    // The saves context's slot becomes current and the game played saves into it; the player
    // profile takes the slot and is marked to be saved.
    void SelectSaveSlot(u32 slot);
    bool IsSaveSlotSelected() const { return m_bSlotSelected; }
    // Play ended: a save still asked for is dropped, and a new game without a slot chosen again
    // takes the first slot.
    void DeselectSaveSlot()
    {
        m_bSlotSelected = false;
        m_bSaveRequested = false;
    }
    // A new game in the current slot: its save data and the tutorials shown start afresh.
    void ResetCurrentSlot();
    // Continuing the current slot's game: its difficulty now and the progression back to its start,
    // the slot's progression once the level is applied and the player placed at its checkpoint once
    // both are there. The level to play; 0 without save data.
    u32 ContinueFromSlot();
    bool IsRestorePending() const { return m_bRestorePending; }
    void ResetSaveSlots();
    // A save file (an object binary file of the slot's save data, as the developer saves are) read
    // straight into the current slot's save data, which then holds a game to continue. A file that
    // is missing, empty or cannot be read leaves the slot's data as it was: false, with an error
    // naming the file; so does a scene without save data to load it into.
    bool LoadSaveFile(const qCTStringRef<qChar>& path);
    // Forwarded to the saves context's achievement progression; nothing (the fallback for the value)
    // without it.
    void UnlockAchievement(u32 index);
    void AddAchievementProgress(u32 index, f32 amount);
    void IncrementAchievementCounter(u32 index);
    f32 GetAchievementValue(u32 index, f32 fallback) const;
    void SetAchievementCounter(u32 index, i32 count);
    // One step of the achievement's own kind: an unlock, 1.0 of progress or one count.
    void ProgressAchievement(u32 achievement);
    qCTkAchievementProgression* GetAchievementProgression() const;

    // The developer features (debug lines, shortcuts, statistics dumps, the save log, the cheat
    // feedback) follow the render window manager's developer flag.
    static void SetDeveloperFeatures(bool on);
    static bool HasDeveloperFeatures();
    // The scene's side of the free camera: the input context leaves only the camera's inputs while
    // this and the first view's free camera are on.
    void SetFreeCameraSwitch(bool on) { m_bFreeCameraSwitch = on; }
    bool IsFreeCameraSwitchOn() const { return m_bFreeCameraSwitch; }
    static constexpr u32 kDebugLineCount = 8;
    // The text of debug line 1 to 8 (index 0 to 7) as the last update filled it.
    const qCTString<qChar>& GetDebugLine(u32 index) const;
    // The watermark that shows debug line 1 to 8 (index 0 to 7); null out of range.
    const qC2dWatermark* GetDebugWatermark(u32 index) const
    {
        return index < kDebugLineCount ? &m_aoDebugWatermarks[index] : nullptr;
    }
    void FillDebugLines();
    // C with 1-4, 5, 6, N, G, D, 8, 9, 0, E or Backspace; the first pad's buttons 5 and 7 with 14
    // or 4.
    void HandleDeveloperShortcuts();
    // The character the progression plays (the start character without one).
    u32 GetPlayableCharacter() const;
    bool IsStatisticsDisplayOn() const { return m_bStatisticsDisplay; }
    // A line of text below the debug lines, shown at once by a sample, a dump and C+N; its display
    // time counts the seconds since.
    void ShowStatisticsWindow(const qCTStringRef<qChar>& text);
    const qC2dWatermark& GetStatisticsWindow() const { return m_oStatisticsWindow; }
    f32 GetStatisticsWindowTime() const { return m_fStatisticsWindowTime; }

    // A sample of the current state, unless a dump runs.
    void TakeStatisticsSample();
    // The samples to "StatDump_LVL<level + 1>_<date and time>" through the saves manager, then
    // none are kept; nothing without samples, while a dump runs or while the saves manager is busy.
    bool DumpStatistics();
    void OnStatisticsDumpDone(bool ok);
    const qCStatisticsCollection& GetStatistics() const { return m_oStatistics; }
    bool IsStatisticsDumpRunning() const { return m_bDumpRunning; }
    const qCTString<qChar>& GetLastDumpName() const { return m_oStatDump.m_sName; }
    i32 GetEventCounter() const { return m_iEventCounter; }
    void ResetEventCounter() { m_iEventCounter = 0; }
    // Achievement progress the level events asked for, by achievement (the achievement progression
    // is not kept yet).
    u32 GetAchievementProgressCount(u32 achievement) const
    {
        return achievement < 28 ? m_auAchievementProgress[achievement] : 0;
    }

    // The respawn countdown: the in-game settings' delay + 3 s, or 5 s without them.
    void StartDeathTimer();
    f32 GetRespawnCountdown() const { return m_fRespawnCountdown; }
    void OnPlayerCaught();
    bool IsPlayerCaught() const { return m_bPlayerCaught; }
    // The height of the ground under a shadow, written by the shadow controllers each frame (the
    // last one written wins).
    void SetGroundHeight(f32 height) { m_fGroundHeight = height; }
    f32 GetGroundHeight() const { return m_fGroundHeight; }

    // The respawn fade after a fall: the flag and a one-second fade to black; once the screen is
    // dark (OnRespawnFadeDone) the player is put back at the soft record's place, or without one
    // where it last stood on walkable ground (unless a cutscene teleport holds it), the
    // controller's component for the put-back is activated, the dead-zone flag of the world state
    // is cleared and the fade hidden again. Each start raises the fade's count once and the end
    // lowers it as often, so the screen stays black until every fade started has finished.
    static constexpr f32 kRespawnFadeTime = 1.0f;
    void StartRespawnFade();
    bool IsRespawnFadeRunning() const { return m_bRespawnFade; }
    void UpdateRespawnFade(f32 dt);
    void OnRespawnFadeDone();

    // A vector longer than sqrt(3e-6) becomes the forced (normalised) camera direction; a shorter
    // one or none clears it.
    void SetCameraDirection(const qCVec3* direction);
    bool GetCameraDirection(qCVec3& out) const;
    // The third-person camera turns to look along the direction on its next update.
    void RequestCameraReset(const qCVec3& direction) { SetCameraDirection(&direction); }
    // The cameras start over where they stand for a few frames (a teleport, a cutscene's end).
    void RequestCameraCut();
    // Whether the world around is ready: no level streams in and every sector has settled.
    bool AreSectorsReady() const { return !m_bLevelsLoading && AreSectorsSettled(); }
    // False while a sector runs its enabling or disabling pass, or while the player stands on
    // the other side of a game sector than its state says; true without an entity context.
    bool AreSectorsSettled() const;
    qCTkScreenFade& GetScreenFade() { return m_oHud.GetScreenFade(); }
    // The camera lines in the scene, the last to enter first (they join and leave themselves).
    qCTVector<qCTkCameraLimitGo*>& GetCameraLines() { return m_vpCameraLines; }
    // The soft record, where the fall recovery puts the player back: each activated soft
    // checkpoint overwrites it (the name is that of the game object that spawned it), and a new
    // main checkpoint, or the player teleported to it, copies the main record into it (the name
    // kept).
    void SetSoftCheckpoint(const qCVec3& position, const qCQuaternion& rotation, const qCTString<qChar>& name)
    {
        m_v3SoftCheckpointPosition = position;
        m_qSoftCheckpointRotation = rotation;
        m_sSoftCheckpointName = name;
        m_bRespawnPointKnown = true;
    }
    const qCVec3& GetSoftCheckpointPosition() const { return m_v3SoftCheckpointPosition; }
    const qCQuaternion& GetSoftCheckpointRotation() const { return m_qSoftCheckpointRotation; }
    const qCTString<qChar>& GetSoftCheckpointName() const { return m_sSoftCheckpointName; }
    // The active villager controllers (they join and leave themselves).
    qCTVector<qIEntityCpnt*>& GetPnjControllers() { return m_vpPnjControllers; }
    // Three two-float values the arena camera sets as it becomes current (nothing reads them yet).
    qCVec2* GetCameraGlobalPairs() { return m_av2CameraGlobalPairs; }
    // Planes (a, b, c, d) of the view volume, inside where a x + b y + c z <= d; true with no
    // planes. Each update rebuilds them from the game camera.
    void SetFrustumPlanes(const qCVec4* planes, u32 count);
    void RebuildFrustum();
    void PlaceAudioListenerAtCamera();
    // Hands the weather context's wind to the main view's game pipeline, if it is one.
    void PushWindToPipeline();
    bool IsSphereInFrustum(const qCVec3& centre, f32 radius) const;
    bool IsPointInFrustum(const qCVec3& point) const;

    bool GetIndexedFlag(u32 index) const { return index < kIndexedFlagCount && m_abIndexedFlags[index]; }
    void SetIndexedFlag(u32 index, bool value)
    {
        if (index < kIndexedFlagCount)
            m_abIndexedFlags[index] = value;
    }

    // The one game scene of the root state, or null.
    static qCTkGameScene* FindFromGame(const qIGame* game);

private:
    static const char* const kBuildStepNames[kBuildStepCount];
    static const u32 kTeardownOrder[kBuildStepCount];
    bool MakeStep(u32 step);
    bool UnmakeStep(u32 step);

    template <class T>
    T* MakeContext(T*& slot);
    template <class T>
    bool RemoveOwnContext(T*& slot);
    // The contexts the game creates and destroys through their meta classes.
    template <class T>
    T* MakeMetaContext(T*& slot);
    template <class T>
    bool RemoveMetaContext(T*& slot);

    bool MakeCamera();
    bool UnmakeCamera();
    bool MakeGpn();
    bool UnmakeGpn();
    bool MakePhysics();
    bool UnmakePhysics();
    bool MakeInteraction();
    bool UnmakeInteraction();
    bool MakeWeather();
    bool UnmakeWeather();
    bool MakeOcclusion();
    bool UnmakeOcclusion();
    bool MakeTileBuilder();
    bool UnmakeTileBuilder();
    bool MakeDetour();
    bool UnmakeDetour();
    bool MakeEntity();
    bool UnmakeEntity();
    bool MakeAggro();
    bool UnmakeAggro();
    bool MakeInput();
    bool UnmakeInput();
    bool MakeQuest();
    bool UnmakeQuest();
    bool MakeCorruption();
    bool UnmakeCorruption();
    bool MakeDebugLines();
    bool UnmakeNothing();
    bool MakeCollectible();
    bool UnmakeCollectible();
    bool MakeLod();
    bool UnmakeLod();
    bool MakeCheckpoint();
    bool UnmakeCheckpoint();
    bool MakeGlobalValues();
    bool UnmakeGlobalValues();
    bool MakeWorldState();
    bool UnmakeWorldState();
    bool MakeCutscene();
    bool UnmakeCutscene();
    bool MakeProgression();
    bool UnmakeProgression();
    bool MakeSaves();
    bool UnmakeSaves();
    bool MakeDialog();
    bool UnmakeDialog();
    bool MakeEntityRender();
    bool UnmakeEntityRender();
    bool MakeLoadingScreen();
    bool UnmakeLoadingScreen();
    bool MakeInputActions();
    bool MakeLevelListeners();
    bool UnmakeLevelListeners();
    bool MakeFinalState();

    void SetGlobalValue(i32 id, const qCEntityValueUnion& value);
    void PublishDifficulty();
    void _OnCheckpointChanged(qCEntityCpntCheckpoint* checkpoint);
    // The followed checkpoint activated again: where it is now becomes the respawn point.
    void _OnCheckpointReactivated(qCEntityCpntCheckpoint* checkpoint);
    void TakeRespawnPointFrom(const qCEntityCpntCheckpoint& checkpoint);
    // The main record, copied into the soft record (its name kept).
    void SetMainRecord(const qCVec3& position, const qCQuaternion& rotation);
    void _OnNamedEvent(const qCGameNamedEvent& event);
    void _OnPlayerTeleported(qCEntity* entity);
    void _OnPlayerHealthChanged(qCEntityCpntHitPoint* hitPoints);
    u32 _GetLevelCount() { return kNoLevel; }
    void _GetLevelName(qCTString<qChar>& out, u32 level);
    void _GetLevelKey(qSLevelKey& out, u32 level);
    void _OnLevelReached(u32 level) { RequestLevel(level); }
    bool IsStateOnStack(const char* className) const;
    void _OnLevelsUnloading(const qSResourcePath* path);
    void _OnLevelSetApplied(const qSResourcePath* path);
    void _OnLoadingTakeOver();
    void _OnLoadingHandOver();
    void _OnLoadingDone() {}
    void _OnLevelLoadingPreLoad(f32) { _OnLoadingTakeOver(); }
    // Each update while shown: a level asked for after the load began is taken over too.
    void _OnLevelLoadingShown(const qSLoadingScreenArgs&)
    {
        _OnLoadingTakeOver();
        _OnLoadingHandOver();
    }
    // The game's loading screen at once over black, without its gauge (a respawn's restart).
    void ShowLevelLoadingAtOnce();
    bool IsRootStateOnStack() const;
    void RestartForRespawn();
    void FinishRespawn();
    void UpdateRespawn(f32 dt);
    qCTkEntityCpntCharacterController* FindRespawnPlayer() const;

    std::vector<const char*> m_vBuilt;
    std::vector<const char*> m_vTornDown;
    std::vector<u32> m_vMadeSteps;
    qCCameraSceneContext* m_pCameraContext = nullptr;
    qCGpnSceneContext* m_pGpnContext = nullptr;
    qCLosSceneContext* m_pLosContext = nullptr;
    qIGameSceneContext* m_pPhysicsContext = nullptr;
    qCTkInteractionSceneContext* m_pInteractionContext = nullptr;
    qCWeatherSceneContext* m_pWeatherContext = nullptr;
    qCOcclusionSceneContext* m_pOcclusionContext = nullptr;
    qCTkDetourMeshTileTriangleBuilder m_oTileBuilder;
    qCDetourSceneContext* m_pDetourContext = nullptr;
    qCEntitySceneContext* m_pEntitySceneContext = nullptr;
    qCTkAggroSceneContext* m_pAggroContext = nullptr;
    qCTkInputSceneContext* m_pInputContext = nullptr;
    qCTkQuestSceneContext* m_pQuestContext = nullptr;
    qCTkCorruptionSceneContext* m_pCorruptionContext = nullptr;
    qCTkCollectibleSceneContext* m_pCollectibleContext = nullptr;
    qCTkLodSceneContext* m_pLodContext = nullptr;
    qCCheckpointSceneContext* m_pCheckpointSceneContext = nullptr;
    qCGlobalEntityValueSceneContext* m_pGlobalValues = nullptr;
    qCTkWorldStateSceneContext* m_pWorldState = nullptr;
    qCTkCutsceneSceneContext* m_pCutsceneContext = nullptr;
    qCTkProgressionSceneContext* m_pProgressionContext = nullptr;
    qCTkSavesSceneContext* m_pSavesContext = nullptr;
    qCTkDialogSceneContext* m_pDialogContext = nullptr;
    qIGameSceneContext* m_pEntityRenderContext = nullptr;
    qCTkHud m_oHud;
    qCTkHudMessageBox m_oMessageBox;
    std::vector<std::unique_ptr<qSTkTutorialRecord>> m_vTutorialRecords;
    qCTVector<qCTkCameraLimitGo*> m_vpCameraLines;
    qCTVector<qIEntityCpnt*> m_vpPnjControllers;
    qCVec2 m_av2CameraGlobalPairs[3] = {{1.0f, 100.0f}, {50.0f, 50.0f}, {0.0f, 0.0f}};
    qCTkSceneLoadingScreen m_oLoadingScreen;
    qCTkLoadingScreen m_oLevelLoading;

    qCTkRootSettingsGo* m_pRootSettings = nullptr;
    qCTkInGameSettingsGo* m_pInGameSettings = nullptr;

    qCTString<qChar> m_sCheckpointName;
    qCTString<qChar> m_sSoftCheckpointName;
    qCVec3 m_v3SoftCheckpointPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qSoftCheckpointRotation{0.0f, 0.0f, 0.0f, 1.0f};
    qSResourcePath m_oRequestedLevel;
    bool m_bLevelNamesEmpty = true;
    bool m_bInventoryEmpty = false;
    u32 m_uCurrentLevel = kNoLevel;
    u32 m_uPreviousLevel = kNoLevel;
    // The current level's extra streams, and the previous level's until its set is replaced: the
    // new level's are loaded before the old ones go, so that a stream both use stays.
    qCTVector<qSResourcePath> m_vPendingStreams;
    qCTVector<qSResourcePath> m_vPreviousPendingStreams;
    DifficultyListeners m_oDifficultyListeners;
    bool m_bActiveQuestInLevel = false;
    QuestLevelSelection m_oQuestLevelSelection;
    u32 m_uDifficulty = 2;
    u32 m_uLowestDifficulty = 2;
    bool m_bLevelsLoading = false;
    bool m_bVillainLevelUndetected = false;
    // The shop asked for without a play state (-skipmenus) is said once.
    bool m_bShopWithoutPlayLogged = false;
    bool m_bFirstStart = true;
    // A settings read has come back; the one asked for by StartGame waits to be applied whole.
    bool m_bSettingsRead = false;
    bool m_bSettingsStartRead = false;
    bool m_bSaveRequested = false;
    bool m_abTutorialShown[4] = {};
    bool m_bPauseAllowed = true;
    bool m_bSlotSelected = false;
    bool m_bRestorePending = false;
    f32 m_fRestoreWait = 0.0f;
    void UpdateRestore(f32 dt);
    // The slot's saved object states into the loaded levels, logged.
    void ApplySlotSceneState(qCTkPlayerSaveData& data);
    bool m_bApplyingSaveData = false;
    f32 m_fCheckpointCooldown = 0.0f;
    f32* m_pPlayTime = nullptr;
    f32 m_fRespawnCountdown = -1.0f;
    bool m_bRespawnFade = false;
    // Set once a player registered, a checkpoint or a soft checkpoint was taken: the soft record
    // means something.
    bool m_bRespawnPointKnown = false;
    f32 m_fRespawnFadeTime = 0.0f;
    u32 m_uRespawnFades = 0;
    bool m_bPlayerCaught = false;
    f32 m_fGroundHeight = 0.0f;
    bool m_bHasCameraDirection = false;
    qCVec3 m_v3CameraDirection;
    bool m_bCameraReevaluate = false;
    qCVec4 m_av4Frustum[6];
    u32 m_uFrustumPlaneCount = 0;
    bool m_abIndexedFlags[kIndexedFlagCount] = {};
    i32 m_iEventCounter = 0;
    u32 m_auAchievementProgress[28] = {};
    std::vector<std::string> m_vSaveLog;
    qCEntityCpntCheckpoint* m_pFollowedCheckpoint = nullptr;
    bool m_bKeepRespawnPoint = false;
    bool m_bInUpdate = false;
    bool m_bRespawnRestartPending = false;
    bool m_bRespawnAwaitingPlayer = false;
    f32 m_fRespawnWait = 0.0f;
    // The checkpoint a respawn made current: the level request it makes clears it, the level set
    // applied after makes it current again.
    qCTString<qChar> m_sRespawnCheckpoint;
    static inline bool s_bRespawning = false;
    // Where a restarted respawn puts the player (set when the scene restarted), and its report.
    bool m_bRespawnRestarted = false;
    // While a respawn's restart asks for its checkpoint's level: the loading screen comes at once.
    bool m_bRespawnLevelRequest = false;
    qCVec3 m_v3RespawnTarget;
    qCQuaternion m_qRespawnTargetRotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::string m_sRespawnNote;
    class CRespawnTimes : public qCNamedGameTimes
    {
    public:
        explicit CRespawnTimes(qCTkGameScene& scene) : qCNamedGameTimes("-respawnat=", "respawn"), m_rScene(scene) {}

    protected:
        // Due until a level of the play state is there.
        bool Reach() override;

    private:
        qCTkGameScene& m_rScene;
    };
    CRespawnTimes m_oRespawnTimes{*this};
    f64 m_fLevelTime = 0.0;
    bool m_bLevelApplied = false;
    bool m_bSavesAborted = false;
    qCEntityCpntHitPoint* m_pPlayerHitPoints = nullptr;
    qCTkEntityCpntCharacterController* m_pPlayer = nullptr;
    PlayerListeners m_oPlayerRegistered;
    CameraNotices m_oCameraNotices;
    qCVec3 m_v3RespawnPosition;
    qCQuaternion m_qRespawnRotation{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_bFreeCameraSwitch = true;
    qCTString<qChar> m_asDebugLines[kDebugLineCount];
    qC2dWatermark m_aoDebugWatermarks[kDebugLineCount];
    bool m_bStatisticsDisplay = false;
    qC2dWatermark m_oStatisticsWindow;
    f32 m_fStatisticsWindowTime = 0.0f;
    qCStatisticsCollection m_oStatistics;
    qSSaveBuffer m_oStatDump;
    bool m_bDumpRunning = false;
};
