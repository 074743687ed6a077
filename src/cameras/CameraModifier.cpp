/*
 * Edits a camera in place through a tree of weighted modifiers. Update walks the tree depth first:
 * it advances a node's fade timer, turns the timer into a weight, multiplies that by the weight
 * handed down, calls the kind's Apply when the product is positive and passes the product on to
 * the children. Siblings work on one camera, so an edit starts from the result of those before it
 * and their order matters. Edits that touch eye, target or up also clear m_bUseViewMatrix. The
 * free functions at the end supply the roll and yaw/pitch maths.
 */
#include "cameras/CameraModifier.h"

#include "app/Scheduler.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Matrix.h"
#include "maths/Noise.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"
#include "render/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Q_META_CLASS_REGISTER(qCCameraModifier, qCNullClass, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCNoiseCameraModifier, qCCameraModifier, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCPositionCameraModifier, qCCameraModifier, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCNearFarCameraModifier, qCCameraModifier, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTransformCameraModifier, qCCameraModifier, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCDecalCameraModifier, qCCameraModifier, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCPanToLookAtCameraModifier, qCCameraModifier, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCZoomCameraModifier, qCCameraModifier, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCFovCameraModifier, qCCameraModifier, MetaClassOption_None, nullptr)

namespace
{

qCVec3 Lerp(const qCVec3& a, const qCVec3& b, f32 w) { return a * (1.0f - w) + b * w; }
f32 Lerp(f32 a, f32 b, f32 w) { return (1.0f - w) * a + w * b; }

// The target turned about the eye by the rotation of Euler angles.
void TurnTarget(qCCamera& camera, const qCVec3& angles)
{
    qCMatrix4 rotation;
    rotation.SetRotationEuler(angles);
    // Only the offset from the eye is turned, as a row vector times the matrix, so the eye stays
    // put and the distance is kept. The up vector and m_bUseViewMatrix are left to the caller.
    const qCVec3 look = camera.m_v3Target - camera.m_v3Eye;
    qCVec3 turned;
    turned.m_fX = look.m_fX * rotation.m_af[0][0] + look.m_fY * rotation.m_af[1][0] + look.m_fZ * rotation.m_af[2][0];
    turned.m_fY = look.m_fX * rotation.m_af[0][1] + look.m_fY * rotation.m_af[1][1] + look.m_fZ * rotation.m_af[2][1];
    turned.m_fZ = look.m_fX * rotation.m_af[0][2] + look.m_fY * rotation.m_af[1][2] + look.m_fZ * rotation.m_af[2][2];
    camera.m_v3Target = camera.m_v3Eye + turned;
}
} // namespace

f32 qCCameraModifier::EvaluateFadeCurve(u32 curve, f32 t)
{
    // Linear returns t unclamped; the eased curves are pinned to exactly 0 and 1 at their ends.
    if (curve == FadeCurve_Linear)
        return t;
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    // At t = 0.5 ease in gives 1 - cos(45 degrees) = 0.29, ease out gives 0.71 and the default
    // 0.5.
    switch (curve)
    {
    case FadeCurve_EaseIn:
        return 1.0f - std::cos(t * kPi * 0.5f);
    case FadeCurve_EaseOut:
        return std::sin(t * kPi * 0.5f);
    default:
        return (1.0f - std::cos(t * kPi)) * 0.5f;
    }
}

