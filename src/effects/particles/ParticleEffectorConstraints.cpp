/*
 * Defines five effector kinds, each a settings class paired with a runtime whose Update rewrites
 * the particles of the context's tank in place. Settings are registered for editing and, where
 * they hold values, serialized; the runtime reads them through m_pSettings at every Update, so an
 * edit takes effect on the next one. Move to origin is the exception, as its point lives in the
 * runtime and comes through SetOrigin. What is common to the whole tank, such as a point, a normal
 * or a launch velocity, is worked out once before the particle loop. Without a tank, or without
 * settings where they are read, Update does nothing.
 */
#include "effects/particles/ParticleEffectorConstraints.h"

#include "app/Scheduler.h"
#include "effects/particles/ParticleEffectorSupport.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"

// Each line defines the meta classes of a settings and runtime pair and the settings'
// GetRuntimeMetaClass, so a kind must be listed exactly once and must not define that method by
// hand as well.
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorForcePosition)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorCollisionPlane)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorConstraintZone)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorMoveToOrigin)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorApplyParentSpeed)

// --- "Force Particles Position" ---------------------------------------------------------------

void qC3dParticleEffectorForcePositionSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorForcePositionSettings;
    DescribeEffectorClass(meta, "Force Particles Position"_qs, kVersionMajor, kVersionMinor);
    // The shift frees the low four bits for a member index, which gives room for 16 ids per class:
    // 0x0CEB0FE0 becomes 0xCEB0FE00, and the point gets 0xCEB0FE01. These ids are independent of
    // the order in which Serialize handles the fields.
    const u32 base = kTypeId << 4;
    Q_META_ATTRIBUTE(meta, C, m_bUseTargetPosition, base | 0);
    Q_META_ATTRIBUTE(meta, C, m_v3PointPosition, base | 1);
    Q_META_ATTRIBUTE(meta, C, m_bHealWhileUpdated, base | 2);
}

bool qC3dParticleEffectorForcePositionSettings::Serialize(qISerializer& s)
{
    // The minor version decides which trailing fields the stream holds: the life flag from 1, the
    // target flag from 2. A field that is skipped keeps its current value. New fields belong at
    // the end under a higher minor, or older data would be read out of step.
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s) || !m_v3PointPosition.Serialize(s))
        return false;
    if (minor >= 1 && !s.SerializeBool(m_bHealWhileUpdated, nullptr))
        return false;
    return minor < 2 || s.SerializeBool(m_bUseTargetPosition, nullptr);
}

void qC3dParticleEffectorForcePosition::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* settings = static_cast<const qC3dParticleEffectorForcePositionSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    // The point is chosen once, so the whole tank collapses onto the same position in this update.
    const qCVec3 c = TargetOrPoint(context, settings->m_bUseTargetPosition, settings->m_v3PointPosition);
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        // Only the position is overwritten; the velocity stays, so a particle moves on with it
        // once it is no longer pinned. With the flag false, life is also put back to its full
        // total at each update, while the default true leaves ageing alone.
        p[i].m_v3Position = c;
        if (!settings->m_bHealWhileUpdated)
            p[i].m_fLife = p[i].m_fTotalLife;
    }
}

void qC3dParticleEffectorForcePosition::DebugDraw(qCImRenderer& renderer, u32, const qI3dGraphNode* parent,
                                                  const qCMatrix4& simulation)
{
    const auto* settings = static_cast<const qC3dParticleEffectorForcePositionSettings*>(m_pSettings);
    if (!settings || !parent)
        return;
    // No update context is available here, so the marker shows the point from the settings even
    // when the target position is in use.
    DrawEffectorPoint(renderer, parent, simulation, settings->m_v3PointPosition);
}

// --- "Stop plane" -----------------------------------------------------------------------------

void qC3dParticleEffectorCollisionPlaneSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorCollisionPlaneSettings;
    DescribeEffectorClass(meta, "Stop plane"_qs, kVersionMajor, kVersionMinor);
    const u32 base = kTypeId << 4;
    Q_META_ATTRIBUTE(meta, C, m_bUseTargetPosition, base | 0);
    Q_META_ATTRIBUTE(meta, C, m_v3Position, base | 1);
    Q_META_ATTRIBUTE(meta, C, m_qOrientation, base | 2);
}

bool qC3dParticleEffectorCollisionPlaneSettings::Serialize(qISerializer& s)
{
    // Minor 0 data ends after the orientation, so the target flag is handled only from minor 1 and
    // otherwise keeps its value.
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s) || !m_v3Position.Serialize(s) ||
        !SerializeFloat4(s, &m_qOrientation.m_fX))
        return false;
    return minor < 1 || s.SerializeBool(m_bUseTargetPosition, nullptr);
}

void qC3dParticleEffectorCollisionPlane::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* settings = static_cast<const qC3dParticleEffectorCollisionPlaneSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    const qCQuaternion& q = settings->m_qOrientation;
    const qCVec3 c = TargetOrPoint(context, settings->m_bUseTargetPosition, settings->m_v3Position);
    // The local Z axis of the orientation is carried by the simulation matrix, so that the normal
    // is in the same space as the particle positions it is compared with.
    const qCVec3 normal = CarryDirection(context.m_mSimulation, QuaternionAxis(q.m_fX, q.m_fY, q.m_fZ, q.m_fW, 2));
    // The plane is the set of points whose dot product with the normal equals d. The normal need
    // not have unit length, since a positive scale multiplies both sides of the test below alike.
    const f32 d = c.Dot(normal);
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        // Only the side the normal points to is free. With normal (0, 0, 1) and a plane point at z
        // = 2, d is 2: a particle at z = 2.5 goes on, while those at z = 2 and z = 1.5 are
        // stopped.
        if (p[i].m_v3Position.Dot(normal) > d)
            continue;
        // The particle is halted where it is, not moved back onto the plane, so one that has
        // already passed through stays behind it.
        p[i].m_v3Velocity = qCVec3(0.0f, 0.0f, 0.0f);
        p[i].m_fAngularSpeed = 0.0f;
    }
}

void qC3dParticleEffectorCollisionPlane::DebugDraw(qCImRenderer& renderer, u32, const qI3dGraphNode* parent,
                                                   const qCMatrix4& simulation)
{
    const auto* settings = static_cast<const qC3dParticleEffectorCollisionPlaneSettings*>(m_pSettings);
    if (!settings || !parent)
        return;
    const qCQuaternion& q = settings->m_qOrientation;
    DrawEffectorArrow(renderer, parent, simulation, settings->m_v3Position,
                      QuaternionAxis(q.m_fX, q.m_fY, q.m_fZ, q.m_fW, 2));
}

// --- "Constraint Zone" ------------------------------------------------------------------------

void qC3dParticleEffectorConstraintZoneSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorConstraintZoneSettings;
    DescribeEffectorClass(meta, "Constraint Zone"_qs, kVersionMajor, kVersionMinor);
    Q_META_ATTRIBUTE(meta, C, m_oExtent, 0x06D5057Au);
    // The force goes through its getter and setter, not as a plain attribute, and registration may
    // yield null, hence the test before the label is set.
    if (auto* force = RegisterMetaProperty<C>(meta, 0x06D50DE5u, "GetForce/UiSetForce"_qs, &C::GetForce, &C::UiSetForce))
        force->SetLabel("Force"_qs);
}

bool qC3dParticleEffectorConstraintZoneSettings::Serialize(qISerializer& s)
{
    // The order here is the stream layout: base settings, extent, force. The chain stops at the
    // first failure, leaving the later values untouched.
    return qI3dParticleEffectorSetting::Serialize(s) && m_oExtent.Serialize(s) && s.SerializeFloat(m_fForce, nullptr);
}

