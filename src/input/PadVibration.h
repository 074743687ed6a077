// The vibration state of a pad, for every kind of pad the input module drives; other pad records
// and the input test object embed it. Defaults: motors off, the Switch bands at 160 and 320 Hz,
// the Sce triggers at their resting effect. All are reflected value types: the reflected construct
// value-initialises, so padding bytes start as zeros and then the defaults apply.
#pragma once

#include "meta/ClassRegistration.h"
#include "platform/Types.h"

struct qCSwitchInputPadVibrationValue
{
    Q_META_VALUE_CLASS(qCSwitchInputPadVibrationValue, 41663u)

public:
    f32 m_fLowBandwidthAmplitude = 0.0f;
    f32 m_fLowBandwidthFrequency = 160.0f;
    f32 m_fHighBandwidthAmplitude = 0.0f;
    f32 m_fHighBandwidthFrequency = 320.0f;
};

struct qCSwitchInputPadVibrationState
{
    Q_META_VALUE_CLASS(qCSwitchInputPadVibrationState, 41664u)

public:
    qCSwitchInputPadVibrationValue m_aValues[4];
};

struct qCSceInputPadTriggerValue
{
    Q_META_VALUE_CLASS(qCSceInputPadTriggerValue, 41668u)

public:
    u8 m_auBytes[9] = {0x00, 0x04, 0x06, 0x03, 0x05, 0x06, 0x05, 0x06, 0x80};
};

struct qCSceInputPadVibrationState
{
    Q_META_VALUE_CLASS(qCSceInputPadVibrationState, 41665u)

public:
    u8 m_uLeftMotor = 0;
    u8 m_uRightMotor = 0;
    qCSceInputPadTriggerValue m_aTriggers[2];
};
static_assert(sizeof(qCSceInputPadVibrationState) == 20);

struct qCXInputPadVibrationState
{
    Q_META_VALUE_CLASS(qCXInputPadVibrationState, 41667u)

public:
    u16 m_uLeftMotorSpeed = 0;
    u16 m_uRightMotorSpeed = 0;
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
};