void qCCameraModifier::Update(const qSTime& time, qCCamera& camera, f32 weight)
{
    // Without a usable duration or curve, the timer and m_fWeight keep the values they were last
    // given. The duration test also guards the division below.
    if (m_fFadeDuration > kNoFade && m_eFadeCurve != FadeCurve_None)
    {
        if (m_bActive)
        {
            if (m_fFadeTime < m_fFadeDuration)
                m_fFadeTime = std::min(m_fFadeTime + time.m_fElapsed, m_fFadeDuration);
        }
        else if (m_fFadeTime > 0.0f)
            m_fFadeTime = std::max(m_fFadeTime - time.m_fElapsed, 0.0f);
        // Example: 0.5 s into a 2 s fade gives t = 0.25, which ease in-out maps to a weight of
        // about 0.15.
        m_fWeight = EvaluateFadeCurve(m_eFadeCurve, m_fFadeTime / m_fFadeDuration);
    }
    weight *= m_fWeight;
    if (weight > 0.0f)
        Apply(time, camera, weight);
    // The count is read again each turn: children added meanwhile run in this pass.
    for (u32 i = 0; i < m_vpChildren.GetCount();)
    {
        qCCameraModifier* child = m_vpChildren[i];
        // Children are updated even when the weight is 0, so their fade timers keep running under
        // a faded-out parent.
        child->Update(time, camera, weight);
        // Tested after the child's update, so a child leaves in the same pass in which its timer
        // reaches 0. The index stays put on removal because the next child moves into this slot.
        if (child->m_bRemoveWhenFaded && !child->m_bActive && child->m_fFadeTime <= 0.0f)
            m_vpChildren.RemoveAt(i);
        else
            ++i;
    }
}

void qCCameraModifier::Apply(const qSTime&, qCCamera&, f32) {}

void qCCameraModifier::AttachAndActivate(qCCameraModifier& parent, bool immediate)
{
    // Duplicates are not checked: a modifier listed twice would fade and apply twice per pass.
    parent.m_vpChildren.Append(this);
    m_bActive = true;
    m_bRemoveWhenFaded = false;
    // Otherwise timer and weight are kept, so a modifier caught halfway through fading out fades
    // back in from there without a jump.
    if (immediate || m_fFadeDuration <= kNoFade)
    {
        m_fFadeTime = m_fFadeDuration;
        m_fWeight = 1.0f;
    }
}

bool qCCameraModifier::HasChild(const qCCameraModifier* child) const
{
    // Looks at direct children only, not deeper in the tree.
    for (const qCCameraModifier* listed : m_vpChildren)
        if (listed == child)
            return true;
    return false;
}

void qCCameraModifier::SetFadeDuration(f32 duration)
{
    // Rescaling the timer avoids a jump in weight: 0.5 s of 2 s becomes 1 s of 4 s, still a
    // quarter.
    if (m_fFadeDuration > kNoFade)
        m_fFadeTime = m_fFadeTime / m_fFadeDuration * duration;
    m_fFadeDuration = duration;
}

void qCCameraModifier::ResetIfNoFade()
{
    if (m_fFadeDuration > kNoFade)
        return;
    m_fFadeTime = 0.0f;
    m_fWeight = 0.0f;
}

f32 qCNoiseCameraModifier::Noise(f32 total, f32 frequency, f32 offset)
{
    // Example: total 2, frequency 1.25 and offset 0 give v = 2.5, so s = 0.5 and the result is the
    // mean of the integer noise at 2 and 3. The 2.0e9 limit below keeps both the cast and i + 1
    // inside the i32 range.
    const f32 v = total * frequency + offset;
    const f32 whole = std::trunc(v);
    // Far outside the integer range the noise simply repeats its end value.
    const i32 i = std::fabs(whole) < 2.0e9f ? i32(whole) : 0;
    const f32 s = (1.0f - std::cos((v - whole) * kPi)) * 0.5f;
    return IntegerNoise(i + 1) * s + IntegerNoise(i) * (1.0f - s);
}

