/*
 * Switches components of an entity on and off in response to activations. Settings hold pickers,
 * which LoadResources ties to their owner; ResolveLinks turns them into component pointers, which
 * activation and deactivation then walk. A state runs its lists through the shared Enter and Leave
 * helpers, while a state machine connects to the activation-begin signals of its states and turns
 * off the others. Resolving appends to the pointer lists, so UnresolveLinks has to empty them
 * before links are resolved again.
 */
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
    metaClass->SetDescription(qCTStringRef<qChar>(qCEntityCpntStateSettings::kHelpText));
    metaClass->SetVersion(qCEntityCpntStateSettings::kVersionMajor, qCEntityCpntStateSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryScripting());
}

void FillStateMachineSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("State Machine"_qs);
    metaClass->SetDescription(qCTStringRef<qChar>(qCEntityCpntStateMachineSettings::kHelpText));
    metaClass->SetVersion(qCEntityCpntStateMachineSettings::kVersionMajor,
                          qCEntityCpntStateMachineSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryScripting());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lists shared by the state components

bool qSEntityCpntStateLists::SerializeFirstSix(qISerializer& s, qCTVector<qCEntityCpntPicker>* lists)
{
    // This array, not the numbering of EList, fixes the stored layout: list 3 comes second, before
    // lists 1 and 2. Loading and saving both walk it, so reordering it would put existing data
    // into the wrong lists.
    static constexpr EList kStoredOrder[] = {EnterActivations,         EnterDeactivations, StartUpEnterActivations,
                                             OrdinaryEnterActivations, LeaveActivations,   LeaveDeactivations};
    for (EList list : kStoredOrder)
        if (!SerializeVector(s, lists[list]))
            return false;
    return true;
}

void qSEntityCpntStateLists::SetOwner(qCTVector<qCEntityCpntPicker>& pickers, qIEntityCpntSettings* owner)
{
    for (qCEntityCpntPicker& picker : pickers)
        picker.m_pOwner = owner;
}

void qSEntityCpntStateLists::PickCpnts(qCTVector<qIEntityCpnt*>& out, const qCTVector<qCEntityCpntPicker>& pickers,
                                       const qCEntity* entity)
{
    // Nothing is cleared or deduplicated here: two pickers that name the same component put it in
    // out twice, and it then gets two requests.
    for (const qCEntityCpntPicker& picker : pickers)
        if (qIEntityCpnt* cpnt = picker.Pick(entity))
            out.Append(cpnt);
}

// The list is copied: a request can reach code that changes the owner's lists.
void qSEntityCpntStateLists::ActivateCpnts(const qCTVector<qIEntityCpnt*>& cpnts)
{
    const qCTVector<qIEntityCpnt*> copy = cpnts;
    for (qIEntityCpnt* cpnt : copy)
        cpnt->Activate();
}

void qSEntityCpntStateLists::DeactivateCpnts(const qCTVector<qIEntityCpnt*>& cpnts)
{
    const qCTVector<qIEntityCpnt*> copy = cpnts;
    for (qIEntityCpnt* cpnt : copy)
        cpnt->Deactivate();
}

void qSEntityCpntStateLists::Enter(const qCTVector<qIEntityCpnt*>* lists, const qCEntity* entity)
{
    // Deactivations go first, so that a component listed in both 3 and 0 gets its activation
    // request last.
    DeactivateCpnts(lists[EnterDeactivations]);
    ActivateCpnts(lists[EnterActivations]);
    // A null entity counts as an ordinary activation. During the start-up pass list 1 is used and
    // list 2 is skipped; otherwise it is the reverse.
    const bool startUp = entity && entity->IsActivatingAtStart();
    ActivateCpnts(lists[startUp ? StartUpEnterActivations : OrdinaryEnterActivations]);
    ActivateCpnts(lists[InState]);
}

bool qSEntityCpntStateLists::Leave(const qCTVector<qIEntityCpnt*>* lists, const qCEntity* entity)
{
    DeactivateCpnts(lists[InState]);
    DeactivateCpnts(lists[LeaveDeactivations]);
    // Checked after the deactivations, which are made in either case; only the leave activations
    // depend on it.
    if (entity && entity->IsDeactivatingAll())
        return false;
    ActivateCpnts(lists[LeaveActivations]);
    return true;
}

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
    // Minor 0 data holds the flag and six lists, minor 1 the six lists alone, minor 2 all seven.
    // Saving uses the current minor and so writes no flag here.
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // The first version kept its own auto-deactivation flag here.
    if (!saving && version == 0 && !s.SerializeBool(m_bAutoDeactivate, ""))
        return false;
    if (!qSEntityCpntStateLists::SerializeFirstSix(s, m_avLists))
        return false;
    // For older data list 6 keeps the content it had before the call.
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
        qSEntityCpntStateLists::SetOwner(list, this);
}

// Copies the resolved pointers as they are, so the copy refers to the same components as the
// original until its own links are unresolved and resolved again.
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
        qSEntityCpntStateLists::PickCpnts(m_avpLists[i], settings->m_avLists[i], m_pEntity);
}

void qCEntityCpntState::UnresolveLinks()
{
    for (qCTVector<qIEntityCpnt*>& list : m_avpLists)
        list.Clear();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntState::OnActivate()
{
    qSEntityCpntStateLists::Enter(m_avpLists, m_pEntity);
}

void qCEntityCpntState::OnDeactivate()
{
    qSEntityCpntStateLists::Leave(m_avpLists, m_pEntity);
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
    qSEntityCpntStateLists::SetOwner(m_vStates, this);
}

qCEntityCpntStateMachine::qCEntityCpntStateMachine(const qCEntityCpntStateMachine& other)
    : qIEntityCpnt(other), m_vpStates(other.m_vpStates)
{
}

void qCEntityCpntStateMachine::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const auto* settings = static_cast<const qCEntityCpntStateMachineSettings*>(m_pSettings))
        qSEntityCpntStateLists::PickCpnts(m_vpStates, settings->m_vStates, m_pEntity);
}

void qCEntityCpntStateMachine::UnresolveLinks()
{
    m_vpStates.Clear();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntStateMachine::OnActivate()
{
    // Connected before the first activation, so that the first state's own start already reaches
    // _OnStateActivated and turns off states that were active beforehand.
    for (qIEntityCpnt* state : m_vpStates)
        state->m_oActivationBeginSignal.ConnectMember<&qCEntityCpntStateMachine::_OnStateActivated>(this);
    // Index 0 is the first state that resolved, not the first picker: if picker 0 names nothing
    // and picker 1 names B, B is activated. With no states nothing is switched.
    if (!m_vpStates.IsEmpty())
        m_vpStates[0]->Activate();
}

void qCEntityCpntStateMachine::OnDeactivate()
{
    // Walks the list that OnActivate connected, so the list must not be cleared before this has
    // run.
    for (qIEntityCpnt* state : m_vpStates)
        state->m_oActivationBeginSignal.RemoveMember<&qCEntityCpntStateMachine::_OnStateActivated>(this);
}

void qCEntityCpntStateMachine::_OnStateActivated(qIEntityCpnt* state)
{
    // Deactivating a state can reach other code, so the loop works on a copy. With A, B and C
    // listed and B starting, A and C get a Deactivate request, whether active or not, and B is
    // left alone.
    const qCTVector<qIEntityCpnt*> states = m_vpStates;
    for (qIEntityCpnt* other : states)
        if (other != state)
            other->Deactivate();
}
