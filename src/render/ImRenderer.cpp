/*
 * Turns immediate-mode draw calls into batched line, triangle, point and mesh-instance data. A
 * typical draw method counts the primitive, tests its bounds against the cull planes, asks
 * GetBatch for a batch with the matching render state, and appends vertices that already hold
 * their final position and colour. Shared batches are reused between flushes, while the others
 * last until EndFlush deletes them. Text goes through one scratch mesh that is rebuilt for every
 * string and then copied into a batch. Icon pictures and their recoloured variants are cached by
 * path until the renderer is destroyed.
 */
#include "render/ImRenderer.h"

#include "maths/Cone.h"
#include "maths/PlaneList.h"
#include "meta/MetaClass.h"
#include "meta/MetaItem.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/TextLayout.h"
#include "render/Texture.h"
#include "resources/Resource.h"
#include "resources/ResourceDatabase.h"

#include <cmath>
#include <cstring>

void ResetImPrimitiveCounters()
{
    gImPrimitivesSubmitted = 0;
    gImPrimitivesCulled = 0;
}

namespace
{
const qCColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Compares bytes, not values, so a matrix holding -0.0 where Identity holds 0.0 counts as
// different. That costs DrawPolyline nothing but speed, because it then transforms the points the
// general way.
bool IsIdentity(const qCMatrix4& m)
{
    return std::memcmp(&m, &qCMatrix4::Identity, sizeof(qCMatrix4)) == 0;
}

// The match is exact because AddTriangleMesh reads pure white as "keep the mesh's own colours". A
// tint of 0.999 is a real tint and replaces them.
bool IsWhite(const qCColor& c)
{
    return c.m_fR == 1.0f && c.m_fG == 1.0f && c.m_fB == 1.0f && c.m_fA == 1.0f;
}

// Clears the whole vertex first, so normal and texture coordinates are zero unless the caller sets
// them. Callers must therefore write those fields after this call, not before it.
void PutVertex(qSVertex& v, const qCVec3& position, const qCColor& colour)
{
    std::memset(static_cast<void*>(&v), 0, sizeof(qSVertex));
    v.m_v3Position = position;
    v.m_cColor = colour;
}

// Returns the first of n new vertices at the end of v, or null when n is 0. The pointer addresses
// the vector's own storage, so use it up before anything else is added to v.
qSVertex* AppendVertices(qCTVector<qSVertex>& v, u32 n)
{
    return n ? v.InsertRangeAt(v.GetCount(), n) : nullptr;
}

// The box of a point list.
void PointsBox(const qSImPointView& points, qCVec3& min, qCVec3& max)
{
    // The first point seeds both corners, so the list must hold at least one point. Callers check
    // for an empty or null list before they get here.
    min = max = points.m_pPoints[0];
    for (u32 i = 1; i < points.m_uCount; ++i)
    {
        const qCVec3& p = points.m_pPoints[i];
        min = qCVec3(std::fmin(min.m_fX, p.m_fX), std::fmin(min.m_fY, p.m_fY), std::fmin(min.m_fZ, p.m_fZ));
        max = qCVec3(std::fmax(max.m_fX, p.m_fX), std::fmax(max.m_fY, p.m_fY), std::fmax(max.m_fZ, p.m_fZ));
    }
}

// Appends a fan over centre and the ring of points, every vertex with normal and colour.
void AddFan(qSTriangleMesh& mesh, const qCVec3& centre, const qCVec3* ring, u32 n, const qCVec3& normal,
            const qCColor& colour)
{
    // The vertex count is read before the append because it becomes the index of the fan's centre.
    // With base 10 and n = 4 the triangles are (10,11,12), (10,12,13) and (10,13,14).
    const u32 base = mesh.GetNbVertices();
    qSVertex* v = mesh.AddVertices(n + 1);
    PutVertex(v[0], centre, colour);
    v[0].m_v3Normal = normal;
    for (u32 i = 0; i < n; ++i)
    {
        PutVertex(v[i + 1], ring[i], colour);
        v[i + 1].m_v3Normal = normal;
    }
    // The fan is not closed from the last ring point back to the first. A caller that wants a full
    // disc repeats the first point at the end of the ring.
    if (n < 2)
        return;
    qSTriangle* t = mesh.AddTriangles(n - 1);
    for (u32 i = 0; i + 1 < n; ++i)
        t[i] = qSTriangle{{base, base + 1 + i, base + 2 + i}};
}
} // namespace

// Drops the geometry but leaves m_oState alone, so GetBatch can find the same batch again by its
// render state after a flush.
void qSImBatch::Empty()
{
    m_oLines.m_vVertices.SetCountGrow(0);
    m_oTriangles.m_vVertices.SetCountGrow(0);
    m_oTriangles.m_vTriangles.SetCountGrow(0);
    m_vPoints.SetCountGrow(0);
    m_vMeshInstances.SetCountGrow(0);
}

// The renderer owns the batches and icon records through these raw pointer lists, so pointers
// handed out by GetBatch or GetIconPictures must not outlive it.
qIRenderImRenderer::~qIRenderImRenderer()
{
    for (qSImBatch* batch : m_vpShared)
        delete batch;
    for (qSImBatch* batch : m_vpFrame)
        delete batch;
    for (qSImIconPictures* icon : m_vpIcons)
        delete icon;
}

// Finds or creates the batch a primitive is appended to. Draw methods call it after their cull
// test, so a culled primitive leaves no empty batch behind. Without m_bSharedBatch every call
// creates a new batch, so a method that appends several pieces must fetch it once and keep the
// pointer.
qSImBatch* qIRenderImRenderer::GetBatch(const qSImDrawParams& params)
{
    if (params.m_bSharedBatch)
        for (qSImBatch* batch : m_vpShared)
            if (batch->m_oState.HasSameRenderState(params))
                return batch;
    auto* batch = new qSImBatch();
    batch->m_oState = params;
    // Transform and colour are neutral here because the draw methods put both into the vertices.
    // Leaving the first caller's values in place would impose them on later primitives that share
    // the batch.
    batch->m_oState.m_m4Transform = qCMatrix4::Identity;
    batch->m_oState.m_oColor = kWhite;
    (params.m_bSharedBatch ? m_vpShared : m_vpFrame).Append(batch);
    return batch;
}

