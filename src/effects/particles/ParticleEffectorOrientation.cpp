/*
 * Four particle effectors that set how particles are turned and stretched. Self rotation changes
 * the rotation angle and angular speed, random and forced orientation write the m_v3At and m_v3Up
 * vectors, and orientation by speed writes m_v3Up and the frame factors. Each Update reads its own
 * settings class through m_pSettings and makes one pass over the tank. As three of them assign
 * m_v3Up outright, the one that runs last on a particle decides it.
 */
#include "effects/particles/ParticleEffectorOrientation.h"

#include "app/Scheduler.h"
#include "effects/particles/ParticleEffectorSupport.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Units.h"
#include "meta/maths/MathsReflection.h"

#include <algorithm>
#include <cmath>

Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorSelfRotate)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorRandomOrient)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorForceOrient)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorOrientWithSpeed)

// --- "Self rotation" --------------------------------------------------------------------------

void qC3dParticleEffectorSelfRotateSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorSelfRotateSettings;
    DescribeEffectorClass(meta, "Self rotation"_qs, kVersionMajor, kVersionMinor);
    const u32 base = kTypeId << 4;
    if (auto* speed = RegisterMetaProperty<C>(meta, base | 0, "GetSpeed/UiSetSpeed"_qs, &C::GetSpeed, &C::UiSetSpeed))
    {
        speed->SetLabel("Speed"_qs);
        speed->SetUnit(qUnits::RadiansPerSecond);
    }
    if (auto* acceleration = RegisterMetaProperty<C>(meta, base | 1, "GetAcceleration/UiSetAcceleration"_qs,
                                                     &C::GetAcceleration, &C::UiSetAcceleration))
    {
        acceleration->SetLabel("Acceleration"_qs);
        acceleration->SetUnit(qUnits::RadiansPerSquareSecond);
    }
}

bool qC3dParticleEffectorSelfRotateSettings::Serialize(qISerializer& s)
{
    // There is only one layout, so no version is asked for. A further field would need a higher
    // kVersionMinor and a branch on EffectorMinor, as in the other settings here.
    return qI3dParticleEffectorSetting::Serialize(s) && s.SerializeFloat(m_fSpeed, nullptr) &&
           s.SerializeFloat(m_fAcceleration, nullptr);
}

void qC3dParticleEffectorSelfRotate::Update(const qSParticleUpdateContext& context, const qSTime& time)
{
    const auto* settings = static_cast<const qC3dParticleEffectorSelfRotateSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    // Speed and acceleration act on different fields: the speed turns the particle directly, while
    // the acceleration feeds m_fAngularSpeed and does not alter m_fSpeed. With a speed of 3, an
    // acceleration of 2 and 0.5 s elapsed, the rotation grows by 1.5 and the angular speed by 1.
    // The angle is not wrapped here.
    const f32 turn = settings->m_fSpeed * time.m_fElapsed;
    const f32 spinUp = settings->m_fAcceleration * time.m_fElapsed;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        p[i].m_fRotation += turn;
        p[i].m_fAngularSpeed += spinUp;
    }
}

// --- "Random orientation" ---------------------------------------------------------------------

void qC3dParticleEffectorRandomOrientSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorRandomOrientSettings;
    DescribeEffectorClass(meta, "Random orientation"_qs, kVersionMajor, kVersionMinor);
    const u32 base = kTypeId << 4;
    Q_META_ATTRIBUTE(meta, C, m_v3AngleMin, base | 0);
    Q_META_ATTRIBUTE(meta, C, m_v3AngleMax, base | 1);
    Q_META_ATTRIBUTE(meta, C, m_bOnStartOnly, base | 2);
}

bool qC3dParticleEffectorRandomOrientSettings::Serialize(qISerializer& s)
{
    // Minor 0 files lack the flag, so new settings loaded from them keep its default of true.
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s) || !m_v3AngleMin.Serialize(s) || !m_v3AngleMax.Serialize(s))
        return false;
    return minor < 1 || s.SerializeBool(m_bOnStartOnly, nullptr);
}

void qC3dParticleEffectorRandomOrient::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* settings = static_cast<const qC3dParticleEffectorRandomOrientSettings*>(m_pSettings);
    if (!settings || !context.m_pTank || !m_pRandomState)
        return;
    const qCVec3& lo = settings->m_v3AngleMin;
    // Raises each maximum to at least its minimum, so the ranges are never reversed. A minimum of
    // 1 with a maximum of 0.5 yields 1 every time.
    const qCVec3 hi(std::max(settings->m_v3AngleMax.m_fX, lo.m_fX), std::max(settings->m_v3AngleMax.m_fY, lo.m_fY),
                    std::max(settings->m_v3AngleMax.m_fZ, lo.m_fZ));
    u32& state = *m_pRandomState;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        // Skipped particles draw no random numbers. With the flag off, each particle gets a new
        // orientation on every step.
        if (settings->m_bOnStartOnly && !IsNewParticle(p[i]))
            continue;
        // Drawn in separate statements to fix the order x, y, z. As arguments of one constructor
        // call their order would be left to the compiler, and the same state could give different
        // angles.
        const f32 x = RandomRange(state, lo.m_fX, hi.m_fX);
        const f32 y = RandomRange(state, lo.m_fY, hi.m_fY);
        const f32 z = RandomRange(state, lo.m_fZ, hi.m_fZ);
        qCQuaternion q;
        q.SetFromEuler(qCVec3(x, y, z));
        // The two vectors are axes of one rotation, so they belong together. The forced
        // orientation picks axis 2 for m_v3Up where this takes the negated axis 0, and here the
        // simulation matrix plays no part.
        p[i].m_v3At = QuaternionAxis(q.m_fX, q.m_fY, q.m_fZ, q.m_fW, 1);
        p[i].m_v3Up = QuaternionAxis(q.m_fX, q.m_fY, q.m_fZ, q.m_fW, 0) * -1.0f;
    }
}

