/*
 * Casts rays along the path of a moving entity and turns what they meet into damage, interactions
 * and value notifications. ResolveLinks looks up the linked components, OnActivate anchors the
 * path, and each StepUpdate then runs Sweep, which casts the same segment for the attack and then
 * for the plain collision. Both casts end in Report, so listeners can hear two collisions in one
 * step. The state carried between steps is the pair of positions from which Sweep derives the next
 * segment. Links that resolve to null switch off only the effect they serve.
 */
#include "game/combat/TkProjectileAttack.h"

#include "entity/Entity.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/level_mechanics/TkInteractible.h"
#include "game/player/TkInteractors.h"
#include "game/player/TkPlayerValues.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
void FillProjectileAttackSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Projectile Attack"_qs);
    metaClass->SetVersion(qCTkEntityCpntProjectileAttackSettings::kVersionMajor,
                          qCTkEntityCpntProjectileAttackSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
    // Editor order: the margin and the interactor, then the attack sweep, then the plain one.
    using C = qCTkEntityCpntProjectileAttackSettings;
    SetPendingMemberGroup(qCTStringRef<qChar>());
    Q_META_ATTRIBUTE(meta, C, m_fMarginPercentage, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_oLinkedInteractorCpnt, NextMemberId());
    SetPendingMemberGroup("Attack"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oCollisionDamageSettingsCpnt, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_AttackCollisionFilter, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_oActivateOnAttackCollisionCpnt, NextMemberId());
    SetPendingMemberGroup("Collide"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oPhysicCollisionFilter, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_oActivateOnPhysicCollisionCpnt, NextMemberId());
    // The group set last stays pending after the attributes above, so it is replaced here to keep
    // "Collide" from remaining pending once this function returns.
    SetPendingMemberGroup(qCTStringRef<qChar>());
}

// Output of ProjectileClosestHit; its fields are read only after that function has returned true.
struct SProjectileHit
{
    qCVec3 m_v3Point;
    qCVec3 m_v3Normal{0.0f, 0.0f, 0.0f};
    qIPhysicObject* m_pObject = nullptr;
};

// The closest hit of the segment with the filter; false without a world or a hit.
bool ProjectileClosestHit(const qCEntity* entity, const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to,
                  SProjectileHit& hit)
{
    qIPhysicWorld* world = entity && entity->GetScene() ? entity->GetScene()->GetPhysicWorld() : nullptr;
    return world && world->RayCastClosest(filter, from, to, &hit.m_v3Point, &hit.m_v3Normal, &hit.m_pObject);
}
} // namespace

// The no-copy option agrees with the deleted copy constructor of the settings class.
Q_META_CLASS_REGISTER(qCTkEntityCpntProjectileAttackSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillProjectileAttackSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntProjectileAttack, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntProjectileAttackSettings::qCTkEntityCpntProjectileAttackSettings()
{
    // These two pickers are narrowed because ResolveLinks casts their results to one concrete
    // component class. The two reaction pickers stay open, since a reaction only needs Activate
    // from the component base.
    m_oLinkedInteractorCpnt.m_pRequiredClass = qCTkEntityCpntInteractorSettings::s_pMetaClass;
    m_oCollisionDamageSettingsCpnt.m_pRequiredClass = qCEntityCpntBasicDamageSettings::s_pMetaClass;
}

// The read order is the stored layout, so new fields may only go at the end behind a higher minor.
// Data of minor 1 stops after the five fields and keeps the default margin of 0.2; minor 2 adds
// the margin and leaves the interactor picker as constructed.
bool qCTkEntityCpntProjectileAttackSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) ||
        !s.SerializeObject(m_oCollisionDamageSettingsCpnt, "m_oCollisionDamageSettingsCpnt") ||
        !m_AttackCollisionFilter.Serialize(s) ||
        !s.SerializeObject(m_oActivateOnAttackCollisionCpnt, "m_oActivateOnAttackCollisionCpnt") ||
        !m_oPhysicCollisionFilter.Serialize(s) ||
        !s.SerializeObject(m_oActivateOnPhysicCollisionCpnt, "m_oActivateOnPhysicCollisionCpnt"))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor >= 2 && !s.SerializeFloat(m_fMarginPercentage, "m_fMarginPercentage"))
        return false;
    return minor < 3 || s.SerializeObject(m_oLinkedInteractorCpnt, "m_oLinkedInteractorCpnt");
}

