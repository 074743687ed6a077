// Cascaded shadows: splits, quadrant scissors, boxes that keep their size and snap to texels when
// the camera turns, per-cascade update periods, and the manager's life in a pipeline.
#include "render/pipeline/shadows/CascadedShadowManager.h"

#include "meta/MetaTestSupport.h"
#include "render/Camera.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "render/pipeline/RenderPipeline.h"
#include "resources/Library.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Gives each test a 320 x 180 view, a pipeline with one basic shadow pass, a camera and a
// directional light, with the manager pointing at the fixture's own camera. SetUpCascades must
// come before Prepare, which leaves the frame open until the test calls EndFrame.
class CascadedShadowFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        // The shadow pass has to be in the pipeline before the manager is set up, because the
        // manager's passes refer to its description.
        m_oView.Init(CreateDynamicRenderTarget());
        m_oView.m_oViewport.m_uWidth = 320;
        m_oView.m_oViewport.m_uHeight = 180;
        m_oPipeline.AddPassFamily(kRenderPassFamilyShadow, "Shadow"_qs)
            ->AddPass(kRenderPassBasicShadow, "Basic Shadow"_qs, 0);
        m_oPipeline.Setup(&m_oView);
        m_oCamera.SetEye(qCVec3(0.0f, 3.0f, -8.0f));
        m_oCamera.SetTarget(qCVec3(0.0f, 0.5f, 0.0f));
        m_oCamera.m_fFov = 70.0f;
        m_oCamera.m_fNear = 0.5f;
        m_oManager.m_pCamera = &m_oCamera;
        m_oLight.m_uKindCode = ForwardLightCode_Directional;
        m_oLight.m_vDirection = qCVec3(0.3f, -1.0f, 0.2f);
        // Fixes the map at 4096 texels, on which the expected scissors depend. The switch is
        // shared by the whole program, so TearDown sets it back to 0.
        GetShadowRenderSwitches().m_uSizeOverride = 4096;
    }
    void TearDown() override
    {
        // The manager goes first, while the pipeline it is registered with is still filled.
        m_oManager.Release();
        // The map's target lets its depth texture go while this test's module still runs.
        DeleteUnusedResourcesOfAllLibraries();
        GetShadowRenderSwitches().m_uSizeOverride = 0;
        m_oPipeline.Clear();
        m_oView.Release();
    }
    void SetUpCascades(u32 count)
    {
        m_oManager.Setup(qSShadowLayerKey{1, count, TextureFormat_Depth}, &m_oPipeline);
        m_oManager.m_bEnabled = true;
    }
    void Prepare(u32 requests = 1)
    {
        // The same light is added each time; two requests stand for two lights that compete for
        // the map.
        for (u32 i = 0; i < requests; ++i)
            m_oManager.AddRequest(&m_oLight);
        m_oManager.Prepare();
    }

    // Declared first, so it is built before the other members and destroyed after them.
    qCRecordingRenderModuleScope m_oModule;
    qCRenderView m_oView;
    qCRenderPipeline m_oPipeline;
    qCCamera m_oCamera;
    qSForwardLightData m_oLight;
    qCCascadedShadowManager m_oManager;
};
} // namespace

