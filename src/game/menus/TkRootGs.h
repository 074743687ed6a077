// The game's root state: the bottom of the game-state stack for the whole run. It owns the game
// scene. On the normal start it runs the game's front door: the four splash videos, the boot
// loading screen that loads the root level "Game\Game_Root.level.ot" of the "Levels" archive, the
// engagement screen, the data loading screen that loads the player's data, then the main menu;
// when the main menu closes the root closes and the game ends. With "-skipmenus" or "-withlevel="
// entering asks for the root level at once (the developers' and tests' road); every frame after the states above have updated, the scene runs one frame
// while the root level is loaded, the window's scene pass draws the scene's graphic objects and
// its debug view the scene's debug shapes; once the root settings have entered the scene it asks
// the scene for play level 0 (until the menus and the play state come), and it takes the screenshots
// the command line names at times of the scene ("-screenshotat=") and logs the times it names for
// the log ("-logtimeat="); a root level holding the UI
// sample's mark has the test screen state pushed above the root; leaving forgets the level and
// stops the scene. A root level holding the engine-menus sample's mark has the engine menus' root
// pushed above it, and the game ends when that root closes.
#pragma once

#include "app/TimedScreenshots.h"
#include "game/TkDebugView.h"
#include "game/core/TkGameScene.h"
#include "game/menus/TkNowSaving.h"
#include "game/screens/TkLoadingScreen.h"
#include "game_framework/InputKeyAction.h"
#include "render/SceneObjectsPass.h"
#include "ui/game_states/ConsolesRootGs.h"

class qCLocalSentence;
class qCRenderPipeline;
class qCTkSavesSceneContext;
struct qSSaveRequest;

class qCTkRootGs : public qCConsolesRootGs
{
    Q_META_CLASS(qCTkRootGs, 0x0A063DD4u)

public:
    static constexpr const char* kRootLevelArchive = "Levels";
    static constexpr const char* kRootLevelPath = "Game\\Game_Root.level.ot";
    // The sample levels' set, which a run without the menus shows beside the root level: behind the
    // front door the root level alone runs under the menus, and play brings its level.
    static constexpr const char* kSamplesLevelPath = "Game\\Game_Samples.level.ot";
    static constexpr f32 kSplashMinimumTime = 1.0f;
    static constexpr f32 kBootGaugeSpan = 650.0f;
    static constexpr f32 kDataGaugeSpan = 850.0f;

    // The front door's own phases.
    enum EFrontPhase : i32
    {
        Front_Splashes = 0,
        Front_BootLoading = 1,
        Front_EngagementAgain = 2,
        Front_EngagementAllowed = 3,
        Front_Engaged = 4,
        Front_DataLoading = 5,
        Front_DataLoad = 6,
        Front_MainMenu = 7,
    };

    // Publishes the root; names the scene "Tk Root Settings" and has it create its contexts.
    qCTkRootGs();
    ~qCTkRootGs() override;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Update(const qSTime& time) override;
    void PostUpdate(const qSTime& time) override;
    void OnCovered(const qSTime& time) override;
    void OnUncovering(const qSTime& time) override;
    void OnWaitForEngagement(bool fromBoot) override;
    void OnEngaged(const qSTime& time) override;
    // The game's message for a lost pad; the master bus waits for its answer.
    void ShowPadDisconnected(const qSPadStatusInfo& info) override;
    void OnPadMessageClosed() override;
    // The game's message for a lost profile: what the game held of it in memory (the three save
    // slots and the achievement progression) goes with it.
    void ShowProfileDisconnected() override;

    // Whether this run goes through the front door (else the root level loads at Enter).
    bool IsFrontDoor() const { return m_bFrontDoor; }
    // Whether this run shows one sample ("-withlevel=" without the menus, a sample screen, or a
    // tool, navigation or line-of-sight sample's root): the root's HUD stays hidden over it.
    bool ShowsSample() const { return m_bSampleLevel || m_bSampleScreen || m_bSampleView; }
    // Roots entered without a main window (tests) take the front door too while set.
    static void SetFrontDoorWithoutWindow(bool on) { s_bFrontDoorWithoutWindow = on; }
    i32 GetFrontPhase() const { return m_iFrontPhase; }
    qCTkLoadingScreen& GetBootLoadingScreen() { return m_oBootLoading; }
    qCTkLoadingScreen& GetDataLoadingScreen() { return m_oDataLoading; }
    // The now-saving indicator the saves' callbacks show and hide.
    qCTkNowSaving& GetNowSaving() { return m_oNowSaving; }
    // The UI layer of that id on the game UI desktop; the desktop's main area when it lacks it, the
    // first root window without a desktop.
    static qCUIWindow* FindLayer(u32 id);
    static qSUIRect GetLayerRect();