// Ends the life of the collected geometry. Shared batches are emptied and kept for reuse, while
// per-frame batches are deleted, so pointers to those must not be held past this call.
void qIRenderImRenderer::EndFlush()
{
    for (qSImBatch* batch : m_vpShared)
        batch->Empty();
    for (qSImBatch* batch : m_vpFrame)
        delete batch;
    // The list has to be cleared after the deletes, or the next flush and the destructor would
    // delete the same batches again.
    m_vpFrame.Clear();
}

// Takes a box in local space together with the matrix that places it. It returns false whenever
// culling is switched off, and a true result has already been added to the culled counter, so
// callers simply return.
bool qIRenderImRenderer::IsBoxCulled(const qCVec3& min, const qCVec3& max, const qCMatrix4& m)
{
    if (!m_bCulling || !IsTransformedBoxOutsidePlanes(m_oCullPlanes, min, max, m))
        return false;
    ++gImPrimitivesCulled;
    return true;
}

// For points that are used as given, without the transform of the draw parameters. It needs at
// least one point, because PointsBox reads the first one unconditionally.
bool qIRenderImRenderer::IsRawBoxCulled(const qSImPointView& points)
{
    qCVec3 min, max;
    PointsBox(points, min, max);
    return IsBoxCulled(min, max, qCMatrix4::Identity);
}

// Unlike IsBoxCulled this takes no matrix: the centre must already be transformed by the caller.
bool qIRenderImRenderer::IsSphereCulled(const qCVec3& centre, f32 r)
{
    if (!m_bCulling || !IsSphereOutsidePlanes(m_oCullPlanes, centre, r))
        return false;
    ++gImPrimitivesCulled;
    return true;
}

// Builds a camera-facing quad around pos and hands it to DrawQuad, which does the counting and
// culling. A size of 0 stands for 1.
void qIRenderImRenderer::DrawSprite(qCTexture* texture, const qCVec3& pos, f32 size, const qCColor& colour, bool world)
{
    if (size == 0.0f)
        size = 1.0f;
    // h is half the edge length. In world mode size 4 gives h = 2. Otherwise it grows with the
    // distance to the camera, which offsets perspective: size 1 at distance 50 gives h = 1, and at
    // distance 100 gives h = 2.
    const f32 h = world ? size * 0.5f : size * 0.02f * pos.GetDistance(m_v3CameraPosition);
    // Behind the camera.
    if ((pos - m_v3CameraPosition).Dot(m_v3CameraBack) > 0.0f)
        return;
    qCVec3 Y = m_v3CameraUp;
    qCVec3 R = m_v3CameraUp.Cross(m_v3CameraBack);
    // Normalize reports failure for an unusable axis, for example when up and back are parallel
    // and their cross product vanishes. No quad can be oriented then, so nothing is drawn.
    if (!Y.Normalize() || !R.Normalize())
        return;
    Y = Y * h;
    R = R * h;
    qSImDrawParams params(colour);
    params.m_pTexture = texture;
    params.m_bAlphaTest = true;
    params.m_bWireframe = 0;
    DrawQuad(qSImQuad(pos - R + Y, pos + R + Y, pos + R - Y, pos - R - Y), params);
}

void qIRenderImRenderer::DrawCylinder(const qSImCylinder& c, const qSImDrawParams& params)
{
    // Submissions are counted before the cull test, so a culled cylinder appears in both counters.
    ++gImPrimitivesSubmitted;
    // The radius widens the box in X and Z, while top and bottom are offsets from the centre along
    // Y. A centre at y = 5 with bottom -1 and top 2 gives a box from y = 4 to y = 7.
    const qCVec3 extent(c.m_fRadius, 0.0f, c.m_fRadius);
    if (IsBoxCulled(c.m_v3Centre - extent + qCVec3(0.0f, c.m_fBottom, 0.0f),
                    c.m_v3Centre + extent + qCVec3(0.0f, c.m_fTop, 0.0f), params.m_m4Transform))
        return;
    qSImBatch* batch = GetBatch(params);
    if (params.m_bWireframe)
        batch->m_oLines.AddWireCylinder(c, params);
    else
        batch->m_oTriangles.AddCylinder(qCCylinder(c.m_v3Centre, c.m_fRadius, c.m_fTop, c.m_fBottom),
                                        params.m_m4Transform, params.m_oColor, c.m_uSegments);
}

void qIRenderImRenderer::DrawTube(const qSImTube& t, const qSImDrawParams& params)
{
    ++gImPrimitivesSubmitted;
    // The two heights may come in either order. Heights of 3 and -1 give bottom -1 and top 3,
    // which keeps the cull box from being inside out.
    const f32 top = std::fmax(t.m_fHeight1, t.m_fHeight2), bottom = std::fmin(t.m_fHeight1, t.m_fHeight2);
    const qCVec3 extent(t.m_fRadius, 0.0f, t.m_fRadius);
    if (IsBoxCulled(t.m_v3Centre - extent + qCVec3(0.0f, bottom, 0.0f), t.m_v3Centre + extent + qCVec3(0.0f, top, 0.0f),
                    params.m_m4Transform))
        return;
    // A tube has a wireframe form only. A filled request has been counted by now but adds no
    // geometry.
    if (!params.m_bWireframe)
        return;
    // The cylinder's outline without its caps.
    GetBatch(params)->m_oLines.AddWireCylinder(
        qSImCylinder(t.m_v3Centre, t.m_fRadius, t.m_fHeight1, t.m_fHeight2, false, t.m_uSegments, t.m_uRings), params);
}

