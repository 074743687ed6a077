// Shadow maps: sizes, the layer pool of the default manager, projections and depth bias, the
// shadow settings; and the light harvester that hands shadow-casting lights to the managers.
#include "render/pipeline/shadows/ShadowManager.h"

#include "meta/MetaTestSupport.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/deferred/LightHarvester.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Pins two functions with tables of input and expected result. Parsing falls back to 2048 and
// reports invalid when the text holds no number. Sizing lets a non-zero override win outright;
// otherwise it takes factor times base, capped at the device maximum, with 16 standing in for a
// zero product.
TEST(ShadowMapSize, IniTextIsReadAsAnIntegerAndTheOverrideStandsAsItIs)
{
    // Text after the digits is ignored, so "12x" gives 12, and a number too large for i32 stops at
    // 2147483647 and still counts as valid. The sign and zero pass through, so a caller can
    // receive 0 or -5.
    struct SText
    {
        const char* m_pText;
        i32 m_iSize;
        bool m_bValid;
    } texts[] = {
        {"4096", 4096, true}, {" 512 ", 512, true}, {"12x", 12, true},    {"0", 0, true},
        {"-5", -5, true},     {"abc", 2048, false}, {"", 2048, false},    {nullptr, 2048, false},
        {"99999999999", 2147483647, true},
    };
    for (const SText& t : texts)
    {
        // Starts as the opposite of the expected flag, so a parser that leaves the flag untouched
        // fails the row, for valid and invalid text alike.
        bool valid = !t.m_bValid;
        EXPECT_EQ(ParseShadowMapSize(t.m_pText, &valid), t.m_iSize) << (t.m_pText ? t.m_pText : "null");
        EXPECT_EQ(valid, t.m_bValid) << (t.m_pText ? t.m_pText : "null");
    }
    // The columns run factor, base, maximum, override, expected side. In the first row 2 x 2048 =
    // 4096 stays under the cap of 8192; in the second 4 x 2048 = 8192 just reaches it.
    struct SSize
    {
        u32 m_uFactor, m_uBase, m_uMax, m_uOverride, m_uSize;
    } sizes[] = {
        {2, 2048, 8192, 0, 4096},
        {4, 2048, 8192, 0, 8192},
        {4, 2048, 8192, 1024, 1024},
        // The override is every map's side, even above what the device takes.
        {1, 2048, 8192, 100000, 100000},
        {1, 2048, 8192, 8, 8},
        // No floor but for an empty map.
        {1, 8, 8192, 0, 8},
        {0, 2048, 8192, 0, 16},
        // A negative base compares as unsigned.
        {1, u32(-5), 8192, 0, 8192},
        // factor x base past 32 bits.
        {0xFFFFFFFFu, 0x10000u, 8192, 0, 8192},
    };
    for (const SSize& s : sizes)
        EXPECT_EQ(ComputeShadowMapSize(s.m_uFactor, s.m_uBase, s.m_uMax, s.m_uOverride), s.m_uSize)
            << s.m_uFactor << " x " << s.m_uBase << " override " << s.m_uOverride;
}

// Level 0 blended halfway towards 3 gives 1.5, which is cut to 1 rather than rounded to 2.
TEST(ShadowSettings, LerpTruncatesAndLevelFourIsReportedInTheDataPass)
{
    EnsureMetaStarted();
    qCShadowRenderSettings a, b;
    b.m_iFilteringLevel = 3;
    a.Lerp(b, 0.5f);
    EXPECT_EQ(a.m_iFilteringLevel, 1);
    a.m_iFilteringLevel = 4;
    qCTString<> warning;
    // The first argument selects the pass: with 1 the bad level goes unreported, with 0 it is. A
    // true result means that a warning was written, not that the settings are good.
    EXPECT_FALSE(a.Check(1, "Night"_qs, warning));
    ASSERT_TRUE(a.Check(0, "Night"_qs, warning));
    EXPECT_STREQ(warning.CStr(),
                 "ShadowRenderSettings Night has invalid filtering level of 16X PCF, it should never be this high");
    // Level 3 is the highest that passes the check without a warning.
    a.m_iFilteringLevel = 3;
    EXPECT_FALSE(a.Check(0, "Night"_qs, warning));
    a.ResetToDefaults();
    EXPECT_EQ(a.m_iFilteringLevel, 0);
    EXPECT_EQ(a.GetTypeId(), 0x10BE6C58u);
}

