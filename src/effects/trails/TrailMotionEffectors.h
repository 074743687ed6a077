// Trail effectors that move points: gravity towards a point or an axis, random kicks, a constant
// velocity, a speed normaliser, a constant force and a noise drift. The trail object integrates
// and damps velocities before the effectors run, so a velocity change moves points from the next
// frame on; the noise moves positions directly.
#pragma once

#include "effects/trails/TrailEffectors.h"
#include "maths/ControlPoint.h"
#include "maths/Matrix.h"

// The normalised age of a point: 0 when new, 1 when dead.
f32 TrailPointAge(const qSTrailPoint& point, const qCTrailTank::_qCTrail& trail);

inline const qCMatrix4& TrailSimulationMatrix(const qSTrailUpdateContext& context)
{
    return context.m_pSimulationMatrix ? *context.m_pSimulationMatrix : qCMatrix4::Identity;
}

// f(point, trail) for every point of every trail of the effect's tank.
template <class F>
void ForEachTrailPoint(const qSTrailUpdateContext& context, F&& f)
{
    if (!context.m_pGraphic)
        return;
    for (qCTrailTank::_qCTrail* trail : context.m_pGraphic->m_oTank.m_vpTrails)
        for (qSTrailPoint& point : trail->m_oPoints)
            f(point, *trail);
}

#define Q_TRAIL_EFFECTOR_RUNTIME(R, id)                                                                             \
    class R : public qI3dTrailEffector                                                                           \
    {                                                                                                            \
        Q_META_CLASS(R, id)                                                                                      \
                                                                                                                 \
    public:                                                                                                      \
        void Update(const qSTrailUpdateContext& context, const qSTime& time) override;                          \
    };

class qC3dTrailEffectorGravityPointSettings : public qI3dTrailEffectorSetting
{
    Q_META_CLASS(qC3dTrailEffectorGravityPointSettings, 0x114F68B7u)

public:
    qC3dTrailEffectorGravityPointSettings() { m_oGravityOverAge.ResetToOne(); }
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCVec3 m_v3GravityCenter{0.0f, 0.0f, 0.0f};
    f32 m_fGravityForce = 1.0f;
    qCControlPointCurve m_oGravityOverAge;
};
// Draws a white marker at the centre.
class qC3dTrailEffectorGravityPoint : public qI3dTrailEffector
{
    Q_META_CLASS(qC3dTrailEffectorGravityPoint, 0x114F68AFu)

public:
    void Update(const qSTrailUpdateContext& context, const qSTime& time) override;
    void DebugDraw(qCImRenderer& renderer, u32 options, const qI3dGraphNode* node, const qCMatrix4& m) override;
};

class qC3dTrailEffectorGravityAxisSettings : public qI3dTrailEffectorSetting
{
    Q_META_CLASS(qC3dTrailEffectorGravityAxisSettings, 0x114F68C1u)

public:
    qC3dTrailEffectorGravityAxisSettings() { m_oGravityOverAge.ResetToOne(); }
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCVec3 m_v3AxisOrigin{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3AxisDirection{0.0f, 1.0f, 0.0f};
    f32 m_fGravityForce = 1.0f;
    qCControlPointCurve m_oGravityOverAge;
};
// Draws a white line from the origin along the direction.
class qC3dTrailEffectorGravityAxis : public qI3dTrailEffector
{
    Q_META_CLASS(qC3dTrailEffectorGravityAxis, 0x114F7B37u)

public:
    void Update(const qSTrailUpdateContext& context, const qSTime& time) override;
    void DebugDraw(qCImRenderer& renderer, u32 options, const qI3dGraphNode* node, const qCMatrix4& m) override;
};

class qC3dTrailEffectorRandomForceSettings : public qI3dTrailEffectorSetting
{
    Q_META_CLASS(qC3dTrailEffectorRandomForceSettings, 0x114F68C9u)

public:
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    // Seconds between kicks of one point, on average.
    f32 m_fMeanInterval = 0.25f;
    qCVec3 m_v3ImpulseMean{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3ImpulseRange{0.0f, 0.0f, 0.0f};
};
Q_TRAIL_EFFECTOR_RUNTIME(qC3dTrailEffectorRandomForce, 0x114F68C6u)

class qC3dTrailEffectorConstantSpeedSetting : public qI3dTrailEffectorSetting
{
    Q_META_CLASS(qC3dTrailEffectorConstantSpeedSetting, 0x11B7B250u)

public:
    bool Serialize(qISerializer& s) override;
    // Data naming the former class read as this one.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    bool m_bInEmitterSpace = false;
    qCVec3 m_v3ConstantSpeed{0.0f, 0.0f, 1.0f};
};
Q_TRAIL_EFFECTOR_RUNTIME(qC3dTrailEffectorConstantSpeed, 0x11B7B254u)

class qC3dTrailEffectorSpeedNormSetting : public qI3dTrailEffectorSetting
{
    Q_META_CLASS(qC3dTrailEffectorSpeedNormSetting, 0x11BE94BBu)

public:
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    f32 m_fSpeedNorm = 1.0f;
};
Q_TRAIL_EFFECTOR_RUNTIME(qC3dTrailEffectorSpeedNorm, 0x11BE94C2u)

class qC3dTrailEffectorForceFieldSettings : public qI3dTrailEffectorSetting
{
    Q_META_CLASS(qC3dTrailEffectorForceFieldSettings, 0x114F68D3u)

public:
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCVec3 m_v3FieldForce{0.0f, 0.0f, 0.0f};
    bool m_bInEmitterSpace = false;
};
Q_TRAIL_EFFECTOR_RUNTIME(qC3dTrailEffectorForceField, 0x114F68CEu)

class qC3dTrailEffectorNoiseSettings : public qI3dTrailEffectorSetting
{
    Q_META_CLASS(qC3dTrailEffectorNoiseSettings, 0x114F6909u)

public:
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    f32 m_fNoiseAmplitude = 1.0f;
};
Q_TRAIL_EFFECTOR_RUNTIME(qC3dTrailEffectorNoise, 0x114F6905u)
