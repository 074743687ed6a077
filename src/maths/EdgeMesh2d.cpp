/*
 * Builds flat outlines, places them in the world and finds them again by ray or circle. The mesh
 * holds vertices and index pairs; an instance turns them into world segments and bounds in Update,
 * which has to run after the transform or the mesh changes, because the queries read those results
 * and not the mesh. A query stores its input in its own members, lets the traverser call its
 * static callback for the agents near it, and the callback narrows a fraction or appends to a
 * list. 2D y is passed to the partition as world Z, with height 0.
 */
#include "maths/EdgeMesh2d.h"

#include "maths/ShapeTests.h"
#include "kernel/serialize/Serializer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{
constexpr f32 kCrossingTolerance = 1e-6f;

// Each element entry starts with a u32 written as 0 and ignored when read.
bool ElementHeader(qISerializer& s, const char* label)
{
    u32 zero = 0;
    return s.SerializeUInt(zero, label);
}

// The smallest crossing position of the ray over the element's segments (1 when free).
f32 CastAgainst(const qC2dEdgeMeshInstance& instance, const qCVec2& origin, const qCVec2& vector, f32 fraction)
{
    // fraction comes in as the best crossing so far, possibly from another instance, and leaves
    // unchanged unless a segment here is crossed nearer to the origin.
    for (const qS2dSegment& seg : instance.m_vSegments)
    {
        const f32 f = SegmentCrossing2d(origin, vector, seg.m_v2Origin, seg.m_v2Direction, kCrossingTolerance);
        if (f < fraction)
            fraction = f;
    }
    return fraction;
}
} // namespace

// --- Mesh ---------------------------------------------------------------------------------------------

bool qC2dEdgeMesh::HasBadEdge() const
{
    // Indices are checked against the whole vertex vector, since several loops can share one mesh.
    const u32 n = m_v2Vertices.GetCount();
    for (const qS2dEdge& e : m_vEdges)
    {
        if (e.m_uFirst >= n || e.m_uSecond >= n)
            return true;
    }
    return false;
}

void qC2dEdgeMesh::AddCircle(const qCVec2& centre, f32 radius, u32 segments)
{
    // Taken before the vertices are appended, so the new edges point past the loops already in the
    // mesh.
    const u32 first = m_v2Vertices.GetCount();
    // The unit axes scaled to the radius; one too short to normalise adds nothing.
    const f32 axis = std::fabs(radius) < kVec2NormalizeLimit ? 0.0f : radius;
    // The 1 keeps the division defined for 0 segments; the loops below then do not run.
    const f32 step = 2.0f * std::numbers::pi_v<f32> / f32(segments ? segments : 1u);
    for (u32 j = 0; j < segments; ++j)
    {
        // Sine goes to x and cosine to y: 4 segments of radius 1 give (0, 1), (1, 0), (0, -1),
        // (-1, 0).
        const f32 angle = f32(j) * step;
        m_v2Vertices.Append(qCVec2(centre.m_fX + axis * std::sin(angle), centre.m_fY + axis * std::cos(angle)));
    }
    for (u32 j = 0; j < segments; ++j)
    {
        qS2dEdge edge;
        // The last edge returns to the loop's first vertex: with first = 4 and 3 segments the
        // edges are 4-5, 5-6 and 6-4.
        edge.Set(first + j, j + 1 < segments ? first + j + 1 : first);
        m_vEdges.Append(edge);
    }
    ComputeBounds();
}

void qC2dEdgeMesh::AddRectangle(f32 minX, f32 minY, f32 maxX, f32 maxY)
{
    const u32 first = m_v2Vertices.GetCount();
    m_v2Vertices.Append(qCVec2(minX, minY));
    m_v2Vertices.Append(qCVec2(maxX, minY));
    m_v2Vertices.Append(qCVec2(maxX, maxY));
    m_v2Vertices.Append(qCVec2(minX, maxY));
    for (u32 j = 0; j < 4; ++j)
    {
        qS2dEdge edge;
        // The remainder closes the loop, joining the fourth corner to the first.
        edge.Set(first + j, first + (j + 1) % 4);
        m_vEdges.Append(edge);
    }
    ComputeBounds();
}