namespace
{
// Runs the default manager inside a real pipeline. A test adds lights with Light, then calls Frame
// to turn them into requests and have shadow layers assigned, and reads the result from the lights
// and from the manager's layer pool.
class ShadowFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_oView.Init(CreateDynamicRenderTarget());
        m_oView.m_pTarget->m_uWidth = 64;
        m_oView.m_pTarget->m_uHeight = 64;
        m_oPipeline.AddPassFamily(kRenderPassFamilyShadow, "Shadow"_qs)
            ->AddPass(kRenderPassBasicShadow, "Basic Shadow"_qs, 0);
        m_oPipeline.Setup(&m_oView);
        m_oPipeline.AddShadowManager(&m_oManager);
        // Small maps: the size rule itself is tested above.
        m_oManager.GetPool().m_iFixedSize = 16;
    }
    void TearDown() override
    {
        // The manager leaves the pipeline before its pooled layers are released and the pipeline
        // is cleared. All of this runs before the fixture's members are destroyed, so the render
        // module is still there.
        m_oPipeline.RemoveShadowManager(&m_oManager);
        m_oManager.GetPool().ReleaseAllLayers();
        m_oPipeline.Clear();
        m_oView.Release();
    }
    // Returns a reference into m_vLights, which a later call can invalidate by making the vector
    // grow. A test that keeps such a reference across calls must reserve room first.
    qSForwardLightData& Light(u32 kind, u32 factor = 1)
    {
        m_vLights.emplace_back();
        qSForwardLightData& light = m_vLights.back();
        light.m_uKindCode = kind;
        light.m_uShadowSizeFactor = factor;
        light.m_fMaxDistance = 20.0f;
        light.m_fHalfAngle = 0.5f;
        light.m_vDirection = qCVec3(0.0f, -1.0f, 0.0f);
        light.m_vUp = qCVec3(0.0f, 0.0f, 1.0f);
        // The box fields matter to directional lights and the half angle to spots. They are filled
        // for all kinds, so a test sets only what it looks at.
        light.m_fBoxSize = 10.0f;
        light.m_fBoxNear = 1.0f;
        light.m_fBoxDepth = 50.0f;
        return light;
    }
    // One frame of the manager alone: requests in, layers assigned, frame ended.
    void Frame(bool end = true)
    {
        // The manager gets addresses of vector elements, so m_vLights must neither grow nor be
        // cleared until EndFrame has dropped the requests.
        for (qSForwardLightData& light : m_vLights)
            m_oManager.AddRequest(&light);
        // Prepare reaches the manager because SetUp added it to this pipeline; the layers are
        // assigned during this call.
        m_oPipeline.Prepare();
        if (end)
            m_oManager.EndFrame();
    }

    // Declared first, so it is constructed before the view, the pipeline and the manager and
    // destroyed after them.
    qCRecordingRenderModuleScope m_oModule;
    qCRenderView m_oView;
    qCRenderPipeline m_oPipeline;
    qCDefaultShadowManager m_oManager;
    std::vector<qSForwardLightData> m_vLights = std::vector<qSForwardLightData>();
};
} // namespace