    qCTkGameScene& GetScene() { return m_oScene; }
    // The tool UI's root window, for the scene this root owns.
    qCUIWindow* GetSceneUiWindow(const qCGameScene* scene) const override;
    // The loaded root level, null until it is loaded and after Leave.
    const void* GetRootLevel() const { return m_pRootLevel; }
    // Frames the root ran since Enter (reported when it leaves).
    u32 GetFrameCount() const { return m_uFrames; }
    static qCTkRootGs* GetInstance() { return s_pInstance; }
    // A pause, shop or second-player menu is on the stack: the scene's pause is theirs, and a modal
    // message leaves it alone.
    bool IsPausingMenuOpen() const;
    // The application focus as the root saw it on its last post-update (the loading screen's fade
    // and the master bus follow it).
    bool IsFocusLost() const { return m_bFocusLost; }
    bool IsPausedByPadMessage() const { return m_bPausedByPadMessage; }
    // A completed saves request reported a record status of 1 during the data load.
    bool IsDataLoadAborted() const { return m_bDataLoadAborted; }
    // Whether the root hears the "GAM" text bank's language changes.
    bool IsListeningToTextBank() const { return m_bTextBankListened; }
    // The sentences of the profile and pad disconnection messages (not owned; null: none). The
    // root settings hold ten menu sentences and one more, and nothing names which two these are,
    // so the root is given them; without them the base's texts stay.
    void SetDisconnectionSentences(const qCLocalSentence* profile, const qCLocalSentence* pad)
    {
        m_pProfileSentence = profile;
        m_pPadSentence = pad;
    }
    // Empty titles and the two sentences' texts (a sentence of index -1 or without its text gives
    // the localisation's stand-in text); nothing without the sentences.
    void RefreshDisconnectionTexts();
    // The audio module's master bus paused or resumed; false without one.
    static bool SetMasterBusPaused(bool paused);
    // Replaces the engine's focus query (tests); without either the application is focused.
    static inline bool (*s_pFocusQuery)() = nullptr;

protected:
    qCModalSystemMessageGs* NewMessage() const override;

private:
    // Loads the root level with its linked levels into the scene's level set and logs the set;
    // the root level's record, or null.
    void* RequestRootLevel();
    // Every level of the set, last loaded first.
    void UnloadLevels();
    // The game's main view pipeline, or null.
    qCRenderPipeline* MainPipeline() const;
    // The sample screens a marked root level asks for; false when it holds no mark.
    bool PushSampleScreen();
    void SetUpFrontDoor();
    void OnBootShown(const qSLoadingScreenArgs&);
    void OnBootFinished(const qSLoadingScreenArgs&);
    void OnDataShown(const qSLoadingScreenArgs&);
    // Each finished saves request while the player's data loads: a record status of 1 drops the
    // rest; slot 0's read (or the drop) ends the data load.
    void OnSavesFinished(qSSaveRequest* request);
    // Phase 7: the settings profile applied, the now-saving holder loaded, the main menu pushed
    // when nothing lies on the root, the saves no longer heard, the data loading screen stopped.
    void FinishDataLoad();
    void StopListeningToSaves();
    void OnTextBankChanged(const qCTStringRef<qChar>& slot, u32 oldLanguage, u32 newLanguage);
    void FrontPhaseStep(const qSTime& time);
    void ShowEngagementLogo();
    void OnMessagePause(u32 open);
    // The focus changes noted on the last frame, then this frame's focus query.
    void TrackFocus();
    // Keyboard prompts while the first player uses the keyboard, else the main pad's (or the
    // default) set; force chooses the set even when the mode did not change.
    void SwitchPromptSet(bool force);

    qCTkGameScene m_oScene;
    qCTkDebugView m_oDebugView;
    qCSceneObjectsPass m_oScenePass;
    qCTimedScreenshots m_oTimedScreenshots;
    qCLoggedLineScreenshot m_oLineScreenshot;
    qCNamedGameTimes m_oLoggedTimes{"-logtimeat=", "time mark"};
    void* m_pRootLevel = nullptr;
    // The pipeline that was given the scene.
    qCRenderPipeline* m_pScenePipeline = nullptr;
    u32 m_uFrames = 0;
    bool m_bStartLevelRequested = false;
    bool m_bFrontDoor = false;
    bool m_bSampleScreen = false;
    bool m_bSampleLevel = false;
    bool m_bSampleView = false;
    bool m_bEngagementLogoPending = false;
    bool m_bPausedByPadMessage = false;
    bool m_bFocused = true;
    bool m_bFocusLost = false;
    bool m_bFocusChangePending = false;
    bool m_bAudioPausePending = false;
    i32 m_iFrontPhase = Front_Splashes;
    qCTkLoadingScreen m_oBootLoading;
    qCTkLoadingScreen m_oDataLoading;
    qC2dWindowDescHolder m_oNowSavingHolder;
    qCTkNowSaving m_oNowSaving;
    // The player's data load.
    qCTkSavesSceneContext* m_pListenedSaves = nullptr;
    bool m_bDataLoadAborted = false;
    bool m_bIssuingReads = false;
    bool m_bDataLoadEnded = false;
    bool m_bTextBankListened = false;
    const qCLocalSentence* m_pProfileSentence = nullptr;
    const qCLocalSentence* m_pPadSentence = nullptr;
    static inline qCTkRootGs* s_pInstance = nullptr;
    static inline bool s_bFrontDoorWithoutWindow = false;
};
