/*
 * Turns each hit that reaches an active hittable through its entity into published impact values
 * and, once accepted, into a call to OnHit. Activation puts the static _OnEntityHit into the
 * entity's hit listeners and deactivation takes it out. That handler publishes the impact, clones
 * the damage, asks AcceptHit and then calls OnHit with an event that carries the clone. The clone
 * lives just for the duration of that call.
 */
#include "entity/gameplay/Hittable.h"

#include "entity/Entity.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <memory>

namespace
{
void FillHittableSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Hittable"_qs);
    metaClass->SetVersion(qCEntityCpntHittableSettings::kVersionMajor, qCEntityCpntHittableSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Attack"));
    // The group is pending state, so it has to be set before the member is registered and replaced
    // afterwards, or it could carry over to members registered later.
    SetPendingMemberGroup("[TITLE]Hittable"_qs);
    Q_META_ATTRIBUTE(meta, qCEntityCpntHittableSettings, m_oActivateOnHit, NextMemberId());
    SetPendingMemberGroup(qCTStringRef<qChar>());
}

using HitDelegate = qCEntity::HitListeners::Delegate;
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntHittableSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillHittableSettings)
Q_META_CLASS_REGISTER(qCEntityCpntHittable, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntHittableSettings::Serialize(qISerializer& s)
{
    // The order is the stored layout. A failed base stops the chain, which leaves the picker as it
    // was.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oActivateOnHit, "m_oActivateOnHit");
}

const qIMetaClass* qCEntityCpntHittableSettings::GetCpntMetaClass() const
{
    return qCEntityCpntHittable::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// qCEntityCpntHittable

void qCEntityCpntHittable::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntHittableSettings*>(m_pSettings);
    m_pOnHitCpnt = settings ? settings->m_oActivateOnHit.Pick(m_pEntity) : nullptr;
}

void qCEntityCpntHittable::UnresolveLinks()
{
    m_pOnHitCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntHittable::OnActivate()
{
    if (m_pEntity)
        m_pEntity->m_oHitListeners.Connect(HitDelegate::FromFunction<&qCEntityCpntHittable::_OnEntityHit>(this));
}

// The delegate is rebuilt from the same function and instance that OnActivate connected, so the
// list can find that entry.
void qCEntityCpntHittable::OnDeactivate()
{
    // The list moves its cursor back, so a hittable may leave from inside a hit.
    if (m_pEntity)
        m_pEntity->m_oHitListeners.Remove(HitDelegate::FromFunction<&qCEntityCpntHittable::_OnEntityHit>(this));
}

qCEntityValueListeners* qCEntityCpntHittable::GetValueListeners(u32 valueId)
{
    // Ids known to the base win; the ones below are tried after the base returns null.
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    switch (valueId)
    {
    case kImpactPositionValueId: return &m_vImpactPositionListeners;
    case kImpactDirectionValueId: return &m_vImpactDirectionListeners;
    case kImpactValue2Id: return &m_vImpactValue2Listeners;
    case kImpactValue3Id: return &m_vImpactValue3Listeners;
    case kImpactValue1Id: return &m_vImpactValue1Listeners;
    case kAmountValueId: return &m_vAmountListeners;
    default: return nullptr;
    }
}

// The default accepts every hit. An override may also change the clone here, because the same
// record then goes to OnHit.
bool qCEntityCpntHittable::AcceptHit(const qSEntityHitEvent& event, qCBasicDamage* clone)
{
    (void)event;
    (void)clone;
    return true;
}

void qCEntityCpntHittable::OnHit(const qSEntityHitEvent& event)
{
    m_oHitListeners.Invoke(event);
    // Read after the listeners have run, so the published amount is whatever the record holds by
    // then.
    if (event.m_pDamage)
        PublishEntityValue(m_vAmountListeners, qCEntityValueUnionArg(qCEntityValueUnion(event.m_pDamage->m_fAmount)));
    // The accepted event still points at the feedback of the original hit, so the flag is visible
    // to whoever supplied it. A refused hit does not get this far.
    if (event.m_pFeedback)
        event.m_pFeedback->m_bHit = 1;
    ActivateCpnt(this, m_pOnHitCpnt);
}

void qCEntityCpntHittable::PublishImpact(const qSEntityHitImpact& impact)
{
    PublishEntityValue(m_vImpactPositionListeners, qCEntityValueUnionArg(qCEntityValueUnion(impact.m_v3Position)));
    PublishEntityValue(m_vImpactDirectionListeners, qCEntityValueUnionArg(qCEntityValueUnion(impact.m_v3Direction)));
    PublishEntityValue(m_vImpactValue2Listeners, qCEntityValueUnionArg(qCEntityValueUnion(impact.m_fImpactValue2)));
    PublishEntityValue(m_vImpactValue3Listeners, qCEntityValueUnionArg(qCEntityValueUnion(impact.m_fImpactValue3)));
    PublishEntityValue(m_vImpactValue1Listeners, qCEntityValueUnionArg(qCEntityValueUnion(impact.m_fImpactValue1)));
}

void qCEntityCpntHittable::_OnEntityHit(qCEntityCpntHittable* hittable, const qSEntityHitEvent& event)
{
    // A hit without a damage record has nothing to publish or pass on.
    if (!hittable->IsActive() || !event.m_pDamage)
        return;
    const qCBasicDamage& damage = *event.m_pDamage;
    qSEntityHitImpact impact;
    impact.m_v3Position = event.m_v3Position;
    // With no impact rotation, an attack along (0, 0, 1) gives (0, 0, -1), which points back
    // towards where the hit came from.
    impact.m_v3Direction = damage.m_qImpactRotation.Rotate(-event.m_v3AttackDirection);
    impact.m_fImpactValue1 = damage.m_fImpactValue1;
    impact.m_fImpactValue2 = damage.m_fImpactValue2;
    impact.m_fImpactValue3 = damage.m_fImpactValue3;
    // Published before AcceptHit is asked, so refused hits report their impact too.
    hittable->PublishImpact(impact);

    // Owned by this scope and destroyed on return: a receiver that needs the damage later must
    // take its own copy.
    const std::unique_ptr<qCBasicDamage> clone(damage.Clone());
    if (hittable->AcceptHit(event, clone.get()))
    {
        // Just the damage pointer is swapped, and on a copy of the event, so the entity's other
        // hit listeners still get the original record.
        qSEntityHitEvent accepted = event;
        accepted.m_pDamage = clone.get();
        hittable->OnHit(accepted);
    }
}
