/*
 * Builds simple shapes for drawing, laid out in XZ with normals pointing up, in one dynamic mesh
 * buffer that Create ties to a mesh, a geometry and a scene node. A builder works out its counts,
 * calls BeginBuild to lock and size the buffer, writes vertices mostly as pairs across the shape,
 * joins them into triangles and calls EndBuild. Each build replaces the shape before it. Create
 * has to come first, since without a buffer BeginBuild refuses. The node starts disabled, and Show
 * brings the bounds up to date before enabling it.
 */
#include "render/ManualMesh.h"

#include "kernel/system/Log.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"
#include "partitioning/TriangleMesh.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillManualMesh(qIMetaClass* meta)
{
    meta->SetLabel("Sr Manual Mesh"_qs);
}
// Compared with squared lengths, so vectors shorter than about 0.0017 count as having no
// direction.
constexpr f32 kDegenerateSquaredLength = 3e-6f;
// More pairs than this come only from bad angles, steps or division counts.
constexpr f32 kMaxStripPairs = 65536.0f;

const qCVec3 kUp(0.0f, 1.0f, 0.0f);
const qCColor kOpaqueWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The XZ direction of v made unit; (0, 0, 1) and length 0 when too short.
qCVec3 XzNormalized(const qCVec3& v, f32* length = nullptr)
{
    // The negated comparison also sends NaN to the fallback. Callers therefore get a unit
    // direction even for coinciding points, and can tell that case by the length of 0.
    const f32 s = v.m_fX * v.m_fX + v.m_fZ * v.m_fZ;
    if (!(s > kDegenerateSquaredLength))
    {
        if (length)
            *length = 0.0f;
        return qCVec3(0.0f, 0.0f, 1.0f);
    }
    const f32 l = std::sqrt(s);
    if (length)
        *length = l;
    return qCVec3(v.m_fX / l, 0.0f, v.m_fZ / l);
}

// v made unit in 3D, with the same short-vector fallback.
qCVec3 Normalized(const qCVec3& v)
{
    const f32 s = v.m_fX * v.m_fX + v.m_fY * v.m_fY + v.m_fZ * v.m_fZ;
    if (!(s > kDegenerateSquaredLength))
        return qCVec3(0.0f, 0.0f, 1.0f);
    return v * (1.0f / std::sqrt(s));
}

// Perpendicular to d in the XZ plane: (0, 0, 1) gives (1, 0, 0). The height of d is ignored, so
// the result is as long as the XZ part of d, and shorter than 1 for a sloping unit vector.
qCVec3 Side(const qCVec3& d)
{
    return qCVec3(d.m_fZ, 0.0f, -d.m_fX);
}

// Angle 0 points along +Z and a quarter turn along +X; the point keeps the centre's height.
qCVec3 OnCircle(const qCVec3& center, f32 radius, f32 angle)
{
    return center + qCVec3(radius * std::sin(angle), 0.0f, radius * std::cos(angle));
}

void SetVertex(qSVertex& v, const qCVec3& position, f32 u, f32 tv, const qCColor& color)
{
    v.m_v3Position = position;
    v.m_v3Normal = kUp;
    v.m_v2TexCoord = qCVec2(u, tv);
    v.m_cColor = color;
}

// Leaves the colour already in the buffer. Builders that take a colour write it in a second step;
// BuildSegment and BuildArrow do not write one.
void SetVertexKeepColor(qSVertex& v, const qCVec3& position, f32 u, f32 tv)
{
    v.m_v3Position = position;
    v.m_v3Normal = kUp;
    v.m_v2TexCoord = qCVec2(u, tv);
}

void SetTriangle(qSTriangle& t, u32 a, u32 b, u32 c)
{
    t.m_auIndex[0] = a;
    t.m_auIndex[1] = b;
    t.m_auIndex[2] = c;
}

// Two triangles per quad of a strip of pairs pairs, from triangle first on.
void WriteStripTriangles(qSTriangleMesh& mesh, u32 pairs, u32 first = 0)
{
    // Expects vertices 2k and 2k + 1 to be the two sides of pair k. Three pairs give (0, 1, 2),
    // (2, 1, 3), (2, 3, 4), (4, 3, 5), all with the same winding. The parameter first shifts the
    // triangle slots only, not the vertex numbers. Fewer than two pairs write nothing.
    for (u32 k = 0; k + 1 < pairs; ++k)
    {
        SetTriangle(mesh.m_vTriangles[first + 2 * k], 2 * k, 2 * k + 1, 2 * k + 2);
        SetTriangle(mesh.m_vTriangles[first + 2 * k + 1], 2 * k + 2, 2 * k + 1, 2 * k + 3);
    }
}

// trunc(quads) when it is a usable quad count (a fraction above -1 truncates to 0); false (logged)
// for -1 or below, non-finite or oversized, which would wrap or ask for an absurd allocation.
bool QuadCount(f32 quads, const char* builder, u32& out)
{
    // A NaN fails both comparisons and so lands in the refusal. 12.7 passes and gives 12, and -0.5
    // gives 0.
    if (!(quads > -1.0f && quads < kMaxStripPairs))
    {
        qLogWarn("Manual mesh: %s asked for %g segments; nothing is built", builder, double(quads));
        return false;
    }
    out = u32(quads);
    return true;
}

// distance / length, 0 for a zero-length segment.
f32 Ratio(f32 distance, f32 length)
{
    return length > 0.0f ? distance / length : 0.0f;
}
} // namespace

