// The companion: a flying ladybug that the second player steers. Its controller keeps its flying
// height (jump, hover, sink), banks into turns, rides in the character's hand and is launched from
// it, is put back beside the character by teleport, and spends and regains the fire energy.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"

class qCEntityCpntEntitySpawner;
class qCTkHud;
class qCTkInputSceneContext;
class qCTkWorldStateSceneContext;
class qIEntityGpnTraverserCpnt;
class qCTkEntityCpntCharacterController;
class qCTkEntityCpntCharacterPhysic;

class qCTkEntityCpntLadybugControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntLadybugControllerSettings, 0x14024303u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 34;
    static constexpr u32 kStateCount = 5;

    qCTkEntityCpntLadybugControllerSettings();
    // Each field from the layout that added it; the fields later layouts dropped are read and
    // discarded; always five state pickers.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // In stored order.
    qCEntityCpntPicker m_oFireCpntPicker;
    qCEntityCpntPicker m_oAwayCpntPicker;
    f32 m_fAwayDistance = 6.0f;
    f32 m_fRecallDistance = 8.0f;
    f32 m_fRecallTime = 0.5f;
    f32 m_fAppearTime = 0.5f;
    qCTVector<qCEntityCpntPicker> m_vStateCpntPickers;
    f32 m_fGlideRiseSpeed = 6.0f;
    f32 m_fGlideFallSpeed = 3.0f;
    f32 m_fHoverHeight = 0.75f;
    f32 m_fGlideHeight = 3.5f;
    f32 m_fHeightSmoothing = 3.0f;
    f32 m_fJumpGravity = 9.0f;
    f32 m_fJumpHeight = 6.0f;
    f32 m_fTiltFactor = 1.0f;
    f32 m_fAttachedTime = 1.0f;
    // Read by the sprint state: full speed held longer keeps the companion attached.
    f32 m_fSprintAttachDelay = 0.4f;
    f32 m_fFallSpeed = 8.0f;
    f32 m_fCoyoteTime = 0.3f;
    qCEntityCpntValuePicker m_oMaxEnergyValuePicker;
    u32 m_uBeamDrain = 50;
    qCEntityCpntPicker m_oRechargeCpntPicker;
    u32 m_uRechargeRate = 50;
    qCEntityCpntPicker m_oEmoticonCpntPicker;
    qCEntityCpntPicker m_oJumpCpntPicker;
    qCEntityCpntPicker m_oGlideCpntPicker;
    bool m_bShowScreenSphere = false;
    qCVec3 m_v3ScreenSphereOffset{0.0f, 0.0f, 0.0f};
    f32 m_fScreenSphereRadius = 0.0f;
    qCEntityCpntPicker m_oSuspendCpntPicker;
    f32 m_fDashTime = 0.05f;
    f32 m_fDashSpeed = 100.0f;
    // Read by the bump state: a bump with the companion this close keeps it attached.
    f32 m_fBumpAttachRadius = 5.0f;
    qCEntityCpntPicker m_oShockWaveSpawnerPicker;
    f32 m_fShockWaveCooldown = 1.0f;
    bool m_bLeaveNeedsFreshStick = false;
    qCEntityCpntPicker m_oShockWaveEndCpntPicker;
    f32 m_fRegenCap = 30.0f;
    f32 m_fRegenRate = 1.0f;
    f32 m_fBoostTime = 2.0f;
    qCEntityCpntPicker m_oBoostCpntPicker;
    qCEntityCpntPicker m_oAltShockWaveSpawnerPicker;
    f32 m_fRegenDelay = 0.5f;
    f32 m_fAttachCountdown = 0.7f;
    qCEntityCpntPicker m_oAttachCpntPicker;
    f32 m_fPlayer2MenuDelay = 1.0f;
    qCEntityCpntPicker m_oEmoticonBlockCpntPicker;
    f32 m_fPlayer2MenuDuration = 3.0f;
    f32 m_fPushTime = 0.2f;
    f32 m_fPushSpeed = 3.3f;
    qCVec3 m_v3DashDirection{0.0f, 1.0f, 0.0f};
    qCEntityCpntValuePicker m_oGaugeFactorValuePicker;
    qCEntityCpntValuePicker m_oNoGroundValuePicker;
    qCEntityCpntPicker m_oBeamTraverserPicker;

private:
    void FixStatePickers();
};

