// The particle wind effector sits below the world layer: it reads the scene's weather through the
// source installed here, the wind of the scene's weather context.
#include "effects/ParticleEffectorWind.h"
#include "game_framework/GameScene.h"
#include "world/WeatherSceneContext.h"

namespace
{
bool SceneWeatherWind(const qSParticleUpdateContext& context, qSParticleWind& out)
{
    const qCWeatherSceneContext* weather = qCWeatherSceneContext::Find(context.m_pScene);
    if (!weather)
        return false;
    out.m_bActive = weather->m_bSettingsActive;
    out.m_v3Direction = weather->m_v3WindDirection;
    return true;
}

const bool s_bWindSourceInstalled = [] {
    qC3dParticleEffectorWind::SetWindSource(&SceneWeatherWind);
    return true;
}();
} // namespace
