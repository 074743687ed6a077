/*
 * Turns the nodes a traverser finds into one steering vector per step and publishes it to the
 * value's listeners. StepUpdate gathers the nodes, takes the entity's own node as self and hands
 * both to one of two stateless functions: ComputeToTarget, given only the first node's position,
 * or ComputeInGroup, which passes the whole list to a helper. ResolveLinks has to find the
 * traverser and the own node first, since without either of them the published vector is zero.
 * Nonzero results pass through the definition's ApplyWeight, and deactivation publishes a last
 * zero.
 */
#include "navigation/movement/GroupSteering.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/navigation/Gpn.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
void FillGroupSteeringSettings(qIMetaClass* meta)
{
    using C = qCEntityCpntGroupSteeringSettings;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Group Steering"_qs);
    metaClass->SetVersion(C::kVersionMajor, C::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Move"));
}

void FillSteeringBehaviour(qIMetaClass* meta)
{
    // The eight rows match SteeringBehaviour_Count, which is passed along with the table, so a new
    // enumerator needs its row here.
    static const qSMetaEnumValueDesc kValues[] = {
        {SteeringBehaviour_Flee, "Flee", nullptr},
        {SteeringBehaviour_Seek, "Seek", nullptr},
        {SteeringBehaviour_Arrival, "Arrival", nullptr},
        {SteeringBehaviour_ArrivalAtSpeed, "Arrival At Speed", nullptr},
        {SteeringBehaviour_Evade, "Evade", nullptr},
        {SteeringBehaviour_Separation, "Separation", nullptr},
        {SteeringBehaviour_Cohesion, "Cohesion", nullptr},
        {SteeringBehaviour_Alignment, "Alignment", nullptr},
    };
    FillEnumMetaClass(meta, "qSSteeringBehaviour", "", kValues, SteeringBehaviour_Count);
}

constexpr f32 kPi = std::numbers::pi_v<f32>;

f32 Length(const qCVec3& v) { return std::sqrt(v.Dot(v)); }

// Horizontal length: the height, y, is left out.
f32 Length2d(const qCVec3& v) { return std::sqrt(v.m_fX * v.m_fX + v.m_fZ * v.m_fZ); }

// Straight up the z axis when too short to have a direction.
qCVec3 Unit(const qCVec3& v)
{
    const f32 squared = v.Dot(v);
    // The limit applies to the squared length, so vectors shorter than about 0.0017 count as
    // having no direction.
    return squared > 3e-6f ? v / std::sqrt(squared) : qCVec3(0.0f, 0.0f, 1.0f);
}

// A node without a radius counts as a point.
f32 RadiusOf(const qCGpn& node) { return node.m_bHasRadius ? node.m_fRadius : 0.0f; }

// Sums a push away from every node in reach, without averaging, so a denser crowd pushes harder.
qCVec3 Separation(const qCSteeringDef& def, const qCGpn& self, const qCTVector<qCGpn*>& nodes)
{
    qCVec3 sum(0.0f, 0.0f, 0.0f);
    const f32 radius = def.m_fRadius;
    for (const qCGpn* q : nodes)
    {
        const qCVec3 o = self.m_v3Position - q->m_v3Position;
        const f32 h = Length2d(o);
        // Nodes at the same horizontal place give no direction to divide by, so a fixed push along
        // z is used.
        if (h < 3e-6f)
        {
            sum += qCVec3(0.0f, 0.0f, 1.0f);
            continue;
        }
        const f32 rr = RadiusOf(self) + RadiusOf(*q);
        // Full push up to inner, then a linear fall to zero at outer. With both node radii 0.5 and
        // a definition radius of 2, inner is 1 and outer 3, so a node at 1.5 pushes with (3 - 1.5)
        // / 2 = 0.75. A negative radius makes both limits equal; the falling branch, and its
        // division by their difference, is then never reached.
        const f32 inner = std::min(0.0f, radius) + rr;
        const f32 outer = radius + rr;
        const qCVec3 u = o / h;
        if (h <= inner)
            sum += u;
        else if (h <= outer)
            sum += u * ((outer - h) / (outer - inner));
    }
    return def.ApplyWeight(sum);
}

// The offset is not normalised, so the pull grows with distance twice over. With radius 4 and an
// own radius of 0.5, a node 2.5 away on level ground gets the factor (2.5 - 0.5) / 4 = 0.5 and
// adds a pull of 1.25.
qCVec3 Cohesion(const qCSteeringDef& def, const qCGpn& self, const qCTVector<qCGpn*>& nodes)
{
    const f32 radius = def.m_fRadius;
    if (radius <= 1e-7f)
        return qCVec3(0.0f, 0.0f, 0.0f);
    qCVec3 sum(0.0f, 0.0f, 0.0f);
    for (const qCGpn* q : nodes)
    {
        const qCVec3 o = q->m_v3Position - self.m_v3Position;
        sum += o * (std::max(0.0f, Length2d(o) - self.m_fRadius) / radius);
    }
    return def.ApplyWeight(sum);
}

// Steers by the difference between the mean velocity of the moving nodes and the own one:
// neighbours at 2 and 4 along x and an own speed of 1 give 3 - 1 = 2. Nodes without a velocity do
// not count in the mean.
qCVec3 Alignment(const qCSteeringDef& def, const qCGpn& self, const qCTVector<qCGpn*>& nodes)
{
    qCVec3 sum(0.0f, 0.0f, 0.0f);
    u32 moving = 0;
    for (const qCGpn* q : nodes)
        if (q->m_bHasVelocity)
        {
            sum += q->m_v3Velocity;
            ++moving;
        }
    // With nobody moving there is no mean to divide out, and the entity is not asked to brake
    // either.
    if (moving == 0)
        return def.ApplyWeight(qCVec3(0.0f, 0.0f, 0.0f));
    return def.ApplyWeight(sum / f32(moving) - self.m_v3Velocity);
}

// A sideways push away from the nearest node, weaker the farther it lies outside the field of view.
qCVec3 Evade(const qCSteeringDef& def, const qCGpn& self, const qCTVector<qCGpn*>& nodes)
{
    const f32 radius = def.m_fRadius;
    const qCVec3& f = self.m_v3Direction;
    const f32 halfView = def.m_bFullCircle ? kPi : def.m_fAngle * 0.5f;
    // Starting at the radius ignores nodes whose gap is not below it. A zero radius lets none
    // through, which also keeps the division by radius further down from being reached.
    f32 nearest = radius;
    f32 e = 0.0f;
    for (const qCGpn* q : nodes)
    {
        qCVec3 o = self.m_v3Position - q->m_v3Position;
        f32 m = Length(o);
        f32 gap = m;
        if (m < 3e-6f)
            o.m_fZ += 1.0f;
        else
        {
            gap = std::max(0.0f, m - (RadiusOf(self) + RadiusOf(*q)));
            o /= m;
        }
        // Each nearer node overwrites e, so only the nearest one decides; on equal gaps the
        // earlier node stays. A NaN gap fails the comparison and is skipped too.
        if (!(gap < nearest))
            continue;
        nearest = gap;
        f32 halfWidth = 0.0f;
        if (q->m_bHasRadius)
        {
            const f32 u = q->m_fRadius + RadiusOf(self);
            // Half the angle under which the two radii together appear from here; once they
            // overlap, the node fills the whole view.
            halfWidth = m >= u ? std::asin(u / m) : kPi;
            m -= q->m_fRadius;
        }
        const f32 a = std::acos(std::clamp(-o.Dot(f), -1.0f, 1.0f));
        const f32 excess = std::fabs(a) - std::fabs(halfWidth);
        // Full strength while the heading points into that angle, then a linear fall with the
        // angle beyond it. For a half view of 90 degrees, a heading 45 degrees past the edge gives
        // 0.5.
        const f32 w = excess <= 0.0f ? 1.0f : 1.0f - excess / halfView;
        // Tells on which side of the node the entity already is, measured along the same
        // perpendicular that the return uses, so the push widens the gap. Heading along +z with a
        // node ahead at +x gives +1 and a push towards -x; a node dead ahead also gives +1.
        const f32 side = o.m_fX * -f.m_fZ + o.m_fZ * f.m_fX >= 0.0f ? 1.0f : -1.0f;
        e = (1.0f - m / radius) * w * side;
    }
    return def.ApplyWeight(qCVec3(-f.m_fZ, 0.0f, f.m_fX) * e);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntGroupSteeringSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillGroupSteeringSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGroupSteering, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_ENUM_REGISTER(qSSteeringBehaviour, &FillSteeringBehaviour)

qCEntityCpntGroupSteeringSettings::qCEntityCpntGroupSteeringSettings()
{
    // The pickers filter by settings class while ResolveLinks asks for the runtime class. Each
    // pair has to describe the same component.
    m_oTraverserPicker.m_pRequiredClass = qCEntityCpntGpnTraverserSettings::s_pMetaClass;
    m_oTraverserPicker.m_bAcceptAny = true;
    m_oGpnPicker.m_pRequiredClass = qCEntityCpntGpnSettings::s_pMetaClass;
    m_oGpnPicker.m_bAcceptAny = true;
}

bool qCEntityCpntGroupSteeringSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oTraverserPicker, nullptr) ||
        !s.SerializeObject(m_oGpnPicker, nullptr) || !s.SerializeUInt(m_eBehaviour, nullptr) ||
        !s.SerializeObject(m_oSteeringDef, nullptr))
        return false;
    if (StoredMinor(s, *s_pMetaClass) == 0)
    {
        // Read only to move the stream past them; the speed and arrival velocity keep the values
        // they had.
        f32 dropped[4] = {};
        for (f32& value : dropped)
            if (!s.SerializeFloat(value, nullptr))
                return false;
        return true;
    }
    return s.SerializeObject(m_oSpeed, nullptr) && s.SerializeObject(m_oArrivalVelocity, nullptr);
}

