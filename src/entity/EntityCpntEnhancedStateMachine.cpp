/*
 * Keeps at most one state of the entity current and decides on each step whether another takes
 * over. ResolveLinks collects the listed states and hands each its row of the transition matrix as
 * a bit mask; StepUpdate then runs the current state and looks for a successor in list order.
 * Steps, requests and direct SetState calls share one sequence: begin signal, old state off, new
 * state on, end signal, and only then the new current state. Rows and columns of the matrix use
 * the same flag numbering, so removing or swapping flags has to change both.
 */
#include "entity/EntityCpntEnhancedStateMachine.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

#include <string>
#include <utility>

namespace
{
void FillMatrixPart(qIMetaClass* meta)
{
    meta->SetFlags(MetaItem_Trait2, true);
}

void FillMachineSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Enhanced State Machine"_qs);
    metaClass->SetDescription(qCTStringRef<qChar>(qCEntityCpntEnhancedStateMachineSettings::kHelpText));
    metaClass->SetVersion(qCEntityCpntEnhancedStateMachineSettings::kVersionMajor,
                          qCEntityCpntEnhancedStateMachineSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryWipTiklins());
}

// mask with bit set or cleared.
u32 WithBit(u32 mask, u32 bit, bool set)
{
    return set ? (mask | (1u << bit)) : (mask & ~(1u << bit));
}
} // namespace

Q_META_CLASS_REGISTER(qCEnhancedStateMachineFlag, qISerializable, MetaClassOption_None, &FillMatrixPart)
Q_META_CLASS_REGISTER(qCEnhancedStateMachineMatrix, qISerializable, MetaClassOption_None, &FillMatrixPart)
Q_META_CLASS_REGISTER(qCEntityCpntEnhancedStateMachineSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillMachineSettings)
Q_META_CLASS_REGISTER(qCEntityCpntEnhancedStateMachine, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Flag and matrix

qCEnhancedStateMachineFlag::qCEnhancedStateMachineFlag() : m_sName("Unnamed Flag"_qs) {}

bool qCEnhancedStateMachineFlag::Serialize(qISerializer& s)
{
    return s.SerializeUInt(m_uAllowedMask, "") && s.SerializeString(m_sName, "");
}

// With too many flags the vector stays filled although false is returned; the settings' Serialize
// reads its count to tell this case from a failed read.
bool qCEnhancedStateMachineMatrix::Serialize(qISerializer& s)
{
    // More flags than mask bits cannot be told apart: the machine's settings refuse them.
    return SerializeVector(s, m_vFlags) && m_vFlags.GetCount() <= kMaxFlags;
}

void qCEnhancedStateMachineMatrix::AddFlag()
{
    if (m_vFlags.GetCount() >= kMaxFlags)
        return;
    qCEnhancedStateMachineFlag& flag = *m_vFlags.AppendDefault();
    const std::string name = "User Flag " + std::to_string(m_vFlags.GetCount());
    flag.m_sName.Assign(qCTStringRef<qChar>(name.c_str(), u32(name.size())));
}

// Drops both the row and the column of the flag. With three flags, removing flag 0 turns a mask of
// binary 010 into 001: the permission for old flag 1 follows it to its new index 0. Flag indices
// stored in states are not touched.
void qCEnhancedStateMachineMatrix::RemoveFlag(u32 index)
{
    const u32 count = m_vFlags.GetCount();
    if (index >= count)
        return;
    // The last row is not removed but renamed and its mask emptied, which allows no transition.
    if (count == 1)
    {
        m_vFlags[0].m_sName.Assign("Default"_qs);
        m_vFlags[0].m_uAllowedMask = 0;
        return;
    }
    // The columns above the removed one move down; the former last column keeps its bit.
    for (qCEnhancedStateMachineFlag& flag : m_vFlags)
        for (u32 k = index; k + 2 <= count && k + 1 < kMaxFlags; ++k)
            flag.m_uAllowedMask = WithBit(flag.m_uAllowedMask, k, (flag.m_uAllowedMask >> (k + 1)) & 1u);
    m_vFlags.RemoveAt(index);
}

void qCEnhancedStateMachineMatrix::SwapFlags(u32 a, u32 b)
{
    const u32 count = m_vFlags.GetCount();
    if (a >= count || b >= count || a >= kMaxFlags || b >= kMaxFlags)
        return;
    // Columns are swapped in each row, then the two rows themselves. If only flag 0 may go to flag
    // 1, row 0 changes from binary 10 to 01 and then trades places with the empty row 1: now only
    // flag 1 may go to flag 0. Equal indices change nothing.
    for (qCEnhancedStateMachineFlag& flag : m_vFlags)
    {
        const bool bitA = (flag.m_uAllowedMask >> a) & 1u;
        const bool bitB = (flag.m_uAllowedMask >> b) & 1u;
        flag.m_uAllowedMask = WithBit(WithBit(flag.m_uAllowedMask, a, bitB), b, bitA);
    }
    std::swap(m_vFlags[a].m_uAllowedMask, m_vFlags[b].m_uAllowedMask);
    std::swap(m_vFlags[a].m_sName, m_vFlags[b].m_sName);
}

u32 qCEnhancedStateMachineMatrix::GetMask(i32 index) const
{
    if (index < 0 || static_cast<u32>(index) >= m_vFlags.GetCount())
        return 0;
    return m_vFlags[static_cast<u32>(index)].m_uAllowedMask;
}

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntEnhancedStateMachineSettings::qCEntityCpntEnhancedStateMachineSettings()
{
    m_oMatrix.AddFlag();
}

bool qCEntityCpntEnhancedStateMachineSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !SerializeVector(s, m_vStates))
        return false;
    if (s.SerializeObject(m_oMatrix, ""))
        return true;
    const u32 count = m_oMatrix.m_vFlags.GetCount();
    // Separates a matrix refused for its size from other failures; it is logged and trimmed, but
    // the load still fails.
    if (!s.IsSaving() && count > qCEnhancedStateMachineMatrix::kMaxFlags)
    {
        qLogError("Enhanced State Machine '%s': its transition matrix holds %u flags, at most %u are allowed",
                  m_oName.GetNameString().CStr(), count, qCEnhancedStateMachineMatrix::kMaxFlags);
        m_oMatrix.m_vFlags.Resize(qCEnhancedStateMachineMatrix::kMaxFlags);
    }
    return false;
}

