// The query layer on the GL module at 320 x 180: a sphere behind the depth already in the target
// counts no samples, one in front of it counts some, read a frame later without waiting.
#include "render/Camera.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/layers/QueryRenderLayer.h"

#include <epoxy/gl.h>

#include <memory>

namespace
{
// The view's target, the layer's target and the camera matrix in DeviceX all use this size, so the
// left 160 columns cleared in FillDepth are the columns where DeviceX is negative.
constexpr u32 kQueryWidth = 320;
constexpr u32 kQueryHeight = 180;

class GlQueryLayer : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        // A skip or failed assertion in the base SetUp only returns from that function, so
        // readiness is asked again before the module is used.
        if (!IsReady())
            return;
        m_oView.Init(CreateDynamicRenderTarget());
        m_oView.m_pTarget->m_uWidth = kQueryWidth;
        m_oView.m_pTarget->m_uHeight = kQueryHeight;
        m_pPipeline = std::make_unique<qCRenderPipeline>();
        m_pLayer = new qCQueryRenderLayer;
        m_pLayer->m_bEnabled = true;
        m_pLayer->m_oTarget = CreateDynamicRenderTarget();
        qCRenderTarget& target = *m_pLayer->m_oTarget;
        target.m_uWidth = kQueryWidth;
        target.m_uHeight = kQueryHeight;
        ASSERT_TRUE(target.CreateColorTexture(TextureFormat_RGBA8, 0));
        ASSERT_TRUE(target.CreateDepthTexture(TextureFormat_Depth16));
        ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(target));
        m_pPipeline->AddLayer(m_pLayer);
        m_pPipeline->Setup(&m_oView);
        m_pPipeline->SortLayers();

        // The camera looks down negative z. At distance 10 the 60 degree angle reaches 10 *
        // tan(30) = 5.77 to each side of its axis, so spheres of radius 1 at x = -4 and 4 fit in
        // the picture.
        m_oCamera.SetEye(qCVec3(0.0f, 0.0f, 0.0f));
        m_oCamera.SetTarget(qCVec3(0.0f, 0.0f, -1.0f));
        m_oCamera.m_fFov = 60.0f;
        m_oCamera.m_fNear = 0.5f;
        m_oCamera.m_fFar = 100.0f;
        m_pLayer->m_pCamera = &m_oCamera;
    }
    // Takes the GPU objects down while the module still exists. The early return covers a SetUp
    // that stopped before the pipeline was made.
    void ReleaseHeld() override
    {
        if (!m_pPipeline || !m_pModule)
            return;
        if (m_pLayer && m_pLayer->m_oTarget)
        {
            qCRenderTarget& target = *m_pLayer->m_oTarget;
            // The target is unbound first, so its framebuffer is not the current one when it is
            // deleted.
            m_pModule->SetRenderTarget(nullptr);
            m_pModule->DestroyRenderTargetGpuObject(target);
            // The textures are freed one by one besides the framebuffer. Either may be null when
            // SetUp stopped between the two creations.
            for (qCTexturePtr* texture : {&target.m_aColorTextures[0], &target.m_pDepthTexture})
                if (*texture)
                    m_pModule->DestroyTextureGpuObject(**texture);
        }
        m_pPipeline->Clear();
        m_pPipeline.reset();
        m_oView.Release();
    }
    // The left half of the target holds the nearest depth (everything there is hidden), the
    // right half the farthest.
    void FillDepth()
    {
        m_pModule->SetRenderTarget(m_pLayer->m_oTarget.Get());
        // glClear obeys both the depth mask and the scissor, so writes are switched on and each
        // clear sets its own rectangle: first all 320 columns to 1, then columns 0 to 159 to 0.
        glDepthMask(GL_TRUE);
        glEnable(GL_SCISSOR_TEST);
        glClearDepth(1.0);
        glScissor(0, 0, GLsizei(kQueryWidth), GLsizei(kQueryHeight));
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(0.0);
        glScissor(0, 0, GLsizei(kQueryWidth / 2), GLsizei(kQueryHeight));
        glClear(GL_DEPTH_BUFFER_BIT);
        // Puts back GL's default clear depth, so that a later depth clear fills with the farthest
        // value again.
        glClearDepth(1.0);
        glDisable(GL_SCISSOR_TEST);
    }
    // The layer works on this very record, so a test can read the slots through the returned
    // pointer after Execute.
    qSOcclusionQuery* AddSphere(f32 x)
    {
        auto* query = new qSOcclusionQuery;
        query->m_v3Position = qCVec3(x, 0.0f, -10.0f);
        query->m_fRadius = 1.0f;
        query->m_bEnabled = true;
        m_pLayer->AddQuery(query);
        return query;
    }
    // Screen x of a point in device coordinates.
    f32 DeviceX(const qCVec3& p) const
    {
        qCMatrix4 viewProj;
        m_oCamera.GetViewProjMatrix(qCUInt2(kQueryWidth, kQueryHeight), viewProj);
        const qCVec3 q = viewProj.TransformPoint(p);
        // With row vectors, w is the point's product with the fourth matrix column.
        // TransformPoint's x is still undivided here, and dividing by w brings it to the range -1
        // to 1 across the screen.
        const f32 w = p.m_fX * viewProj.m_af[0][3] + p.m_fY * viewProj.m_af[1][3] + p.m_fZ * viewProj.m_af[2][3] +
                      viewProj.m_af[3][3];
        return q.m_fX / w;
    }

    qCRenderView m_oView;
    // The layer keeps this camera's address. Members are destroyed in reverse order, so the
    // camera, declared before the pipeline, outlives it.
    qCCamera m_oCamera;
    std::unique_ptr<qCRenderPipeline> m_pPipeline;
    qCQueryRenderLayer* m_pLayer = nullptr;
};
} // namespace

