/*
 * Builds a convex hull step by step: it starts from a tetrahedron and keeps adding the farthest
 * point outside some face until the queue of faces with outside points is empty. Each step finds
 * the faces that the point sees, orders their border into a loop, retires them and closes the gap
 * with a fan of new faces. Input with non-finite or coplanar points is built over a substitute
 * point array, and the vertex indices are translated back before a result is made. Mesh, point
 * view and scratch lists are members shared by the methods, so one object runs one build at a
 * time.
 */
#include "partitioning/hull/QuickHull.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
template <typename T>
bool IsFinite(const HullVec3<T>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

template <typename T>
ConvexHull<T> QuickHull<T>::computeConvexHull(const HullVec3<T>* points, size_t count, bool flipWinding,
                                              bool keepInputIndices, T epsilon)
{
    return computeConvexHull(PointView<T>(points, count), flipWinding, keepInputIndices, epsilon);
}

template <typename T>
ConvexHull<T> QuickHull<T>::computeConvexHull(const std::vector<HullVec3<T>>& points, bool flipWinding,
                                              bool keepInputIndices, T epsilon)
{
    return computeConvexHull(PointView<T>(points), flipWinding, keepInputIndices, epsilon);
}

template <typename T>
ConvexHull<T> QuickHull<T>::computeConvexHull(const PointView<T>& points, bool flipWinding, bool keepInputIndices,
                                              T epsilon)
{
    buildHullMesh(points, epsilon);
    // The build has set m_points back to the caller's array by now, so a hull that keeps input
    // indices does not view a buffer of the builder.
    return ConvexHull<T>(m_mesh, m_points, flipWinding, keepInputIndices);
}

template <typename T>
HalfEdgeMesh<T> QuickHull<T>::computeConvexHullMesh(const HullVec3<T>* points, size_t count, bool, T epsilon)
{
    buildHullMesh(PointView<T>(points, count), epsilon);
    return HalfEdgeMesh<T>(m_mesh, m_points);
}

template <typename T>
void QuickHull<T>::buildHullMesh(const PointView<T>& input, T epsilon)
{
    // A NaN or infinite coordinate would poison the extreme points, the scale and every plane.
    PointView<T> points = input;
    m_finitePoints.clear();
    m_finiteIndices.clear();
    // The scan stops at the first bad point, so input without one is used in place and not copied.
    size_t firstBad = 0;
    while (firstBad < input.size() && IsFinite(input[firstBad]))
        ++firstBad;
    const bool filtered = firstBad < input.size();
    if (filtered)
    {
        for (size_t i = 0; i < input.size(); ++i)
        {
            if (IsFinite(input[i]))
            {
                m_finitePoints.push_back(input[i]);
                // Position in the filtered list to input index: with a bad point 1 among three,
                // the table is {0, 2}.
                m_finiteIndices.push_back(i);
            }
        }
        points = PointView<T>(m_finitePoints.data(), m_finitePoints.size());
    }

    if (points.size() == 0)
    {
        m_mesh.clear();
        if (filtered)
            m_points = input;
        return;
    }
    m_points = points;
    findExtremePoints();
    // The scale is the largest absolute coordinate, read from the extreme points: entries 0 and 1
    // for x, 2 and 3 for y, 4 and 5 for z. The tolerance thus follows the size of the input:
    // 0.0001 with coordinates up to 50 gives 0.005.
    m_scale = 0;
    for (size_t i = 0; i < 6; ++i)
    {
        const HullVec3<T>& p = m_points[m_extremeIndices[i]];
        const T c = i < 2 ? p.x : (i < 4 ? p.y : p.z);
        m_scale = std::max(m_scale, std::abs(c));
    }
    m_scaledEpsilon = epsilon * m_scale;
    m_scaledEpsilonSquared = m_scaledEpsilon * m_scaledEpsilon;
    m_isPlanar = false;
    expandHull();

    if (m_isPlanar)
    {
        // The extra point above the plane never appears in a result: point 0 stands in for it.
        const size_t extra = m_planarPoints.size() - 1;
        for (HullHalfEdge& h : m_mesh.m_halfEdges)
        {
            if (h.m_endVertex == extra)
                h.m_endVertex = 0;
        }
        // The view must leave m_planarPoints before that list is cleared.
        m_points = points;
        m_planarPoints.clear();
    }
    // This comes after the planar step: the extra point has no entry in m_finiteIndices, so it
    // must be replaced first.
    if (filtered)
    {
        for (HullHalfEdge& h : m_mesh.m_halfEdges)
        {
            // Retired half-edges keep their marker, which is no index into the table.
            if (h.m_endVertex != kHullNone)
                h.m_endVertex = m_finiteIndices[h.m_endVertex];
        }
        m_points = input;
    }
}

template <typename T>
void QuickHull<T>::findExtremePoints()
{
    // Point 0 starts as all six extremes. The comparisons are strict, so of equal values the first
    // point stays.
    m_extremeIndices.fill(0);
    const HullVec3<T>& first = m_points[0];
    T maxX = first.x, minX = first.x, maxY = first.y, minY = first.y, maxZ = first.z, minZ = first.z;
    for (size_t i = 1; i < m_points.size(); ++i)
    {
        const HullVec3<T>& p = m_points[i];
        if (p.x > maxX)
        {
            maxX = p.x;
            m_extremeIndices[0] = i;
        }
        else if (p.x < minX)
        {
            // Testing the minimum in the else branch is enough, as a value above the maximum
            // cannot also be below the minimum.
            minX = p.x;
            m_extremeIndices[1] = i;
        }
        if (p.y > maxY)
        {
            maxY = p.y;
            m_extremeIndices[2] = i;
        }
        else if (p.y < minY)
        {
            minY = p.y;
            m_extremeIndices[3] = i;
        }
        if (p.z > maxZ)
        {
            maxZ = p.z;
            m_extremeIndices[4] = i;
        }
        else if (p.z < minZ)
        {
            minZ = p.z;
            m_extremeIndices[5] = i;
        }
    }
}

template <typename T>
std::unique_ptr<std::vector<size_t>> QuickHull<T>::takeIndexList()
{
    std::unique_ptr<std::vector<size_t>> list = m_listPool.take();
    // A list from the pool may still hold its old entries; clearing them keeps the memory.
    list->clear();
    return list;
}

// The limit grows with the list's entries: one with 3 entries is pooled up to a capacity of 512
// and freed above it.
template <typename T>
void QuickHull<T>::returnIndexList(std::unique_ptr<std::vector<size_t>> list)
{
    // The large lists of the first steps are freed rather than kept.
    if (list->capacity() > 128 * (list->size() + 1))
        return;
    m_listPool.give(std::move(list));
}

// Hands the point to the face if it lies more than the tolerance outside it, and tells whether it
// did. The sign of v is tested separately because squaring loses it. With |N| squared of 4, a
// tolerance of 0.1 and v of 0.3, 0.09 > 0.04 holds: the true distance is 0.15.
template <typename T>
bool QuickHull<T>::assignPoint(size_t faceIndex, size_t point)
{
    HullFace<T>& face = m_mesh.m_faces[faceIndex];
    const T v = face.m_plane.value(m_points[point]);
    // v / |N| > e without a square root.
    if (!(v > 0 && v * v > m_scaledEpsilonSquared * face.m_plane.m_sqrNLength))
        return false;
    if (!face.m_pointsOnPositiveSide)
        face.m_pointsOnPositiveSide = takeIndexList();
    face.m_pointsOnPositiveSide->push_back(point);
    // v is the distance times |N|, which is fair for ranking points of one face but not for
    // comparing faces.
    if (v > face.m_farthestDistance)
    {
        face.m_farthestDistance = v;
        face.m_farthestPoint = point;
    }
    return true;
}

template <typename T>
void QuickHull<T>::buildInitialTetrahedron()
{
    const size_t n = m_points.size();
    if (n <= 4)
    {
        // Missing corners repeat the last point: two points give 0, 1, 1, 1.
        size_t i0 = 0, i1 = std::min<size_t>(1, n - 1);
        const size_t i2 = std::min<size_t>(2, n - 1), i3 = std::min<size_t>(3, n - 1);
        const HullVec3<T> normal = HullTriangleNormal(m_points[i0], m_points[i1], m_points[i2]);
        // The fourth point has to lie behind the first three for their normal to point outwards;
        // swapping two of them turns the normal round.
        if (HullPlane<T>(normal, m_points[i0]).isOnPositiveSide(m_points[i3]))
            std::swap(i0, i1);
        m_mesh.makeTetrahedron(i0, i1, i2, i3);
        return;
    }

    // The two extreme points farthest apart.
    T best = m_scaledEpsilonSquared;
    // The search starts at the squared tolerance, so an unchanged best means that no pair is
    // farther apart than that.
    size_t first = 0, second = 0;
    for (size_t i = 0; i < 6; ++i)
    {
        for (size_t j = i + 1; j < 6; ++j)
        {
            const T d = m_points[m_extremeIndices[i]].squaredDistance(m_points[m_extremeIndices[j]]);
            if (d > best)
            {
                best = d;
                first = m_extremeIndices[i];
                second = m_extremeIndices[j];
            }
        }
    }
    // The whole input is about one point. More than four points exist here, so indices 0 to 3 are
    // valid.
    if (best == m_scaledEpsilonSquared)
    {
        m_mesh.makeTetrahedron(0, 1, 2, 3);
        return;
    }
    assert(first != second);

    // The point farthest from their line.
    const HullRay<T> ray(m_points[first], m_points[second] - m_points[first]);
    best = m_scaledEpsilonSquared;
    size_t third = kHullNone;
    for (size_t i = 0; i < n; ++i)
    {
        const T d = ray.squaredDistance(m_points[i]);
        if (d > best)
        {
            best = d;
            third = i;
        }
    }
    // Rounding can put one of the pair itself off its own line (with a zero epsilon, or huge
    // coordinates): that is no third point either.
    if (best == m_scaledEpsilonSquared || m_points[third] == m_points[first] || m_points[third] == m_points[second])
    {
        const HullVec3<T>& a = m_points[first];
        const HullVec3<T>& b = m_points[second];
        // All points are about on one line. Two more points with new positions are looked for, and
        // first stands in where there is none, which makes a tetrahedron without volume.
        size_t collinearThird = first;
        size_t collinearFourth = first;
        for (size_t i = 0; i < n; ++i)
        {
            if (m_points[i] != a && m_points[i] != b)
            {
                collinearThird = i;
                break;
            }
        }
        for (size_t i = 0; i < n; ++i)
        {
            if (m_points[i] != a && m_points[i] != b && m_points[i] != m_points[collinearThird])
            {
                collinearFourth = i;
                break;
            }
        }
        m_mesh.makeTetrahedron(first, second, collinearThird, collinearFourth);
        return;
    }
    assert(third != first && third != second);

    // The point farthest from the plane of the three.
    std::array<size_t, 3> base = {first, second, third};
    const HullVec3<T> normal = HullTriangleNormal(m_points[first], m_points[second], m_points[third]);
    const HullPlane<T> basePlane(normal, m_points[first]);
    best = m_scaledEpsilon;
    size_t fourth = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const T d = std::abs(basePlane.value(m_points[i]));
        if (d > best)
        {
            best = d;
            fourth = i;
        }
    }
    // Likewise a base point is never the fourth, whatever rounding says.
    if (best == m_scaledEpsilon || m_points[fourth] == m_points[first] || m_points[fourth] == m_points[second] ||
        m_points[fourth] == m_points[third])
    {
        // Coplanar: build over the points plus one extra point off the plane.
        m_isPlanar = true;
        m_planarPoints.assign(m_points.data(), m_points.data() + n);
        // The triangle's normal added to point 0 leaves the plane at a right angle, which gives
        // the tetrahedron a volume. The view is taken after this push, since growing the vector
        // can move its data.
        m_planarPoints.push_back(m_points[0] + HullTriangleNormal(m_points[second], m_points[third], m_points[first]));
        m_points = PointView<T>(m_planarPoints.data(), m_planarPoints.size());
        fourth = n;
    }
    // As with four points, the fourth corner must be behind the base for the faces to look
    // outwards.
    if (basePlane.isOnPositiveSide(m_points[fourth]))
        std::swap(base[0], base[1]);
    m_mesh.makeTetrahedron(base[0], base[1], base[2], fourth);
    for (size_t f = 0; f < 4; ++f)
    {
        // The planes follow the winding of the faces and must be set before assignPoint reads
        // them.
        const std::array<size_t, 3> v = m_mesh.faceVertices(f);
        m_mesh.m_faces[f].m_plane = HullPlane<T>(HullTriangleNormal(m_points[v[0]], m_points[v[1]], m_points[v[2]]),
                                                 m_points[v[0]]);
    }
    // A point goes to the first face that takes it. One that no face takes is inside or within the
    // tolerance and plays no further part. The loop stops at n, so the extra planar point is not
    // handed out.
    for (size_t i = 0; i < n; ++i)
    {
        for (size_t f = 0; f < 4; ++f)
        {
            if (assignPoint(f, i))
                break;
        }
    }
}

