// The 16 m floor with its wall (from the navigation tests' floor builder) laid out as tiles of the
// given size in cells of 0.25 m, for radius 0.5, every tile attached and built.
#pragma once

#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/NavFloorTestSupport.h"

inline void BuildWalledFloor(qCDetourNavMeshByTiles& mesh, CNavFloorBuilder& builder, i32 tileCells,
                             qCDetourMeshTile* tiles, i32 side)
{
    builder.m_bWall = true;
    mesh.m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 16.0f, 4.0f, 16.0f);
    mesh.m_oConfig.SetProbeCellWidth(0.25f);
    mesh.m_oConfig.SetWalkableRadius(0.5f);
    mesh.m_oConfig.m_oRecast.tileSize = tileCells;
    mesh.m_bBuildEnabled = true;
    mesh.m_bActive = true;
    mesh.m_pTriangleBuilder = &builder;
    mesh.InitGrid();
    for (i32 i = 0; i < side * side; ++i)
    {
        tiles[i].SetCoordinates(i % side, i / side);
        mesh.AttachTile(tiles[i]);
    }
    mesh.BuildAllTiles();
}