TEST_F(GlQueryLayer, AHiddenSphereCountsNoSamplesAndAVisibleOneSome)
{
    ASSERT_TRUE(IsReady());
    qSOcclusionQuery* a = AddSphere(-4.0f);
    qSOcclusionQuery* b = AddSphere(4.0f);
    qSOcclusionQuery* disabled = AddSphere(0.0f);
    disabled->m_bEnabled = false;
    // Exactly one sphere must lie left of the middle. Comparing the two signs leaves open which
    // one, so the test does not depend on the direction of the camera's right axis.
    ASSERT_NE(DeviceX(a->m_v3Position) < 0.0f, DeviceX(b->m_v3Position) < 0.0f);
    qSOcclusionQuery* hidden = DeviceX(a->m_v3Position) < 0.0f ? a : b;
    qSOcclusionQuery* visible = hidden == a ? b : a;

    FillDepth();
    m_pPipeline->Execute();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_EQ(m_pLayer->GetIssuedCount(), 2u) << "the disabled record is skipped";
    const bool lastFrame = GetFrameSettings().m_bLastFrameLensFlareQuery;
    // After Execute the counter still names the frame just drawn, so it gives the slot that frame
    // wrote, and the counter plus 1 gives the slot the next frame reads.
    const u32 written = qCQueryRenderLayer::GetWriteSlot(m_pPipeline->GetFrameCounter(), lastFrame);
    EXPECT_EQ(disabled->m_aSlots[written].m_oQuery.m_uState, u32(qSGpuQuery::kIdle));

    // The next frame reads what this one wrote; the reader never waits, so it polls here.
    const u32 read = qCQueryRenderLayer::GetReadSlot(m_pPipeline->GetFrameCounter() + 1, lastFrame);
    ASSERT_EQ(read, written);
    // Waits until the GPU has finished the queries, so the polls below should find a result soon.
    // The cap of 1000 attempts makes a missing result fail the test instead of hanging it.
    glFinish();
    for (qSOcclusionQuery* query : {hidden, visible})
    {
        qSOcclusionQuerySlot& slot = query->m_aSlots[read];
        EXPECT_GT(slot.m_uExpected, 1u);
        bool done = false;
        for (int attempt = 0; attempt < 1000 && !done; ++attempt)
            done = qCQueryRenderLayer::ReadResult(*m_pModule, slot);
        ASSERT_TRUE(done);
        EXPECT_EQ(slot.m_oQuery.m_uState, u32(qSGpuQuery::kResultReady));
        // A second read answers false although the state stays kResultReady, so a caller cannot
        // take one result for two.
        EXPECT_FALSE(qCQueryRenderLayer::ReadResult(*m_pModule, slot)) << "read once";
    }
    EXPECT_EQ(hidden->m_aSlots[read].m_uPassed, 0u);
    EXPECT_EQ(hidden->m_aSlots[read].m_fRatio, 0.0f);
    EXPECT_GT(visible->m_aSlots[read].m_uPassed, 0u);
    // The estimate and the rasterised sphere agree roughly.
    EXPECT_GT(visible->m_aSlots[read].m_fRatio, 0.5f);
    EXPECT_LT(visible->m_aSlots[read].m_fRatio, 2.0f);
}

TEST_F(GlQueryLayer, AnUnreadQueryIsReleasedWhenItsSlotComesBack)
{
    ASSERT_TRUE(IsReady());
    qSOcclusionQuery* query = AddSphere(4.0f);
    FillDepth();
    // Nobody reads: each slot comes back with its query still ended, which is released first.
    for (u32 frame = 0; frame < 4; ++frame)
        m_pPipeline->Execute();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (const qSOcclusionQuerySlot& slot : query->m_aSlots)
        EXPECT_EQ(slot.m_oQuery.m_uState, u32(qSGpuQuery::kEnded));
    // Four frames without a release would leave four queries listed. At most two may remain, since
    // a slot's earlier query goes before the slot is used again.
    EXPECT_LE(m_pModule->GetPendingOcclusionQueries().GetCount(), 2u) << "no query object piles up";
}
