// The view layer: its passes' states, projection rules, clears and the per-frame camera update.
#include "render/pipeline/layers/ViewRenderLayer.h"

#include "meta/MetaTestSupport.h"
#include "render/Camera.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "render/pipeline/RenderPipeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Supplies a 1920 x 1080 view and a recording render module. Each test builds its own layer,
// camera and pipeline, so no layer state carries over between tests.
class ViewRenderLayerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_oView.Init(CreateDynamicRenderTarget());
        m_oView.m_pTarget->m_uWidth = 1920;
        m_oView.m_pTarget->m_uHeight = 1080;
    }
    void TearDown() override { m_oView.Release(); }

    // Declared before the view, so it is destroyed after it.
    qCRecordingRenderModuleScope m_oModule;
    qCRenderView m_oView;
};
} // namespace

TEST_F(ViewRenderLayerTest, PassesTakeTheirDepthAndBlendStates)
{
    qCViewRenderLayer layer;
    EXPECT_EQ(layer.m_fSizeScale, 1.0f);
    EXPECT_EQ(qCViewRenderLayer::GetStaticMetaClass()->GetTypeId(), 0x04827AAEu);
    qSRenderPassDesc desc;
    qCMaterialRenderPass* opaque = layer.AddOpaquePass(&desc);
    qCMaterialRenderPass* transparent = layer.AddTransparentPass(nullptr);
    qCMaterialRenderPass* additive = layer.AddAdditivePass(nullptr);
    ASSERT_EQ(layer.m_vpPasses.GetCount(), 3u);
    struct Case
    {
        qCMaterialRenderPass* pass;
        bool depthWrite;
        i32 blend, sort;
    };
    // All three passes test depth but only the opaque one writes it. Transparent and additive
    // surfaces are thus hidden by opaque ones without hiding each other. Only the transparent pass
    // has a sort mode other than 0.
    for (const Case& c : {Case{opaque, true, 0, 0}, Case{transparent, false, 1, 2}, Case{additive, false, 2, 0}})
    {
        EXPECT_EQ(c.pass->m_pLayer, &layer);
        EXPECT_EQ(c.pass->m_oRenderState.m_iDepthTest, 1);
        EXPECT_EQ(c.pass->m_oRenderState.m_bDepthWrite, c.depthWrite);
        // The render state holds an index into a shared table of blend states, so the mode has to
        // be looked up there.
        EXPECT_EQ(qCBlendStateTable::GetBlendState(c.pass->m_oRenderState.m_uBlendState).m_aSlots[0].m_iBlendMode,
                  c.blend);
        EXPECT_EQ(c.pass->m_eSortMode, c.sort);
    }
    // The pass keeps the address of the description, not a copy of it.
    EXPECT_EQ(opaque->m_pPassDesc, &desc);
}

TEST_F(ViewRenderLayerTest, ProjectionFollowsTheCameraAndTheOutputAspect)
{
    qCCamera camera;
    camera.m_fNear = 1.0f;
    // With near at 1 this makes the depth range exactly 100, which gives the round numbers further
    // down.
    camera.m_fFar = 101.0f;
    qCMatrix4 projection;
    // Aspect 0 takes the output's: 16:9.
    qCViewRenderLayer::ComputeProjection(camera, 1920, 1080, projection);
    // The horizontal scale is the vertical one divided by the aspect, so their ratio gives the
    // aspect back: 1920 / 1080 = 1.7777778.
    EXPECT_NEAR(projection.m_af[1][1] / projection.m_af[0][0], 1.7777778f, 1e-5f);
    camera.m_fAspect = 2.0f;
    // The output is still 16:9, so a ratio of 2 shows that a non-zero aspect on the camera wins.
    qCViewRenderLayer::ComputeProjection(camera, 1920, 1080, projection);
    EXPECT_NEAR(projection.m_af[1][1] / projection.m_af[0][0], 2.0f, 1e-5f);

    camera.m_bOrthographic = true;
    camera.m_fOrthoHeight = 4.0f;
    qCViewRenderLayer::ComputeProjection(camera, 1920, 1080, projection);
    // Height 4 at aspect 2 is 8 units wide, so x scales by 2 / 8 = 0.25 and y by 2 / 4 = 0.5.
    EXPECT_FLOAT_EQ(projection.m_af[0][0], 2.0f / (4.0f * 2.0f));
    EXPECT_FLOAT_EQ(projection.m_af[1][1], 0.5f);
    // With the offset in the next check, z = -1 maps to 0.01 - 0.01 = 0 and z = -101 to 1.01 -
    // 0.01 = 1: near and far land on depth 0 and 1.
    EXPECT_FLOAT_EQ(projection.m_af[2][2], 1.0f / -100.0f);
    EXPECT_FLOAT_EQ(projection.m_af[3][2], 1.0f / -100.0f);
    // Together with the zero below, this keeps w at 1, so an orthographic view has no perspective
    // divide.
    EXPECT_FLOAT_EQ(projection.m_af[3][3], 1.0f);
    EXPECT_FLOAT_EQ(projection.m_af[2][3], 0.0f);
}

