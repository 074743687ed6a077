/*
 * Computes a velocity, lends it to the entity as a modifier and publishes it to the value
 * listeners. ResolveLinks binds the pickers to the settings, OnActivate registers the step update,
 * and StepUpdate rewrites the vector in place. The basic move derives it from speed and locator
 * alone, while the basic dynamic keeps its last velocity and adds the summed forces divided by the
 * mass. Impulses, contacts, ground tests and hits reach the basic dynamic through entity and
 * hittable listeners and change that same velocity between steps. Deactivation has to come before
 * UnresolveLinks, because it needs the picked hittable to disconnect its hit listener.
 */
#include "entity/gameplay/BasicMove.h"

#include "entity/Entity.h"
#include "entity/EntitySceneHost.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/Hittable.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
// Compared with a speed in some places and with a squared length in Publish, where it stands for a
// length of about 0.0017.
constexpr f32 kMoveSmall = 3e-6f;
constexpr f32 kMoveTiny = 1e-7f;
// The largest finite float. A ray hit record whose fraction still equals it counts as a miss.
constexpr f32 kMoveNoHit = 3.4028235e38f;
// Lower bound for the mass where it is a divisor. The gravity and ground friction forces multiply
// by the mass as set.
constexpr f32 kMoveMinMass = 0.01f;
const qCVec3 kMoveUp(0.0f, 1.0f, 0.0f);

void FillBasicMoveSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Basic Move"_qs);
    metaClass->SetVersion(qCEntityCpntBasicMoveSettings::kVersionMajor, qCEntityCpntBasicMoveSettings::kVersionMinor);
}

void FillBasicDynamicSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Basic Dynamic"_qs);
    // A new stored field needs a higher minor version here and a matching test in Serialize, or
    // older records would be read out of step.
    metaClass->SetVersion(qCEntityCpntBasicDynamicSettings::kVersionMajor,
                          qCEntityCpntBasicDynamicSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntBasicMoveSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillBasicMoveSettings)
Q_META_CLASS_REGISTER(qCEntityCpntBasicMove, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntBasicDynamicSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillBasicDynamicSettings)
Q_META_CLASS_REGISTER(qCEntityCpntBasicDynamic, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Motion values

qCEntityValueListeners* qCEntityMotionValues::Find(u32 valueId)
{
    switch (valueId)
    {
    case kVelocityValueId:
        return &m_vVelocity;
    case kDirectionValueId:
        return &m_vDirection;
    case kHorizontalDirectionValueId:
        return &m_vHorizontalDirection;
    case kSpeedValueId:
        return &m_vSpeed;
    default:
        return nullptr;
    }
}

// Rotates (0, 0, 1) by the quaternion, which must have unit length. A quarter turn about y, (0,
// 0.7071, 0, 0.7071), gives (1, 0, 0). Without an entity the unrotated axis is returned.
qCVec3 qCEntityMotionValues::GetForward(const qCEntity* entity)
{
    if (!entity)
        return {0.0f, 0.0f, 1.0f};
    const qCQuaternion& q = entity->GetRotation();
    return {2.0f * (q.m_fX * q.m_fZ + q.m_fW * q.m_fY), 2.0f * (q.m_fY * q.m_fZ - q.m_fW * q.m_fX),
            1.0f - 2.0f * (q.m_fX * q.m_fX + q.m_fY * q.m_fY)};
}

void qCEntityMotionValues::Publish(const qCVec3& velocity, const qCEntity* entity) const
{
    // A velocity of (3, 0, 4) gives speed 5 and direction (0.6, 0, 0.8).
    f32 speed = velocity.GetNorm();
    qCVec3 direction;
    if (speed > kMoveSmall)
        direction = velocity * (1.0f / speed);
    else
    {
        // At rest there is no direction to derive, so listeners get the facing direction and a
        // speed of exactly 0. The velocity itself is still published as it came in.
        speed = 0.0f;
        direction = GetForward(entity);
    }
    qCVec3 horizontal(direction.m_fX, 0.0f, direction.m_fZ);
    // Motion that is almost straight up or down has no usable horizontal part. The full direction
    // is published instead, so this value can be vertical, such as (0, -1, 0) in a fall.
    if (horizontal.GetSquaredNorm() > kMoveSmall)
        horizontal.Normalize();
    else
        horizontal = direction;
    PublishEntityValue(m_vVelocity, qCEntityValueUnionArg(velocity));
    PublishEntityValue(m_vDirection, qCEntityValueUnionArg(direction));
    PublishEntityValue(m_vHorizontalDirection, qCEntityValueUnionArg(horizontal));
    PublishEntityValue(m_vSpeed, qCEntityValueUnionArg(speed));
}

// ---------------------------------------------------------------------------------------------
// Basic move

bool qCEntityCpntBasicMoveSettings::Serialize(qISerializer& s)
{
    // The order of the calls is the stored layout, and the first failure skips the rest.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oSpeedPicker, "") &&
           s.SerializeObject(m_oLocator, "");
}

const qIMetaClass* qCEntityCpntBasicMoveSettings::GetCpntMetaClass() const
{
    return qCEntityCpntBasicMove::s_pMetaClass;
}

void qCEntityCpntBasicMoveSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oLocator.AcquireValueResources();
}

