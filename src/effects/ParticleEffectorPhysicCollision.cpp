/*
 * Bounces particles off physics colliders by changing their velocities, leaving positions to
 * others. The settings class stores the bounce, damping, ray reach and collider filter, and names
 * the runtime class that uses them. On each update the runtime finds the scene's physics world,
 * casts one ray per particle and reflects the velocity where the ray hits. Without settings, a
 * tank or a world, the update does nothing.
 */
#include "effects/ParticleEffectorPhysicCollision.h"

#include "app/Scheduler.h"
#include "effects/PartHolder3dObject.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Units.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qC3dParticleEffectorPhysicCollisionSettings, qI3dParticleEffectorSetting, MetaClassOption_None,
                      &qC3dParticleEffectorPhysicCollisionSettings::_RegisterMembers)
Q_META_CLASS_REGISTER(qC3dParticleEffectorPhysicCollision, qI3dParticleEffector, MetaClassOption_None, nullptr)

void qC3dParticleEffectorPhysicCollisionSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorPhysicCollisionSettings;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Physic Collision"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    // The shift frees the low four bits for a field number, leaving room for sixteen ids; a number
    // already given to a field should stay with it.
    const u32 base = kTypeId << 4;
    if (auto* bounce = RegisterMetaAttribute<C, &C::m_fBounceRatio>(meta, base | 0, "m_fBounceRatio"_qs))
        bounce->SetUnit(qUnits::RatioUnit);
    if (auto* damping = RegisterMetaAttribute<C, &C::m_fBounceDampingRatio>(meta, base | 1, "m_fBounceDampingRatio"_qs))
        damping->SetUnit(qUnits::RatioUnit);
    RegisterMetaAttribute<C, &C::m_fRayCastRadius>(meta, base | 2, "m_fRayCastRadius"_qs);
    RegisterMetaAttribute<C, &C::m_oColliderFilter>(meta, base | 3, "m_oColliderFilter"_qs);
}

bool qC3dParticleEffectorPhysicCollisionSettings::Serialize(qISerializer& s)
{
    // Saving writes the layout of the meta class's version (older ones for the fuzz seeds).
    const u32 minor =
        s.IsSaving() ? GetStaticMetaClass()->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qI3dParticleEffectorSetting::Serialize(s) || !s.SerializeFloat(m_fBounceRatio, nullptr))
        return false;
    // Minor 0 data holds neither value, so both members keep what they had, which is 0.0 and 0.1
    // in a new object.
    if (minor != 0 &&
        (!s.SerializeFloat(m_fBounceDampingRatio, nullptr) || !s.SerializeFloat(m_fRayCastRadius, nullptr)))
        return false;
    return m_oColliderFilter.Serialize(s);
}

qIMetaClass* qC3dParticleEffectorPhysicCollisionSettings::GetRuntimeMetaClass() const
{
    return qC3dParticleEffectorPhysicCollision::GetStaticMetaClass();
}

void qC3dParticleEffectorPhysicCollision::Update(const qSParticleUpdateContext& context, const qSTime& time)
{
    const auto* settings = static_cast<const qC3dParticleEffectorPhysicCollisionSettings*>(m_pSettings);
    qCParticleTank* tank = context.m_pTank;
    qIPhysicWorld* world = FindPhysicWorld(context.m_pScene);
    if (!settings || !tank || !world)
        return;
    const f32 dt = time.m_fElapsed;
    const f32 r = settings->m_fRayCastRadius;
    // The clamp stops a damping above 1 from reversing the velocity: 1.5 gives 0 rather than -0.5.
    const f32 keep = std::max(0.0f, 1.0f - settings->m_fBounceDampingRatio);
    for (qSParticle& particle : tank->m_vParticles)
    {
        const qCVec3 v = particle.m_v3Velocity;
        const qCVec3& p = particle.m_v3Position;
        const f32 speed2 = v.Dot(v);
        // Below a speed of about 0.0017 the direction cannot be normalised reliably, so the ray
        // points straight down instead.
        const qCVec3 d = speed2 > 3e-6f ? v * (1.0f / std::sqrt(speed2)) : qCVec3(0.0f, -1.0f, 0.0f);
        qSClosestRayHit hit;
        // The ray starts behind the particle, to catch a surface it has just crossed, and ends
        // beyond this step's travel. At height 1 with velocity (0, -10, 0), dt 0.02 and radius
        // 0.1, it runs from height 1.1 to 0.7.
        world->RayCast(settings->m_oColliderFilter, p - d * r, p + d * r + v * dt, &RecordClosestRayHit, &hit, false);
        // A fraction still at the largest float means that no hit was recorded.
        if (hit.m_fFraction == 3.4028235e38f)
            continue;
        const qCVec3& n = hit.m_v3Normal;
        // With v (3, -4, 0), n (0, 1, 0) and bounce 0.5, the normal part -4 is scaled to -6 and
        // subtracted, giving (3, 2, 0). A damping of 0.25 then leaves (2.25, 1.5, 0).
        particle.m_v3Velocity = (v - n * ((1.0f + settings->m_fBounceRatio) * v.Dot(n))) * keep;
    }
}
