/*
 * Unwraps a triangle mesh into light-map charts and fills a grid of lumels for each object.
 * Vertices come first, then the triangles that name them, then Unwrap, which floods triangles into
 * groups, makes one chart per triangle, merges charts greedily, gives each chart its own corners
 * and packs and rasterises them. Positions carry the adjacency between triangles, while corners
 * carry normals and texture coordinates. Charts and triangles refer to each other by index, so a
 * chart emptied by a merge stays in the list and later steps skip it.
 */
#include "render/LightmapMesh.h"

#include "kernel/system/Log.h"
#include "maths/Random.h"
#include "maths/Rect.h"

#include <algorithm>
#include <cmath>

namespace
{
// Marks a refused merge. ComputeBestPartner starts from this value and takes only lower costs, so
// a refused pair is never chosen.
constexpr f32 kLmNoCost = 1e8f;
constexpr f32 kLmMaxMergedArea = 3.5e7f;
// Perimeter squared over 4 pi times the area is 1 for a circle and grows as a shape gets less
// compact.
constexpr f32 kLmFourPi = 12.566371f;
// Bins are tried at sides 4, 54, 104 and so on.
constexpr u32 kLmFirstBinSize = 4;
constexpr u32 kLmBinGrowth = 50;
constexpr u32 kLmMaxBinSize = 1024;
constexpr f32 kLmTexCoordScale = 1024.0f;
// A chart count above this cannot fit any bin; keeps the conversion to u32 defined.
constexpr f64 kLmMaxCount = 1e6;

// Direction is ignored because two neighbours with the same winding run along their shared edge in
// opposite ways, one from 3 to 7 and the other from 7 to 3.
bool LmSameEdge(const qSLmEdge& a, const qSLmEdge& b)
{
    return (a.m_uA == b.m_uA && a.m_uB == b.m_uB) || (a.m_uA == b.m_uB && a.m_uB == b.m_uA);
}

bool LmHasEdge(const qCTVector<qSLmEdge>& edges, const qSLmEdge& e)
{
    for (const qSLmEdge& o : edges)
        if (LmSameEdge(o, e))
            return true;
    return false;
}

// A vector of no length gives zero and not NaN, so a triangle without area gets a zero normal.
qCVec3 LmNormalised(const qCVec3& v)
{
    const f32 len = v.GetNorm();
    return len > 0.0f ? v / len : qCVec3();
}

// Rounds up to whole lumels, from 1 to a million: 4.5 lumels give 5, but 4.00001 gives 4.
u32 LmLumelCount(f32 extent, f32 size)
{
    // Float noise must not add a lumel to an extent that is a whole number of lumels.
    const f64 n = std::ceil(f64(extent) / f64(size) - 1e-4);
    // The negated test also sends NaN to 1; ComputeChartBounds catches that case itself.
    if (!(n >= 1.0))
        return 1;
    return n > kLmMaxCount ? u32(kLmMaxCount) : u32(n);
}

// 2D closest point of c on the triangle (a0, a1, a2): barycentric weights and squared distance.
f32 LmClosestBarycentric(const f32* a0, const f32* a1, const f32* a2, const f32* c, f32* w)
{
    // Solves c as a0 plus b1 and b2 times the two edges. For (0,0), (4,0), (0,4) and c = (1,1) the
    // determinant is 16 and b1 = b2 = 0.25, so the weights are 0.5, 0.25, 0.25 and the distance is
    // 0.
    const f32 e1u = a1[0] - a0[0], e1v = a1[1] - a0[1];
    const f32 e2u = a2[0] - a0[0], e2v = a2[1] - a0[1];
    const f32 det = e1u * e2v - e2u * e1v;
    if (det != 0.0f)
    {
        const f32 du = c[0] - a0[0], dv = c[1] - a0[1];
        const f32 b1 = (du * e2v - dv * e2u) / det;
        const f32 b2 = (dv * e1u - du * e1v) / det;
        if (b1 >= 0.0f && b2 >= 0.0f && b1 + b2 <= 1.0f)
        {
            w[0] = 1.0f - b1 - b2;
            w[1] = b1;
            w[2] = b2;
            return 0.0f;
        }
    }
    // Outside (or a flat projection): the nearest point of the three edges.
    const f32* p[3] = {a0, a1, a2};
    f32 best = 3.4e38f;
    for (u32 i = 0; i < 3; ++i)
    {
        const f32* s = p[i];
        const f32* e = p[(i + 1) % 3];
        const f32 dx = e[0] - s[0], dy = e[1] - s[1];
        const f32 len2 = dx * dx + dy * dy;
        // Projects c on the edge and clamps to its ends; an edge of no length uses its start. For
        // c = (6,0) on the edge from (0,0) to (4,0), t is 1.5, clamped to 1: all the weight goes
        // to the second corner and the squared distance is 4.
        f32 t = len2 > 0.0f ? ((c[0] - s[0]) * dx + (c[1] - s[1]) * dy) / len2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const f32 qx = s[0] + dx * t - c[0], qy = s[1] + dy * t - c[1];
        const f32 d = qx * qx + qy * qy;
        if (d < best)
        {
            best = d;
            w[0] = w[1] = w[2] = 0.0f;
            w[i] = 1.0f - t;
            w[(i + 1) % 3] = t;
        }
    }
    return best;
}

// The filled mark travels along, so a copied cell later gets a lumel of its own in the baker.
void LmCopyCell(qSLmCell& to, const qSLmCell& from)
{
    to.m_v3Position = from.m_v3Position;
    to.m_v3Normal = from.m_v3Normal;
    to.m_bFilled = from.m_bFilled;
    to.m_cColor = from.m_cColor;
    to.m_uSourceTriangle = from.m_uSourceTriangle;
}
} // namespace

