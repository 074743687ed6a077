// The game's tile triangle builder: what a navigation tile of the game scene is built from. It
// gathers the scene's area marks that overlap the tile, then the solid and hole collision of the
// scene's objects through the engine's default gathering.
#pragma once

#include "navigation/navmesh/DetourTileBuild.h"

class qCTkDetourMeshTileTriangleBuilder : public qIDetourMeshTileTriangleBuilder
{
public:
    void BuildTriangles(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input) override;
};
