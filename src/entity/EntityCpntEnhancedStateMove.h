// The enhanced move state: entered while a move input is given, it follows the speed of the
// entity's simple move component to choose a movement phase (slow, move, run, brake) and finishes
// once the character stands still without input and any braking time has passed. It only observes
// the simple move component, which moves the entity.
#pragma once

#include "entity/EntityCpntEnhancedState.h"

class qCEntityCpntSimpleMove;

class qCEntityCpntEnhancedStateMoveSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCEntityCpntEnhancedStateMoveSettings, 0x132CBFC0u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    static constexpr f32 kSlowThreshold = 2.5f;
    static constexpr const char* kSpeedForRunHelp = "Speed needed to change between move and run animation";
    static constexpr const char* kAnimChangeOffsetHelp =
        "Offset to above change, to prevent changing several time between animation in a short time.";

    qCEntityCpntEnhancedStateMoveSettings();

    // The enhanced state's part, the simple move picker, the move input, the run speed and the
    // offset; data of 1.0 then holds two retired pickers; from 1.1 on the brake duration, from 1.2
    // on the brake switch.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;

    qCEntityCpntPicker m_oSimpleMoveCpnt;
    qCEntityCpntValuePicker m_oMoveInput;
    f32 m_fSpeedForRun = 5.0f;
    f32 m_fAnimChangeOffset = 0.5f;
    f32 m_fBrakeDuration = 0.3f;
    bool m_bBrakeEnabled = false;
};

class qCEntityCpntEnhancedStateMove : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCEntityCpntEnhancedStateMove, 0x01EADFF9u)

public:
    enum EPhase : i32
    {
        Phase_Slow = 0,
        Phase_Move = 1,
        Phase_Run = 2,
        Phase_Brake = 3,
    };

    qCEntityCpntEnhancedStateMove() = default;
    qCEntityCpntEnhancedStateMove(const qCEntityCpntEnhancedStateMove&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Entered in the move phase with no brake time.
    void OnActivate() override;
    void OnDeactivate() override;
    // The phase follows the speed; 1 (finished) once standing still without input and, in the
    // brake phase, after the brake duration.
    i32 UpdateState(const qSTime& time) override;
    // The entry condition, and a move input other than (0, 0, 0).
    bool CanEnter() const override;

    i32 GetMovePhase() const { return m_iPhase; }
    f32 GetBrakeTime() const { return m_fBrakeTime; }
    qCEntityCpntSimpleMove* GetSimpleMove() const { return m_pSimpleMove; }

private:
    const qCEntityCpntEnhancedStateMoveSettings* GetMoveSettings() const
    {
        return static_cast<const qCEntityCpntEnhancedStateMoveSettings*>(m_pSettings);
    }

    qCEntityCpntSimpleMove* m_pSimpleMove = nullptr;
    qCEntityCpntValuePickerRt m_oMoveInput;
    f32 m_fBrakeTime = 0.0f;
    i32 m_iPhase = Phase_Slow;
};