u32 qSLmGrid::GetFilledCount() const
{
    u32 n = 0;
    for (const qSLmCell& c : m_vCells)
        n += c.m_bFilled ? 1u : 0u;
    return n;
}

// Rectangles that merely touch count as overlapping, which keeps a free row or column between
// them: beside one at x 0 with width 4, x 4 is refused and x 5 is accepted. The outer border may
// be touched. The sums are 64-bit so that large sizes cannot wrap.
bool qCLmRectPacker::Fits(u32 x, u32 y, u32 w, u32 h) const
{
    if (x < m_uX || y < m_uY || u64(x) + w > u64(m_uX) + m_uWidth || u64(y) + h > u64(m_uY) + m_uHeight)
        return false;
    for (const qSLmRect& r : m_vRects)
        if (u64(x) <= u64(r.m_uX) + r.m_uW && u64(r.m_uX) <= u64(x) + w && u64(y) <= u64(r.m_uY) + r.m_uH &&
            u64(r.m_uY) <= u64(y) + h)
            return false;
    return true;
}

// Tries only the spot right of each placed rectangle, then the spot below each, so false does not
// prove that no room is left. It reserves nothing: the caller must Add the rectangle before asking
// for the next place. On failure x and y are unchanged.
bool qCLmRectPacker::FindPlace(u32 w, u32 h, u32& x, u32& y) const
{
    if (m_vRects.IsEmpty())
    {
        if (w > m_uWidth || h > m_uHeight)
            return false;
        x = m_uX;
        y = m_uY;
        return true;
    }
    for (const qSLmRect& r : m_vRects)
        if (Fits(r.m_uX + r.m_uW + 1, r.m_uY, w, h))
        {
            x = r.m_uX + r.m_uW + 1;
            y = r.m_uY;
            return true;
        }
    for (const qSLmRect& r : m_vRects)
        if (Fits(r.m_uX, r.m_uY + r.m_uH + 1, w, h))
        {
            x = r.m_uX;
            y = r.m_uY + r.m_uH + 1;
            return true;
        }
    return false;
}

qCLmMeshProcessor::~qCLmMeshProcessor()
{
    ClearObjects();
}

void qCLmMeshProcessor::ClearObjects()
{
    for (qSLmObjectCharts* o : m_vObjects)
        delete o;
    m_vObjects.Clear();
}

// Gives the dominant axis as 1, 2 or 3, negative when the normal points down that axis: (0, 0, -1)
// gives -3. Ties go to the later axis, so (0.7, 0.7, 0) gives 2 and a zero normal gives 3. The
// result is never 0.
i32 qCLmMeshProcessor::AxisCode(const qCVec3& n)
{
    const f32 ax = std::fabs(n.m_fX), ay = std::fabs(n.m_fY), az = std::fabs(n.m_fZ);
    u32 k = ay >= ax ? 1u : 0u;
    if (az >= (k ? ay : ax))
        k = 2;
    const i32 code = i32(k) + 1;
    return n[k] < 0.0f ? -code : code;
}

// Each vertex gets a position entry of its own, even where another lies at the same place.
// Triangles become neighbours only by sharing position indices, so separately added vertices are
// not joined here.
u32 qCLmMeshProcessor::AddVertex(const qSLmVertex& vertex)
{
    qSLmVertex* corner = m_vVertices.Append(vertex);
    corner->m_uPositionIndex = m_vPositions.GetCount();
    qSLmPositionVertex* p = m_vPositions.AppendDefault();
    p->m_v3Position = vertex.m_v3Position;
    return m_vVertices.GetCount() - 1;
}

qCVec3 qCLmMeshProcessor::FaceNormal(const qSLmMeshTriangle& t) const
{
    const qCVec3& a = m_vVertices[t.m_auCorners[0]].m_v3Position;
    const qCVec3& b = m_vVertices[t.m_auCorners[1]].m_v3Position;
    const qCVec3& c = m_vVertices[t.m_auCorners[2]].m_v3Position;
    return LmNormalised((b - a).Cross(c - a));
}

