/*
 * Implements two logic objects that hold a value and fire signals when it changes: one is on or
 * off, the other counts from 0 to a maximum. The script methods here decide whether a change is
 * due and allowed, then pass it to SetValue, which stores the value, fires the general signal and
 * then the one for that value. SetValue itself compares nothing, so its callers must do so. Game
 * start and LoadState write the current value directly and therefore fire no signal. The save
 * states add just that current value; the settings and signals are serialized with the objects.
 */
#include "game_objects/Toggle.h"

#include "game_objects/GameObjectClasses.h"
#include "game_objects/LogicSignals.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"

#include <algorithm>

namespace
{
// Setup common to both objects, which keeps them under one category and with the same flag.
void FillLogicObject(qIMetaClass* meta, const qCTStringRef<qChar>& label)
{
    meta->SetLabel(label);
    meta->SetFlags(MetaItem_Trait2, true);
    SetClassCategory(meta, GetScriptAndStructureCategory());
}
} // namespace

Q_META_CLASS_REGISTER(qCMultiToggleGo, qIImmaterialGo, MetaClassOption_None, &qCMultiToggleGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCMultiToggleGoState, qIGoState, MetaClassOption_None, &qCMultiToggleGoState::_RegisterMembers)
Q_META_CLASS_REGISTER(qCToggleGo, qIImmaterialGo, MetaClassOption_None, &qCToggleGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCToggleGoState, qIGoState, MetaClassOption_None, &qCToggleGoState::_RegisterMembers)

// ---------------------------------------------------------------------------------------------
// States

void qCToggleGoState::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Toggle state"_qs);
    RegisterMetaAttribute<qCToggleGoState, &qCToggleGoState::m_bCurrentValue>(meta, 0x077183F6u, "m_bCurrentValue"_qs);
}

bool qCToggleGoState::Serialize(qISerializer& s)
{
    return qIGoState::Serialize(s) && s.SerializeBool(m_bCurrentValue, "m_bCurrentValue");
}

void qCMultiToggleGoState::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("MultiToggle state"_qs);
    RegisterMetaAttribute<qCMultiToggleGoState, &qCMultiToggleGoState::m_uCurrentValue>(meta, 0x08338F9Eu,
                                                                                       "m_uCurrentValue"_qs);
}

bool qCMultiToggleGoState::Serialize(qISerializer& s)
{
    return qIGoState::Serialize(s) && s.SerializeUInt(m_uCurrentValue, "m_uCurrentValue");
}

// ---------------------------------------------------------------------------------------------
// qCToggleGo

void qCToggleGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCToggleGo;
    // Serialize tests this version. As saving writes m_oCallToggle regardless, it must not drop
    // below 1.1, or the data would be read back without that signal.
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    FillLogicObject(meta, "Toggle"_qs);
    RegisterMetaAttribute<C, &C::m_bInitValue>(meta, 0x17E1u, "m_bInitValue"_qs, "Value on start"_qs);
    RegisterMetaAttribute<C, &C::m_oCallToggle>(meta, 0x17E5u, "m_oCallToggle"_qs, "Signal when toggle"_qs);
    RegisterMetaAttribute<C, &C::m_oCallTrue>(meta, 0x17DFu, "m_oCallTrue"_qs, "Signal if true"_qs);
    RegisterMetaAttribute<C, &C::m_oCallFalse>(meta, 0x17E0u, "m_oCallFalse"_qs, "Signal if false"_qs);
    RegisterMetaMethod<C>(meta, 0x17E2u, "Sc_ToggleValue"_qs, &C::Sc_ToggleValue);
    RegisterMetaMethod<C>(meta, 0x07F58B46u, "Sc_SetValueOn"_qs, &C::Sc_SetValueOn);
    RegisterMetaMethod<C>(meta, 0x07F58B44u, "Sc_SetValueOff"_qs, &C::Sc_SetValueOff);
    RegisterMetaMethod<C>(meta, 0x17E4u, "Sc_GetValueIsOn"_qs, &C::Sc_GetValueIsOn);
    RegisterMetaMethod<C>(meta, 0x086199A9u, "Sc_GetValueIsOff"_qs, &C::Sc_GetValueIsOff);
    RegisterMetaMethod<C>(meta, 0x17E3u, "Sc_SetValue"_qs, &C::Sc_SetValue, {"NewValue"_qs});
}

