// Scene geometry for navigation tests: a floor under the tiles (x from -1 to the given end, z from
// -1 to 17) and, with the wall on, a wall across its middle that leaves a gap beyond z = 12. Also
// a single whole mesh over a square floor from 0 to size.
#pragma once

#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMesh.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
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

// The 16 m mesh of 2 x 2 tiles over that floor for an agent of radius 0.5, built and active; true
// when all four tiles joined Detour.
inline bool BuildFloorMesh(qCDetourNavMeshByTiles& mesh, qCDetourMeshTile (&tiles)[4], qIDetourMeshTileTriangleBuilder& builder)
{
    mesh.m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 16.0f, 4.0f, 16.0f);
    mesh.m_oConfig.SetProbeCellWidth(0.25f);
    mesh.m_oConfig.SetWalkableRadius(0.5f);
    mesh.m_oConfig.m_oRecast.tileSize = 32;
    mesh.m_bBuildEnabled = true;
    mesh.m_bActive = true;
    mesh.m_pTriangleBuilder = &builder;
    if (!mesh.InitGrid())
        return false;
    for (i32 i = 0; i < 4; ++i)
    {
        tiles[i].SetCoordinates(i % 2, i / 2);
        mesh.AttachTile(tiles[i]);
    }
    mesh.BuildAllTiles();
    return mesh.m_iTilesInDetourCount == 4;
}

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
