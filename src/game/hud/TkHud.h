// The game's head-up display, one per game scene: the scene starts it when its game starts (the
// HUD's screen "InGame\HUD.level.ot" is loaded under the UI desktop's "Hud" layer and its elements
// found by name), updates it once a frame after its own update while the screen is loaded, and
// stops it when the game stops. It shows and hides its frames, publishes "Is Hud Visible", shares
// its black screen (the scene's screen fade) between users, pins windows to world positions,
// shows the life hearts and lends its text modifiers to its labels. Every operation tolerates a
// screen that did not load and elements that are missing. The requests of level events that have
// no display yet (tutorials, game over) are kept for whoever asks.
#pragma once

#include "game/hud/TkScreenFade.h"
#include "game/hud/TkTextModifiers.h"
#include "game_framework/InputKeys.h"
#include "kernel/containers/Vector.h"
#include "kernel/system/Log.h"
#include "maths/IntVector.h"
#include "meta/ClassRegistration.h"
#include "maths/Vector.h"
#include "render/Texture.h"
#include "ui/game_states/WindowDesc.h"

#include <map>
#include <string>
#include <vector>

class qIGame;
class qCGameScene;
class qCGameUiDesktop;
class qCMatrix4;
class qCTkEntityCpntTutorialController;
class qCTkHudSettingsGo;
class qCTkNotificationItemDesc;
class qCTkEntityCpntQuestController;
class qCTkEntityCpntCorruptionController;
class qCTkWorldStateSceneContext;
class qCTkEntityCpntQuestObjective;
class qCTkQuestSceneContext;
class qCTkEntityCpntQuestHint;
class qCLocalText;
class qCUILabel;
class qCUIPicture;
class qCUIVfxWindow;
class qCUIWindow;

// One quest panel message: a quest's title and description, or an objective's texts and counts.
struct qSTkHudMessage
{
    bool m_bValid = false;
    bool m_bQuest = false;
    qCTString<> m_sQuestTitle;
    qCTString<> m_sQuestDescription;
    qCTString<> m_sObjectiveName;
    qCTString<> m_sObjectiveDescription;
    u32 m_uCount = 0;
    u32 m_uTarget = 0;
    // Replaces the message on show without waiting for its display time.
    bool m_bUrgent = false;
    bool m_bCompleted = false;
};

// One player's tutorial frame: the active controller shows its text, the others wait in order
// behind it.
struct qSTkHudTutorialSlot
{
    qCTkEntityCpntTutorialController* m_pCurrent = nullptr;
    std::vector<qCTkEntityCpntTutorialController*> m_vWaiting;
    bool m_bShowPending = false;
    qCTString<> m_sText;
};

// A quest hint's marker: its windows and the hint it follows.
struct qSTkHudQuestHint
{
    qCUIWindow* m_pWindow = nullptr;
    qCUIWindow* m_pArrow = nullptr;
    qCUIWindow* m_pIcon = nullptr;
    bool m_bEnabled = false;
    qCTkEntityCpntQuestHint* m_pHint = nullptr;
};

// One notification waiting to be shown: its text and picture.
struct qSTkHudNotification
{
    qCTString<> m_sText;
    qCTexturePtr m_pPicture;
};

class qCTkHud
{
    Q_META_CLASS(qCTkHud, 0x13C1CAFCu)

public:
    static constexpr const char* kScreenLevel = "Ui\\InGame\\HUD.level.ot";
    static constexpr u32 kHudLayerId = 0x137A982Du;
    static constexpr u32 kIsHudVisibleValue = 0x1508E9C4u;
    // Developer keys, with the developer flag: C held and H pressed shows or hides the HUD; C held
    // and V pressed switches the game's view to its second camera or back and flashes the
    // developer feedback. Neither letter is a game or cheat key.
    static constexpr u32 kDeveloperModifierKey = qSInputKeyCode::A + ('C' - 'A');
    static constexpr u32 kToggleHudKey = qSInputKeyCode::A + ('H' - 'A');
    static constexpr u32 kSecondCameraKey = qSInputKeyCode::A + ('V' - 'A');

    qCTkHud() = default;
    // The screen holder owns windows: a HUD is never copied.
    qCTkHud(const qCTkHud&) = delete;
    qCTkHud& operator=(const qCTkHud&) = delete;
    virtual ~qCTkHud() { Disconnect(); }

