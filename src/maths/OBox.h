// Oriented volumes: a box, or an extent union, placed in a local frame by a 4x4 transform (rows the
// possibly scaled axes, row 3 the translation; points are row vectors).
#pragma once

#include "platform/Types.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "maths/SmallTypes.h"
#include "maths/Vector.h"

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
};
