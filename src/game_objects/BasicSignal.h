// The basic signal: one signal that scripts trigger by name and that may fire when the game
// starts, on the first update after it, or on every update. The enabled flag gates the script
// trigger only.
#pragma once

#include "game_framework/GameCall.h"
#include "game_objects/GameAtomStep.h"
#include "game_objects/ActiveGoState.h"
#include "game_objects/GameObject.h"

class qCGoStateBasicSignalGo : public qCActiveGoState
{
    Q_META_CLASS(qCGoStateBasicSignalGo, 0x08CC6660u)
};

class qCBasicSignalGo : public qIImmaterialGo
{
    Q_META_CLASS(qCBasicSignalGo, 0x00001FA4u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    static constexpr i32 kStepPriority = 0;

    qCBasicSignalGo() = default;
    ~qCBasicSignalGo() override;

    // The game-object part, active-on-start, trigger-on-start, the signal, then every-update (from
    // minor version 1) and first-update (from minor version 2).
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void Check(u32 pass, qCCheckReport& report) override;
    // Enabled from active-on-start, the start trigger fired, the step joined for update triggers.
    void OnGameStart() override;
    void OnGameStop() override;
    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    // A disabled state also takes the signal out of its step; an enabled one joins nothing.
    void LoadState(qIGoState* state) override;

    // Fires; in first-update mode the signal then leaves its step.
    void GameUpdateSignal(const qSTime& time);

    void Sc_SetEnabled(bool enabled) { m_bEnabled = enabled; }
    void Sc_Enable() { m_bEnabled = true; }
    void Sc_Disable() { m_bEnabled = false; }
    void Sc_Trigger();

    bool IsEnabled() const { return m_bEnabled; }
    bool IsInUpdate() const { return m_oStep.IsMember(); }

    using Step = qCTGameAtomArrayScheduleStep<qCBasicSignalGo, &qCBasicSignalGo::GameUpdateSignal, kStepPriority, kTypeId>;

    bool m_bActiveOnStart = true;
    bool m_bTriggerSignalOnStart = false;
    bool m_bTriggerEveryFrame = false;
    bool m_bTriggerOnFirstUpdate = false;
    qCGameCallSignal m_oSignal{this};

    static void _RegisterMembers(qIMetaClass* meta);

private:
    bool m_bEnabled = false;
    qCGameAtomStepMembership m_oStep;
};
