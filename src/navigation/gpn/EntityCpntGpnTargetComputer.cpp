/*
 * Turns the nodes a traverser finds into a ranked list of target records and publishes an aim
 * derived from the selected ones. Activation runs Update(true), and a step update repeats it
 * unless the component deactivates itself; Update calls Retarget when a new choice is wanted, then
 * recomputes and publishes aim, count and slot values from the records. Each record with a
 * component is tied to that component's deactivation signal, so records must be dropped through
 * ForgetRecord. The settings half stores the pickers and owns the score computer settings from
 * which ResolveLinks creates the runtime score computers.
 */
#include "navigation/gpn/EntityCpntGpnTargetComputer.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/gpn/EntityGpnFilters.h"

#include <algorithm>

namespace
{
void FillTargetComputerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Target Computer"_qs);
    // The minor version goes with the minor tests in Serialize: a field added to the stream needs
    // a raised minor and a test of its own, or older data is read out of step.
    metaClass->SetVersion(qCEntityCpntGpnTargetComputerSettings::kVersionMajor,
                          qCEntityCpntGpnTargetComputerSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGPN());
}

// Drops the height and normalises again, so (0.6, 0.8, 0) becomes (1, 0, 0). A vertical direction
// has nothing left to normalise and yields +Z, so listeners still get a unit vector.
qCVec3 FlatOf(const qCVec3& direction)
{
    qCVec3 flat(direction.m_fX, 0.0f, direction.m_fZ);
    return flat.Normalize() ? flat : qCVec3(0.0f, 0.0f, 1.0f);
}

void FillTargeting(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {TargetComputerTargeting_BestOne, "Best One", nullptr},
        {TargetComputerTargeting_AveragePos, "Average Pos", nullptr},
    };
    FillEnumMetaClass(meta, "qSEntityTargetComputerTargeting", "Target Computer Targeting", kValues,
                      TargetComputerTargeting_Count);
}
} // namespace

Q_META_ENUM_REGISTER(qSEntityTargetComputerTargeting, &FillTargeting)
Q_META_CLASS_REGISTER(qCEntityCpntGpnTargetComputerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillTargetComputerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGpnTargetComputer, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntGpnTargetComputerSettings::qCEntityCpntGpnTargetComputerSettings()
{
    // The locator gets its owner here because, unlike the pickers, it is not given one in its
    // member initialiser.
    m_oOrigin.SetOwner(this);
    m_oTraverserCpnt.m_pRequiredClass = qCEntityCpntGpnTraverserSettings::s_pMetaClass;
}

qCEntityCpntGpnTargetComputerSettings::~qCEntityCpntGpnTargetComputerSettings()
{
    ClearScoreComputers();
}

void qCEntityCpntGpnTargetComputerSettings::AddScoreComputer(qIEntityGpnScoreComputerSettings* computer)
{
    if (computer)
        m_vpScoreComputers.Append(computer);
}

void qCEntityCpntGpnTargetComputerSettings::ClearScoreComputers()
{
    for (qIEntityGpnScoreComputerSettings* computer : m_vpScoreComputers)
        delete computer;
    m_vpScoreComputers.Clear();
}

// Fields are read and written in one fixed order, and each later addition is guarded by the minor
// that introduced it. Data of minor 1, for example, has no origin, while-target, activation flag
// or slots, so those members keep the values they had.
bool qCEntityCpntGpnTargetComputerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // A load replaces the list, so the computers already owned are deleted first; otherwise their
    // pointers would be overwritten and leak. Saving must leave them alone, since they are what
    // gets written.
    if (!s.IsSaving() && !s.IsReleasing())
        ClearScoreComputers();
    if ((minor >= 3 && !s.SerializeObject(m_oOrigin, "")) || !s.SerializeObject(m_oTraverserCpnt, "") ||
        (minor >= 4 && !s.SerializeObject(m_oWhileTargetCpnt, "")) ||
        (minor >= 2 && !s.SerializeBool(m_bSelectOnActivationOnly, "")) || !s.SerializeObject(m_oMaxTargets, ""))
        return false;
    // Only the picker's default is touched here, so the rest of the keep-bonus picker stays as
    // constructed when such data is loaded into new settings.
    if (minor == 0)
    {
        // The bonus was a plain number: it becomes the picker's default.
        f32 bonus = m_oKeepBonus.m_oDefault.GetFloat();
        if (!s.SerializeFloat(bonus, ""))
            return false;
        m_oKeepBonus.m_oDefault.SetFloat(bonus);
    }
    else if (!s.SerializeObject(m_oKeepBonus, ""))
        return false;
    if (minor >= 5 && !SerializeVector(s, m_voSlotCpnts))
        return false;
    const bool computers = SerializeVectorWith(
        s, m_vpScoreComputers, [](qISerializer& io, qIEntityGpnScoreComputerSettings*& computer, const char* label) {
            return SerializeTypedReference(io, computer, label);
        });
    return computers && s.SerializeUInt(m_eTargeting, "");
}

