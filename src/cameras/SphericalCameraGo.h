// A camera object that orbits its look-at point on a sphere, turned by the right stick, the keys
// Z Q S D and the mouse while its right button is held; the orbit shortens in steps while the
// physics world reports an obstacle between the eye and the point.
#pragma once

#include "cameras/CameraGameObject.h"

class qCSphericalCameraGo : public qCCameraGameObject
{
    Q_META_CLASS(qCSphericalCameraGo, 0x0314E9A1u)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    // The obstruction search tries the normal radius, then this many eighths of the range less.
    static constexpr f32 kRadiusStepFraction = 0.125f;

    qCSphericalCameraGo() = default;

    bool Serialize(qISerializer& s) override;
    // The camera object's start, then the orbit taken from the position around the look-at point.
    void OnGameStart() override;
    // The camera object's pose, then the orbit: input, then the obstruction search.
    void ComputeCamera(qCCamera& out) override;

    // The frame's turn input (x, y): the right stick and the keys per second of scene time, plus the
    // mouse movement while its right button is held.
    static qCVec2 ReadOrbitInput(f32 elapsed);

    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fSphericalRadiusMin = 1.0f;
    f32 m_fSphericalRadiusNormal = 5.0f;
    f32 m_fSphericalSpeedX = -3.1415927f;
    f32 m_fSphericalSpeedY = 1.5707964f;
    f32 m_fLatitudeMinMax = 0.19634955f;

    // Runtime orbit.
    f32 m_fYaw = 0.0f;
    f32 m_fPitch = 0.0f;
    f32 m_fRadius = 1.0f;
};