const qIMetaClass* qCEntityCpntGroupSteeringSettings::GetCpntMetaClass() const
{
    return qCEntityCpntGroupSteering::s_pMetaClass;
}

void qCEntityCpntGroupSteeringSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oSpeed.AcquireValueResources();
    m_oArrivalVelocity.AcquireValueResources();
}

void qCEntityCpntGroupSteeringSettings::UnloadResources()
{
    // Released before the base part, the reverse of LoadResources.
    m_oSpeed.ReleaseValueResources();
    m_oArrivalVelocity.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntGroupSteering::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntGroupSteeringSettings* settings = Settings();
    if (!settings || !m_pEntity)
        return;
    // The casts rest on the class handed to PickOfType. Either pointer may end up null, which
    // StepUpdate checks.
    m_pTraverser = static_cast<qCEntityCpntGpnTraverser*>(
        settings->m_oTraverserPicker.PickOfType(m_pEntity, qCEntityCpntGpnTraverser::s_pMetaClass));
    m_pGpn = static_cast<qCEntityCpntGpn*>(settings->m_oGpnPicker.PickOfType(m_pEntity, qCEntityCpntGpn::s_pMetaClass));
    m_oSpeedRt.Bind(m_pEntity, settings->m_oSpeed);
    m_oArrivalVelocityRt.Bind(m_pEntity, settings->m_oArrivalVelocity);
}

