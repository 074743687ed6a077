// Spheres with a cached squared radius, and the unit icosphere builder.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"

#include <map>

class qCImRenderer;
class qCMatrix4;
struct qSImDrawParams;

struct qSTriangle;
class qISerializer;

class qCSphere
{
public:
    static constexpr u32 kTypeId = 0x001CBACE;

    qCVec3 m_v3Center;
    f32 m_fRadius = 0.0f;
    f32 m_fSquaredRadius = 0.0f; // kept equal to m_fRadius * m_fRadius so tests need no root

    constexpr qCSphere() = default;
    constexpr qCSphere(const qCVec3& center, f32 radius)
        : m_v3Center(center), m_fRadius(radius), m_fSquaredRadius(radius * radius)
    {
    }
    constexpr explicit qCSphere(const qCVec3& center) : m_v3Center(center) {}
    // Both taken as given: the caller keeps them consistent.
    constexpr qCSphere(const qCVec3& center, f32 radius, f32 squaredRadius)
        : m_v3Center(center), m_fRadius(radius), m_fSquaredRadius(squaredRadius)
    {
    }

    constexpr f32 GetRadius() const { return m_fRadius; }
    constexpr void SetRadius(f32 r)
    {
        m_fRadius = r;
        m_fSquaredRadius = r * r;
    }
    // r2 must not be negative.
    void SetSquaredRadius(f32 r2);

    // The sphere through the apex and the base rim of the cone (axis a unit vector).
    void SetFromCone(const qCVec3& apex, const qCVec3& axis, f32 halfAngle, f32 height);
    // The sphere with the segment as diameter.
    void SetFromSegment(const qCVec3& a, const qCVec3& b);
    // A point inside from the process-wide generator (three draws); also returned.
    qCVec3* GetRandomPoint(qCVec3* out) const;
    // Centre x, y, z, radius, squared radius as unlabelled floats; false at the first failure.
    bool Serialize(qISerializer& s);
    // 16 segments, 8 rings, under m (the parameters' transform applied first).
    void Draw(const qCMatrix4& m, qCImRenderer& renderer, const qSImDrawParams& params) const;
};

// A static table viewed as a count and its entries.
template <class T>
struct qSIcosahedronTable
{
    u32 m_uCount;
    const T* m_pEntries;
};

// The unit icosahedron: 12 vertices and 20 triangles wound counter-clockwise seen from outside.
const qSIcosahedronTable<qCVec3>& GetIcosahedronVertices();
const qSIcosahedronTable<qSTriangle>& GetIcosahedronTriangles();

// Edge midpoints made while one mesh is subdivided, so that the two triangles sharing an edge
// share its midpoint vertex.
class qCSphereMidpointCache
{
public:
    // Both orientations of an edge give the same key.
    static constexpr u32 kInvalidIndex = 0xFFFFFFFFu;

    static constexpr u64 MakeEdgeKey(u32 i, u32 j)
    {
        return i < j ? (u64(i) << 32) | j : (u64(j) << 32) | i;
    }

    // The index of the normalised midpoint of vertices i and j, appended on first use; an index
    // past the vertex count gives kInvalidIndex and appends nothing.
    u32 GetMidpoint(u32 i, u32 j, qCTVector<qCVec3>& vertices);

private:
    std::map<u64, u32> m_oMidpoints;
};

// Appends a unit icosphere subdivided `levels` times: 20 * 4^L triangles and 10 * 4^L + 2
// vertices. Indices are offset by the vertices already present and only the triangles appended
// here are subdivided, so non-empty vectors keep their contents intact.
void BuildIcosphere(u32 levels, qCTVector<qCVec3>& vertices,
                    qCTVector<qSTriangle>& triangles);