    // Loads the screen and prepares the features; a screen that does not load leaves the HUD
    // started but unloaded. The HUD starts hidden.
    void Start(qIGame* game, qCGameScene* scene);
    // Unloads the screen (when loaded) and forgets the game and scene.
    void Stop();
    void Reset();
    // The features' timers, in their order; dt in seconds of the game's frame time.
    void Update(f32 dt);

    // Shows or hides the frames and the full-screen layer, publishing "Is Hud Visible"; a change is
    // logged.
    void SetVisible(bool visible, bool immediate = false);
    bool IsVisible() const { return m_bVisible; }
    void ShowHudFrames(bool visible, bool immediate);
    // Shows or hides window only when its visible flag differs.
    static void ShowIfChanged(qCUIWindow* window, bool visible, bool immediate);

    // The black screen shared by counting (the scene's screen fade); a hide with a hold time keeps
    // it at least that long.
    void ShowBlackScreen(bool show, f32 fadeTime, f32 holdTime);
    // Black at once for one frame, then fading back over 0.5 s.
    void FlashBlackScreen();

    // Centres window on worldPos (raised by heightOffset) as the game camera projects it; outside
    // area the window is moved onto the area's edge towards the area's centre when clampToArea is
    // set, and turned to point that way when rotateTowards is set. True when inside.
    bool PlaceOnScreen(qCUIWindow* window, qCUIWindow* area, qCVec3& worldPos, f32 heightOffset, bool clampToArea,
                       bool rotateTowards);
    // The clamping and rotation of PlaceOnScreen for a point (x, y) relative to an area of size
    // (w, h): true when strictly inside; point and rotation are changed as asked.
    static bool ClampToArea(f32& x, f32& y, f32 w, f32 h, bool clamp, bool rotate, f32& rotation);

    // Life in points of two per heart; hearts are rebuilt when their number changes.
    void SetLife(u32 life, u32 maxLife);
    u32 GetHeartCount() const { return m_uHeartCount; }
    u32 GetShownLife() const { return m_uShownLife; }

    // Queues the item's text (its fallback text without a sentence index) and picture unless it
    // is disabled; the banner shows one at a time for the settings' notification time.
    void QueueNotification(const qCTkNotificationItemDesc& item);
    // The item of that index in the settings' group of the same name; nothing without settings or
    // out of range.
    void PostCollectibleNotification(u32 type) { PostNotification(SettingsGroup::Collectible, type); }
    void PostCleanAllNotification() { PostNotification(SettingsGroup::CleanAll, 0); }
    void PostCounterNotification(u32 kind) { PostNotification(SettingsGroup::Counter, kind); }
    void PostLevelCleanNotification(u32 level) { PostNotification(SettingsGroup::LevelClean, level); }
    void PostUpgradeNotification(u32 index) { PostNotification(SettingsGroup::Upgrade, index); }
    u32 GetQueuedNotificationCount() const { return u32(m_vNotifications.size()); }
    f32 GetNotificationTime() const { return m_fNotificationTime; }

    // The chapter and level titles (the village's alone for level 1); nothing for a level without
    // a chapter. A level change while they show starts them over.
    void ShowLevelTitle(u32 level);
    bool IsChapterTitlePending() const { return m_bChapterTitlePending; }
    bool IsLevelTitlePending() const { return m_bLevelTitlePending; }
    bool IsVillageTitle() const { return m_bVillageTitle; }
    f32 GetChapterTitleTime() const { return m_fChapterTitleTime; }
    f32 GetLevelTitleTime() const { return m_fLevelTitleTime; }

    // The quest panel: messages wait in order and show one after the other; the quest events of
    // the quest scene context queue them.
    void QueueMessage(const qSTkHudMessage& message);
    // The quest scene context's signals: a started quest, and a completed one whose settings ask
    // for it, queue a quest message; an objective queues its own message when its settings show
    // them (urgent on progress), else the current quest's message.
    void OnQuestEvent(qCTkEntityCpntQuestController* quest);
    void OnObjectiveEvent(qCTkEntityCpntQuestObjective* objective);
    void OnObjectiveProgress(qCTkEntityCpntQuestObjective* objective);
    // Queues the objective's own message when its settings show them.
    void PushObjectiveMessage(qCTkEntityCpntQuestObjective* objective);
    static qSTkHudMessage MakeQuestMessage(const qCTkEntityCpntQuestController& quest);
    static qSTkHudMessage MakeObjectiveMessage(const qCTkEntityCpntQuestObjective& objective);
    void ShowQuestMessage();
    void ShowObjectiveMessage();
    // Shows the current message again ("Hud Quest Toggle", menus closing).
    void RecallQuestPanel();
    // A suspended panel hands its message back to the front of the queue and hides.
    void SuspendQuestPanel(bool suspend);
    bool IsQuestPanelVisible() const;
    const qSTkHudMessage& GetCurrentMessage() const { return m_oCurrentMessage; }
    u32 GetQueuedMessageCount() const { return u32(m_vMessageQueue.size()); }
    const qSTkHudMessage& GetQueuedMessage(u32 index) const { return m_vMessageQueue.at(index); }
    f32 GetMessageTime() const { return m_fMessageTime; }
    f32 GetRecallTime() const { return m_fRecallTime; }