template <typename T>
bool QuickHull<T>::orderHorizonLoop()
{
    // Sorts the edges in place so that each starts where the one before it ends: 2-5, 7-2, 5-7
    // becomes 2-5, 5-7, 7-2. False when there are no edges or the chain breaks, possibly with the
    // list partly reordered.
    const size_t k = horizonEdges.size();
    if (k == 0)
        return false;
    for (size_t i = 0; i + 1 < k; ++i)
    {
        const size_t end = m_mesh.m_halfEdges[horizonEdges[i]].m_endVertex;
        bool found = false;
        for (size_t j = i + 1; j < k; ++j)
        {
            if (m_mesh.halfEdgeVertices(horizonEdges[j])[0] == end)
            {
                std::swap(horizonEdges[i + 1], horizonEdges[j]);
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    // A chain that does not come back to its start is no loop either.
    return m_mesh.m_halfEdges[horizonEdges[k - 1]].m_endVertex == m_mesh.halfEdgeVertices(horizonEdges[0])[0];
}

template <typename T>
void QuickHull<T>::expandHull()
{
    m_visibleFaces.clear();
    horizonEdges.clear();
    m_possiblyVisible.clear();
    buildInitialTetrahedron();
    assert(m_mesh.m_faces.size() == 4);

    m_faceQueue.clear();
    for (size_t f = 0; f < 4; ++f)
    {
        HullFace<T>& face = m_mesh.m_faces[f];
        if (face.m_pointsOnPositiveSide && !face.m_pointsOnPositiveSide->empty())
        {
            m_faceQueue.push_back(f);
            face.m_queued = 1;
        }
    }

    uint64_t stamp = 0;
    // One pass handles one face and adds its farthest point to the hull.
    while (!m_faceQueue.empty())
    {
        // A new stamp makes the visit marks of earlier passes stale without a walk over the faces
        // to reset them.
        ++stamp;
        if (stamp == std::numeric_limits<uint64_t>::max())
            stamp = 0;
        const size_t top = m_faceQueue.front();
        m_faceQueue.pop_front();
        HullFace<T>& topFace = m_mesh.m_faces[top];
        topFace.m_queued = 0;
        assert(!topFace.m_pointsOnPositiveSide || !topFace.m_pointsOnPositiveSide->empty());
        // A face can be retired while it waits in the queue, so a queued index may no longer need
        // work.
        if (!topFace.m_pointsOnPositiveSide || topFace.isDisabled())
            continue;
        const size_t active = topFace.m_farthestPoint;
        const HullVec3<T> activePoint = m_points[active];

        // Faces visible from the active point, depth first; their border with the others is the
        // horizon.
        horizonEdges.clear();
        m_possiblyVisible.clear();
        m_visibleFaces.clear();
        m_possiblyVisible.push_back({top, kHullNone});
        while (!m_possiblyVisible.empty())
        {
            const PossiblyVisible entry = m_possiblyVisible.back();
            m_possiblyVisible.pop_back();
            HullFace<T>& face = m_mesh.m_faces[entry.m_faceIndex];
            assert(!face.isDisabled());
            if (face.m_visitStamp == stamp)
            {
                // A face seen before in this pass that is not visible goes on below: it can touch
                // the visible region along more than one edge, and each of them belongs to the
                // horizon.
                if (face.m_visible)
                    continue;
            }
            else
            {
                face.m_visitStamp = stamp;
                if (face.m_plane.value(activePoint) > 0)
                {
                    face.m_visible = 1;
                    face.m_horizonMask = 0;
                    m_visibleFaces.push_back(entry.m_faceIndex);
                    for (size_t h : m_mesh.faceHalfEdges(entry.m_faceIndex))
                    {
                        const size_t opp = m_mesh.m_halfEdges[h].m_opp;
                        // The half-edge across which the search came in is not crossed back.
                        if (opp != entry.m_viaHalfEdge)
                            m_possiblyVisible.push_back({m_mesh.m_halfEdges[opp].m_ownerFace, h});
                    }
                    continue;
                }
                assert(entry.m_faceIndex != top);
            }
            face.m_visible = 0;
            if (entry.m_viaHalfEdge == kHullNone)
                continue; // only the top face has no way in; it is always visible
            // The recorded half-edge belongs to the visible face, so it keeps that face's
            // direction and can serve as the base of a new face.
            horizonEdges.push_back(entry.m_viaHalfEdge);
            const size_t owner = m_mesh.m_halfEdges[entry.m_viaHalfEdge].m_ownerFace;
            const std::array<size_t, 3> ownerEdges = m_mesh.faceHalfEdges(owner);
            // The position of the edge within its face, kept as a bit so that the edge is spared
            // when the face is retired.
            const unsigned bit = ownerEdges[0] == entry.m_viaHalfEdge ? 0 : (ownerEdges[1] == entry.m_viaHalfEdge ? 1 : 2);
            m_mesh.m_faces[owner].m_horizonMask |= uint8_t(1u << bit);
        }

        const size_t k = horizonEdges.size();
        if (!orderHorizonLoop())
        {
            std::cerr << "Failed to solve horizon edge." << std::endl;
            // Rounding can leave a border that is no loop. The links of the mesh are still
            // untouched, so the step is given up and the active point dropped. An emptied list is
            // handed back, because a face's list is expected to be either absent or filled.
            std::vector<size_t>& list = *topFace.m_pointsOnPositiveSide;
            const auto it = std::find(list.begin(), list.end(), active);
            if (it != list.end())
                list.erase(it);
            if (list.empty())
                returnIndexList(std::move(topFace.m_pointsOnPositiveSide));
            continue;
        }

        // Retire the visible faces; their inner half-edges are reused first for the new faces.
        m_newFaceIndices.clear();
        m_newHalfEdgeIndices.clear();
        m_retiredPointLists.clear();
        // The fan needs two half-edges per horizon edge. Two visible faces with four horizon edges
        // have 6 - 4 = 2 inner half-edges to reuse, so 6 of the 8 are acquired.
        size_t reused = 0;
        for (size_t f : m_visibleFaces)
        {
            const std::array<size_t, 3> halfEdges = m_mesh.faceHalfEdges(f);
            const uint8_t mask = m_mesh.m_faces[f].m_horizonMask;
            for (size_t j = 0; j < 3; ++j)
            {
                // Horizon edges stay in use: they become the bases of the new faces and keep their
                // opposites outside.
                if (mask & (1u << j))
                    continue;
                if (reused < 2 * k)
                {
                    m_newHalfEdgeIndices.push_back(halfEdges[j]);
                    ++reused;
                }
                else
                {
                    m_mesh.retireHalfEdge(halfEdges[j]);
                }
            }
            // The face's point list is kept aside until the new faces have planes to test its
            // points against.
            std::unique_ptr<std::vector<size_t>> list = m_mesh.retireFace(f);
            if (list)
            {
                assert(!list->empty());
                m_retiredPointLists.push_back(std::move(list));
            }
        }
        while (m_newHalfEdgeIndices.size() < 2 * k)
            m_newHalfEdgeIndices.push_back(m_mesh.acquireHalfEdge());

        // A fan of new faces from the horizon to the active point.
        for (size_t i = 0; i < k; ++i)
        {
            const size_t ab = horizonEdges[i];
            const std::array<size_t, 2> vertices = m_mesh.halfEdgeVertices(ab);
            const size_t a = vertices[0], b = vertices[1];
            const size_t faceIndex = m_mesh.acquireFace();
            m_newFaceIndices.push_back(faceIndex);
            // Entry 2i leads from the active point to a, entry 2i + 1 from b to the active point.
            // The end vertex of ab is still b.
            const size_t ca = m_newHalfEdgeIndices[2 * i];
            const size_t bc = m_newHalfEdgeIndices[2 * i + 1];
            std::vector<HullHalfEdge>& he = m_mesh.m_halfEdges;
            he[ab].m_nextInFace = bc;
            he[bc].m_nextInFace = ca;
            he[ca].m_nextInFace = ab;
            he[ab].m_ownerFace = faceIndex;
            he[bc].m_ownerFace = faceIndex;
            he[ca].m_ownerFace = faceIndex;
            he[ca].m_endVertex = a;
            he[bc].m_endVertex = active;
            // Side edges pair up with those of the neighbours in the loop, so the horizon has to
            // be in order. With k of 3, entry 0 pairs with 5, 1 with 2, and 3 with 4; the
            // wrap-around closes the fan.
            he[ca].m_opp = m_newHalfEdgeIndices[i > 0 ? 2 * i - 1 : 2 * k - 1];
            he[bc].m_opp = m_newHalfEdgeIndices[(2 * i + 2) % (2 * k)];
            HullFace<T>& face = m_mesh.m_faces[faceIndex];
            face.m_plane = HullPlane<T>(HullTriangleNormal(m_points[a], m_points[b], activePoint), activePoint);
            face.m_firstHalfEdge = ab;
        }

        // The points of the retired faces go to the first new face they lie outside of.
        for (std::unique_ptr<std::vector<size_t>>& list : m_retiredPointLists)
        {
            for (size_t point : *list)
            {
                // The active point is a corner of the new faces now. Leaving it out of their lists
                // is what lets the loop end.
                if (point == active)
                    continue;
                // Trying the new faces is enough: a point that none of them takes is now covered
                // by the hull.
                for (size_t f : m_newFaceIndices)
                {
                    if (assignPoint(f, point))
                        break;
                }
            }
            returnIndexList(std::move(list));
        }
        for (size_t f : m_newFaceIndices)
        {
            HullFace<T>& face = m_mesh.m_faces[f];
            // The flag keeps an index from standing in the queue twice.
            if (face.m_pointsOnPositiveSide && !face.m_queued)
            {
                assert(!face.m_pointsOnPositiveSide->empty());
                m_faceQueue.push_back(f);
                face.m_queued = 1;
            }
        }
    }
    // The pooled lists serve one build and are let go at its end.
    m_listPool.clear();
}

template class QuickHull<float>;
template class QuickHull<double>;
