// The vibration state of a pad, for every kind of pad the input module drives; other pad records
// and the input test object embed it. Defaults: motors off, the Switch bands at 160 and 320 Hz,
// the Sce triggers at their resting effect. All are reflected value types: the reflected construct
// value-initialises, so padding bytes start as zeros and then the defaults apply.
#pragma once

#include "meta/ClassRegistration.h"
#include "platform/Types.h"

class qISerializer;

struct qCSwitchInputPadVibrationValue
{
    Q_META_VALUE_CLASS(qCSwitchInputPadVibrationValue, 41663u)

public:
    f32 m_fLowBandwidthAmplitude = 0.0f;
    f32 m_fLowBandwidthFrequency = 160.0f;
    f32 m_fHighBandwidthAmplitude = 0.0f;
    f32 m_fHighBandwidthFrequency = 320.0f;

    // Version 0, then the four floats.
    bool Serialize(qISerializer& s);
};

struct qCSwitchInputPadVibrationState
{
    Q_META_VALUE_CLASS(qCSwitchInputPadVibrationState, 41664u)

public:
    qCSwitchInputPadVibrationValue m_aValues[4];

    // The fixed array form: "Array.Length" (4), then the bands; extra stored bands are dropped.
    bool Serialize(qISerializer& s);
};

struct qCSceInputPadTriggerValue
{
    Q_META_VALUE_CLASS(qCSceInputPadTriggerValue, 41668u)

public:
    enum EMode : u8
    {
        Off = 0,
        Feedback = 1,
        Weapon = 2,
        Vibration = 3,
    };
    static const char* GetModeName(u32 mode);

    // Mode; feedback position, strength; weapon start, end, strength; vibration position,
    // amplitude, frequency.
    u8 m_auBytes[9] = {0x00, 0x04, 0x06, 0x03, 0x05, 0x06, 0x05, 0x06, 0x80};

    // Version 0, then the nine bytes.
    bool Serialize(qISerializer& s);
};

struct qCSceInputPadTriggerVibrationState : qCSceInputPadTriggerValue
{
    Q_META_VALUE_CLASS(qCSceInputPadTriggerVibrationState, 367840486u)
};

struct qCSceInputPadVibrationState
{
    Q_META_VALUE_CLASS(qCSceInputPadVibrationState, 41665u)

public:
    u8 m_uLeftMotor = 0;
    u8 m_uRightMotor = 0;
    qCSceInputPadTriggerValue m_aTriggers[2];

    // Version 1: the two motors; a stored version 0 carries two trigger values, dropped.
    bool Serialize(qISerializer& s);
};
static_assert(sizeof(qCSceInputPadVibrationState) == 20);

struct qCXInputPadVibrationState
{
    Q_META_VALUE_CLASS(qCXInputPadVibrationState, 41667u)

public:
    u16 m_uLeftMotorSpeed = 0;
    u16 m_uRightMotorSpeed = 0;

    // Version 1: both speeds as 32-bit values; a stored version 0 carries two more, dropped.
    bool Serialize(qISerializer& s);
};

struct qCXInputInputPadTriggerVibrationState
{
    Q_META_VALUE_CLASS(qCXInputInputPadTriggerVibrationState, 367840487u)

public:
    u16 m_uValue = 6;

    bool Serialize(qISerializer& s);
};

struct qCInputPadVibrationState
{
    Q_META_VALUE_CLASS(qCInputPadVibrationState, 41662u)

public:
    f32 m_fDefaultLeft = 0.0f;
    f32 m_fDefaultRight = 0.0f;
    qCSwitchInputPadVibrationState m_oSwitchState;
    qCSceInputPadVibrationState m_oSceState;
    qCXInputPadVibrationState m_oXInputState;
    bool m_bSwitchStateSet = false;
    bool m_bSceStateSet = false;
    bool m_bXInputStateSet = false;

    void SetXInputState(const qCXInputPadVibrationState& state)
    {
        m_oXInputState = state;
        m_bXInputStateSet = true;
    }
    void ResetXInputState()
    {
        m_oXInputState = qCXInputPadVibrationState();
        m_bXInputStateSet = false;
    }
    void SetSceState(const qCSceInputPadVibrationState& state)
    {
        m_oSceState = state;
        m_bSceStateSet = true;
    }
    void ResetSceState()
    {
        m_oSceState = qCSceInputPadVibrationState();
        m_bSceStateSet = false;
    }
    void SetSwitchState(const qCSwitchInputPadVibrationState& state)
    {
        m_oSwitchState = state;
        m_bSwitchStateSet = true;
    }
    void ResetSwitchState()
    {
        m_oSwitchState = qCSwitchInputPadVibrationState();
        m_bSwitchStateSet = false;
    }
    void Reset() { *this = qCInputPadVibrationState(); }
    void Copy(const qCInputPadVibrationState& other) { *this = other; }

    bool Serialize(qISerializer& s);
};

// The effect request for one trigger.
struct qCInputPadTriggerVibrationState
{
    Q_META_VALUE_CLASS(qCInputPadTriggerVibrationState, 367840488u)

public:
    qCXInputInputPadTriggerVibrationState m_oXInputState;
    qCSceInputPadTriggerVibrationState m_oSceState;
    bool m_bXInputStateSet = false;
    bool m_bSceStateSet = false;

    void SetSceTrigger(const qCSceInputPadTriggerValue& value)
    {
        for (u32 i = 0; i < 9; ++i)
            m_oSceState.m_auBytes[i] = value.m_auBytes[i];
        m_bSceStateSet = true;
    }
    void ResetSceTrigger()
    {
        m_oSceState = qCSceInputPadTriggerVibrationState();
        m_bSceStateSet = false;
    }
    void SetXInputTrigger(u16 value)
    {
        m_oXInputState.m_uValue = value;
        m_bXInputStateSet = true;
    }
    // Value 0, not the constructor's 6.
    void ResetXInputTrigger()
    {
        m_oXInputState.m_uValue = 0;
        m_bXInputStateSet = false;
    }

    // Version 1: the Sce effect and its flag, then the XInput value and its flag (from version 1).
    bool Serialize(qISerializer& s);
};
