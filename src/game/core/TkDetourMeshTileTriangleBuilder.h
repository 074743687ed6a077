// The game's tile triangle builder: what a navigation tile of the game scene is built from. It
// gathers the scene's area marks that overlap the tile, then the static collision of the scene's
// physics world in the path-finding layers (8 walkable, 9 hole, 10 left out): boxes, spheres,
// cylinders, terrains and shape lists; capsules, convex hulls and triangle meshes add nothing.
#pragma once

#include "navigation/navmesh/DetourTileBuild.h"

class qCTkDetourMeshTileTriangleBuilder : public qIDetourMeshTileTriangleBuilder
{
public:
    void BuildTriangles(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input) override;
};
