/*
 * Casts rays through the scene's physics world for two entity components, both by way of
 * qCastClosestRay. The collision raycast takes two points from its locators, casts on activation
 * and, unless it auto-deactivates, again on each step, then publishes position, normal and a hit
 * flag to its value listeners. The entity move raycast has no step of its own: while active it
 * listens to its entity's moves and rewrites one that hits something. Both activate an optional
 * picked component after a hit, found in ResolveLinks.
 */
#include "physics/CollisionRaycast.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
constexpr f32 kNoHit = 3.4028235e38f;

void FillRaycastSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Collision Raycast"_qs);
    metaClass->SetVersion(1, 1);
    AddCategory(meta, MetaCategoryPhysic());
}

void FillEntityRaycastSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Collision Entity Move Raycast"_qs);
    metaClass->SetVersion(1, 3);
    AddCategory(meta, MetaCategoryPhysic());
}

void FillRaycastComponent(qIMetaClass* meta)
{
    AddCategory(meta, MetaCategoryPhysic());
}

// Normalises v, or gives the fallback when the squared length is 3e-6 or less (a length of about
// 0.0017), which keeps the division away from zero. For (0, 3, 4) the squared length is 25 and the
// result (0, 0.6, 0.8).
qCVec3 UnitOr(const qCVec3& v, const qCVec3& fallback)
{
    const f32 n2 = v.GetSquaredNorm();
    return n2 > 3e-6f ? v * (1.0f / std::sqrt(n2)) : fallback;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntCollisionRaycastSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillRaycastSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCollisionRaycast, qIEntityCpnt, MetaClassOption_None, &FillRaycastComponent)
Q_META_CLASS_REGISTER(qCEntityCpntCollisionEntityRaycastSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillEntityRaycastSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCollisionEntityRaycast, qIEntityCpnt, MetaClassOption_None, &FillRaycastComponent)

bool qCastClosestRay(qIPhysicWorld* world, const qCPhysicFilter& filter, const qCVec3& start, const qCVec3& end,
                     f32& fraction, qCVec3& normal)
{
    if (!world)
        return false;
    qSClosestRayHit hit;
    world->RayCast(filter, start, end, &RecordClosestRayHit, &hit, false);
    // A fraction still at the largest float means that no hit was recorded; the caller's fraction
    // and normal are then left untouched.
    if (hit.m_fFraction == kNoHit)
        return false;
    fraction = hit.m_fFraction;
    normal = hit.m_v3Normal;
    return true;
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntCollisionRaycastSettings::qCEntityCpntCollisionRaycastSettings()
{
    m_oStart.SetOwner(this);
    m_oEnd.SetOwner(this);
}

const qIMetaClass* qCEntityCpntCollisionRaycastSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCollisionRaycast::s_pMetaClass;
}

bool qCEntityCpntCollisionRaycastSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oStart, "") && s.SerializeObject(m_oEnd, "") &&
           m_oFilter.Serialize(s) && s.SerializeObject(m_oOnHit, "");
}

void qCEntityCpntCollisionRaycastSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oStart.AcquireValueResources();
    m_oEnd.AcquireValueResources();
}

void qCEntityCpntCollisionRaycastSettings::UnloadResources()
{
    m_oEnd.ReleaseValueResources();
    m_oStart.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntCollisionRaycast::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntCollisionRaycastSettings*>(m_pSettings);
    if (!settings)
        return;
    // Without settings nothing is picked or bound, and Cast returns early as well.
    m_pOnHit = settings->m_oOnHit.Pick(m_pEntity);
    m_oStart.Bind(m_pEntity, settings->m_oStart);
    m_oEnd.Bind(m_pEntity, settings->m_oEnd);
}