void qCEntityCpntBasicMoveSettings::UnloadResources()
{
    // Releases in the reverse order of LoadResources, before the base class unloads.
    m_oLocator.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntBasicMove::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntBasicMoveSettings*>(m_pSettings);
    // Without settings the locator stays unbound, and ComputeVelocity then gives zero.
    if (!settings)
        return;
    m_oSpeed.Bind(m_pEntity, settings->m_oSpeedPicker);
    m_oLocator.Bind(m_pEntity, settings->m_oLocator);
}

void qCEntityCpntBasicMove::UnresolveLinks()
{
    m_oSpeed.Unbind();
    m_oLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntBasicMove::GetValueListeners(u32 valueId)
{
    // The base class answers first; the motion values only see ids it does not know.
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    return m_oMotion.Find(valueId);
}

qCVec3 qCEntityCpntBasicMove::ComputeVelocity() const
{
    if (!m_oLocator.IsBound())
        return {0.0f, 0.0f, 0.0f};
    qCMatrix4 m;
    m_oLocator.ComputeMatrix(m, true);
    // The matrix row is not normalized here, so its length scales the speed. Row (0, 0, 1) with
    // speed 3 gives (0, 0, 3), and a negative speed moves backwards.
    return m.GetRow(2) * m_oSpeed.GetFloat();
}

void qCEntityCpntBasicMove::OnActivate()
{
    if (!m_pEntity)
        return;
    const qCVec3 velocity = ComputeVelocity();
    // In auto-deactivate mode the velocity is handed over once as an impulse and the modifier is
    // never added to the entity. OnDeactivate repeats this test to know whether there is a
    // modifier to remove.
    if (m_pSettings && m_pSettings->m_bAutoDeactivate)
    {
        // The entity's own position is the fallback origin when no locator is bound.
        qCVec3 position = m_pEntity->GetPosition();
        if (m_oLocator.IsBound())
            m_oLocator.ComputePosition(position);
        m_pEntity->NotifyImpulse(velocity, position);
    }
    else
        m_pEntity->GetVelocityModifiers().AddModifier(&m_oVelocityModifier);
    m_oVelocityModifier.m_v3Value = velocity;
    RegisterStepUpdate(kStepPriority);
    m_oMotion.Publish(velocity, m_pEntity);
}

void qCEntityCpntBasicMove::StepUpdate(const qSTime& time)
{
    (void)time;
    // The entity was given the modifier's address, so writing the value is enough to follow a
    // changed speed or a turning locator.
    m_oVelocityModifier.m_v3Value = ComputeVelocity();
    m_oMotion.Publish(m_oVelocityModifier.m_v3Value, m_pEntity);
}

void qCEntityCpntBasicMove::OnDeactivate()
{
    // OnActivate returns early without an entity, so the step may never have been registered.
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
    if (m_pEntity && !(m_pSettings && m_pSettings->m_bAutoDeactivate))
        m_pEntity->GetVelocityModifiers().RemoveModifier(&m_oVelocityModifier);
}

// ---------------------------------------------------------------------------------------------
// Basic dynamic settings

qCEntityCpntBasicDynamicSettings::qCEntityCpntBasicDynamicSettings()
{
    // The same class that ResolveLinks asks for before it casts the picked component.
    m_oHittablePicker.m_pRequiredClass = qCEntityCpntHittable::s_pMetaClass;
}

bool qCEntityCpntBasicDynamicSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The minor tests follow the stored order, not the version order. A record of minor 2 holds
    // mass, gravity, both frictions, the two speeds, the filter, two component pickers and the
    // resistance; bounce, ground flags, force pickers and ray height then keep the values they
    // already have.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeFloat(m_fMass, "") || !s.SerializeFloat(m_fGravity, "") || !s.SerializeFloat(m_fAirFriction, "") ||
        !s.SerializeFloat(m_fGroundFriction, ""))
        return false;
    if (minor >= 3 && !s.SerializeFloat(m_fBounce, ""))
        return false;
    if (minor >= 1 && (!s.SerializeFloat(m_fStopSpeed, "") || !s.SerializeFloat(m_fMaxSpeed, "")))
        return false;
    if (minor >= 3 && (!s.SerializeBool(m_bGroundCollision, "") || !s.SerializeBool(m_bVerticalGroundRay, "")))
        return false;
    if (!m_oGroundFilter.Serialize(s) || !s.SerializeObject(m_oGroundedCpntPicker, "") ||
        !s.SerializeObject(m_oHittablePicker, ""))
        return false;
    if (minor >= 2 && !s.SerializeObject(m_oEjectionResistancePicker, ""))
        return false;
    if (minor >= 4 && (!s.SerializeObject(m_oForcePicker, "") || !s.SerializeObject(m_oForceScalePicker, "")))
        return false;
    return minor < 5 || s.SerializeFloat(m_fGroundRayHeight, "");
}

