/*
 * Turns requests to switch a component on or off into complete transitions, with its links,
 * persistent entry, phases and saved activation hanging on them. Activate and Deactivate refuse,
 * count or start; _Activate and _Deactivate run a transition and replay what was counted meanwhile
 * by calling each other. They share the two pending counts and the active, activating and
 * deactivating flags. Init has to come first, because links, binding and phases all go through the
 * stored entity.
 */
#include "entity/EntityCpnt.h"

#include "entity/Entity.h"
#include "entity/EntityCpntPersistentData.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityUpdatePhases.h"
#include "meta/MetaClass.h"

// Components are made by their settings: the class itself only serves kind-of tests and type ids.
Q_META_CLASS_REGISTER(qIEntityCpnt, qCNullClass, MetaClassOption_Abstract, nullptr)

void qIEntityCpnt::Init(qCEntity* entity)
{
    m_pEntity = entity;
    m_bInitialised = true;
    PublishEntityValue(m_vActiveValueListeners, qCEntityValueUnionArg::FromBool(false));
    PublishEntityValue(m_vInactiveValueListeners, qCEntityValueUnionArg::FromBool(true));
}

void qIEntityCpnt::Uninit()
{
    m_bInitialised = false;
    m_pEntity = nullptr;
}

void qIEntityCpnt::ResolveLinks()
{
    // Same order as the settings' pickers: 0 is activated on activation, 1 is activated on
    // deactivation, 2 follows the component both ways.
    qIEntityCpnt** links[3] = {&m_pLinkOnActivation, &m_pLinkOnDeactivation, &m_pChildLink};
    for (u32 i = 0; i < 3; ++i)
        *links[i] = m_pSettings ? m_pSettings->m_aoLinkedCpnts[i].Pick(m_pEntity) : nullptr;
    m_bLinksResolved = true;
}

void qIEntityCpnt::UnresolveLinks()
{
    m_pLinkOnActivation = m_pLinkOnDeactivation = m_pChildLink = nullptr;
    m_bLinksResolved = false;
}

void qIEntityCpnt::BindPersistentData()
{
    const u32 nameId = m_pSettings ? m_pSettings->m_oName.GetId() : 0;
    if (m_pEntity)
        if (const qCEntityPersistentDataList* entries = m_pEntity->GetPersistentDataList())
            for (qCEntityCpntPersistentData* entry : *entries)
                if (entry && (entry->GetName().GetId() == 0 || entry->GetName().GetId() == nameId))
                {
                    // The first match in list order wins, so an entry with name id 0 standing
                    // ahead of the one with the component's own name is taken instead.
                    m_pPersistentData = entry;
                    entry->Bind(this, &qIEntityCpnt::OnPersistentActivation);
                    break;
                }
    m_uPendingActivations = m_uPendingDeactivations = 0;
    m_bPersistentDataBound = true;
}

void qIEntityCpnt::UnbindPersistentData()
{
    if (m_pPersistentData)
        m_pPersistentData->Unbind();
    m_pPersistentData = nullptr;
    m_bPersistentDataBound = false;
}

// Makes requests rather than transitions, so the refusal rules and pending counts also hold for
// SetActivated and OnActivatedValue, which end here.
void qIEntityCpnt::OnPersistentActivation(void* cpnt, bool active)
{
    auto* self = static_cast<qIEntityCpnt*>(cpnt);
    if (active)
        self->Activate();
    else
        self->Deactivate();
}

void qIEntityCpnt::PublishActiveState()
{
    PublishEntityValue(m_vActiveValueListeners, qCEntityValueUnionArg::FromBool(m_bActive));
    PublishEntityValue(m_vInactiveValueListeners, qCEntityValueUnionArg::FromBool(!m_bActive));
}

