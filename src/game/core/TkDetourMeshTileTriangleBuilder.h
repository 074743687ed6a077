// The game's tile triangle builder: what a navigation tile of the game scene is built from. It
// gathers the scene's area marks that overlap the tile, then the static collision of the scene's
// physics world in the path-finding layers (8 walkable, 9 hole, 10 left out): boxes, spheres,
// cylinders, capsules (as boxes), convex hulls, triangle meshes, terrains and shape lists.
#pragma once

#include "navigation/navmesh/DetourTileBuild.h"

class qCTkDetourMeshTileTriangleBuilder : public qIDetourMeshTileTriangleBuilder
{
public:
    void BuildTriangles(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input) override;
};
