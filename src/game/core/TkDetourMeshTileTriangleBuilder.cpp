#include "game/core/TkDetourMeshTileTriangleBuilder.h"

#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicWorld.h"
#include "navigation/navmesh/DetourHmGenerator.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourShapeGather.h"

namespace
{
constexpr u64 kIgnoreLayer = 0x400; // "Path-finding Ignore"
constexpr u64 kHoleLayer = 0x200;   // "Path-finding Hole", wins over the next
constexpr u64 kCreateLayer = 0x100; // "Path-finding Create"
constexpr u8 kCreatedArea = 3;
} // namespace

void qCTkDetourMeshTileTriangleBuilder::BuildTriangles(const qSDetourTileBuildRequest& request,
                                                       qCDetourTileBuildInput& input)
{
    if (!m_pScene)
        return;
    qCDetourSceneContext* context = FindDetourSceneContext(m_pScene);
    if (context)
        input.AddAreaMarksInTile(request, context->m_oWorld.GetAreaMarks().GetFirst());

    // Collision in the path-finding layers, in the tile's box grown sideways only: a wall just
    // outside the tile still narrows its edge, while what lies above or below it does not count.
    // Unlike the engine's default gathering, the query itself keeps to the hole and create layers.
    if (qIPhysicWorld* physics = m_pScene->GetPhysicWorld())
        DetourGather::AddPhysicObjects(*physics, request, input, kIgnoreLayer, kHoleLayer, kCreateLayer, kCreatedArea,
                                       qCPhysicFilter(-1, ~u64(0), kHoleLayer | kCreateLayer));

    if (context)
        DetourGather::AddHeightMaps(*context, request, input);
}
