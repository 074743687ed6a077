// Toggles: logic objects that hold a small switchable value and fire signals when it changes. The
// toggle holds a boolean, the multi-toggle a value from 0 to a maximum of at most 3. Every change
// fires the signal common to all changes, then the one of the new value. A save carries the value.
#pragma once

#include "game_framework/GameCall.h"
#include "game_objects/GoState.h"
#include "game_objects/LogicSignals.h"

class qCToggleGoState : public qIGoState
{
    Q_META_CLASS(qCToggleGoState, 0x077183E8u)

public:
    bool Serialize(qISerializer& s) override;

    bool m_bCurrentValue = false;

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCMultiToggleGoState : public qIGoState
{
    Q_META_CLASS(qCMultiToggleGoState, 0x08338FA0u)

public:
    bool Serialize(qISerializer& s) override;

    u32 m_uCurrentValue = 0;

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCToggleGo : public qISignalLogicGo
{
    Q_META_CLASS(qCToggleGo, 0x000017DEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The game-object part, the toggle signal (absent from 1.0 data), the true and false signals,
    // then the start value.
    bool Serialize(qISerializer& s) override;
    // The value takes the start value; nothing fires.
    void OnGameStart() override;
    qIMetaClass* GetSaveStateClass() const override { return qCToggleGoState::GetStaticMetaClass(); }
    void SaveState(qIGoState* state) override;
    // Takes the saved value; nothing fires.
    void LoadState(qIGoState* state) override;

    // Sets the value and fires, even when the value does not change.
    void SetValue(bool value);
    bool GetValue() const { return m_bCurrentValue; }

    void Sc_ToggleValue() { SetValue(!m_bCurrentValue); }
    void Sc_SetValueOn();
    void Sc_SetValueOff();
    bool Sc_GetValueIsOn() const { return m_bCurrentValue; }
    bool Sc_GetValueIsOff() const { return !m_bCurrentValue; }
    void Sc_SetValue(bool value);

    qCGameCallSignal m_oCallToggle{this};
    qCGameCallSignal m_oCallTrue{this};
    qCGameCallSignal m_oCallFalse{this};
    bool m_bInitValue = false;

    static void _RegisterMembers(qIMetaClass* meta);

protected:
    void VisitSignals(const qFnSignalVisit& visit) override;

private:
    bool m_bCurrentValue = false;
};

class qCMultiToggleGo : public qISignalLogicGo
{
    Q_META_CLASS(qCMultiToggleGo, 0x08338F5Du)

public:
    static constexpr u32 kMaxValue = 3;

    // The game-object part, the five signals, the start value and the maximum; read values are
    // brought within range (maximum at most 3, start value at most the maximum).
    bool Serialize(qISerializer& s) override;
    // The value takes the start value, at most the maximum; nothing fires.
    void OnGameStart() override;
    qIMetaClass* GetSaveStateClass() const override { return qCMultiToggleGoState::GetStaticMetaClass(); }
    void SaveState(qIGoState* state) override;
    // Takes the saved value, lowered to the maximum with a warning; nothing fires.
    void LoadState(qIGoState* state) override;

    // Sets the value and fires the toggle signal, then that of the value (3 for anything above).
    void SetValue(u32 value);
    // Above the maximum: a warning and nothing else; else SetValue when the value changes.
    void TrySetValue(u32 value);
    u32 GetValue() const { return m_uCurrentValue; }

    void Sc_IncreaseValue();
    void Sc_DecreaseValue();
    void Sc_IncreaseValueLoop();
    void Sc_DecreaseValueLoop();
    void Sc_RandomValue();
    void Sc_RandomValueForceChange();
    void Sc_SetValue0() { TrySetValue(0); }
    void Sc_SetValue1() { TrySetValue(1); }
    void Sc_SetValue2() { TrySetValue(2); }
    void Sc_SetValue3() { TrySetValue(3); }
    void Sc_SetValueMax() { TrySetValue(m_uMaxValue); }
    bool Sc_IsValue0() const { return m_uCurrentValue == 0; }
    bool Sc_IsValue1() const { return m_uCurrentValue == 1; }
    bool Sc_IsValue2() const { return m_uCurrentValue == 2; }
    bool Sc_IsValue3() const { return m_uCurrentValue == 3; }
    u32 Sc_GetValue() const { return m_uCurrentValue; }
    void Sc_SetValue(u32 value) { TrySetValue(value); }
    i32 Sc_GetValueInt() const { return static_cast<i32>(m_uCurrentValue); }

    qCGameCallSignal m_oCallToggle{this};
    qCGameCallSignal m_oCall0{this};
    qCGameCallSignal m_oCall1{this};
    qCGameCallSignal m_oCall2{this};
    qCGameCallSignal m_oCall3{this};
    u32 m_uInitValue = 0;
    u32 m_uMaxValue = kMaxValue;

    static void _RegisterMembers(qIMetaClass* meta);

protected:
    void VisitSignals(const qFnSignalVisit& visit) override;

private:
    u32 m_uCurrentValue = 0;
};