// Copying through the meta class is refused (and said): a copy would share the node, the graphic
// object and the resources.
Q_META_CLASS_REGISTER(qCManualMesh, qCNullClass, MetaClassOption_NoCopy, &FillManualMesh)

qCManualMesh::~qCManualMesh()
{
    Release();
}

void qCManualMesh::Create(qI3dGraphNode* parent, const qCMaterialRef& material)
{
    // Lets Create be called again: the old node, object and resources go before new ones replace
    // the pointers.
    Release();
    // Allows the warning in BeginBuild to be given once more.
    m_bSaidNotCreated = false;
    const u32 bufferFlags = 5;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &bufferFlags, m_pMeshBuffer);

    m_pNode = new qCBasic3dGraphNode;
    // The mesh deletes its node and object itself.
    m_pNode->SetHeldByOwner(true);
    if (parent)
        parent->AddChild(m_pNode);
    // Nothing has been built yet, so the node stays off until Show.
    m_pNode->SetEnabled(false);

    const u32 flags = 1;
    GetMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pMesh);
    GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pGeometry);

    m_pMesh->Lock();
    m_pMesh->m_pMeshBuffer = m_pMeshBuffer;
    // Without a material the mesh keeps whatever it came with.
    if (qCMaterial* held = material.Get())
        m_pMesh->m_pMaterial = held;
    m_pMesh->Unlock();

    // The mesh joins the geometry, the geometry the graphic object and the object the node, so
    // each link is made to something that already exists.
    m_pGeometry->AddMesh(m_pMesh);

    m_pGraphicObject = new qCGraphic3dObject;
    m_pGraphicObject->SetGeometry(m_pGeometry);
    m_pNode->Attach3dObject(m_pGraphicObject);
    m_pGraphicObject->SetOwner(this, s_pMetaClass);
}

// Takes the chain apart from the top: the object leaves its node before it is deleted, and the
// node leaves its parent before it is deleted, so neither holds a dangling pointer. The resources
// are let go last, when the object that uses them is gone. Both pointers are nulled, so a second
// call skips these steps.
void qCManualMesh::Release()
{
    if (m_pGraphicObject)
    {
        if (qI3dGraphNode* node = m_pGraphicObject->GetNode())
            node->Detach3dObject(m_pGraphicObject);
        delete m_pGraphicObject;
        m_pGraphicObject = nullptr;
    }
    if (m_pNode)
    {
        if (qI3dGraphNode* parent = m_pNode->GetParent())
            parent->RemoveChild(m_pNode);
        delete m_pNode;
        m_pNode = nullptr;
    }
    m_pMeshBuffer.Release();
    m_pMesh.Release();
    m_pGeometry.Release();
}

void qCManualMesh::Show()
{
    // An enabled node needs no work here, because EndBuild refreshes the bounds of a visible mesh
    // itself.
    if (!m_pNode || m_pNode->IsEnabled())
        return;
    // Shapes built while hidden did not update the bounds, so they are caught up before the node
    // is enabled. The geometry goes first, as its bounds are what the graphic object takes over.
    m_pGeometry->UpdateBounds();
    m_pGraphicObject->RefreshBounds();
    m_pNode->SetEnabled(true);
}

// Only switches the node off. The buffer stays, and builders may go on changing the shape while it
// is hidden.
void qCManualMesh::Hide()
{
    if (m_pNode)
        m_pNode->SetEnabled(false);
}

void qCManualMesh::RefreshBounds()
{
    // Skipped while hidden to save the work; Show does it later.
    if (!m_pNode || !m_pNode->IsEnabled())
        return;
    m_pGeometry->UpdateBounds();
    m_pGraphicObject->RefreshBounds();
}

void qCManualMesh::SetMaterial(const qCMaterialRef& material)
{
    qCMaterial* held = material.Get();
    // A reference that yields no material leaves the current one in place, so this call cannot be
    // used to remove a material.
    if (!held || !m_pMesh.Get())
        return;
    m_pMesh->Lock();
    m_pMesh->m_pMaterial = held;
    m_pMesh->Unlock();
}

void qCManualMesh::SetColor(const qCColor& c)
{
    if (!m_pMeshBuffer.Get())
        return;
    m_pMeshBuffer->Lock();
    qSTriangleMesh* mesh = m_pMeshBuffer->m_oMeshSet.GetFirstMesh();
    // Overwrites alpha too, so the fades written by BuildFadedSegment or BuildBandedSegment are
    // lost. The colour lasts until a builder writes its own.
    for (qSVertex& v : mesh->m_vVertices)
        v.m_cColor = c;
    m_pMeshBuffer->MarkDirty(MeshChannel_All);
    m_pMeshBuffer->Unlock();
}

const qSTriangleMesh* qCManualMesh::GetTriangleMesh() const
{
    // Null before Create and as long as the buffer holds no mesh. The result belongs to the
    // buffer, and the next build rewrites it.
    if (!m_pMeshBuffer.Get() || m_pMeshBuffer->m_oMeshSet.m_vMeshes.IsEmpty())
        return nullptr;
    return m_pMeshBuffer->m_oMeshSet.m_vMeshes[0];
}

