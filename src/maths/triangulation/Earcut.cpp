/*
 * Cuts triangles off a circular list of vertices until nothing is left. run() checks the points,
 * links the outline in one winding and the holes in the other, joins holes to the outline by
 * bridges, then gives the resulting ring to clipEars(). When clipping stalls, the ring is cleaned,
 * then repaired, then split, and split() calls clipEars() again on both halves. Nodes come from
 * the pool and stay allocated until run() resets it, so links of nodes already unlinked can still
 * be followed.
 */
#include "maths/triangulation/Earcut.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace
{
using Node = EarcutNode;

// Polygons with more points than this are clipped with the help of Morton keys: 80 points still
// walk the whole ring for each ear, 81 use keys.
constexpr int64_t kKeyBudget = 80;

// Twice the signed area of pqr; a convex corner of a ring in working order is negative.
inline double area(const Node* p, const Node* q, const Node* r)
{
    // For (0,0), (1,0), (1,1) this is 0 * 0 - 1 * 1 = -1, so a left turn with y up is negative.
    // Zero means that the three points are collinear.
    return (q->y - p->y) * (r->x - q->x) - (q->x - p->x) * (r->y - q->y);
}

inline bool equalNodes(const Node* a, const Node* b)
{
    return a->x == b->x && a->y == b->y;
}

// Points on the border count as inside.
inline bool pointInTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py)
{
    // Each line pair tests the point against one edge, so the corners must come in working order:
    // with them reversed, a point strictly inside fails.
    return (cx - px) * (ay - py) - (ax - px) * (cy - py) >= 0.0 && (ax - px) * (by - py) - (bx - px) * (ay - py) >= 0.0 &&
           (bx - px) * (cy - py) - (cx - px) * (by - py) >= 0.0;
}

inline bool pointInTriangle(const Node* a, const Node* b, const Node* c, const Node* p)
{
    return pointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y);
}

