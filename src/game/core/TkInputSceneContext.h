// The game's input vocabulary: the 49 input actions of the two local players (moves, the second
// player's actions, menu navigation, cheats, cutscene skips), bound to keys and pad buttons by the
// device each player uses, two virtual sticks per player (movement and camera), the assignment of
// the keyboard and the pads to the players as devices come and go and as a player switches between
// keyboard and pad, whole groups of actions switched with the play state, button prompts and the
// game's pad vibrations. The game scene makes one; its update runs on the scene's unscaled list at
// 7010. Main thread only.
#pragma once

#include "app/Scheduler.h"
#include "game/core/TkInputActions.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"

#include <memory>
#include <vector>

class qIGame;
struct qSKeyBindingEntry;
class qCTkSettingsProfile;
class qCTkWorldStateSceneContext;
class qCTkInputSceneContext;

// What the context needs of the pad driver: the open pads in driver order (each by its slot, 0 to 3),
// whether one shows input this frame, how many pads the game wants, and the two vibration motors of
// a slot (motor 0 the right, high-frequency one; 1 the left, low-frequency one).
class qITkPadPort
{
public:
    virtual ~qITkPadPort() = default;
    virtual u32 GetOpenCount() const = 0;
    virtual i32 GetOpenSlot(u32 index) const = 0;
    virtual bool HasActivity(u32 index) const = 0;
    virtual u32 GetWantedCount() const = 0;
    virtual void SetWantedCount(u32 count) = 0;
    // Asks the driver to open pads again.
    virtual void Refresh() = 0;
    virtual void Close(u32 index) = 0;
    virtual f32 GetMotor(i32 slot, u32 motor) const = 0;
    virtual void SetMotor(i32 slot, u32 motor, f32 value) = 0;
    // Pad events (removed, added, slot) reach the context while it listens.
    virtual void Listen(qCTkInputSceneContext* context, bool on) = 0;
};

// The port over the input module's pad manager; pad events are its slot changes.
qITkPadPort& GetTkPadManagerPort();

// A pad vibration request of the game.
struct qSTkVibrationRequest
{
    f32 m_fStartTime = 0.0f;
    u32 m_uPlayer = 0;
    u8 m_uMotor = 0; // 0 right, 1 left, other both
    f32 m_fDuration = -1.0f; // -1: until stopped
    f32 m_fIntensity = 0.0f;
    // Unique within the context: holders keep it rather than the pointer, which the context
    // deletes when the request ends (or when a pause stops everything).
    u32 m_uSerial = 0;
};

class qCTkInputSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCTkInputSceneContext, 0x13BCBB50u)