TEST_F(CascadedShadowFixture, SplitsScissorsAndTheFramesPointsOfView)
{
    // The second distance repeats the first. Splits have to increase, so it is pushed to 50.1; the
    // first split is the camera's near distance of 0.5.
    const f32 fars[4] = {50.0f, 50.0f, 200.0f, 400.0f};
    for (u32 i = 0; i < 4; ++i)
        m_oManager.m_aCascades[i].m_fFarDistance = fars[i];
    SetUpCascades(4);
    ASSERT_EQ(m_oPipeline.GetShadowManagers().GetCount(), 1u) << "registered once";
    m_oManager.Setup(qSShadowLayerKey{1, 4, TextureFormat_Depth}, &m_oPipeline);
    m_oManager.m_bEnabled = true;
    EXPECT_EQ(m_oPipeline.GetShadowManagers().GetCount(), 1u) << "set up again, still once";
    ASSERT_EQ(m_oManager.GetMapSize(), 4096u);
    ASSERT_EQ(m_oManager.GetPasses().size(), 4u);
    EXPECT_EQ(m_oManager.GetPasses()[0]->m_pPassDesc, m_oPipeline.FindPassInFamilies(kRenderPassBasicShadow));

    Prepare();
    const f32 splits[5] = {0.5f, 50.0f, 50.1f, 200.0f, 400.0f};
    for (u32 i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(m_oManager.GetSplits()[i], splits[i]) << i;
    // Half of 4096 is 2048. Cascade k takes column k % 2 and row k / 2, so cascade 2 starts at (0,
    // 2048).
    const i32 scissors[4][4] = {{0, 0, 2048, 2048}, {2048, 0, 2048, 2048}, {0, 2048, 2048, 2048}, {2048, 2048, 2048, 2048}};
    for (u32 k = 0; k < 4; ++k)
        for (u32 j = 0; j < 4; ++j)
            EXPECT_EQ(m_oManager.GetPasses()[k]->m_oRenderState.m_aScissor[j], scissors[k][j]) << k << ", " << j;
    EXPECT_TRUE(m_oLight.m_bHasShadow);
    // The light came in as directional; getting the map also changes its kind.
    EXPECT_EQ(m_oLight.m_uKindCode, u32(ForwardLightCode_Cascaded));
    EXPECT_EQ(m_oLight.m_pShadowData, &m_oManager.GetLayer()->GetShadowInfo());
    EXPECT_EQ(m_oLight.m_pShadowData->m_uCascadeCount, 4u);
    EXPECT_TRUE(m_oPipeline.GetExtraLayers().Contains(m_oManager.GetLayer()));
    EXPECT_EQ(m_oPipeline.GetPovs().GetCount(), 4u);

    // A point of cascade k's slice lands in quadrant k of the map.
    qCMatrix4 cameraWorld;
    m_oCamera.GetWorldMatrix(cameraWorld);
    for (u32 k = 0; k < 4; ++k)
    {
        // The middle of a slice is well away from its borders. For cascade 2 that is (50.1 + 200)
        // / 2 = 125.05 along the view direction.
        const f32 middle = 0.5f * (splits[k] + splits[k + 1]);
        const qCVec3 point = m_oCamera.m_v3Eye + m_oCamera.GetViewDirection() * middle;
        const qCVec3 uv = m_oLight.m_pShadowData->m_amMatrices[k].TransformPoint(point);
        // The matrix maps to 0..1 over the whole map, so doubling and cutting off the fraction
        // gives the quadrant's column, and below it the row.
        EXPECT_EQ(u32(uv.m_fX * 2.0f), k % 2) << k << ": " << uv.m_fX;
        EXPECT_EQ(u32(uv.m_fY * 2.0f), k / 2) << k << ": " << uv.m_fY;
        EXPECT_GT(uv.m_fZ, 0.0f);
        EXPECT_LT(uv.m_fZ, 1.0f);
    }

    m_oManager.EndFrame();
    EXPECT_TRUE(m_oPipeline.GetPovs().IsEmpty()) << "the frame's points of view leave the pipeline";
    EXPECT_TRUE(m_oManager.GetRequests().IsEmpty());

    // Deactivated: the layer leaves the frame; released: the pipeline forgets the manager.
    m_oManager.Deactivate();
    EXPECT_FALSE(m_oManager.m_bEnabled);
    EXPECT_FALSE(m_oPipeline.GetExtraLayers().Contains(m_oManager.GetLayer()));
    m_oManager.Release();
    EXPECT_TRUE(m_oPipeline.GetShadowManagers().IsEmpty());
    EXPECT_EQ(m_oManager.GetLayer(), nullptr);
}

TEST_F(CascadedShadowFixture, UpdatePeriodsSkipFramesAndKeepTheLastMatrix)
{
    // Set before the setup, from which the passes get their periods.
    m_oManager.m_aCascades[3].m_uUpdatePeriod = 3;
    // 0 would divide by zero: used as 1.
    m_oManager.m_aCascades[1].m_uUpdatePeriod = 0;
    SetUpCascades(4);
    std::vector<u32> rendered3;
    qCMatrix4 last3;
    for (u32 frame = 0; frame < 7; ++frame)
    {
        // The camera moves every frame: a due cascade's matrix changes with it.
        m_oCamera.SetEye(qCVec3(f32(frame) * 5.0f, 3.0f, -8.0f));
        Prepare();
        const qCShadowRenderPass& pass = *m_oManager.GetPasses()[3];
        // Compared byte by byte: a skipped cascade must keep the matrix its part of the map was
        // drawn with, not one fitted to the moved camera.
        const qCMatrix4& matrix = m_oManager.GetLayer()->GetShadowInfo().m_amMatrices[3];
        EXPECT_TRUE(m_oManager.GetPasses()[1]->IsDue()) << frame;
        // Asked between Prepare and EndFrame, because EndFrame advances the counter this depends
        // on. In frame 0 the matrix is compared with a default one.
        if (pass.IsDue())
        {
            rendered3.push_back(frame);
            EXPECT_NE(std::memcmp(&matrix, &last3, sizeof(qCMatrix4)), 0) << frame;
        }
        else
            EXPECT_EQ(std::memcmp(&matrix, &last3, sizeof(qCMatrix4)), 0) << frame;
        last3 = matrix;
        // A cascade that is not due adds no point of view, so nothing is culled for it.
        EXPECT_EQ(m_oPipeline.GetPovs().GetCount(), pass.IsDue() ? 4u : 3u) << frame;
        m_oManager.EndFrame();
    }
    EXPECT_EQ(rendered3, (std::vector<u32>{0, 3, 6}));

    // Everything drawn again on request.
    Prepare();
    m_oManager.EndFrame();
    // Eight frames have ended and 8 % 3 = 2, so cascade 3 would next be due one frame later.
    // RefreshAll makes it due at once.
    EXPECT_FALSE(m_oManager.GetPasses()[3]->IsDue());
    m_oManager.RefreshAll();
    EXPECT_TRUE(m_oManager.GetPasses()[3]->IsDue());
}

TEST_F(CascadedShadowFixture, OnlyOneEnabledRequestGetsTheMap)
{
    SetUpCascades(2);
    struct SCase
    {
        u32 m_uRequests;
        bool m_bEnabled;
        bool m_bHasShadow;
        bool m_bAdvances;
    } cases[] = {{0, true, false, false}, {2, true, false, false}, {1, false, false, true}, {1, true, true, true}};
    // With no request or two, the light is left untouched and the counters stand still. A single
    // request advances them even when the manager is disabled, but then the light loses its
    // shadow.
    for (const SCase& c : cases)
    {
        // Also sets the frame counters back to 0, so each case counts from the same start.
        m_oManager.RefreshAll();
        m_oManager.m_bEnabled = c.m_bEnabled;
        m_oManager.m_aCascades[0].m_uUpdatePeriod = 2;
        // The pass keeps its own period, so a change after the setup has to be made in both
        // places.
        m_oManager.GetPasses()[0]->m_uUpdatePeriod = 2;
        // Starts as the opposite of the expected result, so a pass proves that the flag was
        // written, or was left alone.
        m_oLight.m_bHasShadow = !c.m_bHasShadow;
        m_oLight.m_pShadowData = nullptr;
        Prepare(c.m_uRequests);
        if (c.m_uRequests == 1)
        {
            EXPECT_EQ(m_oLight.m_bHasShadow, c.m_bHasShadow) << c.m_uRequests << c.m_bEnabled;
            EXPECT_EQ(m_oLight.m_pShadowData != nullptr, c.m_bHasShadow);
        }
        else
            EXPECT_EQ(m_oLight.m_bHasShadow, !c.m_bHasShadow) << "untouched";
        m_oManager.EndFrame();
        EXPECT_EQ(m_oManager.GetPasses()[0]->m_uFrameCounter, c.m_bAdvances ? 1u : 0u) << c.m_uRequests;
        EXPECT_TRUE(m_oPipeline.GetPovs().IsEmpty());
    }

    // No camera yet: the map is assigned but no cascade is culled with an unfitted culler.
    m_oManager.m_pCamera = nullptr;
    m_oManager.RefreshAll();
    Prepare();
    EXPECT_TRUE(m_oLight.m_bHasShadow);
    EXPECT_TRUE(m_oPipeline.GetPovs().IsEmpty());
    m_oManager.EndFrame();
    m_oManager.m_pCamera = &m_oCamera;

    // No cascade: the request is still taken and points to a map that is never drawn.
    m_oManager.Setup(qSShadowLayerKey{1, 0, TextureFormat_Depth}, &m_oPipeline);
    m_oManager.m_bEnabled = true;
    Prepare();
    EXPECT_TRUE(m_oLight.m_bHasShadow);
    // Setting up again with no cascades also removes the two passes of the earlier setup.
    EXPECT_TRUE(m_oManager.GetPasses().empty());
    EXPECT_TRUE(m_oPipeline.GetPovs().IsEmpty());
    m_oManager.EndFrame();
}

TEST_F(CascadedShadowFixture, BoxesKeepTheirWidthAndSnapToTexelsAsTheCameraTurns)
{
    SetUpCascades(4);
    // A quadrant is half the map, 2048 texels, and covers 2R, so one texel is 2R / 2048 = R /
    // 1024, with k = 1024.
    const f32 k = f32(m_oManager.GetMapSize()) * 0.25f;
    // The last two lie along Z, where the light's side axis cannot be built from Z.
    const qCVec3 directions[] = {qCVec3(0.3f, -1.0f, 0.2f), qCVec3(0.0f, 0.0f, -1.0f), qCVec3(0.0f, 0.0f, 1.0f)};
    for (qCVec3 d : directions)
    {
        d.Normalize();
        f32 width = 0.0f;
        for (u32 step = 0; step < 8; ++step)
        {
            // Eight steps of 0.7 radians reach 4.9, more than three quarters of a full turn.
            const f32 yaw = f32(step) * 0.7f;
            m_oCamera.SetTarget(m_oCamera.m_v3Eye + qCVec3(std::sin(yaw), -0.2f, std::cos(yaw)));
            qCMatrix4 view, projection;
            ASSERT_TRUE(m_oManager.Fit(d, view, projection, 2.0f, 30.0f));
            ASSERT_TRUE(view.IsFinite()) << "a light along Z takes its side from Y";
            // The projection is orthographic and its first element is 1 / R.
            const f32 radius = 1.0f / projection.m_af[0][0];
            if (step == 0)
                width = radius;
            // The box must not change size with the view direction; otherwise the texel size would
            // change and snapping could not keep the shadow edges still.
            EXPECT_NEAR(radius, width, width * 1e-5f) << yaw;
            // The eye's coordinates across the light are whole texels (R / k) apart.
            qCMatrix4 world;
            // The inverse of the view holds the light's side and up axes in rows 0 and 1 and its
            // eye in row 3.
            ASSERT_TRUE(world.Invert(view));
            const qCVec3 eye(world.m_af[3][0], world.m_af[3][1], world.m_af[3][2]);
            const qCVec3 up(world.m_af[1][0], world.m_af[1][1], world.m_af[1][2]);
            const qCVec3 side(world.m_af[0][0], world.m_af[0][1], world.m_af[0][2]);
            for (f32 along : {eye.Dot(up), eye.Dot(side)})
            {
                // The distance along an axis divided by R / k. The tolerance of 0.02 texel leaves
                // room for rounding in the inverse.
                const f32 texels = along * k / radius;
                EXPECT_NEAR(texels, std::round(texels), 0.02f) << yaw;
            }
            // Depth runs from 0.001 before the eye to 2R + 300 behind it.
            EXPECT_FLOAT_EQ(projection.m_af[2][2], 1.0f / (0.001f - (2.0f * radius + 300.0f)));
        }
    }
    qCMatrix4 view, projection;
    m_oManager.m_pCamera = nullptr;
    EXPECT_FALSE(m_oManager.Fit(qCVec3(0, -1, 0), view, projection, 2.0f, 30.0f)) << "no camera, no fit";
}