inline int sign(double v)
{
    return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

// p lies within the bounds of segment (a, r); used once the three are known to be collinear.
inline bool onSegment(const Node* a, const Node* p, const Node* r)
{
    return p->x <= std::max(a->x, r->x) && p->x >= std::min(a->x, r->x) && p->y <= std::max(a->y, r->y) &&
           p->y >= std::min(a->y, r->y);
}

bool intersects(const Node* p1, const Node* q1, const Node* p2, const Node* q2)
{
    // Each sign tells on which side of one segment an end of the other lies. Differing signs for
    // both segments mean that they cross; a zero puts the end on the line, and onSegment then
    // decides whether it is within the segment. Touching counts as intersecting.
    const int o1 = sign(area(p1, q1, p2));
    const int o2 = sign(area(p1, q1, q2));
    const int o3 = sign(area(p2, q2, p1));
    const int o4 = sign(area(p2, q2, q1));
    if (o1 != o2 && o3 != o4)
        return true;
    return (o1 == 0 && onSegment(p1, p2, q1)) || (o2 == 0 && onSegment(p1, q2, q1)) ||
           (o3 == 0 && onSegment(p2, p1, q2)) || (o4 == 0 && onSegment(p2, q1, q2));
}

bool crossesPolygon(const Node* a, const Node* b)
{
    const Node* p = a;
    do
    {
        // Edges that start or end at a or b touch the diagonal there and would count as crossing
        // it. Indices are compared, not pointers, because splitAlong gives a copy the index of its
        // original.
        if (p->index != a->index && p->next->index != a->index && p->index != b->index && p->next->index != b->index &&
            intersects(p, p->next, a, b))
            return true;
        p = p->next;
    } while (p != a);
    return false;
}

bool locallyInside(const Node* a, const Node* b)
{
    // At a convex corner b must lie between both edges; at a reflex or flat one it is enough that
    // b is on the inner side of one of them.
    if (area(a->prev, a, a->next) < 0.0)
        return area(a, b, a->next) >= 0.0 && area(a, a->prev, b) >= 0.0;
    return area(a, b, a->prev) < 0.0 || area(a, a->next, b) < 0.0;
}

bool middleInside(const Node* a, const Node* b)
{
    const Node* p = a;
    bool inside = false;
    const double mx = (a->x + b->x) / 2.0;
    const double my = (a->y + b->y) / 2.0;
    do
    {
        const Node* n = p->next;
        // Even-odd test with a ray from the midpoint toward greater x. An end exactly at the
        // midpoint's height counts as below, so a ring passing through such a vertex flips the
        // result once, not twice.
        if ((p->y > my) != (n->y > my) && n->y != p->y && mx < (n->x - p->x) * (my - p->y) / (n->y - p->y) + p->x)
            inside = !inside;
        p = n;
    } while (p != a);
    return inside;
}

bool sectorContainsSector(const Node* m, const Node* p)
{
    return area(m->prev, m, p->prev) < 0.0 && area(p->next, m, m->next) < 0.0;
}

bool usableDiagonal(const Node* a, const Node* b)
{
    if (b->index == a->next->index || b->index == a->prev->index || crossesPolygon(a, b))
        return false;
    // The diagonal must leave both ends into the polygon and have its midpoint inside. The last
    // clause admits two nodes at the same place whose corners are both reflex, where the ring
    // touches itself.
    return (locallyInside(a, b) && locallyInside(b, a) && middleInside(a, b) &&
            !(area(a->prev, a, b->prev) == 0.0 && area(a, b->prev, b) == 0.0)) ||
           (equalNodes(a, b) && area(a->prev, a, a->next) > 0.0 && area(b->prev, b, b->next) > 0.0);
}

// Leaves p's own prev and next as they were: removeDegenerates, linkRing and repairIntersections
// read them right after the call. The key list is mended too, so the order built in pass 0 still
// serves the later passes.
void unlink(Node* p)
{
    p->next->prev = p->prev;
    p->prev->next = p->next;
    if (p->prevByKey)
        p->prevByKey->nextByKey = p->nextByKey;
    if (p->nextByKey)
        p->nextByKey->prevByKey = p->prevByKey;
    // A lone node stays its own ring: nothing follows it to move on to.
    p->unlinked = p->next != p;
}

// An unlinked node's next was live when it was unlinked (and each node is unlinked once), so
// following next pointers reaches a live node of the same ring.
Node* liveNode(Node* p)
{
    while (p->unlinked && p->next != p)
        p = p->next;
    return p;
}

// Unlinks nodes that repeat their next node or are flat between their neighbours, from start to
// end; returns a node of what is left.
Node* removeDegenerates(Node* start, Node* end = nullptr)
{
    if (!start)
        return start;
    if (!end)
        end = start;
    // The hole bridging filters twice around one point: the first pass may unlink the node the
    // second starts from. Walking from a stale node would never come back to its end.
    if (start->unlinked)
    {
        start = liveNode(start);
        end = start;
    }
    else if (end->unlinked)
    {
        end = start;
    }
    Node* p = start;
    bool again;
    do
    {
        again = false;
        if (!p->isSteinerPoint && (equalNodes(p, p->next) || area(p->prev, p, p->next) == 0.0))
        {
            unlink(p);
            // Steps back because the removal may have made the previous node flat or equal to its
            // new neighbour. Moving end along makes the walk go round once more and keeps the
            // returned node one that is still linked.
            p = end = p->prev;
            // A single node equals its own next, so going on would repeat forever.
            if (p == p->next)
                break;
            again = true;
        }
        else
        {
            p = p->next;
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
        if (p->x < best->x || (p->x == best->x && p->y < best->y))
            best = p;
        p = p->next;
    } while (p != start);
    return best;
}

// Links a with b across the polygon: the two lists share the diagonal in opposite directions.
// Returns b's copy.
Node* splitAlong(EarcutNodePool& pool, Node* a, Node* b)
{
    // With a and b in one ring this makes two. Splitting ring 0-1-2-3 at a = 0 and b = 2 leaves
    // 0-2-3 and, from the copies, 2-0-1. With a and b in different rings it joins them into one,
    // which is how a hole is bridged. The copies start with key 0 and no key links.
    Node* a2 = pool.take(a->index, a->x, a->y);
    Node* b2 = pool.take(b->index, b->x, b->y);
    Node* an = a->next;
    Node* bp = b->prev;
    a->next = b;
    b->prev = a;
    a2->next = an;
    an->prev = a2;
    b2->next = a2;
    a2->prev = b2;
    bp->next = b2;
    b2->prev = bp;
    return b2;
}

// The node of the outer list that the hole's leftmost node h connects to without crossing
// anything, or null.
Node* findBridge(const Node* h, Node* outer)
{
    const double hx = h->x;
    const double hy = h->y;
    double qx = -std::numeric_limits<double>::infinity();
    Node* m = nullptr;
    Node* p = outer;
    do
    {
        Node* n = p->next;
        // Looks from h toward smaller x for the nearest edge. Only edges that run down in y count:
        // in working order those have the interior on their greater-x side.
        if (hy <= p->y && hy >= n->y && n->y != p->y)
        {
            // Where the edge meets the height of h: from (0,4) to (2,0) with hy = 1 this is 0 +
            // (-3 * 2) / -4 = 1.5.
            const double x = p->x + (hy - p->y) * (n->x - p->x) / (n->y - p->y);
            if (x <= hx && x > qx)
            {
                // h lies on this edge; if an end has the same height as well, it is the same point
                // and needs no further search.
                if (x == hx)
                {
                    if (hy == p->y)
                        return p;
                    if (hy == n->y)
                        return n;
                }
                // The end with the smaller x is the first candidate, and the search below only
                // looks at nodes between its x and that of h.
                m = p->x < n->x ? p : n;
                qx = x;
            }
        }
        p = n;
    } while (p != outer);
    // Nothing lies to the left; eliminateHoles then leaves this hole unjoined.
    if (!m)
        return nullptr;
    if (hx == qx)
        return m;

    // A vertex inside the triangle (h, hit point, m) would block the bridge to m: the one at the
    // smallest angle to the horizontal wins.
    Node* const stop = m;
    // m changes during the search, but the triangle must stay that of the first candidate, hence
    // the copies of its position and of the stop node.
    const double mx = m->x;
    const double my = m->y;
    double bestTan = std::numeric_limits<double>::infinity();
    p = m;
    do
    {
        // hx != p->x keeps the division below away from zero. The first and third corners swap
        // with the sign of hy - my, because pointInTriangle needs them in working order.
        if (hx >= p->x && p->x >= mx && hx != p->x &&
            pointInTriangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, p->x, p->y) && locallyInside(p, h))
        {
            const double t = std::fabs(hy - p->y) / (hx - p->x);
            if (t < bestTan || (t == bestTan && (p->x > m->x || sectorContainsSector(m, p))))
            {
                m = p;
                bestTan = t;
            }
        }
        p = p->next;
    } while (p != stop);
    return m;
}

// Bottom-up merge sort of the key list; from equal keys the left run's node goes first.
Node* sortByKey(Node* list)
{
    assert(list);
    // Runs double in length each round, and a round with a single merge has sorted the whole list:
    // five nodes take rounds of 3, 2 and 1 merges.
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
            // q moves up to runSize nodes ahead to the second run, which may be short or empty at
            // the end of the list.
            Node* q = p;
            size_t pSize = 0;
            for (size_t i = 0; i < runSize && q; ++i)
            {
                ++pSize;
                q = q->nextByKey;
            }
            size_t qSize = runSize;
            while (pSize > 0 || (qSize > 0 && q))
            {
                Node* e;
                if (pSize != 0 && (qSize == 0 || !q || p->key <= q->key))
                {
                    e = p;
                    p = p->nextByKey;
                    --pSize;
                }
                else
                {
                    e = q;
                    q = q->nextByKey;
                    --qSize;
                }
                if (tail)
                    tail->nextByKey = e;
                else
                    list = e;
                e->prevByKey = tail;
                tail = e;
            }
            p = q;
        }
        // The last node can still point into the list as it was before this round; without the cut
        // the next walk might not end.
        tail->nextByKey = nullptr;
        runSize *= 2;
    } while (merges > 1);
    return list;
}