public:
    // The scene's context of exactly this class (the newest); null without one.
    static qCTkInputSceneContext* Find(const qIGameScene* scene);
    static constexpr i32 kStepPriority = 7010;
    enum EDevice : i32
    {
        DevicePad0 = 0,
        DevicePad3 = 3,
        DeviceKeyboard = 4,
        DeviceAny = 5,
        DeviceNone = 6,
    };
    using Listeners = qCDelegateList<void(bool)>;

    qCTkInputSceneContext();
    ~qCTkInputSceneContext() override;

    // Sizes the actions and sticks, listens to pad events, adds the update step to the unscaled
    // list and has the driver keep one pad open.
    void Attach(qIGameScene* scene) override;
    // Unregisters and frees the actions, stops every vibration, stops listening, unlinks the step.
    void Detach(qIGameScene* scene) override;

    // The services the context reads; null ones are tolerated (keys then come from the action
    // table, play state counts as on, vibration on at full strength).
    void SetPadPort(qITkPadPort* port) { m_pPads = port; }
    void SetSettingsProfile(const qCTkSettingsProfile* profile) { m_pProfile = profile; }
    void SetWorldState(qCTkWorldStateSceneContext* worldState) { m_pWorldState = worldState; }

    void StartInputs();
    // Also clears the prompt registry.
    void StopInputs();
    // Closes the pads beyond the wanted count, gives the prompt registry its glyph sets (the pad
    // kinds', the default and the keyboard's, made once) with the default and keyboard sets
    // current, then publishes the prompts.
    void RefreshPadsAndPrompts();
    void Rebind();
    // Each action's keyboard key and pad button into the prompt registry's entry of its name.
    void PublishPrompts();
    void SetPlayerDevice(u32 player, i32 device, bool rebind);
    i32 GetPlayerDevice(bool second) const { return second ? m_iPlayer2Device : m_iPlayer1Device; }
    // 5 for the join and cheat actions, player 2's device for 13 to 21, else player 1's.
    i32 GetActionDevice(u32 index) const;
    // The open-pad index whose slot is device; -1 for devices 4 to 6 and slots not open.
    i32 GetPadForDevice(i32 device) const;
    static const char* GetActionName(u32 index) { return qSTkInputActions::Get(index).m_pName; }
    static u32 GetActionGroup(u32 index) { return qSTkInputActions::GetGroup(index); }
    static const char* GetMovementActionName(u32 index) { return qSTkInputActions::GetMovementName(index); }
    static u32 GetMovementPadButton(u32 index) { return qSTkInputActions::GetMovementPadButton(index); }

    // The pad request of a second player: the join waits for a second pad, the quit ends it.
    void Player2Join();
    void Player2Quit();
    u32 GetOpenPadCount() const { return m_pPads ? m_pPads->GetOpenCount() : 0; }
    bool IsPlayer2Joined() const { return m_bPlayer2Joined; }
    void RefreshGameplayInputs();
    void DisableAllInputsExceptCamera(bool on);
    bool IsCameraOnly() const { return m_bCameraOnly; }

    qSTkVibrationRequest* AddVibration(u32 player, u8 motor, f32 intensity, f32 duration = -1.0f);
    bool StopVibration(qSTkVibrationRequest* request);
    // The running request of that serial; null once it ended.
    qSTkVibrationRequest* FindVibration(u32 serial) const;
    bool SetVibrationIntensity(qSTkVibrationRequest* request, f32 intensity);
    bool StopVibrations(u32 player, u8 motor);
    void StopAllVibrations(bool zeroPads);
    void SetPadVibration(u32 player, u8 motor, f32 intensity, bool onlyIfStronger);
    void UpdateVibrations();
    u32 GetVibrationCount() const { return m_vpVibrations.GetCount(); }

    // The per-frame step. With the developer features on, the first view's free camera (while the
    // scene's switch allows it) leaves only the camera's inputs; no device is reassigned while a
    // modal system message is open.
    void Update(const qSTime& time);
    bool IsFreeCameraOn() const { return m_bFreeCamera; }
    static bool IsModalMessageOpen(const qIGame* game);
    void AssignDevices();
    void OnPadEvent(bool removed, bool added, i32 slot);
    void OnPlayStateChanged(u32 oldState, u32 newState);

    // Null before Attach and after Detach.
    qCInputKeyAction* GetAction(u32 index) const;
    u32 GetActionCount() const { return m_pActions ? qSTkInputActions::kCount : 0; }
    qSInputStickBinding& GetLeftStick(u32 player) { return m_aLeftSticks[player ? 1 : 0]; }
    qSInputStickBinding& GetRightStick(u32 player) { return m_aRightSticks[player ? 1 : 0]; }
    bool IsReassignmentRequested() const { return m_bReassign; }
    // The prompt registry's entry of that name, null when none was published (or no registry).
    const qSKeyBindingEntry* FindPrompt(const char* name) const;

    Listeners& GetRebindListeners() { return m_oRebindListeners; }
    Listeners& GetPlayer2Listeners() { return m_oPlayer2Listeners; }
    // Told (false) when player 2's pad is removed: the companion it steered goes back to the player.
    Listeners& GetPlayer2PadLostListeners() { return m_oPlayer2PadLostListeners; }

private:
    void BindSticks(u32 player, i32 device, bool force);
    void BindLeftStick(u32 player, i32 device, bool force);
    void BindRightStick(u32 player, i32 device, bool force);
    void ClearSticks();
    bool IsPlayEnabled() const;
    u32 GetProfileKey(u32 index) const;
    void LoseDevice(u32 player);
    void ZeroMotor(u32 player, u8 motor);
    f32 GetVibrationScale() const;
    void LogPlayerDevice(u32 player) const;

    qCTVector<qSTkVibrationRequest*> m_vpVibrations;
    u32 m_uVibrationSerial = 0;
    i32 m_iPlayer1Device = DeviceNone;
    i32 m_iPlayer2Device = DeviceNone;
    std::unique_ptr<qCInputKeyAction[]> m_pActions;
    qSInputStickBinding m_aLeftSticks[2];
    qSInputStickBinding m_aRightSticks[2];
    qCCallScheduleStep m_oUpdateStep{kStepPriority};
    Listeners m_oRebindListeners;
    Listeners m_oPlayer2Listeners;
    Listeners m_oPlayer2PadLostListeners;
    qITkPadPort* m_pPads = nullptr;
    const qCTkSettingsProfile* m_pProfile = nullptr;
    qCTkWorldStateSceneContext* m_pWorldState = nullptr;
    bool m_bReassign = false;
    bool m_bWorldStateListener = false;
    bool m_bCameraOnly = false;
    bool m_bPlayer2Joined = false;
    bool m_bFreeCamera = false;
};
