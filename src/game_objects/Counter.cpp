/*
 * Keeps an integer count against a threshold, which scripts can step, compare and get a signal
 * from. Registration publishes the script methods, and Serialize handles the authored threshold
 * and signal. The signal starts on entering the scene and stops on leaving it; of the methods
 * defined here, only the step up fires it. The running count travels in a separate state object,
 * which SaveState fills and LoadState copies back.
 */
#include "game_objects/Counter.h"

#include "game_objects/LogicSignals.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"

namespace
{
void FillCounterState(qIMetaClass* meta)
{
    meta->SetLabel("Counter state"_qs);
    Q_META_ATTRIBUTE(meta, qCCounterGoState, m_iCurrentValue, 0);
}
} // namespace

Q_META_CLASS_REGISTER(qCCounterGo, qIScriptValueGO, MetaClassOption_NoCopy, &qCCounterGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCCounterGoState, qIGoState, MetaClassOption_None, &FillCounterState)

void qCCounterGo::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Counter"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
    using C = qCCounterGo;
    // The label is set only when registration hands back a method. Methods that qCCounterGo does
    // not declare, such as Sc_GetInitial and Sc_Increment, are inherited and named through C.
    if (auto* m = RegisterMetaMethod<C>(meta, 0x0814272B, "Sc_GetInitial"_qs, &C::Sc_GetInitial))
        m->SetLabel("Get the initial value"_qs);
    if (auto* m = RegisterMetaMethod<C>(meta, 0x0814272C, "Sc_GetCurrent"_qs, &C::Sc_GetCurrent))
        m->SetLabel("Get the current value"_qs);
    if (auto* m = RegisterMetaMethod<C>(meta, 0x0814272D, "Sc_SetCurrent"_qs, &C::Sc_SetCurrent, {"NewValue"_qs}))
        m->SetLabel("Set the current value"_qs);
    RegisterMetaMethod<C>(meta, 0x0814272E, "Sc_Reset"_qs, &C::Sc_Reset);
    RegisterMetaMethod<C>(meta, 0x0814272F, "Sc_Increment"_qs, &C::Sc_Increment, {"Amount"_qs});
    RegisterMetaMethod<C>(meta, 0x08142730, "Sc_Decrement"_qs, &C::Sc_Decrement, {"Amount"_qs});
    RegisterMetaMethod<C>(meta, 0x08142731, "Sc_IncrementByOne"_qs, &C::Sc_IncrementByOne);
    RegisterMetaMethod<C>(meta, 0x08142732, "Sc_DecrementByOne"_qs, &C::Sc_DecrementByOne);
    RegisterMetaMethod<C>(meta, 0x08142733, "Sc_IsGreaterOrEqualThreshold"_qs, &C::Sc_IsGreaterOrEqualThreshold);
    RegisterMetaMethod<C>(meta, 0x082E1123, "Sc_IsGreaterThreshold"_qs, &C::Sc_IsGreaterThreshold);
    RegisterMetaMethod<C>(meta, 0x082E1126, "Sc_IsLowerOrEqualThreshold"_qs, &C::Sc_IsLowerOrEqualThreshold);
    RegisterMetaMethod<C>(meta, 0x082E1128, "Sc_IsLowerThreshold"_qs, &C::Sc_IsLowerThreshold);
    RegisterMetaMethod<C>(meta, 0x082D876D, "Sc_IsEqualThreshold"_qs, &C::Sc_IsEqualThreshold);
    RegisterMetaMethod<C>(meta, 0x082D877B, "Sc_IsNotEqualThreshold"_qs, &C::Sc_IsNotEqualThreshold);
}

bool qCCounterGoState::Serialize(qISerializer& s)
{
    return s.SerializeInt(m_iCurrentValue, "m_iCurrentValue");
}

bool qCCounterGo::Serialize(qISerializer& s)
{
    // The order of the calls is the order of the data, and the chain stops at the first part that
    // fails.
    return qCTScalarScriptValueGO<i32>::Serialize(s) && s.SerializeInt(m_iThreshold, "m_iThreshold") &&
           SerializeGameCallSignal(s, m_oThresholdSignal);
}

void qCCounterGo::OnEnterScene()
{
    qCTScalarScriptValueGO<i32>::OnEnterScene();
    StartSignals(GetScene(), {&m_oThresholdSignal});
}

void qCCounterGo::OnSceneChanged()
{
    qCTScalarScriptValueGO<i32>::OnSceneChanged();
    SignalsSceneChanged({&m_oThresholdSignal});
}

void qCCounterGo::OnExitScene()
{
    StopSignals({&m_oThresholdSignal});
    qCTScalarScriptValueGO<i32>::OnExitScene();
}

qIMetaClass* qCCounterGo::GetSaveStateClass() const
{
    return qCCounterGoState::GetStaticMetaClass();
}

void qCCounterGo::SaveState(qIGoState* state)
{
    // The cast is unchecked: state must be an instance of the class that GetSaveStateClass
    // returns.
    static_cast<qCCounterGoState*>(state)->m_iCurrentValue = m_tCurrentValue;
}

void qCCounterGo::LoadState(qIGoState* state)
{
    // Assigned directly, so restoring a count equal to the threshold fires nothing.
    m_tCurrentValue = static_cast<const qCCounterGoState*>(state)->m_iCurrentValue;
}

void qCCounterGo::Sc_IncrementByOne()
{
    // Add is used because a plain + is undefined on signed overflow. With the default threshold of
    // 5, the step from 4 to 5 fires and the one from 5 to 6 does not; after stepping back down to
    // 4, the next step up fires again.
    m_tCurrentValue = qScriptValueDetail::Add(m_tCurrentValue, 1);
    if (m_tCurrentValue == m_iThreshold)
        FireSignal(m_oThresholdSignal, this);
}

void qCCounterGo::Sc_DecrementByOne()
{
    m_tCurrentValue = qScriptValueDetail::Sub(m_tCurrentValue, 1);
}
