/*
 * Fits spheres to cones and segments, picks random points inside them, and builds unit icospheres
 * by repeated subdivision. The builder copies a constant icosahedron into the caller's vectors,
 * then splits each triangle in four, asking the midpoint cache for edge vertices so that
 * neighbours share them. The setters write radius and squared radius together, since other code
 * may read either one.
 */
#include "maths/Sphere.h"

#include "maths/ImRenderer.h"
#include "maths/Random.h"
#include "maths/Scalar.h"
#include "maths/SmallTypes.h"
#include "kernel/serialize/Serializer.h"

#include <bit>
#include <cmath>

void qCSphere::SetSquaredRadius(f32 r2)
{
    // The given value is stored as it is, not squared back from the root, so it picks up no
    // rounding.
    m_fSquaredRadius = r2;
    m_fRadius = std::sqrt(r2);
}

namespace
{
// The squares of the two add up to 1 (0.2764 + 0.7236), which puts every vertex below on the unit
// sphere.
constexpr f32 kA = std::bit_cast<f32>(0x3F069650u); // 0.5257311
constexpr f32 kB = std::bit_cast<f32>(0x3F59C440u); // 0.8506508

const qCVec3 kIcosahedronVertices[12] = {
    {-kA, kB, 0.0f}, {kA, kB, 0.0f},   {-kA, -kB, 0.0f}, {kA, -kB, 0.0f}, {0.0f, -kA, kB}, {0.0f, kA, kB},
    {0.0f, -kA, -kB}, {0.0f, kA, -kB}, {kB, 0.0f, -kA},  {kB, 0.0f, kA},  {-kB, 0.0f, -kA}, {-kB, 0.0f, kA},
};

const qSTriangle kIcosahedronTriangles[20] = {
    {{0, 11, 5}}, {{0, 5, 1}},  {{0, 1, 7}},   {{0, 7, 10}}, {{0, 10, 11}}, {{1, 5, 9}}, {{5, 11, 4}},
    {{11, 10, 2}}, {{10, 7, 6}}, {{7, 1, 8}},   {{3, 9, 4}},  {{3, 4, 2}},   {{3, 2, 6}}, {{3, 6, 8}},
    {{3, 8, 9}},  {{4, 9, 5}},  {{2, 4, 11}},  {{6, 2, 10}}, {{8, 6, 7}},   {{9, 8, 1}},
};

const qSIcosahedronTable<qCVec3> kVertexTable = {12, kIcosahedronVertices};
const qSIcosahedronTable<qSTriangle> kTriangleTable = {20, kIcosahedronTriangles};
} // namespace

const qSIcosahedronTable<qCVec3>& GetIcosahedronVertices()
{
    return kVertexTable;
}

const qSIcosahedronTable<qSTriangle>& GetIcosahedronTriangles()
{
    return kTriangleTable;
}

u32 qCSphereMidpointCache::GetMidpoint(u32 i, u32 j, qCTVector<qCVec3>& vertices)
{
    // The count before the append is also the index the new vertex will get. Cached indices refer
    // to this one vector, so a cache must stay with the vertices it was filled from.
    const u32 count = vertices.GetCount();
    if (i >= count || j >= count)
        return kInvalidIndex;
    const u64 key = MakeEdgeKey(i, j);
    const auto found = m_oMidpoints.find(key);
    if (found != m_oMidpoints.end())
        return found->second;
    // Copied out first: the append may move the storage the operands live in.
    const qCVec3 sum = vertices[i] + vertices[j];
    // Dividing by the length pushes the midpoint out from the chord onto the unit sphere around
    // the origin.
    vertices.Append(sum / sum.GetNorm());
    m_oMidpoints.emplace(key, count);
    return count;
}