// On success it returns with the buffer locked, so the caller must reach EndBuild on every path
// from there. On null nothing was locked and the caller just returns. This is why the builders
// check their arguments before calling it.
qSTriangleMesh* qCManualMesh::BeginBuild(u32 vertexCount, u32 triangleCount)
{
    if (!m_pMeshBuffer.Get())
    {
        // Said once per mesh until the next Create, as a builder called every frame would
        // otherwise flood the log.
        if (!m_bSaidNotCreated)
            qLogWarn("Manual mesh: a shape was built before Create; nothing is drawn");
        m_bSaidNotCreated = true;
        return nullptr;
    }
    m_pMeshBuffer->Lock();
    qSTriangleMesh* mesh = m_pMeshBuffer->m_oMeshSet.GetFirstMesh();
    mesh->SetVertexCount(vertexCount);
    mesh->SetTriangleCount(triangleCount);
    return mesh;
}

void qCManualMesh::EndBuild()
{
    // Marked while the lock is still held. The bounds are refreshed after unlocking, from the
    // finished vertices.
    m_pMeshBuffer->MarkDirty(MeshChannel_All);
    m_pMeshBuffer->Unlock();
    RefreshBounds();
}

// ---------------------------------------------------------------------------------------------
// Polygon, ribbon, curve

void qCManualMesh::BuildPolygon(const qCTVector<qCVec2>& points, f32 radius)
{
    // A fan around the origin: vertex n is the hub and each edge of the outline makes one triangle
    // with it. The outline must therefore be wholly visible from the origin for the fan to fill it
    // without folding over. An empty list leaves a single vertex and no triangle.
    const u32 n = points.GetCount();
    qSTriangleMesh* mesh = BeginBuild(n + 1, n);
    if (!mesh)
        return;
    // Maps -radius to 0 and +radius to 1. With radius 2, k is 0.25, so x = -2 gives 0 and x = 2
    // gives 1. The radius must not be zero.
    const f32 k = 1.0f / (2.0f * radius);
    for (u32 i = 0; i < n; ++i)
    {
        const qCVec2& p = points[i];
        SetVertex(mesh->m_vVertices[i], qCVec3(p.m_fX, 0.0f, p.m_fY), p.m_fX * k + 0.5f, p.m_fY * k + 0.5f,
                  kOpaqueWhite);
    }
    SetVertex(mesh->m_vVertices[n], qCVec3(0.0f, 0.0f, 0.0f), 0.5f, 0.5f, kOpaqueWhite);
    // The last triangle closes the outline by going back to point 0: with four points it is (4, 3,
    // 0).
    for (u32 i = 0; i < n; ++i)
        SetTriangle(mesh->m_vTriangles[i], n, i, i + 1 < n ? i + 1 : 0);
    EndBuild();
}

void qCManualMesh::BuildRibbon(const qCTVector<qCVec3>& points, f32 width, f32 uLength, const qCColor& color,
                               bool swapUv)
{
    // One vertex pair per point. Fewer than two points have no direction, and the previous shape
    // is left as it was.
    const u32 n = points.GetCount();
    if (n < 2)
        return;
    qSTriangleMesh* mesh = BeginBuild(2 * n, 2 * (n - 1));
    if (!mesh)
        return;
    const f32 h = 0.5f * width;
    f32 travelled = 0.0f;
    for (u32 i = 0; i < n; ++i)
    {
        const qCVec3& p = points[i];
        // Measured in 3D along the points, so the texture is not stretched on slopes. It repeats
        // once per uLength, which must not be zero.
        if (i > 0)
            travelled += (p - points[i - 1]).GetNorm();
        const f32 t = travelled / uLength;
        qCVec3 first, second;
        if (i == 0 || i + 1 == n)
        {
            // An end point has a single neighbour, so the pair stands square to that one segment.
            const qCVec3 d = i == 0 ? XzNormalized(points[1] - points[0]) : XzNormalized(p - points[i - 1]);
            first = p + Side(d) * h;
            second = p - Side(d) * h;
        }
        else
        {
            // Flattened first, so the sides keep the full half width even when the segment climbs.
            qCVec3 in = p - points[i - 1];
            in.m_fY = 0.0f;
            const qCVec3 d1 = Normalized(in);
            first = p + Side(d1) * h;
            second = p - Side(d1) * h;
            const qCVec3 d2 = Normalized(points[i + 1] - p);
            const f32 a = 0.5f * ComputeYawDelta(d1, d2);
            if (a < 1.5707973f)
            {
                // At a bend the two corners slide in opposite directions along the incoming
                // segment, which leans the pair into the turn. On a straight run the angle is 0
                // and so is the shift; for a = 0.3927 and width 2 it is about 0.83.
                const f32 m = std::tan(a) * width;
                first -= d1 * m;
                second += d1 * m;
            }
        }
        // Swapped, the texture's V runs along the ribbon and U across it; otherwise U runs along.
        if (swapUv)
        {
            SetVertex(mesh->m_vVertices[2 * i], first, 1.0f, t, color);
            SetVertex(mesh->m_vVertices[2 * i + 1], second, 0.0f, t, color);
        }
        else
        {
            SetVertex(mesh->m_vVertices[2 * i], first, t, 1.0f, color);
            SetVertex(mesh->m_vVertices[2 * i + 1], second, t, 0.0f, color);
        }
    }
    WriteStripTriangles(*mesh, n);
    EndBuild();
}