// Returns the triangle's index, or kLmNone with nothing added. The object id is not set here, yet
// it decides both grouping and packing, so it must be right before Unwrap.
u32 qCLmMeshProcessor::AddTriangle(u32 a, u32 b, u32 c, u64 materialKey)
{
    const u32 n = m_vVertices.GetCount();
    if (a >= n || b >= n || c >= n)
    {
        qLogError("light-map mesh: triangle %u (%u, %u, %u) names a vertex beyond the %u added", m_vTriangles.GetCount(),
                  a, b, c, n);
        return kLmNone;
    }
    const u32 pa = m_vVertices[a].m_uPositionIndex, pb = m_vVertices[b].m_uPositionIndex,
              pc = m_vVertices[c].m_uPositionIndex;
    // Compares positions and not corners, so two different corners on one position are refused
    // too.
    if (pa == pb || pb == pc || pa == pc)
    {
        qLogError("light-map mesh: triangle %u (%u, %u, %u) repeats a vertex", m_vTriangles.GetCount(), a, b, c);
        return kLmNone;
    }
    const u32 index = m_vTriangles.GetCount();
    qSLmMeshTriangle* t = m_vTriangles.AppendDefault();
    t->m_auPositions[0] = pa;
    t->m_auPositions[1] = pb;
    t->m_auPositions[2] = pc;
    t->m_auCorners[0] = a;
    t->m_auCorners[1] = b;
    t->m_auCorners[2] = c;
    t->m_uMaterialKey = materialKey;
    t->m_v3Normal = FaceNormal(*t);
    // These per-position lists are the mesh's only adjacency record; the flood fill and the
    // candidate search both walk them.
    for (u32 p : {pa, pb, pc})
        m_vPositions[p].m_vTriangles.Append(index);
    return index;
}

// The steps depend on each other in this order. True means the steps ran, not that every object
// got a grid: PackObject can still give up on one with a warning.
bool qCLmMeshProcessor::Unwrap()
{
    // The first test is negated so that NaN fails it; infinity needs the second.
    if (!(m_fLumelSize > 0.0f) || !std::isfinite(m_fLumelSize))
    {
        qLogError("light-map mesh: lumel size %g is not a positive size; nothing unwrapped", double(m_fLumelSize));
        return false;
    }
    // Restarting the random state gives the same debug colours on each run.
    m_uRandomState = 1;
    BuildFloodGroups();
    InitCharts();
    MergeCharts();
    PackObjects();
    return true;
}

// Channels stay between 0 and 254 / 512, just under one half.
void qCLmMeshProcessor::NewDebugColor(qCColor& color)
{
    color.m_fR = f32(RandomStep(m_uRandomState) % 255) / 512.0f;
    color.m_fG = f32(RandomStep(m_uRandomState) % 255) / 512.0f;
    color.m_fB = f32(RandomStep(m_uRandomState) % 255) / 512.0f;
    color.m_fA = 1.0f;
}

// Flood-fills across shared edges between triangles of the same axis code, material and object.
// Only charts of one group may merge later, so a chart always projects along a single axis and
// never spans two objects or materials. An explicit stack keeps large meshes from exhausting the
// call stack.
void qCLmMeshProcessor::BuildFloodGroups()
{
    const u32 n = m_vTriangles.GetCount();
    std::vector<u8> visited(n, 0);
    std::vector<i32> codes(n);
    for (u32 i = 0; i < n; ++i)
        codes[i] = AxisCode(m_vTriangles[i].m_v3Normal);
    std::vector<u32> stack;
    u32 group = 0;
    for (u32 first = 0; first < n; ++first)
    {
        if (visited[first])
            continue;
        qCColor color;
        NewDebugColor(color);
        stack.push_back(first);
        visited[first] = 1;
        while (!stack.empty())
        {
            const u32 ti = stack.back();
            stack.pop_back();
            qSLmMeshTriangle& t = m_vTriangles[ti];
            // A removed triangle gets no colour or group, but the fill still passes through it.
            if (!t.m_bRemoved)
            {
                t.m_cChartColor = color;
                t.m_uFloodGroup = group;
            }
            for (u32 e = 0; e < 3; ++e)
            {
                const u32 pa = t.m_auPositions[e], pb = t.m_auPositions[(e + 1) % 3];
                for (u32 other : m_vPositions[pa].m_vTriangles)
                {
                    if (other == ti || visited[other])
                        continue;
                    const qSLmMeshTriangle& o = m_vTriangles[other];
                    const bool hasB = o.m_auPositions[0] == pb || o.m_auPositions[1] == pb || o.m_auPositions[2] == pb;
                    // The other triangle already holds pa, so holding pb as well means it shares
                    // the whole edge.
                    if (hasB && codes[other] == codes[ti] && o.m_uMaterialKey == t.m_uMaterialKey &&
                        o.m_uObjectId == t.m_uObjectId)
                    {
                        // Marked when pushed and not when popped, so a triangle reached over two
                        // edges is stacked once.
                        visited[other] = 1;
                        stack.push_back(other);
                    }
                }
            }
        }
        ++group;
    }
}

f32 qCLmMeshProcessor::TriangleArea(u32 triangle) const
{
    const qSLmMeshTriangle& t = m_vTriangles[triangle];
    const qCVec3& a = m_vPositions[t.m_auPositions[0]].m_v3Position;
    const qCVec3& b = m_vPositions[t.m_auPositions[1]].m_v3Position;
    const qCVec3& c = m_vPositions[t.m_auPositions[2]].m_v3Position;
    return 0.5f * (b - a).Cross(c - a).GetNorm();
}

