// The plain deferred lights layer without a GPU: which omni lights it draws, their distance fade,
// and volumes against near-plane discs.
#include "render/pipeline/deferred/DeferredLightsLayer.h"

#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/scenegraph/Light.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "render/scenegraph/SceneGraph.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A small scene graph feeds its lights straight to the layer, without a full pipeline. Most tests
// hang lights in the graph and read back the draws the layer would make for a camera at the
// origin; the camera looks along +z with its near plane at 0.5, so z is the distance that culling,
// fading and the choice of shape depend on.
class DeferredLightsLayerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        // At the origin looking down +z.
        m_oCamera.SetEye(qCVec3(0.0f, 0.0f, 0.0f));
        m_oCamera.SetTarget(qCVec3(0.0f, 0.0f, 1.0f));
        m_oCamera.SetNear(0.5f);
        m_oCamera.SetFar(500.0f);
        // The layer looks lights up in the graph's partition set, which belongs to the graph; the
        // graph is declared before the layer and so outlives it.
        m_oLayer.SetSceneLights(&m_oGraph.GetPartitionSet());
    }
    // Adds a light to the root, which owns it from then on; the returned pointer is only for
    // changing its fields. The colour has three different channels, so a mix-up between them
    // shows.
    qC3dOmniLight* Hang(const qCVec3& at, f32 range = 2.0f)
    {
        auto* light = new qC3dOmniLight;
        light->m_fDistMax = range;
        light->m_cColor = qCColor(1.0f, 0.5f, 0.25f, 1.0f);
        qCMatrix4 m;
        m.SetTranslation(at);
        light->SetLocalMatrix(m);
        m_oGraph.GetRoot().AddChild(light);
        // Brings the new node's placement up to date, so that the next collection finds the light
        // where it was hung.
        m_oGraph.UpdateDirtyNodes();
        return light;
    }
    std::vector<qCDeferredLightsRenderLayer::SLightDraw> Collect()
    {
        std::vector<qCDeferredLightsRenderLayer::SLightDraw> out;
        // Width and height stand for the screen the lights are projected to.
        m_oLayer.CollectLights(m_oCamera, 320, 180, out);
        return out;
    }

    qCSceneGraph m_oGraph;
    qCCamera m_oCamera;
    qCDeferredLightsRenderLayer m_oLayer;
};
} // namespace

// One light in front of the camera: the layer opens its target's pass, gives the light's draw its
// own parameters around the draw, and closes the pass.
TEST_F(DeferredLightsLayerTest, ItsPassIsOpenedAndClosedAndEachDrawSetUp)
{
    // Notes the calls in the order they arrive, and with each draw setup the world matrix it was
    // given.
    class CPassModule : public qCRecordingRenderModule
    {
    public:
        void BeginTargetPass(qIRenderLayer&, const qCUInt2&) override { m_vCalls.push_back("BeginLayer"); }
        void SetupDraw(qCMaterial&, const qSRenderDraw& draw, const qSRenderViewData&, qSRenderState*) override
        {
            m_vCalls.push_back("SetupDraw");
            // The matrix is copied, as the pointer in the draw need not outlive the call.
            m_vWorlds.push_back(draw.m_pWorldMatrix ? *draw.m_pWorldMatrix : qCMatrix4());
        }
        void EndDraw(const qCGeometry*, const qSRenderDraw&, qSRenderState*) override { m_vCalls.push_back("EndDraw"); }
        std::vector<qCMatrix4> m_vWorlds;
    };
    CPassModule module;
    // At a distance of 8 the sphere of radius 2 is well clear of the near plane (0.5 + 2 is less
    // than 8), so it is drawn as a volume and its matrix carries the light's position.
    Hang(qCVec3(0.0f, 0.0f, 8.0f));
    m_oLayer.SetCamera(&m_oCamera);
    qCRenderPipeline pipeline;
    qCRenderView view;
    m_oLayer.Render(pipeline, view);
    ASSERT_EQ(m_oLayer.GetDrawnLights().size(), 1u);
    std::vector<std::string> calls;
    // Other recorded calls are left out, so only the nesting of pass and draw is compared.
    for (const std::string& call : module.m_vCalls)
        if (call == "BeginLayer" || call == "EndLayer" || call == "SetupDraw" || call == "EndDraw")
            calls.push_back(call);
    EXPECT_EQ(calls, (std::vector<std::string>{"BeginLayer", "SetupDraw", "EndDraw", "EndLayer"}));
    ASSERT_EQ(module.m_vWorlds.size(), 1u);
    EXPECT_EQ(module.m_vWorlds[0].GetTranslation(), qCVec3(0.0f, 0.0f, 8.0f)) << "the light's volume";

    // Without its sphere it draws nothing, and still closes the pass it opened.
    const_cast<qCMeshBufferPtr&>(m_oLayer.GetSphereMesh()).Release();
    module.m_vCalls.clear();
    m_oLayer.Render(pipeline, view);
    EXPECT_TRUE(m_oLayer.GetDrawnLights().empty());
    calls.clear();
    for (const std::string& call : module.m_vCalls)
        if (call == "BeginLayer" || call == "EndLayer" || call == "SetupDraw")
            calls.push_back(call);
    EXPECT_EQ(calls, (std::vector<std::string>{"BeginLayer", "EndLayer"}));
}