// State of one triangulation. The bounds and the scale are set only when m_useKeys is true, and
// they stay fixed for the run, so a key once computed stays right.
class Earcut
{
public:
    std::vector<uint32_t> indices;

    void run(const EarcutPolygon& polygon);

private:
    uint32_t m_vertices = 0;
    bool m_useKeys = false;
    double m_minX = 0.0;
    double m_maxX = 0.0;
    double m_minY = 0.0;
    double m_maxY = 0.0;
    double m_keyScale = 0.0;

public:
    EarcutNodePool pool;

private:
    Node* insert(uint32_t index, double x, double y, Node* last);
    Node* linkRing(const EarcutRing& ring, bool clockwise);
    Node* eliminateHoles(const EarcutPolygon& polygon, Node* outer);
    void clipEars(Node* ear, int pass);
    bool isEar(const Node* ear) const;
    bool isEarByKey(const Node* ear) const;
    void buildKeyOrder(Node* start);
    int32_t keyOf(double x, double y) const;
    Node* repairIntersections(Node* start);
    void split(Node* start);
    void emit(const Node* a, const Node* b, const Node* c)
    {
        indices.push_back(a->index);
        indices.push_back(b->index);
        indices.push_back(c->index);
    }
};

Node* Earcut::insert(uint32_t index, double x, double y, Node* last)
{
    Node* p = pool.take(index, x, y);
    if (!last)
    {
        p->prev = p;
        p->next = p;
    }
    else
    {
        p->next = last->next;
        p->prev = last;
        last->next->prev = p;
        last->next = p;
    }
    return p;
}

