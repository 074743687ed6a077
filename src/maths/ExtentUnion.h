// The local volume description: a box, sphere, cylinder, cone or capsule around the local origin
// (cylinder, cone and capsule along y). Every kind keeps its own fields, so switching the kind back
// and forth in an editor keeps the sizes; the operations read only the fields of the kind in force.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

class qCBox3;
class qCMatrix4;
class qISerializer;

enum qEExtentKind : u32
{
    qEExtentKind_Box = 0,
    qEExtentKind_Sphere = 1,
    qEExtentKind_Cylinder = 2,
    qEExtentKind_Cone = 3,
    qEExtentKind_Capsule = 4,
    qEExtentKind_Count
};

class qCImRenderer;
struct qSImDrawParams;

class qCExtentUnion
{
public:
    static constexpr u32 kTypeId = 0x0000208A;
    // The stored form's own version (files of object format minor version below 6 have none: 0).
    static constexpr u32 kSerializeVersion = 2;

    qCVec3 m_v3BoxHalfSize{1.0f, 1.0f, 1.0f};
    f32 m_fSphereRadius = 0.0f;
    f32 m_fCylinderRadius = 0.0f;
    f32 m_fCylinderHalfHeight = 0.0f; // spans y in [-h, h]
    f32 m_fConeHalfAngle = 0.0f;      // radians
    f32 m_fConeHalfHeight = 0.0f;     // apex at y = -h, base disc at y = +h
    f32 m_fCapsuleRadius = 0.0f;
    f32 m_fCapsuleHeight = 0.0f;      // the straight part
    u32 m_uKind = qEExtentKind_Box;   // qEExtentKind

    constexpr qCExtentUnion() = default;
    // A box of these half sizes.
    constexpr explicit qCExtentUnion(const qCVec3& half) : m_v3BoxHalfSize(half) {}
    // The other kinds, each with a zero half size.
    static constexpr qCExtentUnion MakeSphere(f32 radius)
    {
        qCExtentUnion e(qCVec3(0.0f, 0.0f, 0.0f));
        e.SetSphere(radius);
        return e;
    }
    static constexpr qCExtentUnion MakeCylinder(f32 radius, f32 halfHeight)
    {
        qCExtentUnion e(qCVec3(0.0f, 0.0f, 0.0f));
        e.SetCylinder(radius, halfHeight);
        return e;
    }
    static constexpr qCExtentUnion MakeCapsule(f32 radius, f32 height)
    {
        qCExtentUnion e(qCVec3(0.0f, 0.0f, 0.0f));
        e.SetCapsule(radius, height);
        return e;
    }

    // Each setter selects its kind and keeps the other kinds' fields.
    constexpr void SetBox(const qCVec3& half)
    {
        m_uKind = qEExtentKind_Box;
        m_v3BoxHalfSize = half;
    }
    constexpr void SetSphere(f32 radius)
    {
        m_uKind = qEExtentKind_Sphere;
        m_fSphereRadius = radius;
    }
    constexpr void SetCylinder(f32 radius, f32 halfHeight)
    {
        m_uKind = qEExtentKind_Cylinder;
        m_fCylinderRadius = radius;
        m_fCylinderHalfHeight = halfHeight;
    }
    constexpr void SetCone(f32 halfAngle, f32 halfHeight)
    {
        m_uKind = qEExtentKind_Cone;
        m_fConeHalfAngle = halfAngle;
        m_fConeHalfHeight = halfHeight;
    }
    constexpr void SetCapsule(f32 radius, f32 height)
    {
        m_uKind = qEExtentKind_Capsule;
        m_fCapsuleRadius = radius;
        m_fCapsuleHeight = height;
    }

    // Box faces exclusive, the other kinds inclusive; a capsule never contains a point.
    bool Contains(const qCVec3& p) const;
    bool ContainsGrown(const qCVec3& p, f32 d) const;
    // p taken into the orthonormal frame m, then Contains.
    bool ContainsWorldPoint(const qCVec3& p, const qCMatrix4& m) const;
    // Positive inside; the capsule gives 0 and leaves the normal untouched.
    f32 GetSignedDistance(const qCVec3& p, qCVec3* normal) const;
    f32 GetSignedDistance(const qCVec3& p) const;
    // The nearest point of the extent (box, sphere, cylinder; out untouched for the other kinds).
    void ClampPoint(qCVec3* out, const qCVec3& p) const;
    void ClampPointGrown(qCVec3* out, const qCVec3& p, f32 d) const;
    f32 GetHalfHeight() const;
    // Sizes grow by d (twice for the capsule's height), clamped at 0; a cone is left alone.
    void Grow(f32 d);
    void Scale(const qCVec3& s);
    // Box and sphere only; hit (when given) is the entry point, or the sphere crossing nearer to a.
    bool IntersectSegment(const qCVec3& a, const qCVec3& b, qCVec3* hit) const;
    void GetLocalBounds(qCBox3* out) const;
    // Each kind as its own shape under m (the parameters' transform applied first). Non-finite
    // sizes or transforms draw nothing.
    void Draw(qCImRenderer& renderer, const qCMatrix4& m, const qSImDrawParams& params) const;
    // The footprint: the box's rectangle in its local XZ plane, else a circle of the kind's radius
    // around m's translation in the plane normal to m's y axis.
    void DrawOutline(qCImRenderer& renderer, const qCMatrix4& m, const qSImDrawParams& params) const;
    // Draw when solid, else DrawOutline.
    void DrawShape(qCImRenderer& renderer, const qCMatrix4& m, const qSImDrawParams& params, bool solid) const;
    // Unions with box (each corner pair ordered first).
    void AddLocalBounds(qCBox3* box) const;
    void AddWorldBounds(qCBox3* box, const qCMatrix4& m) const;
    // The bounding box of the volume under m (debug boxes).
    qCBox3 GetBox(const qCMatrix4& m) const;

    // Seeded random points inside (box, sphere, cylinder; nothing, seed kept, for the other kinds).
    void GetRandomPoint(qCVec3* out, u32* seed) const;
    void GetRandomPointGrown(qCVec3* out, u32* seed, f32 grow) const;

    // The kind's name; an empty text for a kind outside the enumeration.
    static const char* GetKindName(u32 kind);

    // Version (u32, absent before object format 1.6), kind (i32), then the kind's floats. A stored
    // kind outside the enumeration is refused (false, reported, kind unchanged).
    bool Serialize(qISerializer& s);
};

static_assert(sizeof(qCExtentUnion) == 44);