TEST_F(ViewRenderLayerTest, ClearsFollowTheKeepFlagsAndTheOwnColour)
{
    qCViewRenderLayer layer;
    m_oView.m_oClearColour = qCColor(0.1f, 0.2f, 0.3f, 1.0f);
    struct Case
    {
        bool keepColor, keepDepth, own;
        bool any, colour, depth;
    };
    // Each row gives the two keep flags and the own-colour flag, then the expected result, colour
    // clear and depth clear. The result is true as long as at least one of the two is to be
    // cleared.
    for (const Case& c : {Case{false, false, false, true, true, true}, Case{true, false, false, true, false, true},
                          Case{false, true, true, true, true, false}, Case{true, true, false, false, false, false}})
    {
        layer.m_bKeepColor = c.keepColor;
        layer.m_bKeepDepth = c.keepDepth;
        layer.m_bUseOwnClearColor = c.own;
        qCColor colour;
        bool clearColour = false, clearDepth = false;
        EXPECT_EQ(layer.GetClear(m_oView, colour, clearColour, clearDepth), c.any);
        EXPECT_EQ(clearColour, c.colour);
        EXPECT_EQ(clearDepth, c.depth);
        // The colour is filled in even when nothing is to be cleared: the last row keeps both and
        // still expects the view's 0.1.
        EXPECT_EQ(colour.m_fR, c.own ? 1.0f : 0.1f);
    }
    // With a camera: its clear colour, or its fog colour while its fog is on; never the view's.
    qCCamera camera;
    // The red values differ by source, 0.1 for the view, 0.4 for the camera and 0.7 for the fog,
    // so the one checked below tells where the colour came from.
    camera.m_oClear.m_cClearColor = qCColor(0.4f, 0.5f, 0.6f, 1.0f);
    camera.m_oFog.m_oColor = qCColor(0.7f, 0.7f, 0.7f, 1.0f);
    layer.SetCamera(&camera);
    layer.m_bUseOwnClearColor = false;
    for (const bool fog : {false, true})
    {
        camera.m_oFog.m_bEnabled = fog;
        qCColor colour;
        bool clearColour = false, clearDepth = false;
        layer.GetClear(m_oView, colour, clearColour, clearDepth);
        EXPECT_EQ(colour.m_fR, fog ? 0.7f : 0.4f);
    }
}

