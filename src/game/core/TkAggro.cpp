/*
 * Shares out a scene's attackers among its targets, with a cap for each attacker type on how many
 * may engage one target at a time. A detector reports nodes to an attacker, and the scene context
 * picks the least crowded target and queues the attacker there. It becomes engaged through
 * TryEngage when it asks, or through EngageNext when a place falls free, and it stays in the
 * assigned queue meanwhile. The classes hold plain pointers to each other, so attackers and
 * targets leave the context when they deactivate or are destroyed, and a context that goes first
 * clears their pointers to it.
 */
#include "game/core/TkAggro.h"

#include "entity/Entity.h"
#include "entity/EntityCpntState.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "entity/gameplay/GpnQueries.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkEnums.h"
#include "game_framework/GameScene.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"

namespace
{
void FillAttackerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Aggro Attacker"_qs);
    metaClass->SetVersion(qCTkEntityCpntAggroAttackerSettings::kVersionMajor,
                          qCTkEntityCpntAggroAttackerSettings::kVersionMinor);
}
void FillTargetSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Tiklins Aggro Target"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntAggroAttackerSettings, qIEntityCpntSettings, MetaClassOption_None,
                      &FillAttackerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntAggroAttacker, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntAggroTargetSettings, qIEntityCpntSettings, MetaClassOption_None,
                      &FillTargetSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntAggroTarget, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkAggroSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

qCTkEntityCpntAggroAttackerSettings::qCTkEntityCpntAggroAttackerSettings()
{
    m_oAimOriginLocator.SetOwner(this);
    m_oDetectorPicker.m_pRequiredClass = qCEntityCpntGpnDetectorSettings::s_pMetaClass;
    m_oAttackStatePicker.m_pRequiredClass = qCEntityCpntStateSettings::s_pMetaClass;
    m_oLeaveStatePicker.m_pRequiredClass = qCEntityCpntStateSettings::s_pMetaClass;
}

bool qCTkEntityCpntAggroAttackerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The gates follow the stored minor: 1 adds the attack state, 2 the can-engage value, 3 the
    // aim origin and target height, 4 the leave state. Data of minor 2, for example, is read up to
    // the can-engage value and leaves the other three members untouched.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!SerializeTkEnum<qSTkAttackerType>(s, m_eAggroType, "qCTkEntityCpntAggroAttackerSettings", "m_eAggroType"))
        return false;
    if (!s.SerializeObject(m_oDetectorPicker, ""))
        return false;
    if (minor >= 1 && !s.SerializeObject(m_oAttackStatePicker, ""))
        return false;
    if (minor >= 2 && !s.SerializeObject(m_bCanEngageValuePicker, ""))
        return false;
    if (minor >= 3 && (!s.SerializeObject(m_oAimOriginLocator, "") || !s.SerializeObject(m_fTargetHeightValuePicker, "")))
        return false;
    return minor < 4 || s.SerializeObject(m_oLeaveStatePicker, "");
}

bool qCTkEntityCpntAggroTargetSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_iMaxChaosAttackersValuePicker, "") &&
           s.SerializeObject(m_iMaxMeleeAttackersValuePicker, "") && s.SerializeObject(m_iMaxRangedAttackersValuePicker, "");
}

const qIMetaClass* qCTkEntityCpntAggroAttackerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntAggroAttacker::s_pMetaClass;
}

const qIMetaClass* qCTkEntityCpntAggroTargetSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntAggroTarget::s_pMetaClass;
}

void qCTkEntityCpntAggroAttackerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_fTargetHeightValuePicker.AcquireValueResources();
    m_bCanEngageValuePicker.AcquireValueResources();
    m_oAimOriginLocator.AcquireValueResources();
}

void qCTkEntityCpntAggroAttackerSettings::UnloadResources()
{
    m_bCanEngageValuePicker.ReleaseValueResources();
    m_fTargetHeightValuePicker.ReleaseValueResources();
    m_oAimOriginLocator.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCTkEntityCpntAggroTargetSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_iMaxChaosAttackersValuePicker.AcquireValueResources();
    m_iMaxMeleeAttackersValuePicker.AcquireValueResources();
    m_iMaxRangedAttackersValuePicker.AcquireValueResources();
}

