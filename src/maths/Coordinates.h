// Spherical and cylindrical coordinates. Longitude 0 points along +Z and pi/2 along +X; latitude
// pi/2 points along +Y.
#pragma once

#include "platform/Types.h"

class qCVec3;
class qISerializer;

class qCSpherical
{
public:
    static constexpr u32 kTypeId = 0x001CBADD;

    f32 m_fLongitude = 0.0f; // radians
    f32 m_fLatitude = 0.0f;  // radians
    f32 m_fRadius = 1.0f;    // metres

    // One unit along +Z.
    constexpr qCSpherical() = default;
    // Longitude wrapped into [-pi, pi), latitude clamped to [-pi/2, pi/2], radius as given.
    qCSpherical(f32 longitude, f32 latitude, f32 radius);

    constexpr bool operator==(const qCSpherical& o) const
    {
        return m_fLongitude == o.m_fLongitude && m_fLatitude == o.m_fLatitude && m_fRadius == o.m_fRadius;
    }

    void ToCartesian(qCVec3& out) const;
    // Radius, longitude in [-pi, pi] (the negative Z axis gives -pi) and latitude from a cartesian
    // vector; all 0 for a vector shorter than 1e-6.
    void SetFromCartesian(const qCVec3& v);
    qCVec3* ToCartesian(qCVec3* out) const
    {
        ToCartesian(*out);
        return out;
    }
    // The unit direction of longitude and latitude.
    void GetDirection(qCVec3& out) const;
    // The direction with the second field measured from +Y.
    void GetPolarDirection(qCVec3& out) const;
    // Angles along the shorter arc, radius linearly; the result is wrapped and clamped again.
    static void Lerp(qCSpherical& out, const qCSpherical& a, const qCSpherical& b, f32 t);

    // The three floats in order; false at the first failure.
    bool Serialize(qISerializer& s);
};

class qCCylindrical
{
public:
    static constexpr u32 kTypeId = 0x001CBAE3;

    f32 m_fLongitude = 0.0f; // radians
    f32 m_fHeight = 0.0f;    // metres
    f32 m_fRadius = 0.0f;    // metres

    constexpr qCCylindrical() = default;
    constexpr qCCylindrical(f32 longitude, f32 height, f32 radius)
        : m_fLongitude(longitude), m_fHeight(height), m_fRadius(radius)
    {
    }

    void ToCartesian(qCVec3& out) const;
};

// A yaw and a pitch in radians (yaw first).
struct qSYawPitch
{
    f32 m_fYaw = 0.0f;
    f32 m_fPitch = 0.0f;
};

// Yaw 0 and pitch 0 look along -Z with +Y up; a positive pitch turns the forward downwards. The
// two vectors are orthogonal unit vectors.
void ComputeYawPitchAxes(const qSYawPitch& angles, qCVec3& forward, qCVec3& up);
void ComputeYawPitchForward(const qSYawPitch& angles, qCVec3& forward);