// Follows layers through the pool: active while a frame is open, free once it ends, and taken
// again by a later light with an equal key.
TEST_F(ShadowFixture, LayersAreKeyedReusedAndLimitedToSixteen)
{
    m_vLights.reserve(32);
    // Both omni lights have the same key values, yet each gets a layer of its own. Equal keys
    // allow reuse from one frame to the next, not sharing within a frame.
    Light(ForwardLightCode_Omni, 2);
    Light(ForwardLightCode_Omni, 2);
    Light(ForwardLightCode_Spot, 2);
    Frame(false);
    qSShadowLayerPool& pool = m_oManager.GetPool();
    ASSERT_EQ(pool.GetActiveLayers().GetCount(), 3u);
    u32 omni = 0;
    for (qCShadowRenderLayer* layer : pool.GetActiveLayers())
    {
        const qSShadowLayerKey& key = layer->GetShadowInfo().m_oKey;
        EXPECT_EQ(key.m_uSizeFactor, 2u);
        EXPECT_EQ(key.m_uDepthFormat, u32(TextureFormat_Depth));
        // The comparison adds 0 or 1. An omni light needs six passes, so the total of 2 also shows
        // that the spot's layer has a different number.
        omni += key.m_uPassCount == 6;
        EXPECT_EQ(layer->GetPasses().size(), key.m_uPassCount);
    }
    EXPECT_EQ(omni, 2u);
    EXPECT_EQ(m_oPipeline.GetExtraLayers().GetCount(), 3u) << "layers join the frame's extra layers";
    for (const qSForwardLightData& light : m_vLights)
        EXPECT_TRUE(light.m_bHasShadow && light.m_pShadowData);
    m_oManager.EndFrame();
    EXPECT_EQ(pool.GetFreeLayers().GetCount(), 3u);
    EXPECT_TRUE(m_oManager.GetRequests().IsEmpty());
    Frame();
    EXPECT_EQ(pool.GetCreatedCount(), 3u) << "the next frame reuses all three";

    // Seventeen keys: the seventeenth light gets no shadow.
    m_vLights.clear();
    // Factors 10 to 26 give seventeen different keys, and none matches the free layers left over
    // with factor 2.
    for (u32 i = 0; i < 17; ++i)
        Light(ForwardLightCode_Spot, 10 + i);
    Frame(false);
    // The count is 16 and not 3 + 16 = 19: the three free layers were given up to make room. It
    // follows the layers that exist now, not the total ever built.
    EXPECT_EQ(pool.GetCreatedCount(), 16u);
    for (u32 i = 0; i < 16; ++i)
        EXPECT_TRUE(m_vLights[i].m_bHasShadow);
    // Requests are served in the order they were added, so it is the last light that goes without.
    // Its shadow pointer must stay null as well as its flag false.
    EXPECT_FALSE(m_vLights[16].m_bHasShadow);
    EXPECT_EQ(m_vLights[16].m_pShadowData, nullptr);
    m_oManager.EndFrame();

    // Sixteen free layers and a new key: all go, one is built.
    m_vLights.clear();
    // Neither the kind nor the factor 99 matches one of the free spot layers. The created count
    // therefore drops from 16 to 1 instead of staying at the limit.
    Light(ForwardLightCode_Directional, 99);
    Frame();
    EXPECT_EQ(pool.GetCreatedCount(), 1u);
    EXPECT_EQ(pool.GetFreeLayers().GetCount(), 1u);
}

TEST_F(ShadowFixture, ShadowsOffAssignNothing)
{
    // This switch is global, so it is set back right after the frame to keep later tests from
    // running without shadows.
    GetMaterialPassSwitches().m_bShadows = false;
    Light(ForwardLightCode_Spot);
    Frame(false);
    GetMaterialPassSwitches().m_bShadows = true;
    EXPECT_FALSE(m_vLights[0].m_bHasShadow);
    EXPECT_EQ(m_oManager.GetPool().GetCreatedCount(), 0u);
    // The request was queued although no layer was assigned, so ending the frame must still empty
    // the list.
    m_oManager.EndFrame();
    EXPECT_TRUE(m_oManager.GetRequests().IsEmpty());
}