const qIMetaClass* qCEntityCpntBasicDynamicSettings::GetCpntMetaClass() const
{
    return qCEntityCpntBasicDynamic::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// Basic dynamic

qCEntityCpntBasicDynamic::qCEntityCpntBasicDynamic(const qCEntityCpntBasicDynamic& other)
    : qIEntityCpnt(other)
    , m_oGravityForce(other.m_oGravityForce.m_v3Value)
    , m_oFrictionForce(other.m_oFrictionForce.m_v3Value)
    , m_oForceValue(other.m_oForceValue)
    , m_oForceScale(other.m_oForceScale)
    , m_oConstantForce(other.m_oConstantForce.m_v3Value)
    , m_oVelocityModifier(other.m_oVelocityModifier.m_v3Value)
    , m_bGrounded(other.m_bGrounded)
    , m_pGroundedCpnt(other.m_pGroundedCpnt)
    , m_pHittable(other.m_pHittable)
    , m_oEjectionResistance(other.m_oEjectionResistance)
{
}

// Members are destroyed in reverse order of declaration, so the modifiers and the ejection forces
// would go before m_oForce. Clearing the holder first keeps it from pointing at freed forces.
qCEntityCpntBasicDynamic::~qCEntityCpntBasicDynamic()
{
    // The holder must not outlive the forces it points at.
    m_oForce.Clear();
    m_vEjectionForces.clear();
}

void qCEntityCpntBasicDynamic::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    // Stays null when the entity or its scene host is missing; the holder is set up either way.
    qCScheduler* scheduler = entity && entity->GetSceneHost()
                                 ? entity->GetSceneHost()->GetPhaseScheduler(EntityPhase_Step)
                                 : nullptr;
    m_oForce.Setup("Force"_qs, scheduler, 0);
}