void qCManualMesh::BuildCurve(const qCVec3& p0, const qCVec3& p3, f32 width, f32 lift, f32 bulge, f32 span,
                              f32 uLength, f32 step, const qCColor& color)
{
    // The parameter t starts at span, capped at 1, and loses one step per pair. Span 1 and step
    // 0.25 give four quads at t = 1, 0.75, 0.5, 0.25 and 0. A zero step gives no finite count and
    // is refused.
    u32 quads = 0;
    if (!QuadCount(span / step, "BuildCurve", quads))
        return;
    qSTriangleMesh* mesh = BeginBuild(2 * (quads + 1), 2 * quads);
    if (!mesh)
        return;
    const qCVec3 d = p3 - p0;
    const qCVec3 up(0.0f, lift, 0.0f);
    // The inner control points of a cubic Bezier curve lie on the line between the ends, raised by
    // lift. Bulge says how far in they sit: 0 puts them above the ends, 1 puts both above the
    // middle.
    const qCVec3 c1 = p0 + d * (0.5f * bulge) + up;
    const qCVec3 c2 = p3 - d * (0.5f * bulge) + up;
    qCVec3 flat = d;
    flat.m_fY = 0.0f;
    const qCVec3 s = Side(Normalized(flat)) * (0.5f * width);
    // With a span above 1 the count still comes from the full span, so t reaches 0 early and the
    // remaining pairs collapse onto p0.
    f32 t = span <= 0.0f ? 0.0f : std::min(span, 1.0f);
    f32 u = 0.0f;
    qCVec3 previous;
    for (u32 i = 0; i <= quads; ++i)
    {
        const f32 r = 1.0f - t;
        const qCVec3 b = p0 * (r * r * r) + c1 * (3.0f * r * r * t) + c2 * (3.0f * r * t * t) + p3 * (t * t * t);
        // Adds chord lengths, so U follows the distance travelled and not t, which moves unevenly
        // along the curve.
        if (i > 0)
            u += (b - previous).GetNorm() / uLength;
        previous = b;
        // The strip runs from the p3 end towards p0, against d, so the minus side comes first.
        // That gives the same winding as BuildRibbon, which runs along its direction and puts the
        // plus side first.
        SetVertex(mesh->m_vVertices[2 * i], b - s, u, 1.0f, color);
        SetVertex(mesh->m_vVertices[2 * i + 1], b + s, u, 0.0f, color);
        // Taking off at most t itself keeps t from going below 0.
        t -= std::min(t, step);
    }
    WriteStripTriangles(*mesh, quads + 1);
    EndBuild();
}

// ---------------------------------------------------------------------------------------------
// Arcs and rings

void qCManualMesh::BuildArcWithBorder(const qCVec3& center, f32 spokeRadius, f32 radius, f32 startAngle,
                                      f32 endAngle, f32 arcWidth, f32 arcVLength, f32 borderWidth,
                                      f32 borderULength, u32 circleDivCount, const qCColor& color)
{
    // An end angle below the start means the arc passes through the zero angle. From 5.5 to 0.5
    // the difference is -5, and one full turn more makes it about 1.28.
    f32 span = endAngle - startAngle;
    if (span < 0.0f)
        span += kTwoPi;
    // Half the angle that a chord of borderWidth covers at this radius. The band gives up this
    // much at both ends to make room for the borders. A border wider than the diameter makes asin
    // answer NaN, which QuadCount then refuses.
    const f32 t = std::asin(borderWidth * 0.5f / radius);
    span -= 2.0f * t;
    u32 count = 0;
    if (!QuadCount(span / kTwoPi * f32(circleDivCount), "BuildArcWithBorder", count))
        return;
    // The extra quad guarantees at least one, so the division by count below is defined.
    count += 1;
    const u32 c = 2 * count;
    // The band takes c + 2 vertices and c triangles; the two caps add four vertices and four
    // triangles each.
    qSTriangleMesh* mesh = BeginBuild(c + 10, c + 8);
    if (!mesh)
        return;
    const f32 inner = radius - 0.5f * arcWidth;
    const f32 outer = radius + 0.5f * arcWidth;
    for (u32 i = 0; i <= count; ++i)
    {
        const f32 f = f32(i) / f32(count);
        const f32 angle = startAngle + t + f * span;
        // Keeps borderULength of the texture free at both ends for the caps. With 0.1 the band
        // runs from 0.1 to 0.9.
        const f32 u = borderULength + f * (1.0f - 2.0f * borderULength);
        SetVertex(mesh->m_vVertices[2 * i], OnCircle(center, inner, angle), u, 1.0f - arcVLength, color);
        SetVertex(mesh->m_vVertices[2 * i + 1], OnCircle(center, outer, angle), u, 1.0f, color);
    }
    WriteStripTriangles(*mesh, count + 1);

    const f32 toSpoke = outer - spokeRadius;
    // Start cap: the band's first edge down the radius to the spoke's foot.
    {
        // Taken at startAngle itself and not at the corner's angle startAngle - t, so the border's
        // long sides run parallel to the spoke and do not converge on the centre.
        const qCVec3 radial(std::sin(startAngle), 0.0f, std::cos(startAngle));
        const qCVec3 across(std::cos(startAngle), 0.0f, -std::sin(startAngle));
        const qCVec3 v0 = OnCircle(center, outer, startAngle - t);
        const qCVec3 v2 = v0 - radial * toSpoke;
        SetVertex(mesh->m_vVertices[c + 2], v0, 0.0f, 1.0f, color);
        SetVertex(mesh->m_vVertices[c + 3], v0 - radial * arcWidth, 0.0f, 1.0f - arcVLength, color);
        SetVertex(mesh->m_vVertices[c + 4], v2, 0.0f, 0.0f, color);
        SetVertex(mesh->m_vVertices[c + 5], v2 + across * borderWidth, borderULength, 0.0f, color);
        // Vertices 0 and 1 are the band's first pair. Reusing them joins the cap to the band
        // without a gap, and their U of borderULength matches the cap's inner side.
        SetTriangle(mesh->m_vTriangles[c + 0], 0, c + 2, 1);
        SetTriangle(mesh->m_vTriangles[c + 1], 0, c + 3, c + 2);
        SetTriangle(mesh->m_vTriangles[c + 2], 0, c + 5, c + 3);
        SetTriangle(mesh->m_vTriangles[c + 3], c + 3, c + 5, c + 4);
    }
    {
        const qCVec3 radial(std::sin(endAngle), 0.0f, std::cos(endAngle));
        const qCVec3 across(std::cos(endAngle), 0.0f, -std::sin(endAngle));
        const qCVec3 w0 = OnCircle(center, outer, endAngle + t);
        const qCVec3 w2 = w0 - radial * toSpoke;
        // The mirror image of the start cap, with U counted back from 1. It hangs on the band's
        // last pair, c and c + 1, and lists its corners in the opposite turn so that the winding
        // still agrees.
        SetVertex(mesh->m_vVertices[c + 6], w0, 1.0f, 1.0f, color);
        SetVertex(mesh->m_vVertices[c + 7], w0 - radial * arcWidth, 1.0f, 1.0f - arcVLength, color);
        SetVertex(mesh->m_vVertices[c + 8], w2, 1.0f, 0.0f, color);
        SetVertex(mesh->m_vVertices[c + 9], w2 - across * borderWidth, 1.0f - borderULength, 0.0f, color);
        SetTriangle(mesh->m_vTriangles[c + 4], c, c + 1, c + 6);
        SetTriangle(mesh->m_vTriangles[c + 5], c, c + 6, c + 7);
        SetTriangle(mesh->m_vTriangles[c + 6], c, c + 7, c + 9);
        SetTriangle(mesh->m_vTriangles[c + 7], c + 7, c + 8, c + 9);
    }
    EndBuild();
}

