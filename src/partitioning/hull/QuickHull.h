// QuickHull: the convex hull of a 3D point cloud. Starts from a tetrahedron of extreme points,
// gives every outside point to one face it lies outside of, then repeatedly cuts away the faces
// visible from a face's farthest point and closes the hole with a fan to that point. Epsilons are
// relative to the cloud's scale. Single and double precision differ only in the number type.
#pragma once

#include "partitioning/hull/ConvexHull.h"
#include "partitioning/hull/HalfEdgeMesh.h"

#include <deque>

// Stack of point-index lists kept for reuse.
class IndexListPool
{
public:
    std::unique_ptr<std::vector<size_t>> take()
    {
        if (m_lists.empty())
            return std::make_unique<std::vector<size_t>>();
        std::unique_ptr<std::vector<size_t>> list = std::move(m_lists.back());
        m_lists.pop_back();
        return list;
    }
    void give(std::unique_ptr<std::vector<size_t>> list) { m_lists.push_back(std::move(list)); }
    void clear() { m_lists.clear(); }

private:
    std::vector<std::unique_ptr<std::vector<size_t>>> m_lists;
};

template <typename T>
class QuickHull
{
public:
    // The hull as a triangle list. The points must live until the call returns, and as long as
    // the result when keepInputIndices is set (its vertices are then the caller's points).
    ConvexHull<T> computeConvexHull(const HullVec3<T>* points, size_t count, bool flipWinding, bool keepInputIndices,
                                    T epsilon = defaultHullEpsilon<T>());
    ConvexHull<T> computeConvexHull(const std::vector<HullVec3<T>>& points, bool flipWinding, bool keepInputIndices,
                                    T epsilon = defaultHullEpsilon<T>());
    ConvexHull<T> computeConvexHull(const PointView<T>& points, bool flipWinding, bool keepInputIndices,
                                    T epsilon = defaultHullEpsilon<T>());
    // The hull as a compact half-edge mesh; the winding flag has no effect.
    HalfEdgeMesh<T> computeConvexHullMesh(const HullVec3<T>* points, size_t count, bool flipWinding = false,
                                          T epsilon = defaultHullEpsilon<T>());

    // Builds into the working mesh, which refers to the points by index: they are not copied.
    // Points with a NaN or infinite coordinate are left out; the mesh still numbers the others by
    // their place among all the points.
    void buildHullMesh(const PointView<T>& points, T epsilon);
    const WorkingMesh<T>& getMesh() const { return m_mesh; }
    const PointView<T>& getPoints() const { return m_points; }

private:
    struct PossiblyVisible
    {
        size_t m_faceIndex;
        size_t m_viaHalfEdge;
    };

    void findExtremePoints();
    void buildInitialTetrahedron();
    void expandHull();
    bool assignPoint(size_t face, size_t point);
    bool orderHorizonLoop();
    std::unique_ptr<std::vector<size_t>> takeIndexList();
    void returnIndexList(std::unique_ptr<std::vector<size_t>> list);

    T m_scaledEpsilon = 0;
    T m_scaledEpsilonSquared = 0;
    T m_scale = 0;
    bool m_isPlanar = false;
    std::vector<HullVec3<T>> m_planarPoints;
    PointView<T> m_points;
    WorkingMesh<T> m_mesh;
    std::array<size_t, 6> m_extremeIndices{};
    std::vector<size_t> m_newFaceIndices;
    std::vector<size_t> m_newHalfEdgeIndices;
    std::vector<std::unique_ptr<std::vector<size_t>>> m_retiredPointLists;
    std::vector<size_t> m_visibleFaces;
    std::vector<size_t> horizonEdges;
    std::vector<PossiblyVisible> m_possiblyVisible;
    std::deque<size_t> m_faceQueue;
    IndexListPool m_listPool;
    // The finite points and their places among the caller's, when some were left out.
    std::vector<HullVec3<T>> m_finitePoints;
    std::vector<size_t> m_finiteIndices;
};

extern template class QuickHull<float>;
extern template class QuickHull<double>;