const qIMetaClass* qCEntityCpntEnhancedStateMachineSettings::GetCpntMetaClass() const
{
    return qCEntityCpntEnhancedStateMachine::s_pMetaClass;
}

void qCEntityCpntEnhancedStateMachineSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCEntityCpntPicker& picker : m_vStates)
    {
        picker.m_pOwner = this;
        picker.m_pRequiredClass = qCEntityCpntEnhancedStateSettings::s_pMetaClass;
        picker.m_bAcceptAny = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Change signal

bool qCEnhancedStateChangeSignal::Connect(const qSDelegate& delegate)
{
    // Duplicates are not looked for: a delegate connected twice is called twice per change, and
    // each Remove takes out one entry.
    if (!delegate.IsBound())
        return false;
    m_vPairs.Append(delegate);
    return true;
}

bool qCEnhancedStateChangeSignal::Remove(const qSDelegate& delegate)
{
    for (u32 i = 0; i < m_vPairs.GetCount(); ++i)
        if (m_vPairs[i] == delegate)
        {
            m_vPairs.RemoveAt(i);
            return true;
        }
    return false;
}

void qCEnhancedStateChangeSignal::Invoke(qCEntityCpntEnhancedState* oldState, qCEntityCpntEnhancedState* newState) const
{
    if (m_vPairs.IsEmpty())
        return;
    // The pairs of the moment: one added by a listener waits for the next change; one removed by a
    // listener is not called.
    const qCTVector<qSDelegate> pairs = m_vPairs;
    for (const qSDelegate& pair : pairs)
        if (m_vPairs.Contains(pair))
            Delegate::Call(pair, oldState, newState);
}

// ---------------------------------------------------------------------------------------------
// Machine

qCEntityCpntEnhancedStateMachine::qCEntityCpntEnhancedStateMachine(const qCEntityCpntEnhancedStateMachine& other)
    : qIEntityCpnt(other)
    , m_oChangeBeginSignal(other.m_oChangeBeginSignal)
    , m_oChangeEndSignal(other.m_oChangeEndSignal)
    , m_vpStates(other.m_vpStates)
    , m_pCurrentState(other.m_pCurrentState)
{
}

void qCEntityCpntEnhancedStateMachine::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntEnhancedStateMachineSettings*>(m_pSettings);
    if (!settings)
        return;
    // The order of the settings' list is kept, as StepUpdate gives earlier states precedence;
    // pickers that find no enhanced state are left out.
    for (const qCEntityCpntPicker& picker : settings->m_vStates)
        if (qIEntityCpnt* cpnt = picker.PickOfType(m_pEntity, qCEntityCpntEnhancedState::s_pMetaClass))
            m_vpStates.Append(static_cast<qCEntityCpntEnhancedState*>(cpnt));
    // A flag index that names no flag of the matrix lets nothing through.
    for (qCEntityCpntEnhancedState* state : m_vpStates)
        state->SetAllowedMask(settings->m_oMatrix.GetMask(state->GetFlagIndex()));
}

