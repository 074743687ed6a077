// The character animator: plays a character's animations on five layers (body, top, face, mouth,
// flower), one animatic-node component per named entry of each layer's list, and chooses the body,
// top and flower animations from the states of the controller it is bound to.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "maths/Quaternion.h"

class qCEntityCpntEnhancedState;
class qCEntityCpntEnhancedStateMachine;
class qCTkEntityCpntBaseController;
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

class qCTkEntityCpntCharacterAnimatorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCharacterAnimatorSettings, 0x1365B403u)

public:
    qCTkEntityCpntCharacterAnimatorSettings();
    const qIMetaClass* GetCpntMetaClass() const override;
    // Every layer's picker list takes its list's count of animatic-node pickers.
    void LoadResources(qCEntitySettings* owner) override;

    // Layers 4 and above give the flower list.
    qCTVector<qCEntityCpntPicker>& GetLayerPickers(u32 layer);
    const qCTVector<qCEntityCpntPicker>& GetLayerPickers(u32 layer) const;
    void ResizeLayerPickers(qCTVector<qCEntityCpntPicker>& pickers, u32 count);

    qCTVector<qCEntityCpntPicker> m_avLayerPickers[qSTkCharacterAnimLists::LayerCount];
    qCEntityCpntPicker m_oToolCpnt;
    qCEntityCpntValuePicker m_oIdleWait;
};

class qCTkEntityCpntCharacterAnimator : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCharacterAnimator, 0x1365B404u)

public:
    using Lists = qSTkCharacterAnimLists;
    static constexpr u32 kMainChangedValueId = 0x1365B401u;
    static constexpr u32 kTopAnimValueId = 0x1365B402u;
    static constexpr u32 kTopChangedValueId = 0x1365B403u;
    static constexpr u32 kVisibilityValueId = 0x15514469u;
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
    void _OnTopStateChanged(qCEntityCpntEnhancedState* oldState, qCEntityCpntEnhancedState* newState);

    void SetWorldState(qCTkWorldStateSceneContext* worldState) { m_pWorldState = worldState; }
    void SetHeldCount(u32 count) { m_uHeldCount = count; }
    qCTkEntityCpntBaseController* GetController() const { return m_pController; }
    bool HasSprintMomentum() const { return m_bSprintMomentum; }
    f32 GetIdleWait() const { return m_fIdleWait; }

private:
    const qCTkEntityCpntCharacterAnimatorSettings* GetAnimatorSettings() const
    {
        return static_cast<const qCTkEntityCpntCharacterAnimatorSettings*>(m_pSettings);
    }
    void DrawIdleWait();
    void Enter(u32 anim, u32 layer);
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
    bool m_bSprintMomentum = false;
    u32 m_uHeldCount = 0;
    qCTkWorldStateSceneContext* m_pWorldState = nullptr;
    f32 m_fIdleWait = 0.0f;
    qCEntityCpntValuePickerRt m_oIdleWaitInput;
    // The last missing play-animation request logged for the body and top layers.
    i32 m_aiMissingLogged[2] = {-1, -1};
};
