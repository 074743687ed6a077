// qSTriangleMesh::Simplify and its workspace (see TriangleMesh.h, TriangleMeshSimplify.h).
#include "partitioning/TriangleMeshSimplify.h"

#include "kernel/system/Log.h"
#include "partitioning/TriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The ratio that stands for no ratio limit; being above 1 it needs a test of its own in
// IsPassThrough.
constexpr f32 kNoRatio = 3.4028235e38f;
// The target count that stands for no limit.
constexpr u32 kNoTarget = 0xFFFFFFFFu;
// Most passes SimplifyToCount makes; it can end with the target still unmet.
constexpr u32 kCountModePasses = 100;
// The corners after and before each corner.
constexpr u32 kNext[3] = {1, 2, 0};
constexpr u32 kPrev[3] = {2, 0, 1};
// Neighbour directions a fold test keeps; a larger fan works out the rest each time.
constexpr u32 kFanDirections = 16;

inline void Sub(const f64 a[3], const f64 b[3], f64 out[3])
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

inline void Cross(const f64 a[3], const f64 b[3], f64 out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

inline f64 Dot(const f64 a[3], const f64 b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A zero vector gives NaNs: edges of zero-area triangles then never pass a comparison.
inline void Normalise(f64 v[3])
{
    const f64 length = std::sqrt(Dot(v, v));
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}
} // namespace

// True only when both limits are set and neither asks for a reduction: for 100 vertices, ratio 1
// and target 100. If either limit is switched off, the simplifier runs.
bool qSMeshSimplifySettings::IsPassThrough(const qSTriangleMesh& source) const
{
    return m_fRatio >= 1.0f && m_fRatio != kNoRatio && m_uTargetCount >= source.GetNbVertices() &&
           m_uTargetCount != kNoTarget;
}

// The ten numbers are the upper half of a symmetric 4x4 matrix, row by row, and the factors of 2
// stand for the mirrored half. The result is the summed squared distance to the planes gathered in
// q: with q[7] = 1 and the rest 0, a point at z = 2 gives 4.
f64 qCMeshSimplifier::QuadricError(const qSQuadric& q, f64 x, f64 y, f64 z)
{
    return q[0] * x * x + 2 * q[1] * x * y + 2 * q[2] * x * z + 2 * q[3] * x + q[4] * y * y + 2 * q[5] * y * z +
           2 * q[6] * y + q[7] * z * z + 2 * q[8] * z + q[9];
}

// The cost of merging a and b, and in out the place where the merged vertex would go. The best
// place comes from a linear system when that can be solved; otherwise the ends and the midpoint
// compete. swappable, if given, tells whether exchanging a and b gives the same error.
f64 qCMeshSimplifier::CollapseError(u32 a, u32 b, f64 out[3], bool* swappable) const
{
    const qSSimplifyVertex& va = m_vVertices[a];
    const qSSimplifyVertex& vb = m_vVertices[b];
    const qSQuadric q = va.m_oQuadric + vb.m_oQuadric;
    const bool border = va.m_uBorder && vb.m_uBorder;
    const f64 det = q.Det(0, 1, 2, 1, 4, 5, 2, 5, 7);
    // The determinant is 0 when the planes do not fix a point, as in a flat area. Edges between
    // two border vertices also take the other way, which keeps the new vertex on the edge.
    if (det != 0.0 && !border)
    {
        // Cramer's rule for the point where the error's gradient is zero.
        out[0] = -q.Det(1, 2, 3, 4, 5, 6, 5, 7, 8) / det;
        out[1] = q.Det(0, 2, 3, 1, 5, 6, 2, 7, 8) / det;
        out[2] = -q.Det(0, 1, 3, 1, 4, 6, 2, 5, 8) / det;
        if (swappable)
            *swappable = true;
        return QuadricError(q, out[0], out[1], out[2]);
    }
    const f64* pa = va.m_adPosition;
    const f64* pb = vb.m_adPosition;
    const f64 mid[3] = {(pa[0] + pb[0]) / 2.0, (pa[1] + pb[1]) / 2.0, (pa[2] + pb[2]) / 2.0};
    const f64 ea = QuadricError(q, pa[0], pa[1], pa[2]);
    const f64 eb = QuadricError(q, pb[0], pb[1], pb[2]);
    const f64 em = QuadricError(q, mid[0], mid[1], mid[2]);
    const f64 error = std::min(ea, std::min(eb, em));
    // The smallest of three numbers does not depend on their order; with a NaN among them it does.
    if (swappable)
        *swappable = !std::isnan(ea) && !std::isnan(eb) && !std::isnan(em);
    // Ties go to the midpoint, then b, then a.
    const f64* best = mid;
    if (em != error)
        best = eb == error ? pb : (ea == error ? pa : mid);
    std::memcpy(out, best, sizeof(f64) * 3);
    return error;
}

// Closes the gaps in place and keeps the order; the texture coordinates run parallel to the
// triangles and move with them. Triangle indices held in m_vRefs no longer fit afterwards, so the
// references must be rebuilt or dropped.
void qCMeshSimplifier::RemoveDeletedTriangles()
{
    const bool texCoords = !m_vTexCoords.empty();
    size_t kept = 0;
    for (size_t i = 0; i < m_vTriangles.size(); ++i)
    {
        if (m_vTriangles[i].m_uDeleted)
            continue;
        if (texCoords)
            m_vTexCoords[kept] = m_vTexCoords[i];
        m_vTriangles[kept++] = m_vTriangles[i];
    }
    m_vTriangles.resize(kept);
    if (texCoords)
        m_vTexCoords.resize(kept);
}

// Iteration 0 works out normals, quadrics, edge errors and border flags from the input mesh. Later
// calls drop deleted triangles and rebuild only the references, so that quadrics go on gathering
// through the collapses.
void qCMeshSimplifier::RefreshWorkspace(u32 iteration)
{
    if (iteration > 0)
        RemoveDeletedTriangles();
    if (iteration == 0)
    {
        for (qSSimplifyVertex& v : m_vVertices)
            v.m_oQuadric = qSQuadric(0.0);
        for (qSSimplifyTriangle& t : m_vTriangles)
        {
            const f64* p0 = m_vVertices[t.m_auVertex[0]].m_adPosition;
            const f64* p1 = m_vVertices[t.m_auVertex[1]].m_adPosition;
            const f64* p2 = m_vVertices[t.m_auVertex[2]].m_adPosition;
            f64 e1[3], e2[3];
            Sub(p1, p0, e1);
            Sub(p2, p0, e2);
            Cross(e1, e2, t.m_adNormal);
            Normalise(t.m_adNormal);
            const f64* n = t.m_adNormal;
            // The plane is n.p + d = 0 with d = -n.p0, and it is added to the quadric of all three
            // corners.
            const qSQuadric plane = qSQuadric::FromPlane(n[0], n[1], n[2], -Dot(n, p0));
            for (u32 k = 0; k < 3; ++k)
            {
                qSQuadric& q = m_vVertices[t.m_auVertex[k]].m_oQuadric;
                q = q + plane;
            }
        }
        // Needs a walk of its own: an edge's error reads the quadrics of both ends, which are
        // complete only after the loop above.
        for (qSSimplifyTriangle& t : m_vTriangles)
        {
            f64 p[3];
            for (u32 k = 0; k < 3; ++k)
                t.m_adError[k] = CollapseError(t.m_auVertex[k], t.m_auVertex[kNext[k]], p);
            // Slot 3 holds the smallest edge error, with which CollapsePass passes over a triangle
            // in one comparison.
            t.m_adError[3] = std::min(t.m_adError[0], std::min(t.m_adError[1], t.m_adError[2]));
        }
    }

    for (qSSimplifyVertex& v : m_vVertices)
    {
        v.m_uFirstRef = 0;
        v.m_uRefCount = 0;
    }
    for (const qSSimplifyTriangle& t : m_vTriangles)
        for (u32 k = 0; k < 3; ++k)
            ++m_vVertices[t.m_auVertex[k]].m_uRefCount;
    // Turns the counts into start offsets: counts 2, 3, 1 give starts 0, 2, 5. The counts return
    // to 0 because the fill below uses them as write positions, which brings them back to their
    // old values.
    u64 start = 0;
    for (qSSimplifyVertex& v : m_vVertices)
    {
        v.m_uFirstRef = start;
        start += v.m_uRefCount;
        v.m_uRefCount = 0;
    }
    // Collapses append the references of the triangles they relink: room for as many again spares
    // copying the whole array when it first grows.
    if (m_vRefs.capacity() < 3 * m_vTriangles.size())
        m_vRefs.reserve(6 * m_vTriangles.size());
    m_vRefs.resize(3 * m_vTriangles.size());
    for (size_t i = 0; i < m_vTriangles.size(); ++i)
    {
        for (u32 k = 0; k < 3; ++k)
        {
            qSSimplifyVertex& v = m_vVertices[m_vTriangles[i].m_auVertex[k]];
            m_vRefs[v.m_uFirstRef + v.m_uRefCount] = {u32(i), k};
            ++v.m_uRefCount;
        }
    }

    // Runs after the references are built, as it walks each vertex's triangles through them.
    // Around an inner vertex a neighbour is met twice, while the two ends of an open fan are met
    // once.
    if (iteration == 0)
    {
        // A neighbour met by exactly one triangle of a vertex lies across an open edge.
        std::vector<u32> counts;
        std::vector<u32> ids;
        for (qSSimplifyVertex& v : m_vVertices)
        {
            counts.clear();
            ids.clear();
            for (u64 j = 0; j < v.m_uRefCount; ++j)
            {
                const qSSimplifyTriangle& t = m_vTriangles[m_vRefs[v.m_uFirstRef + j].m_uTriangle];
                for (u32 k = 0; k < 3; ++k)
                {
                    const u32 id = t.m_auVertex[k];
                    size_t at = 0;
                    while (at < ids.size() && ids[at] != id)
                        ++at;
                    if (at == ids.size())
                    {
                        ids.push_back(id);
                        counts.push_back(1);
                    }
                    else
                    {
                        ++counts[at];
                    }
                }
            }
            for (size_t j = 0; j < ids.size(); ++j)
            {
                if (counts[j] == 1)
                    m_vVertices[ids[j]].m_uBorder = 1;
            }
        }
    }
}

// Only a hint to the processor, without effect on the result. It asks early for the two parts of
// each triangle that WouldFoldOver reads, the flags and the normal.
void qCMeshSimplifier::PrefetchFan(u32 vertex) const
{
    const qSSimplifyVertex& v = m_vVertices[vertex];
    const qSSimplifyRef* refs = m_vRefs.data() + v.m_uFirstRef;
    for (u64 k = 0; k < v.m_uRefCount; ++k)
    {
        const qSSimplifyTriangle& t = m_vTriangles[refs[k].m_uTriangle];
        __builtin_prefetch(&t.m_uDeleted);
        __builtin_prefetch(&t.m_adNormal[2]);
    }
}

// Tests the triangles around i0 as if i0 stood at p, with i1 as the other end of the edge. folds
// needs one entry per reference of i0 and marks the triangles that vanish with the edge. After a
// true result it is only partly filled and must not be used.
bool qCMeshSimplifier::WouldFoldOver(const f64 p[3], u32 i0, u32 i1, std::vector<u8>& folds) const
{
    // Every neighbour of an inner vertex is a corner of two triangles of its fan: its direction
    // from p is worked out once.
    struct SDirection
    {
        u32 m_uVertex;
        f64 m_ad[3];
    };
    SDirection directions[kFanDirections];
    u32 known = 0;
    const auto direction = [&](u32 c, f64 out[3]) {
        for (u32 i = 0; i < known; ++i)
            if (directions[i].m_uVertex == c)
            {
                std::memcpy(out, directions[i].m_ad, sizeof(directions[i].m_ad));
                return;
            }
        Sub(m_vVertices[c].m_adPosition, p, out);
        Normalise(out);
        // Once the table is full, further directions are worked out at each use, with the same
        // result.
        if (known < kFanDirections)
        {
            directions[known].m_uVertex = c;
            std::memcpy(directions[known++].m_ad, out, sizeof(directions[0].m_ad));
        }
    };
    const qSSimplifyVertex& v0 = m_vVertices[i0];
    for (u64 k = 0; k < v0.m_uRefCount; ++k)
    {
        const qSSimplifyRef& r = m_vRefs[v0.m_uFirstRef + k];
        const qSSimplifyTriangle& t = m_vTriangles[r.m_uTriangle];
        // References to deleted triangles stay in the lists until the next refresh. Their folds
        // entry is not written, so readers of folds must test m_uDeleted first.
        if (t.m_uDeleted)
            continue;
        const u32 c1 = t.m_auVertex[kNext[r.m_uCorner]];
        const u32 c2 = t.m_auVertex[kPrev[r.m_uCorner]];
        if (c1 == i1 || c2 == i1)
        {
            folds[k] = 1; // the triangle disappears with the edge
            continue;
        }
        f64 d1[3], d2[3];
        direction(c1, d1);
        direction(c2, d2);
        // The two edges at p would run within about 2.6 degrees of one line, leaving a sliver.
        if (std::fabs(Dot(d1, d2)) > 0.999)
            return true;
        folds[k] = 0;
        f64 n[3];
        Cross(d1, d2, n);
        Normalise(n);
        // Refuses a turn of more than about 78 degrees. The normal compared with is the one from
        // iteration 0 and is not updated when corners move, so small turns over several collapses
        // add up against this limit.
        if (Dot(n, t.m_adNormal) < 0.2)
            return true;
    }
    return false;
}

// Solves the weights of a, b and c from dot products; for a point off the plane they are those of
// its projection. For a = (0,0,0), b = (1,0,0), c = (0,1,0) and p = (0.25,0.5,0) they are 0.25,
// 0.25 and 0.5.
void qCMeshSimplifier::BarycentricWeights(const f64 p[3], const f64 a[3], const f64 b[3], const f64 c[3], f64 out[3])
{
    f64 e0[3], e1[3], e2[3];
    Sub(b, a, e0);
    Sub(c, a, e1);
    Sub(p, a, e2);
    const f64 d00 = Dot(e0, e0), d01 = Dot(e0, e1), d11 = Dot(e1, e1), d20 = Dot(e2, e0), d21 = Dot(e2, e1);
    const f64 denominator = d00 * d11 - d01 * d01;
    out[1] = (d11 * d20 - d01 * d21) / denominator;
    out[2] = (d00 * d21 - d01 * d20) / denominator;
    out[0] = 1.0 - out[1] - out[2];
}

// Gives the moving corner the texture coordinate found at p in each remaining triangle. The
// weights are measured in the triangle as it was, so this must run before the vertex's position is
// overwritten.
void qCMeshSimplifier::RemapTexCoords(u32 vertex, const f64 p[3], const std::vector<u8>& folds)
{
    const qSSimplifyVertex& v = m_vVertices[vertex];
    for (u64 k = 0; k < v.m_uRefCount; ++k)
    {
        const qSSimplifyRef r = m_vRefs[v.m_uFirstRef + k];
        qSSimplifyTriangle& t = m_vTriangles[r.m_uTriangle];
        if (t.m_uDeleted || folds[k])
            continue;
        f64 w[3];
        BarycentricWeights(p, m_vVertices[t.m_auVertex[0]].m_adPosition, m_vVertices[t.m_auVertex[1]].m_adPosition,
                           m_vVertices[t.m_auVertex[2]].m_adPosition, w);
        f64(&corners)[3][3] = m_vTexCoords[r.m_uTriangle].m_aad;
        f64 uv[3];
        for (u32 i = 0; i < 3; ++i)
            uv[i] = w[0] * corners[0][i] + w[1] * corners[1][i] + w[2] * corners[2][i];
        std::memcpy(corners[r.m_uCorner], uv, sizeof(uv));
    }
}

// The error of an edge at i0, kept for the length of one collapse because two neighbouring
// triangles usually share it. It holds only after i0 has its new position and quadric, and
// CollapsePass empties the table before each collapse.
f64 qCMeshSimplifier::MovedEdgeError(u32 i0, u32 a, u32 b)
{
    const u32 other = a == i0 ? b : a;
    for (u32 i = 0; i < m_uEdgeErrors; ++i)
        if (m_aEdgeErrors[i].m_uOther == other)
            return m_aEdgeErrors[i].m_fError;
    f64 p[3];
    bool swappable = false;
    const f64 error = CollapseError(a, b, p, &swappable);
    // The two triangles name the edge in opposite directions, so only an error that does not
    // depend on the order may be shared. With a full table the error is simply not kept.
    if (swappable && m_uEdgeErrors < kEdgeErrors)
        m_aEdgeErrors[m_uEdgeErrors++] = {other, error};
    return error;
}

// Hands the triangles of vertex over to i0 and appends their references at the end of m_vRefs. It
// runs for i0 first and then for the vanishing end, so that both sets of references form one run.
void qCMeshSimplifier::RelinkTriangles(u32 i0, u32 vertex, const std::vector<u8>& folds, u64& deleted)
{
    // Appending to the references while reading them: copy each first, and use indices.
    const u64 first = m_vVertices[vertex].m_uFirstRef;
    const u64 count = m_vVertices[vertex].m_uRefCount;
    for (u64 k = 0; k < count; ++k)
    {
        const qSSimplifyRef r = m_vRefs[first + k];
        qSSimplifyTriangle& t = m_vTriangles[r.m_uTriangle];
        if (t.m_uDeleted)
            continue;
        // A triangle on the collapsed edge is in both fans. The first call marks it deleted and
        // the second skips it, so it is counted once.
        if (folds[k])
        {
            t.m_uDeleted = 1;
            ++deleted;
            continue;
        }
        t.m_auVertex[r.m_uCorner] = i0;
        // Keeps the triangle from starting another collapse in this pass; CollapsePass compares
        // this mark with the pass number.
        t.m_uDirty = m_uPass;
        // The edge facing the corner is worked out again too: its stored error may still be the
        // first pass's, taken before the border flags were known.
        const u32 facing = kNext[r.m_uCorner];
        // Edge e runs from corner e to the next one, so for corner 0 the edge without the moved
        // vertex is edge 1.
        for (u32 e = 0; e < 3; ++e)
        {
            if (e == facing)
            {
                f64 p[3];
                t.m_adError[e] = CollapseError(t.m_auVertex[e], t.m_auVertex[kNext[e]], p);
            }
            else
                t.m_adError[e] = MovedEdgeError(i0, t.m_auVertex[e], t.m_auVertex[kNext[e]]);
        }
        t.m_adError[3] = std::min(t.m_adError[0], std::min(t.m_adError[1], t.m_adError[2]));
        m_vRefs.push_back(r);
    }
}

// Walks the triangles and collapses at most one edge of each: i1 merges into i0, whose position,
// quadric and references are replaced. deleted grows by the triangles lost. Triangles and vertices
// are not resized here, so references to them hold through the pass, while m_vRefs may move.
void qCMeshSimplifier::CollapsePass(f64 threshold, bool thresholdMode, u64 triangleCount, u64 target, u64& deleted)
{
    for (size_t i = 0; i < m_vTriangles.size(); ++i)
    {
        {
            const qSSimplifyTriangle& t = m_vTriangles[i];
            if (t.m_adError[3] > threshold || t.m_uDeleted || t.m_uDirty == m_uPass)
                continue;
        }
        for (u32 j = 0; j < 3; ++j)
        {
            qSSimplifyTriangle& t = m_vTriangles[i];
            const u32 i0 = t.m_auVertex[j];
            const u32 i1 = t.m_auVertex[kNext[j]];
            qSSimplifyVertex& v0 = m_vVertices[i0];
            qSSimplifyVertex& v1 = m_vVertices[i1];
            // Threshold mode accepts an error equal to the limit, so a threshold of 0 still merges
            // exactly flat areas, and it leaves border vertices alone. The other mode needs two
            // border vertices or none, which keeps an inner vertex from pulling the border
            // inwards.
            const bool tried = thresholdMode
                                   ? t.m_adError[j] <= threshold && !v0.m_uBorder && !v1.m_uBorder
                                   : t.m_adError[j] < threshold && v0.m_uBorder == v1.m_uBorder;
            if (!tried)
                continue;
            PrefetchFan(i0);
            PrefetchFan(i1);
            f64 p[3];
            // Called for the position alone; the stored error has already passed the test.
            CollapseError(i0, i1, p);
            m_vFolds0.resize(v0.m_uRefCount);
            m_vFolds1.resize(v1.m_uRefCount);
            // Both fans must accept p before anything is changed, as a collapse is not undone.
            if (WouldFoldOver(p, i0, i1, m_vFolds0) || WouldFoldOver(p, i1, i0, m_vFolds1))
                continue;
            if ((t.m_uAttributes & 4) && !m_vTexCoords.empty())
            {
                RemapTexCoords(i0, p, m_vFolds0);
                RemapTexCoords(i1, p, m_vFolds1);
            }
            // Position and quadric change after the texture coordinates are remapped and before
            // the triangles are relinked: the first step needs the old position, the second works
            // out errors from the new values.
            std::memcpy(v0.m_adPosition, p, sizeof(p));
            v0.m_oQuadric = v1.m_oQuadric + v0.m_oQuadric;
            const size_t r0 = m_vRefs.size();
            m_uEdgeErrors = 0;
            RelinkTriangles(i0, i0, m_vFolds0, deleted);
            RelinkTriangles(i0, i1, m_vFolds1, deleted);
            const size_t n = m_vRefs.size() - r0;
            // The new run goes back into i0's old place if it fits; otherwise i0 points to the end
            // of the array. Fans of 6 and 4 sharing two triangles leave 4 + 2 = 6, which fits;
            // fans of 6 and 6 leave 8, which does not.
            if (n <= v0.m_uRefCount)
            {
                if (n)
                    std::memmove(&m_vRefs[v0.m_uFirstRef], &m_vRefs[r0], n * sizeof(qSSimplifyRef));
                m_vRefs.resize(r0); // the copies appended are read no more
            }
            else
            {
                v0.m_uFirstRef = r0;
            }
            v0.m_uRefCount = n;
            // Triangle i has now been relinked or deleted, so its other edges wait for a later
            // pass.
            break;
        }
        // Checked after each triangle, so the count falls below the target by no more than one
        // collapse removes.
        if (!thresholdMode && triangleCount - deleted <= target)
            break;
    }
}

void qCMeshSimplifier::SimplifyToCount(u32 target, f64 exponent)
{
    // 0 is no pass number, as passes count from 1, so no triangle starts out dirty.
    for (qSSimplifyTriangle& t : m_vTriangles)
        t.m_uDeleted = t.m_uDirty = 0;
    u64 deleted = 0;
    const u64 triangleCount = m_vTriangles.size();
    for (u32 iteration = 0; iteration < kCountModePasses; ++iteration)
    {
        if (!CountPass(iteration, triangleCount, target, exponent, deleted))
            break;
    }
    CompactWorkspace();
}

// One pass towards the target; false means that enough triangles are gone and the loop can end.
bool qCMeshSimplifier::CountPass(u32 iteration, u64 triangleCount, u64 target, f64 exponent, u64& deleted)
{
    if (triangleCount - deleted <= target)
        return false;
    // Iteration 0 must refresh, as it builds the workspace. After that every fifth pass does; in
    // between, the reference lists kept up by the collapses stay usable.
    if (iteration % 5 == 0)
        RefreshWorkspace(iteration);
    // A new pass number clears every triangle's dirty mark without a walk over them.
    m_uPass = iteration + 1;
    // The limit rises from pass to pass, so cheap edges go first. With exponent 3, iteration 0
    // gives 2.7e-8 and iteration 2 gives 1.25e-7.
    const f64 threshold = 0.000000001 * std::pow(f64(iteration + 3), exponent);
    CollapsePass(threshold, false, triangleCount, target, deleted);
    return true;
}

// The limit grows evenly: step 0.5 gives 0.5, 1 and 1.5. Each pass starts from fresh references,
// and the first pass that deletes nothing ends the run, even if a higher limit would have found
// more.
void qCMeshSimplifier::SimplifyByThreshold(u32 maxIterations, f64 step)
{
    for (qSSimplifyTriangle& t : m_vTriangles)
        t.m_uDeleted = t.m_uDirty = 0;
    u64 deleted = 0;
    for (u32 iteration = 0; iteration < maxIterations; ++iteration)
    {
        RefreshWorkspace(iteration);
        m_uPass = iteration + 1;
        const f64 threshold = f64(iteration + 1) * step;
        CollapsePass(threshold, true, 0, 0, deleted);
        if (deleted == 0)
            break;
        // Counted per pass, for the test above.
        deleted = 0;
    }
    CompactWorkspace();
}

// Drops deleted triangles and the vertices that no triangle names. The reference fields get a
// second use here, m_uRefCount as a used mark and m_uFirstRef as the new index, so the reference
// lists are void afterwards.
void qCMeshSimplifier::CompactWorkspace()
{
    for (qSSimplifyVertex& v : m_vVertices)
        v.m_uRefCount = 0;
    RemoveDeletedTriangles();
    for (const qSSimplifyTriangle& t : m_vTriangles)
        for (u32 k = 0; k < 3; ++k)
            m_vVertices[t.m_auVertex[k]].m_uRefCount = 1;
    u64 used = 0;
    for (size_t i = 0; i < m_vVertices.size(); ++i)
    {
        if (!m_vVertices[i].m_uRefCount)
            continue;
        m_vVertices[i].m_uFirstRef = used;
        // Only the position moves. The slot's own m_uFirstRef must survive, as the loop below
        // looks up new indices by old vertex number: with 0, 2 and 3 in use, vertex 3 becomes 2.
        std::memcpy(m_vVertices[used].m_adPosition, m_vVertices[i].m_adPosition, sizeof(f64) * 3);
        ++used;
    }
    for (qSSimplifyTriangle& t : m_vTriangles)
        for (u32 k = 0; k < 3; ++k)
            t.m_auVertex[k] = u32(m_vVertices[t.m_auVertex[k]].m_uFirstRef);
    m_vVertices.resize(used);
}

// Copies positions and triangles into a double-precision workspace, collapses edges there and
// writes the result into this mesh. source may be this mesh, because it is read completely before
// the vertices are cleared.
void qSTriangleMesh::Simplify(const qSTriangleMesh& source, const qSMeshSimplifySettings& settings)
{
    if (settings.IsEmptyResult())
    {
        Clear();
        return;
    }
    if (settings.IsPassThrough(source))
    {
        if (this != &source)
            CopyFrom(source);
        return;
    }

    qCMeshSimplifier simplifier;
    const u32 vertexCount = source.GetNbVertices();
    simplifier.m_vVertices.resize(vertexCount);
    for (u32 i = 0; i < vertexCount; ++i)
    {
        const qCVec3& p = source.m_vVertices[i].m_v3Position;
        f64* out = simplifier.m_vVertices[i].m_adPosition;
        out[0] = p.m_fX;
        out[1] = p.m_fY;
        out[2] = p.m_fZ;
    }
    // A triangle naming a vertex past the count would be read out of bounds: it is left out.
    u32 skipped = 0;
    simplifier.m_vTriangles.reserve(source.GetNbTriangles());
    for (const qSTriangle& t : source.m_vTriangles)
    {
        if (t.m_auIndex[0] >= vertexCount || t.m_auIndex[1] >= vertexCount || t.m_auIndex[2] >= vertexCount)
        {
            ++skipped;
            continue;
        }
        // Only the corner indices are filled in; normals and errors come from the refresh in
        // iteration 0.
        qSSimplifyTriangle& w = simplifier.m_vTriangles.emplace_back();
        std::memcpy(w.m_auVertex, t.m_auIndex, sizeof(w.m_auVertex));
    }
    if (skipped)
        qLogWarn("qSTriangleMesh::Simplify: %u of %u triangles name vertices past the mesh's %u vertices; left out",
                 skipped, source.GetNbTriangles(), vertexCount);

    if (settings.m_uThresholdMode)
    {
        simplifier.SimplifyByThreshold(settings.m_uMaxIterations, f64(settings.m_fThresholdStep));
    }
    else
    {
        // The smaller of the two limits holds: 1000 vertices with ratio 0.25 and target 400 give
        // 250. Without a target count the ratio decides alone.
        u32 target = settings.m_uTargetCount == kNoTarget ? 2147483647u : settings.m_uTargetCount;
        if (settings.m_fRatio < 1.0f)
            target = std::min(target, u32(f64(vertexCount) * f64(settings.m_fRatio)));
        simplifier.SimplifyToCount(target, f64(std::max<u32>(target, 3)));
    }

    // Only positions and triangles survive: every vertex (and layer element) starts zeroed.
    SetVertexCount(0);
    SetVertexCount(u32(simplifier.m_vVertices.size()));
    for (u32 i = 0; i < m_vVertices.GetCount(); ++i)
    {
        const f64* p = simplifier.m_vVertices[i].m_adPosition;
        m_vVertices[i].m_v3Position = qCVec3(f32(p[0]), f32(p[1]), f32(p[2]));
    }
    // The indices already name the compacted vertices, so they are copied as they are.
    SetTriangleCount(u32(simplifier.m_vTriangles.size()));
    for (u32 i = 0; i < m_vTriangles.GetCount(); ++i)
        std::memcpy(m_vTriangles[i].m_auIndex, simplifier.m_vTriangles[i].m_auVertex, sizeof(m_vTriangles[i].m_auIndex));
}
