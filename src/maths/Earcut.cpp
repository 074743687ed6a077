/*
 * Triangulates a polygon with holes by ear clipping. Run turns each ring into a circular list of
 * nodes, joins the holes to the outer ring through bridges and passes the single ring to CutEars,
 * which emits and unlinks one corner after another. When no ear is left, CutEars goes on to
 * stronger remedies: filtering, curing small self-intersections, and splitting the ring in two,
 * with each half starting over. Larger inputs also thread the nodes on a second list sorted by
 * Z-order key, which narrows the ear test. Nodes live in a pool that Run resets first and clears
 * last.
 */
#include "maths/Earcut.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
using Node = EarcutNode;

// Run subtracts ring sizes from this and uses the Z-order list once the result is negative: 80
// vertices still take the plain ear test, 81 the hashed one.
constexpr int64_t kHashingBudget = 80;

// Twice the signed area of pqr; a convex corner of a ring in working order is negative.
inline double area(const Node* p, const Node* q, const Node* r)
{
    // For (0,0), (1,0), (1,1) this is 0 * 0 - 1 * 1 = -1: counter-clockwise with y up is negative,
    // and 0 means collinear.
    return (q->m_dY - p->m_dY) * (r->m_dX - q->m_dX) - (q->m_dX - p->m_dX) * (r->m_dY - q->m_dY);
}

inline bool equalNodes(const Node* a, const Node* b)
{
    return a->m_dX == b->m_dX && a->m_dY == b->m_dY;
}

// Points on the border count as inside.
inline bool pointInTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py)
{
    // The three tests agree only for corners given in the order that area reports as negative, so
    // callers must keep that orientation.
    return (cx - px) * (ay - py) - (ax - px) * (cy - py) >= 0.0 && (ax - px) * (by - py) - (bx - px) * (ay - py) >= 0.0 &&
           (bx - px) * (cy - py) - (cx - px) * (by - py) >= 0.0;
}

inline bool pointInTriangle(const Node* a, const Node* b, const Node* c, const Node* p)
{
    return pointInTriangle(a->m_dX, a->m_dY, b->m_dX, b->m_dY, c->m_dX, c->m_dY, p->m_dX, p->m_dY);
}