f32 qCLmMeshProcessor::EdgeLength(const qSLmEdge& e) const
{
    return (m_vPositions[e.m_uB].m_v3Position - m_vPositions[e.m_uA].m_v3Position).GetNorm();
}

// Starts with one chart per remaining triangle, its id being its index in the list.
void qCLmMeshProcessor::InitCharts()
{
    m_vCharts.Clear();
    for (u32 ti = 0; ti < m_vTriangles.GetCount(); ++ti)
    {
        qSLmMeshTriangle& t = m_vTriangles[ti];
        if (t.m_bRemoved)
            continue;
        const u32 id = m_vCharts.GetCount();
        qSLmChart* chart = m_vCharts.AppendDefault();
        NewDebugColor(chart->m_cColor);
        chart->m_vTriangles.Append(ti);
        t.m_uChartId = id;
        t.m_cChartColor = chart->m_cColor;
        f32 perimeter = 0.0f;
        for (u32 e = 0; e < 3; ++e)
        {
            const qSLmEdge edge{t.m_auPositions[e], t.m_auPositions[(e + 1) % 3]};
            chart->m_vEdges.Append(edge);
            perimeter += EdgeLength(edge);
        }
        chart->m_uFloodGroup = t.m_uFloodGroup;
        chart->m_v3Normal = t.m_v3Normal;
        chart->m_iAxis = AxisCode(t.m_v3Normal);
        chart->m_fArea = TriangleArea(ti);
        chart->m_fPerimeter = perimeter;
    }
    // Needs a loop of its own: the partner search reads the chart ids of neighbouring triangles,
    // which are complete only now.
    for (u32 c = 0; c < m_vCharts.GetCount(); ++c)
        ComputeBestPartner(c);
}

// Appends the charts that share a boundary edge and the flood group. It does not clear the list,
// so MergeCharts can collect for two charts into one. A chart reached over several edges appears
// several times, which costs time but changes no result.
void qCLmMeshProcessor::CollectCandidates(u32 chart, qCTVector<u32>& out) const
{
    const qSLmChart& c = m_vCharts[chart];
    for (const qSLmEdge& e : c.m_vEdges)
        for (u32 other : m_vPositions[e.m_uA].m_vTriangles)
        {
            const qSLmMeshTriangle& o = m_vTriangles[other];
            if (o.m_bRemoved || o.m_uChartId == chart || o.m_uChartId == kLmNone)
                continue;
            const bool hasB =
                o.m_auPositions[0] == e.m_uB || o.m_auPositions[1] == e.m_uB || o.m_auPositions[2] == e.m_uB;
            if (hasB && m_vCharts[o.m_uChartId].m_uFloodGroup == c.m_uFloodGroup)
                out.Append(o.m_uChartId);
        }
}

// Lower is better, and a negative cost means the merged shape is more compact than the less
// compact of the two. The halves of a unit square have area 0.5 and perimeter 3.414 each; merged
// they have area 1 and perimeter 4. Compactness goes from 1.855 to 1.273, so in one plane the cost
// is (1.273 - 1.855) / 1.273 = -0.457. Differing normals add to it, scaled by area.
f32 qCLmMeshProcessor::MergeCost(u32 a, u32 b, f32* area, f32* perimeter) const
{
    const qSLmChart& ca = m_vCharts[a];
    const qSLmChart& cb = m_vCharts[b];
    if (ca.m_iAxis != cb.m_iAxis)
        return kLmNoCost;
    const f32 mergedArea = ca.m_fArea + cb.m_fArea;
    f32 mergedPerimeter = ca.m_fPerimeter + cb.m_fPerimeter;
    for (const qSLmEdge& e : ca.m_vEdges)
        if (LmHasEdge(cb.m_vEdges, e))
            mergedPerimeter -= 2.0f * EdgeLength(e);
    // Written before the area limit is tested, but not when the axes differ.
    if (area)
        *area = mergedArea;
    if (perimeter)
        *perimeter = mergedPerimeter;
    if (mergedArea > kLmMaxMergedArea)
        return kLmNoCost;
    const f32 c = mergedPerimeter * mergedPerimeter / (kLmFourPi * mergedArea);
    const f32 compA = ca.m_fPerimeter * ca.m_fPerimeter / (kLmFourPi * ca.m_fArea);
    const f32 compB = cb.m_fPerimeter * cb.m_fPerimeter / (kLmFourPi * cb.m_fArea);
    const f32 bend = 1.0f - ca.m_v3Normal.Dot(cb.m_v3Normal);
    return bend * bend * mergedArea + (c - std::max(compA, compB)) / c;
}

// Among equal costs the first candidate wins. A chart without edges has no candidates and ends
// with no partner.
void qCLmMeshProcessor::ComputeBestPartner(u32 chart)
{
    qSLmChart& c = m_vCharts[chart];
    c.m_fBestCost = kLmNoCost;
    c.m_uBestPartner = kLmNone;
    qCTVector<u32> candidates;
    CollectCandidates(chart, candidates);
    for (u32 other : candidates)
    {
        const f32 cost = MergeCost(chart, other, nullptr, nullptr);
        // A NaN cost (a chart of no area) never wins.
        if (cost < m_vCharts[chart].m_fBestCost)
        {
            m_vCharts[chart].m_fBestCost = cost;
            m_vCharts[chart].m_uBestPartner = other;
        }
    }
}