const qIMetaClass* qCEntityCpntGpnTargetComputerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntGpnTargetComputer::s_pMetaClass;
}

void qCEntityCpntGpnTargetComputerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oOrigin.AcquireValueResources();
    m_oMaxTargets.AcquireValueResources();
    m_oKeepBonus.AcquireValueResources();
    // Pickers in this vector are created by serialization without an owner, while the member
    // pickers get theirs at construction. A slot added later in code needs the same assignment.
    for (qCEntityCpntPicker& slot : m_voSlotCpnts)
        slot.m_pOwner = this;
    for (qIEntityGpnScoreComputerSettings* computer : m_vpScoreComputers)
        if (computer)
        {
            // The owner is set before the computer loads, so that it is already known during
            // LoadResources.
            computer->SetOwner(this);
            computer->LoadResources();
        }
}

// Releases in the reverse order of LoadResources, with the base class last.
void qCEntityCpntGpnTargetComputerSettings::UnloadResources()
{
    for (qIEntityGpnScoreComputerSettings* computer : m_vpScoreComputers)
        if (computer)
            computer->UnloadResources();
    m_oKeepBonus.ReleaseValueResources();
    m_oMaxTargets.ReleaseValueResources();
    m_oOrigin.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntGpnTargetComputer::~qCEntityCpntGpnTargetComputer()
{
    // Records still connected to a component's signal must be disconnected before this object
    // goes, or the signal would call into a destroyed computer.
    while (!m_vpTargets.IsEmpty())
    {
        ForgetRecord(m_vpTargets[m_vpTargets.GetCount() - 1]);
        m_vpTargets.RemoveAt(m_vpTargets.GetCount() - 1);
    }
    for (qIEntityGpnScoreComputer* computer : m_vpScoreComputers)
        delete computer;
}

void qCEntityCpntGpnTargetComputer::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    const qCEntityCpntGpnTargetComputerSettings* settings = GetComputerSettings();
    const size_t slots = settings ? settings->m_voSlotCpnts.GetCount() : 0;
    // One listener list per configured slot. GetValueListeners hands out addresses inside these
    // vectors, so they are sized once here and not resized until Uninit clears them; a resize
    // would leave those addresses dangling. The assignment also replaces lists brought along by
    // the copy constructor.
    m_vSlotPositions.assign(slots, qCEntityValueListeners());
    m_vSlotDirections.assign(slots, qCEntityValueListeners());
}

void qCEntityCpntGpnTargetComputer::Uninit()
{
    m_vSlotPositions.clear();
    m_vSlotDirections.clear();
    qIEntityCpnt::Uninit();
}

