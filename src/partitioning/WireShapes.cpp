// The line list's wire builders: circles, outlines, polylines, capsules, cylinders, spheres, boxes
// and mesh wireframes as segments (vertex pairs) appended to the list.
#include "maths/ImRenderer.h"
#include "maths/Scalar.h"

#include "partitioning/TriangleMesh.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The builders' point table: no shape takes more segments around than this.
constexpr u32 kMaxPoints = kImMaxSegments;

// The builders below use rows 0 to 2 as the directions of the local axes, scale included, and row
// 3 as the translation.
qCVec3 Row(const qCMatrix4& m, u32 r)
{
    return qCVec3(m.m_af[r][0], m.m_af[r][1], m.m_af[r][2]);
}

u32 Clamp(u32 n, u32 lo, u32 hi)
{
    return n < lo ? lo : (n > hi ? hi : n);
}

// Appends n zeroed vertices; the first of them.
qSVertex* AppendZeroed(qSImLineList& list, u32 n)
{
    // The result points into the list's own storage, so it must be written before anything else is
    // appended, which may move the vertices. For n of 0 the result is null.
    qCTVector<qSVertex>& v = list.m_vVertices;
    qSVertex* first = v.InsertRangeAt(v.GetCount(), n);
    if (n)
        std::memset(static_cast<void*>(first), 0, sizeof(qSVertex) * n);
    return n ? first : nullptr;
}

// Writes segments one after the other into appended vertices.
class CSegmentWriter
{
public:
    // Room for all the segments is appended at once, and each call then fills the next two
    // vertices. The count given here must equal the number of calls: too few leave zeroed segments
    // in the list, and one too many writes past the end.
    CSegmentWriter(qSImLineList& list, u32 segments, const qCColor& colour)
        : m_pOut(AppendZeroed(list, 2 * segments)), m_oColour(colour)
    {
    }
    void operator()(const qCVec3& a, const qCVec3& b)
    {
        Put(a);
        Put(b);
    }
    void Put(const qCVec3& p)
    {
        // Just the position and the colour are set; the normal and texture coordinate keep the
        // zeros from AppendZeroed.
        m_pOut->m_v3Position = p;
        m_pOut->m_cColor = m_oColour;
        ++m_pOut;
    }

private:
    qSVertex* m_pOut;
    qCColor m_oColour;
};

qCVec3 Normalised(const qCVec3& v)
{
    qCVec3 n = v;
    n.Normalize();
    return n;
}
} // namespace

void qSImLineList::AddCircle(const qCVec3& centre, f32 radius, const qCVec3& axisA, const qCVec3& axisB,
                             const qCColor& colour, u32 n)
{
    // Angle 0 lies along axisB and a quarter turn along axisA, so n of 4 visits b, a, -b and -a.
    // With n of 0 the step is not finite, but no point is computed and nothing is appended.
    const qCVec3 a = Normalised(axisA) * radius;
    const qCVec3 b = Normalised(axisB) * radius;
    const f32 step = kTwoPi / f32(n);
    auto at = [&](f32 theta) { return centre + b * std::cos(theta) + a * std::sin(theta); };
    CSegmentWriter write(*this, n, colour);
    for (u32 i = 0; i < n; ++i)
        write(at(f32(i) * step), at(f32(i + 1) * step));
}

void qSImLineList::AddQuadOutline(const qSImQuad& quad, const qSImDrawParams& params)
{
    // The first corner is repeated as a fifth point, which turns the open polyline into a closed
    // outline of four segments.
    const qCVec3 points[5] = {quad.m_aVertices[0].m_v3Position, quad.m_aVertices[1].m_v3Position,
                              quad.m_aVertices[2].m_v3Position, quad.m_aVertices[3].m_v3Position,
                              quad.m_aVertices[0].m_v3Position};
    AddPolyline(qSImPointView{5, points}, params.m_oColor);
}

void qSImLineList::AddPolyline(const qSImPointView& points, const qCColor& colour)
{
    AddTransformedPolyline(qCMatrix4::Identity, points, colour);
}