void qCTkEntityCpntAggroTargetSettings::UnloadResources()
{
    m_iMaxChaosAttackersValuePicker.ReleaseValueResources();
    m_iMaxMeleeAttackersValuePicker.ReleaseValueResources();
    m_iMaxRangedAttackersValuePicker.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// The attacker

qCTkEntityCpntAggroAttacker::~qCTkEntityCpntAggroAttacker()
{
    // Does nothing when OnDeactivate ran before, since RemoveAttacker clears m_pContext. The
    // release has to come first, because RemoveAttacker does not take the attacker out of its
    // target's lists.
    if (m_pContext)
    {
        m_pContext->ReleaseAttacker(*this);
        m_pContext->RemoveAttacker(this);
    }
    DisconnectLinked();
    if (m_pLeaveState)
        m_pLeaveState->m_vActiveValueListeners.Remove(
            qCEntityValueListener::FromMember<&qCTkEntityCpntAggroAttacker::_OnLeaveStateActive>(this));
}

// A missing settings object or a type out of range counts as type 0. GetMaxAttackers gives 0 for
// it, so TryEngage refuses such an attacker, although it can still be assigned to a target.
u32 qCTkEntityCpntAggroAttacker::GetAggroType() const
{
    const qCTkEntityCpntAggroAttackerSettings* settings = GetAttackerSettings();
    return settings && settings->m_eAggroType < kTypeCount ? settings->m_eAggroType : 0;
}

void qCTkEntityCpntAggroAttacker::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntAggroAttackerSettings* settings = GetAttackerSettings();
    if (!settings)
        return;
    m_pDetector = static_cast<qCEntityCpntGpnDetector*>(
        settings->m_oDetectorPicker.PickOfType(m_pEntity, qCEntityCpntGpnDetector::s_pMetaClass));
    m_pAttackState = static_cast<qCEntityCpntState*>(
        settings->m_oAttackStatePicker.PickOfType(m_pEntity, qCEntityCpntState::s_pMetaClass));
    m_pLeaveState = static_cast<qCEntityCpntState*>(
        settings->m_oLeaveStatePicker.PickOfType(m_pEntity, qCEntityCpntState::s_pMetaClass));
    m_oCanEngage.Bind(m_pEntity, settings->m_bCanEngageValuePicker);
    m_oTargetHeight.Bind(m_pEntity, settings->m_fTargetHeightValuePicker);
    m_oAimOrigin.Bind(m_pEntity, settings->m_oAimOriginLocator);
    // Connected here and not in OnActivate, so the leave signal also works while this component is
    // inactive. UnresolveLinks and the destructor take it off again.
    if (m_pLeaveState)
        m_pLeaveState->m_vActiveValueListeners.Append(
            qCEntityValueListener::FromMember<&qCTkEntityCpntAggroAttacker::_OnLeaveStateActive>(this));
}

void qCTkEntityCpntAggroAttacker::UnresolveLinks()
{
    if (m_pLeaveState)
        m_pLeaveState->m_vActiveValueListeners.Remove(
            qCEntityValueListener::FromMember<&qCTkEntityCpntAggroAttacker::_OnLeaveStateActive>(this));
    // DisconnectLinked needs the detector and attack state pointers to remove its listeners, so
    // deactivation has to happen before the links are dropped.
    m_pDetector = nullptr;
    m_pAttackState = nullptr;
    m_pLeaveState = nullptr;
    m_oCanEngage.Unbind();
    m_oTargetHeight.Unbind();
    m_oAimOrigin.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

// Registered only while there is a target, by SetTarget and ClearTarget, so the aim follows a
// moving target from step to step.
void qCTkEntityCpntAggroAttacker::PostUpdate(const qSTime& time)
{
    (void)time;
    _PublishAim();
}

qCEntityValueListeners* qCTkEntityCpntAggroAttacker::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kHasTargetValueId:
        return &m_vHasTargetListeners;
    case kAimPointValueId:
        return &m_vAimPointListeners;
    case kAimVectorValueId:
        return &m_vAimVectorListeners;
    case kEngagedValueId:
        return &m_vAttackActiveListeners;
    default:
        return qIEntityCpnt::GetValueListeners(valueId);
    }
}

