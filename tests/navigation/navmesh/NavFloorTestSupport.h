// Scene geometry for navigation tests: a floor under the tiles (x from -1 to the given end, z from
// -1 to 17) and, with the wall on, a wall across its middle that leaves a gap beyond z = 12. Also
// a single whole mesh over a square floor from 0 to size.
#pragma once

#include "navigation/navmesh/DetourNavMesh.h"
#include "navigation/navmesh/DetourNavMeshConfig.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "partitioning/TriangleMesh.h"

class CNavFloorBuilder : public qIDetourMeshTileTriangleBuilder
{
public:
    bool m_bWall = false;
    f32 m_fFloorEndX = 17.0f;
    u32 m_uCalls = 0;

    void BuildTriangles(const qSDetourTileBuildRequest&, qCDetourTileBuildInput& input) override
    {
        ++m_uCalls;
        Add(input, qCVec3(-1.0f, -0.5f, -1.0f), qCVec3(m_fFloorEndX, 0.0f, 17.0f));
        if (m_bWall)
            Add(input, qCVec3(7.5f, 0.0f, 0.0f), qCVec3(8.5f, 3.0f, 12.0f));
    }

private:
    static void Add(qCDetourTileBuildInput& input, const qCVec3& min, const qCVec3& max)
    {
        auto* mesh = new qSTriangleMesh();
        mesh->SetBox(min, max);
        input.AddMesh(mesh, 0x3F);
    }
};

// False when the build made nothing.
inline bool BuildSingleFloor(qCDetourNavMesh& mesh, f32 size)
{
    qCDetourNavMeshConfig config;
    config.SetProbeCellWidth(0.25f);
    config.Ui_SetBounding(qCBox3(-1.0f, -1.0f, -1.0f, size + 1.0f, 2.0f, size + 1.0f));
    qSTriangleMesh floor;
    floor.SetBox(qCVec3(0.0f, -0.5f, 0.0f), qCVec3(size, 0.0f, size));
    qCTVector<qSTriangleMesh*> meshes;
    meshes.Append(&floor);
    return mesh.Build(meshes, qCTVector<const qCMatrix4*>(), config.m_oRecast);
}