const qIMetaClass* qCTkEntityCpntProjectileAttackSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntProjectileAttack::s_pMetaClass;
}

void qCTkEntityCpntProjectileAttack::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntProjectileAttackSettings*>(m_pSettings);
    if (!settings)
        return;
    // The class asked for is the class cast to, here and for the interactor, so each pair must
    // change together.
    m_pDamage = static_cast<qCEntityCpntBasicDamage*>(
        settings->m_oCollisionDamageSettingsCpnt.PickOfType(m_pEntity, qCEntityCpntBasicDamage::s_pMetaClass));
    m_pAttackReaction = settings->m_oActivateOnAttackCollisionCpnt.Pick(m_pEntity);
    m_pPhysicReaction = settings->m_oActivateOnPhysicCollisionCpnt.Pick(m_pEntity);
    m_pInteractor = static_cast<qCTkEntityCpntInteractor*>(
        settings->m_oLinkedInteractorCpnt.PickOfType(m_pEntity, qCTkEntityCpntInteractor::s_pMetaClass));
}

void qCTkEntityCpntProjectileAttack::UnresolveLinks()
{
    // The links are borrowed, not owned: they are dropped without deleting anything, before the
    // base class undoes its own part.
    m_pDamage = nullptr;
    m_pAttackReaction = nullptr;
    m_pPhysicReaction = nullptr;
    m_pInteractor = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntProjectileAttack::OnActivate()
{
    // Both positions restart at the current place; otherwise the first sweep after a reactivation
    // would stretch from wherever the entity was when it last stepped.
    if (m_pEntity)
        m_v3SweepStart = m_v3LastPosition = m_pEntity->GetPosition();
    m_bStepping = true;
    RegisterStepUpdate(kStepPriority);
}

void qCTkEntityCpntProjectileAttack::OnDeactivate()
{
    m_bStepping = false;
    UnregisterStepUpdate(kStepPriority);
}

void qCTkEntityCpntProjectileAttack::StepUpdate(const qSTime& time)
{
    (void)time;
    Sweep();
}

// Checks the entity and the settings on behalf of both sweeps, which read the settings without
// testing them.
void qCTkEntityCpntProjectileAttack::Sweep()
{
    const auto* settings = static_cast<const qCTkEntityCpntProjectileAttackSettings*>(m_pSettings);
    if (!m_pEntity || !settings)
        return;
    const qCVec3 p = m_pEntity->GetPosition();
    _SweepAttack(m_v3SweepStart, p);
    _SweepPhysic(m_v3SweepStart, p);
    const f32 m = settings->m_fMarginPercentage;
    // The next segment starts a little behind the current position, so consecutive sweeps overlap.
    // Moving from x = 0 to x = 10 with a margin of 0.2 gives 0 * 0.2 + 10 * 0.8 = 8, so the last 2
    // units are swept again. A margin of 0 removes the overlap, and 1 repeats the whole last step.
    // m_v3LastPosition must be updated after this line, which still needs the old value.
    m_v3SweepStart = m_v3LastPosition * m + p * (1.0f - m);
    m_v3LastPosition = p;
}

qCEntityValueListeners* qCTkEntityCpntProjectileAttack::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kCollisionPointValueId: return &m_vPointListeners;
    case kCollisionNormalValueId: return &m_vNormalListeners;
    default: return qIEntityCpnt::GetValueListeners(valueId);
    }
}

