// The base controller of every steered character and the player's character controller: the
// pieces its post-update runs (camera-proximity fade, move direction, abilities lock, threat level,
// scene values), the state-change listeners that publish the sprint momentum and the top-body
// speed factor, the hit-point feed of the HUD, and the death and respawn requests.
#pragma once

#include "cameras/CameraInterface.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntitySettings.h"
#include "game_objects/DummyGo.h"
#include "entity/Spawner.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"
#include "meta/GoPtr.h"

class qCTkCameraTpsGo;
class qCCamera;
class qCEntityCpntEnhancedState;
class qCEntityCpntEnhancedStateMachine;
class qCEntityCpntHitPoint;
class qCTkEntityCpntAggroTarget;
class qCTkEntityCpntCharacterPhysic;
class qCTkEntityCpntLadybugController;
class qCTkEntityCpntMistralPerdable;
class qCTkInGameSettingsGo;
class qCTkInputSceneContext;
class qCTkWorldStateSceneContext;
class qCTkProgressionSceneContext;
class qCTkEntityCpntVacuum;
class qCTkEntityCpntEnhancedStateSpray;
class qIEntityGpnTraverserCpnt;
struct qCInputPadTriggerVibrationState;
class qIInputServices;
class qIGameScene;

class qCTkEntityCpntBaseControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntBaseControllerSettings, 0x132F636Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;
    // Character types 0 to 19 ("Tik Normal" is 14).
    static constexpr u32 kCharacterTypeCount = 20;

    qCTkEntityCpntBaseControllerSettings();
    // The fields of the stored version; a character type above 19 fails the read.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // The label of a character type; "" outside 0 to 19.
    static const char* GetCharacterTypeLabel(u32 type);

    u32 m_eCharacterType = 14;
    qCEntityCpntValuePicker m_oContaminatedValuePicker{this, qCEntityValueUnion(false), true};
    qCEntityCpntPicker m_oLinkedCpntPicker{this};
    f32 m_fCameraHideDistance = 1.8f;
    f32 m_fCameraFadeTime = 0.5f;
    f32 m_fCameraFadeDistance = 2.0f;
};

class qCTkEntityCpntBaseController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntBaseController, 0x132F635Fu)

public:
    static constexpr u32 kBaseVec3AValueId = 0x1599CCAAu;
    static constexpr u32 kBaseVec3BValueId = 0x1588F24Au;
    static constexpr u32 kBaseVec3CValueId = 0x15728212u;
    // The animator's visibility value that the fade publishes.
    static constexpr u32 kVisibilityValueId = 0x15514469u;

    static constexpr i32 kPostUpdatePriority = 93;

    qCTkEntityCpntBaseController() = default;
    // The copy has no visual, links or spawned entities.
    qCTkEntityCpntBaseController(const qCTkEntityCpntBaseController& other) : qIEntityCpnt(other) {}

    // The visual's spawner joins the entity scene context; the value link and the linked
    // component are bound.
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    // Spawns the visual and joins the post-update phase.
    void OnActivate() override;
    void OnDeactivate() override;
    // Spawns a missing visual, then fades the character while the camera is close.
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // With the settings' debug drawing on: the character type's label 2 m above the entity.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    // Queries a steered character answers; the base answers as a character with no health,
    // motion or lock of its own.
    virtual bool IsHealthLow() const { return false; }
    // A further query kept for the subclasses; none answers it yet.
    virtual bool IsFurtherQuery() const { return false; }
    virtual qCQuaternion GetVisualRotation() const { return qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f); }
    virtual bool IsPlayer() const { return false; }
    virtual qCVec3 GetVelocity() const { return qCVec3(0.0f, 0.0f, 0.0f); }
    virtual bool IsMistralMoving() const { return false; }
    virtual bool IsTurning() const { return false; }
    virtual bool IsDirectionLocked() const { return false; }

    // The in-game settings' visual of the character type; null without them.
    virtual qCEntitySettings* GetVisualSettings() const;
    virtual u32 GetCharacterType() const;
    // The visual entity beside the controller's: spawned from the visual settings at the
    // controller entity's place, its character animator bound to the controller.
    // Virtual so that a subclass can choose its own way of spawning and dropping the visual.
    virtual void SpawnVisual();
    virtual void DespawnVisual();
    void RespawnVisual();
    // Forgets a visual that someone else despawned.
    virtual void OnVisualDestroyed(qCEntity* entity);
    void _OnInGameSettingsExit(qCTkInGameSettingsGo* settings);
    qCEntity* GetVisualEntity() const { return m_pVisualEntity; }
    // Stores the flag and switches the linked component with it.
    virtual void SetLinkedCpntActive(bool active);
    bool IsLinkedCpntActive() const { return m_bLinkedCpntActive; }
    const qCEntityCpntValuePickerRt& GetContaminatedLink() const { return m_oContaminatedLink; }

    virtual qCEntityCpntEnhancedStateMachine* GetMainStateMachine() const { return nullptr; }
    virtual qCEntityCpntEnhancedStateMachine* GetSecondStateMachine() const { return nullptr; }
    virtual qIEntityCpnt* GetAbilitiesManager() const { return nullptr; }

    // The character animator of the body entity, which receives the visibility.
    void BindAnimator(qIEntityCpnt* animator) { m_pAnimator = animator; }
    qIEntityCpnt* GetAnimator() const { return m_pAnimator; }

    // Fades the character while the camera at cameraPosition is close, and publishes the
    // visibility on the animator.
    void _UpdateCameraProximityFade(f32 dt, const qCVec3& cameraPosition);
    // The next fade amount: falls outside the outer distance, grows between the two, full inside
    // the inner one; always within 0 to fadeTime.
    static f32 NextCameraFade(f32 fade, f32 dt, const qCVec3& position, const qCVec3& camera, f32 inner, f32 outer,
                              f32 fadeTime);
    f32 GetCameraFade() const { return m_fCameraFade; }

    void PublishBaseVec3A(const qCVec3& v);
    void PublishBaseVec3B(const qCVec3& v);
    void PublishBaseVec3C(const qCVec3& v);