    // The two players' tutorial frames: the active controller of each slot shows its text, the
    // others wait in order behind it. Slot 0 shows once the quest panel is idle; slot 1 as soon as
    // its frame has settled.
    static constexpr u32 kTutorialSlotCount = 2;
    void AddTutorial(u32 slot, qCTkEntityCpntTutorialController* controller);
    void RemoveTutorial(u32 slot, qCTkEntityCpntTutorialController* controller);
    void SetTutorial(u32 slot, qCTkEntityCpntTutorialController* controller);
    void SetTutorialText(u32 slot, const qCTString<>& text);
    void SetTutorialPending(u32 slot, bool pending);
    const qSTkHudTutorialSlot& GetTutorialSlot(u32 slot) const { return m_aTutorialSlots[slot ? 1 : 0]; }

    // Window animations played later: each waits until its window is still, plays once with the
    // show/hide fade lasting the entry's time, and is cleared when that time has run out. Entries
    // only with a window.
    void AddDelayedWindowAnim(qCUIWindow* window, const qCTString<>& name, f32 time);
    void UpdateDelayedWindowAnims(f32 dt);
    void ClearDelayedWindowAnims();
    u32 GetDelayedWindowAnimCount() const { return u32(m_vpDelayedAnimWindows.size()); }
    qCUIWindow* GetDelayedAnimWindow(u32 index) const { return m_vpDelayedAnimWindows.at(index); }
    const qCTString<>& GetDelayedAnimName(u32 index) const { return m_vDelayedAnimNames.at(index); }
    f32 GetDelayedAnimTime(u32 index) const { return m_vDelayedAnimTimes.at(index); }

    // Cutscene and dialogue lines, by their identifier (the speaker's key is its sixth "_" field)
    // and their sentence: kinds 1 and 4 monologue (1 with its name panel), 2 talkie-walkie.
    void ShowDialogueLine(const qCTString<>& identifier, const qCTString<>& sentence, i32 kind);
    void ShowSubtitleLine(const qCTString<>& identifier, const qCTString<>& sentence);
    void ShowGrimoireLine(const qCTString<>& sentence);
    void HideDialogueFrames();
    // One box each: the grimoire's, the quest cutscene's subtitles, the talkie-walkie's.
    void HideGrimoire();
    void HideSubtitles();
    void HideTalkieWalkie();
    // Every box but the one of that kind (0 subtitles, 2 talkie-walkie, 4 monologue); the
    // grimoire's always.
    void HideDialogueKinds(i32 kind);
    // The monologue's next-line marker.
    void ShowMonologueNext(bool visible);
    // The marker telling that another line follows, in the box secondary lines show in (the
    // monologue's).
    void ShowNextLineMarker(bool visible);
    // Also suspends or resumes the quest panel.
    void ShowCutsceneFrame(bool visible);
    void SetSkipProgress(f32 value);
    void ShowSkipGauge(bool visible);
    void ShowSkipFrame(bool visible);
    void ResetCutsceneFrames();
    // The player moved the dialog on: the shown cutscene frame's next-line marker plays its
    // "DialogueNextIcon" animation once.
    void PlayNextDialogueIcon();
    // Developer builds only: the "DEBUG_GAME" window shown at once with its two lines.
    void ShowDebugTexts(const qCTString<>& text1, const qCTString<>& text2);
    // target takes the picture "TIKLIN_ICON_<key>" of iconFrame ("GEN" for every key starting so),
    // else "TIKLIN_ICON_UNKNOWN"'s.
    void SetCharacterIcon(qCUIPicture* target, const qCTString<>& key, qCUIWindow* iconFrame);
    // "PLAYER_ICON" takes the icon of character index's key from "PLAYER_ICON_FRAME"; the key it
    // showed last is kept ("" before any).
    void SetPlayerCharacterIcon(u32 character);
    const qCTString<>& GetPlayerIconKey() const { return m_sPlayerIconKey; }
    // Shows "PLAYER_FRAME" at once when it is hidden.
    void ShowPlayerFrame();
    static qCTString<> SpeakerKeyOf(const qCTString<>& identifier);
    // A radio line: "_TW" at its end or "TW_" at its start, not spoken by the player.
    bool IsRadioLine(const qCTString<>& identifier) const;
    const qCTString<>& GetLastSpeaker() const { return m_sLastSpeaker; }

