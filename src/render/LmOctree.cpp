/*
 * Prepares triangles and segments for blocking tests, sorts copies of the triangles into a shallow
 * octree, and walks it to say whether a segment enters a front face. BuildAtDepth filters the
 * incoming list by box, then hands it to eight octants or keeps it as a leaf, which gets a
 * qSLmLeafIndex when the list is long. A query goes down the same way, and both the index and the
 * plain leaf scan end in LmIntersectTriangle, which writes the hit into the ray. That hit points
 * at a leaf's copy of a triangle, so the tree must outlive its use.
 */
#include "render/LmOctree.h"

#include <algorithm>
#include <cmath>

namespace
{
// Serves as a distance for the segment's two ends, which must lie further than this on opposite
// sides of the plane, and as the smallest divisor accepted in LmIntersectTriangle.
constexpr f32 kLmPlaneEpsilon = 1e-5f;
// Deeper than any tree the split rule builds from a root (two levels); bounds the split of a
// caller-given box whose list holds triangles far larger than it, which would otherwise go on
// halving for ever (each level holds eight times as many nodes).
constexpr u32 kLmOctreeMaxDepth = 4;
// Leaves above this many triangles get a bounding-volume index.
constexpr u32 kLmLeafIndexThreshold = 16;
constexpr u32 kLmIndexLeafSize = 2;

// Ties go to the later axis: (0.5, 0.5, 0) answers 1. Dropping the largest component of a normal
// leaves the projection in which the triangle keeps the most area, so the edge matrix in Setup
// stays well conditioned.
u32 LmDominantAxis(const qCVec3& n)
{
    const f32 ax = std::fabs(n.m_fX), ay = std::fabs(n.m_fY), az = std::fabs(n.m_fZ);
    const u32 xy = ay >= ax ? 1u : 0u;
    const f32 best = xy ? ay : ax;
    return az >= best ? 2u : xy;
}

// The extents of the inverted empty box overflow to infinity here, so an empty triangle list
// compares as wide spread in BuildAtDepth; the IsEmpty test there is what stops it from splitting.
f32 LmHalfDiagonal(const f32* box)
{
    const f32 dx = box[3] - box[0], dy = box[4] - box[1], dz = box[5] - box[2];
    return 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Touching counts as overlap, so a triangle lying exactly on the face between two octants goes to
// both and neither side can miss it. The inverted empty box overlaps nothing.
bool LmBoxesOverlap(const f32* a, const f32* b)
{
    for (u32 k = 0; k < 3; ++k)
        if (a[k] > b[k + 3] || a[k + 3] < b[k])
            return false;
    return true;
}

// Slab test with the inverse direction computed once per query.
struct SLmSlabRay
{
    f32 m_afStart[3];
    // Zero on a flat axis, where Hits compares positions and does not read it. An infinite inverse
    // would turn 0 times infinity into NaN when the start lies on a box face.
    f32 m_afInverse[3];
    bool m_abFlat[3]; // the segment does not move along this axis
    f32 m_fLength;

    explicit SLmSlabRay(const qSLmRay& ray)
    {
        for (u32 k = 0; k < 3; ++k)
        {
            m_afStart[k] = ray.m_afStart[k];
            m_abFlat[k] = ray.m_afDirection[k] == 0.0f;
            m_afInverse[k] = m_abFlat[k] ? 0.0f : 1.0f / ray.m_afDirection[k];
        }
        m_fLength = ray.m_fLength;
    }

    // Narrows the distance interval in which the segment's line is inside the box, axis by axis.
    // From x = 0 along +x with a box from 2 to 3, the interval is 2 to 3: a length of 5 hits, a
    // length of 1 fails tNear <= m_fLength. A segment of no length is flat on all three axes, so
    // it hits just when its start is in the box.
    bool Hits(const f32* box) const
    {
        f32 tNear = -3.4e38f, tFar = 3.4e38f;
        for (u32 k = 0; k < 3; ++k)
        {
            if (m_abFlat[k])
            {
                if (m_afStart[k] < box[k] || m_afStart[k] > box[k + 3])
                    return false;
                continue;
            }
            f32 t0 = (box[k] - m_afStart[k]) * m_afInverse[k];
            f32 t1 = (box[k + 3] - m_afStart[k]) * m_afInverse[k];
            // A negative direction meets the box's upper face first, so the two distances arrive
            // in reverse order.
            if (t0 > t1)
                std::swap(t0, t1);
            tNear = std::max(tNear, t0);
            tFar = std::min(tFar, t1);
        }
        return tNear <= tFar && tNear <= m_fLength && tFar >= 0.0f;
    }
};
} // namespace

// A bounding-volume hierarchy over one leaf's triangles. Each node knows the smallest triangle index
// below it, so a query finds the hit of smallest index, the one a scan in list order finds first,
// while skipping every subtree that cannot improve on it.
struct qSLmLeafIndex
{
    struct SNode
    {
        f32 m_afBox[6];
        u32 m_uMinIndex;
        u32 m_uFirst; // first item (leaf) or first of two consecutive children
        u32 m_uCount; // items of a leaf; 0 for an inner node
    };
    std::vector<SNode> m_vNodes;
    std::vector<u32> m_vItems;

