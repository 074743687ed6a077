/*
 * Keeps an orbit as yaw, pitch and radius around the look-at point and turns it into an eye
 * position each time the camera is computed. OnGameStart recovers the angles from the placed
 * position, so play begins from the side where the object stands. ComputeCamera then adds the turn
 * input, limits the angles, searches for an unobstructed radius and writes the eye both to the
 * output camera and to the object itself. Yaw and pitch carry over between calls, while the radius
 * is searched afresh from the normal one.
 */
#include "cameras/SphericalCameraGo.h"
#include "cameras/StoredVersion.h"

#include "game_framework/GameScene.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr f32 kSphericalHalfPi = 1.5707964f;
// The ray of the obstruction search.
constexpr qCPhysicFilter kOrbitRayFilter(-1, 0xFFFFu, 1u);
} // namespace

Q_META_CLASS_REGISTER(qCSphericalCameraGo, qCCameraGameObject, MetaClassOption_NoCopy,
                      &qCSphericalCameraGo::_RegisterMembers)

void qCSphericalCameraGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCSphericalCameraGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Spherical camera"_qs);
    qIMetaField* members[] = {
        Q_META_ATTRIBUTE(meta, C, m_fSphericalRadiusNormal, 0x0314E9A2u),
        Q_META_ATTRIBUTE(meta, C, m_fSphericalRadiusMin, 0x0314E9A3u),
        Q_META_ATTRIBUTE(meta, C, m_fSphericalSpeedX, 0x0B64F083u),
        Q_META_ATTRIBUTE(meta, C, m_fSphericalSpeedY, 0x0B64F084u),
        Q_META_ATTRIBUTE(meta, C, m_fLatitudeMinMax, 0x02A736E8u),
    };
    for (qIMetaField* member : members)
        if (member)
            member->SetGroup("Spherical Camera"_qs);
    // The index is the latitude's place in the array above, so reordering the members would put
    // this label and these limits on another field.
    if (qIMetaField* latitude = members[4])
    {
        latitude->SetLabel("Latitude Min Max"_qs);
        latitude->AddConstraint(new qCTMinMetaConstraint<f32>(0.1f));
        latitude->AddConstraint(new qCTMaxMetaConstraint<f32>(kSphericalHalfPi));
    }
}

bool qCSphericalCameraGo::Serialize(qISerializer& s)
{
    if (!qCCameraGameObject::Serialize(s))
        return false;
    u32 v = kVersionMinor;
    if (!ReadStoredMinor(s, kTypeId, kVersionMinor, "spherical camera", GetName().CStr(), v))
        return false;
    // A field is read only from the minor version that introduced it; an older file leaves it at
    // the value it already has.
    return s.SerializeFloat(m_fSphericalRadiusNormal, "m_fSphericalRadiusNormal") &&
           (v < 1 || s.SerializeFloat(m_fSphericalRadiusMin, "m_fSphericalRadiusMin")) &&
           (v < 2 || (s.SerializeFloat(m_fSphericalSpeedX, "m_fSphericalSpeedX") &&
                      s.SerializeFloat(m_fSphericalSpeedY, "m_fSphericalSpeedY"))) &&
           (v < 3 || s.SerializeFloat(m_fLatitudeMinMax, "m_fLatitudeMinMax"));
}

void qCSphericalCameraGo::OnGameStart()
{
    qCCameraGameObject::OnGameStart();
    // The offset runs from the look-at point to the camera, the same direction in which
    // ComputeCamera later places the eye.
    CartesianToSpherical(m_v3Position - ComputeNewLookAt(), m_fYaw, m_fPitch, m_fRadius);
    m_fRadius = m_fRadius <= m_fSphericalRadiusMin ? m_fSphericalRadiusMin : std::min(m_fSphericalRadiusNormal, m_fRadius);
}

qCVec2 qCSphericalCameraGo::ReadOrbitInput(f32 elapsed)
{
    qCVec2 input(0.0f, 0.0f);
    if (const qIInputServices* services = GetInputServices())
        services->GetPadStick(qSInputStickBinding::kPadMain, false, input);
    const auto down = [](u32 code) { return GetInputKeyState(code).IsDown() ? 1.0f : 0.0f; };
    constexpr u32 kD = qSInputKeyCode::A + 3, kQ = qSInputKeyCode::A + 16, kS = qSInputKeyCode::A + 18;
    input.m_fX += down(kD) - down(kQ);
    input.m_fY += down(qSInputKeyCode::Z) - down(kS);
    // Stick and keys are rates, so they are scaled by the elapsed time; the mouse reports a
    // distance already moved and is added after the scaling.
    input = input * elapsed;
    if (GetInputKeyState(qSInputKeyCode::MouseRight).IsDown())
        if (const qIInputServices* services = GetInputServices())
            input = input + services->GetMouseMovement();
    return input;
}

void qCSphericalCameraGo::ComputeCamera(qCCamera& out)
{
    qCCameraGameObject::ComputeCamera(out);
    const qCVec3 centre = m_v3LookAt;
    qCGameScene* scene = GetScene();
    const qCVec2 input = ReadOrbitInput(scene ? scene->GetSceneTime().m_fElapsed : 0.0f);
    m_fYaw = WrapAngle(m_fYaw + input.m_fX * m_fSphericalSpeedX);
    if (!std::isfinite(m_fYaw))
        m_fYaw = 0.0f;
    // The default margin of about 0.196 leaves 1.374 radians either way, which keeps the view off
    // the poles. The absolute value keeps the lower bound of the clamp below the upper one, even
    // for a margin above a quarter turn.
    const f32 limit = kSphericalHalfPi - m_fLatitudeMinMax;
    m_fPitch = std::clamp(m_fPitch + input.m_fY * m_fSphericalSpeedY, -std::fabs(limit), std::fabs(limit));
    // This matters for a negative margin, whose limit would lie beyond the pole.
    m_fPitch = std::clamp(m_fPitch, -kSphericalHalfPi, kSphericalHalfPi);
    // A NaN passes through both clamps, since its comparisons are false, and would otherwise stay
    // in the stored pitch for good.
    if (!std::isfinite(m_fPitch))
        m_fPitch = 0.0f;

    const qCVec3 direction = SphericalDirection(m_fYaw, m_fPitch);
    m_fRadius = m_fSphericalRadiusNormal;
    qCVec3 eye = centre + direction * m_fRadius;
    // Without a physics world nothing obstructs; a minimum not below the normal radius orbits at
    // the normal radius without shortening.
    qIPhysicWorld* world = scene ? scene->GetPhysicWorld() : nullptr;
    if (world && m_fSphericalRadiusMin < m_fSphericalRadiusNormal)
    {
        // With radii 5 and 1 the step is 0.5, so at most nine rays are cast, at 5, 4.5 and so on
        // down to 1. The test above guarantees a positive step, without which the loop might not
        // end.
        const f32 step = (m_fSphericalRadiusNormal - m_fSphericalRadiusMin) * kRadiusStepFraction;
        for (;;)
        {
            eye = centre + direction * m_fRadius;
            if (!world->RayCastClosest(kOrbitRayFilter, eye, centre, nullptr, nullptr, nullptr))
                break;
            m_fRadius -= step;
            // When even the shortest place is blocked, the eye stays at the last one tried,
            // because it is not recomputed after this break.
            if (m_fRadius < m_fSphericalRadiusMin)
                break;
        }
    }
    out.m_v3Target = centre;
    out.m_v3Eye = eye;
    out.m_bUseViewMatrix = false;
    SetWorldPositionAndNotify(eye);
}
