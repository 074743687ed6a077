// Solid shape builders of qSTriangleMesh (TriangleMesh.h). Add… builders append to the mesh,
// Set… builders empty it first (Clear). Counts that data can set are clamped into their ranges.
#include "partitioning/TriangleMesh.h"

#include "maths/Cone.h"
#include "maths/Scalar.h"
#include "maths/Sphere.h"

#include <cmath>

namespace
{
// Sizes the sine and cosine arrays that AddCylinder keeps on the stack (one entry more than this),
// so its clamp and those arrays must change together.
constexpr u32 kMaxCylinderSegments = 48;
// Sphere, tube and disc counts whose totals would wrap 32 bits are cut to these.
constexpr u32 kMaxSphereSegments = 4096;
// With both sphere limits applied the total is 2 · 4096 · 4096 = 33,554,432 triangles, far inside
// 32 bits.
constexpr u32 kMaxSphereRings = 4096;
constexpr u32 kMaxTubeSegments = 1u << 20;
constexpr u32 kMaxDiscSegments = 1u << 20;

const qCColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The icosahedron's own vertex constants (unit length).
constexpr f32 kIcoA = 0.525731f;
constexpr f32 kIcoB = 0.850651f;
// The order of the twelve corners is fixed: the index table that AddIcosahedron copies refers to
// them by position.
const qCVec3 kIcosahedron[12] = {{-kIcoA, kIcoB, 0.0f}, {kIcoA, kIcoB, 0.0f},   {-kIcoA, -kIcoB, 0.0f}, {kIcoA, -kIcoB, 0.0f},
                                 {0.0f, -kIcoA, kIcoB}, {0.0f, kIcoA, kIcoB},   {0.0f, -kIcoA, -kIcoB}, {0.0f, kIcoA, -kIcoB},
                                 {kIcoB, 0.0f, -kIcoA}, {kIcoB, 0.0f, kIcoA},   {-kIcoB, 0.0f, -kIcoA}, {-kIcoB, 0.0f, kIcoA}};

qSTriangle Tri(u32 a, u32 b, u32 c)
{
    return qSTriangle{{a, b, c}};
}

// The side band shared by the cylinder and the tube: 2·n triangles from base.
void WriteBand(qSTriangle* t, u32 base, u32 n)
{
    // The vertices come in pairs, one pair per column, and step k joins pair k to pair k + 1.
    // Nothing wraps round, so the caller must supply n + 1 pairs, the last repeating the first.
    // With n = 3 and base 0 the last step writes (4, 5, 6) and (6, 5, 7), which needs eight
    // vertices.
    for (u32 k = 0; k < n; ++k)
    {
        const u32 b = base + 2 * k;
        *t++ = Tri(b, b + 1, b + 2);
        *t++ = Tri(b + 2, b + 1, b + 3);
    }
}
} // namespace