void qIRenderImRenderer::DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4& m,
                                       const qSImDrawParams& params)
{
    // m is folded into a copy of the parameters, so the caller's set stays unchanged and
    // DrawBoxRecord can cull and draw with a single matrix.
    qSImDrawParams combined;
    TransformShape(combined, params, m);
    DrawBoxRecord(qSImBox(min, max), combined);
}

void qIRenderImRenderer::DrawBoxRecord(const qSImBox& box, const qSImDrawParams& params)
{
    ++gImPrimitivesSubmitted;
    if (IsBoxCulled(box.m_v3Min, box.m_v3Max, params.m_m4Transform))
        return;
    qSImBatch* batch = GetBatch(params);
    if (params.m_bWireframe)
        batch->m_oLines.AddWireBox(box, params);
    else
        batch->m_oTriangles.AddTransformedBox(params.m_m4Transform, box.m_v3Min, box.m_v3Max, params.m_oColor);
}

void qIRenderImRenderer::DrawArc(const qSImArc& a, const qSImDrawParams& params)
{
    ++gImPrimitivesSubmitted;
    // Written as a negated comparison so that a NaN radius is rejected along with zero and
    // negative ones.
    if (!(a.m_fRadius > 0.0f))
        return;
    const qCMatrix4& T = params.m_m4Transform;
    if (IsSphereCulled(T.TransformPoint(a.m_v3Centre), a.m_fRadius))
        return;
    const u32 n = ClampImSegments(a.m_uSegments);
    // The loop below writes n + 1 points, because n segments have n + 1 ends. The array is large
    // enough only while ClampImSegments returns at most kImMaxSegments, and the division by n
    // needs at least 1.
    qCVec3 points[kImMaxSegments + 1];
    auto at = [&](f32 angle, f32 radius) {
        return T.TransformPoint(a.m_v3Centre + a.m_v3CosineAxis * (std::cos(angle) * radius) +
                                a.m_v3SineAxis * (std::sin(angle) * radius));
    };
    for (u32 i = 0; i <= n; ++i)
    {
        // Blends the angles so that s = 1 lands on the end angle itself. From 0 to 2 radians with
        // n = 4 the points lie at 0, 0.5, 1, 1.5 and 2.
        const f32 s = f32(i) / f32(n);
        points[i] = at((1.0f - s) * a.m_fStartAngle + s * a.m_fEndAngle, a.m_fRadius);
    }
    qSImBatch* batch = GetBatch(params);
    const qCVec3 centre = T.TransformPoint(a.m_v3Centre);
    if (!params.m_bWireframe)
    {
        // The n + 1 rim points give n triangles, which form a pie slice around the centre. The
        // normal is left at zero.
        AddFan(batch->m_oTriangles, centre, points, n + 1, qCVec3(), params.m_oColor);
        return;
    }
    qSImLineList& lines = batch->m_oLines;
    for (u32 i = 0; i < n; ++i)
        lines.AddSegment(points[i], points[i + 1], params.m_oColor);
    if (a.m_uClosed)
    {
        // The spokes run between the centre and a point at this distance along each end angle. A
        // factor of 1 reaches the rim, and 0.5 stops halfway.
        const f32 spoke = a.m_fRadius * a.m_fSpokeFactor;
        lines.AddSegment(at(a.m_fStartAngle, spoke), centre, params.m_oColor);
        lines.AddSegment(centre, at(a.m_fEndAngle, spoke), params.m_oColor);
    }
}

void qIRenderImRenderer::DrawSphere(const qSImSphere& s, const qSImDrawParams& params)
{
    ++gImPrimitivesSubmitted;
    const qCMatrix4& T = params.m_m4Transform;
    const qCVec3 centre = T.TransformPoint(s.m_v3Centre);
    if (IsSphereCulled(centre, s.m_fRadius))
        return;
    qSImBatch* batch = GetBatch(params);
    if (params.m_bWireframe)
    {
        batch->m_oLines.AddWireSphere(s, params);
        return;
    }
    // The filled sphere is given no centre of its own, so the matrix has to carry it: the
    // transform keeps its axes and its translation is replaced by the transformed centre.
    qCMatrix4 placed = T;
    placed.SetTranslation(centre);
    // Keeps the tessellation between 3 and 64 segments and between 3 and 32 rings. A request for 0
    // gives 3, the smallest number that still encloses a volume.
    const u32 segments = s.m_uSegments < 3 ? 3 : (s.m_uSegments > 64 ? 64 : s.m_uSegments);
    const u32 rings = s.m_uRings < 3 ? 3 : (s.m_uRings > 32 ? 32 : s.m_uRings);
    batch->m_oTriangles.AddTransformedSphere(placed, s.m_fRadius, segments, rings, params.m_oColor);
}

void qIRenderImRenderer::DrawSphereCircles(const qCVec3& c, f32 r, const qSImDrawParams& params)
{
    ++gImPrimitivesSubmitted;
    if (!(r > 0.0f))
        return;
    const qCMatrix4& T = params.m_m4Transform;
    // The cull test runs first, so a sphere outside the planes is counted as culled even when a
    // filled request would have drawn nothing.
    if (IsSphereCulled(T.TransformPoint(c), r) || !params.m_bWireframe)
        return;
    // Larger spheres get fewer segments.
    const u32 n = r < 10.0f ? 48 : 24;
    qSImLineList& lines = GetBatch(params)->m_oLines;
    // Point i of one of three circles around c: circle 0 lies in the YZ plane, 1 in XZ and 2 in
    // XY. At i = n the angle is a full turn, so the last segment meets the first, up to rounding.
    auto at = [&](u32 i, u32 circle) {
        const f32 angle = f32(i) * 6.2831855f / f32(n);
        const f32 s = r * std::sin(angle), k = r * std::cos(angle);
        const qCVec3 p = circle == 0 ? qCVec3(c.m_fX, c.m_fY + k, c.m_fZ + s)
                         : circle == 1 ? qCVec3(c.m_fX + k, c.m_fY, c.m_fZ + s)
                                       : qCVec3(c.m_fX + k, c.m_fY + s, c.m_fZ);
        return T.TransformPoint(p);
    };
    for (u32 i = 0; i < n; ++i)
        for (u32 circle = 0; circle < 3; ++circle)
            lines.AddSegment(at(i, circle), at(i + 1, circle), params.m_oColor);
}

