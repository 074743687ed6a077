/*
 * Evaluates a probe on request and fires one of two signals by the outcome. The scene methods keep
 * the probe running for as long as the signals are: it starts before them and stops after them.
 * Serialization, checks and scene changes cover the probe and both signals alike.
 */
#include "game_objects/Condition.h"

#include "game_framework/GameTest.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/LogicSignals.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"

Q_META_CLASS_REGISTER(qCConditionGo, qIImmaterialGo, MetaClassOption_None, &qCConditionGo::_RegisterMembers)

void qCConditionGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCConditionGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Condition"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
    SetClassCategory(meta, GetScriptAndStructureCategory());
    RegisterMetaAttribute<C, &C::m_oCallTrue>(meta, 0x2031u, "m_oCallTrue"_qs, "Signal if true"_qs);
    RegisterMetaAttribute<C, &C::m_oCallFalse>(meta, 0x2034u, "m_oCallFalse"_qs, "Signal if false"_qs);
    RegisterMetaAttribute<C, &C::m_oProbe>(meta, 0x2032u, "m_oProbe"_qs, "Probe"_qs);
    RegisterMetaMethod<C>(meta, 0x2033u, "Sc_TriggerIn"_qs, &C::Sc_TriggerIn);
}

bool qCConditionGo::Serialize(qISerializer& s)
{
    if (!qISignalLogicGo::Serialize(s) || !SerializeGameCallSignal(s, m_oCallTrue))
        return false;
    // The false signal came with version 1.1. Reading 1.0 data skips it, so the next item taken
    // from the stream is the probe; reading it regardless would shift everything after it.
    if ((s.IsSaving() || s.GetClassVersion(kTypeId) >= qSClassInfo{1, 1}) && !SerializeGameCallSignal(s, m_oCallFalse))
        return false;
    return s.SerializeObject(m_oProbe, "m_oProbe");
}

void qCConditionGo::VisitSignals(const qFnSignalVisit& visit)
{
    // A signal added to this class needs a visit here too, or code that reaches the signals
    // through this method will miss it.
    visit(m_oCallTrue);
    visit(m_oCallFalse);
}

// The probe comes between the base part and the signals: the common order does not fit here.
void qCConditionGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    m_oProbe.Start();
    StartOwnSignals();
}

void qCConditionGo::OnSceneChanged()
{
    qIImmaterialGo::OnSceneChanged();
    m_oProbe.OnSceneChanged();
    OwnSignalsSceneChanged();
}

void qCConditionGo::OnExitScene()
{
    qISignalLogicGo::OnExitScene();
    m_oProbe.Stop();
}

void qCConditionGo::Check(u32 pass, qCCheckReport& report)
{
    qISignalLogicGo::Check(pass, report);
    m_oProbe.Check(pass, report, this);
}

void qCConditionGo::Sc_TriggerIn()
{
    bool holds = false;
    // The return value tells whether the test could be evaluated, and holds carries its outcome. A
    // failed evaluation is therefore not treated as false: m_oCallFalse stays silent too.
    if (!m_oProbe.Evaluate(holds))
        return;
    FireSignal(holds ? m_oCallTrue : m_oCallFalse, this);
}
