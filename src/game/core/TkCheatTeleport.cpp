// TkGameScene.h: the cheat teleport, the player to the ground under the cursor.
#include "game/core/TkGameScene.h"

#include "entity/Entity.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/system/Log.h"
#include "maths/MatrixViewProjection.h"
#include "render/Camera.h"

#include <cmath>

// Works in three steps: the cursor becomes a point in normalised device coordinates, that point
// becomes a world ray through the camera, and the closest physics hit on the ray becomes the new
// position. False means the player was not moved.
bool qCTkGameScene::TeleportPlayerUnderCursor(const qCCamera& camera, u32 width, u32 height, const qCVec2& cursor)
{
    qCEntity* player = GetPlayerEntity();
    qIPhysicWorld* world = GetPhysicWorld();
    if (!player || !world || width == 0 || height == 0 || !std::isfinite(cursor.m_fX) || !std::isfinite(cursor.m_fY))
        return false;
    qSViewProjection projection;
    const qCUInt2 viewport(width, height);
    camera.GetViewProjMatrix(viewport, projection.m_mViewProjection);
    projection.m_mInverse = camera.GetInverseViewProjMatrix(viewport);
    projection.m_uParts = qSViewProjection::kBoth;
    // -1..1 over the window, y up.
    const qCVec2 ndc(cursor.m_fX / f32(width) * 2.0f - 1.0f, 1.0f - cursor.m_fY / f32(height) * 2.0f);
    // In a 1920 by 1080 window the cursor (960, 270) gives (0, 0.5): centred across, halfway from
    // the middle to the top.
    qCVec3 from, to, hit;
    projection.GetNdcRay(ndc, from, to);
    if (!world->RayCastClosest(kPhysicFilterAll, from, to, &hit, nullptr, nullptr))
    {
        qLogInfo("Game: cheat teleport: nothing under the cursor (%.0f, %.0f)", f64(cursor.m_fX), f64(cursor.m_fY));
        return false;
    }
    // Only the position changes; the player keeps the current rotation.
    TeleportPlayer(hit, player->GetRotation());
    qLogInfo("Game: cheat teleport of the player to (%.2f, %.2f, %.2f)", f64(hit.m_fX), f64(hit.m_fY), f64(hit.m_fZ));
    return true;
}
