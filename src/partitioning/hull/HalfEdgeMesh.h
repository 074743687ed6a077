// A convex hull as a compact half-edge mesh: only the hull's vertices, live faces and half-edges,
// renumbered, with their adjacency.
#pragma once

#include "partitioning/hull/WorkingMesh.h"

template <typename T>
class HalfEdgeMesh
{
public:
    struct Face
    {
        size_t m_halfEdgeIndex = 0;
    };

    std::vector<HullVec3<T>> m_vertexPositions;
    std::vector<Face> m_faces;
    std::vector<HullHalfEdge> m_halfEdges;

    HalfEdgeMesh() = default;
    HalfEdgeMesh(const WorkingMesh<T>& mesh, const PointView<T>& points);
};

extern template class HalfEdgeMesh<float>;
extern template class HalfEdgeMesh<double>;