void qCManualMesh::BuildArcWithBorder(const qCVec3& center, f32 spokeRadius, f32 radius, f32 startAngle,
                                      f32 endAngle, const qCArcMeshWithBorderSettings& settings)
{
    BuildArcWithBorder(center, spokeRadius, radius, startAngle, endAngle, settings.m_fArcWidth,
                       settings.m_fArcVLength, settings.m_fBorderWidth, settings.m_fBorderULength,
                       settings.m_uCircleDivCount, settings.m_Color);
}

void qCManualMesh::BuildArc(const qCVec3& center, f32 radius, f32 startAngle, f32 endAngle, f32 width,
                            u32 circleDivCount, f32 direction, f32 uLength, f32 capLength, f32 capU,
                            const qCColor& color)
{
    // Pairs are placed by the angle a, counted from the start of the arc. With caps, the first and
    // last quads cover capLength each and take a fixed share capU of the texture, so only the
    // middle stretches. Without caps, U simply follows the angle.
    f32 span = endAngle - startAngle;
    if (span < 0.0f)
        span += kTwoPi;
    f32 sigma = direction >= 0.0f ? 1.0f : -1.0f;
    // No direction given: the shorter way round is chosen. A span of 4 is more than half a turn,
    // so it becomes about 2.28 the other way.
    if (direction == 0.0f)
    {
        if (span >= kPi)
        {
            span = kTwoPi - span;
            sigma = -1.0f;
        }
        else
            sigma = 1.0f;
    }
    // Turns the cap's length along the arc into an angle. The body left between the caps is zero
    // or negative when they meet or overlap.
    const f32 zone = capLength / radius;
    const f32 body = span - 2.0f * zone;
    const bool caps = capLength > 0.0f;
    u32 count = 0;
    if (!QuadCount(caps ? (body > 0.0f ? body / kTwoPi * f32(circleDivCount) : 0.0f)
                        : span / kTwoPi * f32(circleDivCount),
                   "BuildArc", count))
        return;
    // Caps need three quads at least: one for each cap and one between them.
    count += caps ? 3 : 1;
    qSTriangleMesh* mesh = BeginBuild(2 * (count + 1), 2 * count);
    if (!mesh)
        return;
    // For a negative sigma the outer vertex comes first, which keeps the winding when the angle
    // runs backwards. V swaps along with it, so the inner edge has V = 1 in both cases.
    const f32 firstV = sigma > 0.0f ? 1.0f : 0.0f;
    for (u32 i = 0; i <= count; ++i)
    {
        f32 a = 0.0f;
        f32 m = 0.0f;
        if (caps)
        {
            if (i == 0)
            {
                a = 0.0f;
                m = 0.0f;
            }
            else if (i == 1)
            {
                // When the caps do not fit, both inner pairs meet at the middle of the arc and
                // each cap's texture is cut short rather than squeezed. For span 0.6, zone 0.4 and
                // capU 0.25, U is 0.1875 on one side and 0.8125 on the other; the quad between
                // them has no length.
                a = body > 0.0f ? zone : 0.5f * span;
                m = body > 0.0f ? capU : 0.5f * span / zone * capU;
            }
            else if (i + 1 == count)
            {
                a = body > 0.0f ? span - zone : 0.5f * span;
                m = body > 0.0f ? 1.0f - capU : 1.0f - 0.5f * span / zone * capU;
            }
            else if (i == count)
            {
                a = span;
                m = 1.0f;
            }
            else
            {
                // Pairs 1 and count - 1 bound the body, so count - 2 quads share it evenly.
                const f32 f = f32(i - 1) / f32(count - 2);
                a = zone + f * body;
                m = capU + f * (1.0f - 2.0f * capU);
            }
        }
        else
        {
            a = f32(i) * span / f32(count);
            // Here uLength is an angle in radians, like a. Without a usable one the texture is
            // fitted once to the whole span, and for a span near zero U stays 0.
            if (uLength > 1e-6f)
                m = std::fabs(a / uLength);
            else if (span > 1e-6f)
                m = std::min(1.0f, std::fabs(a / span));
        }
        const f32 angle = sigma * (startAngle + a);
        SetVertex(mesh->m_vVertices[2 * i], OnCircle(center, radius - sigma * 0.5f * width, angle), m, firstV,
                  color);
        SetVertex(mesh->m_vVertices[2 * i + 1], OnCircle(center, radius + sigma * 0.5f * width, angle), m,
                  1.0f - firstV, color);
    }
    WriteStripTriangles(*mesh, count + 1);
    EndBuild();
}

