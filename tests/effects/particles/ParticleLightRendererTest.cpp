// The point-light particle renderer: one pooled light per eligible particle slot up to the limit,
// under the holder's node, coloured and sized by its particle; lights off the graph when their
// particle is dark, dead or undrawn, deleted when the tank empties, on a clearing reset and on
// disabling; its settings' stored versions.
#include "effects/particles/ParticleLightRenderer.h"

#include "effects/PartHolder3dObject.h"
#include "effects/StoredVersionsTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "render/particles/ParticleTank.h"
#include "render/scenegraph/Light.h"
#include "render/scenegraph/SceneGraph.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct CLightScene
{
    CLightScene()
    {
        EnsureMetaStarted();
        m_oGraph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        m_pNode = new qCBasic3dGraphNode;
        m_oGraph.GetRoot().AddChild(m_pNode);
        m_pNode->Attach3dObject(&m_oHolder);
        m_oRenderer.SetSettings(&m_oSettings);
        m_oContext.m_pTank = m_oHolder.GetTank();
        m_oContext.m_pHolder = &m_oHolder;
    }
    ~CLightScene()
    {
        m_oRenderer.ReleaseLights();
        m_pNode->Detach3dObject(&m_oHolder);
        m_oRenderer.SetSettings(nullptr);
    }
    // n live particles along x, half size 0.5, red.
    void AddParticles(u32 n)
    {
        for (u32 i = 0; i < n; ++i)
        {
            qSParticle& p = *m_oHolder.GetParticle(u32(m_oHolder.AddParticle(qCVec3(f32(i), 1, 0), 0.5f)));
            p.m_fLife = 1.0f;
            p.m_afColor[0] = 1.0f;
            p.m_afColor[1] = p.m_afColor[2] = 0.0f;
        }
    }
    void Update() { m_oRenderer.Update(m_oContext, qSTime{}); }
    u32 LightsInGraph() const
    {
        u32 n = 0;
        for (const qC3dOmniLight* light : m_oRenderer.m_vpLights)
            n += light->GetParent() == m_pNode ? 1u : 0u;
        return n;
    }

    qCSceneGraph m_oGraph;
    qCBasic3dGraphNode* m_pNode = nullptr;
    qCPartHolder3dObject m_oHolder;
    qC3dLightParticleRendererSettings m_oSettings;
    qC3dLightParticleRenderer m_oRenderer;
    qSParticleUpdateContext m_oContext;
};
} // namespace

TEST(ParticleLightRenderer, LightsFollowTheFirstEligibleSlots)
{
    CLightScene scene;
    scene.m_oSettings.m_fRadiusScale = 4.0f;
    scene.m_oSettings.m_fMinDistanceRatio = 0.25f;
    scene.m_oSettings.m_fAmbientIntensity = 0.5f;
    scene.AddParticles(12);
    scene.Update();
    ASSERT_EQ(scene.m_oRenderer.m_vpLights.GetCount(), 10u);
    EXPECT_EQ(scene.LightsInGraph(), 10u);
    const qC3dOmniLight& light = *scene.m_oRenderer.m_vpLights[3];
    EXPECT_EQ(light.GetTranslation(), qCVec3(3, 1, 0));
    EXPECT_EQ(light.m_cColor, qCColor(1, 0, 0, 1));
    EXPECT_EQ(light.m_fDistMax, 2.0f); // half size 0.5 x 4
    EXPECT_EQ(light.m_fRange, 2.0f);
    EXPECT_EQ(light.m_fDistMin, 0.5f);
    EXPECT_EQ(light.m_fDiffuseIntensity, 1.0f);
    EXPECT_EQ(light.m_fAmbientIntensity, 0.5f);
    EXPECT_FALSE(scene.m_oRenderer.DrawsParticles());

    // A dark, a dead and an undrawn particle give their lights up for the frame.
    struct SRow
    {
        u32 slot;
        void (*spoil)(qSParticle&);
    };
    const SRow rows[] = {
        {1, [](qSParticle& p) { p.m_afColor[0] = 0.0f; }},
        {4, [](qSParticle& p) { p.m_fLife = 0.0f; }},
        {6, [](qSParticle& p) { p.m_afFrameFactor[0] = 0.0f; }},
    };
    for (const SRow& row : rows)
        row.spoil(*scene.m_oHolder.GetParticle(row.slot));
    scene.Update();
    EXPECT_EQ(scene.m_oRenderer.m_vpLights.GetCount(), 10u); // kept for reuse
    EXPECT_EQ(scene.LightsInGraph(), 7u);
    for (const SRow& row : rows)
        EXPECT_EQ(scene.m_oRenderer.m_vpLights[row.slot]->GetParent(), nullptr) << row.slot;

    // A clearing reset, or a tank without particles, deletes them; a plain reset keeps them.
    scene.m_oRenderer.Reset(false);
    EXPECT_EQ(scene.m_oRenderer.m_vpLights.GetCount(), 10u);
    scene.m_oRenderer.Reset(true);
    EXPECT_TRUE(scene.m_oRenderer.m_vpLights.IsEmpty());
    scene.Update();
    EXPECT_EQ(scene.LightsInGraph(), 7u);
    scene.m_oHolder.ClearParticles();
    scene.Update();
    EXPECT_TRUE(scene.m_oRenderer.m_vpLights.IsEmpty());

    // Disabling deletes them too; a copy starts without lights.
    scene.AddParticles(2);
    scene.Update();
    EXPECT_EQ(scene.LightsInGraph(), 2u);
    qC3dLightParticleRenderer copy(scene.m_oRenderer);
    EXPECT_TRUE(copy.m_vpLights.IsEmpty());
    copy.SetSettings(nullptr);
    qC3dLightParticleRendererSettings off;
    off.m_bActive = false;
    scene.m_oRenderer.SetSettings(&off);
    EXPECT_TRUE(scene.m_oRenderer.m_vpLights.IsEmpty());
}

TEST(ParticleLightRendererSettings, StoredVersions)
{
    EnsureMetaStarted();
    qC3dLightParticleRendererSettings written;
    written.m_bLegacyFlag = false;
    written.m_fDiffuseIntensity = 2.0f;
    written.m_iMaxLights = 3;
    for (u32 minor : {0u, 1u, 2u})
    {
        qC3dLightParticleRendererSettings read;
        ASSERT_TRUE(ReadBackAtVersion(written, read, minor, minor)) << minor;
        EXPECT_EQ(read.m_fDiffuseIntensity, 2.0f);
        EXPECT_EQ(read.m_iMaxLights, 3);
        // Version 0 has no flag of its own: it stays true.
        EXPECT_EQ(read.m_bLegacyFlag, minor == 0);
    }
    const qC3dLightParticleRendererSettings fresh;
    EXPECT_EQ(fresh.m_iMaxLights, 10);
    EXPECT_EQ(fresh.m_fDiffuseIntensity, 1.0f);
    EXPECT_EQ(fresh.m_fAmbientIntensity, 0.0f);
}