TEST_F(DeferredLightsLayerTest, RegistersAndOwnsItsParametersAndMaterial)
{
    const qIMetaClass* meta = FindMetaClassById(0x0D33A1B4u);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetBaseClass(), qCDependantRenderLayer::GetStaticMetaClass());
    // The meta copy is refused, not answered with a default-constructed layer.
    alignas(qCDeferredLightsRenderLayer) unsigned char storage[sizeof(qCDeferredLightsRenderLayer)];
    EXPECT_FALSE(meta->CopyConstruct(storage, &m_oLayer));
    for (const char* name : {"", "u_NZ", "u_AS", "u_NormalInvView", "u_InvViewProj", "u_lightPos", "u_lightCol",
                             "u_lightRad"})
        EXPECT_NE(m_oLayer.GetParams().FindParam(qCHashId(qCTStringRef<>(name))), nullptr) << name;
    ASSERT_TRUE(m_oLayer.GetMaterial());
    EXPECT_FALSE(m_oLayer.GetMaterial()->m_bFog);
    ASSERT_TRUE(m_oLayer.GetSphereMesh());
    const qSTriangleMesh* sphere = m_oLayer.GetSphereMesh()->m_oMeshSet.GetFirstMesh();
    ASSERT_NE(sphere, nullptr);
    // All vertices lie at distance 1 from the centre, so scaling by a light's range gives a sphere
    // of exactly that radius.
    for (const auto& vertex : sphere->m_vVertices)
        EXPECT_NEAR(std::sqrt(vertex.m_v3Position.Dot(vertex.m_v3Position)), 1.0f, 1e-5f);
}

TEST_F(DeferredLightsLayerTest, DrawsOnlyDeferredEnabledLitLightsInsideTheFrustum)
{
    // Nine lights are hung and three must remain. The others drop out through their render path
    // (two), a range of 0, no intensity at all, a place behind the camera, or being disabled.
    qC3dOmniLight* drawn = Hang(qCVec3(0.0f, 0.0f, 20.0f));
    Hang(qCVec3(0.0f, 0.0f, 20.0f))->m_uRenderPath = LightRenderPath_Forward;
    Hang(qCVec3(0.0f, 0.0f, 20.0f))->m_uRenderPath = LightRenderPath_None;
    Hang(qCVec3(0.0f, 0.0f, 20.0f), 0.0f);
    qC3dOmniLight* dark = Hang(qCVec3(0.0f, 0.0f, 20.0f));
    dark->m_fDiffuseIntensity = 0.0f;
    dark->m_fAmbientIntensity = 0.0f;
    Hang(qCVec3(0.0f, 0.0f, -20.0f));
    Hang(qCVec3(0.0f, 0.0f, 20.0f))->SetEnabled(false);
    qC3dOmniLight* ambientOnly = Hang(qCVec3(1.0f, 0.0f, 20.0f));
    ambientOnly->m_fDiffuseIntensity = 0.0f;
    // Either intensity is enough: with diffuse at 0 the ambient part alone keeps the light.
    ambientOnly->m_fAmbientIntensity = 0.5f;
    qC3dOmniLight* deferredOnly = Hang(qCVec3(-1.0f, 0.0f, 20.0f));
    deferredOnly->m_uRenderPath = LightRenderPath_Deferred;

    const auto lights = Collect();
    std::vector<const qC3dOmniLight*> seen;
    for (const auto& light : lights)
        seen.push_back(light.m_pLight);
    EXPECT_EQ(seen.size(), 3u);
    // Looked up one by one, since the order of collection is not promised.
    for (const qC3dOmniLight* light : {drawn, ambientOnly, deferredOnly})
        EXPECT_NE(std::find(seen.begin(), seen.end(), light), seen.end());
    for (const auto& light : lights)
    {
        EXPECT_TRUE(light.m_bVolume);
        // The unit sphere is scaled by the range, here the default 2.
        EXPECT_EQ(light.m_mWorld.m_af[0][0], 2.0f);
        EXPECT_EQ(light.m_mWorld.GetTranslation(), light.m_vPosition);
    }
}

