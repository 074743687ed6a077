/*
 * Decides from the world's debug flags and the component's own whether a request's path is drawn.
 */
#include "navigation/movement/PathRequestDrawing.h"

#include "game_framework/navigation/DetourRequest.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "navigation/navmesh/DetourSceneContext.h"

void DrawPathRequest(qCImRenderer& renderer, const qCDetourRequest& request, bool own)
{
    const qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
    const bool finders = flags && flags->IsFlagActive(qCDetourSceneContext::kPathFindersFlagId);
    // The flags instance may be null; then own alone decides and the environment is not drawn. A
    // request without points draws nothing.
    if ((finders || own) && request.GetPointCount() > 0)
        request.DebugDraw(renderer, qSImDrawParams(), true,
                          flags && flags->IsFlagActive(qCDetourSceneContext::kEnvironmentFlagId), false);
}
