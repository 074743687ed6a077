/*
 * Describes the vibration types to the meta system and saves or loads them field by field. Each
 * Serialize serves both directions with the same calls, so the order of those calls is the stored
 * layout and must not change without a new version. Most types begin with a version byte, and the
 * outer states call the Serialize of their parts. The first failing step ends the chain with
 * false, which on load leaves the fields read so far already changed.
 */
#include "input/PadVibration.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
bool SerializeVersion(qISerializer& s, u8 current, u8& stored)
{
    // Preset to the current version, which is what a save writes; a load replaces it with the
    // stored one, and callers branch on that.
    stored = current;
    return s.SerializeUChar(stored, "Version");
}

// A 32-bit value in the file, 16 bits in memory.
bool SerializeWord(qISerializer& s, u16& value, const char* label)
{
    u32 wide = value;
    if (!s.SerializeUInt(wide, label))
        return false;
    // Only a load writes back, keeping the low 16 bits: 0x12345 becomes 0x2345.
    if (!s.IsSaving())
        value = u16(wide);
    return true;
}

// The ranges live in the meta attributes only; Serialize applies none of its own.
void FillSwitchValue(qIMetaClass* meta)
{
    Q_META_ATTRIBUTE(meta, qCSwitchInputPadVibrationValue, m_fLowBandwidthAmplitude, NextMemberId())
        ->AddConstraint(new qCTClampMetaConstraint<f32>(0.0f, 1.0f));
    Q_META_ATTRIBUTE(meta, qCSwitchInputPadVibrationValue, m_fLowBandwidthFrequency, NextMemberId())
        ->AddConstraint(new qCTClampMetaConstraint<f32>(0.0f, 1000.0f));
    Q_META_ATTRIBUTE(meta, qCSwitchInputPadVibrationValue, m_fHighBandwidthAmplitude, NextMemberId())
        ->AddConstraint(new qCTClampMetaConstraint<f32>(0.0f, 1.0f));
    Q_META_ATTRIBUTE(meta, qCSwitchInputPadVibrationValue, m_fHighBandwidthFrequency, NextMemberId())
        ->AddConstraint(new qCTClampMetaConstraint<f32>(0.0f, 2000.0f));
}

void FillSwitchState(qIMetaClass* meta)
{
    Q_META_ATTRIBUTE(meta, qCSwitchInputPadVibrationState, m_aValues, NextMemberId());
}

void FillPadVibrationState(qIMetaClass* meta)
{
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_fDefaultLeft, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_fDefaultRight, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_bSwitchStateSet, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_bSceStateSet, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_bXInputStateSet, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_oSwitchState, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_oSceState, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_oXInputState, NextMemberId());
}

void FillTriggerState(qIMetaClass* meta)
{
    Q_META_ATTRIBUTE(meta, qCInputPadTriggerVibrationState, m_bSceStateSet, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadTriggerVibrationState, m_oSceState, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadTriggerVibrationState, m_bXInputStateSet, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadTriggerVibrationState, m_oXInputState, NextMemberId());
}
} // namespace

// Types registered with nullptr describe no members here; their content goes through Serialize
// alone.
Q_META_CLASS_REGISTER(qCSwitchInputPadVibrationValue, qCNullClass, MetaClassOption_ValueType, &FillSwitchValue)
Q_META_CLASS_REGISTER(qCSwitchInputPadVibrationState, qCNullClass, MetaClassOption_ValueType, &FillSwitchState)
Q_META_CLASS_REGISTER(qCSceInputPadTriggerValue, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCSceInputPadTriggerVibrationState, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCSceInputPadVibrationState, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCXInputPadVibrationState, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCXInputInputPadTriggerVibrationState, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCInputPadVibrationState, qCNullClass, MetaClassOption_ValueType, &FillPadVibrationState)
Q_META_CLASS_REGISTER(qCInputPadTriggerVibrationState, qCNullClass, MetaClassOption_ValueType, &FillTriggerState)

const char* qCSceInputPadTriggerValue::GetModeName(u32 mode)
{
    static const char* const kNames[] = {"Off", "Feedback", "Weapon", "Vibration"};
    // An unknown mode gives an empty string, never null: 2 gives "Weapon", 4 gives "".
    return mode < 4 ? kNames[mode] : "";
}