void qCManualMesh::BuildArcBetweenRadii(const qCVec3& center, f32 innerRadius, f32 outerRadius, f32 startAngle,
                                        f32 endAngle, u32 circleDivCount, f32 direction, f32 uLength,
                                        f32 capLength, f32 capU, const qCColor& color)
{
    // The radii become a middle line and a width: 2 and 3 give radius 2.5 and width 1.
    BuildArc(center, 0.5f * (innerRadius + outerRadius), startAngle, endAngle, outerRadius - innerRadius,
             circleDivCount, direction, uLength, capLength, capU, color);
}

void qCManualMesh::BuildRing(const qCVec3& center, f32 radius, f32 width, u32 divCount, f32 startAngle,
                             f32 uLength, bool clampU, f32 vOffset, const qCColor& inner, const qCColor& outer)
{
    // No division leaves no angle step: every position would be undefined.
    if (divCount == 0 || !(f32(divCount) < kMaxStripPairs))
    {
        qLogWarn("Manual mesh: BuildRing asked for %u segments; nothing is built", unsigned(divCount));
        return;
    }
    qSTriangleMesh* mesh = BeginBuild(2 * (divCount + 1), 2 * divCount);
    if (!mesh)
        return;
    // The last pair repeats the position of the first but has its own U. Sharing the vertices
    // would squeeze the whole texture backwards into the closing quad.
    for (u32 i = 0; i <= divCount; ++i)
    {
        const f32 w = f32(i) * kTwoPi / f32(divCount);
        const f32 angle = startAngle + w;
        f32 u = 0.0f;
        // U falls from 1 as the angle grows, and uLength is an angle in radians. With half a turn
        // U is 0 halfway round; after that it goes on to -1, or stays at 0 when clamped.
        if (uLength > 1e-6f)
            u = 1.0f - (clampU ? std::min(1.0f, w / uLength) : w / uLength);
        SetVertex(mesh->m_vVertices[2 * i], OnCircle(center, radius - 0.5f * width, angle), u, vOffset + 1.0f, inner);
        SetVertex(mesh->m_vVertices[2 * i + 1], OnCircle(center, radius + 0.5f * width, angle), u, vOffset, outer);
    }
    WriteStripTriangles(*mesh, divCount + 1);
    EndBuild();
}

void qCManualMesh::BuildRingBetweenRadii(const qCVec3& center, f32 innerRadius, f32 outerRadius, u32 divCount,
                                         f32 startAngle, f32 uLength, bool clampU, f32 vOffset, const qCColor& inner,
                                         const qCColor& outer)
{
    BuildRing(center, 0.5f * (innerRadius + outerRadius), outerRadius - innerRadius, divCount, startAngle, uLength,
              clampU, vOffset, inner, outer);
}

// Four cycles give a U length of a quarter turn, so U falls from 1 to -3 round the circle.
void qCManualMesh::BuildFlatCircle(const qCVec3& center, f32 radius, const qCFlatCircleMeshSettings& settings)
{
    // A cycle count of 0 gives an infinite u length: u stays 1 all round.
    BuildRing(center, radius, settings.m_fWidth, settings.m_uCircleDivCount, 0.0f,
              kTwoPi / f32(settings.m_uMatCycleCount), false, 0.0f, settings.m_ColorInt, settings.m_ColorExt);
}

// ---------------------------------------------------------------------------------------------
// Straight shapes

qSTriangleMesh* qCManualMesh::BuildStrip(const qCVec3& p0, const qCVec3& p1, f32 width, const f32* distances,
                                         u32 count)
{
    // Needs at least one distance, as count - 1 would wrap at 0. It returns with the buffer still
    // locked and with V at 0, so the caller fills in V and any colours and then calls EndBuild.
    qSTriangleMesh* mesh = BeginBuild(2 * count, 2 * (count - 1));
    if (!mesh)
        return nullptr;
    const qCVec3 d = XzNormalized(p1 - p0);
    const qCVec3 s = Side(d) * (0.5f * width);
    for (u32 i = 0; i < count; ++i)
    {
        // The distances count from p0 along the XZ direction and may be negative or go past p1. As
        // d has no height, the whole strip lies at the height of p0.
        const qCVec3 at = p0 + d * distances[i];
        SetVertexKeepColor(mesh->m_vVertices[2 * i], at + s, 0.0f, 0.0f);
        SetVertexKeepColor(mesh->m_vVertices[2 * i + 1], at - s, 1.0f, 0.0f);
    }
    WriteStripTriangles(*mesh, count);
    return mesh;
}

