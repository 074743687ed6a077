// Camera modifiers: edits of a camera with a strength between 0 and 1, arranged in a tree. Each
// modifier fades itself in and out along a curve, multiplies its weight into its children's and
// lets its parent drop it once faded out. The tree only points to modifiers; owners embed them by
// value and detach them before destroying them.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "meta/ClassRegistration.h"
#include "platform/Types.h"

class qISerializer;
class qCCamera;
struct qSTime;

class qCCameraModifier
{
    Q_META_CLASS(qCCameraModifier, 110886456u)
public:
    static constexpr f32 kNoFade = 1e-7f;
    enum EFadeCurve : u32
    {
        FadeCurve_None = 0, // weight left alone, timer frozen
        FadeCurve_Linear = 1,
        FadeCurve_EaseIn = 2,
        FadeCurve_EaseOut = 3,
        FadeCurve_EaseInOut = 4,
    };

    qCCameraModifier() = default;
    qCCameraModifier(const qCCameraModifier&) = default;
    qCCameraModifier& operator=(const qCCameraModifier&) = default;
    virtual ~qCCameraModifier() = default;

    // Fades, applies this modifier with the accumulated weight when positive, then updates the
    // children in order, detaching those that have faded out and may be removed.
    void Update(const qSTime& time, qCCamera& camera, f32 weight);
    // The per-kind edit; called only by Update, with weight > 0.
    virtual void Apply(const qSTime& time, qCCamera& camera, f32 weight);

    void AddChild(qCCameraModifier* child) { m_vpChildren.Append(child); }
    // Appends this to parent's children (owners first remove it when it is there), turns it on
    // and keeps it in the tree once faded; immediate or no fade: fully on at once.
    void AttachAndActivate(qCCameraModifier& parent, bool immediate);
    bool HasChild(const qCCameraModifier* child) const;
    // Removes the first entry; false when absent.
    bool RemoveChild(qCCameraModifier* child) { return m_vpChildren.Remove(child); }
    // Keeps the fade fraction (unless the old duration was about zero).
    void SetFadeDuration(f32 duration);
    // Without a fade duration, drops to weight 0 at once.
    void ResetIfNoFade();
    // The same operations under the names the camera components use.
    void SetBlendDuration(f32 duration) { SetFadeDuration(duration); }
    static void ActivateIn(qCCameraModifier& modifier, qCCameraModifier& parent, bool immediate)
    {
        modifier.AttachAndActivate(parent, immediate);
    }
    void CompleteLeaveIfInstant() { ResetIfNoFade(); }

    // The weight of curve at fraction t.
    static f32 EvaluateFadeCurve(u32 curve, f32 t);

    bool m_bActive = true;
    f32 m_fWeight = 1.0f;
    bool m_bRemoveWhenFaded = true;
    f32 m_fFadeTime = 0.0f;
    u32 m_eFadeCurve = FadeCurve_None;
    f32 m_fFadeDuration = 1.0f;
    qCTVector<qCCameraModifier*> m_vpChildren; // not owned
};

// Shakes the camera with smooth noise of the scene's total time.
class qCNoiseCameraModifier : public qCCameraModifier
{
    Q_META_CLASS(qCNoiseCameraModifier, 110886478u)
public:
    static constexpr u32 kParameterCount = 12;
    qCVec3 m_v3PosAmplitude{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3PosFrequency{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3RotAmplitude{0.0f, 0.0f, 0.0f}; // radians
    qCVec3 m_v3RotFrequency{0.0f, 0.0f, 0.0f};

    void Apply(const qSTime& time, qCCamera& camera, f32 weight) override;
    // The twelve parameters as unnamed floats in member order; false at the first failure.
    bool SerializeNoise(qISerializer& s);
    // Smooth noise at total * frequency + offset.
    static f32 Noise(f32 total, f32 frequency, f32 offset);
};

// Blends the whole pose (eye, target, up, field of view) towards its own.
class qCPositionCameraModifier : public qCCameraModifier
{
    Q_META_CLASS(qCPositionCameraModifier, 115762287u)
public:
    qCVec3 m_v3Eye{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Target{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Up{0.0f, 1.0f, 0.0f};
    f32 m_fFov = 70.0f;
    void Apply(const qSTime& time, qCCamera& camera, f32 weight) override;
};

class qCNearFarCameraModifier : public qCCameraModifier
{
    Q_META_CLASS(qCNearFarCameraModifier, 173020085u)
public:
    f32 m_fNear = 0.0f;
    f32 m_fFar = 0.0f;
    // Limits an owner sets on the clip distances; the blend itself does not read them.
    f32 m_afLimits[3] = {0.0f, 0.0f, 0.0f};
    void Apply(const qSTime& time, qCCamera& camera, f32 weight) override;
};

// Moves the camera along its own axes (right, down, forward), turns and rolls it, widens its view.
class qCTransformCameraModifier : public qCCameraModifier
{
    Q_META_CLASS(qCTransformCameraModifier, 278149885u)
public:
    qCVec3 m_v3Offset{0.0f, 0.0f, 0.0f};
    f32 m_fPitch = 0.0f; // radians
    f32 m_fYaw = 0.0f;
    f32 m_fRoll = 0.0f;
    f32 m_fFovOffset = 0.0f; // degrees
    void Apply(const qSTime& time, qCCamera& camera, f32 weight) override;
};

// Moves eye and target by a world offset.
class qCDecalCameraModifier : public qCCameraModifier
{
    Q_META_CLASS(qCDecalCameraModifier, 115886478u)
public:
    qCVec3 m_v3Offset{0.0f, 0.0f, 0.0f};
    void Apply(const qSTime& time, qCCamera& camera, f32 weight) override;
};

// Slides the camera so that it looks at a point, keeping its eye-to-target offset.
class qCPanToLookAtCameraModifier : public qCCameraModifier
{
    Q_META_CLASS(qCPanToLookAtCameraModifier, 115486479u)
public:
    qCVec3 m_v3LookAt{0.0f, 0.0f, 0.0f};
    void Apply(const qSTime& time, qCCamera& camera, f32 weight) override;
};

// Scales the eye-to-target distance.
class qCZoomCameraModifier : public qCCameraModifier
{
    Q_META_CLASS(qCZoomCameraModifier, 291480119u)
public:
    f32 m_fZoom = 1.0f;
    void Apply(const qSTime& time, qCCamera& camera, f32 weight) override;
};

class qCFovCameraModifier : public qCCameraModifier
{
    Q_META_CLASS(qCFovCameraModifier, 293624293u)
public:
    f32 m_fFov = 70.0f;
    void Apply(const qSTime& time, qCCamera& camera, f32 weight) override;
};

// The camera's up vector rolled by angle (radians) about its viewing direction.
void RollCameraUp(qCCamera& camera, f32 angle);

// The up axis around the view direction from -> to, rolled by angle (radians). Angle 0 gives the
// world up axis. A vertical direction rolls around the x axis; coinciding points give a roll of
// the world up axis: never a zero or NaN vector.
qCVec3 RollUpVector(f32 angle, const qCVec3& from, const qCVec3& to);

// Yaw (from +Z towards +X, in [-pi, pi)), pitch (asin of y over the length) and length of v; all
// three 0 for a length below 1e-6.
void CartesianToSpherical(const qCVec3& v, f32& yaw, f32& pitch, f32& radius);
// The point at yaw and pitch on the unit sphere (the inverse of the above).
qCVec3 SphericalDirection(f32 yaw, f32 pitch);