// Each round joins the cheapest pair in the whole mesh until no chart has a partner left. A
// positive cost only puts a merge later; it does not prevent it. Each round empties one chart, so
// there are fewer rounds than charts, and each scans the full list.
void qCLmMeshProcessor::MergeCharts()
{
    for (;;)
    {
        u32 pick = kLmNone;
        for (u32 i = 0; i < m_vCharts.GetCount(); ++i)
            if (m_vCharts[i].m_uBestPartner != kLmNone &&
                (pick == kLmNone || m_vCharts[i].m_fBestCost < m_vCharts[pick].m_fBestCost))
                pick = i;
        if (pick == kLmNone)
        {
            for (u32 i = 0; i < m_vCharts.GetCount(); ++i)
                ComputeBestPartner(i);
            break;
        }
        const u32 partner = m_vCharts[pick].m_uBestPartner;
        // The neighbours must be collected before the merge, because afterwards the partner has no
        // edges left to find them by.
        qCTVector<u32> touched;
        CollectCandidates(pick, touched);
        CollectCandidates(partner, touched);

        f32 area = 0.0f, perimeter = 0.0f;
        // Called for the merged area and perimeter. A partner always passed the axis test, so both
        // are written.
        MergeCost(pick, partner, &area, &perimeter);
        qSLmChart& c = m_vCharts[pick];
        qSLmChart& p = m_vCharts[partner];
        // The new outline is the edges only one chart has: triangles (0, 1, 2) and (0, 2, 3) lose
        // the edge 0-2 and leave 0-1, 1-2, 2-3 and 3-0.
        qCTVector<qSLmEdge> edges;
        for (const qSLmEdge& e : c.m_vEdges)
            if (!LmHasEdge(p.m_vEdges, e))
                edges.Append(e);
        for (const qSLmEdge& e : p.m_vEdges)
            if (!LmHasEdge(c.m_vEdges, e))
                edges.Append(e);
        // The area-weighted normal needs both old areas, so it comes before the chart's area is
        // overwritten.
        const qCVec3 normal = LmNormalised(c.m_v3Normal * c.m_fArea + p.m_v3Normal * p.m_fArea);
        c.m_fArea = area;
        c.m_fPerimeter = perimeter;
        for (u32 t : p.m_vTriangles)
            c.m_vTriangles.Append(t);
        c.m_vEdges = std::move(edges);
        c.m_v3Normal = normal;
        for (u32 t : c.m_vTriangles)
        {
            // The ids must be moved before partners are searched again, or neighbours would still
            // find the emptied chart through its old triangles.
            m_vTriangles[t].m_uChartId = pick;
            m_vTriangles[t].m_cChartColor = c.m_cColor;
        }
        // The chart is emptied but not erased, since erasing would shift the index that serves as
        // id for all charts after it.
        p.m_vTriangles.Clear();
        p.m_vEdges.Clear();
        p.m_uBestPartner = kLmNone;
        p.m_fBestCost = kLmNoCost;
        for (u32 t : touched)
            ComputeBestPartner(t);
        // On an edge of three or more triangles a chart may see the partner without the partner
        // seeing it: no chart may keep the emptied one as its partner, or the loop never ends.
        ComputeBestPartner(pick);
        for (u32 i = 0; i < m_vCharts.GetCount(); ++i)
            if (m_vCharts[i].m_uBestPartner == partner)
                ComputeBestPartner(i);
    }
    // Corners are split only once the charts are final; a later merge would leave two copies of a
    // corner inside one chart.
    SplitCorners();
    ComputeAllBestTargets();
}

// Builds a new vertex list, so indices returned by AddVertex no longer hold afterwards. A vertex
// used by two charts gets two copies, while triangles within a chart go on sharing one. Vertices
// no triangle uses are dropped.
void qCLmMeshProcessor::SplitCorners()
{
    // Every chart gets corner vertices of its own, so that its texture coordinates do not reach into
    // a neighbour; triangles in no chart (removed ones) keep theirs as copies too.
    qCTVector<qSLmVertex> copies;
    std::vector<u32> remap(m_vVertices.GetCount(), kLmNone);
    std::vector<u32> touched;
    auto copyCorners = [&](u32 ti) {
        for (u32& corner : m_vTriangles[ti].m_auCorners)
        {
            if (remap[corner] == kLmNone)
            {
                remap[corner] = copies.GetCount();
                copies.Append(m_vVertices[corner]);
                touched.push_back(corner);
            }
            corner = remap[corner];
        }
    };
    for (const qSLmChart& chart : m_vCharts)
    {
        for (u32 ti : chart.m_vTriangles)
            copyCorners(ti);
        // Only the entries this chart used are reset, so the cost follows the chart's size and not
        // that of the whole mesh.
        for (u32 c : touched)
            remap[c] = kLmNone;
        touched.clear();
    }
    for (u32 ti = 0; ti < m_vTriangles.GetCount(); ++ti)
        if (m_vTriangles[ti].m_uChartId == kLmNone || m_vCharts[m_vTriangles[ti].m_uChartId].m_vTriangles.IsEmpty())
            copyCorners(ti);
    m_vVertices = std::move(copies);
}