    // Expects a new, empty index, because node 0 must be the root. The reserve is a first estimate
    // and not a bound: splits may leave leaves of one item, so the node array can still grow while
    // BuildNode runs.
    void Build(const qCTVector<qSLmTriangle>& triangles)
    {
        const u32 n = triangles.GetCount();
        m_vItems.resize(n);
        for (u32 i = 0; i < n; ++i)
            m_vItems[i] = i;
        m_vNodes.reserve(2 * (n / kLmIndexLeafSize + 1));
        m_vNodes.push_back({});
        BuildNode(0, 0, n, triangles);
    }

    void BuildNode(u32 node, u32 first, u32 count, const qCTVector<qSLmTriangle>& triangles)
    {
        f32 box[6] = {3.4e38f, 3.4e38f, 3.4e38f, -3.4e38f, -3.4e38f, -3.4e38f};
        // Bounds of the box centres, kept apart from the node box because SplitItems bins by
        // centre. Large triangles can share a centre even when the node box is wide.
        f32 centres[6] = {3.4e38f, 3.4e38f, 3.4e38f, -3.4e38f, -3.4e38f, -3.4e38f};
        u32 minIndex = 0xFFFFFFFFu;
        for (u32 i = first; i < first + count; ++i)
        {
            const qSLmTriangle& t = triangles[m_vItems[i]];
            minIndex = std::min(minIndex, m_vItems[i]);
            for (u32 k = 0; k < 3; ++k)
            {
                box[k] = std::min(box[k], t.m_afBox[k]);
                box[k + 3] = std::max(box[k + 3], t.m_afBox[k + 3]);
                const f32 c = 0.5f * (t.m_afBox[k] + t.m_afBox[k + 3]);
                centres[k] = std::min(centres[k], c);
                centres[k + 3] = std::max(centres[k + 3], c);
            }
        }
        // Widened so that rounding in the slab test never loses a hit the triangle test finds.
        for (u32 k = 0; k < 3; ++k)
        {
            const f32 pad = 1e-5f * (std::fabs(box[k]) + std::fabs(box[k + 3]) + (box[k + 3] - box[k])) + 1e-6f;
            box[k] -= pad;
            box[k + 3] += pad;
        }
        SNode& out = m_vNodes[node];
        std::copy(box, box + 6, out.m_afBox);
        out.m_uMinIndex = minIndex;
        if (count <= kLmIndexLeafSize)
        {
            // Ascending order lets Intersect stop at the first hit in a leaf. It has to be
            // restored here because the partition and the median step in SplitItems shuffle the
            // items.
            std::sort(m_vItems.begin() + first, m_vItems.begin() + first + count);
            out.m_uFirst = first;
            out.m_uCount = count;
            return;
        }
        const u32 half = SplitItems(first, count, centres, triangles);
        const u32 children = u32(m_vNodes.size());
        // Written through the index and before the two pushes, since push_back may move the array
        // and leave the reference out dangling.
        m_vNodes[node].m_uFirst = children;
        m_vNodes[node].m_uCount = 0;
        m_vNodes.push_back({});
        m_vNodes.push_back({});
        // Both parts hold at least one item, because SplitItems answers a size from 1 to count -
        // 1, so the recursion shrinks and ends.
        BuildNode(children, first, half, triangles);
        BuildNode(children + 1, first + half, count - half, triangles);
    }