void qSImLineList::AddTransformedPolyline(const qCMatrix4& m, const qSImPointView& points, const qCColor& colour)
{
    // A single point makes no segment, and a count of 0 would wrap around in m_uCount - 1 below
    // and ask for about four billion segments.
    if (points.m_uCount < 2 || !points.m_pPoints)
        return;
    CSegmentWriter write(*this, points.m_uCount - 1, colour);
    // Carrying the last point over transforms each point once, although inner points end one
    // segment and start the next.
    qCVec3 previous = m.TransformPoint(points.m_pPoints[0]);
    for (u32 i = 1; i < points.m_uCount; ++i)
    {
        const qCVec3 p = m.TransformPoint(points.m_pPoints[i]);
        write(previous, p);
        previous = p;
    }
}

void qSImLineList::AddWireCylinder(const qSImCylinder& cyl, const qSImDrawParams& params)
{
    const qCMatrix4& m = params.m_m4Transform;
    // The segment count is data: kept to the point table.
    const u32 s = cyl.m_uSegments < kMaxPoints ? cyl.m_uSegments : kMaxPoints;
    const u32 rings = cyl.m_uRings;
    const qCVec3 y = Row(m, 1);
    // One entry more than the segments, so that p[i + 1] exists for the last side; it repeats the
    // first point but for rounding.
    qCVec3 p[kMaxPoints + 1];
    for (u32 i = 0; i <= s; ++i)
    {
        const f32 theta = f32(i) * (kTwoPi / f32(s));
        p[i] = m.TransformPoint(qCVec3(cyl.m_v3Centre.m_fX + cyl.m_fRadius * std::sin(theta), cyl.m_v3Centre.m_fY,
                                       cyl.m_v3Centre.m_fZ + cyl.m_fRadius * std::cos(theta)));
    }
    // With 0 rings this division gives no usable height, but h is read just in the k loop below,
    // which needs at least 2 rings to run.
    const f32 h = (cyl.m_fTop - cyl.m_fBottom) / f32(rings);
    const qCVec3 row3 = Row(m, 3);
    const qCVec3 capTop = cyl.m_v3Centre + y * cyl.m_fTop + row3;
    const qCVec3 capBottom = cyl.m_v3Centre + y * cyl.m_fBottom + row3;
    // Per side: the top edge, the bottom edge and the upright, plus rings - 1 edges between, hence
    // rings + 2, with 0 rings counted as 1. Caps add two spokes. For 8 sides, 3 rings and caps
    // that is (3 + 2 + 2) * 8 = 56 segments. The writes in the loop below must keep to this sum.
    const u32 perSide = (rings > 0 ? rings : 1) + 2 + (cyl.m_bCapped ? 2 : 0);
    CSegmentWriter write(*this, perSide * s, params.m_oColor);
    for (u32 i = 0; i < s; ++i)
    {
        const qCVec3 t0 = p[i] + y * cyl.m_fTop, t1 = p[i + 1] + y * cyl.m_fTop;
        const qCVec3 b0 = p[i] + y * cyl.m_fBottom, b1 = p[i + 1] + y * cyl.m_fBottom;
        write(t0, t1);
        write(b0, b1);
        write(t0, b0);
        for (u32 k = 1; k < rings; ++k)
        {
            const f32 hk = cyl.m_fBottom + f32(k) * h;
            write(p[i] + y * hk, p[i + 1] + y * hk);
        }
        if (cyl.m_bCapped)
        {
            write(capTop, t0);
            write(capBottom, b0);
        }
    }
}