Node* Earcut::linkRing(const EarcutRing& ring, bool clockwise)
{
    const size_t n = ring.size();
    Node* last = nullptr;
    if (n > 0)
    {
        double sum = 0.0;
        // The sum is twice the signed area: the square (0,0), (1,0), (1,1), (0,1) gives 2,
        // positive for anticlockwise with y up. Whichever way the input runs, the outline is
        // linked to be positive and a hole to be negative; the sign tests on area() depend on it.
        for (size_t i = 0, j = n - 1; i < n; j = i++)
            sum += (double(ring[j].y) + ring[i].y) * (double(ring[j].x) - ring[i].x);
        if (clockwise == (sum > 0.0))
        {
            for (size_t i = 0; i < n; ++i)
                last = insert(m_vertices + uint32_t(i), ring[i].x, ring[i].y, last);
        }
        else
        {
            for (size_t i = n; i-- > 0;)
                last = insert(m_vertices + uint32_t(i), ring[i].x, ring[i].y, last);
        }
        // A lone node is its own next: it stays, as the Steiner point of a one-point hole.
        if (last->next != last && equalNodes(last, last->next))
        {
            // The ring repeats its first point at the end; keeping both would leave an edge of no
            // length.
            unlink(last);
            last = last->next;
        }
    }
    // Advances by the full ring size even if a point was dropped, so the indices keep matching the
    // input.
    m_vertices += uint32_t(n);
    return last;
}

Node* Earcut::eliminateHoles(const EarcutPolygon& polygon, Node* outer)
{
    std::vector<Node*> queue;
    for (size_t r = 1; r < polygon.size(); ++r)
    {
        Node* list = linkRing(polygon[r], false);
        if (!list)
            continue;
        if (list == list->next)
            list->isSteinerPoint = true;
        // findBridge looks toward smaller x, so the bridge has to start from the hole's leftmost
        // node.
        queue.push_back(leftmost(list));
    }
    // Holes of equal leftmost x keep their ring order, so results repeat.
    std::stable_sort(queue.begin(), queue.end(), [](const Node* a, const Node* b) { return a->x < b->x; });
    // Going from left to right lets a hole bridge to one joined before it, whose nodes are by then
    // part of outer.
    for (Node* hole : queue)
    {
        if (Node* bridge = findBridge(hole, outer))
        {
            Node* holeCopy = splitAlong(pool, bridge, hole);
            // The new edges can make points near the bridge flat or repeated. outer itself may be
            // unlinked here; the filter call after this block finds the way back to a linked node.
            removeDegenerates(bridge, bridge->next);
            removeDegenerates(holeCopy, holeCopy->next);
        }
        outer = removeDegenerates(outer, outer->next);
    }
    return outer;
}

