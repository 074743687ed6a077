/*
 * Drives one game-call signal from game start, from a per-update step and from script calls.
 * OnGameStart sets the enabled flag and joins the step when an update mode is on; GameUpdateSignal
 * then runs from that step and decides whether to stay in it. The signal follows the object
 * through the scene: started after the base part has entered, stopped before the base part exits.
 * Save states carry the enabled flag but not the step membership.
 */
#include "game_objects/BasicSignal.h"

#include "game_objects/GameObjectClasses.h"
#include "game_objects/LogicSignals.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"

Q_META_CLASS_REGISTER(qCBasicSignalGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCBasicSignalGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCGoStateBasicSignalGo, qIGoState, MetaClassOption_None, &FillActiveGoState<qCGoStateBasicSignalGo>)

void qCBasicSignalGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Basic signal"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
    SetClassCategory(meta, GetScriptAndStructureCategory());
    Q_META_ATTRIBUTE(meta, qCBasicSignalGo, m_bActiveOnStart, 0x1FA5);
    if (auto* a = Q_META_ATTRIBUTE(meta, qCBasicSignalGo, m_bTriggerSignalOnStart, 0x1FA6))
        a->SetLabel("Trigger on start"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, qCBasicSignalGo, m_bTriggerOnFirstUpdate, 0x08CC65B6))
        a->SetLabel("Trigger on first update"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, qCBasicSignalGo, m_bTriggerEveryFrame, 0x0703156D))
        a->SetLabel("Trigger on every update"_qs);
    Q_META_ATTRIBUTE(meta, qCBasicSignalGo, m_oSignal, 0x1FA7);

    RegisterMetaMethod<qCBasicSignalGo>(meta, 0x1FAB, "Sc_SetEnabled"_qs, &qCBasicSignalGo::Sc_SetEnabled,
                                        {"Enabled"_qs});
    RegisterMetaMethod<qCBasicSignalGo>(meta, 0x1FA8, "Sc_Enable"_qs, &qCBasicSignalGo::Sc_Enable);
    RegisterMetaMethod<qCBasicSignalGo>(meta, 0x1FA9, "Sc_Disable"_qs, &qCBasicSignalGo::Sc_Disable);
    RegisterMetaMethod<qCBasicSignalGo>(meta, 0x1FAA, "Sc_Trigger"_qs, &qCBasicSignalGo::Sc_Trigger);
}

qCBasicSignalGo::~qCBasicSignalGo()
{
    // Leaving here keeps the step from holding a pointer to a destroyed object. This also runs for
    // objects that never joined or have already left.
    m_oStep.Leave<Step>(this);
}

bool qCBasicSignalGo::Serialize(qISerializer& s)
{
    if (!qIImmaterialGo::Serialize(s) || !s.SerializeBool(m_bActiveOnStart, "m_bActiveOnStart") ||
        !s.SerializeBool(m_bTriggerSignalOnStart, "m_bTriggerSignalOnStart") || !SerializeGameCallSignal(s, m_oSignal))
        return false;
    // Only reading asks the stream for a version; saving and releasing use the current one, so
    // both later fields are passed through. Data of version 1.1, for example, supplies
    // m_bTriggerEveryFrame, while m_bTriggerOnFirstUpdate keeps the value it had.
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    const qSClassInfo version = reading ? s.GetClassVersion(kTypeId) : qSClassInfo{kVersionMajor, kVersionMinor};
    if (version.m_uMinor >= 1 && !s.SerializeBool(m_bTriggerEveryFrame, "m_bTriggerEveryFrame"))
        return false;
    if (version.m_uMinor >= 2 && !s.SerializeBool(m_bTriggerOnFirstUpdate, "m_bTriggerOnFirstUpdate"))
        return false;
    return true;
}

void qCBasicSignalGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    StartSignals(GetScene(), {&m_oSignal});
}

void qCBasicSignalGo::OnSceneChanged()
{
    qIImmaterialGo::OnSceneChanged();
    SignalsSceneChanged({&m_oSignal});
}

void qCBasicSignalGo::OnExitScene()
{
    StopSignals({&m_oSignal});
    qIImmaterialGo::OnExitScene();
}

void qCBasicSignalGo::Check(u32 pass, qCCheckReport& report)
{
    qIImmaterialGo::Check(pass, report);
    CheckSignals(pass, report, this, {&m_oSignal});
}

void qCBasicSignalGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    m_bEnabled = m_bActiveOnStart;
    // The enabled flag is not consulted, so an object that starts inactive still fires here and in
    // its updates.
    if (m_bTriggerSignalOnStart)
        FireSignal(m_oSignal, this);
    if (m_bTriggerEveryFrame || m_bTriggerOnFirstUpdate)
        m_oStep.Join<Step>(this);
}

void qCBasicSignalGo::OnGameStop()
{
    qIImmaterialGo::OnGameStop();
    m_oStep.Leave<Step>(this);
}

qIMetaClass* qCBasicSignalGo::GetSaveStateClass() const
{
    return qCGoStateBasicSignalGo::GetStaticMetaClass();
}

void qCBasicSignalGo::SaveState(qIGoState* state)
{
    // The cast relies on GetSaveStateClass naming this state class; LoadState makes the same
    // assumption.
    static_cast<qCGoStateBasicSignalGo*>(state)->m_bActive = m_bEnabled;
}

void qCBasicSignalGo::LoadState(qIGoState* state)
{
    m_bEnabled = static_cast<const qCGoStateBasicSignalGo*>(state)->m_bActive;
    if (!m_bEnabled)
        m_oStep.Leave<Step>(this);
}

void qCBasicSignalGo::GameUpdateSignal(const qSTime&)
{
    FireSignal(m_oSignal, this);
    // With both update modes set, every-frame wins and the object stays in the step. With
    // first-update alone, this first call fires once and ends the membership.
    if (!m_bTriggerEveryFrame)
        m_oStep.Leave<Step>(this);
}

void qCBasicSignalGo::Sc_Trigger()
{
    if (m_bEnabled)
        FireSignal(m_oSignal, this);
}