TEST_F(ShadowFixture, ProjectionsBiasAndBorders)
{
    // Room for both lights up front keeps the spot reference valid when the directional light is
    // appended.
    m_vLights.reserve(4);
    qSForwardLightData& spot = Light(ForwardLightCode_Spot);
    // Lies below the smallest half angle the projection accepts, 0.1, so the clamp takes effect.
    spot.m_fHalfAngle = 0.05f;
    spot.m_vDirection = qCVec3(0.0f, 0.0f, 0.0f);
    spot.m_vPosition = qCVec3(1.0f, 2.0f, 3.0f);
    spot.m_uShadowQuality = 0;
    qSForwardLightData& sun = Light(ForwardLightCode_Directional);
    sun.m_uShadowQuality = 1;
    sun.m_uDirectionalMode = 1;
    Frame(false);
    const auto& layers = m_oManager.GetPool().GetActiveLayers();
    ASSERT_EQ(layers.GetCount(), 2u);
    // Head first: the directional light's layer was given out last.
    qCShadowRenderLayer& sunLayer = *layers[0];
    qCShadowRenderLayer& spotLayer = *layers[1];

    const qCShadowRenderPass& spotPass = *spotLayer.GetPasses().back();
    // The horizontal scale is the cotangent of the half angle: about 9.97 for 0.1, where an
    // unclamped 0.05 would give about 19.98.
    EXPECT_FLOAT_EQ(spotPass.m_mProjection.m_af[0][0], std::cos(0.1f) / std::sin(0.1f)) << "half angle raised to 0.1";
    EXPECT_FLOAT_EQ(spotPass.m_oRenderState.m_fPolygonOffsetFactor, 3.0f);
    EXPECT_FLOAT_EQ(spotPass.m_oRenderState.m_fPolygonOffsetUnits, 80.0f);
    // Without a direction the light looks along +z: a point ahead maps to the middle of the map.
    const qCVec3 ahead(1.0f, 2.0f, 8.0f);
    const qCMatrix4& m = spotLayer.GetShadowInfo().m_amMatrices[0];
    f32 p[4];
    for (u32 j = 0; j < 4; ++j)
        p[j] = ahead.m_fX * m.m_af[0][j] + ahead.m_fY * m.m_af[1][j] + ahead.m_fZ * m.m_af[2][j] + m.m_af[3][j];
    // After the divide by w the centre is 0.5 and not 0, so the stored matrix already maps to
    // texture coordinates from 0 to 1.
    EXPECT_NEAR(p[0] / p[3], 0.5f, 1e-4f);
    EXPECT_NEAR(p[1] / p[3], 0.5f, 1e-4f);
    EXPECT_GT(p[2] / p[3], 0.0f);
    EXPECT_LT(p[2] / p[3], 1.0f);
    EXPECT_EQ(spotLayer.GetShadowInfo().m_pShadowMap->m_eWrap, 3u) << "outside the map is shadowed";

    const qCShadowRenderPass& sunPass = *sunLayer.GetPasses().back();
    EXPECT_EQ(sunPass.m_oRenderState.m_fPolygonOffsetFactor, 0.0f);
    EXPECT_EQ(sunPass.m_oRenderState.m_fPolygonOffsetUnits, 0.0f);
    // The box size is the full width, so the scale is 2 / 10 = 0.2.
    EXPECT_FLOAT_EQ(sunPass.m_mProjection.m_af[0][0], 0.2f);
    // Near is 1 and the box depth of 50 acts as the far distance, which gives 1 / -49, about
    // -0.0204.
    EXPECT_FLOAT_EQ(sunPass.m_mProjection.m_af[2][2], 1.0f / (1.0f - 50.0f));
    EXPECT_EQ(sunLayer.GetShadowInfo().m_pShadowMap->m_eWrap, 2u) << "outside the map is lit";
    EXPECT_TRUE(sunLayer.GetShadowInfo().m_pShadowMap->m_bShadowCompare);
    EXPECT_EQ(sunLayer.GetShadowInfo().m_uShadowQuality, 1u);
    m_oManager.EndFrame();
}

TEST_F(ShadowFixture, ManagersJoinOnceAndLeaveWithNulls)
{
    qCDefaultShadowManager other;
    m_oPipeline.AddShadowManager(&other);
    // The repeated call must change nothing. With the fixture's own manager already present the
    // list holds two entries, not three.
    m_oPipeline.AddShadowManager(&other);
    EXPECT_EQ(m_oPipeline.GetShadowManagers().GetCount(), 2u);
    EXPECT_EQ(other.GetPipeline(), &m_oPipeline);
    m_oPipeline.RemoveShadowManager(&other);
    EXPECT_EQ(other.GetPipeline(), nullptr);
    // Removing a manager that has already left is harmless and leaves the fixture's manager in
    // place.
    m_oPipeline.RemoveShadowManager(&other);
    EXPECT_EQ(m_oPipeline.GetShadowManagers().GetCount(), 1u);
}

