// "Weather: Wind": particles sway with the scene's wind. Positions move along the horizontal wind
// direction by a trigonometric wave over time and place; velocities are left alone.
#pragma once

#include "effects/ParticleEffector.h"
#include "maths/Vector.h"

class qC3dParticleEffectorWindSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorWindSettings, 0x1196CB58u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qC3dParticleEffectorWindSettings() = default;
    qC3dParticleEffectorWindSettings(const qC3dParticleEffectorWindSettings&) = default;
    qC3dParticleEffectorWindSettings& operator=(const qC3dParticleEffectorWindSettings&) = default;

    // The strength alone: the active flag is not stored and stays on.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fStrength = 1.0f;
};

// The wind an effector sways with: whether the scene's weather is on, and its direction.
struct qSParticleWind
{
    bool m_bActive = false;
    qCVec3 m_v3Direction{0.0f, 0.0f, 0.0f};
};

class qC3dParticleEffectorWind : public qI3dParticleEffector
{
    Q_META_CLASS(qC3dParticleEffectorWind, 0x1196CB57u)

public:
    // Reports the wind of the context's scene; false when the scene has no weather.
    using WindSource = bool (*)(const qSParticleUpdateContext& context, qSParticleWind& out);

    qC3dParticleEffectorWind() = default;
    qC3dParticleEffectorWind(const qC3dParticleEffectorWind&) = default;
    qC3dParticleEffectorWind& operator=(const qC3dParticleEffectorWind&) = default;

    // Nothing without a scene weather that is on.
    void Update(const qSParticleUpdateContext& context, const qSTime& time) override;

    // The sway of one step at total time over the particles, along the horizontal part of the
    // direction (a direction of almost no length moves nothing).
    static void Sway(qCParticleTank& tank, f32 totalTime, const qCVec3& direction, f32 strength);

    // The layer that owns the scene weather installs its source here (none: no wind).
    static void SetWindSource(WindSource source);
    static WindSource GetWindSource();
};
