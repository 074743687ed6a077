// Effectors that move particles: pulls toward a point or an axis, a constant field, random kicks,
// damping, a fixed speed and noise drift. All act in Update and read their settings every step.
#pragma once

#include "effects/ParticleEffector.h"
#include "effects/particles/ParticleEffectorDeclare.h"
#include "maths/ControlPoint.h"
#include "maths/Vector.h"

class qC3dParticleEffectorGravityPointSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorGravityPointSettings, 0x06ED0AEEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    qC3dParticleEffectorGravityPointSettings();
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fForceFactor = 1.0f;
    bool m_bUseTargetPosition = false;
    qCVec3 m_v3PointPosition{0.0f, 0.0f, 0.0f};
    qCControlPointCurve m_oForceOverTime;
};
// Draws a white sphere of radius 0.1 at the point.
Q_PARTICLE_EFFECTOR_RUNTIME_DRAWN(qC3dParticleEffectorGravityPoint, 0x06ED082Eu)

class qC3dParticleEffectorGravityAxisSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorGravityAxisSettings, 0x10A723B8u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    qC3dParticleEffectorGravityAxisSettings();
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fForceFactor = 1.0f;
    qCVec3 m_v3Axis{0.0f, 1.0f, 0.0f}; // expected unit length, used as it is
    bool m_bUseTargetPosition = false;
    qCVec3 m_v3AxisPosition{0.0f, 0.0f, 0.0f};
    qCControlPointCurve m_oForceOverTime;
};
// Draws the axis as an arrow from its position.
Q_PARTICLE_EFFECTOR_RUNTIME_DRAWN(qC3dParticleEffectorGravityAxis, 0x10A720C7u)

class qC3dParticleEffectorForceFieldSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorForceFieldSettings, 0x04BC310Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    const qCVec3& GetForceDir() const { return m_v3ForceDir; }
    void UiSetForceDir(const qCVec3& force) { m_v3ForceDir = force; }

    qCVec3 m_v3ForceDir{0.0f, 0.0f, 0.0f};
    bool m_bRelativeToEmitMatrix = false;
};
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorForceField, 0x000016AEu)

class qC3dParticleEffectorRandomForceSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorRandomForceSettings, 0x088C38DEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    const qCVec3& _UiGetForceBias() const { return m_v3ForceBias; }
    // Biases are spreads: negative components become 0.
    void _UiSetForceBias(const qCVec3& bias);

    f32 m_fAverageTime = 0.25f; // seconds between kicks, on average
    qCVec3 m_v3Force{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3ForceBias{0.0f, 0.0f, 0.0f};
    f32 m_fRotationSpeed = 0.0f;
    f32 m_fRotationSpeedBias = 0.0f;
};
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorRandomForce, 0x088C38DCu)

class qC3dParticleEffectorDampingSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorDampingSettings, 0x06ED12B4u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    qC3dParticleEffectorDampingSettings();
    // Minor 0 and 1 hold one damping value, made into a level curve; minor 2 a float ramp.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCControlPointCurve m_oForceOverTime;
    bool m_bApplyX = true;
    bool m_bApplyY = true;
    bool m_bApplyZ = true;
};
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorDamping, 0x06ED12ABu)

class qC3dParticleEffectorForceSpeedNormSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorForceSpeedNormSettings, 0x06D1FDD3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fNorm = 1.0f;
};
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorForceSpeedNorm, 0x076AE27Fu)

class qC3dParticleEffectorNoiseSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorNoiseSettings, 0x10E2679Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    // The active flag only from minor 2, the strength from minor 1.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fStrength = 1.0f;
};
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorNoise, 0x10E26799u)