qCEntityValueListeners* qIEntityCpnt::GetValueListeners(u32 valueId)
{
    if (valueId == kActiveValueId)
        return &m_vActiveValueListeners;
    if (valueId == kInactiveValueId)
        return &m_vInactiveValueListeners;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Requests and transitions

void qIEntityCpnt::Activate()
{
    if (m_pEntity && m_pEntity->IsDeactivatingAll())
        return;
    if (m_pSettings && m_pEntity)
    {
        // Each state of the flag has its own permission. Deactivate has no such test, so a refused
        // component can still be switched off.
        const bool flagged = m_pEntity->GetNetworkFlag();
        if (flagged ? !m_pSettings->m_bActiveWhenEntityFlagged : !m_pSettings->m_bActiveWhenEntityNotFlagged)
            return;
    }
    // True during the activation itself too. A repeated activation counts only against a pending
    // deactivation; on a settled component both counts are 0 and nothing happens.
    if (m_bActive)
    {
        if (m_uPendingActivations < m_uPendingDeactivations)
            ++m_uPendingActivations;
    }
    else if (!m_bDeactivating)
        _Activate();
    else
        ++m_uPendingActivations;
}

void qIEntityCpnt::Deactivate()
{
    // A settled component switches off at once and one still activating counts the request. An
    // inactive one counts it only to answer an activation pending from its running deactivation.
    if (m_bActive && !m_bActivating)
        _Deactivate();
    else if (m_bActive)
        ++m_uPendingDeactivations;
    else if (m_uPendingDeactivations < m_uPendingActivations)
        ++m_uPendingDeactivations;
}

void qIEntityCpnt::_Activate()
{
    const bool initialPass = m_pEntity && m_pEntity->IsActivatingAtStart();
    // Raised before the first callback, so listeners see an active component and a request they
    // make is counted instead of nesting a second transition.
    m_bActivating = m_bActive = true;
    m_oActivationBeginSignal.Invoke(this);
    PublishEntityValue(m_vActiveValueListeners, qCEntityValueUnionArg::FromBool(true));
    PublishEntityValue(m_vInactiveValueListeners, qCEntityValueUnionArg::FromBool(false));
    if (m_pPersistentData && !initialPass)
        m_pPersistentData->SetActive(true);
    OnActivate();
    if (m_pLinkOnActivation)
        m_pLinkOnActivation->Activate();
    if (m_pChildLink)
        m_pChildLink->Activate();
    m_oActivationEndSignal.Invoke(this);
    m_bActivating = false;
    // Handled as one more pending deactivation, so it takes the same path as one requested during
    // OnActivate.
    if (m_pSettings && m_pSettings->m_bAutoDeactivate)
        ++m_uPendingDeactivations;
    if (m_uPendingDeactivations != 0)
    {
        // Deactivate then Activate during OnActivate leave 1 and 1: deactivations drop to 0,
        // _Deactivate runs, finds the one activation and calls _Activate, so the component ends
        // active. With no activation pending, two deactivations fold into one.
        if (m_uPendingActivations != 0)
            --m_uPendingDeactivations;
        else
            m_uPendingDeactivations = 0;
        _Deactivate();
    }
}

void qIEntityCpnt::_Deactivate()
{
    // While the entity deactivates everything, just the signals and OnDeactivate run: the
    // persistent entry keeps its state and no linked component is switched on in the middle of the
    // pass.
    const bool all = m_pEntity && m_pEntity->IsDeactivatingAll();
    m_bDeactivating = true;
    m_bActive = false;
    m_oDeactivationBeginSignal.Invoke(this);
    if (!all)
    {
        PublishEntityValue(m_vActiveValueListeners, qCEntityValueUnionArg::FromBool(false));
        PublishEntityValue(m_vInactiveValueListeners, qCEntityValueUnionArg::FromBool(true));
        if (m_pPersistentData)
            m_pPersistentData->SetActive(false);
    }
    OnDeactivate();
    if (!all)
    {
        if (m_pChildLink)
            m_pChildLink->Deactivate();
        if (m_pLinkOnDeactivation)
            m_pLinkOnDeactivation->Activate();
    }
    m_oDeactivationEndSignal.Invoke(this);
    m_bDeactivating = false;
    if (m_uPendingActivations != 0)
    {
        // The mirror case: Activate then Deactivate during OnDeactivate leave 1 and 1, so the
        // component goes on, then off again, and ends inactive.
        if (m_uPendingDeactivations != 0)
            --m_uPendingActivations;
        else
            m_uPendingActivations = 0;
        // The entity's flag was tested when the request was counted; it is not asked again here.
        _Activate();
    }
}

void qIEntityCpnt::ActivateCpnt(void*, qIEntityCpnt* cpnt)
{
    if (cpnt)
        cpnt->Activate();
}

void qIEntityCpnt::DeactivateCpnt(void*, qIEntityCpnt* cpnt)
{
    if (cpnt)
        cpnt->Deactivate();
}

void qIEntityCpnt::SetActivated(void*, qIEntityCpnt* cpnt, bool active)
{
    if (cpnt)
        OnPersistentActivation(cpnt, active);
}

void qIEntityCpnt::OnActivatedValue(qIEntityCpnt* cpnt, const qCEntityValueUnionArg& value)
{
    if (cpnt)
        OnPersistentActivation(cpnt, value.GetValue().GetBool());
}

// ---------------------------------------------------------------------------------------------
// Phases

qCScheduler* qIEntityCpnt::GetPhaseScheduler(EEntityPhase phase) const
{
    qIEntitySceneHost* host = m_pEntity ? m_pEntity->GetSceneHost() : nullptr;
    return host ? host->GetPhaseScheduler(phase) : nullptr;
}

void qIEntityCpnt::RegisterPhase(EEntityPhase phase, i32 priority)
{
    // Set even when there is no scheduler, so the flag tells that the phase was asked for, not
    // that a step exists.
    m_abPhaseRegistered[phase] = true;
    if (qCScheduler* scheduler = GetPhaseScheduler(phase))
        qCEntityUpdatePhases::AddCpnt(*scheduler, phase, this, priority);
}

// Pass the priority used to register: besides the phase's scheduler and the component, it is all
// that RemoveCpnt gets.
void qIEntityCpnt::UnregisterPhase(EEntityPhase phase, i32 priority)
{
    m_abPhaseRegistered[phase] = false;
    if (qCScheduler* scheduler = GetPhaseScheduler(phase))
        qCEntityUpdatePhases::RemoveCpnt(*scheduler, this, priority);
}

void qIEntityCpnt::RegisterPreUpdate(i32 priority) { RegisterPhase(EntityPhase_PreUpdate, priority); }
void qIEntityCpnt::RegisterStepUpdate(i32 priority) { RegisterPhase(EntityPhase_Step, priority); }
void qIEntityCpnt::RegisterPostUpdate(i32 priority) { RegisterPhase(EntityPhase_PostUpdate, priority); }
void qIEntityCpnt::RegisterLastUpdate(i32 priority) { RegisterPhase(EntityPhase_Last, priority); }
void qIEntityCpnt::RegisterUnscaledUpdate(i32 priority) { RegisterPhase(EntityPhase_Unscaled, priority); }
void qIEntityCpnt::UnregisterPreUpdate(i32 priority) { UnregisterPhase(EntityPhase_PreUpdate, priority); }
void qIEntityCpnt::UnregisterStepUpdate(i32 priority) { UnregisterPhase(EntityPhase_Step, priority); }
void qIEntityCpnt::UnregisterPostUpdate(i32 priority) { UnregisterPhase(EntityPhase_PostUpdate, priority); }
void qIEntityCpnt::UnregisterLastUpdate(i32 priority) { UnregisterPhase(EntityPhase_Last, priority); }
void qIEntityCpnt::UnregisterUnscaledUpdate(i32 priority) { UnregisterPhase(EntityPhase_Unscaled, priority); }

// Works on a copy and changes the elapsed time alone: 0.02 with a factor of 0.5 becomes 0.01.
// Without an entity the time passes unchanged.
qSTime qIEntityCpnt::ScaleTime(const qSTime& time) const
{
    qSTime scaled = time;
    if (m_pEntity)
        scaled.m_fElapsed *= m_pEntity->GetTimeFactor();
    return scaled;
}

void qIEntityCpnt::_PreUpdate(const qSTime& time)
{
    // Kept unscaled and before the call, so an override can read the raw time beside its scaled
    // argument.
    m_oLastPhaseTime = time;
    PreUpdate(ScaleTime(time));
}

void qIEntityCpnt::_StepUpdate(const qSTime& time)
{
    m_oLastPhaseTime = time;
    StepUpdate(ScaleTime(time));
}

void qIEntityCpnt::_PostUpdate(const qSTime& time)
{
    m_oLastPhaseTime = time;
    PostUpdate(ScaleTime(time));
}

void qIEntityCpnt::_LastUpdate(const qSTime& time)
{
    m_oLastPhaseTime = time;
    LastUpdate(ScaleTime(time));
}

void qIEntityCpnt::_UnscaledUpdate(const qSTime& time)
{
    m_oLastPhaseTime = time;
    UnscaledUpdate(time);
}

// ---------------------------------------------------------------------------------------------
// State records

void qIEntityCpnt::SnapshotState(qIEntityStateStream& stream)
{
    // Copied before the stored scene time is overwritten below; afterwards the time that came with
    // the record would be lost.
    if (!stream.IsWriting())
        m_oRestoredRecord = m_oStoredRecord;
    qIEntitySceneHost* host = m_pEntity ? m_pEntity->GetSceneHost() : nullptr;
    m_oStoredRecord.m_fSceneTime = host ? host->GetSceneTime() : 0.0f;
}

void qIEntityCpnt::SerializeActivationRecord(qIEntityStateStream& stream)
{
    // Reading changes the record alone; the component itself switches in ApplyRestoredActivation.
    if (stream.IsWriting())
        m_oStoredRecord.m_bActive = m_bActive;
    stream.SerializeBool(m_oStoredRecord.m_bActive);
    stream.SerializeFloat(m_oStoredRecord.m_fSceneTime);
}

void qIEntityCpnt::ApplyRestoredActivation()
{
    // No record has been restored, so the current activation stands.
    if (m_oRestoredRecord.m_fSceneTime == qSEntityCpntActivationRecord::kNoTime)
        return;
    if (m_oStoredRecord.m_bActive == m_bActive)
        return;
    // Made as ordinary requests, so a restored activation can still be refused by the entity's
    // flag or counted during a transition.
    if (m_oRestoredRecord.m_bActive)
        Activate();
    else
        Deactivate();
}
