#include "game/core/TkDetourMeshTileTriangleBuilder.h"

#include "game_framework/GameScene.h"
#include "navigation/navmesh/DetourSceneContext.h"

void qCTkDetourMeshTileTriangleBuilder::BuildTriangles(const qSDetourTileBuildRequest& request,
                                                       qCDetourTileBuildInput& input)
{
    if (!m_pScene)
        return;
    qCDetourSceneContext* context = FindDetourSceneContext(m_pScene);
    if (context)
        for (const qSDetourAreaMark* mark : context->m_oWorld.GetAreaMarks())
        {
            qCBox3 world;
            world.SetTransformed(mark->m_pTransform ? *mark->m_pTransform : qCMatrix4::Identity, mark->m_oBox);
            if (world.Intersects(request.m_oTileBox))
                input.AddAreaMark(*mark);
        }
}
