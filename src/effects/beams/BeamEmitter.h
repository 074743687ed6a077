// The direct beam emitter: one beam rebuilt every update as a cubic Bezier curve from the start
// transform to the target, sampled adaptively; its two handles follow their targets on a damped
// spring, so a moving target makes the beam sway and settle.
#pragma once

#include "effects/BeamSettingsGroups.h"
#include "maths/Spline.h"

class qC3dBeamEmitterSettings : public qI3dBeamEmitterSetting
{
    Q_META_CLASS(qC3dBeamEmitterSettings, 0x12479A91u)

public:
    // The end-follows-orientation flag is read only from version 1.1 on.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    // 0 makes the handles jump to their targets.
    f32 m_fHandleStiffness = 30.0f;
    f32 m_fHandleDamping = 10.0f;
    // Handle places relative to the end points, in their frames, as fractions of the beam length.
    qCVec3 m_v3StartTangent{0.0f, 0.0f, 0.5f};
    // End point displacements in their frames (world units).
    qCVec3 m_v3StartOffset{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3EndTangent{0.0f, 0.0f, 0.5f};
    qCVec3 m_v3EndOffset{0.0f, 0.0f, 0.0f};
    // True: the frame is the transform's own axes; false: the frame along the beam.
    bool m_bStartFollowsOrientation = false;
    bool m_bEndFollowsOrientation = false;
    // 0 or less: no limit.
    f32 m_fMaxSegmentLength = 1.0f;
};

class qC3dBeamEmitter : public qI3dBeamEmitter
{
    Q_META_CLASS(qC3dBeamEmitter, 0x12479A3Fu)

public:
    void Start(const qSBeamUpdateContext& context) override;
    void Stop() override;
    void Update(const qSBeamUpdateContext& context, const qSTime& time) override;

    // Start point, start handle target, end handle target, end point.
    void ComputeTargets(const qSBeamUpdateContext& context, qCVec3 out[4]) const;

    qCBezierSpline m_oCurve;
    qCVec3 m_v3StartHandle{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3EndHandle{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3StartVelocity{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3EndVelocity{0.0f, 0.0f, 0.0f};
};

// One step of a handle's spring towards target over dt.
void StepBeamHandle(qCVec3& position, qCVec3& velocity, const qCVec3& target, f32 stiffness, f32 damping, f32 dt);