void qIRenderImRenderer::DrawCircleAxes(const qCVec3& c, f32 r, const qCVec3& axis1, const qCVec3& axis2,
                                        const qSImDrawParams& params)
{
    ++gImPrimitivesSubmitted;
    if (!(r > 0.0f))
        return;
    const qCMatrix4& T = params.m_m4Transform;
    const qCVec3 centre = T.TransformPoint(c);
    if (IsSphereCulled(centre, r))
        return;
    // The segment count grows by one for every 10 units of radius, from 24 up to 48: radius 50
    // gives 29, and 240 or more gives 48. The limit is applied while the value is still a float,
    // because converting a huge float to u32 is undefined.
    const f32 steps = std::trunc(r * 0.1f) + 24.0f;
    const u32 n = steps < 48.0f ? u32(steps) : 48u;
    qCVec3 a1 = axis1, a2 = axis2;
    a1.Normalize();
    a2.Normalize();
    a1 = a1 * r;
    a2 = a2 * r;
    qCVec3 t1, t2;
    // The axes are directions, so they are rotated without the translation, which the transformed
    // centre already includes.
    T.RotateToWorld(t1, a1);
    T.RotateToWorld(t2, a2);
    qSImBatch* batch = GetBatch(params);
    if (params.m_bWireframe)
    {
        batch->m_oLines.AddCircle(centre, r, t1, t2, params.m_oColor, n);
        return;
    }
    // Room for 48 segments plus the repeated first point that closes the disc. Raising the segment
    // limit above means enlarging this array too.
    qCVec3 ring[49];
    for (u32 i = 0; i <= n; ++i)
    {
        const f32 angle = f32(i) * 6.2831855f / f32(n);
        ring[i] = centre + t1 * std::sin(angle) + t2 * std::cos(angle);
    }
    AddFan(batch->m_oTriangles, centre, ring, n + 1, axis2.Cross(axis1), params.m_oColor);
}

void qIRenderImRenderer::DrawQuad(const qSImQuad& quad, const qSImDrawParams& params)
{
    ++gImPrimitivesSubmitted;
    const qCMatrix4& T = params.m_m4Transform;
    qCVec3 positions[4];
    for (u32 i = 0; i < 4; ++i)
        positions[i] = quad.m_aVertices[i].m_v3Position;
    qCVec3 min, max;
    // The box is taken from the untransformed corners because IsBoxCulled applies T itself. The
    // corners are transformed in place only after that test, or T would count twice.
    PointsBox(qSImPointView{4, positions}, min, max);
    if (IsBoxCulled(min, max, T))
        return;
    for (qCVec3& p : positions)
        p = T.TransformPoint(p);
    qSImBatch* batch = GetBatch(params);
    if (params.m_bWireframe)
    {
        // Repeating the first corner closes the outline, so five points give four segments.
        const qCVec3 outline[5] = {positions[0], positions[1], positions[2], positions[3], positions[0]};
        batch->m_oLines.AddPolyline(qSImPointView{5, outline}, params.m_oColor);
        return;
    }
    qSTriangleMesh& mesh = batch->m_oTriangles;
    const u32 base = mesh.GetNbVertices();
    qSVertex* v = mesh.AddVertices(4);
    for (u32 i = 0; i < 4; ++i)
    {
        PutVertex(v[i], positions[i], params.m_oColor);
        v[i].m_v2TexCoord = qCVec2(quad.m_aVertices[i].m_fU, quad.m_aVertices[i].m_fV);
    }
    qSTriangle* t = mesh.AddTriangles(2);
    // Both triangles share the diagonal from corner 0 to corner 2, so the corners must be listed
    // in order around the edge. With base 8 they are (8,9,10) and (8,10,11).
    t[0] = qSTriangle{{base, base + 1, base + 2}};
    t[1] = qSTriangle{{base, base + 2, base + 3}};
}

void qIRenderImRenderer::DrawTriangle(const qCVec3& a, const qCVec3& b, const qCVec3& c, const qSImDrawParams& params)
{
    ++gImPrimitivesSubmitted;
    const qCMatrix4& T = params.m_m4Transform;
    const qCVec3 corners[3] = {a, b, c};
    qCVec3 min, max;
    PointsBox(qSImPointView{3, corners}, min, max);
    if (IsBoxCulled(min, max, T))
        return;
    const qCVec3 ta = T.TransformPoint(a), tb = T.TransformPoint(b), tc = T.TransformPoint(c);
    qSImBatch* batch = GetBatch(params);
    if (params.m_bWireframe)
    {
        batch->m_oLines.AddSegment(ta, tb, params.m_oColor);
        batch->m_oLines.AddSegment(tb, tc, params.m_oColor);
        batch->m_oLines.AddSegment(tc, ta, params.m_oColor);
        return;
    }
    qCVec3 normal;
    // The face normal comes from the untransformed edges and is then rotated. Its direction
    // depends on the corner order: swapping b and c flips it.
    T.RotateToWorld(normal, (b - a).Cross(c - a));
    normal.Normalize();
    qSTriangleMesh& mesh = batch->m_oTriangles;
    const u32 base = mesh.GetNbVertices();
    qSVertex* v = mesh.AddVertices(3);
    const qCVec3 placed[3] = {ta, tb, tc};
    for (u32 i = 0; i < 3; ++i)
    {
        PutVertex(v[i], placed[i], params.m_oColor);
        v[i].m_v3Normal = normal;
    }
    *mesh.AddTriangles(1) = qSTriangle{{base, base + 1, base + 2}};
}