TEST_F(DeferredLightsLayerTest, FadesWithDistanceAndSkipsBeyondTheEnd)
{
    // Between start and end the colour falls linearly: at 20 the scale is (30 - 20) / (30 - 10) =
    // 0.5. Up to 10 it stays 1. At exactly 30 it is 0 but the light is still listed, and only
    // beyond that is it left out.
    m_oLayer.m_fFadeStart = 10.0f;
    m_oLayer.m_fFadeEnd = 30.0f;
    // (distance, colour scale; negative: skipped).
    const struct
    {
        f32 m_fDistance;
        f32 m_fScale;
    } cases[] = {{5.0f, 1.0f}, {10.0f, 1.0f}, {20.0f, 0.5f}, {30.0f, 0.0f}, {30.5f, -1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fDistance);
        // Removes the light of the previous case, so that at most one is ever collected.
        m_oGraph.GetRoot().DeleteChildren();
        Hang(qCVec3(0.0f, 0.0f, c.m_fDistance), 1.0f);
        const auto lights = Collect();
        if (c.m_fScale < 0.0f)
        {
            EXPECT_TRUE(lights.empty());
            continue;
        }
        ASSERT_EQ(lights.size(), 1u);
        EXPECT_NEAR(lights[0].m_cColor.m_fR, 1.0f * c.m_fScale, 1e-5f);
        EXPECT_NEAR(lights[0].m_cColor.m_fG, 0.5f * c.m_fScale, 1e-5f);
        EXPECT_NEAR(lights[0].m_cColor.m_fB, 0.25f * c.m_fScale, 1e-5f);
        EXPECT_EQ(lights[0].m_cColor.m_fA, 1.0f) << "alpha is not faded";
    }
    // A fade end of 0 never removes a light.
    m_oLayer.m_fFadeEnd = 0.0f;
    m_oGraph.GetRoot().DeleteChildren();
    Hang(qCVec3(0.0f, 0.0f, 400.0f), 1.0f);
    ASSERT_EQ(Collect().size(), 1u);
    EXPECT_EQ(Collect()[0].m_cColor.m_fR, 1.0f);
}

TEST_F(DeferredLightsLayerTest, ASphereReachingTheNearPlaneBecomesAScreenDisc)
{
    // near + r > forward . (position - eye): 0.5 + 2 > 2.
    Hang(qCVec3(0.0f, 0.0f, 2.0f), 2.0f);
    // Exactly at the limit it is still a volume.
    Hang(qCVec3(3.0f, 0.0f, 2.5f), 2.0f);
    const auto lights = Collect();
    ASSERT_EQ(lights.size(), 2u);
    // The two may come in either order, so they are told apart by their x position, 0 for the disc
    // and 3 for the volume.
    const auto& disc = lights[0].m_vPosition.m_fX == 0.0f ? lights[0] : lights[1];
    const auto& volume = lights[0].m_vPosition.m_fX == 0.0f ? lights[1] : lights[0];
    EXPECT_TRUE(volume.m_bVolume);
    ASSERT_FALSE(disc.m_bVolume);
    // Straight ahead: centred on screen; the radius is the projected size of 2r.
    EXPECT_NEAR(disc.m_mWorld.GetTranslation().m_fX, 0.0f, 1e-5f);
    EXPECT_NEAR(disc.m_mWorld.GetTranslation().m_fY, 0.0f, 1e-5f);
    EXPECT_EQ(disc.m_mWorld.GetTranslation().m_fZ, 0.0f);
    EXPECT_GT(disc.m_mWorld.m_af[0][0], 1.0f) << "covers more than half the screen";
    EXPECT_EQ(disc.m_mWorld.m_af[0][0], disc.m_mWorld.m_af[1][1]);
    EXPECT_EQ(disc.m_mWorld.m_af[2][2], 0.0f) << "flat: the sphere's depth would leave the clip volume";
    // A disc lands where its light projects: the view data passes it through.
    EXPECT_EQ(m_oLayer.GetDiscView().m_mView, qCMatrix4::Identity);
    EXPECT_EQ(m_oLayer.GetDiscView().m_mProjection, qCMatrix4::Identity);
}

TEST_F(DeferredLightsLayerTest, AnEyeLevelLightIsSkippedAndNothingIsDrawnWithoutSceneOrCamera)
{
    // Centred on the eye: it projects with w = 0.
    Hang(qCVec3(0.0f, 0.0f, 0.0f), 2.0f);
    // No screen position can be computed by dividing by 0, so the light is left out instead of
    // becoming a disc.
    EXPECT_TRUE(Collect().empty());
    qCRenderPipeline pipeline;
    qCRenderView view;
    // Render must cope with a null camera and end with an empty list of drawn lights.
    m_oLayer.SetCamera(nullptr);
    m_oLayer.Render(pipeline, view);
    EXPECT_TRUE(m_oLayer.GetDrawnLights().empty());
}
