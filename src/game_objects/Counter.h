// The counter: an integer script value with a threshold. Scripts count up and down and compare the
// count with the threshold; a signal fires when counting up by one lands exactly on it.
#pragma once

#include "game_framework/GameCall.h"
#include "game_objects/ScriptValue.h"

class qCCounterGoState : public qIGoState
{
    Q_META_CLASS(qCCounterGoState, 0x08142727u)

public:
    bool Serialize(qISerializer& s) override;

    i32 m_iCurrentValue = 0;
};

class qCCounterGo : public qCTScalarScriptValueGO<i32>
{
    Q_META_CLASS(qCCounterGo, 0x08142728u)

public:
    qCCounterGo() = default;

    // The integer value's part (initial value included), the threshold, then the signal.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    // Whatever the savable flag says.
    void LoadState(qIGoState* state) override;

    // Wrapping steps; only the step up fires, on landing exactly on the threshold.
    void Sc_IncrementByOne();
    void Sc_DecrementByOne();
    bool Sc_IsGreaterOrEqualThreshold() const { return m_tCurrentValue >= m_iThreshold; }
    bool Sc_IsGreaterThreshold() const { return m_tCurrentValue > m_iThreshold; }
    bool Sc_IsLowerOrEqualThreshold() const { return m_tCurrentValue <= m_iThreshold; }
    bool Sc_IsLowerThreshold() const { return m_tCurrentValue < m_iThreshold; }
    bool Sc_IsEqualThreshold() const { return m_tCurrentValue == m_iThreshold; }
    bool Sc_IsNotEqualThreshold() const { return m_tCurrentValue != m_iThreshold; }

    i32 m_iThreshold = 5;
    qCGameCallSignal m_oThresholdSignal{this};

    static void _RegisterMembers(qIMetaClass* meta);
};
