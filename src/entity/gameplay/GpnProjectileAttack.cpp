/*
 * Sweeps a moving entity's path step by step and deals damage to the entities whose nodes it
 * meets, until a node or a physics obstacle stops it. Init attaches the traverser to the hit
 * filter's network, ResolveLinks picks the damage and follow-up components, and OnActivate sets up
 * the filters and an empty segment. StepUpdate then moves the segment on, collects nodes and hands
 * them to _DamageAllHittableGpnInLine, which casts the ray, orders the nodes and calls Hit. The
 * traverser's end point carries over from step to step, and the list of hit entities lasts until
 * deactivation.
 */
#include "entity/gameplay/GpnProjectileAttack.h"

#include "entity/Entity.h"
#include "entity/Entity3dLocator.h"
#include "entity/ValuePickerAttribute.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/GpnQueries.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/VectorOps.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <algorithm>
#include <cmath>

namespace
{
// The largest finite f32: a ray fraction equal to it means that no obstacle was recorded.
constexpr f32 kGpnAttackNoHit = 3.4028235e38f;
constexpr f32 kGpnAttackSmall = 3e-6f;

void FillGpnProjectileAttackSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Projectile Attack"_qs);
    metaClass->SetVersion(qCEntityCpntGpnProjectileAttackSettings::kVersionMajor,
                          qCEntityCpntGpnProjectileAttackSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Attack"));
    // Editor order: the attack, then what stops the projectile.
    using C = qCEntityCpntGpnProjectileAttackSettings;
    SetPendingMemberGroup("[TITLE]Attack"_qs);
    Q_META_ATTRIBUTE(meta, C, m_bActivateGpnDetection, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_oGpnFilter, NextMemberId());
    Q_META_VALUE_PICKER(meta, C, m_oAttackWidth, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_bIgnoreGpnRadius, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_oDamageSettingsCpnt, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_oActivateOnHitCpnt, NextMemberId());
    SetPendingMemberGroup("Collide"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oGpnCollisionFilter, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_oPhysicCollisionFilter, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_oCollisionDamageSettingsCpnt, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_oActivateOnGpnCollisionCpnt, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_oActivateOnPhysicCollisionCpnt, NextMemberId());
    // Without this the "Collide" group would still be pending when the function returns.
    SetPendingMemberGroup(qCTStringRef<qChar>());
}

// Height is left out: from (0, 5, 0) to (3, 9, 4) the result is 5.
f32 HorizontalDistance(const qCVec3& a, const qCVec3& b)
{
    const f32 dx = b.m_fX - a.m_fX, dz = b.m_fZ - a.m_fZ;
    return std::sqrt(dx * dx + dz * dz);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntGpnProjectileAttackSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillGpnProjectileAttackSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGpnProjectileAttack, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntGpnProjectileAttackSettings::qCEntityCpntGpnProjectileAttackSettings()
{
    // The pickers name settings, so the settings class is required here; ResolveLinks asks for the
    // matching component class.
    m_oDamageSettingsCpnt.m_pRequiredClass = qCEntityCpntBasicDamageSettings::s_pMetaClass;
    m_oCollisionDamageSettingsCpnt.m_pRequiredClass = qCEntityCpntBasicDamageSettings::s_pMetaClass;
    m_oGpnFilter.SetOwner(this);
    m_oGpnCollisionFilter.SetOwner(this);
}

bool qCEntityCpntGpnProjectileAttackSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The fields have no names in the data, so the order of the reads below is the format. A field
    // added later needs a new minor version and a guard of its own.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor >= 5 && !s.SerializeBool(m_bActivateGpnDetection, ""))
        return false;
    if (minor == 0)
    {
        // The first layout framed the sweep by a locator: read and dropped.
        qCEntity3dLocatorSettings old;
        if (!s.SerializeObject(old, ""))
            return false;
    }
    if (!s.SerializeObject(m_oAttackWidth, "") || !s.SerializeBool(m_bIgnoreGpnRadius, "") ||
        !s.SerializeObject(m_oGpnFilter, "") || !s.SerializeObject(m_oDamageSettingsCpnt, "") ||
        !s.SerializeObject(m_oActivateOnHitCpnt, ""))
        return false;
    // The physics filter came in at minor 3 but is stored ahead of the minor 2 pair, so the guards
    // do not run in ascending order. Minor 2 data goes straight from the on-hit picker to the
    // collision filter.
    if (minor >= 3 && !m_oPhysicCollisionFilter.Serialize(s))
        return false;
    if (minor >= 2 &&
        (!s.SerializeObject(m_oGpnCollisionFilter, "") || !s.SerializeObject(m_oActivateOnGpnCollisionCpnt, "")))
        return false;
    if (minor >= 4 && (!s.SerializeObject(m_oActivateOnPhysicCollisionCpnt, "") ||
                       !s.SerializeObject(m_oCollisionDamageSettingsCpnt, "")))
        return false;
    // Minor 4 data with hit network 0 ends up with detection off; minor 5 data with the same
    // network keeps the flag it stored.
    if (!s.IsSaving() && minor <= 4 && m_oGpnFilter.m_iValue == 0)
        m_bActivateGpnDetection = false;
    return true;
}

bool qCEntityCpntGpnProjectileAttackSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (RenameLoadedClass(record, "qCEntityCpntGpnRayAttackSettings"_qs, "qCEntityCpntGpnProjectileAttackSettings"_qs))
        return true;
    return qIEntityCpntSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCEntityCpntGpnProjectileAttackSettings::GetCpntMetaClass() const
{
    return qCEntityCpntGpnProjectileAttack::s_pMetaClass;
}

void qCEntityCpntGpnProjectileAttackSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oGpnFilter.SetOwner(this);
    m_oAttackWidth.AcquireValueResources();
    m_oGpnCollisionFilter.SetOwner(this);
}