// Rebuilds the per-object records from the triangles, in the order the object ids first appear. An
// object takes its material from its first triangle. It runs after SplitCorners, so the corner
// indices copied into the group name the split vertices.
void qCLmMeshProcessor::PackObjects()
{
    ClearObjects();
    m_uGroupCount = 1;
    auto objectFor = [&](u32 id) -> u32 {
        for (u32 i = 0; i < m_vObjects.GetCount(); ++i)
            if (m_vObjects[i]->m_uObjectId == id)
                return i;
        return kLmNone;
    };
    for (u32 ti = 0; ti < m_vTriangles.GetCount(); ++ti)
    {
        const qSLmMeshTriangle& t = m_vTriangles[ti];
        if (t.m_bRemoved)
            continue;
        u32 oi = objectFor(t.m_uObjectId);
        if (oi == kLmNone)
        {
            oi = m_vObjects.GetCount();
            auto* o = new qSLmObjectCharts;
            o->m_uObjectId = t.m_uObjectId;
            o->m_uMaterialKey = t.m_uMaterialKey;
            o->m_vGroups.resize(m_uGroupCount);
            m_vObjects.Append(o);
        }
        qSLmObjectCharts& o = *m_vObjects[oi];
        o.m_vTriangles.Append(ti);
        // Several triangles share a chart after merging, so the id is added only once.
        if (t.m_uChartId != kLmNone && !o.m_vCharts.Contains(t.m_uChartId))
            o.m_vCharts.Append(t.m_uChartId);
        qSLmGroupTriangle* g = o.m_vGroups[0].AppendDefault();
        for (u32 k = 0; k < 3; ++k)
            g->m_auCorners[k] = t.m_auCorners[k];
        g->m_uObjectId = t.m_uObjectId;
        g->m_uMaterialKey = t.m_uMaterialKey;
    }
    for (qSLmObjectCharts* o : m_vObjects)
        if (!o->m_vTriangles.IsEmpty())
            PackObject(*o);
}

// Snaps the projected extent outward to whole lumels and adds two lumels on each side. With lumels
// of 0.5, an extent from 0.3 to 1.9 becomes 0 to 2, then -1 to 3, which is 8 lumels.
void qCLmMeshProcessor::ComputeChartBounds(qSLmChart& chart) const
{
    const f32 s = m_fLumelSize;
    const u32 au = AxisU(chart.m_iAxis), av = AxisV(chart.m_iAxis);
    f32 minU = 3.4e38f, minV = 3.4e38f, maxU = -3.4e38f, maxV = -3.4e38f;
    f32 low = 3.4e38f, high = -3.4e38f;
    for (u32 ti : chart.m_vTriangles)
        for (u32 p : m_vTriangles[ti].m_auPositions)
        {
            const qCVec3& pos = m_vPositions[p].m_v3Position;
            // The chart's lowest and highest points along its normal, for tools.
            const f32 along = pos.Dot(chart.m_v3Normal);
            if (along < low)
            {
                low = along;
                chart.m_av3Extremes[0] = pos;
            }
            if (along > high)
            {
                high = along;
                chart.m_av3Extremes[1] = pos;
            }
            minU = std::min(minU, pos[au]);
            maxU = std::max(maxU, pos[au]);
            minV = std::min(minV, pos[av]);
            maxV = std::max(maxV, pos[av]);
        }
    chart.m_fMinU = std::floor(minU / s) * s;
    chart.m_fMinV = std::floor(minV / s) * s;
    chart.m_fMaxU = std::ceil(maxU / s) * s;
    chart.m_fMaxV = std::ceil(maxV / s) * s;
    // An extent of no width on a lumel boundary would stay 0 after snapping, and WriteTexCoords
    // divides by the span.
    if (chart.m_fMinU == chart.m_fMaxU)
        chart.m_fMaxU = chart.m_fMinU + s;
    if (chart.m_fMinV == chart.m_fMaxV)
        chart.m_fMaxV = chart.m_fMinV + s;
    chart.m_fMinU -= 2 * s;
    chart.m_fMinV -= 2 * s;
    chart.m_fMaxU += 2 * s;
    chart.m_fMaxV += 2 * s;
    chart.m_uCountU = LmLumelCount(chart.m_fMaxU - chart.m_fMinU, s);
    chart.m_uCountV = LmLumelCount(chart.m_fMaxV - chart.m_fMinV, s);
    // A count this large fits no bin, so an object with broken positions is refused in PackObject.
    if (!std::isfinite(chart.m_fMaxU - chart.m_fMinU) || !std::isfinite(chart.m_fMaxV - chart.m_fMinV))
        chart.m_uCountU = chart.m_uCountV = u32(kLmMaxCount);
}