// Appends 16 vertices and 12 triangles. The four side faces share vertices 0 to 7; the two faces
// at y0 and y1 use copies 8 to 15, because the same corners need other texture coordinates there.
void qSTriangleMesh::AddBox(const qCVec3& minimum, const qCVec3& maximum, const qCColor& colour)
{
    // Taken before anything is appended: the table below counts from 0, and this shifts it past
    // the vertices already in the mesh.
    const u32 base = GetNbVertices();
    const f32 x0 = minimum.m_fX, y0 = minimum.m_fY, z0 = minimum.m_fZ;
    const f32 x1 = maximum.m_fX, y1 = maximum.m_fY, z1 = maximum.m_fZ;
    const f32 dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    static const u32 kTris[12][3] = {{8, 11, 10}, {8, 10, 9}, {12, 13, 14}, {12, 14, 15}, {0, 1, 5}, {0, 5, 4},
                                     {3, 0, 4},   {3, 4, 7},  {2, 3, 7},    {2, 7, 6},    {1, 2, 6}, {1, 6, 5}};
    qSTriangle* t = AddTriangles(12);
    for (u32 i = 0; i < 12; ++i)
        t[i] = Tri(base + kTris[i][0], base + kTris[i][1], base + kTris[i][2]);
    const qCVec3 positions[16] = {{x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, {x0, y1, z0}, {x0, y1, z1},
                                  {x1, y1, z1}, {x1, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0},
                                  {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}};
    // Texture coordinates are in box units, not 0 to 1. On the sides u is the x offset plus the z
    // offset and v is the y offset, so the corner (x1, y1, z1) gets (dx + dz, dy). The copies use
    // (z offset, x offset).
    const qCVec2 uvs[16] = {{0, 0},  {dz, 0}, {dx + dz, 0},  {dx, 0},  {0, dy}, {dz, dy}, {dx + dz, dy}, {dx, dy},
                            {0, 0},  {dz, 0}, {dz, dx},      {0, dx},  {0, 0},  {dz, 0},  {dz, dx},      {0, dx}};
    qSVertex* v = AddVertices(16);
    for (u32 i = 0; i < 16; ++i)
    {
        v[i].m_v3Position = positions[i];
        v[i].m_v2TexCoord = uvs[i];
        v[i].m_cColor = colour;
    }
}

// Builds the box untransformed and then moves its corners, so the texture coordinates keep the
// sizes from before the matrix. The count of 16 in the loop must match what AddBox appends.
void qSTriangleMesh::AddTransformedBox(const qCMatrix4& m, const qCVec3& minimum, const qCVec3& maximum, const qCColor& colour)
{
    const u32 base = GetNbVertices();
    AddBox(minimum, maximum, colour);
    for (u32 i = base; i < base + 16; ++i)
        m_vVertices[i].m_v3Position = m.TransformPoint(m_vVertices[i].m_v3Position);
}

void qSTriangleMesh::AddUnitBox()
{
    AddBox(qCVec3(-0.5f, -0.5f, -0.5f), qCVec3(0.5f, 0.5f, 0.5f), kWhite);
}

void qSTriangleMesh::SetUnitBox()
{
    Clear();
    AddUnitBox();
}

void qSTriangleMesh::SetBox(const qCVec3& minimum, const qCVec3& maximum)
{
    Clear();
    AddBox(minimum, maximum, kWhite);
}

// Builds a sphere from two poles and n rings of s vertices. Row 1 of the matrix is the polar axis,
// rows 0 and 2 span the rings and row 3 is the centre, so any scale in the matrix also shapes the
// result.
void qSTriangleMesh::AddTransformedSphere(const qCMatrix4& m, f32 radius, u32 segments, u32 rings, const qCColor& colour)
{
    // The smallest shape has three segments and one ring: five vertices and six triangles.
    u32 s = segments < 4 ? 3 : segments;
    u32 n = rings < 2 ? 1 : rings;
    // The limits apply when the total is too large, not to each count by itself. 10000 segments
    // with 10 rings stay as they are, while 70000 by 70000 would need 9.8 billion triangles, so
    // both drop to 4096.
    if (u64(s) * n * 2 > 0xFFFFFFFFull)
    {
        s = s > kMaxSphereSegments ? kMaxSphereSegments : s;
        n = n > kMaxSphereRings ? kMaxSphereRings : n;
    }
    const u32 base = GetNbVertices();
    const qCVec3 row0 = m.GetRow(0), row1 = m.GetRow(1), row2 = m.GetRow(2), row3 = m.GetRow(3);
    // Rings count from 1 because the poles take base and base + 1. The modulo joins the last
    // segment to the first, so no seam vertices are stored.
    auto ring = [&](u32 i, u32 j) { return base + 2 + (i - 1) * s + (j % s); };

    // The bands between rings take 2 · s · (n - 1) triangles and the two pole caps 2 · s, which
    // together fill exactly this block.
    qSTriangle* t = AddTriangles(2 * s * n);
    for (u32 i = 1; i < n; ++i)
        for (u32 j = 0; j < s; ++j)
        {
            *t++ = Tri(ring(i, j), ring(i, j + 1), ring(i + 1, j + 1));
            *t++ = Tri(ring(i, j), ring(i + 1, j + 1), ring(i + 1, j));
        }
    for (u32 j = 0; j < s; ++j)
    {
        *t++ = Tri(base, ring(1, j + 1), ring(1, j));
        *t++ = Tri(base + 1, ring(n, j), ring(n, j + 1));
    }

    qSVertex* v = AddVertices(s * n + 2);
    v[0].m_v3Position = row3 + row1 * radius;
    v[1].m_v3Position = row3 - row1 * radius;
    for (u32 i = 1; i <= n; ++i)
    {
        // Dividing by n + 1 keeps the rings off the poles. A single ring lies on the equator at 90
        // degrees, and 12 rings are about 13.8 degrees apart.
        const f32 phi = f32(i) * kPi / f32(n + 1);
        const f32 h = radius * std::cos(phi);
        // The absolute value keeps the ring radius positive when the sphere's radius is negative.
        const f32 rho = std::fabs(radius * std::sin(phi));
        for (u32 j = 0; j < s; ++j)
        {
            const f32 theta = f32(j) * (kTwoPi / f32(s));
            v[2 + (i - 1) * s + j].m_v3Position =
                row3 + row1 * h + row0 * (rho * std::cos(theta)) + row2 * (rho * std::sin(theta));
        }
    }
    for (u32 i = 0; i < s * n + 2; ++i)
        v[i].m_cColor = colour;
}

void qSTriangleMesh::AddSphere(f32 radius, u32 segments, u32 rings)
{
    AddTransformedSphere(qCMatrix4(), radius, segments, rings, kWhite);
}

// 16 segments and 12 rings give 194 vertices and 384 triangles.
void qSTriangleMesh::SetSphere(f32 radius)
{
    Clear();
    AddSphere(radius, 16, 12);
}

void qSTriangleMesh::AddIcosahedron(f32 radius)
{
    const u32 base = GetNbVertices();
    const qSIcosahedronTable<qSTriangle>& table = GetIcosahedronTriangles();
    qSTriangle* t = AddTriangles(table.m_uCount);
    for (u32 i = 0; i < table.m_uCount; ++i)
        for (u32 c = 0; c < 3; ++c)
            t[i].m_auIndex[c] = table.m_pEntries[i].m_auIndex[c] + base;
    qSVertex* v = AddVertices(12);
    for (u32 i = 0; i < 12; ++i)
    {
        v[i].m_v3Position = kIcosahedron[i] * radius;
        v[i].m_cColor = kWhite;
    }
}

void qSTriangleMesh::SetIcosahedron(f32 radius)
{
    Clear();
    AddIcosahedron(radius);
}

void qSTriangleMesh::AddCylinder(const qCCylinder& cylinder, const qCMatrix4& m, const qCColor& colour, u32 segments)
{
    // At least one segment keeps the division by s defined, and the upper limit keeps the loops
    // inside the two arrays: 0 becomes 1 and 100 becomes 48.
    const u32 s = segments < 1 ? 1 : (segments > kMaxCylinderSegments ? kMaxCylinderSegments : segments);
    f32 sines[kMaxCylinderSegments + 1];
    f32 cosines[kMaxCylinderSegments + 1];
    for (u32 i = 0; i <= s; ++i)
    {
        const f32 theta = f32(i) * (kTwoPi / f32(s));
        sines[i] = std::sin(theta);
        cosines[i] = std::cos(theta);
    }
    const f32 r = cylinder.m_fRadius;
    const qCVec3 c = cylinder.m_v3Center;

    // Caps: the bottom one mirrors x so that it faces the other way.
    for (u32 cap = 0; cap < 2; ++cap)
    {
        // Top and bottom are heights relative to the cylinder's centre, not absolute ones.
        const f32 height = c.m_fY + (cap == 0 ? cylinder.m_fTop : cylinder.m_fBottom);
        const f32 mirror = cap == 0 ? 1.0f : -1.0f;
        // One centre vertex and s + 1 rim vertices: the last rim point repeats the first to close
        // the circle.
        qSVertex* v = AddFan(s + 2);
        v[0].m_v3Position = m.TransformPoint(qCVec3(c.m_fX, height, c.m_fZ));
        v[0].m_cColor = colour;
        for (u32 i = 0; i <= s; ++i)
        {
            const f32 lx = mirror * r * sines[i];
            const f32 lz = r * cosines[i];
            qSVertex& rim = v[1 + i];
            rim.m_v3Position = m.TransformPoint(qCVec3(c.m_fX + lx, height, c.m_fZ + lz));
            rim.m_v2TexCoord = qCVec2(lx, lz);
            rim.m_cColor = colour;
        }
    }

    // Side band.
    const u32 base = GetNbVertices();
    // The base is read after both caps because they have added vertices of their own. The first
    // and last columns share a position but not a texture coordinate, hence 2 · s + 2 vertices.
    WriteBand(AddTriangles(2 * s), base, s);
    qSVertex* v = AddVertices(2 * s + 2);
    for (u32 i = 0; i <= s; ++i)
    {
        // The length of arc walked so far, so the texture is not stretched with the radius: for r
        // = 2 it runs from 0 to about 12.57.
        const f32 along = f32(i) * (kTwoPi / f32(s)) * r;
        const f32 x = c.m_fX + r * sines[i];
        const f32 z = c.m_fZ + r * cosines[i];
        v[2 * i].m_v3Position = m.TransformPoint(qCVec3(x, c.m_fY + cylinder.m_fTop, z));
        v[2 * i].m_v2TexCoord = qCVec2(cylinder.m_fTop, along);
        v[2 * i].m_cColor = colour;
        v[2 * i + 1].m_v3Position = m.TransformPoint(qCVec3(x, c.m_fY + cylinder.m_fBottom, z));
        v[2 * i + 1].m_v2TexCoord = qCVec2(cylinder.m_fBottom, along);
        v[2 * i + 1].m_cColor = colour;
    }
}

void qSTriangleMesh::AddTube(f32 radius, f32 halfHeight, u32 count, const qCColor& colour)
{
    // The band needs 2 · count + 2 vertices. A count of 2147483647 would need 4294967296, one more
    // than 32 bits hold, and becomes 1048576 instead.
    const u32 n = count < 4 ? 3 : (2 * u64(count) + 2 > 0xFFFFFFFFull ? kMaxTubeSegments : count);
    const u32 base = GetNbVertices();
    WriteBand(AddTriangles(2 * n), base, n);
    qSVertex* v = AddVertices(2 * n + 2);
    for (u32 i = 0; i <= n; ++i)
    {
        const f32 theta = f32(i) * (kTwoPi / f32(n));
        const f32 sn = std::sin(theta);
        const f32 cs = std::cos(theta);
        // The lower vertex comes first here, whereas AddCylinder puts the upper one first.
        // WriteBand therefore winds the two bands in opposite directions.
        v[2 * i].m_v3Position = qCVec3(radius * sn, -halfHeight, radius * cs);
        v[2 * i + 1].m_v3Position = qCVec3(radius * sn, halfHeight, radius * cs);
        for (u32 k = 0; k < 2; ++k)
        {
            v[2 * i + k].m_v3Normal = qCVec3(sn, 0.0f, cs);
            v[2 * i + k].m_cColor = colour;
        }
    }
}

void qSTriangleMesh::AddCone(f32 radius, f32 height)
{
    const u32 base = GetNbVertices();
    // 16 side triangles around the tip and 14 closing the base make 30. The sixteenth side
    // triangle is written apart because it leads from the last rim vertex back to the first.
    qSTriangle* t = AddTriangles(30);
    for (u32 j = 0; j < 15; ++j)
        *t++ = Tri(base, base + j + 1, base + j + 2);
    *t++ = Tri(base, base + 16, base + 1);
    // The base is a fan from the first rim vertex, so it needs no centre vertex. Its indices run
    // backwards to face away from the tip.
    for (u32 k = 0; k < 14; ++k)
        *t++ = Tri(base + 1, base + k + 3, base + k + 2);
    qSVertex* v = AddVertices(17);
    // The tip's position is not written: it stays at the origin, where AddVertices' zeros put it,
    // and the cone widens towards z = height.
    v[0].m_v3Normal = qCVec3(0.0f, 0.0f, -1.0f);
    v[0].m_cColor = kWhite;
    for (u32 i = 0; i < 16; ++i)
    {
        const f32 theta = f32(i) * kPi / 8.0f;
        const f32 sn = std::sin(theta);
        const f32 cs = std::cos(theta);
        v[1 + i].m_v3Position = qCVec3(radius * sn, radius * cs, height);
        v[1 + i].m_v3Normal = qCVec3(sn, 0.0f, cs);
        v[1 + i].m_cColor = kWhite;
    }
}

// The axes carry the radius in their lengths, and axes of unequal length give an ellipse. Their
// order decides the direction of the normal. A count of 0 adds the centre vertex and no triangles.
void qSTriangleMesh::AddDisc(const qCVec3& centre, const qCVec3& axisA, const qCVec3& axisB, u32 count)
{
    const u32 n = u64(count) + 1 > 0xFFFFFFFFull ? kMaxDiscSegments : count;
    const u32 base = GetNbVertices();
    qCVec3 normal = axisA.Cross(axisB);
    normal.Normalize();
    qSTriangle* t = AddTriangles(n);
    // The modulo closes the fan: with n = 4 the last triangle is (base, base + 4, base + 1).
    for (u32 i = 0; i < n; ++i)
        t[i] = Tri(base, base + i + 1, base + ((i + 1) % n) + 1);
    qSVertex* v = AddVertices(n + 1);
    v[0].m_v3Position = centre;
    v[0].m_v3Normal = normal;
    for (u32 k = 1; k <= n; ++k)
    {
        const f32 theta = f32(k - 1) * (kTwoPi / f32(n));
        v[k].m_v3Position = centre + axisA * std::cos(theta) + axisB * std::sin(theta);
        v[k].m_v3Normal = normal;
    }
}

void qSTriangleMesh::AddDiscFacing(const qCVec3& centre, const qCVec3& normal, u32 count)
{
    qCVec3 a = normal.Cross(qCVec3(1.0f, 1.0f, 1.0f));
    // A normal parallel to (1, 1, 1) gives a zero cross product, so a second direction is tried:
    // (1, 1, 1) then yields (-1, 0, 1). Written as a negated comparison, the test also catches
    // NaN.
    if (!(a.GetSquaredNorm() > 0.000003f))
        a = normal.Cross(qCVec3(0.0f, 1.0f, 0.0f));
    // A unit normal gives two axes of equal length and so a circle. The lengths are used as they
    // come: (0, 1, 0) gives (1, 0, -1) and (1, 0, 1), a radius of about 1.414.
    const qCVec3 b = a.Cross(normal);
    AddDisc(centre, a, b, count);
}