void qCNoiseCameraModifier::Apply(const qSTime& time, qCCamera& camera, f32 weight)
{
    const f32 t = time.m_fTotal;
    qCMatrix4 world;
    camera.GetWorldMatrix(world);
    const qCVec3 x(world.m_af[0][0], world.m_af[0][1], world.m_af[0][2]);
    const qCVec3 y(world.m_af[1][0], world.m_af[1][1], world.m_af[1][2]);
    const qCVec3 z(world.m_af[2][0], world.m_af[2][1], world.m_af[2][2]);
    // The differing offsets make axes of equal frequency read different stretches of the noise, so
    // they do not move in step.
    const qCVec3 offset = x * (Noise(t, m_v3PosFrequency.m_fX, 50.0f) * m_v3PosAmplitude.m_fX) +
                          y * (Noise(t, m_v3PosFrequency.m_fY, 0.0f) * m_v3PosAmplitude.m_fY) +
                          z * (Noise(t, m_v3PosFrequency.m_fZ, 10.0f) * m_v3PosAmplitude.m_fZ);
    camera.m_v3Eye = camera.m_v3Eye + offset * weight;
    camera.m_v3Target = camera.m_v3Target + offset * weight;
    camera.m_bUseViewMatrix = false;
    const qCVec3 angles = qCVec3(Noise(t, m_v3RotFrequency.m_fX, 13.0f) * m_v3RotAmplitude.m_fX,
                                 Noise(t, m_v3RotFrequency.m_fY, 50.0f) * m_v3RotAmplitude.m_fY,
                                 Noise(t, m_v3RotFrequency.m_fZ, 131.0f) * m_v3RotAmplitude.m_fZ) *
                          weight;
    TurnTarget(camera, angles);
    if (angles.m_fZ != 0.0f)
        RollCameraUp(camera, angles.m_fZ * weight);
}

bool qCNoiseCameraModifier::SerializeNoise(qISerializer& s)
{
    // The values are unnamed, so this order is the stored layout; changing it would assign stored
    // numbers to the wrong parameters.
    for (qCVec3* v : {&m_v3PosAmplitude, &m_v3PosFrequency, &m_v3RotAmplitude, &m_v3RotFrequency})
        if (!s.SerializeFloat(v->m_fX, nullptr) || !s.SerializeFloat(v->m_fY, nullptr) ||
            !s.SerializeFloat(v->m_fZ, nullptr))
            return false;
    return true;
}

void qCPositionCameraModifier::Apply(const qSTime&, qCCamera& camera, f32 weight)
{
    camera.m_bUseViewMatrix = false;
    // At full weight the pose is copied exactly and does not depend on the incoming camera.
    if (weight == 1.0f)
    {
        camera.m_v3Eye = m_v3Eye;
        camera.m_v3Target = m_v3Target;
        camera.m_v3Up = m_v3Up;
        camera.m_fFov = m_fFov;
        return;
    }
    camera.m_v3Eye = Lerp(camera.m_v3Eye, m_v3Eye, weight);
    camera.m_v3Target = Lerp(camera.m_v3Target, m_v3Target, weight);
    camera.m_v3Up = Lerp(camera.m_v3Up, m_v3Up, weight);
    camera.m_fFov = Lerp(camera.m_fFov, m_fFov, weight);
}

void qCNearFarCameraModifier::Apply(const qSTime&, qCCamera& camera, f32 weight)
{
    camera.m_fNear = Lerp(camera.m_fNear, m_fNear, weight);
    camera.m_fFar = Lerp(camera.m_fFar, m_fFar, weight);
}

void qCTransformCameraModifier::Apply(const qSTime&, qCCamera& camera, f32 weight)
{
    // The axes are taken before anything moves. The turn then pivots about the shifted eye, and
    // the roll comes last so that it goes around the turned view direction.
    const qCVec3 d = camera.GetViewDirection();
    const qCVec3 right = -camera.GetRightAxis();
    qCVec3 down = d.Cross(right);
    down.Normalize();
    const qCVec3 offset = right * m_v3Offset.m_fX + down * m_v3Offset.m_fY + d * m_v3Offset.m_fZ;
    camera.m_v3Eye = camera.m_v3Eye + offset * weight;
    camera.m_v3Target = camera.m_v3Target + offset * weight;
    camera.m_bUseViewMatrix = false;
    TurnTarget(camera, qCVec3(m_fPitch * weight, m_fYaw * weight, 0.0f));
    if (m_fRoll != 0.0f)
        RollCameraUp(camera, m_fRoll * weight);
    camera.m_fFov += weight * m_fFovOffset;
}

void qCDecalCameraModifier::Apply(const qSTime&, qCCamera& camera, f32 weight)
{
    camera.m_v3Eye = camera.m_v3Eye + m_v3Offset * weight;
    camera.m_v3Target = camera.m_v3Target + m_v3Offset * weight;
    camera.m_bUseViewMatrix = false;
}

