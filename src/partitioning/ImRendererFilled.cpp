// The immediate renderer's composite primitives whose filled form is a triangle mesh.
#include "maths/Cone.h"
#include "maths/ImRenderer.h"
#include "partitioning/TriangleMesh.h"

#include <cmath>

namespace
{
// The box's twelve triangles over corners 0-3 (one face in order) and 4 + i opposite i.
constexpr u32 kBoxCornerTriangles[12][3] = {{0, 1, 2}, {2, 3, 0}, {0, 1, 5}, {5, 4, 0}, {2, 3, 7}, {7, 6, 2},
                                            {1, 2, 6}, {6, 5, 1}, {0, 3, 4}, {7, 4, 3}, {4, 5, 6}, {6, 7, 4}};

// Assigning a fresh qSVertex first gives the fields not set here their default values.
void SetVertex(qSVertex& v, const qCVec3& position, const qCColor& colour)
{
    v = qSVertex();
    v.m_v3Position = position;
    v.m_cColor = colour;
}
} // namespace

void qCImRenderer::DrawBoxCorners(const qCVec3* k, const qSImDrawParams& params)
{
    if (params.m_bWireframe)
    {
        // One unbroken line over all twelve edges: sixteen points make fifteen segments, of which
        // 4-5, 1-2 and 6-7 repeat edges drawn elsewhere in the line.
        static constexpr u32 kOrder[16] = {0, 1, 2, 3, 0, 4, 7, 6, 5, 4, 5, 1, 2, 6, 7, 3};
        qCVec3 points[16];
        for (u32 i = 0; i < 16; ++i)
            points[i] = k[kOrder[i]];
        DrawPolyline(qSImPointView{16, points}, false, params);
        return;
    }
    qSTriangleMesh mesh;
    qSVertex* vertices = mesh.SetVertexCount(8);
    for (u32 i = 0; i < 8; ++i)
        SetVertex(vertices[i], k[i], params.m_oColor);
    qSTriangle* triangles = mesh.SetTriangleCount(12);
    for (u32 i = 0; i < 12; ++i)
        for (u32 j = 0; j < 3; ++j)
            triangles[i].m_auIndex[j] = kBoxCornerTriangles[i][j];
    DrawTriangleMesh(mesh, params);
}

void qCImRenderer::DrawCone(const qCCone& cone, const qSImDrawParams& params, bool apexSpokes)
{
    const qCVec3& d = cone.m_v3At;
    const qCVec3 A = cone.m_v3Apex;
    const qCVec3 B = A + d * cone.m_fHeight;
    // The base radius follows from the half angle in radians: at 45 degrees and height 2, R is 2.
    const f32 R = std::tan(cone.m_fHalfAngle) * cone.m_fHeight;
    // The reference must not be parallel to the axis, or the cross product below would vanish; an
    // upright cone therefore takes x instead of y.
    const qCVec3 reference = qCVec3::IsParallel(d, qCVec3(0.0f, 1.0f, 0.0f)) ? qCVec3(1.0f, 0.0f, 0.0f)
                                                                             : qCVec3(0.0f, 1.0f, 0.0f);
    qCVec3 u = d.Cross(reference);
    if (!u.Normalize())
        return;
    u = u * R;
    // u already has length R, and w gets the same length only while the axis is a unit vector;
    // otherwise the base would become an ellipse.
    const qCVec3 w = d.Cross(u);
    if (params.m_bWireframe)
    {
        const qCVec3 Q = apexSpokes ? A : B;
        // With apexSpokes the line returns to A after each rim point, giving four spokes; without
        // it, the line crosses the base centre and adds two diameters.
        const qCVec3 points[9] = {A, B + u, Q, B - u, A, B + w, Q, B - w, A};
        DrawPolyline(qSImPointView{9, points}, false, params);
        DrawCircle(B, R, d, params);
        return;
    }
    // Sixteen wedges, each its own mesh: the base triangle and the side triangle.
    constexpr u32 kWedges = 16;
    for (u32 i = 0; i < kWedges; ++i)
    {
        // Wedge 4 starts at a quarter turn, where rim0 is B + w; wedge 15 ends at a full turn and
        // closes the cone.
        const f32 a0 = f32(i) * 6.2831855f / f32(kWedges);
        const f32 a1 = f32(i + 1) * 6.2831855f / f32(kWedges);
        const qCVec3 rim0 = B + u * std::cos(a0) + w * std::sin(a0);
        const qCVec3 rim1 = B + u * std::cos(a1) + w * std::sin(a1);
        qSTriangleMesh wedge;
        qSVertex* v = wedge.SetVertexCount(6);
        const qCVec3 positions[6] = {B, rim0, rim1, A, rim0, rim1};
        for (u32 j = 0; j < 6; ++j)
            SetVertex(v[j], positions[j], params.m_oColor);
        qSTriangle* t = wedge.SetTriangleCount(2);
        t[0] = qSTriangle{{0, 1, 2}};
        t[1] = qSTriangle{{3, 4, 5}};
        DrawTriangleMesh(wedge, params);
    }
}