// --- "Force orientation" ----------------------------------------------------------------------

void qC3dParticleEffectorForceOrientSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorForceOrientSettings;
    DescribeEffectorClass(meta, "Force orientation"_qs, kVersionMajor, kVersionMinor);
    const u32 base = kTypeId << 4;
    Q_META_ATTRIBUTE(meta, C, m_bOnStartOnly, base | 0);
    if (auto* orientation = RegisterMetaProperty<C>(meta, base | 1, "GetOrientation/UiSetOrientation"_qs,
                                                    &C::GetOrientation, &C::UiSetOrientation))
        orientation->SetLabel("Orientation"_qs);
}

bool qC3dParticleEffectorForceOrientSettings::Serialize(qISerializer& s)
{
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    // Passes the address of the first component, which relies on the four floats of the quaternion
    // lying next to each other in memory.
    if (!qI3dParticleEffectorSetting::Serialize(s) || !SerializeFloat4(s, &m_qOrientation.m_fX))
        return false;
    // 1.1's dropped flag, written false in that layout (the fuzz seeds).
    bool dropped = false;
    // Only minor 1 has this flag, and it is not m_bOnStartOnly, which starts with minor 3. It goes
    // through a local to keep the stream in step; minor 2 ends after the quaternion.
    if (minor == 1 && !s.SerializeBool(dropped, nullptr))
        return false;
    return minor < 3 || s.SerializeBool(m_bOnStartOnly, nullptr);
}

void qC3dParticleEffectorForceOrient::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* settings = static_cast<const qC3dParticleEffectorForceOrientSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    const qCQuaternion& q = settings->m_qOrientation;
    // The frame is the same for all particles, so it is carried through the simulation matrix
    // once, ahead of the loop. With the start-only flag off, particles follow the matrix as it
    // turns; with it on, they keep the frame of their first step unless something else changes it.
    const qCVec3 at = CarryDirection(context.m_mSimulation, QuaternionAxis(q.m_fX, q.m_fY, q.m_fZ, q.m_fW, 1));
    const qCVec3 up = CarryDirection(context.m_mSimulation, QuaternionAxis(q.m_fX, q.m_fY, q.m_fZ, q.m_fW, 2));
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        if (settings->m_bOnStartOnly && !IsNewParticle(p[i]))
            continue;
        p[i].m_v3At = at;
        p[i].m_v3Up = up;
    }
}

// --- "Orient with speed" ----------------------------------------------------------------------

void qC3dParticleEffectorOrientWithSpeedSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorOrientWithSpeedSettings;
    DescribeEffectorClass(meta, "Orient with speed"_qs, kVersionMajor, kVersionMinor);
    const u32 base = kTypeId << 4;
    Q_META_ATTRIBUTE(meta, C, m_fSpeedRatio, base | 0);
    Q_META_ATTRIBUTE(meta, C, m_fWidth, base | 1);
    Q_META_ATTRIBUTE(meta, C, m_bStaticSize, base | 2);
}

bool qC3dParticleEffectorOrientWithSpeedSettings::Serialize(qISerializer& s)
{
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s) || !s.SerializeFloat(m_fSpeedRatio, nullptr) ||
        !s.SerializeFloat(m_fWidth, nullptr))
        return false;
    return minor < 1 || s.SerializeBool(m_bStaticSize, nullptr);
}

void qC3dParticleEffectorOrientWithSpeed::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* settings = static_cast<const qC3dParticleEffectorOrientWithSpeedSettings*>(m_pSettings);
    // Written as a negated comparison so that a NaN ratio is turned away too. The early return
    // also skips the alignment and the width, not just the stretch.
    if (!settings || !context.m_pTank || !(settings->m_fSpeedRatio > 0.0f))
        return;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        const qCVec3& v = p[i].m_v3Velocity;
        f32 length = std::sqrt(v.Dot(v));
        // Guards the division for a particle that hardly moves. It keeps its earlier m_v3Up, and
        // its length counts as exactly 0, which makes the first frame factor 0 below unless the
        // size is static.
        if (length > 3e-6f)
            p[i].m_v3Up = v * (1.0f / length);
        else
            length = 0.0f;
        if (settings->m_bStaticSize)
            continue;
        // Multiplied and not assigned, so factors set earlier still count; this method does not
        // reset them. With a velocity of (0,3,4), a ratio of 0.5 and a width of 0.1, the length is
        // 5, the first factor is scaled by 2.5 and the second by 0.1.
        p[i].m_afFrameFactor[0] *= length * settings->m_fSpeedRatio;
        p[i].m_afFrameFactor[1] *= settings->m_fWidth;
    }
}