int32_t Earcut::keyOf(double x, double y) const
{
    // Nodes of the list lie inside the bounds; the clamp only keeps the conversion defined.
    const auto cell = [this](double d, double lo) {
        // Gives 0 to 32767 along the longer side of the bounds. Two such 15-bit cells interleave
        // to 30 bits, so the key is never negative.
        const double v = (d - lo) * 32767.0 * m_keyScale;
        return uint32_t(v > 0.0 ? (v < 32767.0 ? int32_t(v) : 32767) : 0);
    };
    uint32_t kx = cell(x, m_minX);
    uint32_t ky = cell(y, m_minY);
    // Spreads the bits so that y fits into the gaps of x. For cells x = 3 and y = 1, kx becomes 5,
    // ky stays 1, and the key is 5 | 2 = 7.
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

void Earcut::buildKeyOrder(Node* start)
{
    assert(start);
    Node* p = start;
    do
    {
        // A node whose key really is 0 is just computed again with the same result. After a split
        // the other nodes keep their keys and the new copies get theirs here.
        if (p->key == 0)
            p->key = keyOf(p->x, p->y);
        // Starting from ring order limits the list to this ring; links into the other half of a
        // split are overwritten.
        p->prevByKey = p->prev;
        p->nextByKey = p->next;
        p = p->next;
    } while (p != start);
    // p is start again, so its prevByKey is the last node of the ring; cutting there turns the
    // circle into a list with two ends.
    p->prevByKey->nextByKey = nullptr;
    p->prevByKey = nullptr;
    // The new head is not needed, since isEarByKey walks outward from the ear itself.
    sortByKey(p);
}

bool Earcut::isEar(const Node* ear) const
{
    const Node* a = ear->prev;
    const Node* b = ear;
    const Node* c = ear->next;
    if (area(a, b, c) >= 0.0)
        return false;
    for (const Node* p = c->next; p != a; p = p->next)
    {
        // Testing reflex and flat vertices is enough: in a simple ring, a triangle with a vertex
        // inside also has a reflex one inside.
        if (pointInTriangle(a, b, c, p) && area(p->prev, p, p->next) >= 0.0)
            return false;
    }
    return true;
}

bool Earcut::isEarByKey(const Node* ear) const
{
    const Node* a = ear->prev;
    const Node* b = ear;
    const Node* c = ear->next;
    if (area(a, b, c) >= 0.0)
        return false;
    // Interleaving keeps order, so a point within the triangle's bounds has a key between those of
    // the low and high corners. Points outside can fall in that range too, which is why blocks()
    // still makes the exact test.
    const int32_t minKey = keyOf(std::min({a->x, b->x, c->x}), std::min({a->y, b->y, c->y}));
    const int32_t maxKey = keyOf(std::max({a->x, b->x, c->x}), std::max({a->y, b->y, c->y}));
    const auto blocks = [&](const Node* p) {
        // Unlike the ring walk in isEar, the key walk can meet a and c, which lie on the
        // triangle's border and would block it.
        return p != a && p != c && pointInTriangle(a, b, c, p) && area(p->prev, p, p->next) >= 0.0;
    };
    for (const Node* p = ear->nextByKey; p && p->key <= maxKey; p = p->nextByKey)
    {
        if (blocks(p))
            return false;
    }
    for (const Node* p = ear->prevByKey; p && p->key >= minKey; p = p->prevByKey)
    {
        if (blocks(p))
            return false;
    }
    return true;
}

Node* Earcut::repairIntersections(Node* start)
{
    Node* p = start;
    do
    {
        // If a-p crosses p->next-b, one triangle covers the spot and both middle nodes go, which
        // joins a directly to b.
        Node* a = p->prev;
        Node* b = p->next->next;
        if (!equalNodes(a, b) && intersects(a, p, p->next, b) && locallyInside(a, b) && locallyInside(b, a))
        {
            emit(a, p, b);
            unlink(p);
            unlink(p->next);
            // The old start may be one of the two nodes just unlinked, and the loop would then
            // never meet it again.
            p = start = b;
        }
        p = p->next;
    } while (p != start);
    return removeDegenerates(p);
}

void Earcut::split(Node* start)
{
    // Uses the first diagonal that works and leaves the rest to clipEars. If there is none, this
    // ring yields no more triangles.
    Node* a = start;
    do
    {
        for (Node* b = a->next->next; b != a->prev; b = b->next)
        {
            if (a->index != b->index && usableDiagonal(a, b))
            {
                Node* c = splitAlong(pool, a, b);
                a = removeDegenerates(a, a->next);
                c = removeDegenerates(c, c->next);
                // Pass 0 starts each half afresh, including its own key list.
                clipEars(a, 0);
                clipEars(c, 0);
                return;
            }
        }
        a = a->next;
    } while (a != start);
}

void Earcut::clipEars(Node* ear, int pass)
{
    if (!ear)
        return;
    // pass tells what was already tried: 0 nothing, 1 cleaning, 2 repairing crossings. After 2
    // only a split is left.
    if (pass == 0 && m_useKeys)
        buildKeyOrder(ear);
    Node* stop = ear;
    // Fewer than three nodes have the same prev and next, which ends the clipping.
    while (ear->prev != ear->next)
    {
        Node* prev = ear->prev;
        Node* next = ear->next;
        if (m_useKeys ? isEarByKey(ear) : isEar(ear))
        {
            emit(prev, ear, next);
            unlink(ear);
            // Moving past next instead of testing it at once gives fewer thin triangles. stop
            // moves as well, since the cut may have turned corners already passed into ears.
            ear = stop = next->next;
            continue;
        }
        ear = next;
        if (ear == stop)
        {
            if (pass == 0)
                clipEars(removeDegenerates(ear), 1);
            else if (pass == 1)
                clipEars(repairIntersections(removeDegenerates(ear)), 2);
            else
                split(ear);
            break;
        }
    }
}

void Earcut::run(const EarcutPolygon& polygon)
{
    indices.clear();
    m_vertices = 0;
    if (polygon.empty())
        return;
    // Non-finite coordinates give neither an order nor keys: no triangles.
    for (const EarcutRing& ring : polygon)
    {
        for (const EarcutPoint& p : ring)
        {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return;
        }
    }

    int64_t budget = kKeyBudget;
    size_t len = 0;
    for (const EarcutRing& ring : polygon)
    {
        budget -= int64_t(ring.size());
        len += ring.size();
        if (budget < 0)
            break;
    }
    // Only a first block size: the count above stops early for large polygons, and take() opens
    // more blocks when needed.
    pool.reset(len * 3 / 2);
    indices.reserve(len + polygon[0].size());

    Node* outer = linkRing(polygon[0], true);
    if (!outer || outer->prev == outer->next)
    {
        pool.reset(0);
        return;
    }
    if (polygon.size() > 1)
        outer = eliminateHoles(polygon, outer);

    m_useKeys = budget < 0;
    if (m_useKeys)
    {
        // Measured after the holes are joined, so their nodes are within the bounds too.
        m_minX = m_maxX = outer->x;
        m_minY = m_maxY = outer->y;
        for (const Node* p = outer->next; p != outer; p = p->next)
        {
            m_minX = std::min(m_minX, p->x);
            m_maxX = std::max(m_maxX, p->x);
            m_minY = std::min(m_minY, p->y);
            m_maxY = std::max(m_maxY, p->y);
        }
        const double size = std::max(m_maxX - m_minX, m_maxY - m_minY);
        m_keyScale = size != 0.0 ? 1.0 / size : 0.0;
    }
    clipEars(outer, 0);
    pool.reset(0);
}
} // namespace

EarcutNode* EarcutNodePool::take(uint32_t index, double x, double y)
{
    // Older blocks stay where they are, so pointers already in the rings remain valid.
    if (m_used >= m_blockSize)
    {
        m_blocks.emplace_back(new EarcutNode[m_blockSize]);
        m_block = m_blocks.back().get();
        m_used = 0;
    }
    EarcutNode* node = &m_block[m_used++];
    *node = EarcutNode();
    node->index = index;
    node->x = x;
    node->y = y;
    return node;
}

void EarcutNodePool::reset(size_t n)
{
    m_blocks.clear();
    m_block = nullptr;
    m_blockSize = std::max<size_t>(1, n);
    // Marks the block as used up, so that the next take() allocates one.
    m_used = m_blockSize;
}

std::vector<uint32_t> earcut(const EarcutPolygon& polygon)
{
    Earcut state;
    state.pool.reset(1);
    state.run(polygon);
    std::vector<uint32_t> result = std::move(state.indices);
    state.pool.reset(1);
    return result;
}