// Finds the first bin size that holds all of the object's charts, then makes the grid and fills it
// chart by chart. Nothing is written to the charts' places, texture coordinates or grid until
// everything fits, so an object that is too large gets none of them.
void qCLmMeshProcessor::PackObject(qSLmObjectCharts& object)
{
    std::vector<u32> charts;
    for (u32 c : object.m_vCharts)
        if (!m_vCharts[c].m_vTriangles.IsEmpty())
        {
            ComputeChartBounds(m_vCharts[c]);
            charts.push_back(c);
        }
    // Large charts go first, as they are hardest to place late. The stable sort keeps equal areas
    // in list order, so the layout is repeatable.
    std::stable_sort(charts.begin(), charts.end(),
                     [&](u32 a, u32 b) { return m_vCharts[a].m_fArea > m_vCharts[b].m_fArea; });

    std::vector<qSLmRect> places;
    for (u32 size = kLmFirstBinSize;; size += kLmBinGrowth)
    {
        if (size > kLmMaxBinSize)
        {
            qLogWarn("light-map mesh: object %u needs more than %u x %u lumels; it gets no light map",
                        object.m_uObjectId, kLmMaxBinSize, kLmMaxBinSize);
            return;
        }
        // Each size starts again with an empty packer, because places found in a smaller bin are
        // not kept.
        qCLmRectPacker packer(0, 0, size, size);
        places.clear();
        bool fitted = true;
        for (u32 c : charts)
        {
            const qSLmChart& chart = m_vCharts[c];
            qSLmRect r{0, 0, chart.m_uCountU, chart.m_uCountV};
            if (!packer.FindPlace(r.m_uW, r.m_uH, r.m_uX, r.m_uY))
            {
                fitted = false;
                break;
            }
            packer.Add(r);
            places.push_back(r);
        }
        if (fitted)
            break;
    }

    // Crops the grid to the part in use. The first chart always lands at (0, 0), so both minimums
    // are 0, and Rasterise and Dilate can use chart places as grid coordinates without subtracting
    // them.
    u32 minX = kLmNone, minY = kLmNone, maxX = 0, maxY = 0;
    for (size_t i = 0; i < charts.size(); ++i)
    {
        qSLmChart& chart = m_vCharts[charts[i]];
        chart.m_uX = places[i].m_uX;
        chart.m_uY = places[i].m_uY;
        minX = std::min(minX, chart.m_uX);
        minY = std::min(minY, chart.m_uY);
        maxX = std::max(maxX, chart.m_uX + chart.m_uCountU);
        maxY = std::max(maxY, chart.m_uY + chart.m_uCountV);
    }
    auto* grid = new qSLmGrid;
    if (!charts.empty())
    {
        grid->m_uWidth = maxX - minX;
        grid->m_uHeight = maxY - minY;
    }
    grid->m_uCellCount = grid->m_uWidth * grid->m_uHeight;
    grid->m_vCells.Resize(grid->m_uCellCount);
    delete object.m_pGrid;
    object.m_pGrid = grid;
    for (u32 c : charts)
    {
        WriteTexCoords(m_vCharts[c]);
        Rasterise(m_vCharts[c], c, *grid);
        // Must follow Rasterise for the same chart, since it spreads the cells filled there.
        Dilate(m_vCharts[c], *grid);
    }
}

// Maps each corner to the lumel that Rasterise samples at the same point. For a chart from -1 to 3
// with 8 lumels placed at x 5, coordinate 0 gives 2 + 0.5 + 5 = 7.5, the centre of column 7,
// divided by 1024. The divisor is fixed and does not depend on the grid's size. Writing per corner
// is sound only because SplitCorners gave each chart its own.
void qCLmMeshProcessor::WriteTexCoords(const qSLmChart& chart)
{
    const u32 au = AxisU(chart.m_iAxis), av = AxisV(chart.m_iAxis);
    const f32 spanU = chart.m_fMaxU - chart.m_fMinU, spanV = chart.m_fMaxV - chart.m_fMinV;
    for (u32 ti : chart.m_vTriangles)
        for (u32 corner : m_vTriangles[ti].m_auCorners)
        {
            qSLmVertex& v = m_vVertices[corner];
            const qCVec3& p = v.m_v3Position;
            v.m_v2LmTexCoord.m_fX =
                ((p[au] - chart.m_fMinU) / spanU * f32(chart.m_uCountU) + 0.5f + f32(chart.m_uX)) / kLmTexCoordScale;
            v.m_v2LmTexCoord.m_fY =
                ((p[av] - chart.m_fMinV) / spanV * f32(chart.m_uCountV) + 0.5f + f32(chart.m_uY)) / kLmTexCoordScale;
        }
}