    // The death screen, called by the scene every frame while its death timer runs (and with
    // (0, false, false) on respawn): an iris closes on the player, then the death frame waits for
    // the respawn action (at once in a dead zone).
    void DeathScreenUpdate(f32 deathTime, bool active, bool deadZone);
    void ShowDeathScreen(bool show);
    void ResetDeathScreen();
    // Respawns the player through the scene.
    void RespawnPlayer();
    bool IsDeathFrameShown() const { return m_bDeathFrameShown; }
    // The death's game-over text: the choice (modulo their number) of hints, sentence indexes of
    // text; "LABEL_GAME_OVER" takes its sentence, "LABEL" the respawn prompt and "DEATH_PICTURE"
    // the icon of the character its identifier's third "_" field names. Nothing for no hints.
    void ShowGameOverText(const qCLocalText* text, const qCTVector<u32>& hints, u32 choice,
                          const qCTString<>& respawn);
    // The chosen text's identifier; empty before one was chosen.
    const qCTString<>& GetGameOverTextId() const { return m_sGameOverTextId; }
    f32 GetIrisEndScale() const { return m_fIrisEndScale; }
    // The iris's final scale for the camera's distance to the player (1.08 near, 1.04 from 14 m),
    // and its scale at a death time from its start time down to 0.
    static f32 IrisEndScale(f32 cameraDistance);
    static f32 IrisScale(f32 deathTime, f32 startTime, f32 endScale);
    // The size the iris projects for: the main window's, which the UI desktop covers (the HUD's
    // parent rectangle without a desktop).
    qCUInt2 GetIrisViewSize() const;
    // Projects p with viewProj onto a view of w x h pixels, then into parent (centred in that view)
    // when there is one; true when the point lies in front, at a depth of 0.6 or more, and inside.
    static bool IrisScreenPoint(const qCVec3& p, const qCMatrix4& viewProj, f32 w, f32 h, const qCUIWindow* parent,
                                f32& x, f32& y);

    // The menus' feedback windows ("BUTTON_CLICKED"...), by their number; null while the screen is
    // not loaded or has no such window.
    static constexpr u32 kUiEffectCount = 25;
    qCUIVfxWindow* GetUiEffectWindow(u32 index) const { return index < kUiEffectCount ? m_apEffects[index] : nullptr; }
    // Stops the effect first when restarting, shows the window at once and plays it.
    static void PlayUiEffectWindow(qCUIVfxWindow* window, bool restart);
    static void RestartUiEffectWindow(qCUIVfxWindow* window) { PlayUiEffectWindow(window, true); }
    // Stops the effect and hides the window at once, dropping the focus it held.
    static void StopUiEffectWindow(qCUIVfxWindow* window);
    // Restarts effect window number index while the screen is loaded.
    void PlayUiEffect(u32 index);

    // The level's HUD settings object registers itself while it is in the scene; null otherwise.
    void SetSettings(qCTkHudSettingsGo* settings);
    qCTkHudSettingsGo* GetSettings() const { return m_pSettings; }

    bool IsInitialised() const { return m_bStarted; }
    // The screen is loaded.
    bool IsUiLoaded() const { return m_oWindowDesc.IsLoaded(); }
    bool HasRootState() const { return m_bHasRootState; }
    // A window of the screen by name (direct children first, then depth-first); null when the
    // screen is not loaded or has none.
    qCUIWindow* FindWindow(const char* name) const;
    qCTkTextDrawRectModifier& GetTextModifier() { return m_oTextModifier; }
    qCTkTextPostDrawer& GetTextPostDrawer() { return m_oTextPostDrawer; }
    // A menu's own pair draws with the HUD's colours, input display and mouse picture while the
    // HUD's screen is loaded (no colours and no icons otherwise).
    void LendTextDrawing(qCTkTextDrawRectModifier& modifier, qCTkTextPostDrawer& drawer) const;

    // The scene's screen fade, the black screen's counter.
    qCTkScreenFade& GetScreenFade() { return m_oScreenFade; }