void qIRenderImRenderer::DrawPolygon(const qSImPointView& points, const qSImDrawParams& params)
{
    // Handled before the counter is touched, because DrawPolyline counts the primitive itself.
    if (params.m_bWireframe)
    {
        DrawPolyline(points, true, params);
        return;
    }
    ++gImPrimitivesSubmitted;
    if (points.m_uCount < 3 || !points.m_pPoints)
        return;
    qCVec3 min, max;
    PointsBox(points, min, max);
    if (IsBoxCulled(min, max, params.m_m4Transform))
        return;
    // The first point serves as the fan's centre and the rest form the ring, so five points give
    // three triangles. The fill matches the outline for convex polygons; a concave one is right
    // only if its first point sees the whole interior.
    qCTVector<qCVec3> ring;
    for (u32 i = 1; i < points.m_uCount; ++i)
        ring.Append(params.m_m4Transform.TransformPoint(points.m_pPoints[i]));
    AddFan(GetBatch(params)->m_oTriangles, params.m_m4Transform.TransformPoint(points.m_pPoints[0]), ring.GetData(),
           ring.GetCount(), qCVec3(), params.m_oColor);
}

// Both ends are used as given: the transform in params is applied neither to the cull test nor to
// the vertices. Filled parameters draw nothing and are not counted.
void qIRenderImRenderer::DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams& params)
{
    if (!params.m_bWireframe)
        return;
    ++gImPrimitivesSubmitted;
    const qCVec3 ends[2] = {a, b};
    if (IsRawBoxCulled(qSImPointView{2, ends}))
        return;
    GetBatch(params)->m_oLines.AddSegment(a, b, params.m_oColor);
}

void qIRenderImRenderer::DrawPolyline(const qSImPointView& points, bool closed, const qSImDrawParams& params)
{
    if (!params.m_bWireframe || points.m_uCount < 2 || !points.m_pPoints)
        return;
    ++gImPrimitivesSubmitted;
    qCVec3 min, max;
    PointsBox(points, min, max);
    const qCMatrix4& T = params.m_m4Transform;
    if (IsBoxCulled(min, max, T))
        return;
    const bool raw = IsIdentity(T);
    const u32 n = points.m_uCount;
    // Every segment stores both of its ends. Four points need 6 vertices when open and 8 when
    // closed. The loop and the closing step below must write exactly this many.
    qSVertex* v = AppendVertices(GetBatch(params)->m_oLines.m_vVertices, 2 * (closed ? n : n - 1));
    auto place = [&](u32 i) { return raw ? points.m_pPoints[i] : T.TransformPoint(points.m_pPoints[i]); };
    // Each point is transformed once and carried over as the start of the next segment. The first
    // is kept as well, for the closing one.
    qCVec3 previous = place(0);
    const qCVec3 first = previous;
    for (u32 i = 1; i < n; ++i)
    {
        const qCVec3 p = place(i);
        PutVertex(*v++, previous, params.m_oColor);
        PutVertex(*v++, p, params.m_oColor);
        previous = p;
    }
    if (closed)
    {
        PutVertex(*v++, previous, params.m_oColor);
        PutVertex(*v++, first, params.m_oColor);
    }
}

// Draws separate segments from consecutive pairs of points, used as given without the transform. A
// leftover last point is ignored, so five points give two segments. The two unnamed parameters
// have no effect.
void qIRenderImRenderer::DrawLines(const qSImPointView& points, f32, const void*, const qSImDrawParams& params)
{
    ++gImPrimitivesSubmitted;
    if (!points.m_pPoints)
        return;
    qSImBatch* batch = nullptr;
    for (u32 i = 0; i + 1 < points.m_uCount; i += 2)
    {
        // Segments are culled one by one. The call counts as one submission however many segments
        // it holds, while every skipped segment adds one to the culled counter.
        if (IsRawBoxCulled(qSImPointView{2, points.m_pPoints + i}))
            continue;
        // Fetched on the first visible segment and then reused. A fully culled list creates no
        // batch, and a list without batch sharing gets one batch instead of one for each segment.
        if (!batch)
            batch = GetBatch(params);
        batch->m_oLines.AddSegment(points.m_pPoints[i], points.m_pPoints[i + 1], params.m_oColor);
    }
}

// Appends a transformed copy of the mesh, so the caller may change or reuse the mesh afterwards.
// The mesh must not be the batch's own triangle mesh, which grows while this reads.
void qIRenderImRenderer::AddTriangleMesh(qSImBatch& batch, const qSTriangleMesh& mesh, const qSImDrawParams& params)
{
    if (params.m_bWireframe)
    {
        batch.m_oLines.AddMeshWireframe(mesh, params);
        return;
    }
    qSTriangleMesh& out = batch.m_oTriangles;
    const u32 first = out.GetNbVertices();
    const qCMatrix4& T = params.m_m4Transform;
    qSVertex* v = out.AddVertices(mesh.GetNbVertices());
    for (u32 i = 0; i < mesh.GetNbVertices(); ++i)
    {
        // The whole vertex is copied first so that texture coordinates and any other fields
        // survive; position, normal and possibly colour are then replaced.
        v[i] = mesh.m_vVertices[i];
        v[i].m_v3Position = T.TransformPoint(v[i].m_v3Position);
        qCVec3 normal;
        T.RotateToWorld(normal, v[i].m_v3Normal);
        v[i].m_v3Normal = normal;
        // White keeps the mesh's own colours.
        if (!IsWhite(params.m_oColor))
            v[i].m_cColor = params.m_oColor;
    }
    qSTriangle* t = out.AddTriangles(mesh.GetNbTriangles());
    for (u32 i = 0; i < mesh.GetNbTriangles(); ++i)
        for (u32 c = 0; c < 3; ++c)
        {
            // An index past the mesh's vertices would reach another primitive's: it is clamped.
            const u32 index = mesh.m_vTriangles[i].m_auIndex[c];
            // With first = 100 and a mesh of 8 vertices, index 3 becomes 103 and an invalid index
            // 9 becomes 100, the mesh's own first vertex.
            t[i].m_auIndex[c] = first + (index < mesh.GetNbVertices() ? index : 0);
        }
}