// For each cell of the chart's rectangle, finds the nearest triangle among those overlapping it
// and stores the interpolated position and normal. Every cell is tested against every triangle of
// the chart, so the time grows with the product of the two.
void qCLmMeshProcessor::Rasterise(const qSLmChart& chart, u32 chartId, qSLmGrid& grid) const
{
    (void)chartId;
    const u32 au = AxisU(chart.m_iAxis), av = AxisV(chart.m_iAxis);
    const f32 du = (chart.m_fMaxU - chart.m_fMinU) / f32(chart.m_uCountU);
    const f32 dv = (chart.m_fMaxV - chart.m_fMinV) / f32(chart.m_uCountV);
    const u32 n = chart.m_vTriangles.GetCount();
    // Six floats per triangle: u and v of its three corners, projected once and reused for all
    // cells.
    std::vector<f32> projected(n * 6);
    for (u32 i = 0; i < n; ++i)
        for (u32 k = 0; k < 3; ++k)
        {
            const qCVec3& p = m_vPositions[m_vTriangles[chart.m_vTriangles[i]].m_auPositions[k]].m_v3Position;
            projected[i * 6 + k * 2] = p[au];
            projected[i * 6 + k * 2 + 1] = p[av];
        }
    for (u32 j = 0; j < chart.m_uCountV; ++j)
        for (u32 i = 0; i < chart.m_uCountU; ++i)
        {
            // Cell i is sampled at the minimum plus i steps, and the box below reaches half a step
            // to each side of it.
            const f32 centre[2] = {chart.m_fMinU + f32(i) * du, chart.m_fMinV + f32(j) * dv};
            f32 bestDistance = 10000.0f;
            u32 best = kLmNone;
            f32 bestW[3] = {0, 0, 0};
            for (u32 t = 0; t < n; ++t)
            {
                const f32* pts[3] = {&projected[t * 6], &projected[t * 6 + 2], &projected[t * 6 + 4]};
                const qCBox2 lumel(qCVec2(centre[0] - du * 0.5f, centre[1] - dv * 0.5f),
                                   qCVec2(centre[0] + du * 0.5f, centre[1] + dv * 0.5f));
                if (!RectOverlapsTriangle(lumel, qCVec2(pts[0][0], pts[0][1]), qCVec2(pts[1][0], pts[1][1]),
                                          qCVec2(pts[2][0], pts[2][1])))
                    continue;
                // The weights are bounded to the triangle: unbounded ones rebuild any centre
                // exactly, so every overlapping triangle would tie at 0 and the first would fill
                // the cell with extrapolated weights and the wrong source triangle.
                f32 w[3] = {1.0f, 0.0f, 0.0f};
                const f32 d = std::sqrt(LmClosestBarycentric(pts[0], pts[1], pts[2], centre, w));
                // Strictly less, so on a tie the triangle earlier in the chart keeps the cell.
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = t;
                    std::copy(w, w + 3, bestW);
                }
            }
            // Cells no triangle overlaps, such as much of the two-lumel border, stay unfilled for
            // Dilate.
            if (best == kLmNone)
                continue;
            const u32 ti = chart.m_vTriangles[best];
            const qSLmMeshTriangle& tri = m_vTriangles[ti];
            qSLmCell& cell = grid.At(chart.m_uX + i, chart.m_uY + j);
            qCVec3 pos, normal;
            for (u32 k = 0; k < 3; ++k)
            {
                pos += m_vPositions[tri.m_auPositions[k]].m_v3Position * bestW[k];
                // Normals come from the corners, which may differ between triangles sharing a
                // position, so hard edges survive.
                normal += m_vVertices[tri.m_auCorners[k]].m_v3Normal * bestW[k];
            }
            cell.m_v3Position = pos;
            cell.m_v3Normal = LmNormalised(normal);
            cell.m_bFilled = 1;
            cell.m_cColor = chart.m_cColor;
            cell.m_uSourceTriangle = ti;
        }
}

// Widens the filled area by one lumel along rows, then along columns. The second pass also sees
// the cells the first one filled, so diagonal neighbours are reached too. All reads and writes
// stay inside the chart's rectangle, so charts do not mix.
void qCLmMeshProcessor::Dilate(const qSLmChart& chart, qSLmGrid& grid)
{
    const u32 x0 = chart.m_uX, y0 = chart.m_uY, w = chart.m_uCountU, h = chart.m_uCountV;
    for (u32 j = 0; j < h; ++j)
        for (u32 i = 0; i < w; ++i)
        {
            qSLmCell& cell = grid.At(x0 + i, y0 + j);
            if (cell.m_bFilled)
                continue;
            // The right neighbour has not been visited yet in this pass, so what it holds is no
            // copy made earlier in the row. A row with only cell 2 of 5 filled ends with cells 1,
            // 2 and 3 filled: 1 copies from the right, 3 from the left, and 4 is skipped.
            if (i + 1 < w && grid.At(x0 + i + 1, y0 + j).m_bFilled)
                LmCopyCell(cell, grid.At(x0 + i + 1, y0 + j));
            else if (i > 0 && grid.At(x0 + i - 1, y0 + j).m_bFilled)
            {
                LmCopyCell(cell, grid.At(x0 + i - 1, y0 + j));
                ++i; // the copy must not spread further along the row
            }
        }
    for (u32 i = 0; i < w; ++i)
        for (u32 j = 0; j < h; ++j)
        {
            qSLmCell& cell = grid.At(x0 + i, y0 + j);
            if (cell.m_bFilled)
                continue;
            if (j + 1 < h && grid.At(x0 + i, y0 + j + 1).m_bFilled)
                LmCopyCell(cell, grid.At(x0 + i, y0 + j + 1));
            else if (j > 0 && grid.At(x0 + i, y0 + j - 1).m_bFilled)
            {
                LmCopyCell(cell, grid.At(x0 + i, y0 + j - 1));
                // Skips the next cell for the same reason as in the row pass, here down the
                // column.
                ++j;
            }
        }
}