void qCEntityCpntBasicDynamic::Uninit()
{
    // The holder lets go of its pointers before the ejection forces are freed.
    m_oForce.Clear();
    FreeEjectionForces(true);
    qIEntityCpnt::Uninit();
}

void qCEntityCpntBasicDynamic::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntBasicDynamicSettings* settings = GetDynamicSettings();
    if (!settings)
        return;
    m_oForceValue.Bind(m_pEntity, settings->m_oForcePicker);
    m_oForceScale.Bind(m_pEntity, settings->m_oForceScalePicker);
    m_pGroundedCpnt = settings->m_oGroundedCpntPicker.Pick(m_pEntity);
    m_pHittable = static_cast<qCEntityCpntHittable*>(
        settings->m_oHittablePicker.PickOfType(m_pEntity, qCEntityCpntHittable::s_pMetaClass));
    m_oEjectionResistance.Bind(m_pEntity, settings->m_oEjectionResistancePicker);
}

void qCEntityCpntBasicDynamic::UnresolveLinks()
{
    m_oForceValue.Unbind();
    m_oForceScale.Unbind();
    m_oEjectionResistance.Unbind();
    // Later code tests both pointers for null, so they must not keep pointing at components once
    // the links are gone.
    m_pGroundedCpnt = nullptr;
    m_pHittable = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntBasicDynamic::GetValueListeners(u32 valueId)
{
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    return m_oMotion.Find(valueId);
}

// Keeps the stored and the published velocity in step. No limit applies here: an impulse can
// exceed the maximum speed until the next StepUpdate.
void qCEntityCpntBasicDynamic::SetVelocity(const qCVec3& velocity)
{
    m_oVelocityModifier.m_v3Value = velocity;
    m_oMotion.Publish(velocity, m_pEntity);
}

void qCEntityCpntBasicDynamic::ComputeConstantForce()
{
    m_oConstantForce.m_v3Value = m_oForceValue.GetValue().GetVec3() * m_oForceScale.GetFloat();
}

// Needs settings; its caller StepUpdate has already tested them.
void qCEntityCpntBasicDynamic::ComputeFriction(f32 elapsed)
{
    const qCEntityCpntBasicDynamicSettings* settings = GetDynamicSettings();
    const qCVec3& v = m_oVelocityModifier.m_v3Value;
    if (!m_bGrounded)
    {
        // Drag grows with the square of the speed and ignores the mass: speed 10 with friction 0.1
        // gives a force of 10 against the motion.
        m_oFrictionForce.m_v3Value = v * (-v.GetNorm() * settings->m_fAirFriction);
        return;
    }
    const f32 speed = v.GetNorm();
    // Both values are divisors below. With mass 100, friction 0.1 and a step of 0.02, speed 5
    // meets a force of 10 and loses 0.002. At speed 0.001 the limit is 0.001 / 0.02 = 0.05, which
    // takes away exactly the remaining speed instead of reversing it.
    if (speed > kMoveSmall && elapsed > kMoveTiny)
        // Never more than the whole speed in one step.
        m_oFrictionForce.m_v3Value =
            v * (-std::min(speed / elapsed, settings->m_fGroundFriction) * settings->m_fMass / speed);
    else
        m_oFrictionForce.m_v3Value = qCVec3(0.0f, 0.0f, 0.0f);
}

void qCEntityCpntBasicDynamic::OnActivate()
{
    const qCEntityCpntBasicDynamicSettings* settings = GetDynamicSettings();
    if (!m_pEntity || !settings)
        return;
    m_pEntity->m_vImpulseListeners.Append(
        qCEntity::ImpulseListener::FromMember<&qCEntityCpntBasicDynamic::_OnEntityImpulse>(this));
    m_pEntity->m_vContactListeners.Append(
        qCEntity::ContactListener::FromMember<&qCEntityCpntBasicDynamic::_OnEntityContact>(this));
    if (settings->m_bGroundCollision)
        m_pEntity->m_oMovedListeners.ConnectMember<&qCEntityCpntBasicDynamic::_OnEntityMove>(this);

    // Set directly rather than through SetGrounded, so the grounded component is not touched. It
    // also matches the gravity force added below: while active, gravity is in the holder only when
    // not grounded.
    m_bGrounded = false;
    m_oVelocityModifier.m_v3Value = qCVec3(0.0f, 0.0f, 0.0f);
    m_pEntity->GetVelocityModifiers().AddModifier(&m_oVelocityModifier);
    if (m_pHittable)
        m_pHittable->m_oHitListeners.ConnectMember<&qCEntityCpntBasicDynamic::_OnHit>(this);

    // Multiplied by the mass because StepUpdate divides by it: -10 and mass 100 give a force of
    // -1000 and again an acceleration of -10.
    m_oGravityForce.m_v3Value = kMoveUp * (settings->m_fGravity * settings->m_fMass);
    m_oForce.AddModifier(&m_oGravityForce);
    m_oFrictionForce.m_v3Value = qCVec3(0.0f, 0.0f, 0.0f);
    m_oForce.AddModifier(&m_oFrictionForce);
    ComputeConstantForce();
    m_oForce.AddModifier(&m_oConstantForce);

    if (settings->m_bGroundCollision)
    {
        // Finds the ground below the start position (and may snap onto it).
        const qCVec3 position = m_pEntity->GetPosition();
        qCVec3 reached = position;
        // Must follow the adding of gravity, since a hit makes SetGrounded take it out again. The
        // start position is written back afterwards, so what remains of the test is the grounded
        // state.
        _OnEntityMove(position + kMoveUp * settings->m_fGroundRayHeight, reached);
        m_pEntity->SetPositionRaw(position, "");
    }
    m_oMotion.Publish(m_oVelocityModifier.m_v3Value, m_pEntity);
    RegisterStepUpdate(kStepPriority);
}

void qCEntityCpntBasicDynamic::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
    // Gravity is already out of the holder while grounded, hence the test before each removal.
    for (qCEntityVec3Modifier* force : {&m_oFrictionForce, &m_oGravityForce, &m_oConstantForce})
        if (m_oForce.HasModifier(force))
            m_oForce.RemoveModifier(force);
    if (m_pHittable)
        m_pHittable->m_oHitListeners.RemoveMember<&qCEntityCpntBasicDynamic::_OnHit>(this);
    if (!m_pEntity)
        return;
    m_pEntity->GetVelocityModifiers().RemoveModifier(&m_oVelocityModifier);
    m_pEntity->m_vImpulseListeners.Remove(
        qCEntity::ImpulseListener::FromMember<&qCEntityCpntBasicDynamic::_OnEntityImpulse>(this));
    m_pEntity->m_vContactListeners.Remove(
        qCEntity::ContactListener::FromMember<&qCEntityCpntBasicDynamic::_OnEntityContact>(this));
    m_pEntity->m_oMovedListeners.RemoveMember<&qCEntityCpntBasicDynamic::_OnEntityMove>(this);
}