void qSImLineList::AddWireCapsule(const qSImRoundShape& cap, const qSImDrawParams& params)
{
    const qCMatrix4& m = params.m_m4Transform;
    const u32 s = Clamp(cap.m_uSegments, kImMinSegments, kImMaxSegments);
    const u32 rings = Clamp(cap.m_uRings, kImMinRings, kImMaxRings);
    // Steps in a quarter arc, from the rim to the pole. With s of 16, q is 4 and alpha 22.5
    // degrees: the arc stops at 0, 22.5, 45 and 67.5 degrees and then goes to the pole. When s is
    // no multiple of 4 the last piece is longer: s of 10 gives 0, 36, then 90.
    const u32 q = s / 4 > 0 ? s / 4 : 1;
    const f32 alpha = kTwoPi / f32(s);
    const qCVec3 x = Row(m, 0), y = Row(m, 1), z = Row(m, 2);
    const qCVec3 c = m.TransformPoint(cap.m_v3Centre);
    const f32 r = cap.m_fRadius;
    qCVec3 o[kMaxPoints + 1];
    // Offsets from the axis rather than points, so the rings and both end arcs can share them.
    // They are built from the matrix rows and so carry its scale.
    for (u32 i = 0; i <= s; ++i)
        o[i] = x * (r * std::sin(f32(i) * alpha)) + z * (r * std::cos(f32(i) * alpha));
    const f32 h = (cap.m_fTop - cap.m_fBottom) / f32(rings);
    const qCVec3 ct = c + y * cap.m_fTop, cb = c + y * cap.m_fBottom;
    // Per side: 3 edges, rings - 1 between them, 2 * (q - 1) arc pieces and 2 pole pieces, which
    // is rings + 2 * (q + 1). For s of 16 and 4 rings: 4 + 10 = 14 per side, 224 in all.
    CSegmentWriter write(*this, (rings + 2 * (q + 1)) * s, params.m_oColor);
    for (u32 i = 0; i < s; ++i)
    {
        const qCVec3 p0 = c + o[i], p1 = c + o[i + 1];
        const qCVec3 t0 = p0 + y * cap.m_fTop, b0 = p0 + y * cap.m_fBottom;
        write(t0, p1 + y * cap.m_fTop);
        write(b0, p1 + y * cap.m_fBottom);
        write(t0, b0);
        for (u32 k = 1; k < rings; ++k)
        {
            const f32 hk = cap.m_fBottom + f32(k) * h;
            write(p0 + y * hk, p1 + y * hk);
        }
        // The cosine shrinks the side's offset towards the axis while the sine lifts the point
        // along y; k of 0 is the rim itself.
        auto arcTop = [&](u32 k) { return ct + o[i] * std::cos(f32(k) * alpha) + y * (r * std::sin(f32(k) * alpha)); };
        auto arcBottom = [&](u32 k) { return cb + o[i] * std::cos(f32(k) * alpha) - y * (r * std::sin(f32(k) * alpha)); };
        for (u32 k = 0; k + 1 < q; ++k)
        {
            write(arcTop(k), arcTop(k + 1));
            write(arcBottom(k), arcBottom(k + 1));
        }
        // Ending on the exact pole makes the arcs of all sides meet, whatever s is.
        write(arcTop(q - 1), ct + y * r);
        write(arcBottom(q - 1), cb - y * r);
    }
}

void qSImLineList::AddWireSphere(const qSImSphere& sph, const qSImDrawParams& params)
{
    const qCMatrix4& m = params.m_m4Transform;
    const u32 s = Clamp(sph.m_uSegments, kImMinSegments, kImMaxSegments);
    const u32 r = Clamp(sph.m_uRings, 3, 32);
    const qCVec3 x = Row(m, 0), y = Row(m, 1), z = Row(m, 2);
    const qCVec3 c = m.TransformPoint(sph.m_v3Centre);
    const f32 radius = sph.m_fRadius;
    // i counts around the y axis; j climbs from the lower pole (j of 0, -90 degrees) to the upper
    // one (j of r, 90 degrees).
    auto at = [&](u32 i, u32 j)
    {
        const f32 phi = f32(i) * (kTwoPi / f32(s));
        const f32 beta = f32(j) * (kPi / f32(r)) - kHalfPi;
        return c + x * (radius * std::cos(beta) * std::cos(phi)) + y * (radius * std::sin(beta)) +
               z * (radius * std::cos(beta) * std::sin(phi));
    };
    // s * r pieces from pole to pole plus s * (r - 1) pieces around: for s of 8 and r of 4, 32 +
    // 24 = 56 = 8 * 7.
    CSegmentWriter write(*this, s * (2 * r - 1), params.m_oColor);
    for (u32 i = 0; i < s; ++i)
        for (u32 j = 0; j < r; ++j)
            write(at(i, j), at(i, j + 1));
    // The first and last j are left out, since the circle there has shrunk to the pole.
    for (u32 j = 1; j < r; ++j)
        for (u32 i = 0; i < s; ++i)
            write(at(i, j), at(i + 1, j));
}

