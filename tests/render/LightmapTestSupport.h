// Small light-map scenes: quads and welded meshes fed to the mesh processor.
#pragma once

#include "render/LightmapMesh.h"

#include <map>
#include <tuple>
#include <vector>

// Four corners in order (counter-clockwise seen from the front), two triangles sharing an edge.
// Answers the first triangle's index.
inline u32 LmAddQuad(qCLmMeshProcessor& p, const qCVec3& a, const qCVec3& b, const qCVec3& c, const qCVec3& d,
                     u64 material = 0, u32 object = 0)
{
    qCVec3 n = (b - a).Cross(c - a);
    n /= n.GetNorm();
    u32 v[4];
    const qCVec3* corners[4] = {&a, &b, &c, &d};
    for (u32 i = 0; i < 4; ++i)
    {
        qSLmVertex vertex;
        vertex.m_v3Position = *corners[i];
        vertex.m_v3Normal = n;
        vertex.m_uUserIndex = i;
        v[i] = p.AddVertex(vertex);
    }
    const u32 first = p.AddTriangle(v[0], v[1], v[2], material);
    const u32 second = p.AddTriangle(v[0], v[2], v[3], material);
    p.GetTriangles()[first].m_uObjectId = object;
    p.GetTriangles()[second].m_uObjectId = object;
    return first;
}

// A mesh whose triangles share one vertex per distinct position (normals per vertex as given).
class CLmWeldedMesh
{
public:
    explicit CLmWeldedMesh(qCLmMeshProcessor& p) : m_Processor(p) {}

    u32 Vertex(const qCVec3& position, const qCVec3& normal)
    {
        const auto key = std::make_tuple(position.m_fX, position.m_fY, position.m_fZ);
        auto it = m_Index.find(key);
        if (it != m_Index.end())
            return it->second;
        qSLmVertex v;
        v.m_v3Position = position;
        v.m_v3Normal = normal;
        const u32 index = m_Processor.AddVertex(v);
        m_Index.emplace(key, index);
        return index;
    }

    // A square face of n x n cells on the plane origin + s u + t v (s, t in [0, 1]), facing u x v.
    void Face(const qCVec3& origin, const qCVec3& u, const qCVec3& v, u32 n, u64 material = 0)
    {
        qCVec3 normal = u.Cross(v);
        normal /= normal.GetNorm();
        auto at = [&](u32 i, u32 j) {
            return Vertex(origin + u * (f32(i) / f32(n)) + v * (f32(j) / f32(n)), normal);
        };
        for (u32 j = 0; j < n; ++j)
            for (u32 i = 0; i < n; ++i)
            {
                const u32 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                m_Processor.AddTriangle(a, b, c, material);
                m_Processor.AddTriangle(a, c, d, material);
            }
    }

    // The cube [0, 1]^3 with n x n cells per face, facing out.
    void Cube(u32 n)
    {
        const qCVec3 o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
        Face(o, y, x, n);     // z = 0, facing -z
        Face(z, x, y, n);     // z = 1, facing +z
        Face(o, x, z, n);     // y = 0, facing -y
        Face(y, z, x, n);     // y = 1, facing +y
        Face(o, z, y, n);     // x = 0, facing -x
        Face(x, y, z, n);     // x = 1, facing +x
    }

private:
    qCLmMeshProcessor& m_Processor;
    std::map<std::tuple<f32, f32, f32>, u32> m_Index;
};
