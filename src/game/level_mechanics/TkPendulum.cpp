/*
 * Simulates a weight on a rope of fixed length around a pivot and publishes its position, the
 * entity's forward axis and the rope to listeners. OnActivate hangs the weight below the pivot and
 * registers PostUpdate, which runs one Simulate step per update. A step moves the weight freely,
 * pulls it back to rope length, limits the angle and keeps only the velocity across the rope.
 * Weight, velocity and last rope direction carry over from step to step, and a teleport of the
 * entity resets the first two.
 */
#include "game/level_mechanics/TkPendulum.h"

#include "entity/Entity.h"
#include "entity/EntityCpnt3dNode.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/containers/DelegateVector.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillPendulumSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Pendulum"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntPendulumSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

const qCVec3 kPendulumUp(0.0f, 1.0f, 0.0f);
const qCVec3 kPendulumDown(0.0f, -1.0f, 0.0f);
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntPendulumSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillPendulumSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntPendulum, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntPendulumSettings::qCTkEntityCpntPendulumSettings()
    : m_oPivot(this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true),
      m_oLength(this, qCEntityValueUnion(1.0f), true),
      m_oInitialVelocity(this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true),
      m_oDamping(this, qCEntityValueUnion(0.5f), true), m_oMaxAngle(this, qCEntityValueUnion(3.1415927f), true)
{
    m_oWeightNode.m_pOwner = this;
    m_oWeightNode.m_pRequiredClass = qCEntityCpnt3dNodeSettings::s_pMetaClass;
}

bool qCTkEntityCpntPendulumSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Minor 0 holds only the pivot, the length and the initial velocity. Minor 1 adds damping and
    // the angle limit, minor 2 the weight node, and older data leaves the later fields as they
    // were.
    return s.SerializeObject(m_oPivot, "") && s.SerializeObject(m_oLength, "") &&
           s.SerializeObject(m_oInitialVelocity, "") &&
           (v < 1 || (s.SerializeObject(m_oDamping, "") && s.SerializeObject(m_oMaxAngle, ""))) &&
           (v < 2 || s.SerializeObject(m_oWeightNode, ""));
}

const qIMetaClass* qCTkEntityCpntPendulumSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntPendulum::s_pMetaClass;
}

void qCTkEntityCpntPendulumSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCEntityCpntValuePicker* picker : {&m_oPivot, &m_oLength, &m_oInitialVelocity, &m_oDamping, &m_oMaxAngle})
        picker->AcquireValueResources();
}

void qCTkEntityCpntPendulumSettings::UnloadResources()
{
    for (qCEntityCpntValuePicker* picker : {&m_oPivot, &m_oLength, &m_oInitialVelocity, &m_oDamping, &m_oMaxAngle})
        picker->ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntPendulum::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntPendulumSettings* settings = GetPendulumSettings();
    if (!settings || !m_pEntity)
        return;
    m_oPivot.Bind(m_pEntity, settings->m_oPivot);
    m_oLength.Bind(m_pEntity, settings->m_oLength);
    m_oInitialVelocity.Bind(m_pEntity, settings->m_oInitialVelocity);
    m_oDamping.Bind(m_pEntity, settings->m_oDamping);
    m_oMaxAngle.Bind(m_pEntity, settings->m_oMaxAngle);
    m_pWeightNode = static_cast<qCEntityCpnt3dNode*>(
        settings->m_oWeightNode.PickOfType(m_pEntity, qCEntityCpnt3dNode::s_pMetaClass));
}

void qCTkEntityCpntPendulum::UnresolveLinks()
{
    for (qCEntityCpntValuePickerRt* rt : {&m_oPivot, &m_oLength, &m_oInitialVelocity, &m_oDamping, &m_oMaxAngle})
        rt->Unbind();
    m_pWeightNode = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

// An unbound picker has no settings, and the default stored in the component's settings is used
// instead. ReadVec3 follows the same rule.
f32 qCTkEntityCpntPendulum::ReadFloat(const qCEntityCpntValuePickerRt& rt, const qCEntityCpntValuePicker& picker) const
{
    return rt.GetSettings() ? rt.GetValue().GetFloat() : picker.m_oDefault.GetFloat();
}

qCVec3 qCTkEntityCpntPendulum::ReadVec3(const qCEntityCpntValuePickerRt& rt, const qCEntityCpntValuePicker& picker) const
{
    return rt.GetSettings() ? rt.GetValue().GetVec3() : picker.m_oDefault.GetVec3();
}

// Turns a direction from the entity's space into the world; without an entity it comes back
// unchanged.
qCVec3 qCTkEntityCpntPendulum::Axis(const qCVec3& local) const
{
    return m_pEntity ? m_pEntity->GetRotation().Rotate(local) : local;
}

qCEntityValueListeners* qCTkEntityCpntPendulum::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kWeightPositionValueId: return &m_oWeightListeners;
    case kForwardValueId: return &m_oForwardListeners;
    case kRopeValueId: return &m_oRopeListeners;
    default: return qIEntityCpnt::GetValueListeners(valueId);
    }
}