void qCEntityCpntGpnTargetComputer::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntGpnTargetComputerSettings* settings = GetComputerSettings();
    if (!settings || !m_pEntity)
        return;
    m_oOrigin.Bind(m_pEntity, settings->m_oOrigin);
    m_pTraverser = static_cast<qCEntityCpntGpnTraverser*>(
        settings->m_oTraverserCpnt.PickOfType(m_pEntity, qCEntityCpntGpnTraverser::s_pMetaClass));
    m_pWhileTarget = static_cast<qCEntityCpntGpnTraverser*>(
        settings->m_oWhileTargetCpnt.PickOfType(m_pEntity, qCEntityCpntGpnTraverser::s_pMetaClass));
    m_oMaxTargets.Bind(m_pEntity, settings->m_oMaxTargets);
    m_oKeepBonus.Bind(m_pEntity, settings->m_oKeepBonus);
    m_vpSlots.Clear();
    // The result is appended even when the pick is null, so that index j in this list stays slot j
    // of the settings; Update tests for null before it uses an entry.
    for (const qCEntityCpntPicker& slot : settings->m_voSlotCpnts)
        m_vpSlots.Append(slot.Pick(m_pEntity));
    for (const qIEntityGpnScoreComputerSettings* computer : settings->m_vpScoreComputers)
        if (computer)
            m_vpScoreComputers.Append(computer->CreateScoreComputer(m_pEntity));
}