void qCTkEntityCpntAggroAttacker::OnActivate()
{
    if (auto* context = m_pEntity ? FindSceneContextOfSameType<qCTkAggroSceneContext>(m_pEntity->GetScene()) : nullptr)
        context->AddAttacker(this);
    // The flags record what is connected, so a repeated activation does not add the listeners
    // twice and DisconnectLinked knows what to remove.
    if (m_pDetector && !m_bDetectorListened)
    {
        m_pDetector->m_oOnDetectionChanged.ConnectMember<&qCTkEntityCpntAggroAttacker::_OnDetectionChanged>(this);
        m_pDetector->m_oOnDetectedList.ConnectMember<&qCTkEntityCpntAggroAttacker::_OnDetectedList>(this);
        m_bDetectorListened = true;
    }
    if (m_pAttackState && !m_bAttackStateListened)
    {
        m_pAttackState->m_oDeactivationBeginSignal.ConnectMember<&qCTkEntityCpntAggroAttacker::_OnAttackStateEnding>(
            this);
        m_bAttackStateListened = true;
    }
    m_oCanEngage.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCTkEntityCpntAggroAttacker::_OnCanEngageChanged>(this));
}

void qCTkEntityCpntAggroAttacker::OnDeactivate()
{
    if (m_pContext)
    {
        m_pContext->ReleaseAttacker(*this);
        m_pContext->RemoveAttacker(this);
    }
    DisconnectLinked();
    m_oCanEngage.SetChangeCallback({});
}

// Called on deactivation and again from the destructor. The flags are cleared the first time,
// which makes the second call do nothing.
void qCTkEntityCpntAggroAttacker::DisconnectLinked()
{
    if (m_pDetector && m_bDetectorListened)
    {
        m_pDetector->m_oOnDetectionChanged.RemoveMember<&qCTkEntityCpntAggroAttacker::_OnDetectionChanged>(this);
        m_pDetector->m_oOnDetectedList.RemoveMember<&qCTkEntityCpntAggroAttacker::_OnDetectedList>(this);
    }
    m_bDetectorListened = false;
    if (m_pAttackState && m_bAttackStateListened)
        m_pAttackState->m_oDeactivationBeginSignal.RemoveMember<&qCTkEntityCpntAggroAttacker::_OnAttackStateEnding>(
            this);
    m_bAttackStateListened = false;
}

// Sets the attacker's own side only. The target's queue and the scene total are kept by
// AssignAttacker, so calling this alone would make HasAssigned true for an attacker that no queue
// holds. The target must not be null, as the has-target value is published as true in any case;
// ClearTarget is the way back.
void qCTkEntityCpntAggroAttacker::SetTarget(qCTkEntityCpntAggroTarget* target)
{
    if (!IsPhaseRegistered(EntityPhase_PostUpdate))
        RegisterPostUpdate(kPostUpdatePriority);
    m_pTarget = target;
    PublishEntityValue(m_vHasTargetListeners, qCEntityValueUnionArg::FromBool(true));
    m_bHasTarget = true;
}

// The values are published while m_pTarget still names the old target, so a listener can read it.
// ReleaseAttacker has taken the attacker out of that target's lists by then.
void qCTkEntityCpntAggroAttacker::ClearTarget()
{
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
    PublishEntityValue(m_vHasTargetListeners, qCEntityValueUnionArg::FromBool(false));
    PublishEntityValue(m_vAttackActiveListeners, qCEntityValueUnionArg::FromBool(false));
    m_bHasTarget = false;
    m_bEngaged = false;
    m_pTarget = nullptr;
}

void qCTkEntityCpntAggroAttacker::SetEngaged(bool engaged)
{
    m_bEngaged = engaged;
    PublishEntityValue(m_vAttackActiveListeners, qCEntityValueUnionArg::FromBool(engaged));
}

// The first source that exists decides: an override set by SetCanEngage (negative means none),
// then the bound value, then the default in the settings. With no settings the answer is no.
bool qCTkEntityCpntAggroAttacker::CanEngage() const
{
    if (m_iCanEngageOverride >= 0)
        return m_iCanEngageOverride != 0;
    if (m_oCanEngage.GetSettings())
        return m_oCanEngage.GetValue().GetBool();
    const qCTkEntityCpntAggroAttackerSettings* settings = GetAttackerSettings();
    return settings && settings->m_bCanEngageValuePicker.m_oDefault.GetBool();
}

void qCTkEntityCpntAggroAttacker::SetCanEngage(bool can)
{
    // Read before the override changes, so that only a step from no to yes asks for a place.
    // Setting it to false does not end an engagement already running.
    const bool was = CanEngage();
    m_iCanEngageOverride = can ? 1 : 0;
    if (can && !was)
        RequestEngagement();
}

