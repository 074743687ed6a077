/*
 * Free functions through which the player's states reach the scene, input, HUD and physic; they
 * keep no state of their own. A null entity or a scene of another type gives a neutral answer (0,
 * null, false or nothing done), so callers can pass on what they have.
 */
#include "game/player/states/TkStateSupport.h"

#include "entity/Entity.h"
#include "entity/EntitySceneHost.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game_framework/InputKeyAction.h"

#include <cmath>

f32 TkSceneTime(const qCEntity* entity)
{
    return entity && entity->GetSceneHost() ? entity->GetSceneHost()->GetSceneTime() : 0.0f;
}

const qCInputKeyAction* TkFindAction(const qCEntity* entity, u32 index)
{
    qCTkInputSceneContext* input = entity ? qCTkInputSceneContext::Find(entity->GetScene()) : nullptr;
    return input ? input->GetAction(index) : nullptr;
}

bool TkActionPressed(const qCInputKeyAction* action)
{
    return action && action->IsJustStroke() && !action->IsBlocked();
}

bool TkActionHeld(const qCInputKeyAction* action)
{
    return action && action->IsPressed() && !action->IsBlocked();
}

void TkUnlockAchievement(const qCEntity* entity, u32 index)
{
    if (auto* scene = entity ? dynamic_cast<qCTkGameScene*>(entity->GetScene()) : nullptr)
        scene->UnlockAchievement(index);
}

void TkShowJumpChain(const qCEntity* entity, i32 count)
{
    if (auto* scene = entity ? dynamic_cast<qCTkGameScene*>(entity->GetScene()) : nullptr)
    {
        if (count < 0)
            scene->GetHud().HideJumpChain();
        else
            scene->GetHud().ShowJumpChain(count);
    }
}

bool TkFacesWall(const qCEntity* entity, const qCTkEntityCpntCharacterPhysic* physic,
                 const qCTkEntityCpntCharacterController* controller)
{
    if (!entity || !physic || !physic->GetWall().m_bFound)
        return false;
    qCQuaternion visual = entity->GetRotation();
    // The visual rotation is applied within the entity's own frame; without a controller the
    // entity's rotation alone decides.
    if (controller)
        visual.SetProduct(controller->GetVisualRotation(), entity->GetRotation());
    const qCVec3 forward = visual.Rotate(qCVec3(0.0f, 0.0f, 1.0f));
    const qCVec3 to = physic->GetWall().m_v3Point - entity->GetPosition();
    const f32 f = std::sqrt(forward.m_fX * forward.m_fX + forward.m_fZ * forward.m_fZ);
    const f32 t = std::sqrt(to.m_fX * to.m_fX + to.m_fZ * to.m_fZ);
    // Only X and Z count, so a contact straight above or below the entity has no horizontal
    // direction. It is refused here, before the lengths are divided by.
    if (f < 1e-6f || t < 1e-6f)
        return false;
    // The cosine falls as the angle grows, hence >= for "within". With forward (0, 1) in X and Z,
    // a contact at (1, 2) gives 0.89 and passes the 0.71 limit; one at (2, 1) gives 0.45 and
    // fails.
    const f32 cosine = (forward.m_fX * to.m_fX + forward.m_fZ * to.m_fZ) / (f * t);
    return cosine >= std::cos(kTkWallFacingAngle);
}

f32 TkHeightAboveGround(const qCEntity* entity, const qCTkEntityCpntCharacterPhysic* physic)
{
    // Negative while the entity is below that ground.
    return entity && physic ? entity->GetPosition().m_fY - physic->GetLastGroundHeight() : 0.0f;
}

const qCTkWorldStateSceneContext* TkFindWorldState(const qCEntity* entity)
{
    auto* scene = entity ? dynamic_cast<qCTkGameScene*>(entity->GetScene()) : nullptr;
    return scene ? scene->GetWorldStateSceneContext() : nullptr;
}
