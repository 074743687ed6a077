#include "entity/EntityCpntState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillStateSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("State"_qs);
    metaClass->SetVersion(qCEntityCpntStateSettings::kVersionMajor, qCEntityCpntStateSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryScripting());
}

void FillStateMachineSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("State Machine"_qs);
    metaClass->SetVersion(qCEntityCpntStateMachineSettings::kVersionMajor,
                          qCEntityCpntStateMachineSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryScripting());
}

void SetOwner(qCTVector<qCEntityCpntPicker>& pickers, qIEntityCpntSettings* owner)
{
    for (qCEntityCpntPicker& picker : pickers)
        picker.m_pOwner = owner;
}

// The components the pickers name on entity, in order; pickers that name nothing are left out.
void PickCpnts(qCTVector<qIEntityCpnt*>& out, const qCTVector<qCEntityCpntPicker>& pickers, const qCEntity* entity)
{
    for (const qCEntityCpntPicker& picker : pickers)
        if (qIEntityCpnt* cpnt = picker.Pick(entity))
            out.Append(cpnt);
}

// Requests on each component in list order. The list is copied: a request can reach code that
// changes the owner's lists.
void ActivateCpnts(const qCTVector<qIEntityCpnt*>& cpnts)
{
    const qCTVector<qIEntityCpnt*> copy = cpnts;
    for (qIEntityCpnt* cpnt : copy)
        cpnt->Activate();
}

void DeactivateCpnts(const qCTVector<qIEntityCpnt*>& cpnts)
{
    const qCTVector<qIEntityCpnt*> copy = cpnts;
    for (qIEntityCpnt* cpnt : copy)
        cpnt->Deactivate();
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntStateSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillStateSettings)
Q_META_CLASS_REGISTER(qCEntityCpntState, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntStateMachineSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillStateMachineSettings)
Q_META_CLASS_REGISTER(qCEntityCpntStateMachine, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// State

bool qCEntityCpntStateSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // The first version kept its own auto-deactivation flag here.
    if (!saving && version == 0 && !s.SerializeBool(m_bAutoDeactivate, ""))
        return false;
    static constexpr EList kStoredOrder[] = {List_EnterActivations,        List_EnterDeactivations,
                                             List_StartUpEnterActivations, List_OrdinaryEnterActivations,
                                             List_LeaveActivations,        List_LeaveDeactivations};
    for (EList list : kStoredOrder)
        if (!SerializeVector(s, m_avLists[list]))
            return false;
    if (saving || version >= 2)
        return SerializeVector(s, m_avLists[List_InState]);
    return true;
}

const qIMetaClass* qCEntityCpntStateSettings::GetCpntMetaClass() const
{
    return qCEntityCpntState::s_pMetaClass;
}

void qCEntityCpntStateSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCTVector<qCEntityCpntPicker>& list : m_avLists)
        SetOwner(list, this);
}

qCEntityCpntState::qCEntityCpntState(const qCEntityCpntState& other) : qIEntityCpnt(other)
{
    for (u32 i = 0; i < qCEntityCpntStateSettings::List_Count; ++i)
        m_avpLists[i] = other.m_avpLists[i];
}

void qCEntityCpntState::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntStateSettings*>(m_pSettings);
    if (!settings)
        return;
    for (u32 i = 0; i < qCEntityCpntStateSettings::List_Count; ++i)
        PickCpnts(m_avpLists[i], settings->m_avLists[i], m_pEntity);
}

void qCEntityCpntState::UnresolveLinks()
{
    for (qCTVector<qIEntityCpnt*>& list : m_avpLists)
        list.Clear();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntState::OnActivate()
{
    using S = qCEntityCpntStateSettings;
    DeactivateCpnts(m_avpLists[S::List_EnterDeactivations]);
    ActivateCpnts(m_avpLists[S::List_EnterActivations]);
    const bool startUp = m_pEntity && m_pEntity->IsInInitialActivation();
    ActivateCpnts(m_avpLists[startUp ? S::List_StartUpEnterActivations : S::List_OrdinaryEnterActivations]);
    ActivateCpnts(m_avpLists[S::List_InState]);
}

void qCEntityCpntState::OnDeactivate()
{
    using S = qCEntityCpntStateSettings;
    DeactivateCpnts(m_avpLists[S::List_InState]);
    DeactivateCpnts(m_avpLists[S::List_LeaveDeactivations]);
    if (!m_pEntity || !m_pEntity->IsDeactivatingAll())
        ActivateCpnts(m_avpLists[S::List_LeaveActivations]);
}

// ---------------------------------------------------------------------------------------------
// State machine

bool qCEntityCpntStateMachineSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && SerializeVector(s, m_vStates);
}

const qIMetaClass* qCEntityCpntStateMachineSettings::GetCpntMetaClass() const
{
    return qCEntityCpntStateMachine::s_pMetaClass;
}

void qCEntityCpntStateMachineSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    SetOwner(m_vStates, this);
}

qCEntityCpntStateMachine::qCEntityCpntStateMachine(const qCEntityCpntStateMachine& other)
    : qIEntityCpnt(other), m_vpStates(other.m_vpStates)
{
}

void qCEntityCpntStateMachine::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const auto* settings = static_cast<const qCEntityCpntStateMachineSettings*>(m_pSettings))
        PickCpnts(m_vpStates, settings->m_vStates, m_pEntity);
}

void qCEntityCpntStateMachine::UnresolveLinks()
{
    m_vpStates.Clear();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntStateMachine::OnActivate()
{
    for (qIEntityCpnt* state : m_vpStates)
        state->m_oActivationBeginSignal.ConnectMember<&qCEntityCpntStateMachine::_OnStateActivated>(this);
    if (!m_vpStates.IsEmpty())
        m_vpStates[0]->Activate();
}

void qCEntityCpntStateMachine::OnDeactivate()
{
    for (qIEntityCpnt* state : m_vpStates)
        state->m_oActivationBeginSignal.RemoveMember<&qCEntityCpntStateMachine::_OnStateActivated>(this);
}

void qCEntityCpntStateMachine::_OnStateActivated(qIEntityCpnt* state)
{
    const qCTVector<qIEntityCpnt*> states = m_vpStates;
    for (qIEntityCpnt* other : states)
        if (other != state)
            other->Deactivate();
}