protected:
    const qCTkEntityCpntBaseControllerSettings* GetBaseSettings() const
    {
        return static_cast<const qCTkEntityCpntBaseControllerSettings*>(m_pSettings);
    }

    // The game camera of the scene's camera context.
    const qCCamera* FindCamera() const;
    // The camera the player looks through: the game's free camera while it is selected for the
    // first view, else the game camera.
    const qCCamera* FindActiveCamera() const;
    qCTkInGameSettingsGo* FindInGameSettings() const;

    f32 m_fCameraFade = 0.0f;
    qIEntityCpnt* m_pAnimator = nullptr;
    qCEntityValueListeners m_avBaseVec3Listeners[3];
    qCEntity* m_pVisualEntity = nullptr;
    qCSpawner m_oVisualSpawner;
    bool m_bSpawnerRegistered = false;
    qCTkInGameSettingsGo* m_pVisualSource = nullptr;
    qCEntityCpntValuePickerRt m_oContaminatedLink;
    bool m_bLinkedCpntActive = false;
    qIEntityCpnt* m_pLinkedCpnt = nullptr;
};

class qCTkEntityCpntCharacterControllerSettings : public qCTkEntityCpntBaseControllerSettings
{
    Q_META_CLASS(qCTkEntityCpntCharacterControllerSettings, 0x132F635Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 39;

    qCTkEntityCpntCharacterControllerSettings();
    // The base part, then every field from the stored version that brought it; legacy fields of
    // old data are read and dropped or moved into the base part.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Files from before the base controller settings existed go straight from this class to the
    // settings base: the base part is read as its version 1.0, which holds no fields.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // A pad trigger's effect: kind word, mode byte and eight parameters, and two flags of which
    // the second enables it.
    struct qSPadTriggerEffect
    {
        u16 m_uKind = 6;
        u8 m_auEffect[9] = {0x00, 0x04, 0x06, 0x03, 0x05, 0x06, 0x05, 0x06, 0x80};
        bool m_bFlag = false;
        bool m_bEnabled = false;
        bool Serialize(qISerializer& s);
    };
    static constexpr u32 kStoredTriggerEffects = 6;

    qCEntityCpntPicker m_oMainStateMachinePicker;
    qCEntityCpntPicker m_oSecondStateMachinePicker;
    qCEntityCpntPicker m_oAbilitiesManagerPicker{this};
    qCTGoPtr<qCDummyGo> m_oDummyGo{this, 3};
    f32 m_fAuxValue = 0.1f;
    qCVec2 m_v2AuxRange{0.0f, 1.0f};
    qCEntityCpntPicker m_oCharacterPhysicPicker{this};
    qCTGoPtr<qCCameraStagingGO> m_oCameraStagingGo{this, 3};
    qCEntityCpntPicker m_oHittablePicker{this};
    qCEntityCpntPicker m_oDebugCpntPickerA{this};
    qCEntityCpntPicker m_oHitPointPicker{this};
    qCEntityCpntValuePicker m_oValuePicker2{this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true};
    qCTGoPtr<qCEntitySettingsGo> m_oCompanionSettingsGo{this, 3};
    f32 m_fLowHealthRatio = 0.35f;
    qCEntityCpntPicker m_oAggroTargetPicker{this};
    qCEntityCpntPicker m_oTargetTraverserPicker{this};
    qCEntityCpntPicker m_oTargetFoundCpntPicker{this};
    qCEntityCpntPicker m_oDebugCpntPickerB{this};
    qCEntityCpntPicker m_oCollisionExtractionPicker{this};
    qCEntityCpntPicker m_oHealFeedbackPicker{this};
    f32 m_fLeanFactor = 1.0f;
    qCEntityCpntPicker m_oMistralPicker{this};
    qCEntityCpntPicker m_oCollectFeedbackPicker{this};
    f32 m_fAuxAngle = 0.2617994f;
    qCEntityCpntPicker m_oExtraCpntPickerA{this};
    qCEntityCpntPicker m_oExtraCpntPickerB{this};
    f32 m_fAuxTime = 3.0f;
    qCEntityCpntPicker m_oSwitchOnCpntPicker{this};
    qCEntityCpntPicker m_oSwitchOffCpntPicker{this};
    // The seventh (no effect) is never stored.
    qSPadTriggerEffect m_aoTriggerEffects[kStoredTriggerEffects + 1];
    // Not stored: the movement direction's hysteresis angle and the walk's speed factor.
    f32 m_fMoveTurnThreshold = 0.3926991f;
    f32 m_fWalkSpeedFactor = 0.5f;
    u32 m_uCombatThresholdA = 5;
    u32 m_uCombatThresholdB = 1;
    u32 m_uCombatThresholdC = 1;
    // The steep-slope slide.
    f32 m_fSlideKeepTime = 0.1f;
    f32 m_fSlopeGraceTime = 0.1f;
    f32 m_fMaxSlideSpeed = 5.0f;
    u32 m_uRescueEscapeCount = 5;
    f32 m_fStuckRadius = 0.5f;
    f32 m_fStuckTime = 3.0f;
    u32 m_uStuckJumpCount = 10;
    f32 m_fStuckJumpHeight = 0.5f;
    f32 m_fStuckJumpDistance = 0.5f;
};

class qCTkEntityCpntCharacterController : public qCTkEntityCpntBaseController
{
    Q_META_CLASS(qCTkEntityCpntCharacterController, 0x132F635Du)

public:
    static constexpr u32 kSpeedValueId = 0x132F6447u;
    static constexpr u32 kHorizontalSpeedValueId = 0x132F6448u;
    static constexpr u32 kMoveDirectionValueId = 0x132F6449u;
    static constexpr u32 kTopSpeedFactorValueId = 0x13C1FE85u;
    static constexpr u32 kSprintMomentumValueId = 0x13CC912Bu;
    static constexpr u32 kDeathRequestValueId = 0x1403AAF7u;
    static constexpr u32 kToolGaugeOpacityValueId = 0x14756B79u;
    static constexpr u32 kCameraDistanceScaleValueId = 0x152245F8u;
    static constexpr u32 kSecondItemGaugeValueId = 0x157FB54Au;
    // Bool true when a dead zone puts the player back at once.
    static constexpr u32 kInstantRecoveryValueId = 0x1247A1E0u;
    // Values of the controller that later pieces publish.
    static constexpr u32 kOtherValueIds[5] = {0x144ED0E0u, 0x144ED0E5u, 0x146BF4E1u, 0x14A7177Eu, 0x14A71789u};
    // World-state counter the threat level raises.
    static constexpr u32 kThreatCounter = 3;
    // Input action "Player Toggle Walk" and the keyboard-and-mouse device.
    static constexpr u32 kToggleWalkAction = 10;
    // Input action "Player Lock Direction".
    static constexpr u32 kLockDirectionAction = 9;
    static constexpr i32 kKeyboardDevice = 4;