void qCEntityCpntGpnTargetComputer::UnresolveLinks()
{
    m_oOrigin.Unbind();
    m_oMaxTargets.Unbind();
    m_oKeepBonus.Unbind();
    m_pTraverser = nullptr;
    m_pWhileTarget = nullptr;
    m_vpSlots.Clear();
    for (qIEntityGpnScoreComputer* computer : m_vpScoreComputers)
        if (computer)
        {
            // Unbind comes before the delete, while the entity's links are still being taken down
            // and before the base class drops its own.
            computer->Unbind();
            delete computer;
        }
    m_vpScoreComputers.Clear();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntGpnTargetComputer::StepUpdate(const qSTime& time)
{
    (void)time;
    const qCEntityCpntGpnTargetComputerSettings* settings = GetComputerSettings();
    // With selection on activation only, the choice stays fixed but the values are still
    // recomputed each step, so the aim follows nodes and an origin that move.
    Update(!settings || !settings->m_bSelectOnActivationOnly);
}

qCEntityValueListeners* qCEntityCpntGpnTargetComputer::GetValueListeners(u32 valueId)
{
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    switch (valueId)
    {
    case kTargetCountValueId: return &m_vCount;
    case kHasTargetValueId: return &m_vHasTarget;
    case kPositionValueId: return &m_vPosition;
    case kDirectionValueId: return &m_vDirection;
    case kFlatDirectionValueId: return &m_vFlatDirection;
    case kRadiusValueId: return &m_vRadius;
    case kSlotPositionValueId: return &m_vSlotPosition;
    case kSlotDirectionValueId: return &m_vSlotDirection;
    default: break;
    }
    // Per-slot ids alternate position and direction from the base up. An offset of 5 gives slot 2
    // and, being odd, its direction. The comparison with the base comes first because the unsigned
    // subtraction would wrap for smaller ids, and an id past the last slot ends in null.
    if (valueId >= kSlotPositionValueIdBase)
    {
        const u32 offset = valueId - kSlotPositionValueIdBase;
        const size_t slot = offset / 2;
        if (slot < m_vSlotPositions.size())
            return offset % 2 == 0 ? &m_vSlotPositions[slot] : &m_vSlotDirections[slot];
    }
    return nullptr;
}

void qCEntityCpntGpnTargetComputer::OnActivate()
{
    // The choice is made here whatever the settings say, and for a component that deactivates
    // itself it is the only one per activation, as no step update is registered.
    Update(true);
    if (m_pSettings && !m_pSettings->m_bAutoDeactivate && !m_bStepping)
    {
        RegisterStepUpdate(kStepPriority);
        m_bStepping = true;
    }
}

void qCEntityCpntGpnTargetComputer::OnDeactivate()
{
    // The flag pairs each unregistration with an earlier registration, so a component that never
    // stepped does not unregister.
    if (m_bStepping)
        UnregisterStepUpdate(kStepPriority);
    m_bStepping = false;
    Reset();
}

// Disconnects the computer from the record's component and deletes the record. A null component
// means _OnGpnDeactivated has already disconnected it. The caller still has to take the pointer
// out of its list.
void qCEntityCpntGpnTargetComputer::ForgetRecord(qCEntityGpnTarget* record)
{
    if (record->m_pGpn)
        record->m_pGpn->m_oDeactivationEndSignal.RemoveMember<&qCEntityCpntGpnTargetComputer::_OnGpnDeactivated>(this);
    delete record;
}

// Entries refer to the target inside each record by address, so this must run after records are
// deleted, replaced or reordered, before anyone reads GetTargets again.
void qCEntityCpntGpnTargetComputer::RebuildEntries()
{
    m_vEntries.Clear();
    for (const qCEntityGpnTarget* record : m_vpTargets)
        // A selected record whose node went stays in the selected head, with an empty target.
        m_vEntries.Append(qSGpnTargetEntry{record->m_bSelected, &record->m_oTarget});
}

// Empties the record but keeps it in place, selected flag included, so the targets behind it keep
// their slots until the next Retarget. That call finds no match for a null component and discards
// the record.
void qCEntityCpntGpnTargetComputer::_OnGpnDeactivated(qIEntityCpnt* gpn)
{
    for (qCEntityGpnTarget* record : m_vpTargets)
        if (record->m_pGpn == gpn)
        {
            gpn->m_oDeactivationEndSignal.RemoveMember<&qCEntityCpntGpnTargetComputer::_OnGpnDeactivated>(this);
            record->m_pGpn = nullptr;
            record->m_oTarget = qSGpnTarget();
        }
    RebuildEntries();
}

// Builds a new record list from the traversal, reusing the record of a component that was already
// known so that its earlier selection can earn the bonus. Without a traverser the current choice
// is left as it is.
void qCEntityCpntGpnTargetComputer::Retarget()
{
    if (!m_pTraverser)
        return;
    const f32 bonus = m_oKeepBonus.GetFloat();
    qCTVector<qCGpn*> found;
    m_pTraverser->TraverseGpn(found);
    // Score computers are told of a new round only when there is something to score.
    if (!found.IsEmpty())
        for (qIEntityGpnScoreComputer* computer : m_vpScoreComputers)
            if (computer)
                computer->BeginScoring();
    // A working copy: records matched below are taken out of it, so whatever remains at the end
    // belongs to components the traversal no longer found.
    qCTVector<qCEntityGpnTarget*> old = m_vpTargets;
    qCTVector<qCEntityGpnTarget*> fresh;
    for (qCGpn* node : found)
    {
        qCEntityCpntGpn* gpn = node ? GetOwnerGpnCpnt(*node) : nullptr;
        if (!gpn)
            continue;
        qCEntityGpnTarget* record = nullptr;
        for (u32 i = 0; i < old.GetCount(); ++i)
            if (old[i]->m_pGpn == gpn)
            {
                record = old[i];
                old.RemoveAt(i);
                break;
            }
        // The old selected flag must be read before it is cleared below. With a bonus of 0.5, a
        // selected target whose computers give 2.0 totals 2.5 and stays ahead of a newcomer at
        // 2.3. The score restarts here, so bonuses do not pile up over rounds.
        if (record)
            record->m_fScore = record->m_bSelected ? bonus : 0.0f;
        else
        {
            record = new qCEntityGpnTarget();
            record->m_pGpn = gpn;
            gpn->m_oDeactivationEndSignal.ConnectMember<&qCEntityCpntGpnTargetComputer::_OnGpnDeactivated>(this);
        }
        record->m_bSelected = false;
        record->m_oTarget = qSGpnTarget{gpn->GetEntity(), &gpn->GetGpn()};
        fresh.Append(record);
        for (qIEntityGpnScoreComputer* computer : m_vpScoreComputers)
            if (computer)
                record->m_fScore += computer->ComputeWeightedScore(*gpn);
    }
    // Equal scores keep the traverser's order.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const qCEntityGpnTarget* a, const qCEntityGpnTarget* b) { return a->m_fScore > b->m_fScore; });
    // Zero or a negative maximum selects everything; a maximum of 2 with five candidates selects
    // the first two. The sign test comes first, so the cast to unsigned only sees positive values.
    const i32 max = m_oMaxTargets.GetValue().GetInt();
    for (u32 i = 0; i < fresh.GetCount(); ++i)
        fresh[i]->m_bSelected = max <= 0 || i < u32(max);
    for (qCEntityGpnTarget* record : old)
        ForgetRecord(record);
    m_vpTargets = fresh;
    RebuildEntries();
}

// Falls back to the entity's forward axis when both points coincide, which is the normal case
// without a target, as the aim then equals the origin.
qCVec3 qCEntityCpntGpnTargetComputer::DirectionFrom(const qCVec3& origin, const qCVec3& point) const
{
    qCVec3 direction = point - origin;
    return direction.Normalize() ? direction : GetEntityForwardAxis(m_pEntity);
}

void qCEntityCpntGpnTargetComputer::Update(bool retarget)
{
    if (retarget)
        Retarget();
    // Selected records form the head of the sorted list, so the loop can stop at the first
    // unselected one. Null components are appended too: if the second of three targets has gone,
    // index 1 is null and the third keeps index 2.
    qCTVector<const qCEntityCpntGpn*> selected;
    for (const qCEntityGpnTarget* record : m_vpTargets)
    {
        if (!record->m_bSelected)
            break;
        selected.Append(record->m_pGpn);
    }
    qCVec3 origin(0.0f, 0.0f, 0.0f);
    m_oOrigin.ComputePosition(origin);

    const qCEntityCpntGpnTargetComputerSettings* settings = GetComputerSettings();
    const bool average = settings && settings->m_eTargeting == TargetComputerTargeting_AveragePos;
    // Counts only targets whose component is still known, so it can be lower than the number of
    // selected records.
    u32 count = 0;
    qCVec3 sum(0.0f, 0.0f, 0.0f);
    for (const qCEntityCpntGpn* gpn : selected)
        if (gpn)
        {
            ++count;
            sum = sum + gpn->GetGpn().m_v3Position;
        }
    // Defaults for having no target. The radius also stays zero in average mode, since a mean of
    // several nodes has no radius of its own. Nodes at (0, 0, 0) and (4, 0, 2) give the aim (2, 0,
    // 1).
    m_v3Aim = origin;
    m_fRadius = 0.0f;
    if (average)
    {
        if (count > 0)
            m_v3Aim = sum * (1.0f / f32(count));
    }
    else if (!selected.IsEmpty() && selected[0])
    {
        m_v3Aim = selected[0]->GetGpn().m_v3Position;
        m_fRadius = selected[0]->GetGpn().m_fRadius;
    }
    m_v3Direction = DirectionFrom(origin, m_v3Aim);
    PublishEntityValue(m_vPosition, qCEntityValueUnionArg(m_v3Aim));
    PublishEntityValue(m_vDirection, qCEntityValueUnionArg(m_v3Direction));
    PublishEntityValue(m_vFlatDirection, qCEntityValueUnionArg(FlatOf(m_v3Direction)));
    PublishEntityValue(m_vRadius, qCEntityValueUnionArg(m_fRadius));

    PublishEntityValue(m_vCount, qCEntityValueUnionArg(i32(count)));
    PublishEntityValue(m_vHasTarget, qCEntityValueUnionArg(count > 0));
    // Activate or Deactivate is requested on every update, not just when the presence of a target
    // changes.
    if (m_pWhileTarget)
    {
        if (count > 0)
            m_pWhileTarget->Activate();
        else
            m_pWhileTarget->Deactivate();
    }

    // Slot j follows the j-th selected target. A slot without one publishes the origin and the
    // forward axis, and its component is switched off. The two shared lists receive a value per
    // slot in slot order, while the indexed lists carry that slot alone.
    for (u32 slot = 0; slot < m_vpSlots.GetCount(); ++slot)
    {
        const qCEntityCpntGpn* gpn = slot < selected.GetCount() ? selected[slot] : nullptr;
        const qCVec3 at = gpn ? gpn->GetGpn().m_v3Position : origin;
        const qCVec3 direction = DirectionFrom(origin, at);
        PublishEntityValue(m_vSlotPosition, qCEntityValueUnionArg(at));
        PublishEntityValue(m_vSlotDirection, qCEntityValueUnionArg(direction));
        // The slot components are filled in ResolveLinks and the listener lists in Init, so the
        // sizes are compared here instead of assumed equal.
        if (slot < m_vSlotPositions.size())
        {
            PublishEntityValue(m_vSlotPositions[slot], qCEntityValueUnionArg(at));
            PublishEntityValue(m_vSlotDirections[slot], qCEntityValueUnionArg(direction));
        }
        if (qIEntityCpnt* cpnt = m_vpSlots[slot])
        {
            if (gpn)
                cpnt->Activate();
            else
                cpnt->Deactivate();
        }
    }
}

void qCEntityCpntGpnTargetComputer::Reset()
{
    while (!m_vpTargets.IsEmpty())
    {
        ForgetRecord(m_vpTargets[m_vpTargets.GetCount() - 1]);
        m_vpTargets.RemoveAt(m_vpTargets.GetCount() - 1);
    }
    // The entries point into the records just deleted, so they are cleared before anything is
    // published to listeners that might read GetTargets.
    m_vEntries.Clear();
    PublishEntityValue(m_vCount, qCEntityValueUnionArg(i32(0)));
    PublishEntityValue(m_vHasTarget, qCEntityValueUnionArg(false));
    if (m_pWhileTarget)
        m_pWhileTarget->Deactivate();
    const qCVec3 forward = GetEntityForwardAxis(m_pEntity);
    // The idle position is the entity's own, not the origin locator's, which Update uses when
    // there is no target.
    PublishEntityValue(m_vPosition, qCEntityValueUnionArg(m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f)));
    PublishEntityValue(m_vDirection, qCEntityValueUnionArg(forward));
    PublishEntityValue(m_vFlatDirection, qCEntityValueUnionArg(FlatOf(forward)));
    PublishEntityValue(m_vRadius, qCEntityValueUnionArg(0.0f));
}

