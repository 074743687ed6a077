/*
 * Looks up a player action by index through the input context of the entity's scene; a null entity
 * simply yields a null action.
 */
#include "game/player/states/TkStateActions.h"

#include "entity/Entity.h"
#include "game/core/TkInputSceneContext.h"
#include "game_framework/GameScene.h"
#include "game_framework/InputKeyAction.h"

qCInputKeyAction* TkFindPlayerAction(const qCEntity* entity, u32 index)
{
    if (!entity)
        return nullptr;
    qCTkInputSceneContext* input = qCTkInputSceneContext::Find(entity->GetScene());
    return input ? input->GetAction(index) : nullptr;
}