void qCEntityCpntCollisionRaycast::UnresolveLinks()
{
    m_oStart.Unbind();
    m_oEnd.Unbind();
    m_pOnHit = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntCollisionRaycast::GetValueListeners(u32 valueId)
{
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    switch (valueId)
    {
    case kHitPositionValueId:
        return &m_vHitPositionListeners;
    case kHitNormalValueId:
        return &m_vHitNormalListeners;
    case kHitValueId:
        return &m_vHitListeners;
    default:
        return nullptr;
    }
}

void qCEntityCpntCollisionRaycast::OnActivate()
{
    // One cast is made at once, so listeners have values before the first step. With
    // auto-deactivation it stays the only one.
    Cast();
    if (m_pSettings && !m_pSettings->m_bAutoDeactivate && !IsPhaseRegistered(EntityPhase_Step))
    {
        RegisterStepUpdate(kStepPriority);
        m_bStepRegistered = true;
    }
}

void qCEntityCpntCollisionRaycast::OnDeactivate()
{
    // The flag is set only when OnActivate did the registering, so a registration made elsewhere
    // is left alone.
    if (m_bStepRegistered && IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
    m_bStepRegistered = false;
}

void qCEntityCpntCollisionRaycast::StepUpdate(const qSTime&)
{
    Cast();
}

void qCEntityCpntCollisionRaycast::Cast()
{
    const auto* settings = static_cast<const qCEntityCpntCollisionRaycastSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    // An unbound locator leaves its end of the ray at the origin.
    qCVec3 s(0.0f, 0.0f, 0.0f), e(0.0f, 0.0f, 0.0f);
    if (m_oStart.IsBound())
        m_oStart.ComputePosition(s);
    if (m_oEnd.IsBound())
        m_oEnd.ComputePosition(e);
    f32 f = 0.0f;
    qCVec3 n;
    const bool hit = qCastClosestRay(FindPhysicWorld(m_pEntity->GetScene()), settings->m_oFilter, s, e, f, n);
    // A hit is interpolated along the ray: from (0, 0, 0) to (0, 8, 0), fraction 0.25 gives (0, 2,
    // 0). A miss gives the ray's end and a normal pointing back to the start, or (0, 0, 1) when
    // the ray is too short to have a direction.
    const qCVec3 position = hit ? s * (1.0f - f) + e * f : e;
    const qCVec3 normal = UnitOr(hit ? n : s - e, qCVec3(0.0f, 0.0f, 1.0f));
    // Misses are published too. The hit flag goes out last, so its listeners come after the
    // position and normal of the same cast, and the picked component after all three.
    PublishEntityValue(m_vHitPositionListeners, qCEntityValueUnionArg(position));
    PublishEntityValue(m_vHitNormalListeners, qCEntityValueUnionArg(normal));
    PublishEntityValue(m_vHitListeners, qCEntityValueUnionArg(hit));
    if (hit && m_pOnHit)
        m_pOnHit->Activate();
}

// ---------------------------------------------------------------------------------------------

const qIMetaClass* qCEntityCpntCollisionEntityRaycastSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCollisionEntityRaycast::s_pMetaClass;
}

bool qCEntityCpntCollisionEntityRaycastSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Later fields are read only when the data has them: minor 1 holds the minimum move, the
    // filter and the picker, so the back-off and height offset keep their defaults of 0.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeFloat(m_fMinimumMove, ""))
        return false;
    if (v >= 2 && !s.SerializeFloat(m_fBackOff, ""))
        return false;
    if (!m_oFilter.Serialize(s))
        return false;
    if (v >= 1 && !s.SerializeObject(m_oOnHit, ""))
        return false;
    return v < 3 || s.SerializeFloat(m_fHeightOffset, "");
}

void qCEntityCpntCollisionEntityRaycast::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const auto* settings = static_cast<const qCEntityCpntCollisionEntityRaycastSettings*>(m_pSettings))
        m_pOnHit = settings->m_oOnHit.Pick(m_pEntity);
}

void qCEntityCpntCollisionEntityRaycast::UnresolveLinks()
{
    m_pOnHit = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntCollisionEntityRaycast::OnActivate()
{
    if (m_pEntity)
        m_pEntity->m_oMovedListeners.ConnectMember<&qCEntityCpntCollisionEntityRaycast::_OnEntityMove>(this);
}

void qCEntityCpntCollisionEntityRaycast::OnDeactivate()
{
    // The removal names the same member and object as OnActivate, so that it finds that
    // connection.
    if (m_pEntity)
        m_pEntity->m_oMovedListeners.RemoveMember<&qCEntityCpntCollisionEntityRaycast::_OnEntityMove>(this);
}

void qCEntityCpntCollisionEntityRaycast::_OnEntityMove(const qCVec3& previous, qCVec3& next)
{
    const auto* settings = static_cast<const qCEntityCpntCollisionEntityRaycastSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    // The ray runs this much higher on y than the entity's positions; the lift is taken off again
    // before the result is written back.
    const qCVec3 lift(0.0f, settings->m_fHeightOffset, 0.0f);
    const qCVec3 s = previous + lift;
    const qCVec3 t = next + lift;
    const f32 m = settings->m_fMinimumMove;
    // Moves no longer than the minimum pass unchecked, compared squared to spare the root: with
    // 0.5, a move of length 0.5 gives 0.25 <= 0.25 and is skipped. Zero turns the test off.
    if (m != 0.0f && (t - s).GetSquaredNorm() <= m * m)
        return;
    f32 f = 0.0f;
    qCVec3 n;
    if (!qCastClosestRay(FindPhysicWorld(m_pEntity->GetScene()), settings->m_oFilter, s, t, f, n))
        return;
    const qCVec3 h = s * (1.0f - f) + t * f;
    const qCVec3 d = UnitOr(t - s, qCVec3(0.0f, 0.0f, 1.0f));
    // The stop point is the hit moved back along the direction of travel. Going from x = 0 to x =
    // 10 with fraction 0.5 and a back-off of 0.5, h lies at x = 5 and q at x = 4.5.
    const qCVec3 q = h - d * settings->m_fBackOff - lift;
    // Later move listeners see the corrected position.
    next = q;
    m_pEntity->SetPositionRaw(q, "CollisionEntityRaycast::_OnEntityMove - Raycast Collision");
    if (m_pOnHit)
        m_pOnHit->Activate();
}