void qIRenderImRenderer::DrawTriangleMesh(const qSTriangleMesh& mesh, const qSImDrawParams& params)
{
    ++gImPrimitivesSubmitted;
    if (mesh.GetNbVertices() == 0)
        return;
    qCBox3 bounds;
    mesh.ComputeBox(bounds);
    if (IsBoxCulled(bounds.m_v3Min, bounds.m_v3Max, params.m_m4Transform))
        return;
    if (params.m_pMaterial)
        return;
    AddTriangleMesh(*GetBatch(params), mesh, params);
}

void qIRenderImRenderer::DrawMeshBuffer(qCMeshBuffer* meshBuffer, const qSImDrawParams& params)
{
    if (!meshBuffer || meshBuffer->GetVertexCount() == 0)
        return;
    ++gImPrimitivesSubmitted;
    const qCBox3& bounds = meshBuffer->m_oBounds;
    if (IsBoxCulled(bounds.m_v3Min, bounds.m_v3Max, params.m_m4Transform))
        return;
    qCMaterial* material = params.m_pMaterial;
    // A missing material, a placeholder or one without a shader is replaced by the default
    // wireframe material. Without a render module or its defaults the instance carries a null
    // material.
    if (!material || material->m_bPlaceholder || !material->UiGetShader())
    {
        const qIRenderModule* module = qIRenderModule::GetInstance();
        const qCRenderDefaults* defaults = module ? module->GetDefaults() : nullptr;
        material = defaults ? defaults->m_pWireframeMaterial.Get() : nullptr;
    }
    qSImMeshInstance instance;
    instance.m_pMeshBuffer = meshBuffer;
    instance.m_pMaterial = material;
    instance.m_m4World = params.m_m4Transform;
    instance.m_b3WorldBox.SetTransformed(params.m_m4Transform, bounds);
    // With a pipeline link the instance becomes a node there and no batch is touched. Otherwise it
    // is queued in a batch. Moving it is fine because a false result means the instance was not
    // passed on.
    if (!RegisterMeshInstanceNode(instance, m_pPipelineLink))
        GetBatch(params)->m_vMeshInstances.Append(std::move(instance));
}

bool RegisterMeshInstanceNode(const qSImMeshInstance& instance, qIImPipelineLink* link)
{
    if (!link)
        return false;
    link->AddMeshInstanceNode(instance);
    return true;
}

void qIRenderImRenderer::DrawPoints(const qSImPointView& points, const qSImDrawParams& params)
{
    ++gImPrimitivesSubmitted;
    // The order of these tests matters: the cull test reads the first point, so the empty and null
    // checks must come before it. The points are used as given, without the transform.
    if (points.m_uCount == 0 || !points.m_pPoints || IsRawBoxCulled(points))
        return;
    qSVertex* v = AppendVertices(GetBatch(params)->m_vPoints, points.m_uCount);
    for (u32 i = 0; i < points.m_uCount; ++i)
        PutVertex(v[i], points.m_pPoints[i], params.m_oColor);
}

void qIRenderImRenderer::DrawTexturedRect2dUv(const qCVec2& a, const qCVec2& b, qCTexture* texture, const qCVec2* uv,
                                              const qSImDrawParams& params)
{
    static const qCVec2 kCorners[4] = {qCVec2(0.0f, 0.0f), qCVec2(1.0f, 0.0f), qCVec2(1.0f, 1.0f), qCVec2(0.0f, 1.0f)};
    // Without uv the whole texture is shown. A caller's array must hold four entries in the order
    // of kCorners: (a.x, a.y), (b.x, a.y), (b.x, b.y), (a.x, b.y).
    const qCVec2* t = uv ? uv : kCorners;
    qSImDrawParams style(params);
    style.m_pTexture = texture;
    // Depth test and depth write are both off, so the rectangle is neither hidden by the scene nor
    // able to hide what is drawn later. The caller's transform and colour stay in force.
    style.m_bDepthWrite = false;
    style.m_bDepthTest = false;
    style.m_bAlphaBlend = true;
    style.m_bWireframe = 0;
    style.m_fSize = 1.0f;
    DrawQuad(qSImQuad({qCVec3(a.m_fX, a.m_fY, 0.0f), t[0].m_fX, t[0].m_fY}, {qCVec3(b.m_fX, a.m_fY, 0.0f), t[1].m_fX, t[1].m_fY},
                      {qCVec3(b.m_fX, b.m_fY, 0.0f), t[2].m_fX, t[2].m_fY}, {qCVec3(a.m_fX, b.m_fY, 0.0f), t[3].m_fX, t[3].m_fY}),
             style);
}

void qIRenderImRenderer::DrawLineStrip(const qSImPointView& points, const qSImDrawParams& params)
{
    DrawPolyline(points, false, params);
}

void qIRenderImRenderer::DrawMarker(const qCVec3& position, f32 size, f32 secondSize, const qSImDrawParams& params)
{
    DrawCross(position, size, secondSize, nullptr, params);
}

