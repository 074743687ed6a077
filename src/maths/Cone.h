// Conical and cylindrical volumes: spot-light cones, cone culling and upright cylinders.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

class qCBox3;
class qCMatrix4;
class qIMetaClass;
class qCSphere;
class qISerializer;

// A finite right circular cone: apex, unit axis towards the base, height and half opening angle.
class qCCone
{
public:
    static constexpr u32 kTypeId = 0x000003A3;
    // Limits the reflection applies when the fields are edited in tools.
    static constexpr f32 kMinHeight = 0.0f;
    static constexpr f32 kMaxHalfAngle = 1.4707963f; // pi/2 - 0.1

    qCVec3 m_v3Apex;
    qCVec3 m_v3At;
    f32 m_fHeight = 0.0f;
    f32 m_fHalfAngle = 0.0f; // radians

    qCCone() = default;
    // The axis is stored as given: callers pass a unit vector.
    qCCone(const qCVec3& apex, const qCVec3& at, f32 height, f32 halfAngle)
        : m_v3Apex(apex), m_v3At(at), m_fHeight(height), m_fHalfAngle(halfAngle)
    {
    }
    qCCone(const qCCone&) = default;
    qCCone& operator=(const qCCone&) = default;
    // The class's meta class (kept with the maths reflection).
    virtual qIMetaClass* GetMetaClass() const;
    virtual u32 GetTypeId() const { return kTypeId; }
    virtual ~qCCone() = default;

    f32 GetBaseRadius() const;
    qCVec3* GetBaseCenter(qCVec3* out) const;

    // The "At" property of the reflection: a short vector leaves the axis unchanged.
    qCVec3& Ui_GetAt() { return m_v3At; }
    const qCVec3& Ui_GetAt() const { return m_v3At; }
    void Ui_SetAt(const qCVec3& v);

    // Apex, axis, height and half angle as eight unlabelled floats; false at the first failure.
    bool Serialize(qISerializer& s);

    // Conservative: false is certain, true may be a false positive. Tests the box against the
    // sphere through the apex and the rim of the base disc.
    static bool IntersectsBoxBound(const qCBox3& box, const qCVec3& apex, const qCVec3& at, f32 height,
                                   f32 halfAngle);
};

// A cone whose apex end is a disc of radius m_fApexRadius, perpendicular to the axis.
class qCTruncatedCone : public qCCone
{
public:
    static constexpr u32 kTypeId = 0x10DFBB1D;

    f32 m_fApexRadius = 0.0f;

    qCTruncatedCone() = default;
    // Values stored as given; note the apex radius comes before height and half angle.
    qCTruncatedCone(const qCVec3& apex, const qCVec3& at, f32 apexRadius, f32 height, f32 halfAngle)
        : qCCone(apex, at, height, halfAngle), m_fApexRadius(apexRadius)
    {
    }

    qIMetaClass* GetMetaClass() const override;
    u32 GetTypeId() const override { return kTypeId; }

    // The apex radius as one more unlabelled float, after the cone's own fields.
    bool SerializeApexRadius(qISerializer& s);
};

// An upright cylinder: the axis is parallel to y through the centre; top and bottom are heights
// relative to the centre.
class qCCylinder
{
public:
    static constexpr u32 kTypeId = 0x00000377;

    qCVec3 m_v3Center;
    f32 m_fRadius = 0.0f;
    f32 m_fTop = 0.0f;
    f32 m_fBottom = 0.0f;

    constexpr qCCylinder() = default;
    constexpr qCCylinder(const qCVec3& center, f32 radius, f32 top, f32 bottom)
        : m_v3Center(center), m_fRadius(radius), m_fTop(top), m_fBottom(bottom)
    {
    }

    // Faces inclusive; within the disc means |dx| <= r, |dz| <= r and dx^2 + dz^2 <= r^2.
    bool Contains(const qCVec3& p) const;
    // The cylinder shrunk (grown) by m on every side.
    bool ContainsInner(const qCVec3& p, f32 m) const;
    bool ContainsOuter(const qCVec3& p, f32 m) const;

    // Grow top, bottom and radius to take in the point, the sphere, or the box's eight corners.
    void ExtendByPoint(const qCVec3& p);
    void ExtendBySphere(const qCVec3& c, f32 r);
    void ExtendByBox(const qCBox3& b);
    void ExtendByTransformedBox(const qCMatrix4& m, const qCBox3& b);
    // The box's transformed axis-aligned bounds, then ExtendByBox.
    void ExtendByTransformedBounds(const qCMatrix4& m, const qCVec3& min, const qCVec3& max);

    void GetBounds(qCBox3* out) const;
    void GetBoundingSphere(qCSphere* out) const;

    // Centre x, y, z, radius, top, bottom as unlabelled floats; false at the first failure.
    bool Serialize(qISerializer& s);

private:
    bool ContainsGrown(const qCVec3& p, f32 m) const;
};