    qCTkEntityCpntCharacterController() = default;
    qCTkEntityCpntCharacterController(const qCTkEntityCpntCharacterController& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // The base drawing, then the companion's components.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // Below the settings' share of the maximum hit points (a maximum of none counts as share 0).
    bool IsHealthLow() const override;
    qCQuaternion GetVisualRotation() const override { return m_qVisualRotation; }
    virtual void SetVisualRotation(const qCQuaternion& rotation)
    {
        m_qVisualRotation = rotation;
        m_bVisualRotationSet = true;
    }
    // The roll of the visual into a turn: speed x yaw turn x factor / (dt x 100), within a
    // quarter of a half turn either way; none for a frame of no time.
    static f32 LeanAngle(f32 speed, f32 yawDelta, f32 leanFactor, f32 dt);
    // Leans the visual while moving or sprinting, and straightens it otherwise, unless a state
    // (the glide's bank) set the visual rotation itself since the last frame.
    void _UpdateVisualLean(f32 dt);
    bool IsPlayer() const override { return true; }
    // The look of the progression's current character: the in-game settings' visual of the costume
    // it wears, else (costume 0, or a costume the settings do not fill) its own visual; without a
    // progression, the base's visual of the settings' character type.
    qCEntitySettings* GetVisualSettings() const override;
    // Re-applies the current character's costume: the visual is spawned again when the look the
    // costume picks is not the one it wears. Nothing without a progression (no current character).
    void RefreshCharacterCostume();
    // The scene's player, when it has one, refreshes its costume.
    static void RefreshPlayerCostume(qIGameScene* scene);
    // The character and costume of the last refresh; -1 for none yet.
    i32 GetCostumeCharacter() const { return m_iCostumeCharacter; }
    i32 GetCostume() const { return m_iCostume; }
    // The linked wind-push component is pushing the player; false without one.
    bool IsMistralMoving() const override;
    // Heals the hit points by amount (origin: where the heal came from, unused) and activates the
    // heal feedback; nothing without hit points.
    void Heal(f32 amount, const qCVec3* origin = nullptr);
    // An activation request for extra component A; nothing when it is not linked.
    void RequestExtraCpntA();
    // The world state's camera flag (flag 6, extra distance); false without a world state.
    bool GetWorldStateCameraFlag() const;
    // The physic's averaged velocity while it is active.
    qCVec3 GetVelocity() const override;
    bool IsDirectionLocked() const override { return m_bDirectionLocked; }
    // Locks on the frame the lock action is first held, publishing the forward axis it keeps;
    // unlocks on the first frame it is not.
    void _UpdateDirectionLock(bool held);
    // The entity's forward axis under a rotation: its local z.
    static qCVec3 ForwardAxis(const qCQuaternion& q);

    qCEntityCpntEnhancedStateMachine* GetMainStateMachine() const override { return m_pMainStateMachine; }
    qCEntityCpntEnhancedStateMachine* GetSecondStateMachine() const override { return m_pTopStateMachine; }
    qIEntityCpnt* GetAbilitiesManager() const override { return m_pAbilitiesManager; }
    qCTkEntityCpntCharacterPhysic* GetPhysic() const { return m_pPhysic; }
    qCEntityCpntHitPoint* GetHitPoints() const { return m_pHitPoints; }
    qIEntityCpnt* GetHittable() const { return m_pHittable; }
    // The runtime side of the settings' second value picker.
    const qCEntityCpntValuePickerRt& GetSecondValueLink() const { return m_oSecondValueLink; }
    // The collision-volume extraction and the aggro target picked when the links resolved; null
    // without one.
    qIEntityCpnt* GetCollisionExtraction() const { return m_pCollisionExtraction; }
    const qCTkEntityCpntAggroTarget* GetAggroTarget() const { return m_pAggroTarget; }
    // The extraction's post-update, when it is active: the animation's sub-steps call it so that
    // root motion never pushes the character into what it touches.
    void _ForwardExtractionPostUpdate(const qSTime& time);

    // The threat level from the aggro target's three engaged-enemy counts: the world state's
    // counter rises or falls by one on a change only.
    void _UpdateThreatLevel(const u32 counts[3]);
    // Gives back the fight request the threat holds, if it does.
    void _ReleaseThreat();
    void _PublishSceneValues(f32 toolGaugeOpacity, bool secondItemUnlocked);
    void _PublishMoveDirection();
    void _OnHitPointsChanged(qCEntityCpntHitPoint* hitPoints);
    void _OnMainStateChanging(qCEntityCpntEnhancedState* oldState, qCEntityCpntEnhancedState* newState);
    // The scene's camera in use when it is the game's third-person camera, else null.
    qCTkCameraTpsGo* FindThirdPersonCamera() const;
    // The camera step: the dummy follows the player, and the third-person camera learns the
    // player's height and ground each frame (and its body state on each change).
    void UpdateCameraTarget(const qCEntityCpntEnhancedState* oldState, const qCEntityCpntEnhancedState* newState,
                            bool stateChanged);
    // Once a frame: the dummy, then the third-person camera's frame input.
    void _UpdateCameraFeed();
    // The support's move from the follow linker, handed to the third-person camera.
    void _OnFollowLinkerVector(const qCEntityValueUnionArg& value);
    void _OnTopStateChanging(qCEntityCpntEnhancedState* oldState, qCEntityCpntEnhancedState* newState);

    // The physic sweeps its body along a move made from outside it.
    void _OnEntityMoved(const qCVec3& oldPosition, qCVec3& newPosition);
    // The spawned companion and its controller, forgotten when its entity leaves.
    void SetCompanion(qCEntity* entity, qCTkEntityCpntLadybugController* companion);
    void _OnCompanionDestroyed(qCEntity* entity);
    // Sends the companion away unless it is already leaving.
    void DismissCompanion();
    // The second player's companion from the settings' companion entity, beside the player (its
    // local x axis and a metre up) with its rotation; nothing without those settings or when a
    // companion exists.
    void SpawnCompanion();
    // The companion forgotten, then everything the companion spawner holds despawned.
    void DespawnCompanion();
    // The input context's second player joining (true) or leaving (false).
    void _OnPlayer2Changed(bool joined);
    qCTkEntityCpntLadybugController* GetCompanion() const { return m_pCompanion; }
    qCEntity* GetCompanionEntity() const { return m_pCompanionEntity; }
    void RequestDeath();
    // The respawn: hit points by the scene's difficulty, the reset value cleared, and the body
    // machine forced into the state named "Default State" when there is one.
    void ResetToDefaultState();
    // A level change ends what the player is doing: the body goes back to its "Default State"
    // (when it has one and is elsewhere); the hit points stay as they are.
    void StopCurrentAction();
    qCEntityCpntEnhancedState* FindDefaultState() const;
    // Hit points after a respawn: the maximum on difficulty 0, else three quarters (1) or half (2
    // and above) of it rounded up, and the maximum again when that leaves none.
    static f32 RespawnHitPoints(f32 maxHitPoints, u32 difficulty);
    qCDummyGo* GetDummy() const { return m_pDummy; }
    qCCameraStagingGO* GetCameraStaging() const { return m_pCameraStaging; }
    // The respawn with fade, and the vacuum emptied.
    void RequestRespawn();
    f32 ExtendAbilitiesLock(f32 seconds);
    bool IsGrounded() const;
    // Standing on walkable ground this frame; false without a physic.
    bool IsOnWalkableGround() const;
    bool IsOnWalkableGroundNowOrBefore() const;
    f32 GetGroundHeight() const;
    bool IsUsingDoor() const;
    bool IsDead() const;
    bool IsJumpPerfect() const;
    void EndSplashJump();
    void SetTimedFlag(bool on);

    // 1 at distance 0, else 8 / d + 0.2 beyond 6 m and 8 / d + 0.183 within, kept in 0.7 to 2.5.
    static f32 CameraDistanceScale(f32 distance);
    // What the tools show on the pad's triggers: the descriptor indices for the left and right slot.
    struct qSTriggerInputs
    {
        bool m_bVacuumLoaded = false;
        bool m_bVacuumUnlocked = false;
        bool m_bVacuumActive = false;
        u32 m_uVacuumCount = 0;
        bool m_bSprayActive = false;
        i32 m_iSprayPhase = 0;
    };
    static void ChooseTriggerEffects(const qSTriggerInputs& in, u32& left, u32& right);
    // Kind word, effect bytes and the enabled flag into both flags of the slot.
    static void ApplyTriggerEffect(const qCTkEntityCpntCharacterControllerSettings::qSPadTriggerEffect& effect,
                                   qCInputPadTriggerVibrationState& slot);
    void _UpdateTriggerEffects();
    void _UpdateTargetSearch();
    bool IsTargetFound() const { return m_bTargetFound; }
    const qCVec3& GetTargetPosition() const { return m_v3TargetPosition; }
    // Whether a target traverser is linked, so the search runs at all.
    bool HasTargetSearch() const { return m_pTargetTraverser != nullptr; }
    void _UpdateCollectFeedback();
    // The gated scene value follows the scene value while flight is usable: acquired, with
    // abilities neither disabled nor locked.
    static bool IsSceneValueGateOpen(const qCTkProgressionSceneContext* progression);
    // The body states in which a held eye may stay in the vacuum.
    static bool KeepsHeldEye(const qCEntityCpntEnhancedState* state);
    void ReleaseHeldOcumawEye();
    u32 GetEyeReleaseRequests() const { return m_uEyeReleaseRequests; }
    bool IsResetPending() const { return m_bResetPending; }
    qCTkEntityCpntVacuum* GetVacuum() const { return m_pVacuum; }
    qCTkEntityCpntEnhancedStateSpray* GetSprayState() const { return m_pSprayState; }
    // The spraying mark; the spray state's leaving clears it through NotifySprayEnd.
    void SetSprayingMark(bool marked) { m_bSprayingMark = marked; }
    bool IsMarkedSpraying() const { return m_bSprayingMark; }
    void NotifySprayEnd() { m_bSprayingMark = false; }

    // Developer cheats, run only while the engine allows them (read when the links resolve).
    enum ECheat : u32
    {
        Cheat_GodMode,
        Cheat_DeveloperCpnts,
        Cheat_Respawn,
        Cheat_FullHealth,
        Cheat_LoseHealth,
        Cheat_ToggleHud,
        Cheat_ToggleMegaHeal,
        Cheat_UnlockAbilities,
        Cheat_UnlockUpgrades,
        Cheat_InfiniteFlight,
        Cheat_Count
    };
    // The modifier key, the two pad buttons held together, and each cheat's key and pad button.
    static constexpr u32 kCheatModifierKey = 81; // Backspace
    static constexpr u32 kCheatPadButtons[2] = {8, 9};
    static constexpr u32 kNoCheatButton = ~0u;
    struct qSCheatKey
    {
        u32 m_uKey;
        u32 m_uPadButton;
    };
    static const qSCheatKey kCheatKeys[Cheat_Count];
    // A bit per cheat fired this frame: its key pressed while the modifier is held, or its pad
    // button pressed while both cheat buttons are held (the first pad).
    static u32 FiredCheats(const qIInputServices& input);
    void RunCheat(u32 cheat);
    // The cheats read from the input context's actions: "Save Position" toggles the infinite
    // collectibles, "Reset Achievement" resets them once the achievement service accepts, and in a
    // scene of mode 1 "Player 2 Join" lets the second player go when a companion exists, else
    // joins one.
    void RunActionCheats(bool savePosition, bool resetAchievements, bool player2Join = false);
    // Writes one ability flag of the progression and publishes it as its global value ("<name>
    // Enabled", 0x14D1848F + ability); with grants, unlocking also opens what the ability brings
    // (Spray: upgrades 7, 8, 13 and 16 for sale, colour 0 unlocked and chosen).
    static void WriteAbility(qCTkProgressionSceneContext& progression, u32 ability, bool unlocked, bool grants);
    // The infinite-flight cheat's colour step: the next of the five spray colours (after the last,
    // the first) unlocked, chosen, written into the current save slot's record and published.
    static void CycleSprayColour(qCTkProgressionSceneContext& progression);
    // The scene's mode value (what it was made with) is 1: the developer start of the spray and
    // the cheat join of a second player.
    static bool IsModeOneScene(const qIGameScene* scene);
    static constexpr u32 kAbilityValueId = 0x14D1848Fu;
    static constexpr u32 kPlayer2JoinAction = 12;
    // The two unlock-all toggles: the village districts and the spray colours.
    bool AreDistrictsUnlocked() const { return m_bDistrictsUnlocked; }
    bool AreSprayColoursUnlocked() const { return m_bSprayColoursUnlocked; }
    // Where the entity was activated, recorded only while cheats are allowed.
    const qCVec3& GetStartPosition() const { return m_v3StartPosition; }
    void _UpdateCheats();
    static bool EngineCheatsAllowed();
    void SetCheatsAllowed(bool allowed) { m_bCheatsAllowed = allowed; }
    bool AreCheatsAllowed() const { return m_bCheatsAllowed; }
    bool IsGodMode() const { return m_bGodMode; }
    bool AreAbilitiesUnlocked() const { return m_bAbilitiesUnlocked; }
    bool AreUpgradesUnlocked() const { return m_bUpgradesUnlocked; }
    // Read by the fly state: endless glides, without drain or sinking.
    bool IsInfiniteFlight() const { return m_bCheatsAllowed && m_bInfiniteFlight; }
    bool HasInfiniteCollectibles() const { return m_bCheatsAllowed && m_bInfiniteCollectibles; }
    // The stick turned into a ground-plane move along the camera (dead zone 0.1); zero inside it.
    static qCVec3 CameraRelativeMove(const qCVec2& stick, const qCCamera& camera);
    // A broken stick or camera must not carry the character away: a move that is not finite is
    // none, logged the first time (logged keeps that).
    static qCVec3 FiniteMoveOrZero(const qCVec3& move, bool& logged);

    // The world state that the threat level counts in (the scene's, when it has one).
    void SetWorldState(qCTkWorldStateSceneContext* worldState) { m_pWorldState = worldState; }
    bool IsThreatened() const { return m_bThreatened; }
    bool IsSprintCarry() const { return m_bSprintCarry; }
    bool HasMoveInput() const { return m_bMoveInput; }
    void SetMoveInput(bool on) { m_bMoveInput = on; }
    // The movement a state asks for this frame; the movement step reads it and clears it.
    const qCVec3& GetMovementRequest() const { return m_v3MovementRequest; }
    void SetMovementRequest(const qCVec3& request) { m_v3MovementRequest = request; }
    // Whether the stick points back against the movement (with the step's hysteresis).
    bool IsReverseMovement() const { return m_bReverseMovement; }
    // The yaw of the last movement, kNoMovementAngle when there is none.
    f32 GetLastMovementAngle() const { return m_fLastMovementAngle; }
    static constexpr f32 kNoMovementAngle = -3.4028235e38f;
    // The direction hysteresis of the movement step. The reference is the request's yaw when it
    // asks for a movement, else the last movement angle; a move turned from it by more than a
    // quarter turn plus threshold sets reverse, one turned by less than a quarter turn minus
    // threshold clears it, in between reverse stays. No move forgets the angle and clears reverse.
    static void StepMoveHysteresis(const qCVec3& move, const qCVec3& request, f32 threshold, bool& reverse,
                                   f32& lastAngle);
    f32 GetAbilitiesLockTime() const { return m_fAbilitiesLockTime; }
    f32 GetJumpHeightAllowance() const { return m_fJumpHeightAllowance; }
    i32 GetHudHeartCount() const { return m_iHudHearts; }
    i32 GetHudLife() const { return m_iHudLife; }
    bool GetTimedFlag() const { return m_bTimedFlag; }
    // The developer cheat toggle: while the engine's cheats are on it spares the player a capture.
    bool GetCheatToggle() const { return m_bCheatToggle; }
    void SetCheatToggle(bool on) { m_bCheatToggle = on; }
    f32 GetTimedFlagTime() const { return m_fTimedFlagTime; }
    // The steep-slope slide: starts after a delay on ground too steep to walk, accelerates down
    // the slope up to a limit, carries its downward speed into the fall, and asks for a respawn
    // once a stuck slide has outlasted the player's escape jumps.
    void _UpdateSteepSlopeSlide(const qSTime& time);
    void SetSlideSpeed(f32 speed);
    // Asks the HUD to put the character back at its last safe position behind a fade.
    void RequestRespawnWithFade();

    // The base's switch, then (off the ground) the switch-on or switch-off component.
    void SetLinkedCpntActive(bool active) override;
    // Water: the in-water flag drives the linked component; a dead zone's water tells the entry,
    // the surface under the character and the exit on the base's three position values.
    void SetInWater(bool inWater);
    bool IsInWater() const { return m_bInWater; }
    void FireEnteredWater(const qCVec3& position) { PublishBaseVec3A(position); }
    void FireWaterSurface(const qCVec3& position) { PublishBaseVec3B(position); }
    void FireLeftWater(const qCVec3& position) { PublishBaseVec3C(position); }
    void FireInstantRecovery();
    // The game scene's respawn fade (a fade, then the player put back; nothing outside a game
    // scene) and the vacuum lets go of what it holds.
    void StartDeadZoneRespawn();
    void ReleaseVacuumHeld();
    u32 GetDeadZoneRespawnRequests() const { return m_uDeadZoneRespawnRequests; }
    // Where the character last stood on walkable ground (where it was activated until then): the
    // fall recovery's place when the scene keeps no respawn point.
    const qCVec3& GetLastSafePosition() const { return m_v3LastSafePosition; }
    // The dummy follows the player's position and rotation (the camera step does it each frame; a
    // teleport does it at once, before the camera is placed behind the dummy).
    void MoveDummy();
    // Written by a climbing plant while the player is near its line.
    void SetIvyDirection(const qCVec3& direction) { m_v3IvyDirection = direction; }
    const qCVec3& GetIvyDirection() const { return m_v3IvyDirection; }
    u32 GetRespawnFadeRequests() const { return m_uRespawnFadeRequests; }
    // A reaction asked of the player (a cleared corruption zone): the request flag and, when set,
    // the scene time it was asked at.
    void RequestReaction(bool on);
    bool IsReactionRequested() const { return m_bReactionRequested; }
    f32 GetReactionRequestTime() const { return m_fReactionRequestTime; }
    qCDelegateList<void()>& GetRespawnFadeListeners() { return m_oRespawnFadeListeners; }

    bool m_bReactionRequested = false;
    f32 m_fReactionRequestTime = -1.0f;
    // Scene time of the last frame on walkable ground; the lowest float until then.
    f32 m_fLastWalkableGroundTime = -3.4028235e38f;
    // Set while the airborne sequence since the last jump is a plain jump followed by a fall.
    bool m_bJumpFall = false;
    bool m_bCombo = false;

    bool m_bSliding = false;
    bool m_bOnSteepSlope = false;
    qCVec3 m_v3SlideDirection{0.0f, 0.0f, 0.0f};
    f32 m_fSlideSpeed = 0.0f;
    f32 m_fSlideStartTimer = 0.0f;
    f32 m_fSlideKeepTimer = 0.0f;
    bool m_bSlideStuck = false;
    bool m_bSlideStuckEnded = false;
    u32 m_uSlideEscapeCount = 0;
    qCVec3 m_v3StuckAnchor{0.0f, 0.0f, 0.0f};
    f32 m_fStuckAnchorTime = 0.0f;
    f32 m_fLastSlideStartTime = 0.0f;
    qCVec3 m_v3LastSlideStartPosition{0.0f, 0.0f, 0.0f};
    u32 m_uSlideRestartCount = 0;

private:
    const qCTkEntityCpntCharacterControllerSettings* GetControllerSettings() const
    {
        return static_cast<const qCTkEntityCpntCharacterControllerSettings*>(m_pSettings);
    }
    void Publish(qCEntityValueListeners& listeners, const qCEntityValueUnion& value);
    void UpdateAbilitiesLock(f32 dt);
    void SlideRestartTest(f32 now);
    void SlideAnchorTest(f32 dt);
    void SlideStuck();
    // The follow linker of the entity whose move value this controller listens to.
    qIEntityCpnt* m_pFollowLinker = nullptr;

    qCEntityCpntEnhancedStateMachine* m_pMainStateMachine = nullptr;
    qCEntityCpntEnhancedStateMachine* m_pTopStateMachine = nullptr;
    qIEntityCpnt* m_pAbilitiesManager = nullptr;
    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    qCEntityCpntHitPoint* m_pHitPoints = nullptr;
    qCEntityCpntValuePickerRt m_oSecondValueLink;
    qCQuaternion m_qVisualRotation{0.0f, 0.0f, 0.0f, 1.0f};
    qCQuaternion m_qPreviousRotation{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_bVisualRotationSet = false;
    bool m_bDirectionLocked = false;
    qCDummyGo* m_pDummy = nullptr;
    qCCameraStagingGO* m_pCameraStaging = nullptr;
    qCTkWorldStateSceneContext* m_pWorldState = nullptr;
    qCEntity* m_pCompanionEntity = nullptr;
    qCTkEntityCpntLadybugController* m_pCompanion = nullptr;
    qCSpawner m_oCompanionSpawner;
    bool m_bCompanionSpawnerRegistered = false;
    // The input context whose second-player changes the controller follows while active.
    qCTkInputSceneContext* m_pPlayer2Input = nullptr;
    bool m_bMoveInput = false;
    // "Player Toggle Walk" held, as the last frame's update left it.
    bool m_bWalkHeld = false;
    bool m_bThreatened = false;
    bool m_bSprintCarry = false;
    bool m_bTimedFlag = false;
    bool m_bCheatToggle = false;
    bool m_bBadMoveLogged = false;
    bool m_bReverseMovement = false;
    f32 m_fLastMovementAngle = kNoMovementAngle;
    qCVec3 m_v3MovementRequest{0.0f, 0.0f, 0.0f};
    f32 m_fTimedFlagTime = 0.0f;
    f32 m_fAbilitiesLockTime = 0.0f;
    f32 m_fJumpHeightAllowance = 0.0f;
    i32 m_iHudHearts = -1;
    i32 m_iHudLife = 0;
    bool m_bHudLifeRead = false;
    u32 m_uRespawnFadeRequests = 0;
    qCDelegateList<void()> m_oRespawnFadeListeners;
    bool m_bInWater = false;
    u32 m_uDeadZoneRespawnRequests = 0;
    qCVec3 m_v3LastSafePosition{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3IvyDirection{0.0f, 0.0f, 0.0f};
    qIEntityCpnt* m_pSwitchOnCpnt = nullptr;
    qIEntityCpnt* m_pSwitchOffCpnt = nullptr;
    qCEntityValueListeners m_vInstantRecoveryListeners;
    qCEntityValueListeners m_vSpeedListeners;
    qCEntityValueListeners m_vHorizontalSpeedListeners;
    qCEntityValueListeners m_vMoveDirectionListeners;
    qCEntityValueListeners m_vTopSpeedFactorListeners;
    qCEntityValueListeners m_vSprintMomentumListeners;
    qCEntityValueListeners m_vDeathRequestListeners;
    qCEntityValueListeners m_vToolGaugeOpacityListeners;
    qCEntityValueListeners m_vCameraScaleListeners;
    qCEntityValueListeners m_vSecondItemGaugeListeners;
    qCEntityValueListeners m_avOtherListeners[5];
    qCTkEntityCpntVacuum* m_pVacuum = nullptr;
    qCTkEntityCpntEnhancedStateSpray* m_pSprayState = nullptr;
    qIEntityGpnTraverserCpnt* m_pTargetTraverser = nullptr;
    qIEntityCpnt* m_pTargetFoundCpnt = nullptr;
    qIEntityCpnt* m_pCollectFeedbackCpnt = nullptr;
    bool m_bTargetFound = false;
    qCVec3 m_v3TargetPosition{0.0f, 0.0f, 0.0f};
    bool m_bResetPending = false;
    u32 m_uEyeReleaseRequests = 0;
    bool m_bCheatsAllowed = false;
    bool m_bGodMode = false;
    bool m_bGodModeToggled = false;
    bool m_bAbilitiesUnlocked = false;
    bool m_bUpgradesUnlocked = false;
    bool m_bInfiniteFlight = false;
    bool m_bInfiniteCollectibles = false;
    bool m_bDistrictsUnlocked = false;
    bool m_bSprayColoursUnlocked = false;
    bool m_bSprayingMark = false;
    qCVec3 m_v3StartPosition{0.0f, 0.0f, 0.0f};
    qIEntityCpnt* m_pHittable = nullptr;
    qIEntityCpnt* m_pHealFeedbackCpnt = nullptr;
    qIEntityCpnt* m_apExtraCpnts[2] = {};
    qCTkEntityCpntMistralPerdable* m_pMistral = nullptr;
    qCTkEntityCpntAggroTarget* m_pAggroTarget = nullptr;
    qIEntityCpnt* m_pCollisionExtraction = nullptr;
    qIEntityCpnt* m_apDeveloperCpnts[2] = {};
    i32 m_iCostumeCharacter = -1;
    i32 m_iCostume = -1;
    // Costumes already reported as missing from the in-game settings (a bit each).
    mutable u32 m_uMissingCostumesLogged = 0;
};
