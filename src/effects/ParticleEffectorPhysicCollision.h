// Particles bouncing off the physics world: one ray per particle along its motion; where it hits,
// the velocity is reflected about the hit normal with a restitution and a damping.
#pragma once

#include "effects/ParticleEffector.h"
#include "game_framework/physics/PhysicFlags.h"

class qC3dParticleEffectorPhysicCollisionSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorPhysicCollisionSettings, 0x10A81E64u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The active flag, the bounce ratio, then (from minor 1) damping and radius, then the filter.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fBounceRatio = 0.5f;        // share of the normal speed kept, reversed
    f32 m_fBounceDampingRatio = 0.0f; // share of the whole velocity lost per bounce
    f32 m_fRayCastRadius = 0.1f;      // reach behind and ahead of the particle
    qCPhysicFilter m_oColliderFilter{-1, 0, 0};
};

class qC3dParticleEffectorPhysicCollision : public qI3dParticleEffector
{
    Q_META_CLASS(qC3dParticleEffectorPhysicCollision, 0x10A81E5Fu)

public:
    void Update(const qSParticleUpdateContext& context, const qSTime& time) override;
};
