// Particle wind effectors sway with the wind of their scene's weather context, and only while the
// level's weather settings keep it active.
#include "effects/ParticleEffectorWind.h"

#include "app/Scheduler.h"
#include "effects/PartHolder3dObject.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "world/WeatherSceneContext.h"

#include <gtest/gtest.h>

namespace WeatherParticleWindTest
{
TEST(WeatherParticleWind, EffectorsSwayWithTheScenesWindWhileItsSettingsAreActive)
{
    EnsureMetaStarted();
    qC3dParticleEffectorWindSettings settings;
    settings.m_fStrength = 2.0f;
    qC3dParticleEffectorWind wind;
    // The settings are passed by address; declared before the effector, they outlive it.
    wind.SetSettings(&settings);
    qSTime time;
    // The same total time goes into the expected sway below; the two must stay equal.
    time.m_fTotal = 0.3f;
    // Where one particle at (0.5, 0, 0) ends after one update in the scene.
    const auto update = [&](qCGameScene* scene) {
        // A new tank for every call, so movement never adds up between checks.
        qCParticleTank tank;
        qSParticle particle;
        particle.m_v3Position = qCVec3(0.5f, 0, 0);
        tank.m_vParticles.Append(particle);
        // The count is kept apart from the vector and has to be set by hand.
        tank.m_uCount = 1;
        qSParticleUpdateContext context;
        context.m_pScene = scene;
        context.m_pTank = &tank;
        wind.Update(context, time);
        return tank.m_vParticles[0].m_v3Position;
    };
    qCGameScene scene;
    EXPECT_EQ(update(&scene), qCVec3(0.5f, 0, 0)) << "no weather context";
    EXPECT_EQ(update(nullptr), qCVec3(0.5f, 0, 0)) << "no scene";

    qCWeatherSceneContext* weather = scene.CreateContext<qCWeatherSceneContext>();
    ASSERT_NE(weather, nullptr);
    qSWeatherWind values;
    values.m_bWindEnabled = true;
    values.m_v3WindDirection = qCVec3(0, 0, 3);
    // The second argument marks the settings as active. The same values are pushed again below
    // with true, so only that flag separates the two results.
    weather->Push(values, false);
    EXPECT_EQ(update(&scene), qCVec3(0.5f, 0, 0)) << "settings not active";

    weather->Push(values, true);
    qCParticleTank expected;
    qSParticle particle;
    particle.m_v3Position = qCVec3(0.5f, 0, 0);
    expected.m_vParticles.Append(particle);
    expected.m_uCount = 1;
    // Calls the effector's own formula with the same position, time, wind and strength, which is
    // why the results can be compared exactly.
    qC3dParticleEffectorWind::Sway(expected, 0.3f, qCVec3(0, 0, 3), 2.0f);
    const qCVec3 moved = update(&scene);
    // Without this check, two particles that both stayed in place would also count as equal.
    EXPECT_NE(moved, qCVec3(0.5f, 0, 0));
    EXPECT_EQ(moved, expected.m_vParticles[0].m_v3Position);
}
} // namespace WeatherParticleWindTest
