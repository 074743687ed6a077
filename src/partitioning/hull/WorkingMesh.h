// The convex hull builder's half-edge mesh. Retired faces and half-edges keep their slots (so
// indices never move) and are handed out again before the lists grow.
#pragma once

#include "partitioning/hull/HullTypes.h"

#include <array>
#include <cassert>
#include <memory>

// One direction of an edge, stored in its face's loop. The start vertex isn't stored: it is the
// end vertex of m_opp, so both directions must stay linked to each other.
struct HullHalfEdge
{
    size_t m_endVertex = 0; // kHullNone once retired
    size_t m_opp = 0;
    size_t m_ownerFace = 0;
    size_t m_nextInFace = 0;
};

// A triangle reached through one half-edge, with the outside points given to it. Retired faces
// stay in m_faces, so a walk over that list has to test isDisabled().
template <typename T>
struct HullFace
{
    size_t m_firstHalfEdge = kHullNone; // kHullNone once retired
    HullPlane<T> m_plane;
    T m_farthestDistance = 0;
    size_t m_farthestPoint = 0;
    uint64_t m_visitStamp = 0;
    uint8_t m_visible : 1 = 0;
    uint8_t m_queued : 1 = 0;
    // A mask of 5, for example, marks half-edges 0 and 2, counted from m_firstHalfEdge.
    uint8_t m_horizonMask : 3 = 0; // bit j: the face's j-th half-edge is on the current horizon
    std::unique_ptr<std::vector<size_t>> m_pointsOnPositiveSide;

    bool isDisabled() const { return m_firstHalfEdge == kHullNone; }
};

template <typename T>
class WorkingMesh
{
public:
    std::vector<HullFace<T>> m_faces;
    std::vector<HullHalfEdge> m_halfEdges;
    std::vector<size_t> m_retiredFaces;
    std::vector<size_t> m_retiredHalfEdges;

    void clear()
    {
        m_faces.clear();
        m_halfEdges.clear();
        m_retiredFaces.clear();
        m_retiredHalfEdges.clear();
    }

    // Faces (b, c, a), (c, d, a), (a, d, b) and (b, d, c) in half-edge order.
    void makeTetrahedron(size_t a, size_t b, size_t c, size_t d)
    {
        clear();
        m_faces.reserve(4);
        m_halfEdges.reserve(12);
        // Each row holds opposite, owner face and next. Half-edge 0 runs a to b in face 0 and its
        // opposite, 6, runs b to a in face 2. The rows depend on the order of ends below, so
        // change both together.
        static constexpr size_t kLinks[12][3] = {{6, 0, 1}, {9, 0, 2}, {3, 0, 0}, {2, 1, 4}, {11, 1, 5}, {7, 1, 3},
                                                 {0, 2, 7}, {5, 2, 8}, {10, 2, 6}, {1, 3, 10}, {8, 3, 11}, {4, 3, 9}};
        const size_t ends[12] = {b, c, a, c, d, a, a, d, b, b, d, c};
        for (size_t i = 0; i < 12; ++i)
            m_halfEdges.push_back({ends[i], kLinks[i][0], kLinks[i][1], kLinks[i][2]});
        for (size_t f = 0; f < 4; ++f)
        {
            m_faces.emplace_back();
            m_faces.back().m_firstHalfEdge = 3 * f;
        }
    }

    // A reused slot has only its farthest distance reset; plane, farthest point, stamp and flags
    // keep their old values. The face counts as disabled until the caller sets m_firstHalfEdge.
    // Growth may move the faces, so hold indices, not references, across this call.
    size_t acquireFace()
    {
        if (!m_retiredFaces.empty())
        {
            const size_t index = m_retiredFaces.back();
            m_retiredFaces.pop_back();
            HullFace<T>& face = m_faces[index];
            assert(face.isDisabled() && !face.m_pointsOnPositiveSide);
            face.m_farthestDistance = 0;
            return index;
        }
        m_faces.emplace_back();
        return m_faces.size() - 1;
    }

    // The caller must fill in all four fields: a reused slot still has its old links, and a new
    // one has zeros, which look like valid indices.
    size_t acquireHalfEdge()
    {
        if (!m_retiredHalfEdges.empty())
        {
            const size_t index = m_retiredHalfEdges.back();
            m_retiredHalfEdges.pop_back();
            return index;
        }
        m_halfEdges.push_back({});
        return m_halfEdges.size() - 1;
    }

    // Hands the face's point list (possibly absent) to the caller.
    std::unique_ptr<std::vector<size_t>> retireFace(size_t index)
    {
        // Retire a face just once, or its index is handed out twice. Its half-edges are not
        // retired with it. Moving the list out leaves the null pointer that acquireFace asserts.
        HullFace<T>& face = m_faces[index];
        face.m_firstHalfEdge = kHullNone;
        m_retiredFaces.push_back(index);
        return std::move(face.m_pointsOnPositiveSide);
    }

    void retireHalfEdge(size_t index)
    {
        m_halfEdges[index].m_endVertex = kHullNone;
        m_retiredHalfEdges.push_back(index);
    }

    std::array<size_t, 3> faceHalfEdges(size_t face) const
    {
        const size_t first = m_faces[face].m_firstHalfEdge;
        const size_t second = m_halfEdges[first].m_nextInFace;
        return {first, second, m_halfEdges[second].m_nextInFace};
    }

    std::array<size_t, 3> faceVertices(size_t face) const
    {
        const std::array<size_t, 3> h = faceHalfEdges(face);
        return {m_halfEdges[h[0]].m_endVertex, m_halfEdges[h[1]].m_endVertex, m_halfEdges[h[2]].m_endVertex};
    }

    // Start, then end: half-edge 0 of the fresh tetrahedron gives {a, b}. The opposite must not be
    // retired, or the start reads as kHullNone.
    std::array<size_t, 2> halfEdgeVertices(size_t halfEdge) const
    {
        return {m_halfEdges[m_halfEdges[halfEdge].m_opp].m_endVertex, m_halfEdges[halfEdge].m_endVertex};
    }
};
