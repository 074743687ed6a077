#include "maths/PolygonTriangulator.h"

#include <algorithm>
#include <cmath>

namespace
{
using SNode = qSTriangulatorNode;

constexpr i32 kHashingBudget = 80;

// Twice the signed area of pqr (negative for a convex corner of a ring linked counter-clockwise
// in y-down terms, the orientation BuildRing gives the outline).
inline f64 Area(const SNode* p, const SNode* q, const SNode* r)
{
    return (q->m_dY - p->m_dY) * (r->m_dX - q->m_dX) - (q->m_dX - p->m_dX) * (r->m_dY - q->m_dY);
}

inline bool Equals(const SNode* a, const SNode* b)
{
    return a->m_dX == b->m_dX && a->m_dY == b->m_dY;
}

inline bool PointInTriangle(f64 ax, f64 ay, f64 bx, f64 by, f64 cx, f64 cy, f64 px, f64 py)
{
    return (cx - px) * (ay - py) >= (ax - px) * (cy - py) && (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
           (bx - px) * (cy - py) >= (cx - px) * (by - py);
}

inline bool PointInTriangle(const SNode* a, const SNode* b, const SNode* c, const SNode* p)
{
    return PointInTriangle(a->m_dX, a->m_dY, b->m_dX, b->m_dY, c->m_dX, c->m_dY, p->m_dX, p->m_dY);
}

inline i32 Sign(f64 v)
{
    return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

// q lies within the bounds of pr (pqr collinear).
inline bool OnSegment(const SNode* p, const SNode* q, const SNode* r)
{
    return q->m_dX <= std::max(p->m_dX, r->m_dX) && q->m_dX >= std::min(p->m_dX, r->m_dX) &&
           q->m_dY <= std::max(p->m_dY, r->m_dY) && q->m_dY >= std::min(p->m_dY, r->m_dY);
}

bool Intersects(const SNode* p1, const SNode* q1, const SNode* p2, const SNode* q2)
{
    const i32 o1 = Sign(Area(p1, q1, p2)), o2 = Sign(Area(p1, q1, q2));
    const i32 o3 = Sign(Area(p2, q2, p1)), o4 = Sign(Area(p2, q2, q1));
    if (o1 != o2 && o3 != o4)
        return true;
    return (o1 == 0 && OnSegment(p1, p2, q1)) || (o2 == 0 && OnSegment(p1, q2, q1)) ||
           (o3 == 0 && OnSegment(p2, p1, q2)) || (o4 == 0 && OnSegment(p2, q1, q2));
}

bool IntersectsPolygon(const SNode* a, const SNode* b)
{
    const SNode* p = a;
    do
    {
        if (p->m_uIndex != a->m_uIndex && p->m_pNext->m_uIndex != a->m_uIndex && p->m_uIndex != b->m_uIndex &&
            p->m_pNext->m_uIndex != b->m_uIndex && Intersects(p, p->m_pNext, a, b))
            return true;
        p = p->m_pNext;
    } while (p != a);
    return false;
}

bool LocallyInside(const SNode* a, const SNode* b)
{
    return Area(a->m_pPrev, a, a->m_pNext) < 0.0 ? Area(a, b, a->m_pNext) >= 0.0 && Area(a, a->m_pPrev, b) >= 0.0
                                                  : Area(a, b, a->m_pPrev) < 0.0 || Area(a, a->m_pNext, b) < 0.0;
}

bool MiddleInside(const SNode* a, const SNode* b)
{
    const SNode* p = a;
    bool inside = false;
    const f64 px = (a->m_dX + b->m_dX) / 2.0, py = (a->m_dY + b->m_dY) / 2.0;
    do
    {
        const SNode* n = p->m_pNext;
        if ((p->m_dY > py) != (n->m_dY > py) && n->m_dY != p->m_dY &&
            px < (n->m_dX - p->m_dX) * (py - p->m_dY) / (n->m_dY - p->m_dY) + p->m_dX)
            inside = !inside;
        p = n;
    } while (p != a);
    return inside;
}

bool IsValidDiagonal(const SNode* a, const SNode* b)
{
    return a->m_pNext->m_uIndex != b->m_uIndex && a->m_pPrev->m_uIndex != b->m_uIndex && !IntersectsPolygon(a, b) &&
           ((LocallyInside(a, b) && LocallyInside(b, a) && MiddleInside(a, b) &&
             (Area(a->m_pPrev, a, b->m_pPrev) != 0.0 || Area(a, b->m_pPrev, b) != 0.0)) ||
            (Equals(a, b) && Area(a->m_pPrev, a, a->m_pNext) > 0.0 && Area(b->m_pPrev, b, b->m_pNext) > 0.0));
}

bool SectorContainsSector(const SNode* m, const SNode* p)
{
    return Area(m->m_pPrev, m, p->m_pPrev) < 0.0 && Area(p->m_pNext, m, m->m_pNext) < 0.0;
}

void RemoveNode(SNode* p)
{
    p->m_bRemoved = true;
    p->m_pNext->m_pPrev = p->m_pPrev;
    p->m_pPrev->m_pNext = p->m_pNext;
    if (p->m_pPrevZ)
        p->m_pPrevZ->m_pNextZ = p->m_pNextZ;
    if (p->m_pNextZ)
        p->m_pNextZ->m_pPrevZ = p->m_pPrevZ;
}

// Removes nodes that repeat their next node or lie on a line with their neighbours (Steiner nodes
// stay); returns a node of what is left.
SNode* FilterPoints(SNode* start, SNode* end = nullptr)
{
    if (!start)
        return start;
    if (!end)
        end = start;
    SNode* p = start;
    bool again;
    do
    {
        again = false;
        if (!p->m_bSteiner && (Equals(p, p->m_pNext) || Area(p->m_pPrev, p, p->m_pNext) == 0.0))
        {
            RemoveNode(p);
            p = end = p->m_pPrev;
            if (p == p->m_pNext)
                break;
            again = true;
        }
        else
        {
            p = p->m_pNext;
        }
    } while (again || p != end);
    return end;
}

SNode* GetLeftmost(SNode* start)
{
    SNode* p = start;
    SNode* leftmost = start;
    do
    {
        if (p->m_dX < leftmost->m_dX || (p->m_dX == leftmost->m_dX && p->m_dY < leftmost->m_dY))
            leftmost = p;
        p = p->m_pNext;
    } while (p != start);
    return leftmost;
}

// The outline node that a hole's leftmost node connects to without crossing anything.
SNode* FindHoleBridge(SNode* hole, SNode* outer)
{
    SNode* p = outer;
    const f64 hx = hole->m_dX, hy = hole->m_dY;
    f64 qx = -INFINITY;
    SNode* m = nullptr;
    // The segment left of the hole point on a horizontal ray, and the nearest end of it.
    do
    {
        SNode* n = p->m_pNext;
        if (hy <= p->m_dY && hy >= n->m_dY && n->m_dY != p->m_dY)
        {
            const f64 x = p->m_dX + (hy - p->m_dY) * (n->m_dX - p->m_dX) / (n->m_dY - p->m_dY);
            if (x <= hx && x > qx)
            {
                qx = x;
                m = p->m_dX < n->m_dX ? p : n;
                if (x == hx)
                    return m;
            }
        }
        p = n;
    } while (p != outer);
    if (!m)
        return nullptr;

    // Points inside the triangle of the hole point, the ray's hit and m are candidates; the one of
    // smallest angle to the ray wins.
    SNode* stop = m;
    const f64 mx = m->m_dX, my = m->m_dY;
    f64 tanMin = INFINITY;
    p = m;
    do
    {
        if (hx >= p->m_dX && p->m_dX >= mx && hx != p->m_dX &&
            PointInTriangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, p->m_dX, p->m_dY))
        {
            const f64 tan = std::fabs(hy - p->m_dY) / (hx - p->m_dX);
            if (LocallyInside(p, hole) &&
                (tan < tanMin ||
                 (tan == tanMin && (p->m_dX > m->m_dX || (p->m_dX == m->m_dX && SectorContainsSector(m, p))))))
            {
                m = p;
                tanMin = tan;
            }
        }
        p = p->m_pNext;
    } while (p != stop);
    return m;
}

// Merge sort of the z-order list.
SNode* SortLinked(SNode* list)
{
    u32 inSize = 1;
    u32 numMerges;
    do
    {
        SNode* p = list;
        list = nullptr;
        SNode* tail = nullptr;
        numMerges = 0;
        while (p)
        {
            ++numMerges;
            SNode* q = p;
            u32 pSize = 0;
            for (u32 i = 0; i < inSize; ++i)
            {
                ++pSize;
                q = q->m_pNextZ;
                if (!q)
                    break;
            }
            u32 qSize = inSize;
            while (pSize > 0 || (qSize > 0 && q))
            {
                SNode* e;
                if (pSize != 0 && (qSize == 0 || !q || p->m_iZ <= q->m_iZ))
                {
                    e = p;
                    p = p->m_pNextZ;
                    --pSize;
                }
                else
                {
                    e = q;
                    q = q->m_pNextZ;
                    --qSize;
                }
                if (tail)
                    tail->m_pNextZ = e;
                else
                    list = e;
                e->m_pPrevZ = tail;
                tail = e;
            }
            p = q;
        }
        tail->m_pNextZ = nullptr;
        inSize *= 2;
    } while (numMerges > 1);
    return list;
}
} // namespace

// --- Node pool ------------------------------------------------------------------------------------------

qSTriangulatorNode* qCTriangulatorNodePool::Take(u32 index, f64 x, f64 y)
{
    if (m_uIndex >= m_uBlockSize)
    {
        m_vBlocks.emplace_back(new qSTriangulatorNode[m_uBlockSize]);
        m_pBlock = m_vBlocks.back().get();
        m_uIndex = 0;
    }
    qSTriangulatorNode* node = &m_pBlock[m_uIndex++];
    *node = qSTriangulatorNode(index, x, y);
    return node;
}

void qCTriangulatorNodePool::Reset(u32 n)
{
    m_vBlocks.clear();
    m_uBlockSize = n > 1 ? n : 1;
    m_pBlock = nullptr;
    m_uIndex = m_uBlockSize;
}

// --- Triangulator -----------------------------------------------------------------------------------------

qSTriangulatorNode* qCPolygonTriangulator::InsertNode(u32 index, f64 x, f64 y, SNode* last)
{
    SNode* p = m_oPool.Take(index, x, y);
    if (!last)
    {
        p->m_pPrev = p;
        p->m_pNext = p;
    }
    else
    {
        p->m_pNext = last->m_pNext;
        p->m_pPrev = last;
        last->m_pNext->m_pPrev = p;
        last->m_pNext = p;
    }
    return p;
}

qSTriangulatorNode* qCPolygonTriangulator::BuildRing(const qCTVector<qCVec2>& ring, bool clockwise)
{
    const u32 n = ring.GetCount();
    f64 sum = 0.0;
    for (u32 i = 0, j = n - 1; i < n; j = i++)
        sum += (f64(ring[j].m_fX) - ring[i].m_fX) * (f64(ring[i].m_fY) + ring[j].m_fY);
    SNode* last = nullptr;
    if (clockwise == (sum > 0.0))
    {
        for (u32 i = 0; i < n; ++i)
            last = InsertNode(m_uVertexCount + i, ring[i].m_fX, ring[i].m_fY, last);
    }
    else
    {
        for (u32 i = n; i-- > 0;)
            last = InsertNode(m_uVertexCount + i, ring[i].m_fX, ring[i].m_fY, last);
    }
    if (last && Equals(last, last->m_pNext))
    {
        RemoveNode(last);
        last = last->m_pNext;
    }
    m_uVertexCount += n;
    return last;
}

i32 qCPolygonTriangulator::ZOrder(f64 x, f64 y) const
{
    // Points outside the outline's bounds (a stray hole) are kept on the grid's edge.
    const auto cell = [this](f64 v) {
        const f64 c = v * 32767.0 * m_dInvSize;
        return u32(c > 0.0 ? (c < 32767.0 ? c : 32767.0) : 0.0);
    };
    u32 ix = cell(x - m_dMinX);
    u32 iy = cell(y - m_dMinY);
    ix = (ix | (ix << 8)) & 0x00FF00FFu;
    ix = (ix | (ix << 4)) & 0x0F0F0F0Fu;
    ix = (ix | (ix << 2)) & 0x33333333u;
    ix = (ix | (ix << 1)) & 0x55555555u;
    iy = (iy | (iy << 8)) & 0x00FF00FFu;
    iy = (iy | (iy << 4)) & 0x0F0F0F0Fu;
    iy = (iy | (iy << 2)) & 0x33333333u;
    iy = (iy | (iy << 1)) & 0x55555555u;
    return i32(ix | (iy << 1));
}

void qCPolygonTriangulator::IndexCurve(SNode* start)
{
    SNode* p = start;
    do
    {
        if (p->m_iZ == 0)
            p->m_iZ = ZOrder(p->m_dX, p->m_dY);
        p->m_pPrevZ = p->m_pPrev;
        p->m_pNextZ = p->m_pNext;
        p = p->m_pNext;
    } while (p != start);
    p->m_pPrevZ->m_pNextZ = nullptr;
    p->m_pPrevZ = nullptr;
    SortLinked(p);
}

bool qCPolygonTriangulator::IsEar(const SNode* ear) const
{
    const SNode* a = ear->m_pPrev;
    const SNode* b = ear;
    const SNode* c = ear->m_pNext;
    if (Area(a, b, c) >= 0.0)
        return false; // reflex
    for (const SNode* p = c->m_pNext; p != a; p = p->m_pNext)
    {
        if (PointInTriangle(a, b, c, p) && Area(p->m_pPrev, p, p->m_pNext) >= 0.0)
            return false;
    }
    return true;
}

bool qCPolygonTriangulator::IsEarHashed(const SNode* ear) const
{
    const SNode* a = ear->m_pPrev;
    const SNode* b = ear;
    const SNode* c = ear->m_pNext;
    if (Area(a, b, c) >= 0.0)
        return false;
    const f64 minTX = std::min({a->m_dX, b->m_dX, c->m_dX}), minTY = std::min({a->m_dY, b->m_dY, c->m_dY});
    const f64 maxTX = std::max({a->m_dX, b->m_dX, c->m_dX}), maxTY = std::max({a->m_dY, b->m_dY, c->m_dY});
    const i32 minZ = ZOrder(minTX, minTY), maxZ = ZOrder(maxTX, maxTY);
    const auto blocks = [&](const SNode* p) {
        return p != a && p != c && PointInTriangle(a, b, c, p) && Area(p->m_pPrev, p, p->m_pNext) >= 0.0;
    };
    const SNode* p = ear->m_pPrevZ;
    const SNode* n = ear->m_pNextZ;
    while (p && p->m_iZ >= minZ && n && n->m_iZ <= maxZ)
    {
        if (blocks(p))
            return false;
        p = p->m_pPrevZ;
        if (blocks(n))
            return false;
        n = n->m_pNextZ;
    }
    for (; p && p->m_iZ >= minZ; p = p->m_pPrevZ)
    {
        if (blocks(p))
            return false;
    }
    for (; n && n->m_iZ <= maxZ; n = n->m_pNextZ)
    {
        if (blocks(n))
            return false;
    }
    return true;
}

qSTriangulatorNode* qCPolygonTriangulator::CureLocalIntersections(SNode* start)
{
    SNode* p = start;
    do
    {
        SNode* a = p->m_pPrev;
        SNode* b = p->m_pNext->m_pNext;
        if (!Equals(a, b) && Intersects(a, p, p->m_pNext, b) && LocallyInside(a, b) && LocallyInside(b, a))
        {
            m_vIndices.Append(a->m_uIndex);
            m_vIndices.Append(p->m_uIndex);
            m_vIndices.Append(b->m_uIndex);
            RemoveNode(p);
            RemoveNode(p->m_pNext);
            p = start = b;
        }
        p = p->m_pNext;
    } while (p != start);
    return FilterPoints(p);
}

qSTriangulatorNode* qCPolygonTriangulator::SplitPolygon(SNode* a, SNode* b)
{
    SNode* a2 = m_oPool.Take(a->m_uIndex, a->m_dX, a->m_dY);
    SNode* b2 = m_oPool.Take(b->m_uIndex, b->m_dX, b->m_dY);
    SNode* an = a->m_pNext;
    SNode* bp = b->m_pPrev;
    a->m_pNext = b;
    b->m_pPrev = a;
    a2->m_pNext = an;
    an->m_pPrev = a2;
    b2->m_pNext = a2;
    a2->m_pPrev = b2;
    bp->m_pNext = b2;
    b2->m_pPrev = bp;
    return b2;
}

void qCPolygonTriangulator::SplitEarcut(SNode* start)
{
    SNode* a = start;
    do
    {
        for (SNode* b = a->m_pNext->m_pNext; b != a->m_pPrev; b = b->m_pNext)
        {
            if (a->m_uIndex != b->m_uIndex && IsValidDiagonal(a, b))
            {
                SNode* c = SplitPolygon(a, b);
                a = FilterPoints(a, a->m_pNext);
                c = FilterPoints(c, c->m_pNext);
                CutEars(a, 0);
                CutEars(c, 0);
                return;
            }
        }
        a = a->m_pNext;
    } while (a != start);
}

void qCPolygonTriangulator::CutEars(SNode* ear, u32 pass)
{
    if (!ear)
        return;
    if (pass == 0 && m_bHashing)
        IndexCurve(ear);
    SNode* stop = ear;
    while (ear->m_pPrev != ear->m_pNext)
    {
        SNode* prev = ear->m_pPrev;
        SNode* next = ear->m_pNext;
        if (m_bHashing ? IsEarHashed(ear) : IsEar(ear))
        {
            m_vIndices.Append(prev->m_uIndex);
            m_vIndices.Append(ear->m_uIndex);
            m_vIndices.Append(next->m_uIndex);
            RemoveNode(ear);
            ear = stop = next->m_pNext;
            continue;
        }
        ear = next;
        if (ear == stop)
        {
            if (pass == 0)
                CutEars(FilterPoints(ear), 1);
            else if (pass == 1)
                CutEars(CureLocalIntersections(FilterPoints(ear)), 2);
            else
                SplitEarcut(ear);
            break;
        }
    }
}

qSTriangulatorNode* qCPolygonTriangulator::EliminateHole(SNode* hole, SNode* outer)
{
    SNode* bridge = FindHoleBridge(hole, outer);
    if (!bridge)
        return outer;
    SNode* bridgeReverse = SplitPolygon(bridge, hole);
    SNode* alive = FilterPoints(bridgeReverse, bridgeReverse->m_pNext);
    // A hole point on the bridge point (or next to it) lets that filter run round the whole ring
    // and unlink the bridge: filtering from an unlinked node would never come back to its end.
    SNode* start = bridge->m_bRemoved ? alive : bridge;
    return FilterPoints(start, start->m_pNext);
}

qSTriangulatorNode* qCPolygonTriangulator::EliminateHoles(const qCTVector<qCTVector<qCVec2>>& rings, SNode* outer)
{
    std::vector<SNode*> queue;
    for (u32 r = 1; r < rings.GetCount(); ++r)
    {
        if (rings[r].IsEmpty())
            continue;
        SNode* list = BuildRing(rings[r], false);
        if (!list)
            continue;
        if (list == list->m_pNext)
            list->m_bSteiner = true;
        queue.push_back(GetLeftmost(list));
    }
    std::sort(queue.begin(), queue.end(), [](const SNode* a, const SNode* b) { return a->m_dX < b->m_dX; });
    for (SNode* hole : queue)
        outer = EliminateHole(hole, outer);
    return outer;
}

void qCPolygonTriangulator::Run(const qCTVector<qCTVector<qCVec2>>& rings)
{
    m_vIndices.Clear();
    m_uVertexCount = 0;
    m_bHashing = false;
    m_dInvSize = 0.0;
    if (rings.IsEmpty() || rings[0].GetCount() < 3)
        return;

    i32 budget = kHashingBudget;
    u32 total = 0;
    for (u32 r = 0; r < rings.GetCount() && budget >= 0; ++r)
    {
        budget -= i32(rings[r].GetCount());
        total += rings[r].GetCount();
    }
    // Non-finite points give no ordering to cut ears by.
    for (const qCTVector<qCVec2>& ring : rings)
    {
        for (const qCVec2& p : ring)
        {
            if (!std::isfinite(p.m_fX) || !std::isfinite(p.m_fY))
                return;
        }
    }

    // Every ring's points, plus two per hole bridge and per split.
    u32 all = 0;
    for (const qCTVector<qCVec2>& ring : rings)
        all += ring.GetCount();
    m_oPool.Reset((total > all ? total : all) * 3 / 2);
    m_vIndices.Reserve(total + rings[0].GetCount());

    SNode* outer = BuildRing(rings[0], true);
    if (!outer || outer->m_pNext == outer->m_pPrev)
    {
        m_oPool.Clear();
        return;
    }
    if (rings.GetCount() > 1)
        outer = EliminateHoles(rings, outer);

    if (budget < 0)
    {
        m_dMinX = m_dMaxX = outer->m_dX;
        m_dMinY = m_dMaxY = outer->m_dY;
        const qCTVector<qCVec2>& ring = rings[0];
        for (const qCVec2& p : ring)
        {
            m_dMinX = std::min<f64>(m_dMinX, p.m_fX);
            m_dMaxX = std::max<f64>(m_dMaxX, p.m_fX);
            m_dMinY = std::min<f64>(m_dMinY, p.m_fY);
            m_dMaxY = std::max<f64>(m_dMaxY, p.m_fY);
        }
        const f64 size = std::max(m_dMaxX - m_dMinX, m_dMaxY - m_dMinY);
        m_dInvSize = size != 0.0 ? 1.0 / size : 0.0;
        m_bHashing = m_dInvSize != 0.0;
    }
    CutEars(outer, 0);
    m_oPool.Clear();
}

qCTVector<u32> TriangulateRings(const qCTVector<qCTVector<qCVec2>>& rings)
{
    qCPolygonTriangulator triangulator;
    triangulator.Run(rings);
    return std::move(triangulator.GetIndices());
}