TEST_F(ViewRenderLayerTest, PrepareFrameSizesAlwaysAndUpdatesTheCameraOnlyWhenActive)
{
    qCRenderPipeline pipeline;
    auto* layer = static_cast<qCViewRenderLayer*>(pipeline.AddLayer(new qCViewRenderLayer));
    layer->m_oTarget = CreateDynamicRenderTarget();
    layer->m_fSizeScale = 0.5f;
    qCMaterialRenderPass* pass = layer->AddOpaquePass(nullptr);
    qCCamera camera;
    camera.m_v3Eye = qCVec3(0.0f, 0.0f, -5.0f);
    camera.m_v3Target = qCVec3(0.0f, 0.0f, 0.0f);
    layer->SetCamera(&camera);
    layer->m_uVariantFlags = 0x3;
    layer->m_bForwardLighting = true;

    // An inactive layer still gets its target sized, 1920 x 0.5 = 960, but its view matrix keeps
    // the initial identity.
    layer->m_bActive = false;
    layer->PrepareFrame(pipeline, m_oView);
    EXPECT_EQ(layer->m_oTarget->m_uWidth, 960u);
    EXPECT_EQ(layer->m_oTarget->m_uHeight, 540u);
    EXPECT_EQ(layer->m_mView, qCMatrix4::Identity);

    // Once active, the same call takes the view and far distance from the camera and passes the
    // view, variant flags and lighting on to the layer's passes.
    layer->m_bActive = true;
    layer->PrepareFrame(pipeline, m_oView);
    EXPECT_NE(layer->m_mView, qCMatrix4::Identity);
    EXPECT_EQ(layer->m_fCameraFar, camera.m_fFar);
    EXPECT_EQ(pass->m_oViewData.m_uVariantFlags, 0x3u);
    EXPECT_TRUE(pass->m_oViewData.m_bLighting);
    const qCVec3 eye = pass->m_oViewData.GetCameraPosition();
    EXPECT_NEAR(eye.m_fZ, -5.0f, 1e-4f);
    // A plane that is no longer all zero shows that the frustum was filled in as well.
    EXPECT_NE(layer->m_av4Frustum[0], qCVec4(0.0f, 0.0f, 0.0f, 0.0f));

    // The camera's own view matrix: its explicit one in matrix mode, and the look-at one when it
    // looks straight down (its up along the view), as lighting and culling take it.
    for (const bool matrixMode : {true, false})
    {
        if (matrixMode)
        {
            qCMatrix4 explicitView;
            explicitView.m_af[3][0] = 7.0f;
            camera.SetViewMatrix(explicitView);
        }
        else
        {
            // Eye and target differ only in y, 10 against 0, which is the straight-down case.
            camera.SetEye(qCVec3(1.0f, 10.0f, 2.0f));
            camera.SetTarget(qCVec3(1.0f, 0.0f, 2.0f));
        }
        layer->PrepareFrame(pipeline, m_oView);
        // The expected value comes from the camera itself, so the layer may not work out a view
        // matrix of its own that differs in these cases.
        qCMatrix4 expected;
        camera.GetViewMatrix(expected);
        EXPECT_EQ(layer->m_mView, expected) << (matrixMode ? "matrix mode" : "looking down");
        EXPECT_EQ(pass->m_oViewData.m_mView, expected);
    }
    // The camera was declared after the pipeline and is destroyed before it, so the pipeline is
    // cleared while the address held by its layer is still valid.
    pipeline.Clear();
}

TEST_F(ViewRenderLayerTest, DrawsWithoutLightsSelectFromTheLayersPools)
{
    qCViewRenderLayer layer;
    qCMaterialRenderPass* pass = layer.AddOpaquePass(nullptr);
    layer.m_bForwardLighting = true;
    qCCamera camera;
    layer.SetCamera(&camera);
    qCRenderPipeline pipeline;
    // Hands the layer's lighting flag to the pass, which needs it when draws are added.
    layer.PrepareFrame(pipeline, m_oView);
    qSRenderDraw draw;
    // No pools at all: unlit.
    ASSERT_NE(pass->AddDraw(draw, 0), nullptr);
    qCTVector<const qSRenderDraw*> order;
    pass->GetDrawOrder(order);
    EXPECT_EQ(order[0]->m_uLightMode & DrawLightMode_CountMask, 6u);
    // Empties the pass, so that the next draw is again the first one in the order.
    pass->Clear();

    auto pools = std::make_unique<qSForwardLightPools>();
    pools->Take(qSForwardLightPools::Pool_Ambient);
    // The layer borrows the pools and the unique_ptr keeps them. They are set after PrepareFrame
    // and still take effect, so the pass looks them up when a draw is added.
    layer.m_pLightHarvester = pools.get();
    ASSERT_NE(pass->AddDraw(draw, 0), nullptr);
    pass->GetDrawOrder(order);
    EXPECT_EQ(order[0]->m_pLightSet, pools.get());
    EXPECT_EQ(order[0]->m_uLightMode & DrawLightMode_CountMask, 1u);
    pass->Clear();
}