// A manager that outlives its pipeline no longer reaches it.
TEST(ShadowManager, OutlivesItsPipeline)
{
    EnsureMetaStarted();
    qCRecordingRenderModuleScope module;
    qCDefaultShadowManager manager;
    {
        // The inner scope destroys the pipeline first. No RemoveShadowManager call is made, so the
        // pipeline's own destruction has to clear the manager's back pointer.
        qCRenderPipeline pipeline;
        pipeline.AddShadowManager(&manager);
        EXPECT_EQ(manager.GetPipeline(), &pipeline);
    }
    EXPECT_EQ(manager.GetPipeline(), nullptr);
}

namespace
{
// Runs the harvester over a small scene graph. The tests connect the scene, the culler and the
// shadow manager themselves, and the manager joins no pipeline, so its requests simply pile up for
// checking.
class HarvesterFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Creates a light of the given type, sets its render path and hangs it under the root. The
    // returned pointer lets the test change fields before it calls Harvest.
    template <class T>
    T* Hang(u32 path = LightRenderPath_ForwardAndDeferred)
    {
        auto* light = new T;
        light->m_uRenderPath = path;
        m_oGraph.GetRoot().AddChild(light);
        return light;
    }
    qCSceneGraph m_oGraph;
    qCLightHarvester m_oHarvester;
    qCDefaultShadowManager m_oManager;
};
} // namespace

TEST_F(HarvesterFixture, ListsPoolsRejectionsAndShadowRequests)
{
    // Harvesting with no scene connected is allowed and yields no lights.
    m_oHarvester.Harvest();
    EXPECT_TRUE(m_oHarvester.HasNoLights());
    m_oHarvester.m_pSceneLights = &m_oGraph.GetPartitionSet();
    m_oHarvester.m_pShadowManager = &m_oManager;

    auto* dark = Hang<qC3dSpotLight>();
    // Both intensities must be zero for the light to count as dark, so the ambient part is cleared
    // too.
    dark->m_fDiffuseIntensity = 0.0f;
    dark->m_fAmbientIntensity = 0.0f;
    // The render path decides where a light ends up. This one takes a pool record only; the next
    // is listed for deferred lighting without a record, so its shadow flag leads to no request;
    // the spot after it gets both.
    Hang<qC3dOmniLight>(LightRenderPath_Forward);
    Hang<qC3dOmniLight>(LightRenderPath_Deferred)->m_bCastShadows = true;
    Hang<qC3dSpotLight>()->m_bCastShadows = true;
    Hang<qC3dAmbientLight>();
    m_oHarvester.Harvest();
    EXPECT_FALSE(m_oHarvester.HasNoLights());
    const qSForwardLightPools& pools = m_oHarvester.GetForwardPools();
    EXPECT_EQ(pools.m_uRejected, 1u) << "the dark light";
    EXPECT_EQ(pools.m_auCounts[qSForwardLightPools::Pool_Omni], 1u) << "forward only: a record, no list";
    EXPECT_EQ(m_oHarvester.GetLights(LightKind_Omni).GetCount(), 1u);
    EXPECT_EQ(m_oHarvester.GetLights(LightKind_Omni)[0].m_pForward, nullptr);
    ASSERT_EQ(m_oHarvester.GetLights(LightKind_Spot).GetCount(), 1u);
    EXPECT_NE(m_oHarvester.GetLights(LightKind_Spot)[0].m_pForward, nullptr);
    EXPECT_EQ(m_oHarvester.GetLights(LightKind_Ambient).GetCount(), 1u);
    // Only the shadow-casting light with a forward record is a request.
    ASSERT_EQ(m_oManager.GetRequests().GetCount(), 1u);
    EXPECT_EQ(m_oManager.GetRequests()[0]->m_uKindCode, ForwardLightCode_Spot);
}