inline int sign(double v)
{
    return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

// p lies within the bounds of segment (a, r); used once the three are known to be collinear.
inline bool onSegment(const Node* a, const Node* p, const Node* r)
{
    return p->m_dX <= std::max(a->m_dX, r->m_dX) && p->m_dX >= std::min(a->m_dX, r->m_dX) && p->m_dY <= std::max(a->m_dY, r->m_dY) &&
           p->m_dY >= std::min(a->m_dY, r->m_dY);
}

// Each sign tells on which side of one segment an end of the other lies; the segments cross when
// both pairs differ. Touching and overlapping collinear segments count as intersecting too.
bool intersects(const Node* p1, const Node* q1, const Node* p2, const Node* q2)
{
    const int o1 = sign(area(p1, q1, p2));
    const int o2 = sign(area(p1, q1, q2));
    const int o3 = sign(area(p2, q2, p1));
    const int o4 = sign(area(p2, q2, q1));
    if (o1 != o2 && o3 != o4)
        return true;
    return (o1 == 0 && onSegment(p1, p2, q1)) || (o2 == 0 && onSegment(p1, q2, q1)) ||
           (o3 == 0 && onSegment(p2, p1, q2)) || (o4 == 0 && onSegment(p2, q1, q2));
}

// Edges that share an end with the diagonal are skipped, since touching there would count as an
// intersection. Indices are compared instead of pointers because splitAlong makes copies of the
// same vertex.
bool crossesPolygon(const Node* a, const Node* b)
{
    const Node* p = a;
    do
    {
        if (p->m_uIndex != a->m_uIndex && p->m_pNext->m_uIndex != a->m_uIndex && p->m_uIndex != b->m_uIndex && p->m_pNext->m_uIndex != b->m_uIndex &&
            intersects(p, p->m_pNext, a, b))
            return true;
        p = p->m_pNext;
    } while (p != a);
    return false;
}

// Tells whether the diagonal leaves a into the interior. At a convex corner b must lie within both
// edges; at a reflex or flat one it is enough to be on the inner side of either.
bool locallyInside(const Node* a, const Node* b)
{
    if (area(a->m_pPrev, a, a->m_pNext) < 0.0)
        return area(a, b, a->m_pNext) >= 0.0 && area(a, a->m_pPrev, b) >= 0.0;
    return area(a, b, a->m_pPrev) < 0.0 || area(a, a->m_pNext, b) < 0.0;
}

// Even-odd test of the diagonal's midpoint, counting the edges crossed towards +X. In a square
// from 0 to 2 the midpoint (1, 1) crosses only the edge at x = 2, so it is inside.
bool middleInside(const Node* a, const Node* b)
{
    const Node* p = a;
    bool inside = false;
    const double mx = (a->m_dX + b->m_dX) / 2.0;
    const double my = (a->m_dY + b->m_dY) / 2.0;
    do
    {
        const Node* n = p->m_pNext;
        if ((p->m_dY > my) != (n->m_dY > my) && n->m_dY != p->m_dY && mx < (n->m_dX - p->m_dX) * (my - p->m_dY) / (n->m_dY - p->m_dY) + p->m_dX)
            inside = !inside;
        p = n;
    } while (p != a);
    return inside;
}

// Breaks ties in findBridge: whether the corner at m encloses the corner at p.
bool sectorContainsSector(const Node* m, const Node* p)
{
    return area(m->m_pPrev, m, p->m_pPrev) < 0.0 && area(p->m_pNext, m, m->m_pNext) < 0.0;
}

bool usableDiagonal(const Node* a, const Node* b)
{
    // A diagonal to a direct neighbour would only repeat an existing edge.
    if (b->m_uIndex == a->m_pNext->m_uIndex || b->m_uIndex == a->m_pPrev->m_uIndex || crossesPolygon(a, b))
        return false;
    // A normal diagonal must start inwards at both ends, have its midpoint inside and not be
    // collinear with the neighbouring nodes tested here. The last alternative admits a zero-length
    // diagonal between two coinciding reflex corners, where a ring touches itself.
    return (locallyInside(a, b) && locallyInside(b, a) && middleInside(a, b) &&
            !(area(a->m_pPrev, a, b->m_pPrev) == 0.0 && area(a, b->m_pPrev, b) == 0.0)) ||
           (equalNodes(a, b) && area(a->m_pPrev, a, a->m_pNext) > 0.0 && area(b->m_pPrev, b, b->m_pNext) > 0.0);
}

// Takes p out of both the ring and the Z-order list. p keeps its own links, which callers rely on
// to step to its neighbours afterwards.
void unlink(Node* p)
{
    p->m_pNext->m_pPrev = p->m_pPrev;
    p->m_pPrev->m_pNext = p->m_pNext;
    if (p->m_pPrevZ)
        p->m_pPrevZ->m_pNextZ = p->m_pNextZ;
    if (p->m_pNextZ)
        p->m_pNextZ->m_pPrevZ = p->m_pPrevZ;
    // A lone node stays its own ring: nothing follows it to move on to.
    p->m_bUnlinked = p->m_pNext != p;
}

// An unlinked node's next was live when it was unlinked (and each node is unlinked once), so
// following next pointers reaches a live node of the same ring.
Node* liveNode(Node* p)
{
    while (p->m_bUnlinked && p->m_pNext != p)
        p = p->m_pNext;
    return p;
}

// Unlinks nodes that repeat their next node or are flat between their neighbours, from start to
// end; returns a node of what is left.
Node* FilterPoints(Node* start, Node* end = nullptr)
{
    if (!start)
        return start;
    if (!end)
        end = start;
    // The hole bridging filters twice around one point: the first pass may unlink the node the
    // second starts from. Walking from a stale node would never come back to its end.
    if (start->m_bUnlinked)
    {
        start = liveNode(start);
        end = start;
    }
    else if (end->m_bUnlinked)
    {
        end = start;
    }
    Node* p = start;
    bool again;
    do
    {
        again = false;
        // Steiner nodes are exempt: a one-point hole lies between the two copies of its bridge
        // node, so its area is 0 and it would otherwise vanish.
        if (!p->m_bSteiner && (equalNodes(p, p->m_pNext) || area(p->m_pPrev, p, p->m_pNext) == 0.0))
        {
            unlink(p);
            // Removing a node can make the one before it flat or a duplicate, so the walk steps
            // back and moves its end there to check again.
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

Node* leftmost(Node* start)
{
    Node* p = start;
    Node* best = start;
    do
    {
        if (p->m_dX < best->m_dX || (p->m_dX == best->m_dX && p->m_dY < best->m_dY))
            best = p;
        p = p->m_pNext;
    } while (p != start);
    return best;
}

// Links a with b across the polygon: the two lists share the diagonal in opposite directions.
// Returns b's copy.
Node* splitAlong(EarcutNodePool& pool, Node* a, Node* b)
{
    // In one ring this splits, across two rings it joins. With ring 0 1 2 3 4 5, a = 1 and b = 4,
    // the originals form 1 4 5 0 and the copies form 4 1 2 3. A hole and the outer ring become one
    // ring that walks the bridge in both directions.
    Node* a2 = pool.Take(a->m_uIndex, a->m_dX, a->m_dY);
    Node* b2 = pool.Take(b->m_uIndex, b->m_dX, b->m_dY);
    // Saved first, because the next links overwrite a's next and b's previous.
    Node* an = a->m_pNext;
    Node* bp = b->m_pPrev;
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

// The node of the outer list that the hole's leftmost node h connects to without crossing
// anything, or null.
Node* findBridge(const Node* h, Node* outer)
{
    const double hx = h->m_dX;
    const double hy = h->m_dY;
    double qx = -std::numeric_limits<double>::infinity();
    Node* m = nullptr;
    Node* p = outer;
    do
    {
        Node* n = p->m_pNext;
        // Looks left from h for the nearest edge. Only edges running downwards in ring order
        // qualify, as those have the interior on their right in the outer ring's orientation.
        if (hy <= p->m_dY && hy >= n->m_dY && n->m_dY != p->m_dY)
        {
            const double x = p->m_dX + (hy - p->m_dY) * (n->m_dX - p->m_dX) / (n->m_dY - p->m_dY);
            if (x <= hx && x > qx)
            {
                // The hole touches the outer ring here; if it does so at a vertex, that vertex is
                // the bridge.
                if (x == hx)
                {
                    if (hy == p->m_dY)
                        return p;
                    if (hy == n->m_dY)
                        return n;
                }
                m = p->m_dX < n->m_dX ? p : n;
                qx = x;
            }
        }
        p = n;
    } while (p != outer);
    if (!m)
        return nullptr;
    if (hx == qx)
        return m;

    // A vertex inside the triangle (h, hit point, m) would block the bridge to m: the one at the
    // smallest angle to the horizontal wins.
    Node* const stop = m;
    const double mx = m->m_dX;
    const double my = m->m_dY;
    double bestTan = std::numeric_limits<double>::infinity();
    p = m;
    do
    {
        // The triangle's corners swap with the side m lies on, to keep the orientation
        // pointInTriangle needs. Excluding hx == p->m_dX avoids a division by zero below.
        if (hx >= p->m_dX && p->m_dX >= mx && hx != p->m_dX &&
            pointInTriangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, p->m_dX, p->m_dY) && locallyInside(p, h))
        {
            // With h at (10, 0), a vertex at (6, 1) gives 0.25 and one at (8, 1) gives 0.5, so the
            // first wins. Equal angles go to the vertex nearer to h.
            const double t = std::fabs(hy - p->m_dY) / (hx - p->m_dX);
            if (t < bestTan || (t == bestTan && (p->m_dX > m->m_dX || sectorContainsSector(m, p))))
            {
                m = p;
                bestTan = t;
            }
        }
        p = p->m_pNext;
    } while (p != stop);
    return m;
}

// Bottom-up merge sort of the key list; from equal keys the left run's node goes first.
Node* SortByZOrder(Node* list)
{
    assert(list);
    // Runs double with each pass until a pass needs just one merge: five nodes take 3, 2 and then
    // 1 merges.
    size_t runSize = 1;
    size_t merges;
    do
    {
        Node* p = list;
        list = nullptr;
        Node* tail = nullptr;
        merges = 0;
        while (p)
        {
            ++merges;
            Node* q = p;
            size_t pSize = 0;
            // Steps q past the first run to the start of the second; near the end of the list,
            // either run may be shorter than runSize.
            for (size_t i = 0; i < runSize && q; ++i)
            {
                ++pSize;
                q = q->m_pNextZ;
            }
            size_t qSize = runSize;
            while (pSize > 0 || (qSize > 0 && q))
            {
                Node* e;
                if (pSize != 0 && (qSize == 0 || !q || p->m_iZOrder <= q->m_iZOrder))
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
        runSize *= 2;
    } while (merges > 1);
    return list;
}

} // namespace

Node* Earcut::Insert(uint32_t index, double x, double y, Node* last)
{
    Node* p = m_oNodePool.Take(index, x, y);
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

Node* Earcut::BuildRing(const EarcutRing& ring, bool clockwise)
{
    const size_t n = ring.GetCount();
    Node* last = nullptr;
    if (n > 0)
    {
        double sum = 0.0;
        // Twice the signed area, summed in double. The square (0,0), (1,0), (1,1), (0,1) gives 2
        // and is walked forwards when clockwise is true, so the outer ring's convex corners get a
        // negative area. Holes are linked the opposite way round.
        for (size_t i = 0, j = n - 1; i < n; j = i++)
            sum += (double(ring[j].m_fY) + ring[i].m_fY) * (double(ring[j].m_fX) - ring[i].m_fX);
        if (clockwise == (sum > 0.0))
        {
            for (size_t i = 0; i < n; ++i)
                last = Insert(m_uVertexCount + uint32_t(i), ring[i].m_fX, ring[i].m_fY, last);
        }
        else
        {
            // Walking backwards changes the link order, but each node keeps the index of its input
            // position.
            for (size_t i = n; i-- > 0;)
                last = Insert(m_uVertexCount + uint32_t(i), ring[i].m_fX, ring[i].m_fY, last);
        }
        // A lone node is its own next: it stays, as the Steiner point of a one-point hole.
        if (last->m_pNext != last && equalNodes(last, last->m_pNext))
        {
            unlink(last);
            last = last->m_pNext;
        }
    }
    // Counts a dropped closing point as well, so that the indices of later rings still match the
    // input.
    m_uVertexCount += uint32_t(n);
    return last;
}

Node* Earcut::EliminateHoles(const EarcutPolygon& polygon, Node* outer)
{
    std::vector<Node*> queue;
    for (size_t r = 1; r < polygon.GetCount(); ++r)
    {
        Node* list = BuildRing(polygon[r], false);
        if (!list)
            continue;
        if (list == list->m_pNext)
            list->m_bSteiner = true;
        queue.push_back(leftmost(list));
    }
    // Holes of equal leftmost x keep their ring order, so results repeat.
    std::stable_sort(queue.begin(), queue.end(), [](const Node* a, const Node* b) { return a->m_dX < b->m_dX; });
    for (Node* hole : queue)
    {
        if (Node* bridge = findBridge(hole, outer))
        {
            Node* holeCopy = splitAlong(m_oNodePool, bridge, hole);
            FilterPoints(bridge, bridge->m_pNext);
            FilterPoints(holeCopy, holeCopy->m_pNext);
        }
        outer = FilterPoints(outer, outer->m_pNext);
    }
    return outer;
}

int32_t Earcut::ZOrder(double x, double y) const
{
    // Nodes of the list lie inside the bounds; the clamp only keeps the conversion defined.
    const auto cell = [this](double d, double lo) {
        // Scales to 15 bits per axis, so the interleaved key needs 30 bits and is never negative
        // as an int32_t.
        const double v = (d - lo) * 32767.0 * m_dInvSize;
        return uint32_t(v > 0.0 ? (v < 32767.0 ? int32_t(v) : 32767) : 0);
    };
    uint32_t kx = cell(x, m_dMinX);
    uint32_t ky = cell(y, m_dMinY);
    // Spreads the bits so that a zero follows each one, then interleaves: x = 3 becomes 5, y = 1
    // shifts to 2, and the key is 7.
    kx = (kx | (kx << 8)) & 0x00FF00FFu;
    kx = (kx | (kx << 4)) & 0x0F0F0F0Fu;
    kx = (kx | (kx << 2)) & 0x33333333u;
    kx = (kx | (kx << 1)) & 0x55555555u;
    ky = (ky | (ky << 8)) & 0x00FF00FFu;
    ky = (ky | (ky << 4)) & 0x0F0F0F0Fu;
    ky = (ky | (ky << 2)) & 0x33333333u;
    ky = (ky | (ky << 1)) & 0x55555555u;
    return int32_t(kx | (ky << 1));
}

void Earcut::LinkZOrder(Node* start)
{
    assert(start);
    Node* p = start;
    do
    {
        // 0 doubles as the mark for a key not computed yet; a node whose key really is 0 merely
        // gets the same value again.
        if (p->m_iZOrder == 0)
            p->m_iZOrder = ZOrder(p->m_dX, p->m_dY);
        p->m_pPrevZ = p->m_pPrev;
        p->m_pNextZ = p->m_pNext;
        p = p->m_pNext;
    } while (p != start);
    // The list starts as a circular copy of the ring and is cut before start, because the sort
    // expects a null end.
    p->m_pPrevZ->m_pNextZ = nullptr;
    p->m_pPrevZ = nullptr;
    SortByZOrder(p);
}

bool Earcut::IsEar(const Node* ear) const
{
    const Node* a = ear->m_pPrev;
    const Node* b = ear;
    const Node* c = ear->m_pNext;
    // A reflex or flat corner cannot be an ear.
    if (area(a, b, c) >= 0.0)
        return false;
    for (const Node* p = c->m_pNext; p != a; p = p->m_pNext)
    {
        // Only a reflex or flat vertex blocks the ear; convex ones inside the triangle are passed
        // over.
        if (pointInTriangle(a, b, c, p) && area(p->m_pPrev, p, p->m_pNext) >= 0.0)
            return false;
    }
    return true;
}

bool Earcut::IsEarHashed(const Node* ear) const
{
    const Node* a = ear->m_pPrev;
    const Node* b = ear;
    const Node* c = ear->m_pNext;
    if (area(a, b, c) >= 0.0)
        return false;
    // The key grows with both x and y, so every point within the triangle's bounding box has a key
    // between those of the box's two corners.
    const int32_t minKey = ZOrder(std::min({a->m_dX, b->m_dX, c->m_dX}), std::min({a->m_dY, b->m_dY, c->m_dY}));
    const int32_t maxKey = ZOrder(std::max({a->m_dX, b->m_dX, c->m_dX}), std::max({a->m_dY, b->m_dY, c->m_dY}));
    // Unlike the ring walk in IsEar, the sorted list can meet a and c, so they are excluded here.
    const auto blocks = [&](const Node* p) {
        return p != a && p != c && pointInTriangle(a, b, c, p) && area(p->m_pPrev, p, p->m_pNext) >= 0.0;
    };
    // The list is sorted, so each walk can stop at the first key beyond the range. Both directions
    // are needed, since the ear's own key lies somewhere within it.
    for (const Node* p = ear->m_pNextZ; p && p->m_iZOrder <= maxKey; p = p->m_pNextZ)
    {
        if (blocks(p))
            return false;
    }
    for (const Node* p = ear->m_pPrevZ; p && p->m_iZOrder >= minKey; p = p->m_pPrevZ)
    {
        if (blocks(p))
            return false;
    }
    return true;
}

Node* Earcut::CureLocalIntersections(Node* start)
{
    Node* p = start;
    do
    {
        Node* a = p->m_pPrev;
        Node* b = p->m_pNext->m_pNext;
        // The edges before and after the edge from p to its next node cross. Emitting the triangle
        // a, p, b and dropping both middle nodes removes the crossing.
        if (!equalNodes(a, b) && intersects(a, p, p->m_pNext, b) && locallyInside(a, b) && locallyInside(b, a))
        {
            Emit(a, p, b);
            unlink(p);
            unlink(p->m_pNext);
            // The old start may be one of the unlinked nodes, so the round begins anew at b, which
            // is still linked.
            p = start = b;
        }
        p = p->m_pNext;
    } while (p != start);
    return FilterPoints(p);
}

void Earcut::SplitPolygon(Node* start)
{
    Node* a = start;
    do
    {
        for (Node* b = a->m_pNext->m_pNext; b != a->m_pPrev; b = b->m_pNext)
        {
            // Nodes of equal index are copies of one vertex left by a bridge or an earlier split,
            // and no diagonal joins them.
            if (a->m_uIndex != b->m_uIndex && usableDiagonal(a, b))
            {
                Node* c = splitAlong(m_oNodePool, a, b);
                a = FilterPoints(a, a->m_pNext);
                c = FilterPoints(c, c->m_pNext);
                // Both halves restart at pass 0, which also rebuilds the Z-order list that the new
                // copies are not yet on.
                CutEars(a, 0);
                CutEars(c, 0);
                return;
            }
        }
        a = a->m_pNext;
    } while (a != start);
}

void Earcut::CutEars(Node* ear, int pass)
{
    if (!ear)
        return;
    // Done only in pass 0: the later passes work on the same ring, and unlink keeps the Z-order
    // list up to date.
    if (pass == 0 && m_bHashing)
        LinkZOrder(ear);
    Node* stop = ear;
    while (ear->m_pPrev != ear->m_pNext)
    {
        Node* prev = ear->m_pPrev;
        Node* next = ear->m_pNext;
        if (m_bHashing ? IsEarHashed(ear) : IsEar(ear))
        {
            Emit(prev, ear, next);
            unlink(ear);
            // Skips a vertex after each cut, which avoids fanning many thin triangles from one
            // point. Moving stop along demands a full round without an ear before the next remedy.
            ear = stop = next->m_pNext;
            continue;
        }
        ear = next;
        if (ear == stop)
        {
            // Each remedy runs only after the one before it left a ring without ears, and the
            // recursive call finishes the work, hence the break.
            if (pass == 0)
                CutEars(FilterPoints(ear), 1);
            else if (pass == 1)
                CutEars(CureLocalIntersections(FilterPoints(ear)), 2);
            else
                SplitPolygon(ear);
            break;
        }
    }
}

void Earcut::Run(const EarcutPolygon& polygon)
{
    m_vIndices.Clear();
    m_uVertexCount = 0;
    if (polygon.IsEmpty())
        return;
    // Non-finite coordinates give neither an order nor keys: no triangles.
    for (const EarcutRing& ring : polygon)
    {
        for (const qCVec2& p : ring)
        {
            if (!std::isfinite(p.m_fX) || !std::isfinite(p.m_fY))
                return;
        }
    }

    int64_t budget = kHashingBudget;
    size_t len = 0;
    for (const EarcutRing& ring : polygon)
    {
        budget -= int64_t(ring.GetCount());
        len += ring.GetCount();
        // Leaving early makes len a partial count. It only sizes the reservations below, and both
        // the pool and the index list can grow beyond it.
        if (budget < 0)
            break;
    }
    m_oNodePool.Reset(u32(len * 3 / 2));
    m_vIndices.Reserve(len + polygon[0].GetCount());

    Node* outer = BuildRing(polygon[0], true);
    // Fewer than three nodes enclose no area.
    if (!outer || outer->m_pPrev == outer->m_pNext)
    {
        m_oNodePool.Clear();
        return;
    }
    if (polygon.GetCount() > 1)
        outer = EliminateHoles(polygon, outer);

    m_bHashing = budget < 0;
    if (m_bHashing)
    {
        // Taken after the holes are joined, so the bounds cover every node that gets a key.
        m_dMinX = m_dMaxX = outer->m_dX;
        m_dMinY = m_dMaxY = outer->m_dY;
        for (const Node* p = outer->m_pNext; p != outer; p = p->m_pNext)
        {
            m_dMinX = std::min(m_dMinX, p->m_dX);
            m_dMaxX = std::max(m_dMaxX, p->m_dX);
            m_dMinY = std::min(m_dMinY, p->m_dY);
            m_dMaxY = std::max(m_dMaxY, p->m_dY);
        }
        const double size = std::max(m_dMaxX - m_dMinX, m_dMaxY - m_dMinY);
        // With no extent, the inverse of 0 gives every node the key 0 instead of dividing by zero.
        m_dInvSize = size != 0.0 ? 1.0 / size : 0.0;
    }
    CutEars(outer, 0);
    m_oNodePool.Clear();
}

EarcutNode* EarcutNodePool::Take(u32 index, f64 x, f64 y)
{
    if (m_uIndex >= m_uBlockSize)
    {
        // Each block is a separate allocation, so adding one never moves existing nodes and the
        // pointers between them stay valid.
        m_vBlocks.emplace_back(new EarcutNode[m_uBlockSize]);
        m_pBlock = m_vBlocks.back().get();
        m_uIndex = 0;
    }
    EarcutNode* node = &m_pBlock[m_uIndex++];
    *node = EarcutNode(index, x, y);
    return node;
}

// Frees every node handed out so far. The index starts at the block size, so the first Take
// allocates; the minimum of 1 keeps that block from being empty.
void EarcutNodePool::Reset(u32 n)
{
    m_vBlocks.clear();
    m_uBlockSize = std::max<u32>(1, n);
    m_pBlock = nullptr;
    m_uIndex = m_uBlockSize;
}

qCTVector<u32> earcut(const EarcutPolygon& polygon)
{
    Earcut triangulator;
    triangulator.Run(polygon);
    // The triangulator is local and about to be destroyed, so its index list is moved out.
    return std::move(triangulator.GetIndices());
}

qCTVector<u32> TriangulateRings(const EarcutPolygon& rings)
{
    return earcut(rings);
}