void qCEntityCpntEnhancedStateMachine::UnresolveLinks()
{
    m_vpStates.Clear();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntEnhancedStateMachine::OnActivate()
{
    RegisterStepUpdate(kStepPriority);
}

void qCEntityCpntEnhancedStateMachine::OnDeactivate()
{
    ClearState();
    UnregisterStepUpdate(kStepPriority);
}

void qCEntityCpntEnhancedStateMachine::SetState(qCEntityCpntEnhancedState* state, bool force)
{
    if (state && state->GetEntity() != m_pEntity)
    {
        const auto* settings = state->GetStateSettings();
        qLogWarn("Enhanced State Machine '%s': the state '%s' belongs to another entity and is not entered",
                 m_pSettings ? m_pSettings->GetName().GetNameString().CStr() : "",
                 settings ? settings->GetName().GetNameString().CStr() : "");
        return;
    }
    // Setting the current state again does nothing unless forced or the state allows re-entry. The
    // transition mask is not consulted here: callers that must respect it go through RequestState
    // or StepUpdate.
    if (state == m_pCurrentState && !force && !(m_pCurrentState && m_pCurrentState->CanReenter()))
        return;
    qCEntityCpntEnhancedState* const old = m_pCurrentState;
    // Until the last line m_pCurrentState still names the old state, so listeners and the states'
    // own activation code see that one as current.
    m_oChangeBeginSignal.Invoke(old, state);
    if (old)
        old->Deactivate();
    // A state that is already active, for instance switched on by other code, is taken over
    // without a second activation.
    if (state && !state->IsActive())
        state->Activate();
    m_oChangeEndSignal.Invoke(old, state);
    // Even when the entity refused the activation.
    m_pCurrentState = state;
}

void qCEntityCpntEnhancedStateMachine::ClearState()
{
    if (m_pCurrentState)
        SetState(nullptr, true);
}

bool qCEntityCpntEnhancedStateMachine::IsTransitionAllowed(const qCEntityCpntEnhancedState* state) const
{
    return !m_pCurrentState || m_pCurrentState->CanTransitionTo(state);
}

void qCEntityCpntEnhancedStateMachine::RequestState(qCEntityCpntEnhancedState* state)
{
    // CanEnter is not asked: a request overrides the state's own wish, but not the mask.
    if (IsTransitionAllowed(state))
    {
        SetState(state, false);
        return;
    }
    // A refused state is switched off in case it was activated before asking; the current state is
    // spared, since its mask may exclude its own index.
    if (state && state != m_pCurrentState)
        state->Deactivate();
}

void qCEntityCpntEnhancedStateMachine::LeaveCurrent()
{
    qCEntityCpntEnhancedState* const old = m_pCurrentState;
    m_oChangeBeginSignal.Invoke(old, nullptr);
    if (old)
        old->Deactivate();
    m_oChangeEndSignal.Invoke(old, nullptr);
    m_pCurrentState = nullptr;
}

void qCEntityCpntEnhancedStateMachine::StepUpdate(const qSTime& time)
{
    const bool finished = m_pCurrentState && m_pCurrentState->UpdateState(time) == 1;
    // A copy: entering a state can reach code that resolves the machine's links again.
    const qCTVector<qCEntityCpntEnhancedState*> states = m_vpStates;
    for (qCEntityCpntEnhancedState* entry : states)
    {
        if (!entry)
            continue;
        // The first state that qualifies wins. A finished state puts the mask aside and may itself
        // be chosen again and restarted. With A at index 0 and B at index 1, B running with mask
        // 1, A takes over once its CanEnter is true, though B has not finished.
        const bool candidate = !m_pCurrentState || finished || m_pCurrentState->CanTransitionTo(entry);
        if (candidate && entry->CanEnter())
        {
            SetState(entry, finished);
            // One change per step at most. The search also ends when the entry is the current
            // state and SetState did nothing, so a running state whose mask includes its own bit
            // holds off those listed after it while its CanEnter is true.
            return;
        }
    }
    // Reached when a finished state has no successor: the machine is then without a state, and the
    // next step considers every listed one regardless of masks.
    if (finished && m_pCurrentState)
        LeaveCurrent();
}
