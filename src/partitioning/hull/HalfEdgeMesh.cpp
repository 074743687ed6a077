/*
 * Copies the live part of a working mesh into dense arrays and renumbers the links between them.
 * The constructor first copies faces, vertices and half-edges with their old indices while filling
 * three maps from old to new, then rewrites the indices through the maps.
 */
#include "partitioning/hull/HalfEdgeMesh.h"

#include <unordered_map>

namespace
{
size_t Mapped(const std::unordered_map<size_t, size_t>& map, size_t key)
{
    const auto it = map.find(key);
    assert(it != map.end());
    return it != map.end() ? it->second : 0;
}
} // namespace

template <typename T>
HalfEdgeMesh<T>::HalfEdgeMesh(const WorkingMesh<T>& mesh, const PointView<T>& points)
{
    std::unordered_map<size_t, size_t> faceMapping;
    std::unordered_map<size_t, size_t> vertexMapping;
    std::unordered_map<size_t, size_t> halfEdgeMapping;
    for (size_t i = 0; i < mesh.m_faces.size(); ++i)
    {
        if (mesh.m_faces[i].isDisabled())
            continue;
        m_faces.push_back({mesh.m_faces[i].m_firstHalfEdge});
        faceMapping[i] = m_faces.size() - 1;
        for (size_t v : mesh.faceVertices(i))
        {
            // Vertices are numbered by first use; a vertex already in the map is not added again.
            if (vertexMapping.try_emplace(v, m_vertexPositions.size()).second)
                m_vertexPositions.push_back(points[v]);
        }
    }
    for (size_t i = 0; i < mesh.m_halfEdges.size(); ++i)
    {
        // A half-edge without an end vertex is a retired slot.
        if (mesh.m_halfEdges[i].m_endVertex == kHullNone)
            continue;
        m_halfEdges.push_back(mesh.m_halfEdges[i]);
        halfEdgeMapping[i] = m_halfEdges.size() - 1;
    }
    // Links can point forward, so they are translated only once the maps are complete.
    for (Face& face : m_faces)
        face.m_halfEdgeIndex = Mapped(halfEdgeMapping, face.m_halfEdgeIndex);
    for (HullHalfEdge& h : m_halfEdges)
    {
        h.m_ownerFace = Mapped(faceMapping, h.m_ownerFace);
        h.m_opp = Mapped(halfEdgeMapping, h.m_opp);
        h.m_nextInFace = Mapped(halfEdgeMapping, h.m_nextInFace);
        h.m_endVertex = Mapped(vertexMapping, h.m_endVertex);
    }
}

template class HalfEdgeMesh<float>;
template class HalfEdgeMesh<double>;