bool qCSwitchInputPadVibrationValue::Serialize(qISerializer& s)
{
    u8 version = 0;
    return SerializeVersion(s, 0, version) && s.SerializeFloat(m_fLowBandwidthAmplitude, "m_fLowBandwidthAmplitude") &&
           s.SerializeFloat(m_fLowBandwidthFrequency, "m_fLowBandwidthFrequency") &&
           s.SerializeFloat(m_fHighBandwidthAmplitude, "m_fHighBandwidthAmplitude") &&
           s.SerializeFloat(m_fHighBandwidthFrequency, "m_fHighBandwidthFrequency");
}

// Has no version byte of its own; an element count comes first, and each element carries its own
// version.
bool qCSwitchInputPadVibrationState::Serialize(qISerializer& s)
{
    u32 length = 4;
    if (!s.SerializeUInt(length, "Array.Length"))
        return false;
    // A load follows the stored count. With 6, the last two elements go into scratch so that the
    // next field is read from the right place; with 2, the last two values keep what they held.
    const u32 count = s.IsSaving() ? 4 : length;
    for (u32 i = 0; i < count; ++i)
    {
        qCSwitchInputPadVibrationValue scratch;
        if (!(i < 4 ? m_aValues[i] : scratch).Serialize(s))
            return false;
    }
    return true;
}

// Stores the value as raw bytes, one call per byte, so the array's size is part of the layout.
bool qCSceInputPadTriggerValue::Serialize(qISerializer& s)
{
    u8 version = 0;
    if (!SerializeVersion(s, 0, version))
        return false;
    for (u8& byte : m_auBytes)
    {
        if (!s.SerializeUChar(byte, "Byte"))
            return false;
    }
    return true;
}

bool qCSceInputPadVibrationState::Serialize(qISerializer& s)
{
    u8 version = 1;
    if (!SerializeVersion(s, 1, version) || !s.SerializeUChar(m_uLeftMotor, "m_uLeftMotor") ||
        !s.SerializeUChar(m_uRightMotor, "m_uRightMotor"))
        return false;
    // Version 0 holds two trigger values after the motors. They must be read although nothing
    // keeps them, or the data that follows would be read from the wrong place.
    if (!s.IsSaving() && version == 0)
    {
        qCSceInputPadTriggerValue scratch[2];
        return scratch[0].Serialize(s) && scratch[1].Serialize(s);
    }
    return true;
}

bool qCXInputPadVibrationState::Serialize(qISerializer& s)
{
    u8 version = 1;
    if (!SerializeVersion(s, 1, version) || !SerializeWord(s, m_uLeftMotorSpeed, "m_uLeftMotorSpeed") ||
        !SerializeWord(s, m_uRightMotorSpeed, "m_uRightMotorSpeed"))
        return false;
    // Version 0 has two more 32-bit values here, read only to step over them. Saves write version
    // 1 and never reach this.
    if (!s.IsSaving() && version == 0)
    {
        u32 scratch[2] = {};
        return s.SerializeUInt(scratch[0], "Dropped") && s.SerializeUInt(scratch[1], "Dropped");
    }
    return true;
}

// The 16-bit value takes 32 bits in the stored form, as with the motor speeds.
bool qCXInputInputPadTriggerVibrationState::Serialize(qISerializer& s)
{
    u8 version = 0;
    return SerializeVersion(s, 0, version) && SerializeWord(s, m_uValue, "m_uValue");
}

// All three platform states are stored whether or not their flags are set, so the layout does not
// depend on the flags, which come last.
bool qCInputPadVibrationState::Serialize(qISerializer& s)
{
    u8 version = 0;
    return SerializeVersion(s, 0, version) && s.SerializeFloat(m_fDefaultLeft, "m_fDefaultLeft") &&
           s.SerializeFloat(m_fDefaultRight, "m_fDefaultRight") && m_oSwitchState.Serialize(s) &&
           m_oSceState.Serialize(s) && m_oXInputState.Serialize(s) &&
           s.SerializeBool(m_bSwitchStateSet, "m_bSwitchStateSet") && s.SerializeBool(m_bSceStateSet, "m_bSceStateSet") &&
           s.SerializeBool(m_bXInputStateSet, "m_bXInputStateSet");
}

bool qCInputPadTriggerVibrationState::Serialize(qISerializer& s)
{
    u8 version = 1;
    if (!SerializeVersion(s, 1, version) || !m_oSceState.Serialize(s) ||
        !s.SerializeBool(m_bSceStateSet, "m_bSceStateSet"))
        return false;
    // Version 0 ends after the Sony part. Loading it leaves the XInput state and its flag as they
    // were in the object, so a caller that wants defaults must load into a fresh one.
    if (s.IsSaving() || version >= 1)
        return m_oXInputState.Serialize(s) && s.SerializeBool(m_bXInputStateSet, "m_bXInputStateSet");
    return true;
}
