// Effectors inside a playing particle effect: new particles go through InitParticle, the active
// ones update every step before the tank integrates, inactive ones are skipped, and their size
// changes widen the tank's margin.
#include "effects/particles/ParticleEffect.h"
#include "effects/particles/ParticleEffectorColors.h"
#include "effects/particles/ParticleEffectorForces.h"
#include "effects/particles/ParticleEffectorSizes.h"

#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

namespace ParticleEffectorInEffectTest
{
// Creates the settings through the class's own meta class, as the registry would, and adds them to
// the group. The typed pointer comes back so that a test can set fields after the insertion.
template <class S>
S* AddTo(qCTRsSettingsGroup<qI3dParticleEffectorSetting>& group)
{
    auto* s = static_cast<S*>(S::GetStaticMetaClass()->CreateInstance());
    group.AddSettings(s);
    return s;
}

TEST(ParticleEffectorInEffect, InitUpdateSkipInactiveAndWidenTheMargin)
{
    EnsureMetaStarted();
    qCSceneGraph graph;
    graph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    auto* node = new qCBasic3dGraphNode;
    graph.GetRoot().AddChild(node);
    qC3dParticleEffectSetting settings;
    auto* emitter =
        static_cast<qC3dParticleEmitterSettings*>(qC3dParticleEmitterSettings::GetStaticMetaClass()->CreateInstance());
    settings.m_oEmitters.AddSettings(emitter);
    // With an emission rate of 0 the burst is the only source, so the count stays at exactly 4 and
    // no later emission disturbs the tank.
    emitter->m_uEmissionBurst = 4;
    emitter->m_fEmissionRate = 0.0f;
    emitter->m_v2LifeTime = qCVec2(2.0f, 2.0f);
    emitter->m_v3SpeedMean = qCVec3(0, 0, 0);
    AddTo<qC3dParticleEffectorColorConstantSettings>(settings.m_oEffectors)->m_oColor = qCColor(0, 1, 0, 1);
    AddTo<qC3dParticleEffectorForceFieldSettings>(settings.m_oEffectors)->m_v3ForceDir = qCVec3(0, -10, 0);
    // If this one were applied too, the velocity after half a second would be (-10 + 100) x 0.5 =
    // 45 instead of -5.
    auto* off = AddTo<qC3dParticleEffectorForceFieldSettings>(settings.m_oEffectors);
    off->m_v3ForceDir = qCVec3(0, 100, 0);
    off->m_bActive = false;
    AddTo<qC3dParticleEffectorSizeConstantSettings>(settings.m_oEffectors)->m_fSize = 2.0f;

    qC3dParticleEffect effect;
    effect.Attach(node);
    effect.SetSettings(&settings);
    effect.SetEmitting(true);
    qSTime start;
    effect.Start(start);
    ASSERT_EQ(effect.GetTank().GetCount(), 4u);
    EXPECT_EQ(effect.GetTank().m_fMargin, 2.0f);
    const qSParticle& p = effect.GetTank().m_vParticles[0];
    EXPECT_EQ(p.m_afColor[1], 1.0f);
    EXPECT_EQ(p.m_afColor[0], 0.0f);
    const f32 y = p.m_v3Position.m_fY;
    qSTime step;
    step.m_fElapsed = 0.5f;
    step.m_fTotal = 0.5f;
    graph.Execute(step);
    // The force gives -10 x 0.5 = -5, and the position then moves by -5 x 0.5 = -2.5. Integrating
    // before the effectors ran would leave y where it was, because the particles start at rest.
    EXPECT_FLOAT_EQ(p.m_v3Velocity.m_fY, -5.0f);
    EXPECT_FLOAT_EQ(p.m_v3Position.m_fY, y - 2.5f);

    // The effect lets go of the node before the node is removed and deleted.
    effect.Detach();
    effect.SetSettings(nullptr);
    node->RemoveFromParent();
    delete node;
}
} // namespace ParticleEffectorInEffectTest