void BuildIcosphere(u32 levels, qCTVector<qCVec3>& vertices, qCTVector<qSTriangle>& triangles)
{
    const u32 base = vertices.GetCount();
    const u32 first = triangles.GetCount();

    // Room for the final triangle count, and a vertex hint of 12 plus half the triangles of every
    // level below the last; skipped when the sizes do not fit the counts.
    u64 triangleCount = 20;
    u64 vertexCount = 12;
    // Two levels give 20 * 16 = 320 triangles. The loop stops once the count passes 32 bits, so
    // the 64-bit values cannot overflow; from 14 levels on the triangle reservation is skipped.
    for (u32 level = 0; level < levels && triangleCount <= 0xFFFFFFFFu; ++level)
    {
        vertexCount += triangleCount / 2;
        triangleCount *= 4;
    }
    if (triangleCount + first <= 0xFFFFFFFFu)
        triangles.Reserve(u32(first + triangleCount));
    if (vertexCount + base <= 0xFFFFFFFFu)
        vertices.Reserve(u32(base + vertexCount));

    for (const qCVec3& v : kIcosahedronVertices)
        vertices.Append(v);
    for (const qSTriangle& t : kIcosahedronTriangles)
        triangles.Append({{t.m_auIndex[0] + base, t.m_auIndex[1] + base, t.m_auIndex[2] + base}});

    qCSphereMidpointCache cache;
    for (u32 level = 0; level < levels; ++level)
    {
        // Fixed before the appends below, so triangles made in this level wait for the next one.
        const u32 end = triangles.GetCount();
        for (u32 n = first; n < end; ++n)
        {
            // Indices are copied out because the appends may move the triangle storage.
            const u32 p = triangles[n].m_auIndex[0];
            const u32 q = triangles[n].m_auIndex[1];
            const u32 r = triangles[n].m_auIndex[2];
            const u32 pq = cache.GetMidpoint(p, q, vertices);
            const u32 qr = cache.GetMidpoint(q, r, vertices);
            const u32 pr = cache.GetMidpoint(p, r, vertices);
            // Three corner triangles are appended and the middle one replaces its parent, all in
            // the parent's winding.
            triangles.Append({{p, pq, pr}});
            triangles.Append({{q, qr, pq}});
            triangles.Append({{r, pr, qr}});
            triangles[n] = {{pq, qr, pr}};
        }
    }
}

void qCSphere::SetFromCone(const qCVec3& apex, const qCVec3& axis, f32 halfAngle, f32 height)
{
    const f32 t = std::tan(halfAngle);
    // The centre lies k along the axis, equally far from apex and rim: k^2 = (h - k)^2 + (h t)^2
    // gives k = h (1 + t^2) / 2. For 45 degrees and height 2, k is 2, the centre of the base.
    const f32 k = (t * t + 1.0f) * (height * 0.5f);
    m_v3Center = apex + axis * k;
    m_fRadius = k;
    m_fSquaredRadius = k * k;
}

void qCSphere::SetFromSegment(const qCVec3& a, const qCVec3& b)
{
    m_v3Center = (a + b) / 2.0f;
    m_fSquaredRadius = ((b - a) / 2.0f).GetSquaredNorm();
    m_fRadius = std::sqrt(m_fSquaredRadius);
}

qCVec3* qCSphere::GetRandomPoint(qCVec3* out) const
{
    const f32 u1 = qRandFraction1000(), u2 = qRandFraction1000(), u3 = qRandFraction1000();
    // Volume grows with the cube of the radius, so the cube root spreads points evenly over depth:
    // a draw of 0.125 lands at half the radius.
    const f32 d = m_fRadius * std::pow(u1, 0.33333334f);
    f32 latitude = u2 * kPi - kHalfPi;
    latitude = latitude < -kHalfPi ? -kHalfPi : (latitude > kHalfPi ? kHalfPi : latitude);
    f32 longitude = u3 * kTwoPi;
    // Brings the angle below pi without changing its sine or cosine: a draw of 0.75 gives 1.5 pi,
    // then -0.5 pi.
    while (longitude >= kPi)
        longitude -= kTwoPi;
    const f32 c = std::cos(latitude);
    *out = m_v3Center + qCVec3(std::sin(longitude) * c * d, std::sin(latitude) * d, std::cos(longitude) * c * d);
    return out;
}

bool qCSphere::Serialize(qISerializer& s)
{
    // Both radii are passed through separately; neither is recomputed from the other.
    return s.SerializeFloat(m_v3Center.m_fX, nullptr) && s.SerializeFloat(m_v3Center.m_fY, nullptr) &&
           s.SerializeFloat(m_v3Center.m_fZ, nullptr) && s.SerializeFloat(m_fRadius, nullptr) &&
           s.SerializeFloat(m_fSquaredRadius, nullptr);
}

void qCSphere::Draw(const qCMatrix4& m, qCImRenderer& renderer, const qSImDrawParams& params) const
{
    qSImDrawParams placed;
    TransformShape(placed, params, m);
    renderer.DrawSphere(qSImSphere(m_v3Center, m_fRadius, m_fSquaredRadius, 16, 8, 0), placed);
}
