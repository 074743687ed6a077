// The character animator: plays a character's animations on five layers (body, top, face, mouth,
// flower), one animatic-node component per named entry of each layer's list, and chooses the body,
// top and flower animations from the states of the controller it is bound to.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "game_framework/InputKeys.h"
#include "kernel/color/Color.h"
#include "maths/ControlPoint.h"
#include "maths/Quaternion.h"

class qCEntityCpnt3dNode;
class qCEntityCpntEnhancedState;
class qCEntityCpntEnhancedStateMachine;
class qCTkEntityCpntAbilitiesManager;
class qCTkEntityCpntBaseController;
class qCTkEntityCpntVacuum;
class qCTkWorldStateSceneContext;
class qIEntityCpntAnimaticNode;
class qISerializer;

// The five layers' animation lists: labels by value, counts, and the values the choice rules name.
struct qSTkCharacterAnimLists
{
    enum ELayer : u32
    {
        Body = 0,
        Top = 1,
        Face = 2,
        Mouth = 3,
        Flower = 4,
        LayerCount = 5,
    };
    static constexpr u32 kNone = 0xFFFFFFFFu;

    enum EBody : u32
    {
        Fall = 0, Land = 1, Idle = 2, Jump = 3, Walk = 4, Run = 5, Fly = 6, Sprint = 7, Hurt = 9, Death = 10,
        Bump = 14, SpinBump = 15, JumpSprint = 16, FallSprint = 17, BumpLoop = 18, JumpPerfect = 21,
        IdleHolding = 24, WalkHolding = 25, TurnAround = 26, HurtNoDamage = 31, CutsceneWave = 35,
        SplashJumpStart = 37, Slide = 50, HurtDeadzone = 59,
    };
    enum ETop : u32
    {
        RifleIdle = 0, RifleSpray = 1, RifleReload = 2, TopPush = 3, TopAttract = 4, RifleBeginSpray = 9,
        TopBeginAttract = 10,
    };
    enum EFlower : u32
    {
        FlowerIdle = 0, FlowerReload = 1, FlowerUse = 2, FlowerSprint = 3, FlowerJump = 4, FlowerLanding = 5,
    };

    // 60, 14, 9, 1 for layers 0 to 3, 6 for the flower and any later layer.
    static u32 GetLayerAnimCount(u32 layer);
    // The list's type and display names ("Tiklin anim"...), and an entry's label ("" out of range).
    static const char* GetListName(u32 layer);
    static const char* GetDisplayName(u32 layer);
    static const char* GetLabel(u32 layer, u32 value);
    // A list value as a u32; a stored value past the last entry fails and leaves value unchanged.
    static bool Serialize(qISerializer& s, u32& value, u32 layer, const char* className, const char* member);
};
// The five reflected enumerations of the layers' animations; the face (0 to 8) and mouth (0)
// lists name none of their values in code.
using qSTkCharacterMainLayerAnimList = qSTkCharacterAnimLists::EBody;
using qSTkCharacterTopLayerAnimList = qSTkCharacterAnimLists::ETop;
using qSTkCharacterFaceLayerAnimList = u32;
using qSTkCharacterMouthLayerAnimList = u32;
using qSTkTiklinizerFlowerAnimList = qSTkCharacterAnimLists::EFlower;

class qCTkEntityCpntCharacterAnimatorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCharacterAnimatorSettings, 0x1365B403u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 13;
    static constexpr u32 kFaceCount = 9;

    qCTkEntityCpntCharacterAnimatorSettings();
    // The layers, locators, attach picker, gauge colours and curves, default face and waiting
    // values, each from the version that added it.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Every layer's picker list takes its list's count of animatic-node pickers.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // Layers 4 and above give the flower list.
    qCTVector<qCEntityCpntPicker>& GetLayerPickers(u32 layer);
    const qCTVector<qCEntityCpntPicker>& GetLayerPickers(u32 layer) const;
    void ResizeLayerPickers(qCTVector<qCEntityCpntPicker>& pickers, u32 count);

    qCTVector<qCEntityCpntPicker> m_avLayerPickers[qSTkCharacterAnimLists::LayerCount];
    // Bound to the abilities manager's two attach nodes.
    qCEntity3dLocatorSettings m_oAbilityLocatorA;
    qCEntity3dLocatorSettings m_oAbilityLocatorB;
    // Switched on while an abilities manager is attached.
    qCEntityCpntPicker m_oAttachCpntPicker;
    qCColor m_cGaugeFullColor{0.34f, 0.16f, 0.0f, 1.0f};
    qCColor m_cGaugeEmptyColor{1.0f, 1.0f, 0.0f, 1.0f};
    qCEntityCpntPicker m_oNodePickerA;
    qCControlPointCurve m_oGaugeCurveA;
    qCControlPointCurve m_oGaugeCurveB;
    qCControlPointCurve m_oGaugeCurveC;
    // The face shown while none is forced.
    u32 m_eDefaultFace = 0;
    qCEntityCpntValuePicker m_oWaitingEnabledPicker;
    // Bound, read by nothing.
    qCEntityCpntValuePicker m_oValuePicker8;
    qCEntityCpntValuePicker m_oWaitingMinDelayPicker;
    qCEntityCpntValuePicker m_oWaitingMaxDelayPicker;
    qCEntityCpntPicker m_oNodePickerB;
};

