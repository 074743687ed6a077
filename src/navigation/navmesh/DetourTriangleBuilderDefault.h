// The general tile triangle builder: the scene context's area marks, the solid and hole collision
// of objects filed under "CollisionSol" and "CollisionHole", and the render geometry of objects
// whose folder names navigation flags ("Detour_" names).
#pragma once

#include "navigation/navmesh/DetourTileBuild.h"

class qCGameObject;
class qCGoCptGeometry;
class qCGoCptStaticShapeList;

class qCDetourMeshTileTriangleBuilderDefault : public qIDetourMeshTileTriangleBuilder
{
public:
    // Nothing without a scene.
    void BuildTriangles(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input) override;

private:
    void GatherGeometry(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input,
                        const qCGameObject& object, const qCGoCptGeometry& geometry) const;
    static void GatherShapeList(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input,
                                const qCGameObject& object, const qCGoCptStaticShapeList& component, bool hole);
};
