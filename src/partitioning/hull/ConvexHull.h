// A convex hull as an indexed triangle list over a vertex list of its own, or over the caller's
// points when their indices were kept.
#pragma once

#include "partitioning/hull/WorkingMesh.h"

template <typename T>
class ConvexHull
{
public:
    ConvexHull() = default;
    // Walks the faces depth first from the lowest live one; own vertices are numbered in order of
    // first use. flipWinding turns every triangle (a, b, c) into (a, c, b).
    ConvexHull(const WorkingMesh<T>& mesh, const PointView<T>& points, bool flipWinding, bool keepInputIndices);

    // A copy or a moved hull views its own vertex list (or still the caller's points).
    ConvexHull(const ConvexHull& other);
    ConvexHull(ConvexHull&& other) noexcept;
    ConvexHull& operator=(const ConvexHull& other);
    ConvexHull& operator=(ConvexHull&& other) noexcept;

    const PointView<T>& getVertexBuffer() const { return m_vertexView; }
    const std::vector<size_t>& getIndexBuffer() const { return m_indexList; }

private:
    void viewOwnVertices();

    std::unique_ptr<std::vector<HullVec3<T>>> m_ownVertices;
    PointView<T> m_vertexView;
    std::vector<size_t> m_indexList;
};

extern template class ConvexHull<float>;
extern template class ConvexHull<double>;