bool qCToggleGo::Serialize(qISerializer& s)
{
    if (!qISignalLogicGo::Serialize(s))
        return false;
    // Data older than 1.1 has no toggle signal. Reading one anyway would take the data of
    // m_oCallTrue for it and shift everything after it.
    if ((s.IsSaving() || s.GetClassVersion(kTypeId) >= qSClassInfo{1, 1}) && !SerializeGameCallSignal(s, m_oCallToggle))
        return false;
    return SerializeGameCallSignal(s, m_oCallTrue) && SerializeGameCallSignal(s, m_oCallFalse) &&
           s.SerializeBool(m_bInitValue, "m_bInitValue");
}

void qCToggleGo::VisitSignals(const qFnSignalVisit& visit)
{
    // A signal added to the class has to be added here as well as to Serialize.
    for (qCGameCallSignal* signal : {&m_oCallToggle, &m_oCallTrue, &m_oCallFalse})
        visit(*signal);
}

void qCToggleGo::OnGameStart()
{
    qISignalLogicGo::OnGameStart();
    // Set without SetValue, so listeners are not told of the starting value.
    m_bCurrentValue = m_bInitValue;
}

void qCToggleGo::SaveState(qIGoState* state)
{
    // A null state is accepted and skipped, on loading too.
    if (state)
        static_cast<qCToggleGoState*>(state)->m_bCurrentValue = m_bCurrentValue;
}

void qCToggleGo::LoadState(qIGoState* state)
{
    // Restoring fires nothing: the value returns, but what the signals once triggered is not
    // triggered again.
    if (state)
        m_bCurrentValue = static_cast<const qCToggleGoState*>(state)->m_bCurrentValue;
}

void qCToggleGo::SetValue(bool value)
{
    // Stored before firing, so whoever asks for the value because of a signal finds the new one.
    m_bCurrentValue = value;
    FireSignal(m_oCallToggle, this);
    // Turning on fires m_oCallToggle and then m_oCallTrue; turning off fires m_oCallToggle and
    // then m_oCallFalse.
    FireSignal(value ? m_oCallTrue : m_oCallFalse, this);
}

void qCToggleGo::Sc_SetValueOn()
{
    // Setting the value it already has is no change and fires nothing; the two setters below keep
    // the same rule.
    if (!m_bCurrentValue)
        SetValue(true);
}

void qCToggleGo::Sc_SetValueOff()
{
    if (m_bCurrentValue)
        SetValue(false);
}

void qCToggleGo::Sc_SetValue(bool value)
{
    if (value != m_bCurrentValue)
        SetValue(value);
}

// ---------------------------------------------------------------------------------------------
// qCMultiToggleGo

void qCMultiToggleGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCMultiToggleGo;
    // No version is set here, and Serialize below tests none: it expects all five signals and both
    // numbers.
    FillLogicObject(meta, "Multi Toggle"_qs);
    // This limits the start value and the maximum to kMaxValue separately, not against each other;
    // OnGameStart settles that.
    if (auto* init = RegisterMetaAttribute<C, &C::m_uInitValue>(meta, 0x08339276u, "m_uInitValue"_qs, "Value on start"_qs))
        init->AddConstraint(new qCTMaxMetaConstraint<u32>(kMaxValue));
    if (auto* max = RegisterMetaAttribute<C, &C::m_uMaxValue>(meta, 0x083392EFu, "m_uMaxValue"_qs, "Max value"_qs))
        max->AddConstraint(new qCTMaxMetaConstraint<u32>(kMaxValue));
    RegisterMetaAttribute<C, &C::m_oCallToggle>(meta, 0x08339279u, "m_oCallToggle"_qs, "Signal when toggle"_qs);
    RegisterMetaAttribute<C, &C::m_oCall0>(meta, 0x08338FD5u, "m_oCall0"_qs, "Signal if 0"_qs);
    RegisterMetaAttribute<C, &C::m_oCall1>(meta, 0x08338FD6u, "m_oCall1"_qs, "Signal if 1"_qs);
    RegisterMetaAttribute<C, &C::m_oCall2>(meta, 0x08338FD7u, "m_oCall2"_qs, "Signal if 2"_qs);
    RegisterMetaAttribute<C, &C::m_oCall3>(meta, 0x08338FD8u, "m_oCall3"_qs, "Signal if 3"_qs);
    RegisterMetaMethod<C>(meta, 0x08339002u, "Sc_IncreaseValue"_qs, &C::Sc_IncreaseValue);
    RegisterMetaMethod<C>(meta, 0x08339003u, "Sc_DecreaseValue"_qs, &C::Sc_DecreaseValue);
    RegisterMetaMethod<C>(meta, 0x083396D4u, "Sc_IncreaseValueLoop"_qs, &C::Sc_IncreaseValueLoop);
    RegisterMetaMethod<C>(meta, 0x083396D5u, "Sc_DecreaseValueLoop"_qs, &C::Sc_DecreaseValueLoop);
    RegisterMetaMethod<C>(meta, 0x089F7952u, "Sc_RandomValue"_qs, &C::Sc_RandomValue);
    RegisterMetaMethod<C>(meta, 0x083392FCu, "Sc_RandomValueForceChange"_qs, &C::Sc_RandomValueForceChange);
    RegisterMetaMethod<C>(meta, 0x08339618u, "Sc_SetValue0"_qs, &C::Sc_SetValue0);
    RegisterMetaMethod<C>(meta, 0x0833961Bu, "Sc_SetValue1"_qs, &C::Sc_SetValue1);
    RegisterMetaMethod<C>(meta, 0x0833961Cu, "Sc_SetValue2"_qs, &C::Sc_SetValue2);
    RegisterMetaMethod<C>(meta, 0x0833961Du, "Sc_SetValue3"_qs, &C::Sc_SetValue3);
    RegisterMetaMethod<C>(meta, 0x08339656u, "Sc_SetValueMax"_qs, &C::Sc_SetValueMax);
    RegisterMetaMethod<C>(meta, 0x0833961Eu, "Sc_IsValue0"_qs, &C::Sc_IsValue0);
    RegisterMetaMethod<C>(meta, 0x0833961Fu, "Sc_IsValue1"_qs, &C::Sc_IsValue1);
    RegisterMetaMethod<C>(meta, 0x08339620u, "Sc_IsValue2"_qs, &C::Sc_IsValue2);
    RegisterMetaMethod<C>(meta, 0x08339621u, "Sc_IsValue3"_qs, &C::Sc_IsValue3);
    RegisterMetaMethod<C>(meta, 0x08339008u, "Sc_GetValue"_qs, &C::Sc_GetValue);
    RegisterMetaMethod<C>(meta, 0x0833900Au, "Sc_SetValue"_qs, &C::Sc_SetValue, {"NewValue"_qs});
    if (auto* method = RegisterMetaMethod<C>(meta, 0x0833900Bu, "Sc_GetValueInt"_qs, &C::Sc_GetValueInt))
        method->SetLabel("Get value"_qs);
}

bool qCMultiToggleGo::Serialize(qISerializer& s)
{
    if (!qISignalLogicGo::Serialize(s))
        return false;
    // The order of this list is the order in the data, so a signal put in the middle would shift
    // the ones behind it.
    for (qCGameCallSignal* signal : {&m_oCallToggle, &m_oCall0, &m_oCall1, &m_oCall2, &m_oCall3})
        if (!SerializeGameCallSignal(s, *signal))
            return false;
    if (!s.SerializeUInt(m_uInitValue, "m_uInitValue") || !s.SerializeUInt(m_uMaxValue, "m_uMaxValue"))
        return false;
    if (!s.IsSaving())
    {
        // The maximum is limited first because the start value is then limited by it. A stored
        // start value of 3 with a maximum of 2 loads as 2.
        m_uMaxValue = std::min(m_uMaxValue, kMaxValue);
        m_uInitValue = std::min(m_uInitValue, m_uMaxValue);
    }
    return true;
}

void qCMultiToggleGo::VisitSignals(const qFnSignalVisit& visit)
{
    for (qCGameCallSignal* signal : {&m_oCallToggle, &m_oCall0, &m_oCall1, &m_oCall2, &m_oCall3})
        visit(*signal);
}

void qCMultiToggleGo::OnGameStart()
{
    qISignalLogicGo::OnGameStart();
    // Limited again because both members can be changed after loading: lowering the maximum to 1
    // with a start value of 3 starts the object at 1.
    m_uCurrentValue = std::min(m_uInitValue, m_uMaxValue);
}