// Does not ask CanEngage itself: both callers here have just seen it become true. The branch
// without a context serves an attacker that kept its target after the context was destroyed.
void qCTkEntityCpntAggroAttacker::RequestEngagement()
{
    // The same test and steps as the context's: an engaged attacker asks for nothing more.
    if (m_pContext)
        m_pContext->TryEngage(*this);
    else if (m_pTarget && !m_bEngaged &&
             m_pTarget->GetEngagedCount(GetAggroType()) < m_pTarget->GetMaxAttackers(GetAggroType()))
    {
        Engage();
        m_pTarget->MoveToEngaged(*this);
    }
}

qCVec3 qCTkEntityCpntAggroAttacker::GetWorldPosition() const
{
    return m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

// The aim point is the target's position raised by the target height, and the vector runs from the
// aim origin to that point without being normalised. A target at (0, 0, 10) with height 0.5, seen
// from an origin at (0, 0, 0), gives the point and the vector (0, 0.5, 10).
void qCTkEntityCpntAggroAttacker::_PublishAim()
{
    if (!m_pTarget)
        return;
    // The bound value comes first, then the default in the settings, and 0.5 when there are no
    // settings.
    const f32 height = m_oTargetHeight.GetSettings() ? m_oTargetHeight.GetFloat()
                                                     : (GetAttackerSettings() ? GetAttackerSettings()->m_fTargetHeightValuePicker.m_oDefault.GetFloat() : 0.5f);
    const qCVec3 point = m_pTarget->GetWorldPosition() + qCVec3(0.0f, height, 0.0f);
    // Only the translation of this matrix is used. It starts as the identity, so with neither a
    // bound locator nor an entity the vector is measured from the world origin.
    qCMatrix4 origin = qCMatrix4::Identity;
    if (m_oAimOrigin.IsBound())
        m_oAimOrigin.ComputeMatrix(origin, true);
    else if (m_pEntity)
        origin.SetTranslation(m_pEntity->GetPosition());
    PublishEntityValue(m_vAimPointListeners, qCEntityValueUnionArg(point));
    PublishEntityValue(m_vAimVectorListeners, qCEntityValueUnionArg(point - origin.GetTranslation()));
    PublishEntityValue(m_vHasTargetListeners, qCEntityValueUnionArg::FromBool(true));
}

void qCTkEntityCpntAggroAttacker::_OnDetectedList(const qCTVector<qCGpn*>& nodes, const qSTime& time)
{
    (void)time;
    if (!m_pContext)
        return;
    // Each detected list is a fresh choice, which may keep the target, change it or, when no node
    // leads to an active target, release it. The aim is published at once, so listeners need not
    // wait for the next PostUpdate.
    m_pContext->ChooseTarget(nodes, *this);
    if (m_pTarget)
        _PublishAim();
}

// Only the loss of detection matters here; the choice of a target comes with the detected list.
void qCTkEntityCpntAggroAttacker::_OnDetectionChanged(bool detected)
{
    if (!detected && m_pContext)
        m_pContext->ReleaseAttacker(*this);
}

void qCTkEntityCpntAggroAttacker::_OnCanEngageChanged(const qCEntityValueUnion& value)
{
    // While an override is set, the bound value has no say in CanEngage, so its changes are
    // ignored.
    if (value.GetBool() && m_iCanEngageOverride < 0)
        RequestEngagement();
}

// The end of the attack state gives up the engaged place but not the target: the attacker stays
// assigned and can be engaged again later. With a context, FreeEngagement passes the place on;
// without one, the attacker is just taken off the engaged list.
void qCTkEntityCpntAggroAttacker::_OnAttackStateEnding(qIEntityCpnt* state)
{
    (void)state;
    if (!m_pTarget || !m_bEngaged)
        return;
    m_bEngaged = false;
    PublishEntityValue(m_vAttackActiveListeners, qCEntityValueUnionArg::FromBool(false));
    if (m_pContext)
        m_pContext->FreeEngagement(*this);
    else
        m_pTarget->_EngagedList(GetAggroType()).Remove(this);
}

void qCTkEntityCpntAggroAttacker::_OnLeaveStateActive(const qCEntityValueUnionArg& value)
{
    if (value.GetValue().GetBool())
        m_oLeaveSignal.Invoke(this);
}

// ---------------------------------------------------------------------------------------------
// The target

qCTkEntityCpntAggroTarget::~qCTkEntityCpntAggroTarget()
{
    if (m_pContext)
        m_pContext->RemoveTarget(this);
}

void qCTkEntityCpntAggroTarget::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntAggroTargetSettings*>(m_pSettings);
    if (!settings)
        return;
    // Types 1, 2 and 3 are the chaos, melee and ranged caps, held at index type - 1.
    // GetMaxAttackers relies on the same order here and in its table of pickers.
    m_aoMax[0].Bind(m_pEntity, settings->m_iMaxChaosAttackersValuePicker);
    m_aoMax[1].Bind(m_pEntity, settings->m_iMaxMeleeAttackersValuePicker);
    m_aoMax[2].Bind(m_pEntity, settings->m_iMaxRangedAttackersValuePicker);
}