void qCEntityCpntGpnProjectileAttackSettings::UnloadResources()
{
    m_oAttackWidth.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntGpnProjectileAttack::qCEntityCpntGpnProjectileAttack(const qCEntityCpntGpnProjectileAttack& other)
    : qIEntityCpnt(other)
    , m_oAttackWidth(other.m_oAttackWidth)
    , m_pDamageCpnt(other.m_pDamageCpnt)
    , m_pCollisionDamageCpnt(other.m_pCollisionDamageCpnt)
    , m_pOnHitCpnt(other.m_pOnHitCpnt)
    , m_pOnGpnCollisionCpnt(other.m_pOnGpnCollisionCpnt)
    , m_pOnPhysicCollisionCpnt(other.m_pOnPhysicCollisionCpnt)
    , m_oCollisionTester(other.m_oCollisionTester)
{
    // The traverser's settings come along; its network and filter are set again by Init.
    m_oTraverser.m_oFlagTester = other.m_oTraverser.m_oFlagTester;
    m_oTraverser.m_v3Position = other.m_oTraverser.m_v3Position;
    m_oTraverser.m_v3End = other.m_oTraverser.m_v3End;
    m_oTraverser.m_fWidth = other.m_oTraverser.m_fWidth;
    m_oTraverser.m_bIgnoreRadius = other.m_oTraverser.m_bIgnoreRadius;
}

bool qCEntityCpntGpnProjectileAttack::AcceptEveryNode(void*, const qCGpn*)
{
    return true;
}

void qCEntityCpntGpnProjectileAttack::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    // The filter is in place before Begin attaches the traverser. Without settings, scene context
    // or network the traverser stays unattached, and StepUpdate then finds no nodes but still
    // casts the physics ray.
    m_oTraverser.SetUserFilter(this, &qCEntityCpntGpnProjectileAttack::AcceptEveryNode);
    const qCEntityCpntGpnProjectileAttackSettings* settings = GetAttackSettings();
    qCGpnSceneContext* context = entity ? FindGpnSceneContext(entity->GetScene()) : nullptr;
    if (settings && context)
        if (qIPartitioning* network = context->GetPartitioning(u32(settings->m_oGpnFilter.m_iValue)))
            m_oTraverser.Begin(network);
}

void qCEntityCpntGpnProjectileAttack::Uninit()
{
    // End is called only after a Begin that took place, since Init may have found no network.
    if (m_oTraverser.IsAttached())
        m_oTraverser.End();
    m_vHitEntities.clear();
    qIEntityCpnt::Uninit();
}

void qCEntityCpntGpnProjectileAttack::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntGpnProjectileAttackSettings* settings = GetAttackSettings();
    if (!settings)
        return;
    m_oAttackWidth.Bind(m_pEntity, settings->m_oAttackWidth);
    m_pOnHitCpnt = settings->m_oActivateOnHitCpnt.Pick(m_pEntity);
    m_pOnGpnCollisionCpnt = settings->m_oActivateOnGpnCollisionCpnt.Pick(m_pEntity);
    m_pOnPhysicCollisionCpnt = settings->m_oActivateOnPhysicCollisionCpnt.Pick(m_pEntity);
    // PickOfType is given the class that the result is cast to; the static_cast itself checks
    // nothing. A picker that finds nothing leaves a null pointer, which the sweep tolerates.
    m_pDamageCpnt = static_cast<qCEntityCpntBasicDamage*>(
        settings->m_oDamageSettingsCpnt.PickOfType(m_pEntity, qCEntityCpntBasicDamage::s_pMetaClass));
    m_pCollisionDamageCpnt = static_cast<qCEntityCpntBasicDamage*>(
        settings->m_oCollisionDamageSettingsCpnt.PickOfType(m_pEntity, qCEntityCpntBasicDamage::s_pMetaClass));
}