namespace
{
// Four vertices and two triangles: V0 = a + s, V1 = a - s, V2 = b + s, V3 = b - s.
void WriteQuad(qSTriangleMesh& mesh, const qCVec3& a, const qCVec3& b, const qCVec3& s)
{
    // Needs a mesh sized for four vertices and two triangles. V runs from 0 at a to 1 at b unless
    // the caller changes it afterwards, and the triangles follow the same pattern as
    // WriteStripTriangles.
    SetVertexKeepColor(mesh.m_vVertices[0], a + s, 0.0f, 0.0f);
    SetVertexKeepColor(mesh.m_vVertices[1], a - s, 1.0f, 0.0f);
    SetVertexKeepColor(mesh.m_vVertices[2], b + s, 0.0f, 1.0f);
    SetVertexKeepColor(mesh.m_vVertices[3], b - s, 1.0f, 1.0f);
    SetTriangle(mesh.m_vTriangles[0], 0, 1, 2);
    SetTriangle(mesh.m_vTriangles[1], 2, 1, 3);
}

void SetV(qSTriangleMesh& mesh, u32 pair, f32 v)
{
    mesh.m_vVertices[2 * pair].m_v2TexCoord.m_fY = v;
    mesh.m_vVertices[2 * pair + 1].m_v2TexCoord.m_fY = v;
}

void SetPairColor(qSTriangleMesh& mesh, u32 pair, const qCColor& c)
{
    mesh.m_vVertices[2 * pair].m_cColor = c;
    mesh.m_vVertices[2 * pair + 1].m_cColor = c;
}

void SetAllColors(qSTriangleMesh& mesh, const qCColor& c)
{
    for (qSVertex& v : mesh.m_vVertices)
        v.m_cColor = c;
}
} // namespace

void qCManualMesh::BuildSegment(const qCVec3& p0, const qCVec3& p1, f32 width, f32 vStart, f32 vEnd)
{
    qSTriangleMesh* mesh = BeginBuild(4, 2);
    if (!mesh)
        return;
    // The XZ part over the full 3D length: shorter than unit across a height difference.
    const qCVec3 delta = p1 - p0;
    qCVec3 d = XzNormalized(delta);
    // The same limit as in XzNormalized, so its fallback direction stays when the points nearly
    // coincide in XZ. For a delta of (3, 4, 0) the length is 5 and d becomes (0.6, 0, 0), which
    // narrows the segment to 60 percent of its width.
    if (delta.m_fX * delta.m_fX + delta.m_fZ * delta.m_fZ > kDegenerateSquaredLength)
    {
        const f32 length = delta.GetNorm();
        d = qCVec3(delta.m_fX / length, 0.0f, delta.m_fZ / length);
    }
    WriteQuad(*mesh, p0, p1, Side(d) * (0.5f * width));
    SetV(*mesh, 0, vStart);
    SetV(*mesh, 1, vEnd);
    EndBuild();
}

void qCManualMesh::BuildColoredSegment(const qCVec3& p0, const qCVec3& p1, f32 width, const qCColor& color,
                                       f32 uStart, f32 uEnd)
{
    qSTriangleMesh* mesh = BeginBuild(4, 2);
    if (!mesh)
        return;
    // Unlike BuildSegment, the direction is unit in XZ, so the segment keeps its full width on a
    // slope.
    WriteQuad(*mesh, p0, p1, Side(XzNormalized(p1 - p0)) * (0.5f * width));
    // Replaces the coordinates from WriteQuad: U now runs along the segment and V across it.
    const f32 uv[4][2] = {{uStart, 0.0f}, {uStart, 1.0f}, {uEnd, 0.0f}, {uEnd, 1.0f}};
    for (u32 i = 0; i < 4; ++i)
        mesh->m_vVertices[i].m_v2TexCoord = qCVec2(uv[i][0], uv[i][1]);
    SetAllColors(*mesh, color);
    EndBuild();
}

void qCManualMesh::BuildColoredSegment(const qCVec3& p0, const qCVec3& p1, const qCWidthColorMeshSettings& settings,
                                       f32 uStart, f32 uEnd)
{
    BuildColoredSegment(p0, p1, settings.m_fWidth, settings.m_Color, uStart, uEnd);
}

void qCManualMesh::BuildSquare(const qCVec3& center, const qCVec3& direction, f32 size, const qCColor& color)
{
    qSTriangleMesh* mesh = BeginBuild(4, 2);
    if (!mesh)
        return;
    const f32 h = 0.5f * size;
    // A direction too short to use becomes +Z, so the square is still drawn, aligned with the
    // axes.
    const qCVec3 f = XzNormalized(direction);
    WriteQuad(*mesh, center - f * h, center + f * h, Side(f) * h);
    SetAllColors(*mesh, color);
    EndBuild();
}

void qCManualMesh::BuildSquare(const qCVec3& center, const qCVec3& direction, const qCWidthColorMeshSettings& settings)
{
    BuildSquare(center, direction, settings.m_fWidth, settings.m_Color);
}