void qCTkEntityCpntPendulum::OnActivate()
{
    const qCTkEntityCpntPendulumSettings* settings = GetPendulumSettings();
    if (!settings || !m_pEntity)
        return;
    m_v3Velocity = ReadVec3(m_oInitialVelocity, settings->m_oInitialVelocity);
    m_v3Direction = kPendulumDown;
    // The weight starts straight below the pivot: a pivot at height 5 and a length of 2 put it at
    // height 3.
    m_v3Weight = ReadVec3(m_oPivot, settings->m_oPivot) - kPendulumUp * ReadFloat(m_oLength, settings->m_oLength);
    m_v3PreviousEntity = m_v3Weight;
    m_bRegistered = true;
    RegisterPostUpdate(kPostUpdatePriority);
    PublishEntityValue(m_oWeightListeners, qCEntityValueUnionArg(qCEntityValueUnion(m_v3Weight)));
    PublishEntityValue(m_oForwardListeners, qCEntityValueUnionArg(qCEntityValueUnion(Axis(qCVec3(0.0f, 0.0f, 1.0f)))));
    PublishEntityValue(m_oRopeListeners, qCEntityValueUnionArg(qCEntityValueUnion(Axis(kPendulumUp))));
    m_pEntity->m_vTeleportListeners.Append(
        qCEntity::EntityListener::FromMember<&qCTkEntityCpntPendulum::OnEntityTeleported>(this));
}

void qCTkEntityCpntPendulum::OnDeactivate()
{
    if (m_bRegistered)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_bRegistered = false;
    // Takes off the one listener that OnActivate appended, so that repeated activation doesn't
    // pile them up.
    if (m_pEntity)
        RemoveFirstDelegate(m_pEntity->m_vTeleportListeners,
                            qCEntity::EntityListener::FromMember<&qCTkEntityCpntPendulum::OnEntityTeleported>(this));
}

// Drops the swing and puts the weight at the entity's new place. Setting the previous position as
// well keeps the jump in height from being added to the weight in the next step, which then pulls
// it back to rope length from the pivot.
void qCTkEntityCpntPendulum::OnEntityTeleported(qCEntity* entity)
{
    m_v3Velocity = qCVec3(0.0f, 0.0f, 0.0f);
    if (entity)
        m_v3Weight = m_v3PreviousEntity = entity->GetPosition();
}

void qCTkEntityCpntPendulum::PostUpdate(const qSTime& time)
{
    Simulate(time.m_fElapsed);
}