    // The display requests of level events that have no display yet; the last request of each
    // kind is kept for whoever asks.
    void ShowTutorial(int tutorial) { m_iTutorial = tutorial; }
    void ShowGameOver() { m_bGameOverShown = true; }
    void HideGameOver() { m_bGameOverShown = false; }
    void ResetGameOverAnimation() {}
    // To black (true) or back from black over seconds, through the black screen.
    void FadeBlack(bool toBlack, float seconds);
    // The jump-chain (perfect-jump) counter, shown as "x<count>"; changes are logged.
    void ShowJumpChain(int count)
    {
        m_iJumpChain = count;
        qLogInfo("HUD: jump chain x%d", count);
        ShowPerfectJump(count);
    }
    void HideJumpChain()
    {
        if (m_iJumpChain >= 0)
            qLogInfo("HUD: jump chain hidden");
        m_iJumpChain = -1;
        HidePerfectJump();
    }
    // The perfect-jump counter for the settings' time.
    void ShowPerfectJump(i32 combo);
    void HidePerfectJump();
    f32 GetPerfectJumpTime() const { return m_fPerfectJumpTimer; }

    // The spray tank's gauges: the ammunition and reload fill, and the two opacities the tank
    // component reads (0.8 while shown, fading after the show time; nothing without the spray).
    void SetAmmo(f32 capacity, f32 amount);
    void SetReload(f32 duration, f32 remaining);
    void RestartAmmoShowTimer();
    void SetAmmoAlwaysShown(bool always);
    f32 GetAmmoOpacity() const { return m_fAmmoOpacity; }
    // Seconds the tool gauge still shows before it fades.
    f32 GetAmmoShowTime() const { return m_fAmmoShowTimer; }
    f32 GetAmmoChangeOpacity() const { return m_fAmmoChangeOpacity; }
    f32 GetAmmoRatio() const { return m_fAmmoRatio; }
    // The currency counters, shown for the collectible time with their animations.
    void SetSoftCurrency(u32 amount);
    void SetSoftCurrencyMax(u32 max);
    void SetHardCurrency(u32 amount);
    // The current level's hard-currency maximum and picture; nothing without a level.
    void RefreshHardCurrencyForLevel();
    u32 GetHardCurrencyMax() const { return m_uHardCurrencyMax; }
    f32 GetHardCurrencyTime() const { return m_fHardCurrencyTimer; }
    // The counter panel of timed sequences: shown by one owner at a time, with a value, a total
    // and a gauge from 0 to 1. Counter and gauge are written only for the owner.
    void SetCounterOwner(const void* owner) { m_pCounterOwner = owner; }
    const void* GetCounterOwner() const { return m_pCounterOwner; }
    void ShowCounterPanel(bool visible);
    bool IsCounterPanelShown() const { return m_bCounterShown; }
    void SetCounter(const void* owner, u32 value, u32 total);
    void SetCounterGauge(const void* owner, f32 fill);
    u32 GetCounterValue() const { return m_uCounterValue; }
    u32 GetCounterTotal() const { return m_uCounterTotal; }
    f32 GetCounterGauge() const { return m_fCounterGauge; }
    // The arena's frame and counters.
    void ShowArenaFrame(bool visible);
    void SetWaveNumber(i32 wave);
    void SetEnemyCount(i32 remaining, i32 total);
    // The world state's play-state changes: the arena frame shows in the arena state (2) alone.
    void OnWorldModeChanged(u32 previous, u32 mode);
    // The objective counter of one corruption zone at a time, "GPE_OBJECTIF_FRAME": tracking shows
    // it for that controller; untracking hides it only for the tracked one. Counts and timer are
    // written for the tracked controller alone; the controller is compared, never read.
    void TrackObjectiveCounter(const qCTkEntityCpntCorruptionController* controller, bool track);
    void SetObjectiveCount(const qCTkEntityCpntCorruptionController* controller, i32 current, i32 target);
    void SetObjectiveTimer(const qCTkEntityCpntCorruptionController* controller, f32 value, f32 total, bool ascending);
    const qCTkEntityCpntCorruptionController* GetTrackedController() const { return m_pTrackedController; }
    // A text window of the HUD ("VACUUM_COUNTER"...), in its normal or its full style: the label
    // of that name shows the text when the screen has it, in the settings' normal colour or, full,
    // their alert colour; the last text and style of each are kept and a change is logged.
    void SetWindowText(const char* window, const char* text, bool fullStyle);
    // The window's last text ("" when never set) and style.
    const char* GetWindowText(const char* window) const
    {
        const auto found = m_mWindows.find(window ? window : "");
        return found == m_mWindows.end() ? "" : found->second.m_sText.c_str();
    }
    bool IsWindowFull(const char* window) const
    {
        const auto found = m_mWindows.find(window ? window : "");
        return found != m_mWindows.end() && found->second.m_bFull;
    }
    // The window's last text colour (white when never set).
    qCColor GetWindowTextColour(const char* window) const
    {
        const auto found = m_mWindows.find(window ? window : "");
        return found == m_mWindows.end() ? qCColor(1.0f, 1.0f, 1.0f, 1.0f) : found->second.m_oColour;
    }
    // The text colour of a style: the HUD settings' gold, or red when full (their defaults
    // without settings).
    qCColor GetStyleTextColour(bool fullStyle) const;
    // The count shown; -1 while hidden.
    int GetJumpChain() const { return m_iJumpChain; }
    int GetTutorial() const { return m_iTutorial; }
    bool IsGameOverShown() const { return m_bGameOverShown; }
    bool IsBlack() const { return m_bBlack; }
    float GetFadeSeconds() const { return m_fFadeSeconds; }