// One light more than the pool can hold. The light left over still enters the omni list, with a
// null forward pointer that readers of the list must expect.
TEST_F(HarvesterFixture, FullOmniPoolKeepsTheDeferredRecord)
{
    m_oHarvester.m_pSceneLights = &m_oGraph.GetPartitionSet();
    for (u32 i = 0; i < qSForwardLightPools::kPoolSize + 1; ++i)
        Hang<qC3dOmniLight>();
    m_oHarvester.Harvest();
    const auto& omni = m_oHarvester.GetLights(LightKind_Omni);
    ASSERT_EQ(omni.GetCount(), qSForwardLightPools::kPoolSize + 1);
    u32 withoutForward = 0;
    for (const qSLightDescription& light : omni)
        withoutForward += light.m_pForward == nullptr;
    EXPECT_EQ(withoutForward, 1u);
    EXPECT_EQ(m_oHarvester.GetForwardPools().m_auCounts[qSForwardLightPools::Pool_Omni], qSForwardLightPools::kPoolSize);
}

TEST_F(HarvesterFixture, CulledLightsAreLeftOutAndCounted)
{
    m_oHarvester.m_pSceneLights = &m_oGraph.GetPartitionSet();
    qCFrustumRenderCuller culler;
    qSFrustumPlaneList planes;
    planes.m_uCount = 1;
    planes.m_av4Storage[0] = qCVec4(1.0f, 0.0f, 0.0f, 0.0f); // keeps x <= 0
    culler.Prepare(qCMatrix4::Identity, planes, qCVec3(), 0, 1, false);
    m_oHarvester.m_pCuller = &culler;
    auto* far = Hang<qC3dOmniLight>();
    // With radius 1 at x = 5 the light spans x from 4 to 6, entirely outside the kept half-space.
    // The second light stays at the origin and is kept.
    far->m_fDistMax = 1.0f;
    qCMatrix4 at;
    at.SetTranslation(qCVec3(5.0f, 0.0f, 0.0f));
    far->SetLocalMatrix(at);
    Hang<qC3dOmniLight>();
    // The new local matrix has to be applied before Harvest, since culling goes by where the light
    // ends up in the scene.
    m_oGraph.UpdateDirtyNodes();
    m_oHarvester.Harvest();
    EXPECT_EQ(m_oHarvester.GetLights(LightKind_Omni).GetCount(), 1u);
    // Culled lights go into the same counter as dark ones.
    EXPECT_EQ(m_oHarvester.GetForwardPools().m_uRejected, 1u);
}

TEST_F(HarvesterFixture, DirectionalDrawOrderIsSignedAndMaterialIndexUnsigned)
{
    m_oHarvester.m_pSceneLights = &m_oGraph.GetPartitionSet();
    // Draw order wins over the material index for directional lights.
    for (const auto& [order, index] : {std::pair<i8, u8>{2, 0}, {-1, 5}, {127, 1}, {-128, 200}})
    {
        auto* sun = Hang<qC3dDirectionalLight>(LightRenderPath_Deferred);
        sun->m_iDrawOrder = order;
        sun->m_uMaterialIndex = index;
    }
    // Taken as a signed byte, 200 would be -56 and sort first instead of last.
    for (u8 index : {u8(3), u8(200), u8(0), u8(1)})
        Hang<qC3dOmniLight>(LightRenderPath_Deferred)->m_uMaterialIndex = index;
    m_oHarvester.Harvest();

    const auto& suns = m_oHarvester.GetLights(LightKind_Directional);
    ASSERT_EQ(suns.GetCount(), 4u);
    const i32 orders[] = {-128, -1, 2, 127};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(suns[i].m_iDrawOrder, orders[i]) << i;
    const auto& omni = m_oHarvester.GetLights(LightKind_Omni);
    ASSERT_EQ(omni.GetCount(), 4u);
    const u32 indices[] = {0, 1, 3, 200};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(omni[i].m_uMaterialIndex, indices[i]) << i;
}