void qCTkEntityCpntPendulum::Simulate(f32 dt)
{
    const qCTkEntityCpntPendulumSettings* settings = GetPendulumSettings();
    if (!settings || !m_pEntity)
        return;
    const qCVec3 entityPosition = m_pEntity->GetPosition();
    // Gravity changes the velocity before the velocity moves the weight, so the order of these
    // lines is part of the integration. Of the entity's own movement only the change in height is
    // passed on to the weight.
    m_v3Velocity += kPendulumUp * (-kGravity * dt);
    m_v3Weight += kPendulumUp * (entityPosition.m_fY - m_v3PreviousEntity.m_fY);
    m_v3Weight += m_v3Velocity * dt;
    const qCVec3 pivot = ReadVec3(m_oPivot, settings->m_oPivot);
    const f32 length = ReadFloat(m_oLength, settings->m_oLength);
    qCVec3 rope = m_v3Weight - pivot;
    // A rope too short, or a weight at the pivot, has no direction of its own: the last one holds.
    const f32 distance = std::sqrt(rope.GetSquaredNorm());
    // With the pivot at (0, 5, 0) and the weight at (3, 1, 0) the distance is 5 and the direction
    // (0.6, -0.8, 0). A length of 2 then gives a rope of (1.2, -1.6, 0). A NaN or infinite
    // distance fails the test and can't spoil the stored direction.
    if (length >= kMinRope && distance >= kMinRope && std::isfinite(distance))
        m_v3Direction = rope * (1.0f / distance);
    rope = m_v3Direction * std::max(length, 0.0f);

    const f32 maxAngle = ReadFloat(m_oMaxAngle, settings->m_oMaxAngle);
    const f32 lengths = std::sqrt(rope.GetSquaredNorm());
    // Rounding can push the quotient slightly past 1, where acos gives NaN, hence the clamp. A
    // rope of no length counts as hanging straight down. The picker's default limit is pi, the
    // largest angle acos returns, so by default the correction below doesn't run.
    const f32 angle = lengths <= 1e-7f ? 0.0f : std::acos(std::clamp(rope.Dot(kPendulumDown) / lengths, -1.0f, 1.0f));
    if (angle > maxAngle)
    {
        // The way back to the limit is spread over several steps: with an angle of 1.0, a maximum
        // of 0.6 and a limit of 0.1 for this step, the rope turns by 0.1 and not by 0.4.
        const f32 limit = kMaxAngleCorrectionSpeed * dt;
        const f32 excess = std::clamp(angle - maxAngle, -limit, limit);
        qCVec3 axis = rope.Cross(kPendulumDown);
        // Straight up has no turning plane of its own: any horizontal axis brings it down.
        if (!axis.Normalize())
            axis = qCVec3(1.0f, 0.0f, 0.0f);
        qCQuaternion turn;
        turn.SetFromAxisAngle(excess, axis);
        rope = turn.Rotate(rope);
        // The corrected direction is stored too, so a rope that becomes too short next step
        // doesn't fall back to the one beyond the limit.
        if (lengths >= kMinRope)
            m_v3Direction = rope * (1.0f / lengths);
        m_v3Velocity = qCVec3(0.0f, 0.0f, 0.0f);
    }
    m_v3Weight = pivot + rope;

    // The double cross product is the part of the velocity across the rope, scaled by the squared
    // rope length. A rope of (0, -2, 0) and a velocity of (3, -1, 0) give (12, 0, 0); normalizing
    // and projecting turns that into (3, 0, 0). The part along the rope is dropped, since the rope
    // can't stretch. A rope of no length gives zero and stops the weight.
    qCVec3 across = rope.Cross(m_v3Velocity.Cross(rope));
    if (across.GetSquaredNorm() > 3e-6f)
    {
        across.Normalize();
        m_v3Velocity = across * across.Dot(m_v3Velocity);
        // Damping takes a share of the remaining speed: 0.5 over 0.02 seconds reduces 3 to 2.97.
        m_v3Velocity -= m_v3Velocity * (ReadFloat(m_oDamping, settings->m_oDamping) * dt);
    }
    else
        m_v3Velocity = qCVec3(0.0f, 0.0f, 0.0f);

    const qCVec3 forward = Axis(qCVec3(0.0f, 0.0f, 1.0f));
    PublishEntityValue(m_oWeightListeners, qCEntityValueUnionArg(qCEntityValueUnion(m_v3Weight)));
    PublishEntityValue(m_oForwardListeners, qCEntityValueUnionArg(qCEntityValueUnion(forward)));
    PublishEntityValue(m_oRopeListeners, qCEntityValueUnionArg(qCEntityValueUnion(rope)));
    // Stores the position read at the start of the step, so a move made by one of the listeners
    // above counts in the next step.
    m_v3PreviousEntity = entityPosition;
    if (m_pWeightNode)
    {
        qCQuaternion look;
        // The rope is the look direction, and the entity's forward axis settles the roll. World up
        // couldn't do that, as it is parallel to a rope hanging straight down.
        look.SetLookRotation(rope, forward);
        look.Normalize();
        m_pWeightNode->GetNode().SetRotation(look);
        m_pWeightNode->GetNode().SetPosition(m_v3Weight);
    }
}

void qCTkEntityCpntPendulum::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    if (!renderer || !m_pSettings || !m_pSettings->m_bDebugDraw)
        return;
    renderer->DrawSphereCircles(m_v3Weight, 1.0f, qSImDrawParams(qCColor(1.0f, 0.8f, 0.2f, 1.0f)));
    // The arrow ends where the weight would be after one second at its present velocity.
    renderer->DrawArrow(m_v3Weight, m_v3Weight + m_v3Velocity, 0.2f, qSImDrawParams(qCColor(0.2f, 0.8f, 1.0f, 1.0f)));
}