void qCEntityCpntGpnTargetComputer::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    if (!renderer || !m_pSettings)
        return;
    const bool asked = m_pSettings->m_bDebugDraw || (params && params->IsRequested());
    const qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
    // The traversal is drawn on request, or while this component is active and the traverser's own
    // debug flag is on; the records and the aim line below need the request.
    if (m_pTraverser && (asked || (IsActive() && flags && flags->IsFlagActive(m_pTraverser->GetDebugDrawFlagId()))))
        m_pTraverser->DebugDrawTraversals(renderer, qCColor(1.0f, 1.0f, 0.0f, 1.0f));
    if (!asked)
        return;
    for (const qCEntityGpnTarget* record : m_vpTargets)
    {
        if (!record->m_pGpn)
            continue;
        const qCGpn& node = record->m_pGpn->GetGpn();
        // Selected candidates are red, the others blue. The number drawn above each is the final
        // score, keep bonus included.
        const qSImDrawParams colour(record->m_bSelected ? qCColor(1.0f, 0.0f, 0.0f, 1.0f) : qCColor(0.0f, 0.0f, 1.0f, 1.0f));
        renderer->DrawHorizontalCircle(node.m_v3Position, node.m_fRadius, colour);
        renderer->DrawText3d(qCTString<>::FromFormat("%g", double(record->m_fScore)), node.m_v3Position + qCVec3(0.0f, 0.5f, 0.0f), 1.0f, colour);
    }
    if (m_pEntity)
        renderer->DrawLine(m_pEntity->GetPosition(), m_v3Aim, qSImDrawParams(qCColor(1.0f, 0.0f, 0.0f, 1.0f)));
}