void qC2dEdgeMesh::AddCenteredRectangle(const qCVec2& size)
{
    AddRectangle(-size.m_fX * 0.5f, -size.m_fY * 0.5f, size.m_fX * 0.5f, size.m_fY * 0.5f);
}

void qC2dEdgeMesh::ComputeBounds()
{
    // Starts inside out, so the first vertex replaces both corners.
    qCVec2 low(FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX);
    for (const qCVec2& v : m_v2Vertices)
    {
        low.Set(std::min(low.m_fX, v.m_fX), std::min(low.m_fY, v.m_fY));
        high.Set(std::max(high.m_fX, v.m_fX), std::max(high.m_fY, v.m_fY));
    }
    m_b2Bounds = qCBox2(low, high);
}

void qC2dEdgeMesh::Clear()
{
    // m_b2Bounds is not touched and still describes the old vertices until ComputeBounds runs.
    m_vEdges.Clear();
    m_v2Vertices.Clear();
}

bool qC2dEdgeMesh::Serialize(qISerializer& s)
{
    // Unnamed values carry empty labels, not null ones.
    u32 version = kVersion;
    if (!s.SerializeUInt(version, ""))
        return false;
    // The order of edges, vertices and bounds is the stored layout. A failure part way leaves what
    // was read so far in the mesh.
    const bool edges = SerializeVectorWith(s, m_vEdges, [](qISerializer& ser, qS2dEdge& e, const char* label) {
        return ElementHeader(ser, label) && ser.SerializeUInt(e.m_uFirst, "") &&
               ser.SerializeUInt(e.m_uSecond, "");
    });
    if (!edges)
        return false;
    const bool vertices = SerializeVectorWith(s, m_v2Vertices, [](qISerializer& ser, qCVec2& v, const char* label) {
        return ElementHeader(ser, label) && ser.SerializeFloat(v.m_fX, "") && ser.SerializeFloat(v.m_fY, "");
    });
    if (!vertices)
        return false;
    // Version 0 data carries no bounds, so m_b2Bounds keeps its earlier value when such data is
    // read.
    if (version != 0 &&
        !(s.SerializeFloat(m_b2Bounds.m_v2Min.m_fX, "") && s.SerializeFloat(m_b2Bounds.m_v2Min.m_fY, "") &&
          s.SerializeFloat(m_b2Bounds.m_v2Max.m_fX, "") && s.SerializeFloat(m_b2Bounds.m_v2Max.m_fY, "")))
        return false;
    // Edges are stored ahead of the vertices, so their indices can be checked only once both
    // vectors are in. The refused data stays in the mesh; the caller has to act on the false.
    if (!s.IsSaving() && HasBadEdge())
    {
        s.ReportError("qC2dEdgeMesh: an edge names a vertex past the %u vertices", m_v2Vertices.GetCount());
        return false;
    }
    return true;
}

// --- Placed instance ----------------------------------------------------------------------------------------

void qC2dEdgeMeshInstance::Update()
{
    const qC2dTransform& t = m_oTransform;
    // A single point at the translation, which stands if there is no mesh.
    m_b2Bounds = qCBox2(qCVec2(t.m_fTx, t.m_fTy), qCVec2(t.m_fTx, t.m_fTy));
    if (m_pMesh)
    {
        const u32 vertexCount = m_pMesh->m_v2Vertices.GetCount();
        const u32 edgeCount = m_pMesh->m_vEdges.GetCount();
        // Storage is resized only when the count changes, so moving an instance reuses it.
        if (m_vSegments.GetCount() != edgeCount)
            m_vSegments.Resize(edgeCount);
        if (m_v2WorldVertices.GetCount() != vertexCount)
            m_v2WorldVertices.Resize(vertexCount);
        // World vertices come first because the segments are built from them.
        for (u32 i = 0; i < vertexCount; ++i)
            m_v2WorldVertices[i] = t.TransformPoint(m_pMesh->m_v2Vertices[i]);
        for (u32 k = 0; k < edgeCount; ++k)
        {
            const qS2dEdge& e = m_pMesh->m_vEdges[k];
            // Checked here as well as on loading, because the vectors are public and can be edited
            // at run time.
            if (e.m_uFirst < vertexCount && e.m_uSecond < vertexCount)
                m_vSegments[k].Set(m_v2WorldVertices[e.m_uFirst], m_v2WorldVertices[e.m_uSecond]);
            else
                m_vSegments[k] = qS2dSegment();
        }
        // Uses the mesh's stored bounds and does not look at the vertices, so ComputeBounds must
        // have run after the last edit.
        m_b2Bounds.SetTransformed(t, m_pMesh->m_b2Bounds.m_v2Min, m_pMesh->m_b2Bounds.m_v2Max);
    }
    // Comes last so the partition receives the finished bounds, ordered min x, min y, max x, max
    // y.
    if (m_pAgent)
        m_pAgent->SetRect(qCVec4(m_b2Bounds.m_v2Min.m_fX, m_b2Bounds.m_v2Min.m_fY, m_b2Bounds.m_v2Max.m_fX,
                                 m_b2Bounds.m_v2Max.m_fY));
}