void qIRenderImRenderer::DrawRoundShape(const qSImRoundShape& shape, const qSImDrawParams& params)
{
    ++gImPrimitivesSubmitted;
    const f32 r = shape.m_fRadius;
    // The round ends reach one radius beyond bottom and top. With bottom 0, top 2 and radius 0.5
    // the box spans -0.5 to 2.5 in Y around the centre.
    if (IsBoxCulled(shape.m_v3Centre + qCVec3(-r, shape.m_fBottom - r, -r),
                    shape.m_v3Centre + qCVec3(r, shape.m_fTop + r, r), params.m_m4Transform))
        return;
    // Drawn as an outline whatever m_bWireframe says.
    GetBatch(params)->m_oLines.AddWireCapsule(shape, params);
}

void qIRenderImRenderer::DrawSolidBox(const qSImBox& box, const qSImDrawParams& params)
{
    qSImDrawParams solid(params);
    // Changed on a copy before the batch is chosen, so the box also lands in a batch with filled
    // state.
    solid.m_bWireframe = 0;
    DrawBoxRecord(box, solid);
}

void qIRenderImRenderer::DrawFrustumCorners(const qCVec3* corners8, const qSImDrawParams& params)
{
    DrawBoxCorners(corners8, params);
}

// ---- text and textures

qCFont* qIRenderImRenderer::PickFont(const qSImDrawParams& params)
{
    // The result can be null when neither the parameters nor the render system supply a font; both
    // text methods test for that.
    return params.m_pFont ? params.m_pFont : GetRenderSystemFont();
}

namespace
{
// Text is alpha-blended over the scene without writing depth, filled, in the font's texture.
qSImDrawParams TextParams(const qSImDrawParams& params, const qCFont& font)
{
    qSImDrawParams text = params;
    text.m_pTexture = font.GetPageTexture().Get();
    text.m_bDepthWrite = false;
    text.m_bAlphaBlend = true;
    text.m_bWireframe = 0;
    text.m_fSize = 1.0f;
    return text;
}
} // namespace

void qIRenderImRenderer::DrawText3d(const qCTString<>& text, const qCVec3& pos, f32 size, const qSImDrawParams& params)
{
    const qCFont* font = PickFont(params);
    if (text.IsEmpty() || !font)
        return;
    qSImDrawParams textParams = TextParams(params, *font);
    qSTextDrawStyle style;
    style.m_cColor = params.m_oColor;
    // m_oTextMesh is a scratch member that the next string overwrites. This works because
    // DrawTriangleMesh copies the vertices into a batch before returning.
    qCFont::BuildTextMesh(*font, m_oTextMesh, text, style);
    if (m_oTextMesh.GetNbVertices() == 0)
        return;
    qCBox3 bounds;
    m_oTextMesh.ComputeBox(bounds);
    const f32 hw = (bounds.m_v3Max.m_fX - bounds.m_v3Min.m_fX) * 0.5f;
    const f32 hh = (bounds.m_v3Max.m_fY - bounds.m_v3Min.m_fY) * 0.5f;
    // Scaled by the distance along the view axis so that the text keeps its size on screen.
    const f32 s = -(pos - m_v3CameraPosition).Dot(m_v3CameraBack) * size * 0.0025f;
    // The scale s multiplies all three axes. At a depth of 400 along the view axis, size 1 gives s
    // = 1; at 800 it gives 2, which cancels the perspective shrinking.
    const qCVec3 right = m_v3CameraUp.Cross(m_v3CameraBack) * s;
    const qCVec3 up = m_v3CameraUp * s;
    qCMatrix4 m;
    m.SetIdentity();
    m.SetRow(0, right);
    m.SetRow(1, up);
    m.SetRow(2, m_v3CameraBack * s);
    // Moves the origin half the width to the left and half the height up, which centres on pos a
    // mesh that runs right and down from its origin.
    m.SetTranslation(params.m_m4Transform.TransformPoint(pos) - right * hw + up * hh);
    // The parameters' transform turns the text first, then the camera-facing placement.
    TransformShape(textParams, textParams, m);
    DrawTriangleMesh(m_oTextMesh, textParams);
}

void qIRenderImRenderer::DrawText2d(const qCTString<>& text, const qCVec2& a, const qCVec2& b, u32 hAlign, u32 vAlign,
                                    f32 /*unused*/, f32 size, bool justify, const qSImDrawParams& params)
{
    const qCFont* font = PickFont(params);
    if (text.IsEmpty() || !font)
        return;
    // The two corners may be given in any order. Corners (10, 5) and (2, 9) give left 2, right 10,
    // top 5 and bottom 9.
    const f32 left = std::fmin(a.m_fX, b.m_fX), right = std::fmax(a.m_fX, b.m_fX);
    const f32 top = std::fmin(a.m_fY, b.m_fY), bottom = std::fmax(a.m_fY, b.m_fY);
    qSTextDrawStyle style;
    style.m_cColor = params.m_oColor;
    style.m_fSize = size;
    style.m_fBoxWidth = right - left;
    style.m_eHorizontalAlign = hAlign;
    style.m_eVerticalAlign = vAlign;
    style.m_bJustify = justify;
    qCTString<> wrapped;
    qCTString<qCharW> work;
    // Justified text goes to the mesh builder unwrapped, with the box width in the style; other
    // text is wrapped here first. The string may live in wrapped, so that variable must last as
    // long as shown is used.
    const qCTString<>& shown = justify ? text : qCFont::WrapText(wrapped, *font, text, work, right - left, size);
    qCFont::BuildTextMesh(*font, m_oTextMesh, shown, style);
    if (m_oTextMesh.GetNbVertices() == 0)
        return;
    qCVec2 at;
    qCFont::ComputeTextPosition(shown, left, top, right, bottom, *font, style, at);
    qSImDrawParams textParams = TextParams(params, *font);
    // The vertices carry the colour; white keeps it.
    textParams.m_oColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    const qCMatrix4& p = params.m_m4Transform;
    // The offset is measured along the transform's own axes, so scaling and rotation apply to it
    // too. If row 0 is (2, 0, 0), an at.x of 10 moves the text 20 units in X.
    textParams.m_m4Transform.SetTranslation(p.GetTranslation() + p.GetRow(0) * at.m_fX + p.GetRow(1) * at.m_fY);
    DrawTriangleMesh(m_oTextMesh, textParams);
}