void qCEntityCpntBasicDynamic::StepUpdate(const qSTime& time)
{
    const qCEntityCpntBasicDynamicSettings* settings = GetDynamicSettings();
    if (!settings)
        return;
    const f32 dt = time.m_fElapsed;
    // Ended forces go first. Friction then uses the velocity and grounded state left by the last
    // step and the callbacks since, and must be ready before the holder is summed.
    FreeEjectionForces(false);
    ComputeFriction(dt);
    ComputeConstantForce();
    qCEntityModifierVec3AddComputer sum;
    m_oForce.Apply(sum);
    // Gravity of -1000 over a step of 0.02 with mass 100 changes y by -0.2.
    qCVec3 v = m_oVelocityModifier.m_v3Value + sum.m_v3Result * (dt / std::max(kMoveMinMass, settings->m_fMass));
    const f32 speed = v.GetNorm();
    // The test applies to the result of each step, so a body at rest starts only if one step
    // brings it up to the stop speed. With the defaults and a step of 0.02 that takes a force of
    // about 50.
    if (speed < settings->m_fStopSpeed)
        v = qCVec3(0.0f, 0.0f, 0.0f);
    else if (speed > settings->m_fMaxSpeed && speed > kMoveTiny)
        v = v * (settings->m_fMaxSpeed / speed);
    SetVelocity(v);
}