void qCEntityCpntGroupSteering::UnresolveLinks()
{
    m_oSpeedRt.Unbind();
    m_oArrivalVelocityRt.Unbind();
    m_pTraverser = nullptr;
    m_pGpn = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntGroupSteering::GetValueListeners(u32 valueId)
{
    if (valueId == kSteeringValueId)
        return &m_vpSteeringListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCEntityCpntGroupSteering::OnActivate()
{
    if (!IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
}

void qCEntityCpntGroupSteering::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
    // Listeners would otherwise go on with the last vector, as no further step replaces it.
    m_v3Steering = qCVec3(0.0f, 0.0f, 0.0f);
    PublishEntityValue(m_vpSteeringListeners, qCEntityValueUnionArg(m_v3Steering));
}

qCVec3 qCEntityCpntGroupSteering::ComputeToTarget(u32 behaviour, const qCSteeringDef& def, const qCVec3& self,
                                                  const qCVec3& velocity, const qCVec3& target, f32 speed,
                                                  const qCVec3& arrivalVelocity)
{
    // The result is divided by speed at the end, so a zero or negative speed gives no steering.
    if (speed <= 1e-7f)
        return qCVec3(0.0f, 0.0f, 0.0f);
    const qCVec3 towards = Unit(target - self);
    qCVec3 desired = towards * speed;
    switch (behaviour)
    {
    case SteeringBehaviour_Flee:
        desired = -desired;
        break;
    case SteeringBehaviour_Seek:
        break;
    case SteeringBehaviour_Arrival:
    case SteeringBehaviour_ArrivalAtSpeed:
    {
        // No slowing radius: arrive at full speed rather than divide by it.
        const f32 r = Length(self - target);
        // Inside the radius the speed shrinks with the distance: radius 4, speed 6 and a distance
        // of 1 give 1.5. At the target it is 0, so the arbitrary direction Unit returns there has
        // no effect.
        const f32 slowed = def.m_fRadius > 1e-7f ? std::min(speed, r / def.m_fRadius * speed) : speed;
        desired = towards * slowed;
        if (behaviour == SteeringBehaviour_ArrivalAtSpeed)
            desired += arrivalVelocity;
        break;
    }
    default:
        return qCVec3(0.0f, 0.0f, 0.0f);
    }
    // A velocity change as a fraction of speed: wanting 4 along x while moving at 1, with speed 4,
    // gives 0.75.
    return def.ApplyWeight((desired - velocity) / speed);
}

qCVec3 qCEntityCpntGroupSteering::ComputeInGroup(u32 behaviour, const qCSteeringDef& def, const qCGpn& self,
                                                 const qCTVector<qCGpn*>& nodes)
{
    if (def.m_fWeight <= 0.0f)
        return qCVec3(0.0f, 0.0f, 0.0f);
    switch (behaviour)
    {
    case SteeringBehaviour_Evade:
        return Evade(def, self, nodes);
    case SteeringBehaviour_Separation:
        return Separation(def, self, nodes);
    case SteeringBehaviour_Cohesion:
        return Cohesion(def, self, nodes);
    case SteeringBehaviour_Alignment:
        return Alignment(def, self, nodes);
    default:
        return qCVec3(0.0f, 0.0f, 0.0f);
    }
}

void qCEntityCpntGroupSteering::StepUpdate(const qSTime&)
{
    qCTVector<qCGpn*> nodes;
    // A missing or inactive traverser leaves the list empty, which ends in a zero vector below.
    if (m_pTraverser && m_pTraverser->IsActive())
        m_pTraverser->TraverseGpn(nodes);
    m_v3Steering = qCVec3(0.0f, 0.0f, 0.0f);
    const qCEntityCpntGroupSteeringSettings* settings = Settings();
    // Without its own node, or with an unknown behaviour, the entity does not steer.
    if (settings && m_pGpn && !nodes.IsEmpty())
    {
        const qCGpn& self = m_pGpn->GetGpn();
        const u32 behaviour = settings->m_eBehaviour;
        // Relies on the enum's order: the target behaviours come first and end with
        // ArrivalAtSpeed. A new one has to be placed on the right side of it.
        if (behaviour <= SteeringBehaviour_ArrivalAtSpeed)
            m_v3Steering = ComputeToTarget(behaviour, settings->m_oSteeringDef, self.m_v3Position, self.m_v3Velocity,
                                           nodes[0]->m_v3Position, m_oSpeedRt.GetFloat(),
                                           m_oArrivalVelocityRt.GetValue().GetVec3());
        else
            m_v3Steering = ComputeInGroup(behaviour, settings->m_oSteeringDef, self, nodes);
    }
    // Published even when zero, so that losing all neighbours also reaches the listeners.
    PublishEntityValue(m_vpSteeringListeners, qCEntityValueUnionArg(m_v3Steering));
}

void qCEntityCpntGroupSteering::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCEntityCpntGroupSteeringSettings* settings = Settings();
    if (!renderer || !m_pEntity || !settings || !settings->m_bDebugDraw || !IsActive())
        return;
    const qCVec3 pos = m_pEntity->GetPosition();
    qSImDrawParams params;
    params.m_oColor = qCColor(0.0f, 0.6f, 0.6f, 1.0f);
    renderer->DrawArrow(pos, pos + m_v3Steering, 0.3f, params);
}
