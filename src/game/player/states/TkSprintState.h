// The player's dash: after a wind-up the sprint speed ramps up from the speed the character had,
// holds while the button is held and energy lasts, then ramps down. The state moves nothing
// itself: it publishes its speed, phase and direction for the movement components bound to them.
// Running into a wall pushes the character back and stuns it; sprints in quick succession cost
// more and more energy.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "entity/EntityCpntValuePicker.h"

class qCInputKeyAction;
class qCTkEntityCpntAbilitiesManager;
class qCTkEntityCpntCharacterController;
class qCTkEntityCpntCharacterPhysic;
class qCEntityCpntValueAnim;

class qCTkEntityCpntEnhancedStateSprintSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateSprintSettings, 0x13A8B87Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 17;

    qCTkEntityCpntEnhancedStateSprintSettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    f32 m_fMaxSprintTime = 1.0f;
    f32 m_fSprintSpeed = 10.0f;
    f32 m_fAccelerationTime = 0.75f;
    f32 m_fDecelerationTime = 0.5f;
    f32 m_fUnusedSpeed = -4.0f;
    f32 m_fMinSprintTime = 0.3f;
    f32 m_fCooldown = 1.0f;
    qCEntityCpntPicker m_oAbilitiesManagerPicker;
    u32 m_uGroundCharge = 25;
    f32 m_fChargeGrowth = 2.0f;
    f32 m_fChainWindow = 2.0f;
    qCEntityCpntPicker m_oWallHitCpntPicker;
    f32 m_fWindUpTime = 0.2f;
    qCEntityCpntPicker m_oWindUpCpntPicker;
    qCEntityCpntPicker m_oSprintCpntPicker;
    qCEntityCpntValuePicker m_oDirectionValue;
    u32 m_uEnergyPerSecond = 20;
    qCEntityCpntPicker m_oTurnCpntPicker;
    f32 m_fWallHitTime = 1.0f;
    f32 m_fWallPushSpeed = 3.0f;
    f32 m_fWallPushTime = 0.25f;
    // The charge of a sprint started in the air; never stored.
    u32 m_uAirCharge = 100;
};

class qCTkEntityCpntEnhancedStateSprint : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateSprint, 0x13A8B87Cu)

public:
    enum EPhase : u32
    {
        Phase_WindUp = 0,
        Phase_Acceleration = 1,
        Phase_FullSpeed = 2,
        Phase_Deceleration = 3,
        Phase_Ended = 4,
        Phase_WallHit = 5,
    };
    static constexpr u32 kSpeedValueId = 0x132635ABu;
    static constexpr u32 kPhaseValueId = 0x132635ACu;
    static constexpr u32 kDirectionValueId = 0x146A837Cu;
    static constexpr u32 kSprintLengthAchievement = 22;

    qCTkEntityCpntEnhancedStateSprint() = default;
    qCTkEntityCpntEnhancedStateSprint(const qCTkEntityCpntEnhancedStateSprint& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The base's, then the last start and end times return to 0.
    void BindPersistentData() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;
    i32 UpdateState(const qSTime& time) override;
    // The entry condition, a press, the base charge of energy and the cooldown since the last end.
    bool CanEnter() const override;

    virtual f32 GetSprintSpeed() const { return m_fCurrentSpeed; }
    virtual u32 GetSprintPhase() const { return m_uPhase; }

    // The "Player Sprint" action when the scene has no input context of the game (tests, tools).
    void SetSprintAction(const qCInputKeyAction* action) { m_pSprintAction = action; }
    const qCTkEntityCpntEnhancedStateSprintSettings* GetSprintSettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateSprintSettings*>(m_pSettings);
    }
    // Another component asks the sprint to end on its next update.
    void RequestStop() { m_bStopRequest = true; }
    bool IsStopRequested() const { return m_bStopRequest; }
    // The controller's target, reached within 0.5 m, ends the sprint.
    void SetTarget(bool found, const qCVec3& position)
    {
        m_bTargetFound = found;
        m_v3TargetPosition = position;
    }
    u32 GetConsecutiveCount() const { return m_uConsecutiveCount; }
    f32 GetSprintedDistance() const { return m_fSprintedDistance; }
    f32 GetStartSpeed() const { return m_fStartSpeed; }

    u32 m_uPhase = Phase_WindUp;

private:
    u32 BaseCharge() const;
    // The physic's gravity back to its settings' and switched on.
    void RestoreGravity();
    void Publish(qCEntityValueListeners& listeners, const qCEntityValueUnion& value);

    const qCInputKeyAction* m_pSprintAction = nullptr;
    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    f32 m_fLastEndTime = 0.0f;
    f32 m_fPhaseTimer = 0.0f;
    qCVec3 m_v3LastPosition{0.0f, 0.0f, 0.0f};
    f32 m_fSprintedDistance = 0.0f;
    f32 m_fStartSpeed = 0.0f;
    f32 m_fCurrentSpeed = 0.0f;
    qCEntityValueListeners m_vSpeedListeners;
    qCEntityValueListeners m_vPhaseListeners;
    qCEntityValueListeners m_vDirectionListeners;
    qCTkEntityCpntAbilitiesManager* m_pManager = nullptr;
    u32 m_uConsecutiveCount = 0;
    f32 m_fLastStartTime = 0.0f;
    qIEntityCpnt* m_pWallHitCpnt = nullptr;
    qIEntityCpnt* m_pWindUpCpnt = nullptr;
    qIEntityCpnt* m_pSprintCpnt = nullptr;
    qCEntityCpntValuePickerRt m_oDirection;
    bool m_bStopRequest = false;
    qCEntityCpntValueAnim* m_pTurnCpnt = nullptr;
    qCVec3 m_v3LastDirection{0.0f, 0.0f, 0.0f};
    qCTkEntityCpntCharacterController* m_pController = nullptr;
    f32 m_fWallHitTimeLeft = 0.0f;
    f32 m_fPushTimeLeft = 0.0f;
    bool m_bTargetFound = false;
    qCVec3 m_v3TargetPosition{0.0f, 0.0f, 0.0f};
};
