// Oriented volumes: a box, or an extent union, placed in a local frame by a 4x4 transform (rows the
// possibly scaled axes, row 3 the translation; points are row vectors).
#pragma once

#include "platform/Types.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "maths/ExtentUnion.h"
#include "maths/Vector.h"

class qCBox2;
class qCFloatRect;
class qISerializer;
struct qSViewProjection;

// -------------------------------------------------------------------------------------------------
class qCOBox3
{
public:
    static constexpr u32 kTypeId = 0x0820AE2F;

    qCMatrix4 m_m4Transform; // "Orientation"
    qCBox3 m_b3Box;          // "Size": the box in the local frame

    constexpr qCOBox3() = default;
    constexpr qCOBox3(const qCMatrix4& transform, const qCBox3& box) : m_m4Transform(transform), m_b3Box(box) {}

    // v in units of the frame's axis rows: (v . a_i) / (a_i . a_i); the origin is not taken off.
    qCVec3 ToAxisCoordinates(const qCVec3& v) const { return m_m4Transform.ToAxesScaled(v); }
    // The world-space axis-aligned bounds.
    void GetWorldBounds(qCBox3* out) const { out->SetTransformed(m_m4Transform, m_b3Box.m_v3Min, m_b3Box.m_v3Max); }
    // p taken into the local frame (scaled axes allowed) lies in the box, faces inclusive.
    bool Contains(const qCVec3& p) const;
    // The centre in the local frame with the radius divided by the length of the third axis row: a
    // sphere test for uniformly scaled frames.
    bool IntersectsSphere(const qCVec3& c, f32 r) const;
    // The eight world corners projected to pixels lie strictly inside rect: all of them (all) or
    // at least one.
    bool IsOnScreen(const qCFloatRect& rect, const qSViewProjection& projection, bool all) const;

    void GetCorners(qCVec3 out[8]) const;
    void GetFaceCentres(qCVec3 out[6]) const;
    qCVec3* GetCentre(qCVec3* out) const;
    void Translate(const qCVec3& v) { m_m4Transform.Translate(v); }
    // Grows the local box by d world units along every axis of the (possibly scaled) frame.
    void Inflate(f32 d);
    void SortMinMax() { m_b3Box.SortMinMax(); }
    // The box's diagonal through the frame's rotation and scale, each component made positive.
    qCVec3* GetWorldDiagonal(qCVec3* out) const;
    void GetBoundsXZ(qCBox2* out) const;
    // World bounds overlap, touching faces included.
    bool IntersectsOBox(const qCOBox3& other) const;
    bool IntersectsBox(const qCBox3& box) const;
    // In world units, whatever the frame's scale; 0 inside.
    f32 GetSquaredDistance(const qCVec3& p) const;
    f32 GetDistance(const qCVec3& p) const;
    bool IntersectsSphereWorld(const qCVec3& centre, f32 radius) const;
    // The radius is taken into local units along the third axis (uniformly scaled frames).
    bool ContainsSphere(const qCVec3& centre, f32 radius) const;
    void GetClosestPoint(const qCVec3& p, qCVec3* out) const;
    // Both ends taken into the local frame, then the slab test; tEnter as there.
    bool IntersectsSegment(const qCVec3& from, const qCVec3& to, f32* tEnter) const;

    // The sixteen transform floats, each labelled "value[]", then the box; false at the first failure.
    bool Serialize(qISerializer& s);
};

// -------------------------------------------------------------------------------------------------
// Its meta class registers no members: it is copied as a whole, never edited member by member.
class qCOExtentUnion
{
public:
    static constexpr u32 kTypeId = 0x000020EE;

    qCExtentUnion m_oExtent; // box of half sizes (1, 1, 1) by default
    qCMatrix4 m_m4Transform;

    constexpr qCOExtentUnion() = default;
    constexpr qCOExtentUnion(const qCExtentUnion& extent, const qCMatrix4& transform)
        : m_oExtent(extent), m_m4Transform(transform)
    {
    }

    // The extent's seeded point carried into the world.
    void GetRandomPoint(qCVec3* out, u32* seed) const;
    // Adds the local bounds to out's box (set it first: empty or zero) and copies the transform.
    void GetOBox(qCOBox3* out) const;
    // The local signed distance (local units) of p taken into the scaled frame; the normal carried
    // back through the axes, not renormalised.
    f32 GetSignedDistance(const qCVec3& p, qCVec3* normal) const;
    // With p projected on the axes unscaled and the world normal normalised.
    f32 GetSignedDistanceUnscaled(const qCVec3& p, qCVec3* normal) const;
    // The extent, then the sixteen transform floats labelled "value[]"; false at the first failure.
    bool Serialize(qISerializer& s);
};