void qCEntityCpntGpnProjectileAttack::UnresolveLinks()
{
    m_oAttackWidth.Unbind();
    m_pDamageCpnt = m_pCollisionDamageCpnt = nullptr;
    m_pOnHitCpnt = m_pOnGpnCollisionCpnt = m_pOnPhysicCollisionCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntGpnProjectileAttack::GetValueListeners(u32 valueId)
{
    // The base class is asked first, so an id it answers itself never reaches the two hit values.
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    if (valueId == kHitPositionValueId)
        return &m_vHitPositionListeners;
    if (valueId == kHitNormalValueId)
        return &m_vHitNormalListeners;
    return nullptr;
}

void qCEntityCpntGpnProjectileAttack::OnActivate()
{
    const qCEntityCpntGpnProjectileAttackSettings* settings = GetAttackSettings();
    if (!settings || !m_pEntity)
        return;
    const qCVec3 position = m_pEntity->GetPosition();
    m_oTraverser.m_oFlagTester.Setup(settings->m_oGpnFilter.m_viFirstIds, settings->m_oGpnFilter.m_viSecondIds);
    // Both ends start at the entity's place, so the first step sweeps from where the projectile
    // was activated and not from the end of an earlier flight.
    m_oTraverser.m_v3Position = position;
    m_oTraverser.m_v3End = position;
    m_oTraverser.m_fWidth = m_oAttackWidth.GetFloat();
    m_oTraverser.m_bIgnoreRadius = settings->m_bIgnoreGpnRadius;
    m_oCollisionTester.Setup(settings->m_oGpnCollisionFilter.m_viFirstIds, settings->m_oGpnCollisionFilter.m_viSecondIds);
    // The check keeps a repeated activation from registering the step twice.
    if (!IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
}

void qCEntityCpntGpnProjectileAttack::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
    // Forgetting the hit entities here lets the next activation strike them again.
    m_vHitEntities.clear();
    m_vHitEntities.shrink_to_fit();
}

void qCEntityCpntGpnProjectileAttack::StepUpdate(const qSTime& time)
{
    (void)time;
    const qCEntityCpntGpnProjectileAttackSettings* settings = GetAttackSettings();
    if (!settings || !m_pEntity)
        return;
    // The old end becomes the new start, so the segments join without gaps: places x = 0, 3 and 5
    // on successive steps give the sweeps 0 to 3 and 3 to 5. Swapping these two lines would leave
    // a segment without length.
    m_oTraverser.m_v3Position = m_oTraverser.m_v3End;
    m_oTraverser.m_v3End = m_pEntity->GetPosition();
    m_oTraverser.m_fWidth = m_oAttackWidth.GetFloat();
    // Local copies, because they are passed by reference and the sweep itself may write the
    // traverser's end point.
    const qCVec3 from = m_oTraverser.m_v3Position, to = m_oTraverser.m_v3End;
    qCTVector<qCGpn*> nodes;
    if (settings->m_bActivateGpnDetection && m_oTraverser.IsAttached())
    {
        // The query box follows the moved segment.
        m_oTraverser.ComputeBounds();
        m_oTraverser.Reset();
        m_oTraverser.Traverse(nodes);
    }
    // Called even with no nodes, since the physics ray is cast in there.
    _DamageAllHittableGpnInLine(from, to, nodes);
}

void qCEntityCpntGpnProjectileAttack::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    (void)params;
    if (!renderer || !m_pSettings || !m_pSettings->m_bDebugDraw)
        return;
    const qSImDrawParams red(qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    const qCVec3 from = m_oTraverser.m_v3Position, to = m_oTraverser.m_v3End;
    const f32 width = m_oTraverser.m_fWidth;
    // Written as a negation so that a NaN width also falls back to the plain line.
    if (!(width > 0.0f))
    {
        const qCVec3 line[2] = {from, to};
        renderer->DrawLineStrip(qSImPointView{2, line}, red);
        return;
    }
    // Across the segment in the ground plane; a segment without length lies along +z.
    qCVec3 along(to.m_fX - from.m_fX, 0.0f, to.m_fZ - from.m_fZ);
    const f32 length = std::sqrt(along.m_fX * along.m_fX + along.m_fZ * along.m_fZ);
    along = length > std::sqrt(3e-6f) ? along * (1.0f / length) : qCVec3(0.0f, 0.0f, 1.0f);
    // The side vector is half the width long and at right angles to the segment. For a segment
    // along +x with width 2 it is (0, 0, 1), so the strip reaches from z - 1 to z + 1. The fifth
    // outline point repeats the first to close the shape.
    const qCVec3 side(-along.m_fZ * width * 0.5f, 0.0f, along.m_fX * width * 0.5f);
    const qCVec3 outline[5] = {from + side, to + side, to - side, from - side, from + side};
    renderer->DrawLineStrip(qSImPointView{5, outline}, red);
}

void qCEntityCpntGpnProjectileAttack::Hit(qCEntity* target, qCEntityCpntBasicDamage* damageCpnt, qCBasicDamage* damage,
                                          const qCVec3& point, const qCVec3& normal, const qCMatrix4& transform)
{
    // Without a damage component the target gets no event, though the caller has already published
    // the contact and activated the follow-up component.
    if (!damage || !damageCpnt)
        return;
    // The feedback lives for this one hit: the receiver gets it through the event, ApplyFeedback
    // is given the same event afterwards, and the component that created it deletes it last.
    qCBasicDamageFeedback* feedback = damageCpnt->CreateFeedback();
    qSEntityHitEvent event;
    event.m_pDamage = damage;
    event.m_pFeedback = feedback;
    event.m_pSource = this;
    event.m_v3Position = point;
    event.m_v3AttackDirection = normal;
    event.m_oAttackTransform = transform;
    SendEntityHit(*target, event);
    damageCpnt->ApplyFeedback(target, event);
    damageCpnt->DeleteFeedback(feedback);
}

void qCEntityCpntGpnProjectileAttack::_DamageAllHittableGpnInLine(const qCVec3& from, const qCVec3& to,
                                                                   qCTVector<qCGpn*>& nodes)
{
    const qCEntityCpntGpnProjectileAttackSettings* settings = GetAttackSettings();
    if (!settings || !m_pEntity)
        return;

    // The physics ray: an obstacle cuts the sweep a little beyond its horizontal distance.
    qSClosestRayHit ray;
    if (qIPhysicWorld* world = FindPhysicWorld(m_pEntity->GetScene()))
        world->RayCast(settings->m_oPhysicCollisionFilter, from, to, &RecordClosestRayHit, &ray, false);
    qCVec3 obstacle(0.0f, 0.0f, 0.0f);
    f32 cut = 0.0f;
    if (ray.m_fFraction != kGpnAttackNoHit)
    {
        // The fraction runs from 0 at the start to 1 at the end: 0.25 on a path from x = 0 to x =
        // 8 puts the obstacle at x = 2 and the cut at 2.01. The added 0.01 keeps the cut above
        // zero even for an obstacle right at the start, so a cut of zero can stand for no
        // obstacle.
        obstacle = from * (1.0f - ray.m_fFraction) + to * ray.m_fFraction;
        cut = HorizontalDistance(from, obstacle) + 0.01f;
    }
    // The candidate nodes come from the hit filter's network. If the collision filter names
    // another one, no node can stop the projectile.
    const bool sameNetwork = settings->m_oGpnCollisionFilter.m_iValue == settings->m_oGpnFilter.m_iValue;
    bool stopped = false;

    if (!nodes.IsEmpty())
    {
        // Held locally: a receiver may unresolve this component's links during a hit.
        qCEntityCpntBasicDamage* hitCpnt = m_pDamageCpnt;
        qCEntityCpntBasicDamage* stopCpnt = m_pCollisionDamageCpnt;
        // One damage object of each kind serves all targets of this sweep, and the component that
        // created it deletes it after the loop.
        qCBasicDamage* hitDamage = hitCpnt ? hitCpnt->CreateDamage() : nullptr;
        qCBasicDamage* stopDamage = stopCpnt ? stopCpnt->CreateDamage() : nullptr;

        qCMatrix4 transform = qCMatrix4::Identity;
        transform.SetRotationFromQuaternion(m_pEntity->GetRotation());
        transform.SetTranslation(m_pEntity->GetPosition());
        qCVec3 dir(to.m_fX - from.m_fX, 0.0f, to.m_fZ - from.m_fZ);
        // The rows become right, up and forward along the horizontal movement. With a movement of
        // 0.001 or less there is no usable direction, and the entity's own rotation stays.
        if (dir.NormalizeGetLength() > 0.001f)
        {
            qCVec3 right, up;
            ComputeRightUpAxes(dir, qCVec3(0.0f, 1.0f, 0.0f), right, up);
            transform.SetRow(0, right);
            transform.SetRow(1, up);
            transform.SetRow(2, dir);
        }

        std::vector<qCGpn*> order(nodes.begin(), nodes.end());
        // Nearest first matters because the loop ends at the first stopping node, which must
        // shield those behind it. The stable sort keeps the traverser's order for equal distances.
        std::stable_sort(order.begin(), order.end(), [&from](const qCGpn* a, const qCGpn* b) {
            return a->GetDistance2d(from) < b->GetDistance2d(from);
        });
        for (qCGpn* node : order)
        {
            qCEntity* target = FindGpnOwnerEntity(*node);
            // An entity may own several nodes, so the list is searched by entity: after the first
            // of them the others are passed over, in this sweep and in later ones.
            if (!target || target == m_pEntity ||
                std::find(m_vHitEntities.begin(), m_vHitEntities.end(), target) != m_vHitEntities.end())
                continue;
            m_vHitEntities.push_back(target);
            // Distance along the path to the node's near edge. With a start at x = 0, a path along
            // +x and a node at x = 5, z = 0.5 with radius 1, this is 4 and q is x = 4, z = 0. The
            // direction is horizontal, so q keeps the start's height. A node overlapping the start
            // can give a negative value.
            const f32 along = (node->m_v3Position - from).Dot(dir) - node->m_fRadius;
            const qCVec3 q = from + dir * along;
            qCVec3 point, normal;
            ComputeGpnContact(node->m_v3Position, node->m_fRadius, q, point, normal);
            // With an obstacle at 4 the cut is 4.01: a node centred at 4.5 on the path is still
            // hit with radius 0.6 (near edge 3.9), but ends the loop with radius 0.3 (near edge
            // 4.2).
            if (cut > 0.0f && along > cut)
                break;
            // The values go out before any component is activated or any damage is sent, so
            // listeners already hold this contact when those run.
            PublishEntityValue(m_vHitPositionListeners, qCEntityValueUnionArg(point));
            PublishEntityValue(m_vHitNormalListeners, qCEntityValueUnionArg(normal));
            qCEntityCpntBasicDamage* damageCpnt = hitCpnt;
            qCBasicDamage* damage = hitDamage;
            if (sameNetwork && m_oCollisionTester.Test(*node))
            {
                stopped = true;
                m_pEntity->SetPositionRaw(q, "CpntGpnProjectileAttack::_DamageAllHittableGpnInLine - Collide Gpn");
                if (m_pOnGpnCollisionCpnt)
                    m_pOnGpnCollisionCpnt->Activate();
                // The stopping node takes the collision damage in place of the hit damage, and the
                // on-hit component is not activated for it.
                damageCpnt = stopCpnt;
                damage = stopDamage;
            }
            else if (m_pOnHitCpnt)
                m_pOnHitCpnt->Activate();
            // The attack stands at the contact: where the projectile's own position lies after a
            // step depends on the step's length, so what receivers measure from the attacker
            // (the ejection's falloff) would change with the frame rate.
            qCMatrix4 attacker = transform;
            attacker.SetTranslation(q);
            Hit(target, damageCpnt, damage, point, normal, attacker);
            if (stopped)
                break;
        }
        // The local pointers are used again, as the members may have been cleared during a hit.
        if (hitDamage)
            hitCpnt->DeleteDamage(hitDamage);
        if (stopDamage)
            stopCpnt->DeleteDamage(stopDamage);
        // A node that stopped the projectile comes before the obstacle, so the obstacle's values,
        // position and activation are left out.
        if (stopped)
            return;
    }

    if (cut > 0.0f)
    {
        PublishEntityValue(m_vHitPositionListeners, qCEntityValueUnionArg(obstacle));
        PublishEntityValue(m_vHitNormalListeners, qCEntityValueUnionArg(ray.m_v3Normal));
        m_pEntity->SetPositionRaw(obstacle, "CpntGpnProjectileAttack::_DamageAllHittableGpnInLine - Collide Physic Volume");
        // The next sweep starts from the obstacle instead of the point beyond it that this step
        // had reached.
        m_oTraverser.m_v3End = obstacle;
        if (m_pOnPhysicCollisionCpnt)
            m_pOnPhysicCollisionCpnt->Activate();
    }
}