void qSImLineList::AddWireBox(const qSImBoxDesc& box, const qSImDrawParams& params)
{
    const qCMatrix4& m = params.m_m4Transform;
    const qCVec3& lo = box.m_v3Min;
    const qCVec3& hi = box.m_v3Max;
    // A set bit takes the maximum: 0b101 is maximum x, minimum y, maximum z.
    auto local = [&](u32 bits)
    { return qCVec3((bits & 4) ? hi.m_fX : lo.m_fX, (bits & 2) ? hi.m_fY : lo.m_fY, (bits & 1) ? hi.m_fZ : lo.m_fZ); };
    if (!box.m_uFlag)
    {
        // Corner Cxyz as the bits x y z.
        static constexpr u8 kEdges[12][2] = {{0b000, 0b001}, {0b001, 0b101}, {0b101, 0b100}, {0b100, 0b000},
                                             {0b010, 0b011}, {0b011, 0b111}, {0b111, 0b110}, {0b110, 0b010},
                                             {0b000, 0b010}, {0b001, 0b011}, {0b101, 0b111}, {0b100, 0b110}};
        qCVec3 corners[8];
        for (u32 b = 0; b < 8; ++b)
            corners[b] = m.TransformPoint(local(b));
        // Four edges around the minimum y, four around the maximum y and four joining them.
        CSegmentWriter write(*this, 12, params.m_oColor);
        for (const auto& e : kEdges)
            write(corners[e[0]], corners[e[1]]);
        return;
    }
    static constexpr u8 kCornerOrder[8] = {0b000, 0b100, 0b101, 0b001, 0b010, 0b110, 0b111, 0b011};
    CSegmentWriter write(*this, 16, params.m_oColor);
    for (u8 bits : kCornerOrder)
    {
        // The 0.2 offsets are in local units and added before the transform, so a scale in the
        // matrix stretches them.
        const qCVec3 p = local(bits);
        // Towards the inside: up from a minimum coordinate, down from a maximum one.
        const f32 dx = (bits & 4) ? -0.2f : 0.2f, dy = (bits & 2) ? -0.2f : 0.2f, dz = (bits & 1) ? -0.2f : 0.2f;
        write(m.TransformPoint(p), m.TransformPoint(p + qCVec3(dx, 0, 0)));
        write(m.TransformPoint(p + qCVec3(0, dy, 0)), m.TransformPoint(p + qCVec3(0, 0, dz)));
    }
}

void qSImLineList::AddMeshWireframe(const qSTriangleMesh& mesh, const qSImDrawParams& params)
{
    const qCMatrix4& m = params.m_m4Transform;
    const qCColor& tint = params.m_oColor;
    // Working on a copy leaves the mesh as it is and transforms a vertex once, however many
    // triangles share it.
    std::vector<qSVertex> moved(mesh.m_vVertices.begin(), mesh.m_vVertices.end());
    for (qSVertex& v : moved)
    {
        v.m_v3Position = m.TransformPoint(v.m_v3Position);
        v.m_v3Normal = m.TransformDirection(v.m_v3Normal);
        v.m_cColor = qCColor(v.m_cColor.m_fR * tint.m_fR, v.m_cColor.m_fG * tint.m_fG, v.m_cColor.m_fB * tint.m_fB,
                             v.m_cColor.m_fA * tint.m_fA);
    }
    // Three edges of two vertices per triangle. An edge shared by two triangles is appended twice.
    // Without triangles this is null, and the loop does not run.
    qSVertex* out = AppendZeroed(*this, 6 * mesh.GetNbTriangles());
    for (const qSTriangle& t : mesh.m_vTriangles)
    {
        const u32 a = t.m_auIndex[0], b = t.m_auIndex[1], c = t.m_auIndex[2];
        for (u32 index : {a, b, b, c, c, a})
            *out++ = moved[index];
    }
}

qSVertex* qSImLineList::AddSegments(u32 n)
{
    // Zeroed vertices for the caller to fill, two per segment; null for n of 0.
    return AppendZeroed(*this, 2 * n);
}

qSVertex* qSImLineList::AddSegment(const qCVec3& a, const qCVec3& b, const qCColor& colour)
{
    qSVertex* first = AppendZeroed(*this, 2);
    first[0].m_v3Position = a;
    first[0].m_cColor = colour;
    first[1].m_v3Position = b;
    first[1].m_cColor = colour;
    return first;
}
