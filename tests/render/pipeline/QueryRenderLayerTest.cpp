// The query layer without a GPU: its slots by frame parity, the expected sample counts, the
// visibility mapping and the ownership of its records.
#include "render/pipeline/layers/QueryRenderLayer.h"

#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/MeshBuffer.h"
#include "render/Camera.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "render/pipeline/RenderPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class QueryRenderLayerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

TEST_F(QueryRenderLayerTest, IsANamedDisabledLayerThatOwnsItsRecords)
{
    const qIMetaClass* meta = FindMetaClassById(0x0931D537u);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetBaseClass(), qIRenderLayer::GetStaticMetaClass());
    qCQueryRenderLayer layer;
    EXPECT_EQ(layer.GetName(), "Query layer"_qs);
    EXPECT_FALSE(layer.m_bEnabled);
    EXPECT_TRUE(layer.m_bActive);
    ASSERT_TRUE(layer.GetSphereMesh());
    // The built-in unit icosahedron: 12 vertices, 20 triangles, the first vertex (-a, b, 0).
    const qSTriangleMesh* sphere = layer.GetSphereMesh()->m_oMeshSet.GetFirstMesh();
    ASSERT_EQ(sphere->m_vVertices.GetCount(), 12u);
    EXPECT_EQ(sphere->m_vTriangles.GetCount(), 20u);
    EXPECT_NEAR(sphere->m_vVertices[0].m_v3Position.m_fX, -0.525731f, 1e-6f);
    EXPECT_NEAR(sphere->m_vVertices[0].m_v3Position.m_fY, 0.850651f, 1e-6f);
    EXPECT_EQ(sphere->m_vVertices[0].m_v3Position.m_fZ, 0.0f);

    // Records left behind are freed with the layer (the leak checker watches); a removed one is
    // the caller's again.
    auto* kept = new qSOcclusionQuery;
    auto* removed = new qSOcclusionQuery;
    layer.AddQuery(kept);
    layer.AddQuery(removed);
    EXPECT_TRUE(layer.RemoveQuery(removed));
    EXPECT_FALSE(layer.RemoveQuery(removed));
    EXPECT_EQ(layer.GetQueries().GetCount(), 1u);
    delete removed;

    // Without a camera nothing is issued.
    qCRenderPipeline pipeline;
    qCRenderView view;
    kept->m_bEnabled = true;
    kept->m_fRadius = 1.0f;
    layer.Render(pipeline, view);
    EXPECT_EQ(layer.GetIssuedCount(), 0u);
    EXPECT_EQ(kept->m_aSlots[0].m_uExpected, 0u);
}

TEST_F(QueryRenderLayerTest, WriterAndReaderUseOppositeSlotsUnlessTheSettingIsOff)
{
    // (frame, setting on, written slot, read slot)
    const struct
    {
        u32 m_uFrame;
        bool m_bLastFrame;
        u32 m_uWrite;
        u32 m_uRead;
    } cases[] = {{0, true, 0, 1}, {1, true, 1, 0}, {2, true, 0, 1}, {0, false, 0, 0}, {1, false, 0, 0},
                 {0xFFFFFFFFu, true, 1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_uFrame);
        EXPECT_EQ(qCQueryRenderLayer::GetWriteSlot(c.m_uFrame, c.m_bLastFrame), c.m_uWrite);
        EXPECT_EQ(qCQueryRenderLayer::GetReadSlot(c.m_uFrame, c.m_bLastFrame), c.m_uRead);
    }
    // What frame n writes, frame n + 1 reads.
    for (u32 frame = 0; frame < 4; ++frame)
        EXPECT_EQ(qCQueryRenderLayer::GetWriteSlot(frame, true), qCQueryRenderLayer::GetReadSlot(frame + 1, true));
}

TEST_F(QueryRenderLayerTest, ExpectedSamplesFollowTheProjectedSize)
{
    // Identity view-projection: device coordinates are world coordinates.
    const qCMatrix4& identity = qCMatrix4::Identity;
    const qCVec3 right(1.0f, 0.0f, 0.0f);
    // A sphere 10 pixels across a 1920-pixel output: trunc(100 x pi x 0.35).
    EXPECT_EQ(qCQueryRenderLayer::ComputeExpectedSamples(identity, qCVec3(0, 0, 0), 10.0f / 1920.0f, right, 1920, 0),
              109u);
    // Too small to cover a sample: at least 1.
    EXPECT_EQ(qCQueryRenderLayer::ComputeExpectedSamples(identity, qCVec3(0, 0, 0), 1e-6f, right, 1920, 0), 1u);
    // A centre projecting with w = 0 keeps the previous count.
    qCMatrix4 flat = qCMatrix4::Identity;
    flat.m_af[3][3] = 0.0f;
    EXPECT_EQ(qCQueryRenderLayer::ComputeExpectedSamples(flat, qCVec3(0, 0, 0), 1.0f, right, 1920, 77), 77u);
    // Through a camera: a sphere twice as far covers about a quarter of the samples.
    qCCamera camera;
    camera.SetEye(qCVec3(0, 0, 0));
    camera.SetTarget(qCVec3(0, 0, 1));
    qCMatrix4 viewProj;
    camera.GetViewProjMatrix(qCUInt2(320, 180), viewProj);
    const u32 near = qCQueryRenderLayer::ComputeExpectedSamples(viewProj, qCVec3(0, 0, 10), 1.0f,
                                                                camera.GetRightAxis(), 320, 0);
    const u32 far = qCQueryRenderLayer::ComputeExpectedSamples(viewProj, qCVec3(0, 0, 20), 1.0f,
                                                               camera.GetRightAxis(), 320, 0);
    EXPECT_GT(near, 100u);
    EXPECT_NEAR(f32(far) / f32(near), 0.25f, 0.02f);
    // A huge sphere saturates instead of wrapping.
    EXPECT_GT(qCQueryRenderLayer::ComputeExpectedSamples(identity, qCVec3(0, 0, 0), 1e6f, right, 1920, 0), 1u << 30);
}

TEST_F(QueryRenderLayerTest, VisibilityRisesBetweenAQuarterAndMoreThanHalf)
{
    const struct
    {
        f32 m_fRatio;
        f32 m_fVisibility;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.0f}, {0.4f, 0.5f}, {0.55f, 1.0f}, {3.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(qCQueryRenderLayer::VisibilityFromRatio(c.m_fRatio), c.m_fVisibility, 1e-5f) << c.m_fRatio;
}

// The queries are drawn between the beginning and the end of the layer on the render module.
TEST_F(QueryRenderLayerTest, TheQueriesRunInsideTheLayer)
{
    qCRecordingRenderModuleScope module;
    qCQueryRenderLayer layer;
    qCCamera camera;
    layer.m_pCamera = &camera;
    qSOcclusionQuery query;
    query.m_bEnabled = true;
    query.m_fRadius = 1.0f;
    layer.AddQuery(&query);
    qCRenderPipeline pipeline;
    qCRenderView view;
    view.m_oViewport.m_uWidth = 64;
    view.m_oViewport.m_uHeight = 64;
    module->m_vCalls.clear();
    layer.Render(pipeline, view);
    EXPECT_EQ(std::count(module->m_vCalls.begin(), module->m_vCalls.end(), "EndLayer"), 1);
    EXPECT_TRUE(layer.RemoveQuery(&query));
}