void qCMultiToggleGo::SaveState(qIGoState* state)
{
    if (state)
        static_cast<qCMultiToggleGoState*>(state)->m_uCurrentValue = m_uCurrentValue;
}

void qCMultiToggleGo::LoadState(qIGoState* state)
{
    if (!state)
        return;
    m_uCurrentValue = static_cast<const qCMultiToggleGoState*>(state)->m_uCurrentValue;
    // The maximum may have been lowered since the state was saved. A saved 3 with a maximum of 1
    // becomes 1, with a warning and without signals. Left at 3, it would break the rule that the
    // current value is at most the maximum.
    if (m_uCurrentValue > m_uMaxValue)
    {
        LogObjectWarning(*this, "Load: Lowering MaxValue from {0} to {1}", m_uCurrentValue, m_uMaxValue);
        m_uCurrentValue = m_uMaxValue;
    }
}

// Does not check the range, so callers pass a value no greater than m_uMaxValue.
void qCMultiToggleGo::SetValue(u32 value)
{
    m_uCurrentValue = value;
    FireSignal(m_oCallToggle, this);
    qCGameCallSignal* byValue[] = {&m_oCall0, &m_oCall1, &m_oCall2, &m_oCall3};
    // The index stops at 3, the last entry of the array, so a value of 3 or more fires m_oCall3.
    FireSignal(*byValue[std::min(value, 3u)], this);
}

void qCMultiToggleGo::TrySetValue(u32 value)
{
    // A value that is too high is refused, not lowered: with a maximum of 2, asking for 3 logs a
    // warning and leaves the current value alone.
    if (value > m_uMaxValue)
        LogObjectWarning(*this, "Value {0} is too high, max {1}", value, m_uMaxValue);
    else if (value != m_uCurrentValue)
        SetValue(value);
}

void qCMultiToggleGo::Sc_IncreaseValue()
{
    // Stops at the maximum: there it only warns, with no wrap and no signal. Sc_IncreaseValueLoop
    // is the variant that wraps.
    if (m_uCurrentValue < m_uMaxValue)
        SetValue(m_uCurrentValue + 1);
    else
        LogObjectWarning(*this, "Cannot increase value, already at {0}/{1}", m_uCurrentValue, m_uMaxValue);
}

void qCMultiToggleGo::Sc_DecreaseValue()
{
    // The test also keeps the unsigned value from wrapping below 0 to a huge number.
    if (m_uCurrentValue != 0)
        SetValue(m_uCurrentValue - 1);
    else
        LogObjectWarning(*this, "Cannot decrease value, already at {0}/{1}", m_uCurrentValue, m_uMaxValue);
}

void qCMultiToggleGo::Sc_IncreaseValueLoop()
{
    // With a maximum of 0 the result would be 0 again, and SetValue would fire signals without a
    // change.
    if (m_uMaxValue != 0)
        SetValue((m_uCurrentValue + 1) % (m_uMaxValue + 1));
}

void qCMultiToggleGo::Sc_DecreaseValueLoop()
{
    // Adding the maximum equals subtracting 1 modulo the number of values, without going below
    // zero. With a maximum of 3, a value of 2 gives 5 % 4 = 1, and 0 gives 3 % 4 = 3.
    if (m_uMaxValue != 0)
        SetValue((m_uCurrentValue + m_uMaxValue) % (m_uMaxValue + 1));
}

void qCMultiToggleGo::Sc_RandomValue()
{
    // The + 1 makes the maximum itself a possible result: a maximum of 3 draws from 0 to 3.
    // Drawing the current value again changes nothing and fires nothing.
    const u32 value = qRand() % (m_uMaxValue + 1);
    if (value != m_uCurrentValue)
        SetValue(value);
}

void qCMultiToggleGo::Sc_RandomValueForceChange()
{
    // Needed for the loop below to end: with 0 as the sole possible value, no draw could differ
    // from the current one.
    if (m_uMaxValue == 0)
        return;
    u32 value = m_uCurrentValue;
    // Draws until the value differs, so the number of draws is not fixed. With a maximum of 1 the
    // outcome is always the other value.
    while (value == m_uCurrentValue)
        value = qRand() % (m_uMaxValue + 1);
    SetValue(value);
}
