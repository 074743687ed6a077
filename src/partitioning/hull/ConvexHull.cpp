/*
 * Turns the builder's working mesh into a triangle list by walking from face to face across
 * opposite half-edges. Vertices are either copied into a list owned by the hull and renumbered, or
 * left in the caller's array with their indices kept. The view must always match that choice, so
 * construction, copying and moving all end by pointing it at the hull's own list when there is
 * one.
 */
#include "partitioning/hull/ConvexHull.h"


template <typename T>
ConvexHull<T>::ConvexHull(const WorkingMesh<T>& mesh, const PointView<T>& points, bool flipWinding, bool keepInputIndices)
{
    if (!keepInputIndices)
        m_ownVertices = std::make_unique<std::vector<HullVec3<T>>>();
    const size_t faceCount = mesh.m_faces.size();
    size_t start = 0;
    while (start < faceCount && mesh.m_faces[start].isDisabled())
        ++start;
    // Without a live face the hull stays empty: no indices and an empty view, even when input
    // indices are kept.
    if (start == faceCount)
        return;

    std::vector<bool> processed(faceCount, false);
    std::vector<size_t> stack{start};
    // Point index to own vertex index: a flat table is much faster than a hash map here, and the
    // build already took time in proportion to the point count.
    std::vector<size_t> vertexMap(keepInputIndices ? 0 : points.size(), kHullNone);
    m_indexList.reserve(3 * (faceCount - mesh.m_retiredFaces.size()));
    while (!stack.empty())
    {
        const size_t f = stack.back();
        stack.pop_back();
        // A face can be pushed by several neighbours before its turn comes; this emits it once.
        if (processed[f])
            continue;
        processed[f] = true;
        assert(!mesh.m_faces[f].isDisabled());
        for (size_t h : mesh.faceHalfEdges(f))
        {
            const size_t neighbour = mesh.m_halfEdges[mesh.m_halfEdges[h].m_opp].m_ownerFace;
            if (!processed[neighbour] && !mesh.m_faces[neighbour].isDisabled())
                stack.push_back(neighbour);
        }
        std::array<size_t, 3> v = mesh.faceVertices(f);
        if (!keepInputIndices)
        {
            for (size_t& index : v)
            {
                if (vertexMap[index] == kHullNone)
                {
                    vertexMap[index] = m_ownVertices->size();
                    m_ownVertices->push_back(points[index]);
                }
                index = vertexMap[index];
            }
        }
        m_indexList.push_back(v[0]);
        m_indexList.push_back(flipWinding ? v[2] : v[1]);
        m_indexList.push_back(flipWinding ? v[1] : v[2]);
    }
    if (keepInputIndices)
        m_vertexView = points;
    else
        viewOwnVertices();
}

template <typename T>
void ConvexHull<T>::viewOwnVertices()
{
    // Without an own list the view is left alone: it shows the caller's points, which must then
    // outlive the hull.
    if (m_ownVertices)
        m_vertexView = m_ownVertices->empty() ? PointView<T>() : PointView<T>(*m_ownVertices);
}

template <typename T>
ConvexHull<T>::ConvexHull(const ConvexHull& other)
    : m_ownVertices(other.m_ownVertices ? std::make_unique<std::vector<HullVec3<T>>>(*other.m_ownVertices) : nullptr),
      m_vertexView(other.m_vertexView), m_indexList(other.m_indexList)
{
    // The copied view still shows the other hull's vertices; this moves it to the new list.
    viewOwnVertices();
}

template <typename T>
ConvexHull<T>::ConvexHull(ConvexHull&& other) noexcept
    : m_ownVertices(std::move(other.m_ownVertices)), m_vertexView(other.m_vertexView),
      m_indexList(std::move(other.m_indexList))
{
    viewOwnVertices();
    // The list now belongs to this hull, so the source must not go on viewing it.
    other.m_vertexView = PointView<T>();
}

template <typename T>
ConvexHull<T>& ConvexHull<T>::operator=(const ConvexHull& other)
{
    // The copy is complete before this hull changes, so a failed allocation leaves it as it was.
    if (this != &other)
        *this = ConvexHull(other);
    return *this;
}

template <typename T>
ConvexHull<T>& ConvexHull<T>::operator=(ConvexHull&& other) noexcept
{
    if (this != &other)
    {
        m_ownVertices = std::move(other.m_ownVertices);
        m_vertexView = other.m_vertexView;
        m_indexList = std::move(other.m_indexList);
        viewOwnVertices();
        other.m_vertexView = PointView<T>();
    }
    return *this;
}

template class ConvexHull<float>;
template class ConvexHull<double>;