    // Splits the items by the surface-area heuristic over binned centroids on the three axes; the
    // median of the widest axis when no split helps. Answers the size of the first part.
    u32 SplitItems(u32 first, u32 count, const f32* centres, const qCTVector<qSLmTriangle>& triangles)
    {
        constexpr u32 kBins = 12;
        auto centre = [&](u32 item, u32 k) {
            return 0.5f * (triangles[item].m_afBox[k] + triangles[item].m_afBox[k + 3]);
        };
        auto area = [](const f32* b) {
            const f32 dx = b[3] - b[0], dy = b[4] - b[1], dz = b[5] - b[2];
            return dx * dy + dy * dz + dz * dx;
        };
        f32 bestCost = 3.4e38f;
        // Axis 3 means that no split has been found yet. bestBin is the first bin of the right
        // part.
        u32 bestAxis = 3, bestBin = 0;
        for (u32 k = 0; k < 3; ++k)
        {
            const f32 lo = centres[k], extent = centres[k + 3] - centres[k];
            // All centres coincide on this axis, so it cannot separate the items, and the bin
            // formula would divide by zero.
            if (!(extent > 0.0f))
                continue;
            f32 boxes[kBins][6];
            u32 counts[kBins] = {};
            for (auto& b : boxes)
            {
                b[0] = b[1] = b[2] = 3.4e38f;
                b[3] = b[4] = b[5] = -3.4e38f;
            }
            for (u32 i = first; i < first + count; ++i)
            {
                // The largest centre would fall one past the end, hence the clamp. With lo = 0 and
                // extent = 6, a centre of 3 goes to bin 6, and a centre of 6 gives 12 and is put
                // into bin 11.
                const u32 bin = std::min(kBins - 1, u32((centre(m_vItems[i], k) - lo) / extent * kBins));
                ++counts[bin];
                for (u32 a = 0; a < 3; ++a)
                {
                    boxes[bin][a] = std::min(boxes[bin][a], triangles[m_vItems[i]].m_afBox[a]);
                    boxes[bin][a + 3] = std::max(boxes[bin][a + 3], triangles[m_vItems[i]].m_afBox[a + 3]);
                }
            }
            // Costs of splitting after bin b: the left sweep, then the right one.
            f32 leftArea[kBins];
            u32 leftCount[kBins];
            f32 acc[6] = {3.4e38f, 3.4e38f, 3.4e38f, -3.4e38f, -3.4e38f, -3.4e38f};
            u32 n = 0;
            for (u32 b = 0; b < kBins; ++b)
            {
                for (u32 a = 0; a < 3; ++a)
                {
                    acc[a] = std::min(acc[a], boxes[b][a]);
                    acc[a + 3] = std::max(acc[a + 3], boxes[b][a + 3]);
                }
                n += counts[b];
                // While no item has been swept, acc is still the inverted box and its area would
                // overflow, so 0 is stored; the right sweep skips such splits by their count.
                leftArea[b] = n ? area(acc) : 0.0f;
                leftCount[b] = n;
            }
            f32 right[6] = {3.4e38f, 3.4e38f, 3.4e38f, -3.4e38f, -3.4e38f, -3.4e38f};
            u32 m = 0;
            for (u32 b = kBins - 1; b > 0; --b)
            {
                for (u32 a = 0; a < 3; ++a)
                {
                    right[a] = std::min(right[a], boxes[b][a]);
                    right[a + 3] = std::max(right[a + 3], boxes[b][a + 3]);
                }
                m += counts[b];
                if (m == 0 || leftCount[b - 1] == 0)
                    continue;
                // Box area times item count on either side estimates the triangle tests a query
                // will pay for. The area function gives half the true surface, which does not
                // change which split is cheapest.
                const f32 cost = leftArea[b - 1] * f32(leftCount[b - 1]) + area(right) * f32(m);
                if (cost < bestCost)
                {
                    bestCost = cost;
                    bestAxis = k;
                    bestBin = b;
                }
            }
        }
        if (bestAxis < 3)
        {
            const f32 lo = centres[bestAxis], extent = centres[bestAxis + 3] - centres[bestAxis];
            // Repeats the binning formula exactly, so the items land on the same sides as in the
            // counts that were costed.
            auto* middle = std::partition(m_vItems.data() + first, m_vItems.data() + first + count, [&](u32 item) {
                return std::min(kBins - 1, u32((centre(item, bestAxis) - lo) / extent * kBins)) < bestBin;
            });
            const u32 left = u32(middle - (m_vItems.data() + first));
            if (left > 0 && left < count)
                return left;
        }
        // All centres together: halves of the widest axis by the median.
        u32 axis = 0;
        for (u32 k = 1; k < 3; ++k)
            if (centres[k + 3] - centres[k] > centres[axis + 3] - centres[axis])
                axis = k;
        const u32 half = count / 2;
        std::nth_element(m_vItems.begin() + first, m_vItems.begin() + first + half, m_vItems.begin() + first + count,
                         [&](u32 a, u32 b) {
                             // The sum of the two bounds is twice the centre, which orders the
                             // same way. Equal sums fall back to the triangle index, so coinciding
                             // centres still split into a definite order.
                             const f32 ca = triangles[a].m_afBox[axis] + triangles[a].m_afBox[axis + 3];
                             const f32 cb = triangles[b].m_afBox[axis] + triangles[b].m_afBox[axis + 3];
                             return ca < cb || (ca == cb && a < b);
                         });
        return half;
    }