    // The second player's indicator (TkHudPlayer2.cpp): "P2_INDICATOR_FRAME" shown or hidden with
    // its fade; its "ARROW" (turned towards the point) and "TELEPORT_INPUT" placed towards a world
    // point, clamped to the frame; its icon one of the settings' player-2 pictures (index 0 to 3)
    // or, not custom, the icon the screen started with.
    void ShowP2Indicator(bool visible);
    void UpdateP2Indicator(const qCVec3& position);
    void SetP2IndicatorIcon(bool custom, u32 index);
    bool IsP2IndicatorShown() const { return m_bP2IndicatorShown; }
    // -1 for the default icon.
    i32 GetP2IndicatorIcon() const { return m_iP2Icon; }
    // The companion's energy gauge (0 to 1): each change restarts its show time; its opacity is
    // 0.8 while that runs, then falls by one per second (0 while the HUD is hidden).
    void SetCompanionGauge(f32 fill);
    f32 GetCompanionGauge() const { return m_fCompanionFill; }
    f32 GetCompanionGaugeOpacity() const { return m_fCompanionGaugeOpacity; }

    // Quest-hint markers (TkHudHints.cpp): one marker window per hint, built from
    // "QUEST_HINT_TEMPLATE" under "QUEST_HINT_FRAME", disabled and hidden at first. An enabled
    // marker sits on the screen's edge towards its hint while the hint is off screen.
    void AddQuestHint(qCTkEntityCpntQuestHint* hint);
    // The hint's record index, or the record count when the hint has none (nothing changes).
    u32 SetQuestHintEnabled(qCTkEntityCpntQuestHint* hint, bool enabled);
    void RemoveQuestHint(qCTkEntityCpntQuestHint* hint);
    u32 GetQuestHintCount() const { return u32(m_vQuestHints.size()); }
    // The marker window of record index (null past the records).
    qCUIWindow* GetQuestHintWindow(u32 index) const;
    bool IsQuestHintEnabled(u32 index) const { return index < m_vQuestHints.size() && m_vQuestHints[index].m_bEnabled; }

private:
    void UpdateQuestHints();
    // Settings that come after the hints (their level loads later) give them their type pictures.
    void RefreshQuestHintIcons();
    void SubscribeQuests(qCTkQuestSceneContext* context);
    void SubscribeWorldState(qCTkWorldStateSceneContext* context);
    void QueueCurrentQuestMessage(const qCTkEntityCpntQuestObjective& objective);