// Targets of a view layer: scaled from the view with its colour formats and a depth texture, or
// built on given textures.
TEST_F(ViewRenderLayerTest, CreateTargetAndUseTextures)
{
    qCViewRenderLayer layer;
    layer.m_fSizeScale = 0.5f;
    const u32 formats[] = {TextureFormat_RGBA8, TextureFormat_RGBA16F};
    // The last argument is the number of formats: two fill colour slots 0 and 1, and slot 2 stays
    // empty. The depth texture comes without being asked for.
    layer.CreateTarget(m_oView, formats, 2);
    ASSERT_TRUE(layer.m_oTarget);
    EXPECT_EQ(layer.m_oTarget->m_uWidth, 960u);
    EXPECT_EQ(layer.m_oTarget->m_uHeight, 540u);
    ASSERT_TRUE(layer.m_oTarget->m_aColorTextures[1]);
    EXPECT_EQ(layer.m_oTarget->m_aColorTextures[1]->m_eFormat, u32(TextureFormat_RGBA16F));
    EXPECT_FALSE(layer.m_oTarget->m_aColorTextures[2]);
    ASSERT_TRUE(layer.m_oTarget->m_pDepthTexture);
    EXPECT_EQ(layer.m_oTarget->m_pDepthTexture->m_eFormat, u32(TextureFormat_Depth));
    layer.m_fSizeScale = 0.0f;
    layer.CreateTarget(m_oView, formats, 1);
    EXPECT_EQ(layer.m_oTarget->m_uWidth, 1920u) << "no scale: the view's size";

    // On borrowed textures: sized as the colour one, else as the depth one; neither, nothing.
    const qCTexturePtr colour = layer.m_oTarget->m_aColorTextures[0];
    qCViewRenderLayer other;
    other.m_fSizeScale = 0.5f;
    other.CreateTarget(m_oView, formats, 1);
    const qCTexturePtr depth = other.m_oTarget->m_pDepthTexture;
    qCViewRenderLayer borrowing;
    borrowing.UseTextures(colour, depth);
    ASSERT_TRUE(borrowing.m_oTarget);
    EXPECT_EQ(borrowing.m_oTarget->m_aColorTextures[0].Get(), colour.Get());
    EXPECT_EQ(borrowing.m_oTarget->m_pDepthTexture.Get(), depth.Get());
    EXPECT_EQ(borrowing.m_oTarget->m_uWidth, 1920u);
    borrowing.UseTextures(qCTexturePtr(), depth);
    EXPECT_EQ(borrowing.m_oTarget->m_uWidth, 960u);
    EXPECT_FALSE(borrowing.m_oTarget->m_aColorTextures[0]);
    const qCRenderTarget* kept = borrowing.m_oTarget.Get();
    // With both handles empty the call leaves the existing target in place instead of dropping it.
    borrowing.UseTextures(qCTexturePtr(), qCTexturePtr());
    EXPECT_EQ(borrowing.m_oTarget.Get(), kept);
    // The embedded culler starts with an empty frustum: it culls nothing.
    EXPECT_FALSE(borrowing.m_oCuller.IsSphereCulled(qCVec3(0.0f, 0.0f, 0.0f), 1.0f));
}

TEST(RenderLayerFrame, ReflectedWithItsId)
{
    EnsureMetaStarted();
    // A root type in the reflection data: it has an id of its own but no base class.
    const qIMetaClass* meta = qIRenderLayerFrame::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 0x14586A78u);
    EXPECT_EQ(meta->GetBaseClass(), nullptr);
}

// The depth is handed to the finishing hook once the layer has ended.
TEST_F(ViewRenderLayerTest, TheDepthIsFinishedAfterTheLayerEnds)
{
    qCViewRenderLayer layer;
    layer.m_oTarget = CreateDynamicRenderTarget();
    qCCamera camera;
    layer.SetCamera(&camera);
    layer.m_bFinishDepth = true;
    qCRenderPipeline pipeline;
    // Drops the calls recorded so far, so that only those made by Render are looked at.
    m_oModule->m_vCalls.clear();
    layer.Render(pipeline, m_oView);
    std::vector<std::string> order;
    // Keeps just the two calls whose order matters, so other module calls can change without
    // breaking the test. A missing or repeated one still fails the comparison.
    for (const std::string& call : m_oModule->m_vCalls)
        if (call == "EndLayer" || call == "FinishDepth")
            order.push_back(call);
    EXPECT_EQ(order, (std::vector<std::string>{"EndLayer", "FinishDepth"}));
}