void qCPanToLookAtCameraModifier::Apply(const qSTime&, qCCamera& camera, f32 weight)
{
    const qCVec3 lookAt = Lerp(camera.m_v3Target, m_v3LookAt, weight);
    // The eye must move first, since the shift is measured from the old target. With target x =
    // 10, look-at x = 20 and weight 0.5, both move by 5.
    camera.m_v3Eye = camera.m_v3Eye + (lookAt - camera.m_v3Target);
    camera.m_v3Target = lookAt;
    camera.m_bUseViewMatrix = false;
}

void qCZoomCameraModifier::Apply(const qSTime&, qCCamera& camera, f32 weight)
{
    const qCVec3 e = camera.m_v3Target - camera.m_v3Eye;
    // Coinciding eye and target give no direction to move along, so the camera is left unchanged.
    // Otherwise, at distance 10 with zoom 0.5, full weight moves the eye 5 forward and half weight
    // 2.5.
    if (e.GetSquaredNorm() > 1e-14f)
    {
        camera.m_v3Eye = camera.m_v3Eye + e * (weight * (1.0f - m_fZoom));
        camera.m_bUseViewMatrix = false;
    }
}

void qCFovCameraModifier::Apply(const qSTime&, qCCamera& camera, f32 weight)
{
    camera.m_fFov = Lerp(camera.m_fFov, m_fFov, weight);
}

void RollCameraUp(qCCamera& camera, f32 angle)
{
    const qCVec3 v = camera.GetViewDirection();
    const qCVec3 u = camera.m_v3Up;
    qCVec3 side = u.Cross(v);
    qCVec3 up = v.Cross(side);
    // An up vector along the view has no side: roll about x instead.
    if (!side.Normalize())
    {
        side = qCVec3(1.0f, 0.0f, 0.0f);
        up = v.Cross(side);
    }
    if (!up.Normalize())
        up = qCVec3(0.0f, 1.0f, 0.0f);
    // Looking along +Z with up +Y, side is +X, so a quarter turn gives an up vector of -X.
    camera.m_v3Up = up * std::cos(angle) - side * std::sin(angle);
    camera.m_bUseViewMatrix = false;
}

qCVec3 RollUpVector(f32 angle, const qCVec3& from, const qCVec3& to)
{
    const qCVec3 worldUp(0.0f, 1.0f, 0.0f);
    if (angle == 0.0f)
        return worldUp;
    const qCVec3 dir = to - from;
    qCVec3 right(1.0f, 0.0f, 0.0f);
    if (dir.GetSquaredNorm() > kVec3NormalizeLimit)
    {
        // This is world up cross dir, the horizontal axis square to the direction. For a direction
        // of +Y it vanishes, right stays +X and the unrolled up becomes -Z.
        qCVec3 horizontal(dir.m_fZ, 0.0f, -dir.m_fX);
        // A vertical direction has no horizontal right axis: keep x.
        if (horizontal.Normalize())
            right = horizontal;
    }
    qCVec3 up = dir.Cross(right);
    // Coinciding points: no direction to turn around, the world up axis is rolled.
    if (!up.Normalize())
        up = worldUp;
    return up * std::cos(angle) - right * std::sin(angle);
}

void CartesianToSpherical(const qCVec3& v, f32& yaw, f32& pitch, f32& radius)
{
    radius = v.GetNorm();
    // Written as a negated comparison so that a NaN length also ends in zeros.
    if (!(radius >= 1e-6f))
    {
        yaw = pitch = radius = 0.0f;
        return;
    }
    yaw = (v.m_fX == 0.0f && v.m_fZ == 0.0f) ? 0.0f : WrapAngle(std::atan2(v.m_fX, v.m_fZ));
    // Rounding can push the ratio just past 1, where asin would return NaN. Example: (3, 4, 0)
    // gives radius 5, yaw pi/2 and pitch asin(0.8) = 0.93.
    pitch = std::asin(std::clamp(v.m_fY / radius, -1.0f, 1.0f));
}

qCVec3 SphericalDirection(f32 yaw, f32 pitch)
{
    // Multiply by the radius to get the original vector back; yaw pi/2 with pitch 0 gives +X.
    return qCVec3(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
}