void qCEntityCpntBasicDynamic::_OnEntityMove(const qCVec3& previous, qCVec3& next)
{
    const qCEntityCpntBasicDynamicSettings* settings = GetDynamicSettings();
    if (!settings || !m_pEntity)
        return;
    qCVec3 from = previous;
    qCVec3 to = next;
    if (settings->m_bVerticalGroundRay)
    {
        // Starting above the new position finds ground that the move has already sunk through.
        // Ending 0.01 below it lets an entity that rests on the ground still hit.
        from = next + kMoveUp * settings->m_fGroundRayHeight;
        to = next - kMoveUp * 0.01f;
    }
    qSClosestRayHit hit;
    if (qIPhysicWorld* world = FindPhysicWorld(m_pEntity->GetScene()))
        world->RayCast(settings->m_oGroundFilter, from, to, &RecordClosestRayHit, &hit, false);
    // A scene without a physics world also ends here, as nothing fills the record.
    if (hit.m_fFraction == kMoveNoHit)
    {
        SetGrounded(false);
        return;
    }
    // With next at height 0 and a ray height of 10, the ray runs from 10 to -0.01. Ground at 0.5
    // is hit at fraction 9.5 / 10.01, which gives 0.5 again.
    const qCVec3 position = from + (to - from) * hit.m_fFraction;
    qCVec3 v = m_oVelocityModifier.m_v3Value;
    // The bounce factor means different things in the two modes. The vertical ray turns a y of -4
    // into 2 at bounce 0.5 and into 0 at bounce 0. Along the move, 0 leaves the velocity
    // unchanged, 1 removes the part along the normal and 2 mirrors it.
    if (settings->m_bVerticalGroundRay)
        v.m_fY = -(v.m_fY * settings->m_fBounce);
    else
        v = v - hit.m_v3Normal * (v.Dot(hit.m_v3Normal) * settings->m_fBounce);
    SetVelocity(v);
    m_pEntity->SetPositionRaw(position, "CpntBasicDynamic::_OnEntityMove");
    // Hands the corrected point back to the caller through the reference, matching the position
    // just set on the entity.
    next = position;
    SetGrounded(true);
}

void qCEntityCpntBasicDynamic::SetGrounded(bool grounded)
{
    // The ground test runs on every move, but only a change of state may switch the component and
    // gravity.
    if (grounded == m_bGrounded)
        return;
    m_bGrounded = grounded;
    if (m_pGroundedCpnt)
    {
        if (grounded)
            m_pGroundedCpnt->Activate();
        else
            m_pGroundedCpnt->Deactivate();
    }
    // Standing on the ground cancels gravity.
    if (grounded)
        m_oForce.RemoveModifier(&m_oGravityForce);
    else if (!m_oForce.HasModifier(&m_oGravityForce))
        m_oForce.AddModifier(&m_oGravityForce);
}

void qCEntityCpntBasicDynamic::_OnEntityImpulse(const qCVec3& impulse, const qCVec3& origin)
{
    (void)origin;
    // The impulse is a change of velocity and is not divided by the mass. An auto-deactivating
    // basic move on the same entity with speed 5 thus adds 5 along its axis.
    SetVelocity(m_oVelocityModifier.m_v3Value + impulse);
}

