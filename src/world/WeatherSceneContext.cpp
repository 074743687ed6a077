/*
 * Registers the weather context's class and finds a scene's context through the generic lookup by
 * type.
 */
#include "world/WeatherSceneContext.h"

#include "game_framework/GameScene.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCWeatherSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

qCWeatherSceneContext* qCWeatherSceneContext::Find(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCWeatherSceneContext>(scene);
}