// A pointer to what a component listens to: a copy of the component listens to nothing, so
// the pointer is not copied.
template <class T>
class qCTListenedPtr
{
public:
    qCTListenedPtr() = default;
    qCTListenedPtr(const qCTListenedPtr&) {}
    qCTListenedPtr& operator=(const qCTListenedPtr&) = delete;
    qCTListenedPtr& operator=(T* pointer)
    {
        m_pPointer = pointer;
        return *this;
    }
    operator T*() const { return m_pPointer; }
    T* operator->() const { return m_pPointer; }

private:
    T* m_pPointer = nullptr;
};

class qCTkEntityCpntLadybugController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntLadybugController, 0x14024304u)

public:
    static constexpr u32 kMoveDirectionValueId = 0x14025848u;
    static constexpr u32 kEnergyRatioValueId = 0x15B815A1u;
    static constexpr u32 kEnergyNotGrowingValueId = 0x15B81781u;
    static constexpr u32 kEnergyChangeValueId = 0x15B83F7Bu;
    static constexpr u32 kHudTimeValueId = 0x15B854EAu;
    static constexpr u32 kEmoticonValueId = 0x15BD59B9u;
    static constexpr u32 kBeamTargetValueId = 0x15F8AD4Cu;
    // "Player 2 Shock Wave" and "Player 2 Emoticon One" of the input context's actions (the four
    // emoticons follow in order).
    static constexpr u32 kShockWaveAction = 17;
    static constexpr u32 kFirstEmoticonAction = 18;
    static constexpr i32 kPostUpdatePriority = 1000;
    static constexpr i32 kLastUpdatePriority = 1000;
    static constexpr f32 kMaxSubStep = 1.0f / 60.0f;
    static constexpr f32 kMaxBank = 0.7853982f;

    qCTkEntityCpntLadybugController() = default;
    // A copy takes the links, pickers, listeners and motion state; it listens to no context.
    qCTkEntityCpntLadybugController(const qCTkEntityCpntLadybugController&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // State 1 at full energy, the target height at the entity's.
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;
    // On the character (state 4): placed on it after everything else has moved.
    void LastUpdate(const qSTime& time) override;
    // The probe's depth lines above the stored ground (jump and glide heights), the probe itself,
    // and with the settings' debug drawing the screen sphere.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // Teleported to the character with its rotation (the character has no attachment locator of
    // its own: its entity's transform).
    void PlaceOnCharacter();
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    void SetState(u32 state);
    // Outside the appearing state, the away component is active while the companion is farther
    // than the away distance from the character.
    void UpdateAwayFeedback();
    // The index (0 to 3) goes out and the emoticon component starts over.
    void PlayEmoticon(u32 index);
    // The first pressed emoticon key of the four, in order, plays its emoticon; none while the
    // block component is active, without an emoticon component or while no pad is connected.
    void UpdateEmoticons(const bool pressed[4]);
    // The shock wave: pressed once its cooldown is over, the spawner (the alternate one during a
    // boost) starts it; once what it spawned is gone, the cooldown runs and its end activates the
    // end component once.
    void UpdateShockWave(f32 dt, bool pressed);
    bool IsShockWaveRunning() const { return m_pShockWave != nullptr; }
    f32 GetShockWaveCooldown() const { return m_fShockWaveTimer; }
    // The second player's stick this frame, in camera space, and whether it is centred.
    void SetStick(const qCVec3& cameraSpace, bool centred);
    // Leaving the character: the stick moved (with the fresh-stick option, only when it was
    // centred the frame before), the dash along the dash direction turned by the character plus
    // the stick; or the teleport key, with no dash direction.
    bool WantsToLeave(bool teleportPressed, qCVec3& outDirection) const;
    // The state timers: 1 appears, 2 teleports beside the character, 3 leaves, 4 rides in the hand.
    void UpdateStates(const qSTime& time, bool launchPressed);
    void _UpdateHeightControl(const qSTime& time, bool jumpHeld);
    void _SmoothHeightStep(f32 dt);
    void _UpdateBank(f32 dt);
    void _DashStep(f32 dt);
    void _DriftStep(f32 dt);
    void SetDriftDirection(const qCVec3& v);
    void StartDrift();
    void _UpdateFire(const qSTime& time, bool fireHeld);
    // The fire with the beam's target: while fire is held, the first node of the beam traverser
    // goes out on the beam target value, (0, 0, 0) without one.
    void UpdateBeam(const qSTime& time, bool fireHeld);
    const qCVec3& GetBeamTarget() const { return m_v3BeamTarget; }
    // The ground below: a ray from 0.3 above the companion down to the deeper of the glide and
    // jump heights below it, ignored while the no-ground value is true.
    void ProbeGround(const qSTime& time);
    // What the probe found (hit, at height y) at total time.
    void ApplyGroundProbe(bool hit, f32 y, f32 total);
    f32 GetGroundHeight() const { return m_fGroundY; }
    bool IsGroundSeen() const { return m_bGroundFound; }
    // While the suspend component is active the companion holds its height and a push is armed;
    // when it ends the push runs. False while suspended.
    bool UpdateSuspend();
    bool IsPushing() const { return m_bDrifting; }
    bool IsGliding() const { return m_bHovering; }
    // The HUD's part: the energy values, the gauge on a change, the gauge opacity while energy is
    // left, and the player 2 indicator, shown in state 0 while the screen sphere is out of view.
    void UpdateHud();
    // Whether the screen sphere is within the game camera's view (true without a view).
    bool IsScreenSphereVisible() const;
    // Player 2's join (true) and quit (false) notices; a lost pad.
    void OnPlayer2Flag(bool joined);
    void OnPadLost(bool);
    // The emoticon's end puts the HUD's default icon back.
    void OnEmoticonEnded(qIEntityCpnt*);
    // The world state's play-state change: play state 0 (game play off) asks for the return.
    void _OnWorldLevelChanged(u32 oldState, u32 newState);
    bool IsPlayer2Used() const { return m_bPlayer2Used; }
    bool IsReturnRequested() const { return m_bReturnRequested; }
    void _PublishEnergy();
    void _TeleportBesideCharacter();
    // Launches from the hand along direction (not normalised).
    void Launch(const qCVec3& direction);
    void Dismiss();
    void RequestReturn() { m_bReturnRequested = true; }

    // Ground found below the companion this frame (the update's downward cast).
    void SetGround(bool found, f32 y, f32 time);
    void SetCharacter(qCTkEntityCpntCharacterController* character) { m_pCharacter = character; }

    u32 GetState() const { return m_uState; }
    f32 GetTargetHeight() const { return m_fTargetHeight; }
    f32 GetEnergy() const { return m_fEnergy; }
    f32 GetBank() const { return m_fBank; }
    f32 GetJumpDuration() const { return m_fJumpDuration; }
    bool IsJumping() const { return m_bJumping; }
    bool IsHovering() const { return m_bHovering; }
    bool IsDashing() const { return m_bDashing; }
    const qCVec3& GetDashDirection() const { return m_v3DashDirection; }
    const qCVec3& GetDriftDirection() const { return m_v3DriftDirection; }

    // Whether the companion should go back to the character: forced (the use-door state), kept
    // attached (the bump and sprint states), a lost pad or a return request, the teleport key, or
    // farther than the return distance.
    bool ShouldAttach(bool teleportPressed) const;
    // In state 0: the attach countdown runs once the companion should attach and ends in state 4.
    void UpdateAttach(f32 dt, bool teleportPressed);
    f32 GetAttachCountdown() const { return m_fAttachCountdown; }

    // Set by the use-door state for the passage: the companion attaches to the character.
    bool m_bForcedAttach = false;
    // Set by the bump and sprint states: the companion attaches and stays.
    bool m_bStayAttached = false;
    // Set by a dead zone the companion fell into.
    bool m_bDeadZone = false;
    // From the recharge until its boost has run out (a sprint then keeps it free).
    bool IsRecharging() const { return m_bBoost; }
    bool IsBoosting() const { return m_bBoost; }
    const qCTkEntityCpntLadybugControllerSettings* GetCompanionSettings() const { return GetLadybugSettings(); }
    // The companion of the scene's player (the scene of entity), or null.
    static qCTkEntityCpntLadybugController* FindPlayerCompanion(const qCEntity* entity);
    // The second player left (or lost its pad): the companion goes back to the character.

private:
    const qCTkEntityCpntLadybugControllerSettings* GetLadybugSettings() const
    {
        return static_cast<const qCTkEntityCpntLadybugControllerSettings*>(m_pSettings);
    }
    f32 MaxEnergy() const;
    void TeleportTo(const qCVec3& position, const qCQuaternion& rotation);
    // The scene's HUD once it runs; null otherwise.
    qCTkHud* GetHud() const;
    void ConnectListeners(bool connect);
    void StopHeightEffects();

    qCTVector<qIEntityCpnt*> m_vpStateCpnts;
    qIEntityCpnt* m_pFireCpnt = nullptr;
    qIEntityCpnt* m_pRechargeCpnt = nullptr;
    qIEntityCpnt* m_pAwayCpnt = nullptr;
    qIEntityCpnt* m_pEmoticonCpnt = nullptr;
    qIEntityCpnt* m_pEmoticonBlockCpnt = nullptr;
    qIEntityCpnt* m_pJumpCpnt = nullptr;
    qIEntityCpnt* m_pGlideCpnt = nullptr;
    qIEntityCpnt* m_pSuspendCpnt = nullptr;
    qIEntityGpnTraverserCpnt* m_pBeamTraverser = nullptr;
    qCEntityCpntValuePickerRt m_oNoGround;
    qCVec3 m_v3BeamTarget{0.0f, 0.0f, 0.0f};
    // The last probe, for the debug drawing.
    qCVec3 m_v3ProbeFrom{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3ProbeTo{0.0f, 0.0f, 0.0f};
    bool m_bPushArmed = false;
    bool m_bPlayer2Used = false;
    // The input context and emoticon component listened to.
    qCTListenedPtr<qCTkInputSceneContext> m_pListenedInput;
    qCTListenedPtr<qIEntityCpnt> m_pListenedEmoticon;
    qCTListenedPtr<qCTkWorldStateSceneContext> m_pListenedWorld;
    qIEntityCpnt* m_pBoostCpnt = nullptr;
    qIEntityCpnt* m_pAttachCpnt = nullptr;
    qCEntityCpntEntitySpawner* m_pShockWaveSpawner = nullptr;
    qCEntityCpntEntitySpawner* m_pAltShockWaveSpawner = nullptr;
    qIEntityCpnt* m_pShockWaveEndCpnt = nullptr;
    // The spawner of the running wave, until what it spawned is gone.
    qCEntityCpntEntitySpawner* m_pShockWave = nullptr;
    f32 m_fShockWaveTimer = 0.0f;
    bool m_bShockWaveEndPending = false;
    qCEntityCpntValuePickerRt m_oGaugeFactor;
    qCVec3 m_v3Stick{0.0f, 0.0f, 0.0f};
    bool m_bStickCentred = true;
    bool m_bStickWasCentred = true;
    qCEntityValueListeners m_vHudTimeListeners;
    qCEntityValueListeners m_vEmoticonListeners;
    qCEntityValueListeners m_vBeamTargetListeners;
    qCEntityCpntValuePickerRt m_oMaxEnergyValuePicker;
    qCTkEntityCpntCharacterController* m_pCharacter = nullptr;
    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    u32 m_uState = 1;
    f32 m_fStateTime = 0.0f;
    f32 m_fTargetHeight = 0.0f;
    qCQuaternion m_qPrevRotation;
    qCQuaternion m_qHandRotation;
    f32 m_fBank = 0.0f;
    f32 m_fJumpDuration = 0.0f;
    f32 m_fHoldTime = 0.0f;
    f32 m_fGroundY = 0.0f;
    bool m_bGroundFound = false;
    f32 m_fGroundTime = -1e30f;
    bool m_bJumping = false;
    bool m_bHovering = false;
    bool m_bReturnRequested = false;
    f32 m_fAttachCountdown = 0.0f;
    bool m_bAttachCounting = false;
    bool m_bDashing = false;
    f32 m_fDashTime = 0.0f;
    qCVec3 m_v3DashDirection{0.0f, 0.0f, 0.0f};
    bool m_bDrifting = false;
    f32 m_fDriftTime = 0.0f;
    qCVec3 m_v3DriftDirection{0.0f, 0.0f, 0.0f};
    f32 m_fEnergy = 100.0f;
    f32 m_fPrevEnergy = 100.0f;
    f32 m_fDrainTime = 0.0f;
    bool m_bBoost = false;
    f32 m_fBoostTime = 0.0f;
    f32 m_fRegenDelay = 0.0f;
    qCEntityValueListeners m_vMoveListeners;
    qCEntityValueListeners m_vEnergyListeners;
    qCEntityValueListeners m_vNotGrowingListeners;
    qCEntityValueListeners m_vChangeListeners;
};