void qCTkEntityCpntAggroTarget::UnresolveLinks()
{
    for (qCEntityCpntValuePickerRt& max : m_aoMax)
        max.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntAggroTarget::OnActivate()
{
    if (auto* context = m_pEntity ? FindSceneContextOfSameType<qCTkAggroSceneContext>(m_pEntity->GetScene()) : nullptr)
        context->AddTarget(this);
}

void qCTkEntityCpntAggroTarget::OnDeactivate()
{
    if (m_pContext)
        m_pContext->RemoveTarget(this);
}

// An override for the type wins, then the bound value, then the default in the settings. Type 0
// and types out of range get 0, as does a target without settings, so nobody can take a place
// there.
u32 qCTkEntityCpntAggroTarget::GetMaxAttackers(u32 type) const
{
    if (type < 1 || type >= kTypeCount)
        return 0;
    if (m_abMaxOverridden[type])
        return m_auMaxOverride[type];
    const qCEntityCpntValuePickerRt& max = m_aoMax[type - 1];
    if (max.GetSettings())
        return u32(max.GetValue().GetInt());
    const auto* settings = static_cast<const qCTkEntityCpntAggroTargetSettings*>(m_pSettings);
    if (!settings)
        return 0;
    const qCTEntityCpntValuePicker<i32>* pickers[] = {&settings->m_iMaxChaosAttackersValuePicker,
                                                      &settings->m_iMaxMeleeAttackersValuePicker,
                                                      &settings->m_iMaxRangedAttackersValuePicker};
    return u32(pickers[type - 1]->m_oDefault.GetInt());
}

qCVec3 qCTkEntityCpntAggroTarget::GetWorldPosition() const
{
    return m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

bool qCTkEntityCpntAggroTarget::HasAssigned(const qCTkEntityCpntAggroAttacker& attacker) const
{
    // The context keeps an attacker in the assigned list of its type exactly while this is its
    // target: no search of a list that may hold thousands.
    return attacker.GetTarget() == this;
}

bool qCTkEntityCpntAggroTarget::HasEngaged(const qCTkEntityCpntAggroAttacker& attacker) const
{
    return GetEngagedList(attacker.GetAggroType()).Contains(const_cast<qCTkEntityCpntAggroAttacker*>(&attacker));
}

// Closes the gaps that RemoveAssigned leaves and keeps the order, so waiting attackers do not lose
// their turn. A, null, B, C becomes A, B, C with slots 0, 1 and 2. The write position never passes
// the read position, so the queue can be rewritten in place. Each slot must be stored anew, or
// later removals would look in the wrong entry.
void qCTkEntityCpntAggroTarget::Compact(u32 index) const
{
    if (m_auGaps[index] == 0)
        return;
    Attackers& queue = m_avEngaged[index];
    u32 kept = 0;
    for (u32 i = 0; i < queue.GetCount(); ++i)
    {
        if (qCTkEntityCpntAggroAttacker* attacker = queue[i])
        {
            queue[kept] = attacker;
            attacker->_SetQueueSlot(kept++);
        }
    }
    queue.Shrink(kept);
    m_auGaps[index] = 0;
    m_auHead[index] = 0;
}

// m_avEngaged is the queue of assigned attackers here; the engaged ones are listed separately
// through _EngagedList. The count before the append is the index the attacker will get, and
// storing it spares RemoveAssigned a search.
void qCTkEntityCpntAggroTarget::AppendAssigned(qCTkEntityCpntAggroAttacker& attacker)
{
    Attackers& queue = m_avEngaged[Index(attacker.GetAggroType())];
    attacker._SetQueueSlot(queue.GetCount());
    queue.Append(&attacker);
}

// Blanks the entry instead of shifting the rest, so the slots stored in the other attackers stay
// right. From A, B, C, D, removing B and then A leaves two gaps and the head at 2. Removing C
// makes three gaps in four entries, more than half, so Compact leaves D alone at slot 0 with the
// head back at 0.
void qCTkEntityCpntAggroTarget::RemoveAssigned(qCTkEntityCpntAggroAttacker& attacker)
{
    const u32 index = Index(attacker.GetAggroType());
    Attackers& queue = m_avEngaged[index];
    u32 slot = attacker._GetQueueSlot();
    // Not where this queue put it (a stale entry): searched for.
    if ((slot >= queue.GetCount() || queue[slot] != &attacker) && !queue.IndexOf(&attacker, slot))
        return;
    queue[slot] = nullptr;
    ++m_auGaps[index];
    u32& head = m_auHead[index];
    // Every entry before the head is null, which lets EngageNext start its scan there.
    while (head < queue.GetCount() && queue[head] == nullptr)
        ++head;
    // Empty entries at the end are cut off at once, so the last entry of a queue that is not empty
    // is a real attacker. ReleaseTarget relies on this when it takes entries from the back.
    while (!queue.IsEmpty() && queue[queue.GetCount() - 1] == nullptr)
    {
        queue.RemoveAt(queue.GetCount() - 1);
        --m_auGaps[index];
    }
    // When the last attacker goes, the head has moved to 1 and the trimmed queue holds 0 entries,
    // so the head is brought back to 0.
    if (head > queue.GetCount())
        head = queue.GetCount();
    if (m_auGaps[index] * 2 > queue.GetCount())
        Compact(index);
}

// Puts the attacker at the back of the assigned queue before listing it as engaged. Once it gives
// up its place, those who waited longer come before it in queue order. The assigned count stays
// the same.
void qCTkEntityCpntAggroTarget::MoveToEngaged(qCTkEntityCpntAggroAttacker& attacker)
{
    RemoveAssigned(attacker);
    AppendAssigned(attacker);
    _EngagedList(attacker.GetAggroType()).Append(&attacker);
}

// ---------------------------------------------------------------------------------------------
// The context

qCTkAggroSceneContext::qCTkAggroSceneContext() : m_oStep(kStepPriority)
{
    m_oStep.BindMember<&qCTkAggroSceneContext::_Update>(this);
}

void qCTkAggroSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    m_oStep.SetPriority(kStepPriority);
    // In a scene that is not a qCGameScene the step is not added, and m_pSteps stays null so that
    // Detach has nothing to unlink.
    if (auto* game = dynamic_cast<qCGameScene*>(scene))
    {
        m_pSteps = &game->GetScaledSteps();
        m_pSteps->AddStep(&m_oStep);
    }
}

void qCTkAggroSceneContext::Detach(qIGameScene* scene)
{
    if (m_pSteps)
    {
        m_pSteps->UnlinkStep(&m_oStep);
        m_pSteps = nullptr;
    }
    qIGameSceneContext::Detach(scene);
}

qCTkAggroSceneContext::~qCTkAggroSceneContext()
{
    // Clears only the back pointers. Targets and attackers that outlive the context then skip it
    // when they deactivate or are destroyed.
    for (qCTkEntityCpntAggroTarget* target : m_vpTargets)
        target->_SetContext(nullptr);
    for (qCTkEntityCpntAggroAttacker* attacker : m_vpAttackers)
        attacker->_SetContext(nullptr);
}

void qCTkAggroSceneContext::AddTarget(qCTkEntityCpntAggroTarget* target)
{
    if (!target || m_vpTargets.Contains(target))
        return;
    m_vpTargets.Append(target);
    target->_SetContext(this);
}

void qCTkAggroSceneContext::RemoveTarget(qCTkEntityCpntAggroTarget* target)
{
    if (!target || !m_vpTargets.Contains(target))
        return;
    // Released while the target is still listed and valid, so that no attacker keeps a pointer to
    // a target that is leaving.
    ReleaseTarget(*target);
    m_vpTargets.Remove(target);
    target->_SetContext(nullptr);
}

void qCTkAggroSceneContext::AddAttacker(qCTkEntityCpntAggroAttacker* attacker)
{
    if (!attacker || m_vpAttackers.Contains(attacker))
        return;
    m_vpAttackers.Append(attacker);
    attacker->_SetContext(this);
}

// Does not touch the attacker's target; callers run ReleaseAttacker first.
void qCTkAggroSceneContext::RemoveAttacker(qCTkEntityCpntAggroAttacker* attacker)
{
    if (!attacker || !m_vpAttackers.Contains(attacker))
        return;
    m_vpAttackers.Remove(attacker);
    attacker->_SetContext(nullptr);
}

// m_iEngaged counts assigned attackers, engaged or not: AssignAttacker adds one and
// ReleaseAttacker takes one away. The total is kept even when the scene has no global values to
// publish it to.
void qCTkAggroSceneContext::ChangeEngaged(i32 delta)
{
    m_iEngaged += delta;
    if (qCGlobalEntityValueSceneContext* values = GetGlobalValueContext(GetScene()))
        values->SetValue(kAssignedValueId, qCEntityValueUnion(m_iEngaged));
}

void qCTkAggroSceneContext::AssignAttacker(qCTkEntityCpntAggroAttacker& attacker, qCTkEntityCpntAggroTarget& target)
{
    if (target.HasAssigned(attacker))
        return;
    if (qCTkEntityCpntAggroTarget* old = attacker.GetTarget())
    {
        const u32 type = attacker.GetAggroType();
        // Taken off the old queue before EngageNext runs, so the old target cannot choose the
        // attacker that is just leaving it.
        old->RemoveAssigned(attacker);
        if (old->HasEngaged(attacker))
        {
            // Its place on the old target goes back to the old target's waiting attackers.
            old->_EngagedList(type).Remove(&attacker);
            attacker.SetEngaged(false);
            EngageNext(*old, type);
        }
        ChangeEngaged(-1);
    }
    // The new target only queues the attacker, and engaging is a separate step. For a move between
    // targets the total goes down and up by one. SetTarget comes last, as GetTarget has to name
    // the old target until its lists are settled.
    target.AppendAssigned(attacker);
    ChangeEngaged(1);
    attacker.SetTarget(&target);
}

// Takes the attacker off both lists, then clears its target. It does not call EngageNext, so
// ReleaseTarget can empty a target without engaging attackers that are still waiting there.
void qCTkAggroSceneContext::ReleaseAttacker(qCTkEntityCpntAggroAttacker& attacker)
{
    qCTkEntityCpntAggroTarget* target = attacker.GetTarget();
    if (!target)
        return;
    target->_EngagedList(attacker.GetAggroType()).Remove(&attacker);
    target->RemoveAssigned(attacker);
    ChangeEngaged(-1);
    // Tells has target and engaged false.
    attacker.ClearTarget();
}

void qCTkAggroSceneContext::ReleaseTarget(qCTkEntityCpntAggroTarget& target)
{
    for (u32 type = 0; type < qCTkEntityCpntAggroTarget::kTypeCount; ++type)
    {
        // A reference, so the loop sees the queue shrink with each release.
        const qCTkEntityCpntAggroTarget::Attackers& assigned = target.GetAssignedList(type);
        while (!assigned.IsEmpty())
        {
            qCTkEntityCpntAggroAttacker* attacker = assigned[assigned.GetCount() - 1];
            if (attacker->GetTarget() != &target)
            {
                // A stale entry: drop it rather than loop on it.
                target._Assigned(type).RemoveAt(assigned.GetCount() - 1);
                continue;
            }
            ReleaseAttacker(*attacker);
        }
    }
}

qCTkEntityCpntAggroTarget* qCTkAggroSceneContext::ChooseTarget(const qCTVector<qCEntity*>& candidates,
                                                              qCTkEntityCpntAggroAttacker& attacker)
{
    const u32 type = attacker.GetAggroType();
    qCTkEntityCpntAggroTarget* best = nullptr;
    f32 bestScore = 0.0f;
    for (qCEntity* entity : candidates)
    {
        auto* target = entity ? static_cast<qCTkEntityCpntAggroTarget*>(
                                    entity->FindCpnt(qCTkEntityCpntAggroTarget::s_pMetaClass))
                              : nullptr;
        if (!target || !target->IsActive())
            continue;
        // The attacker's own target counts the attacker itself, and the 1.5 more than makes up for
        // that, which prevents pointless swaps. With 3 attackers on its own target (score 1.5) it
        // stays when another has 2 and moves when another has 1, which evens them out at 2 and 2.
        // Only attackers of the same type are counted.
        const f32 score = f32(target->GetAssignedCount(type)) - (target->HasAssigned(attacker) ? 1.5f : 0.0f);
        // On equal scores the earlier candidate stays.
        if (!best || score < bestScore)
        {
            best = target;
            bestScore = score;
        }
    }
    // With no active target among the candidates, an empty list included, the attacker loses the
    // target it had.
    if (best)
        AssignAttacker(attacker, *best);
    else
        ReleaseAttacker(attacker);
    return best;
}

qCTkEntityCpntAggroTarget* qCTkAggroSceneContext::ChooseTarget(const qCTVector<qCGpn*>& nodes,
                                                              qCTkEntityCpntAggroAttacker& attacker)
{
    qCTVector<qCEntity*> candidates;
    candidates.Reserve(nodes.GetCount());
    // Nodes without an owner entity are dropped. An entity listed twice changes nothing, as its
    // second score is no lower than its first.
    for (qCGpn* node : nodes)
        if (qCEntity* entity = node ? FindGpnOwnerEntity(*node) : nullptr)
            candidates.Append(entity);
    return ChooseTarget(candidates, attacker);
}

// False means that there is no target, that the attacker is engaged already, or that its type has
// no free place. CanEngage is left to the caller.
bool qCTkAggroSceneContext::TryEngage(qCTkEntityCpntAggroAttacker& attacker)
{
    qCTkEntityCpntAggroTarget* target = attacker.GetTarget();
    const u32 type = attacker.GetAggroType();
    if (!target || target->HasEngaged(attacker) || target->GetEngagedCount(type) >= target->GetMaxAttackers(type))
        return false;
    attacker.Engage();
    target->MoveToEngaged(attacker);
    return true;
}

void qCTkAggroSceneContext::FreeEngagement(qCTkEntityCpntAggroAttacker& attacker)
{
    qCTkEntityCpntAggroTarget* target = attacker.GetTarget();
    if (!target)
        return;
    const u32 type = attacker.GetAggroType();
    // _OnAttackStateEnding has already cleared the flag and published it, so the value is sent
    // here only for a caller that has not.
    if (attacker.IsEngaged())
        attacker.SetEngaged(false);
    target->_EngagedList(type).Remove(&attacker);
    EngageNext(*target, type);
}

// Fills one place that the caller has just freed; it does not compare the count with
// GetMaxAttackers, so calling it without a free place would exceed the cap. If nobody waiting can
// engage, the place stays open.
void qCTkAggroSceneContext::EngageNext(qCTkEntityCpntAggroTarget& target, u32 type)
{
    const qCVec3 centre = target.GetWorldPosition();
    qCTkEntityCpntAggroAttacker* chosen = nullptr;
    f32 nearest = 0.0f;
    // The queue of a type holds attackers of that type only.
    const qCTkEntityCpntAggroTarget::Attackers& queue = target._QueueWithGaps(type);
    const qCTkEntityCpntAggroTarget::Attackers& engaged = target.GetEngagedList(type);
    for (u32 i = target._QueueHead(type); i < queue.GetCount(); ++i)
    {
        qCTkEntityCpntAggroAttacker* attacker = queue[i];
        // Engaged attackers are still in this queue, so they have to be passed over, along with
        // gaps and those that may not engage now.
        if (!attacker || engaged.Contains(attacker) || !attacker->CanEngage())
            continue;
        // For types other than 1, the first fit in queue order wins, which favours the longest
        // wait. Type 1, the one under the chaos cap, looks at the whole queue for the attacker
        // nearest to the target.
        if (type != 1)
        {
            chosen = attacker;
            break;
        }
        const qCVec3 d = attacker->GetWorldPosition() - centre;
        // Squared distance is enough for a comparison: an offset of (3, 0, 4) counts as 25. At
        // equal distance the one earlier in the queue is kept.
        const f32 distance = d.m_fX * d.m_fX + d.m_fY * d.m_fY + d.m_fZ * d.m_fZ;
        if (!chosen || distance < nearest)
        {
            chosen = attacker;
            nearest = distance;
        }
    }
    if (!chosen)
        return;
    // Done after the loop because MoveToEngaged changes the queue that the loop walks through.
    chosen->Engage();
    target.MoveToEngaged(*chosen);
}