    // The screen's windows the HUD itself drives, found at Start.
    enum EWindow : u32
    {
        W_DebugToHide,
        W_HudRoot,
        W_FullScreen,
        W_Top,
        W_Bottom,
        W_Left,
        W_Right,
        W_BlackScreen,
        W_PlayerFrame,
        W_LifeFrame,
        W_CollectibleFrame,
        W_SoftCurrencyFrame,
        W_HardCurrencyFrame,
        W_QuestToggleInput,
        W_QuestMetaFrame,
        W_ObjectifFrame,
        W_TutorialFrame,
        W_TutorialP2Frame,
        W_Tiklinizer2PFrame,
        W_Xone2PJoin,
        W_P2IndicatorFrame,
        W_DisplayControl,
        W_PcMousePicture,
        W_ZoneFrame,
        W_ChapterTitle,
        W_LevelTitle,
        W_VillageTitle,
        W_NotificationFrame,
        W_NotificationText,
        W_NotificationIcon,
        W_DeathScreenFrame,
        W_GameOverCircle,
        W_GameOverMorvask,
        W_DeathLabel,
        W_QuestMetaTitle,
        W_QuestMetaDescription,
        W_QuestMetaTitleBg,
        W_QuestMetaDescriptionBg,
        W_QuestMetaCheckBox,
        W_QuestMetaIndicator,
        W_ObjectiveDescription,
        W_ObjectiveDescriptionBg,
        W_ObjectiveCheckBox,
        W_ObjectiveIndicator,
        W_QuestCounter,
        W_SoftCurrencyLabel,
        W_HardCurrencyLabel,
        W_Count
    };
    enum class SettingsGroup : u32
    {
        Collectible,
        CleanAll,
        Counter,
        LevelClean,
        Upgrade
    };
    struct SWindow
    {
        std::string m_sText;
        bool m_bFull = false;
        bool m_bSet = false;
        qCColor m_oColour = {1.0f, 1.0f, 1.0f, 1.0f};
    };

    void FindElements(qCUIWindow* root);
    void OnDesktopResize(qCGameUiDesktop* desktop);
    void OnDesktopGoing(qCGameUiDesktop* desktop);
    void Disconnect();
    void InstallTextModifiers();
    void RefreshTextColours();
    void PublishVisible(bool visible);
    void BuildHearts(u32 count);
    void UpdateLife(f32 dt);
    void UpdateTutorials();
    void ShowLife(u32 life);
    // The heart's "<points>_LIFE" child shown; its animation stopped, or looping "BouncySparkle"
    // (critical) or "BouncyHeart" when it animates.
    void SetHeartPoints(qCUIWindow* heart, u32 points, bool animate = false, bool critical = false);
    void PostNotification(SettingsGroup group, u32 index);
    void UpdateNotification(f32 dt);
    void OnLevelChanged(const qSResourcePath* path);
    void UpdateTitles(f32 dt);
    // Show or hide with the window's fade, and write a text; nothing for a missing window.
    static void ShowFaded(qCUIWindow* window, bool visible);
    static void WriteText(qCUIWindow* window, const qCTString<>& text);
    bool IsPlayerKey(const qCTString<>& key) const;
    // The speaker's localised name from the game's texts; empty without a game or for an unknown
    // key.
    qCTString<> SpeakerName(const qCTString<>& key) const;
    // name below the screen's window parent (the screen's root for none); null while unloaded.
    qCUIWindow* FindIn(const char* parent, const char* name) const;
    void UpdateDeveloperKeys();
    void UpdateAmmoOpacity(f32 dt);
    void UpdateCompanionGaugeOpacity(f32 dt);
    void UpdateCurrencies(f32 dt);
    void UpdatePerfectJump(f32 dt);
    void PlacePerfectJumpCounter(qCUIWindow* frame);
    void FillQuestPanel();
    void SetMessageTimes();
    void ResetPanelLook();
    void HideQuestFrames();
    bool IsQuestToggleTriggered() const;
    void UpdateQuestPanel(f32 dt);
    void HideDeathScreen();
    void SetUpDeathTexts();
    void ShowDeathFrame();
    bool RespawnOnAction();