// --- Ray query ------------------------------------------------------------------------------------------------

qC2dEdgeMeshRayQuery::qC2dEdgeMeshRayQuery()
{
    // The delegates point back at this object. A copy would still report to the original, which is
    // why copying is deleted.
    m_oMainDelegate.m_pContext = this;
    m_oMainDelegate.m_pfnCallback = &OnVisitMainRay;
    m_oSideDelegate.m_pContext = this;
    m_oSideDelegate.m_pfnCallback = &OnVisitSideRays;
}

u32 qC2dEdgeMeshRayQuery::Cast(qCVec2* out, const qCVec2& origin, const qCVec2& vector, f32 angle)
{
    m_v2Origin = origin;
    m_v2Vector = vector;
    m_fAngle = angle;
    // Callbacks only lower the fraction, so it starts at the far end; without a traverser the ray
    // counts as free.
    m_fFraction = 1.0f;
    const qCVec2 end = origin + vector;
    // The ends are sorted per axis because vector may point backwards: origin (5, 1) with vector
    // (-3, 2) covers x 2 to 5 and z 1 to 3.
    const qCBox3 box(origin.m_fX < end.m_fX ? origin.m_fX : end.m_fX, 0.0f,
                     origin.m_fY < end.m_fY ? origin.m_fY : end.m_fY, origin.m_fX < end.m_fX ? end.m_fX : origin.m_fX,
                     0.0f, origin.m_fY < end.m_fY ? end.m_fY : origin.m_fY);
    if (angle > 0.0f)
    {
        m_fPlusFraction = m_fMinusFraction = 1.0f;
        // The side rays are the heading turned by plus and minus angle, keeping the full length of
        // vector so that their fractions compare directly.
        const f32 h = std::atan2(vector.m_fY, vector.m_fX);
        const f32 l = vector.GetLength();
        m_v2PlusDirection.Set(std::cos(h + angle) * l, std::sin(h + angle) * l);
        m_v2MinusDirection.Set(std::cos(h - angle) * l, std::sin(h - angle) * l);
        if (m_pTraverser)
            m_pTraverser->TraverseBox(m_pPartition, &m_oSideDelegate, box);
        // The larger fraction wins, so a hit is reported only when both side rays are blocked: 0.4
        // and 1 give 1, which is free.
        m_fFraction = m_fPlusFraction > m_fMinusFraction ? m_fPlusFraction : m_fMinusFraction;
    }
    else if (m_pTraverser)
    {
        m_pTraverser->TraverseBox(m_pPartition, &m_oMainDelegate, box);
    }
    *out = origin + vector * m_fFraction;
    return m_fFraction < 1.0f ? 1u : 0u;
}

qCVec2 qC2dEdgeMeshRayQuery::GetFreerSideDirection() const
{
    // Refers to the last cast with a positive angle; a plain cast leaves the side values alone. A
    // tie gives the plus side, and the result has the length of the cast vector.
    return m_fPlusFraction >= m_fMinusFraction ? m_v2PlusDirection : m_v2MinusDirection;
}