// Point and normal are published before the reaction is activated, and also when no reaction is
// linked.
void qCTkEntityCpntProjectileAttack::Report(const qCVec3& point, const qCVec3& normal, qIEntityCpnt* reaction)
{
    TkPublish(m_vPointListeners, qCEntityValueUnion(point));
    TkPublish(m_vNormalListeners, qCEntityValueUnion(normal));
    if (reaction)
        reaction->Activate();
}

void qCTkEntityCpntProjectileAttack::_SweepAttack(const qCVec3& from, const qCVec3& to)
{
    const auto* settings = static_cast<const qCTkEntityCpntProjectileAttackSettings*>(m_pSettings);
    SProjectileHit hit;
    if (!ProjectileClosestHit(m_pEntity, settings->m_AttackCollisionFilter, from, to, hit))
        return;
    // A hit object without an owning entity ends the attack here; the plain sweep reports such a
    // hit all the same.
    qCEntity* target = FindOwnerEntity(hit.m_pObject);
    // An attack never hits its own entity.
    if (!target || target == m_pEntity)
        return;
    // Both results are computed before they are combined, so a matching interaction does not keep
    // the damage from being sent.
    const bool interacted = _InteractWithHit(*target);
    const bool damaged = _DamageHit(*target, hit.m_v3Point, hit.m_v3Normal);
    if (interacted || damaged)
        Report(hit.m_v3Point, hit.m_v3Normal, m_pAttackReaction);
}

void qCTkEntityCpntProjectileAttack::_SweepPhysic(const qCVec3& from, const qCVec3& to)
{
    const auto* settings = static_cast<const qCTkEntityCpntProjectileAttackSettings*>(m_pSettings);
    SProjectileHit hit;
    if (ProjectileClosestHit(m_pEntity, settings->m_oPhysicCollisionFilter, from, to, hit))
        Report(hit.m_v3Point, hit.m_v3Normal, m_pPhysicReaction);
}

// Every interactible of the matching type is used, not just the first: with an interactor of type
// 3 and interactibles of types 3, 5 and 3, Interact runs twice and the result is true.
bool qCTkEntityCpntProjectileAttack::_InteractWithHit(qCEntity& hit)
{
    if (!m_pInteractor)
        return false;
    const u32 type = m_pInteractor->GetInteractionType();
    qCTVector<qIEntityCpnt*> interactibles;
    hit.GetCpntsOfType(interactibles, qCTkEntityCpntInteractible::s_pMetaClass);
    bool matched = false;
    for (qIEntityCpnt* cpnt : interactibles)
    {
        auto* interactible = static_cast<qCTkEntityCpntInteractible*>(cpnt);
        if (interactible->GetInteractionType() != type)
            continue;
        m_pInteractor->Interact(*interactible);
        matched = true;
    }
    return matched;
}

bool qCTkEntityCpntProjectileAttack::_DamageHit(qCEntity& hit, const qCVec3& point, const qCVec3& normal)
{
    if (!m_pDamage || !m_pEntity)
        return false;
    // The damage component creates both objects and gets both back below. The event only points at
    // them, so they must live until ApplyFeedback is done.
    qCBasicDamage* damage = m_pDamage->CreateDamage();
    qCBasicDamageFeedback* feedback = m_pDamage->CreateFeedback();
    qSEntityHitEvent event;
    event.m_pDamage = damage;
    event.m_pFeedback = feedback;
    event.m_pSource = this;
    event.m_v3Position = point;
    event.m_v3AttackDirection = normal;
    event.m_oAttackTransform = qCMatrix4::Identity;
    event.m_oAttackTransform.SetRotationFromQuaternion(m_pEntity->GetRotation());
    event.m_oAttackTransform.SetTranslation(m_pEntity->GetPosition());
    SendEntityHit(hit, event);
    m_pDamage->ApplyFeedback(&hit, event);
    // The outcome is copied out before the feedback is deleted; a null feedback counts as not
    // landed.
    const bool landed = feedback && feedback->m_bHit != 0;
    m_pDamage->DeleteFeedback(feedback);
    m_pDamage->DeleteDamage(damage);
    return landed;
}