    // Depth-first walk with an explicit stack that keeps the smallest index hit so far in best.
    // Each accepted hit overwrites the ray's hit fields, and later hits are accepted only with a
    // smaller index, so at the end the ray describes the triangle in best.
    bool Intersect(qSLmRay& ray, const qCTVector<qSLmTriangle>& triangles) const
    {
        const SLmSlabRay slab(ray);
        u32 best = 0xFFFFFFFFu;
        u32 stack[96];
        u32 top = 0;
        stack[top++] = 0;
        while (top)
        {
            const SNode& node = m_vNodes[stack[--top]];
            // If 5 is already hit, a subtree whose smallest index is 7 cannot improve the answer
            // and is dropped without a box test.
            if (node.m_uMinIndex >= best || !slab.Hits(node.m_afBox))
                continue;
            if (node.m_uCount)
            {
                for (u32 i = node.m_uFirst; i < node.m_uFirst + node.m_uCount; ++i)
                {
                    const u32 item = m_vItems[i];
                    if (item >= best)
                        break;
                    if (LmIntersectTriangle(ray, triangles[item]))
                    {
                        best = item;
                        break;
                    }
                }
                continue;
            }
            // The child that may hold the smaller index is visited first.
            const u32 a = node.m_uFirst, b = node.m_uFirst + 1;
            const bool aFirst = m_vNodes[a].m_uMinIndex <= m_vNodes[b].m_uMinIndex;
            // The preferred child is pushed last because the stack hands back the newest entry
            // first.
            stack[top++] = aFirst ? b : a;
            stack[top++] = aFirst ? a : b;
        }
        return best != 0xFFFFFFFFu;
    }
};

void qSLmTriangle::Setup(const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& n0, const qCVec3& n1,
                         const qCVec3& n2)
{
    // The box only grows from its present value, so Setup expects a freshly constructed triangle;
    // a second call would keep the old bounds as well.
    for (const qCVec3* p : {&p0, &p1, &p2})
        for (u32 k = 0; k < 3; ++k)
        {
            m_afBox[k] = std::min(m_afBox[k], (*p)[k]);
            m_afBox[k + 3] = std::max(m_afBox[k + 3], (*p)[k]);
        }
    const qCVec3* normals[3] = {&n0, &n1, &n2};
    for (u32 i = 0; i < 3; ++i)
        for (u32 k = 0; k < 3; ++k)
            m_afVertexNormals[i * 3 + k] = (*normals[i])[k];

    // The winding p0, p1, p2 decides which side is the front, the only side LmIntersectTriangle
    // lets a segment enter.
    qCVec3 n = (p1 - p0).Cross(p2 - p0);
    const f32 len = n.GetNorm();
    if (!(len > 0.0f))
    {
        // No plane: a zero normal that no segment crosses.
        std::fill(m_afPlane, m_afPlane + 4, 0.0f);
        std::fill(m_afBarycentric, m_afBarycentric + 4, 0.0f);
        m_afOrigin[0] = m_afOrigin[1] = 0.0f;
        return;
    }
    n /= len;
    m_afPlane[0] = n.m_fX;
    m_afPlane[1] = n.m_fY;
    m_afPlane[2] = n.m_fZ;
    m_afPlane[3] = n.Dot(p0);
    const u32 k = LmDominantAxis(n);
    // A normal along y gives k = 1, so the triangle is projected on z (U) and x (V).
    m_uAxisU = (k + 1) % 3;
    m_uAxisV = (k + 2) % 3;
    m_afOrigin[0] = p0[m_uAxisU];
    m_afOrigin[1] = p0[m_uAxisV];
    const qCVec3 e1 = p1 - p0, e2 = p2 - p0;
    const f32 e1u = e1[m_uAxisU], e1v = e1[m_uAxisV], e2u = e2[m_uAxisU], e2v = e2[m_uAxisV];
    // Equals the component of the unnormalised cross product on the dropped axis.
    const f32 det = e1u * e2v - e2u * e1v;
    if (det == 0.0f)
    {
        std::fill(m_afPlane, m_afPlane + 4, 0.0f);
        std::fill(m_afBarycentric, m_afBarycentric + 4, 0.0f);
        return;
    }
    // Inverts the matrix of the projected edges, so a hit offset becomes two weights. Edges (2, 0)
    // and (0, 4) give det 8 and the values 0.25, 0, 0, 0.5; the offset (1, 1) then has beta 0.5
    // and gamma 0.25.
    m_afBarycentric[0] = e1u / det;
    m_afBarycentric[1] = e2u / det;
    m_afBarycentric[2] = e1v / det;
    m_afBarycentric[3] = e2v / det;
}

// Clears the previous hit as well, so one ray record can be set up again for the next query.
void qSLmRay::Setup(const qCVec3& start, const qCVec3& end, u32 sourceId)
{
    const qCVec3 delta = end - start;
    m_fLength = delta.GetNorm();
    const qCVec3 direction = m_fLength > 0.0f ? delta / m_fLength : qCVec3();
    for (u32 k = 0; k < 3; ++k)
    {
        m_afStart[k] = start[k];
        m_afEnd[k] = end[k];
        m_afDelta[k] = delta[k];
        m_afDirection[k] = direction[k];
        m_afHitPoint[k] = 0.0f;
    }
    m_uSourceId = sourceId;
    m_fHitU = m_fHitV = 0.0f;
    m_pHitTriangle = nullptr;
}

f32 qSLmRay::GetHitNormal(qCVec3& normal) const
{
    normal = qCVec3();
    if (!m_pHitTriangle)
        return 0.0f;
    const f32* vn = m_pHitTriangle->m_afVertexNormals;
    // The weights belong to the first, second and third vertex in that order. Normals that
    // disagree shorten the blend: two perpendicular unit normals at one half each give a length of
    // about 0.71, and opposite ones can cancel to zero.
    const f32 w = 1.0f - m_fHitU - m_fHitV;
    for (u32 k = 0; k < 3; ++k)
        normal[k] = w * vn[k] + m_fHitU * vn[3 + k] + m_fHitV * vn[6 + k];
    const f32 len = normal.GetNorm();
    if (len > 0.0f)
        normal /= len;
    return len;
}

bool LmIntersectTriangle(qSLmRay& ray, const qSLmTriangle& t)
{
    const f32* n = t.m_afPlane;
    // Signed distance of the start from the plane; h is the same for the end. The negated
    // comparisons also reject NaN.
    const f32 g = n[0] * ray.m_afStart[0] + n[1] * ray.m_afStart[1] + n[2] * ray.m_afStart[2] - n[3];
    // Only a segment starting in front can enter the front face (the test below on a).
    if (!(g > kLmPlaneEpsilon))
        return false;
    const f32 h = n[0] * ray.m_afEnd[0] + n[1] * ray.m_afEnd[1] + n[2] * ray.m_afEnd[2] - n[3];
    if (!(h < -kLmPlaneEpsilon))
        return false;
    const f32 a = -(n[0] * ray.m_afDelta[0] + n[1] * ray.m_afDelta[1] + n[2] * ray.m_afDelta[2]);
    if (!(a >= kLmPlaneEpsilon))
        return false;
    // Fraction of the way from start to end. A start 3 in front and an end 1 behind give a = 4 and
    // s = 0.75.
    const f32 s = g / a;
    f32 hit[3];
    for (u32 k = 0; k < 3; ++k)
        hit[k] = ray.m_afStart[k] + ray.m_afDelta[k] * s;
    const f32 du = hit[t.m_uAxisU] - t.m_afOrigin[0];
    const f32 dv = hit[t.m_uAxisV] - t.m_afOrigin[1];
    const f32* b = t.m_afBarycentric;
    const f32 beta = du * b[3] - dv * b[1];
    const f32 gamma = dv * b[0] - du * b[2];
    if (!(beta > 0.0f && gamma > 0.0f && beta + gamma <= 1.0f))
        return false;
    for (u32 k = 0; k < 3; ++k)
        ray.m_afHitPoint[k] = hit[k];
    ray.m_fHitU = beta;
    ray.m_fHitV = gamma;
    ray.m_pHitTriangle = &t;
    return true;
}

bool LmIntersectBox(const qSLmRay& ray, const f32* box)
{
    return SLmSlabRay(ray).Hits(box);
}

qCLmOctreeNode::~qCLmOctreeNode()
{
    Clear();
}

void qCLmOctreeNode::Clear()
{
    delete[] m_pChildren;
    m_pChildren = nullptr;
    delete m_pIndex;
    m_pIndex = nullptr;
    m_vTriangles.Clear();
}

void qCLmOctreeNode::Build(const qCTVector<qSLmTriangle>& triangles, const f32* box)
{
    BuildAtDepth(triangles, box, 0);
}

void qCLmOctreeNode::BuildAtDepth(const qCTVector<qSLmTriangle>& triangles, const f32* box, u32 depth)
{
    // Runs before the incoming list is read, so that list must not be this node's own
    // m_vTriangles.
    Clear();
    f32 all[6] = {3.4e38f, 3.4e38f, 3.4e38f, -3.4e38f, -3.4e38f, -3.4e38f};
    for (const qSLmTriangle& t : triangles)
        for (u32 k = 0; k < 3; ++k)
        {
            all[k] = std::min(all[k], t.m_afBox[k]);
            all[k + 3] = std::max(all[k + 3], t.m_afBox[k + 3]);
        }
    bool split = true;
    if (box)
    {
        std::copy(box, box + 6, m_afBox);
        // Compares the spread of the whole incoming list, before filtering, with this box. An
        // octant of a root has half the root's diagonal, so the ratio is 2 and it stays a leaf; a
        // list spread more than four times the box splits further.
        split = LmHalfDiagonal(all) > 4.0f * LmHalfDiagonal(m_afBox);
    }
    else
        std::copy(all, all + 6, m_afBox);

    // Tests boxes and not the triangles themselves, so a triangle reaching into several octants is
    // copied into each of them.
    for (const qSLmTriangle& t : triangles)
        if (LmBoxesOverlap(t.m_afBox, m_afBox))
            m_vTriangles.Append(t);

    if (split && !m_vTriangles.IsEmpty() && depth < kLmOctreeMaxDepth)
    {
        f32 mid[3];
        for (u32 k = 0; k < 3; ++k)
            mid[k] = 0.5f * (m_afBox[k] + m_afBox[k + 3]);
        m_pChildren = new qCLmOctreeNode[8];
        for (u32 i = 0; i < 8; ++i)
        {
            // Bit 2 of the child number picks the upper half in x, bit 1 in y and bit 0 in z:
            // child 5 is upper x, lower y, upper z.
            const u32 upper[3] = {(i >> 2) & 1u, (i >> 1) & 1u, i & 1u};
            f32 octant[6];
            for (u32 k = 0; k < 3; ++k)
            {
                octant[k] = upper[k] ? mid[k] : m_afBox[k];
                octant[k + 3] = upper[k] ? m_afBox[k + 3] : mid[k];
            }
            m_pChildren[i].BuildAtDepth(m_vTriangles, octant, depth + 1);
        }
        // The octants have taken their copies by now, so an inner node keeps no triangles of its
        // own.
        m_vTriangles.Clear();
        return;
    }
    if (m_vTriangles.GetCount() > kLmLeafIndexThreshold)
    {
        // Built last because the index stores positions in m_vTriangles; changing the list
        // afterwards would make them wrong.
        m_pIndex = new qSLmLeafIndex;
        m_pIndex->Build(m_vTriangles);
    }
}

bool qCLmOctreeNode::Intersect(qSLmRay& ray) const
{
    if (!LmIntersectBox(ray, m_afBox))
        return false;
    if (m_pChildren)
    {
        // The first octant with a hit ends the search. A leaf triangle may extend past its octant,
        // so the hit point can lie outside the box that was tested.
        for (u32 i = 0; i < 8; ++i)
            if (m_pChildren[i].Intersect(ray))
                return true;
        return false;
    }
    if (m_pIndex)
        return m_pIndex->Intersect(ray, m_vTriangles);
    for (const qSLmTriangle& t : m_vTriangles)
        if (LmIntersectTriangle(ray, t))
            return true;
    return false;
}