void qCManualMesh::BuildBandedSegment(const qCVec3& p0, const qCVec3& p1, f32 width, f32 fade, f32 bandStart,
                                      f32 bandEnd, const qCColor& color, f32 alphaScale, f32 vStart, f32 vEnd)
{
    f32 length = 0.0f;
    XzNormalized(p1 - p0, &length);
    // Six pairs make five stretches: faded, rising, full colour, falling, faded. Length 10, fade 1
    // and a band from 4 to 6 give 0, 3, 4, 6, 7 and 10. The values are used as they come, so the
    // caller keeps the band and its fades within the segment for the pairs to stay in order.
    const f32 distances[6] = {0.0f, bandStart - fade, bandStart, bandEnd, bandEnd + fade, length};
    qSTriangleMesh* mesh = BuildStrip(p0, p1, width, distances, 6);
    if (!mesh)
        return;
    const qCColor faded(color.m_fR, color.m_fG, color.m_fB, color.m_fA * alphaScale);
    for (u32 i = 0; i < 6; ++i)
    {
        // V follows the distance, so the texture is even along the segment whatever the band; the
        // example above gives 0, 0.3, 0.4, 0.6, 0.7 and 1. The ends take the exact given values,
        // also when the length is 0.
        const f32 v = i == 0 ? vStart : i == 5 ? vEnd : vStart + Ratio(distances[i], length) * (vEnd - vStart);
        SetV(*mesh, i, v);
        SetPairColor(*mesh, i, i == 2 || i == 3 ? color : faded);
    }
    EndBuild();
}

void qCManualMesh::BuildFadedSegment(const qCVec3& p0, const qCVec3& p1, f32 width, f32 fade, const qCColor& color,
                                     f32 vStart, f32 vEnd)
{
    f32 length = 0.0f;
    XzNormalized(p1 - p0, &length);
    // The two fades would overlap, so one peak in the middle replaces the full-strength stretch.
    const bool shortSegment = length < 2.0f * fade;
    const f32 shortDistances[3] = {0.0f, 0.5f * length, length};
    const f32 longDistances[4] = {0.0f, fade, length - fade, length};
    const u32 count = shortSegment ? 3 : 4;
    const f32* distances = shortSegment ? shortDistances : longDistances;
    qSTriangleMesh* mesh = BuildStrip(p0, p1, width, distances, count);
    if (!mesh)
        return;
    for (u32 i = 0; i < count; ++i)
    {
        f32 v = i == 0 ? vStart : i + 1 == count ? vEnd : vStart + Ratio(distances[i], length) * (vEnd - vStart);
        f32 alpha = i == 0 || i + 1 == count ? 0.0f : 1.0f;
        if (shortSegment && i == 1)
        {
            v = 0.5f * (vStart + vEnd);
            // The peak reaches only as far as the usual slope allows: with fade 2 and length 3 it
            // is 0.75. Fade is above zero here, since length is less than twice its value.
            alpha = 0.5f * length / fade;
        }
        SetV(*mesh, i, v);
        // The alpha of the given colour is not used; the fade alone sets it.
        SetPairColor(*mesh, i, qCColor(color.m_fR, color.m_fG, color.m_fB, alpha));
    }
    EndBuild();
}

void qCManualMesh::BuildArrow(const qCVec3& p0, const qCVec3& p1, f32 width)
{
    f32 length = 0.0f;
    const qCVec3 d = XzNormalized(p1 - p0, &length);
    const f32 h = 0.5f * width;
    // Too short for a shaft: only the head is drawn, a square centred on p0.
    if (length < width)
    {
        qSTriangleMesh* mesh = BeginBuild(4, 2);
        if (!mesh)
            return;
        WriteQuad(*mesh, p0 - d * h, p0 + d * h, Side(d) * h);
        // The far pair keeps V = 1 from WriteQuad, so the square shows the half of the texture
        // from 0.5 to 1, the same part the head uses below.
        SetV(*mesh, 0, 0.5f);
        EndBuild();
        return;
    }
    // The strip reaches half a width past both points. Width 2 and length 10 give -1, 9 and 11:
    // the shaft stretches the first half of the texture, and the head keeps a square of the second
    // half centred on p1.
    const f32 distances[3] = {-h, length - h, length + h};
    qSTriangleMesh* mesh = BuildStrip(p0, p1, width, distances, 3);
    if (!mesh)
        return;
    const f32 vs[3] = {0.0f, 0.5f, 1.0f};
    for (u32 i = 0; i < 3; ++i)
        SetV(*mesh, i, vs[i]);
    EndBuild();
}

void qCManualMesh::BuildCappedSegment(const qCVec3& p0, const qCVec3& p1, f32 width, const qCColor& color)
{
    f32 length = 0.0f;
    const qCVec3 d = XzNormalized(p1 - p0, &length);
    const f32 h = 0.5f * width;
    if (length < width)
    {
        qSTriangleMesh* mesh = BeginBuild(4, 2);
        if (!mesh)
            return;
        WriteQuad(*mesh, p0 - d * h, p0 + d * h, Side(d) * h);
        // The single square takes V from 0 to 0.25, a part of the texture that the long form below
        // does not use.
        SetV(*mesh, 1, 0.25f);
        SetAllColors(*mesh, color);
        EndBuild();
        return;
    }
    // Square caps are centred on both points and only the middle stretches. Width 2 and length 10
    // give -1, 1, 9 and 11. When length equals width the middle has no length and the caps touch.
    const f32 distances[4] = {-h, h, length - h, length + h};
    qSTriangleMesh* mesh = BuildStrip(p0, p1, width, distances, 4);
    if (!mesh)
        return;
    const f32 vs[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (u32 i = 0; i < 4; ++i)
        SetV(*mesh, i, vs[i]);
    SetAllColors(*mesh, color);
    EndBuild();
}

void qCManualMesh::BuildCappedSegment(const qCVec3& p0, const qCVec3& p1, const qCWidthColorMeshSettings& settings)
{
    BuildCappedSegment(p0, p1, settings.m_fWidth, settings.m_Color);
}