class qCTkEntityCpntCharacterAnimator : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCharacterAnimator, 0x1365B404u)

public:
    using Lists = qSTkCharacterAnimLists;
    static constexpr u32 kLocomotionSpeedValueId = 0x1365B401u;
    static constexpr u32 kTopAnimValueId = 0x1365B402u;
    static constexpr u32 kTopChangedValueId = 0x1365B403u;
    static constexpr u32 kGaugeColourValueId = 0x1365B404u;
    static constexpr u32 kActivationValueId = 0x144C63ABu;
    static constexpr u32 kFaceForcedValueId = 0x144C63ADu;
    static constexpr u32 kAnimFlagValueId = 0x144C63AEu;
    static constexpr u32 kHeadYawValueId = 0x1462E236u;
    static constexpr u32 kTurnYawValueId = 0x1462E237u;
    static constexpr u32 kEnergyRatioValueId = 0x14D7F3F3u;
    static constexpr u32 kGaugeCurveValueIds[3] = {0x14D97C6Au, 0x14D97E7Au, 0x14D97E7Eu};
    static constexpr u32 kVisibilityValueId = 0x15514469u;
    // The head turns at most this far either way (70 degrees).
    static constexpr f32 kMaxHeadYaw = 1.2217305f;
    static constexpr i32 kStepPriority = 999;
    static constexpr i32 kPostUpdatePriority = 94;

    qCTkEntityCpntCharacterAnimator() = default;
    qCTkEntityCpntCharacterAnimator(const qCTkEntityCpntCharacterAnimator& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Keeps the continuing body and top animations playing.
    void StepUpdate(const qSTime& time) override;
    // Follows the controller's entity.
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    void ResolveLayer(const qCTVector<qCEntityCpntPicker>& pickers, u32 layer);
    void PlayLayerAnim(u32 anim, u32 layer, bool force);
    bool IsLayerAnimPlaying(u32 anim, u32 layer, f32 dt) const;
    bool WillLayerAnimEnd(u32 anim, u32 layer, f32 dt) const;
    f32 GetLayerAnimProgress(u32 anim, u32 layer) const;
    qIEntityCpntAnimaticNode* GetLayerCpnt(u32 anim, u32 layer) const;
    u32 GetCurrentAnim(u32 layer) const { return layer < Lists::LayerCount ? m_auCurrentAnim[layer] : Lists::kNone; }

    void BindController(qCTkEntityCpntBaseController* controller);
    void UnbindController();
    void RefreshCurrentStates();

    u32 MainAnimOnEnter(const qCEntityCpntEnhancedState* state) const;
    u32 MainAnimForState(const qCEntityCpntEnhancedState* state) const;
    u32 TopAnimOnEnter(const qCEntityCpntEnhancedState* state) const;
    u32 TopAnimForState(const qCEntityCpntEnhancedState* state) const;
    u32 AnimForState(const qCEntityCpntEnhancedState* state, u32 layer) const;
    void UpdateFlowerLayer();

    void _OnMainStateChanged(qCEntityCpntEnhancedState* oldState, qCEntityCpntEnhancedState* newState);
    // The controller's entity left: the animator lets the controller go.
    void _OnControllerEntityRemoved(qCEntity* entity);
    void _OnTopStateChanged(qCEntityCpntEnhancedState* oldState, qCEntityCpntEnhancedState* newState);

    void SetAnimFlag(f32 x);
    // -1 releases the face; another index plays that face animation and keeps it.
    void SetFaceExpression(i32 index);
    // The head turns toward it; the zero vector for none.
    void SetLookAtTarget(const qCVec3& position) { m_v3LookAtTarget = position; }
    // 1 while the character talks (a dialog actor says a line), 0 when silent.
    void SetTalkWeight(f32 weight) { m_fTalkWeight = weight; }
    f32 GetTalkWeight() const { return m_fTalkWeight; }
    const qCVec3& GetLookAtTarget() const { return m_v3LookAtTarget; }
    f32 GetHeadYaw() const { return m_fHeadYaw; }
    i32 GetForcedFace() const { return m_iForcedFace; }
    f32 GetWaitingTimer() const { return m_fWaitingTimer; }
    // The waiting animation the idle rule plays next, and the delay before the one after.
    void StepWaiting(f32 dt);
    // The developer keys, F5 to F9 (the numeric pad is the second player's), while cheats are
    // allowed: F5 the animation flag, F6 to F8 the faces "Happy", "Sad" and "Angry", F9 a look-at
    // target a unit ahead; each held while the key is, released with it.
    static constexpr u32 kDeveloperKeys[5] = {qSInputKeyCode::F1 + 4, qSInputKeyCode::F1 + 5, qSInputKeyCode::F1 + 6,
                                              qSInputKeyCode::F1 + 7, qSInputKeyCode::F1 + 8};
    void StepDeveloperKeys(bool cheatsAllowed);

    void SetWorldState(qCTkWorldStateSceneContext* worldState) { m_pWorldState = worldState; }
    const qCTkWorldStateSceneContext* GetWorldState() const { return m_pWorldState; }
    // The two 3D nodes of the settings' node pickers (null when they name none).
    qCEntityCpnt3dNode* GetNodeA() const { return m_pNodeA; }
    // The world position of the first picked node (the origin without one).
    qCVec3 GetFirstNodePosition() const;
    qCEntityCpnt3dNode* GetNodeB() const { return m_pNodeB; }
    void SetHeldCount(u32 count) { m_uHeldCount = count; }
    qCTkEntityCpntBaseController* GetController() const { return m_pController; }
    bool HasSprintMomentum() const { return m_bSprintMomentum; }
    bool IsAttracting() const { return m_bAttracting; }
    u32 GetHeldCount() const { return m_uHeldCount; }

private:
    const qCTkEntityCpntCharacterAnimatorSettings* GetAnimatorSettings() const
    {
        return static_cast<const qCTkEntityCpntCharacterAnimatorSettings*>(m_pSettings);
    }
    // The bound abilities manager when it is the game's; null otherwise.
    qCTkEntityCpntAbilitiesManager* BoundAbilitiesManager() const;
    static bool IsShown(const qIEntityCpntAnimaticNode& cpnt);
    static void Restart(qIEntityCpntAnimaticNode& cpnt);
    // The main layer's choice by the body state, on the states the rules name (false for the
    // others, whose continuing animation plays).
    bool StepMainLayer(f32 dt);
    void PublishLocomotionSpeed(f32 speed);
    void DrawIdleWait();
    void UpdateHeadYaw(f32 dt);
    void FollowController();
    void PublishGauge();
    // The body and top layers' one-shot animations that ended hand over to their state's loop.
    void PlayLoopsOfEndedLayers();
    bool IsPlayingAny(std::initializer_list<u32> anims, u32 layer, f32 dt) const;
    void Enter(u32 anim, u32 layer);
    // The vacuuming, spray, reload and play-animation top states' own step rules; true when the
    // top layer's animation was chosen.
    bool StepToolTopLayer(f32 dt);
    // A play-animation state current on the layer's machine gets the component of its request.
    void HandOverPlayedAnimation(qCEntityCpntEnhancedState* state, u32 layer);

    qCTVector<qIEntityCpntAnimaticNode*> m_avpLayerCpnts[Lists::LayerCount];
    qCTkEntityCpntBaseController* m_pController = nullptr;
    qIEntityCpnt* m_pAbilitiesManager = nullptr;
    qCEntityCpntEnhancedStateMachine* m_pMainMachine = nullptr;
    qCEntityCpntEnhancedStateMachine* m_pTopMachine = nullptr;
    qCEntityValueListeners m_oMainChangedListeners;
    qCEntityValueListeners m_oTopChangedListeners;
    qCEntityValueListeners m_oTopAnimListeners;
    qCEntityValueListeners m_oVisibilityListeners;
    qCEntityCpntEnhancedState* m_pMainState = nullptr;
    qCEntityCpntEnhancedState* m_pTopState = nullptr;
    u32 m_auCurrentAnim[Lists::LayerCount] = {Lists::kNone, Lists::kNone, Lists::kNone, Lists::kNone, Lists::kNone};
    qCVec3 m_v3FollowPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qFollowRotation;
    qIEntityCpnt* m_pToolCpnt = nullptr;
    qCEntityCpnt3dNode* m_pNodeA = nullptr;
    qCEntityCpnt3dNode* m_pNodeB = nullptr;
    bool m_bSprintMomentum = false;
    u32 m_uHeldCount = 0;
    qCTkWorldStateSceneContext* m_pWorldState = nullptr;
    f32 m_fWaitingTimer = 0.0f;
    qCEntityCpntValuePickerRt m_oWaitingEnabled;
    qCEntityCpntValuePickerRt m_oValue8;
    qCEntityCpntValuePickerRt m_oWaitingMinDelay;
    qCEntityCpntValuePickerRt m_oWaitingMaxDelay;
    u32 m_uRandom = 1;
    i32 m_iForcedFace = -1;
    qCTkEntityCpntVacuum* m_pTopVacuum = nullptr;
    bool m_bAttracting = false;
    qCVec3 m_v3LookAtTarget{0.0f, 0.0f, 0.0f};
    f32 m_fTalkWeight = 0.0f;
    f32 m_fHeadYaw = 0.0f;
    qCEntityValueListeners m_oGaugeColourListeners;
    qCEntityValueListeners m_oActivationListeners;
    qCEntityValueListeners m_oFaceForcedListeners;
    qCEntityValueListeners m_oAnimFlagListeners;
    qCEntityValueListeners m_oHeadYawListeners;
    qCEntityValueListeners m_oTurnYawListeners;
    qCEntityValueListeners m_oEnergyRatioListeners;
    qCEntityValueListeners m_aoGaugeCurveListeners[3];
    // The last missing play-animation request logged for the body and top layers.
    i32 m_aiMissingLogged[2] = {-1, -1};
};