void qCEntityCpntBasicDynamic::_OnEntityContact(const qCVec3& normal, void* sender)
{
    (void)sender;
    const qCEntityCpntBasicDynamicSettings* settings = GetDynamicSettings();
    if (!settings)
        return;
    // Negative only when moving against the normal, so a body that is already separating is left
    // alone. A velocity of (0, -4, 0) on normal (0, 1, 0) becomes 0 with bounce 1 and (0, 4, 0)
    // with bounce 2; bounce 0 changes nothing.
    const f32 k = m_oVelocityModifier.m_v3Value.Dot(normal) * settings->m_fBounce;
    if (k < 0.0f)
        SetVelocity(m_oVelocityModifier.m_v3Value - normal * k);
}

void qCEntityCpntBasicDynamic::_OnHit(const qSEntityHitEvent& event)
{
    // The listener is bound to this plain method, and the virtual call lets a derived class
    // replace the reaction.
    ApplyHitEjection(event);
}

void qCEntityCpntBasicDynamic::ApplyHitEjection(const qSEntityHitEvent& event)
{
    const qCEntityCpntBasicDynamicSettings* settings = GetDynamicSettings();
    const qCBasicDamage* damage = event.m_pDamage;
    if (!settings || !damage || !m_pEntity || damage->m_fEjectionForce == 0.0f)
        return;
    const f32 blend = damage->m_fEjectionBlend;
    // Blend 0 gives the reversed attack direction, blend 1 the third row of the attack transform.
    // The mix is not normalized, so between the two it can be shorter and weaken the push.
    const qCVec3 direction =
        event.m_v3AttackDirection * -(1.0f - blend) + event.m_oAttackTransform.GetRow(2) * blend;
    f32 strength = 0.0f;
    // With a radius, distance sets the strength and the resistance is not used. Force 200 at
    // distance 1 gives 150 for radius 4, strongest at the centre, and 50 for radius -4, strongest
    // from the edge outwards.
    if (std::fabs(damage->m_fEjectionRadius) > kMoveTiny)
    {
        const f32 distance = (m_pEntity->GetPosition() - event.m_oAttackTransform.GetTranslation()).GetNorm() /
                             std::fabs(damage->m_fEjectionRadius);
        f32 falloff = distance <= 0.0f ? 0.0f : std::min(1.0f, distance);
        if (damage->m_fEjectionRadius > 0.0f)
            falloff = 1.0f - falloff;
        strength = damage->m_fEjectionForce * falloff;
    }
    else
        strength = damage->m_fEjectionForce * (1.0f - std::clamp(m_oEjectionResistance.GetFloat(), 0.0f, 1.0f));
    if (damage->m_fEjectionDuration > 0.0f)
    {
        // The holder keeps the raw address, so each force is allocated on its own and stays in
        // place when the vector grows.
        m_vEjectionForces.push_back(std::make_unique<qCEntityVec3Modifier>(direction * strength));
        m_oForce.AddTempModifier(m_vEjectionForces.back().get(), damage->m_fEjectionDuration);
        return;
    }
    // Without a duration the whole strength acts at once: 500 on mass 100 adds 5 to the speed. As
    // a timed force of 0.1 seconds the same strength adds about 0.5.
    SetVelocity(m_oVelocityModifier.m_v3Value + direction * (strength / std::max(kMoveMinMass, settings->m_fMass)));
}

void qCEntityCpntBasicDynamic::FreeEjectionForces(bool all)
{
    // A force that the holder still lists is running and stays, unless all is set. The others are
    // removed from the holder before erase_if destroys them.
    std::erase_if(m_vEjectionForces, [this, all](const std::unique_ptr<qCEntityVec3Modifier>& force) {
        if (!all && m_oForce.HasTempModifier(force.get()))
            return false;
        m_oForce.RemoveTempModifier(force.get());
        return true;
    });
}