    qC2dWindowDescHolder m_oWindowDesc;
    i32 m_iParentX = 0;
    i32 m_iParentY = 0;
    i32 m_iParentWidth = 0;
    i32 m_iParentHeight = 0;
    qIGame* m_pGame = nullptr;
    qCGameScene* m_pScene = nullptr;
    qCTkHudSettingsGo* m_pSettings = nullptr;
    // The quest context whose signals the HUD hears, while started.
    qCTkQuestSceneContext* m_pQuestContext = nullptr;
    // The world state whose play-state changes the HUD hears, while started.
    qCTkWorldStateSceneContext* m_pWorldState = nullptr;
    const qCTkEntityCpntCorruptionController* m_pTrackedController = nullptr;
    qCGameUiDesktop* m_pDesktop = nullptr;
    qCUIWindow* m_apWindows[W_Count] = {};
    qCUIVfxWindow* m_apEffects[kUiEffectCount] = {};
    qC2dElementDesc* m_pLifeTemplate = nullptr;
    bool m_bStarted = false;
    bool m_bVisible = false;
    bool m_bHasRootState = false;
    // Life.
    bool m_bHeartsBuilt = false;
    bool m_bLifeStarted = false;
    u32 m_uHeartCount = 0;
    u32 m_uTargetLife = 0;
    u32 m_uShownLife = 0;
    f32 m_fDisplayedLife = 0.0f;
    f32 m_fLifeTimer = 0.0f;
    // Notifications, first in first out.
    std::vector<qSTkHudNotification> m_vNotifications;
    f32 m_fNotificationTime = 0.0f;
    // Titles.
    bool m_bChapterTitlePending = false;
    bool m_bLevelTitlePending = false;
    bool m_bVillageTitle = false;
    f32 m_fChapterTitleTime = 0.0f;
    f32 m_fLevelTitleTime = 0.0f;
    u32 m_uTitleLevel = 22;
    // Gauges and counters.
    const void* m_pCounterOwner = nullptr;
    bool m_bCounterShown = false;
    u32 m_uCounterValue = 0;
    u32 m_uCounterTotal = 0;
    f32 m_fCounterGauge = 0.0f;
    f32 m_fAmmoShowTimer = 0.0f;
    f32 m_fAmmoOpacity = 0.0f;
    bool m_bAmmoAutoHide = true;
    f32 m_fAmmoChangeTimer = 0.0f;
    f32 m_fAmmoChangeOpacity = 0.0f;
    f32 m_fAmmoRatio = 1.0f;
    // The second player's indicator and the companion's gauge.
    bool m_bP2IndicatorShown = false;
    i32 m_iP2Icon = -1;
    bool m_bP2DefaultIconKept = false;
    qCTexturePtr m_oP2DefaultIcon;
    f32 m_fCompanionFill = 1.0f;
    f32 m_fCompanionGaugeTimer = 0.0f;
    f32 m_fCompanionGaugeOpacity = 0.0f;
    f32 m_fSoftCurrencyTimer = 0.0f;
    f32 m_fSoftCurrencyAnimDelay = 0.0f;
    f32 m_fHardCurrencyTimer = 0.0f;
    f32 m_fHardCurrencyAnimDelay = 0.0f;
    u32 m_uHardCurrency = 0;
    u32 m_uHardCurrencyMax = 0;
    qCTString<> m_sHardCurrencyNextAnim;
    f32 m_fPerfectJumpTimer = 0.0f;
    // The perfect-jump counter's place in its frame on the screen as loaded.
    i32 m_iPerfectJumpX = 0;
    i32 m_iPerfectJumpY = 0;
    qSTkHudTutorialSlot m_aTutorialSlots[kTutorialSlotCount];
    std::vector<qCUIWindow*> m_vpDelayedAnimWindows;
    std::vector<qCTString<>> m_vDelayedAnimNames;
    std::vector<f32> m_vDelayedAnimTimes;
    // Quest-hint markers, in the order added.
    std::vector<qSTkHudQuestHint> m_vQuestHints;
    // Quest panel.
    qSTkHudMessage m_oCurrentMessage;
    std::vector<qSTkHudMessage> m_vMessageQueue;
    f32 m_fMessageTime = 0.0f;
    f32 m_fMessageHideDelay = 0.0f;
    f32 m_fPanelLinger = 0.0f;
    f32 m_fRecallTime = 0.0f;
    f32 m_fIndicatorDelay = 0.0f;
    bool m_bPanelSuspended = false;
    qCColor m_cObjectiveBgColour;
    qCColor m_cQuestTitleBgColour;
    qCTString<> m_sLastSpeaker;
    qCTString<> m_sPlayerIconKey;
    // Death screen.
    bool m_bDeathTextsReady = false;
    qCTVector<u32> m_vGameOverTexts;
    u32 m_uGameOverText = 0;
    qCTString<> m_sGameOverTextId;
    bool m_bDeathFrameShown = false;
    bool m_bIrisStart = true;
    f32 m_fIrisEndScale = 1.08f;
    f32 m_fIrisStartTime = 0.0f;
    i32 m_iIrisWidth = 2700;
    i32 m_iIrisHeight = 2700;
    int m_iTutorial = -1;
    int m_iJumpChain = -1;
    bool m_bGameOverShown = false;
    bool m_bBlack = false;
    float m_fFadeSeconds = 0.0f;
    qCTkScreenFade m_oScreenFade;
    qCTkTextDrawRectModifier m_oTextModifier;
    qCTkTextPostDrawer m_oTextPostDrawer;
    std::map<std::string, SWindow> m_mWindows;
};