qCVec2 qC2dEdgeMeshRayQuery::GetBlockedSideDirection() const
{
    // The exact complement of GetFreerSideDirection: on a tie this gives the minus side, so the
    // two differ in every case.
    return m_fMinusFraction > m_fPlusFraction ? m_v2PlusDirection : m_v2MinusDirection;
}

void qC2dEdgeMeshRayQuery::OnVisitMainRay(void* query, qIPartitioningTraverser*, qIPartitioningAgent* agent)
{
    if (!agent || !agent->m_pUser)
        return;
    auto* q = static_cast<qC2dEdgeMeshRayQuery*>(query);
    // The running minimum goes in and comes back, so the order in which agents are visited does
    // not matter.
    q->m_fFraction = CastAgainst(*static_cast<const qC2dEdgeMeshInstance*>(agent->m_pUser), q->m_v2Origin,
                                 q->m_v2Vector, q->m_fFraction);
}

void qC2dEdgeMeshRayQuery::OnVisitSideRays(void* query, qIPartitioningTraverser*, qIPartitioningAgent* agent)
{
    if (!agent || !agent->m_pUser)
        return;
    auto* q = static_cast<qC2dEdgeMeshRayQuery*>(query);
    const auto& instance = *static_cast<const qC2dEdgeMeshInstance*>(agent->m_pUser);
    // Both rays keep their own minimum; Cast combines them after the traversal.
    q->m_fPlusFraction = CastAgainst(instance, q->m_v2Origin, q->m_v2PlusDirection, q->m_fPlusFraction);
    q->m_fMinusFraction = CastAgainst(instance, q->m_v2Origin, q->m_v2MinusDirection, q->m_fMinusFraction);
}

// --- Circle query ------------------------------------------------------------------------------------------------

qC2dEdgeMeshCircleQuery::qC2dEdgeMeshCircleQuery()
{
    m_oDelegate.m_pContext = this;
    m_oDelegate.m_pfnCallback = &OnVisitCircle;
}

void qC2dEdgeMeshCircleQuery::Collect(qCTVector<qC2dEdgeMeshInstance*>* output, const qCVec2& centre, f32 radius)
{
    // The list is appended to and not emptied, so results of several calls can be gathered in one.
    m_pOutput = output;
    m_v2Centre = centre;
    m_fRadius = radius;
    if (m_pTraverser)
        m_pTraverser->TraverseSphere(m_pPartition, &m_oDelegate, qCVec3(centre.m_fX, 0.0f, centre.m_fY), radius);
    // Dropped so that no pointer to the caller's list outlives the call; the callback appends
    // nothing while it is null.
    m_pOutput = nullptr;
}

void qC2dEdgeMeshCircleQuery::OnVisitCircle(void* query, qIPartitioningTraverser*, qIPartitioningAgent* agent)
{
    if (!agent || !agent->m_pUser)
        return;
    auto* q = static_cast<qC2dEdgeMeshCircleQuery*>(query);
    auto* instance = static_cast<qC2dEdgeMeshInstance*>(agent->m_pUser);
    const qCBox2& b = instance->m_b2Bounds;
    const qCVec2 c = q->m_v2Centre;
    // The point of the bounds nearest to the centre, clamped per axis; a centre inside gives
    // itself and distance 0.
    const f32 nx = c.m_fX < b.m_v2Min.m_fX ? b.m_v2Min.m_fX : (c.m_fX > b.m_v2Max.m_fX ? b.m_v2Max.m_fX : c.m_fX);
    const f32 ny = c.m_fY < b.m_v2Min.m_fY ? b.m_v2Min.m_fY : (c.m_fY > b.m_v2Max.m_fY ? b.m_v2Max.m_fY : c.m_fY);
    const f32 dx = nx - c.m_fX, dy = ny - c.m_fY;
    // Bounds (0, 0) to (2, 2) and centre (5, 6) give 9 + 16 = 25, so radius 5 just reaches. The
    // edges are not tested, so a circle lying inside an outline is collected too.
    if (dx * dx + dy * dy <= q->m_fRadius * q->m_fRadius && q->m_pOutput)
        q->m_pOutput->Append(instance);
}