void qIRenderImRenderer::PreloadTexture(const qCTString<>& path)
{
    // Naming the class makes the call reach this DrawIcon even if a derived class overrides it.
    // The position and the parameters are ignored there; the load itself is the purpose.
    qIRenderImRenderer::DrawIcon(path, qCVec3(), qSImDrawParams::GetDefault());
}

// Recolours RGBA pixels and copies alpha, so the icon keeps its shape. Variant 1 is grey, 2 is
// black and any other value is pure red. The out buffer needs four bytes for each pixel.
void MakeIconVariantPixels(const u8* rgba, u64 pixelCount, i32 variant, u8* out)
{
    for (u64 i = 0; i < pixelCount; ++i)
    {
        const u8* in = rgba + i * 4;
        u8* to = out + i * 4;
        u8 r = 255, g = 0, b = 0;
        // The integer weights add up to 85, so the result stays within 0 to 255 and white stays
        // 255. For example (100, 200, 50) gives 14300 / 85 = 168.
        if (variant == 1)
            r = g = b = u8((18u * in[0] + 61u * in[1] + 6u * in[2]) / 85u);
        else if (variant == 2)
            r = 0;
        to[0] = r;
        to[1] = g;
        to[2] = b;
        to[3] = in[3];
    }
}

// Looks the path up without regard to case and loads the picture on first use. The renderer keeps
// the record, so the returned pointer stays valid until the renderer is destroyed.
qSImIconPictures* qIRenderImRenderer::GetIconPictures(const qCTStringRef<qChar>& path)
{
    for (qSImIconPictures* icon : m_vpIcons)
        if (EqualsIgnoringCase(qCTStringRef<>(icon->m_sPath), path))
            return icon;
    // Kept on the CPU: the silhouettes are made from the picture's pixels.
    const u32 flags = u32(ResourceLoad_CreateApiObject) | u32(TextureLoad_KeepCpuData);
    qCTexturePtr picture;
    // A path that names nothing is remembered too: it is asked once.
    GetTextureLibrary().GetResourceByPath(picture, path, &flags);
    auto* icon = new qSImIconPictures;
    icon->m_sPath.Assign(path);
    icon->m_pPicture = picture;
    m_vpIcons.Append(icon);
    return icon;
}

qCTexture* qIRenderImRenderer::GetIconVariant(qSImIconPictures& icon, i32 variant)
{
    qCTexture* picture = icon.m_pPicture.Get();
    if (variant == 0 || !picture)
        return picture;
    // Variant 1 uses slot 0, variant 2 slot 1 and everything else slot 2. Sharing the last slot is
    // correct because MakeIconVariantPixels gives all those values the same red.
    qCTexturePtr& made = icon.m_apVariants[variant == 1 ? 0 : (variant == 2 ? 1 : 2)];
    if (made)
        return made.Get();
    const u64 pixels = u64(picture->GetPixelCount());
    // The recolouring reads four bytes for each pixel from CPU memory, so the picture must be
    // RGBA8 and its buffer long enough. A failure here is not remembered, and a later call checks
    // again.
    if (!picture->HasSize() || picture->m_eFormat != TextureFormat_RGBA8 || !picture->m_pPixels ||
        picture->m_uPixelSize < pixels * 4u)
        return nullptr;
    qCTexturePtr texture = GetTextureLibrary().CreateDynamic();
    if (!texture)
        return nullptr;
    texture->Lock();
    texture->DisableMips();
    texture->SetFormat(TextureFormat_RGBA8);
    texture->SetSize(qCUInt2(picture->GetWidth(), picture->GetHeight()));
    if (u8* out = texture->GetPixelsForWrite(pixels * 4u, 4))
        MakeIconVariantPixels(picture->m_pPixels, pixels, variant, out);
    texture->Unlock();
    // Stored only after the pixels are written and the texture is unlocked, so the early returns
    // above leave the slot empty.
    made = texture;
    return made.Get();
}

void qIRenderImRenderer::DrawIcon(const qCTStringRef<qChar>& path, const qCVec3&, const qSImDrawParams&)
{
    // Icons are not drawn here. The library keeps what it loaded; the reference goes at once.
    qCTexturePtr texture;
    GetTextureLibrary().GetResourceByPath(texture, path, nullptr);
}

void qIRenderImRenderer::DrawClassIcon(const qIMetaClass* meta, const qCVec3&, f32, i32 variant, bool)
{
    // Nothing is drawn: the class's icon picture of that variant is only made ready.
    const auto* record = meta ? dynamic_cast<const qCIconMetaItemUserDataBase*>(meta->FindIconUserData()) : nullptr;
    // A null meta, a class without icon data and data of another type all end up as a null record
    // here, since dynamic_cast passes null through.
    if (!record || record->GetIconPath().IsEmpty())
        return;
    if (qSImIconPictures* icon = GetIconPictures(record->GetIconPath()))
        GetIconVariant(*icon, variant);
}

void qIRenderImRenderer::PreloadObjectTexture(qIImTextureHolder* object, f32 /*unused*/, u32 kind)
{
    if (!object)
        return;
    qCTexturePtr texture;
    // Called for its effect on the object: the reference it fills in is released as soon as this
    // method returns.
    object->GetTexture(kind, texture);
}