void qC3dParticleEffectorConstraintZone::Update(const qSParticleUpdateContext& context, const qSTime& time)
{
    const auto* settings = static_cast<const qC3dParticleEffectorConstraintZoneSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    // The extent is expressed in the local frame of the simulation matrix, so each position is
    // taken back into it by removing the translation and projecting onto the rows. This shortcut
    // for an inverse relies on the rows being at right angles to one another.
    const qCMatrix4& m = context.m_mSimulation;
    const qCVec3 t = m.GetTranslation();
    qCVec3 axes[3];
    for (u32 a = 0; a < 3; ++a)
    {
        // Each axis over its squared length: the point's coordinate along it, scale undone.
        const qCVec3 row = m.GetRow(a);
        axes[a] = row * (1.0f / row.Dot(row));
    }
    const f32 dt = time.m_fElapsed;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        const qCVec3 r = p[i].m_v3Position - t;
        // With a first row of (2, 0, 0) the scaled axis is (0.5, 0, 0), so an offset of 3 along x
        // gives local 1.5, outside a sphere of radius 1, while an offset of 1 gives 0.5 and is
        // left alone.
        if (settings->m_oExtent.Contains(qCVec3(r.Dot(axes[0]), r.Dot(axes[1]), r.Dot(axes[2]))))
            continue;
        // The step back must come before the reversal, since it needs the velocity that carried
        // the particle out. At x = 1.1 with velocity 2 and a step of 0.1 s, the particle returns
        // to 0.9 and leaves with velocity -2.
        p[i].m_v3Position -= p[i].m_v3Velocity * dt;
        p[i].m_v3Velocity = p[i].m_v3Velocity * -1.0f;
    }
}

void qC3dParticleEffectorConstraintZone::DebugDraw(qCImRenderer& renderer, u32, const qI3dGraphNode* parent,
                                                   const qCMatrix4& simulation)
{
    const auto* settings = static_cast<const qC3dParticleEffectorConstraintZoneSettings*>(m_pSettings);
    if (!settings || !parent)
        return;
    settings->m_oExtent.Draw(renderer, EditorDrawMatrix(parent, simulation), qSImDrawParams::GetDefault());
}

// --- "Move to origin", "Apply parent speed (on spawn)" ---------------------------------------

void qC3dParticleEffectorMoveToOriginSettings::_RegisterMembers(qIMetaClass* meta)
{
    DescribeEffectorClass(meta, "Move to origin"_qs, kVersionMajor, kVersionMinor);
}

void qC3dParticleEffectorMoveToOrigin::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    // Settings are not tested because none are read: the origin is a member of the runtime.
    if (!context.m_pTank)
        return;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
        p[i].m_v3Position = m_v3Origin;
}

void qC3dParticleEffectorApplyParentSpeedSettings::_RegisterMembers(qIMetaClass* meta)
{
    DescribeEffectorClass(meta, "Apply parent speed (on spawn)"_qs, kVersionMajor, kVersionMinor);
}

bool qC3dParticleEffectorApplyParentSpeedSettings::Serialize(qISerializer& s)
{
    // Minor 0 data has neither value; with the defaults, false and 1, new particles then take
    // exactly the parent's velocity.
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s))
        return false;
    return minor < 1 || (s.SerializeBool(m_bAdd, nullptr) && s.SerializeFloat(m_fFactor, nullptr));
}

void qC3dParticleEffectorApplyParentSpeed::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* settings = static_cast<const qC3dParticleEffectorApplyParentSpeedSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    // Only new particles receive this, so later changes of the parent's speed do not affect those
    // in flight. For a parent velocity of (4, 0, 0) and factor 0.5, a particle born with (0, 1, 0)
    // leaves with (2, 1, 0) when adding and (2, 0, 0) when replacing.
    const qCVec3 u = context.m_v3ParentVelocity * settings->m_fFactor;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
        if (IsNewParticle(p[i]))
            p[i].m_v3Velocity = settings->m_bAdd ? p[i].m_v3Velocity + u : u;
}
