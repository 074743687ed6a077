/*
 * Finds a scene's scaled step list, tolerating a null object or scene.
 */
#include "game_objects/GameAtomStep.h"

#include "game_framework/GameScene.h"

qCScheduler* GetSceneScaledSteps(const qIGameSceneObject* object)
{
    qCGameScene* scene = object ? object->GetScene() : nullptr;
    return scene ? &scene->GetScaledSteps() : nullptr;
}
