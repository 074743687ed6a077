// A point of view's instance batches (gathered while culling, filed after it), its render mask,
// and the pipeline's parameter set being the current one only while the pipeline executes.
#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/RenderPov.h"
#include "render/pipeline/layers/RenderPass.h"
#include "render/RenderCollector.h"
#include "render/RenderModule.h"
#include "render/RenderView.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/BasicOctree.h"
#include "partitioning/NullPartitioner.h"
#include "render/pipeline/culling/RenderCuller.h"
#include "render/scenegraph/3dObject.h"
#include "render/scenegraph/SceneGraphTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Keeps a copy of every draw it is offered.
class CCapturePass : public qCRenderPass
{
public:
    qSRenderDraw* AddDraw(const qSRenderDraw& draw, u32) override
    {
        m_vDraws.push_back(draw);
        if (draw.m_uInstanceCount && draw.m_pInstanceMatrices)
            m_vInstances.assign(draw.m_pInstanceMatrices, draw.m_pInstanceMatrices + draw.m_uInstanceCount);
        return &m_vDraws.back();
    }
    std::vector<qSRenderDraw> m_vDraws;
    std::vector<qCMatrix4> m_vInstances;
};

qSRenderDrawRecord Record(qCMeshBuffer* mesh, qCMaterial* material, const qCMatrix4& world, const qCBox3& box)
{
    qSRenderDrawRecord record;
    record.m_pRenderData = mesh;
    record.m_pMaterial = material;
    record.m_pWorldMatrix = &world;
    record.m_pWorldBox = &box;
    return record;
}

class CMaskedObject : public qI3dObject
{
public:
    void Render(qIRenderCollector&) override {}
};

// Notes the current parameter set while it renders.
class CParamsLayer : public qIRenderLayer
{
public:
    void Render(qCRenderPipeline&, qCRenderView&) override { m_pSeen = qIRenderModule::GetCurrentParamSet(); }
    qCShaderParamSetEx* m_pSeen = nullptr;
};
} // namespace

TEST(PovInstanceBatches, GatherPerMeshAndMaterialThenFileByThreshold)
{
    qCRenderPov pov;
    CCapturePass pass;
    pov.m_vpAllDrawPasses.Append(&pass);
    EXPECT_TRUE(pov.m_bBatching);
    int skin = 0;
    EXPECT_EQ(pov.GetBatchContext(nullptr, &skin), nullptr) << "skinned draws are not batched";
    qIRenderBatchContext* batches = pov.GetBatchContext(nullptr, nullptr);
    ASSERT_NE(batches, nullptr);

    // Stand-ins compared by address only; without a material the draws reach the all-draw passes
    // alone.
    auto* meshA = reinterpret_cast<qCMeshBuffer*>(0x1000);
    auto* meshB = reinterpret_cast<qCMeshBuffer*>(0x2000);
    qCMaterial* material = nullptr;
    qCMatrix4 at[3];
    for (u32 i = 0; i < 3; ++i)
        at[i].SetTranslation(qCVec3(f32(i), 0.0f, 0.0f));
    const qCBox3 boxes[3] = {{0, 0, 0, 1, 1, 1}, {2, -1, 0, 3, 1, 1}, {5, 5, 5, 6, 6, 6}};
    batches->SubmitBatched(Record(meshA, material, at[0], boxes[0]));
    batches->SubmitBatched(Record(meshA, material, at[1], boxes[1]));
    batches->SubmitBatched(Record(meshB, material, at[2], boxes[2]));
    ASSERT_EQ(pov.GetUsedBatches().size(), 2u);
    EXPECT_EQ(pov.GetUsedBatches()[0]->m_vMatrices.size(), 2u);
    // The draw-primitive side sees the same batches, and files a draw into the all-draw pass.
    qIDrawPrimitiveHandler& handler = pov;
    EXPECT_EQ(&handler.GetBatchList(), &pov.GetUsedBatches());
    EXPECT_TRUE(handler.GetObjectList().IsEmpty());
    qSRenderDraw loose;
    EXPECT_EQ(handler.DrawPrimitive(loose), 1u);
    pass.m_vDraws.clear();

    // From the threshold on a batch is one instanced draw over the union of its boxes.
    pov.m_uInstancingThreshold = 2;
    pov.EndFrame();
    ASSERT_EQ(pass.m_vDraws.size(), 2u);
    const qSRenderDraw& instanced = pass.m_vDraws[0];
    EXPECT_EQ(instanced.m_pMeshBuffer, meshA);
    EXPECT_EQ(instanced.m_uInstanceCount, 2u);
    ASSERT_EQ(pass.m_vInstances.size(), 2u);
    EXPECT_EQ(pass.m_vInstances[1], at[1]);
    ASSERT_NE(instanced.m_pBox, nullptr);
    const f32 expectedBox[6] = {0, -1, 0, 3, 1, 1};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(instanced.m_pBox[i], expectedBox[i]) << i;
    // Below it, one draw per instance with its own matrix.
    const qSRenderDraw& single = pass.m_vDraws[1];
    EXPECT_EQ(single.m_uInstanceCount, 0u);
    ASSERT_NE(single.m_pWorldMatrix, nullptr);
    EXPECT_EQ(*single.m_pWorldMatrix, at[2]);

    // The next frame starts with both batches on the free list and reuses them.
    pov.ResetFrame();
    EXPECT_TRUE(pov.GetUsedBatches().empty());
    EXPECT_EQ(pov.GetFreeBatchCount(), 2u);
    batches->SubmitBatched(Record(meshB, material, at[0], boxes[0]));
    EXPECT_EQ(pov.GetFreeBatchCount(), 1u);
    ASSERT_EQ(pov.GetUsedBatches().size(), 1u);
    EXPECT_EQ(pov.GetUsedBatches()[0]->m_vMatrices.size(), 1u) << "a reused batch starts empty";
}

TEST(PipelineExecution, ItsParameterSetIsCurrentOnlyWhileItExecutes)
{
    qCRenderView view;
    qCRenderPipeline outer;
    auto* layer = new CParamsLayer;
    layer->m_bEnabled = true;
    outer.AddLayer(layer);
    outer.Setup(&view);
    outer.SortLayers();
    ASSERT_EQ(qIRenderModule::GetCurrentParamSet(), nullptr);
    outer.Execute();
    EXPECT_EQ(layer->m_pSeen, &outer.GetParamSet());
    EXPECT_EQ(qCRenderPipeline::GetCurrentParamSet(), nullptr) << "no pointer outlives the execution";

    // A pipeline executed while another is current hands the other one back.
    qCShaderParamSetEx other;
    qCRenderPipeline::SetCurrentParamSet(&other);
    outer.Execute();
    EXPECT_EQ(layer->m_pSeen, &outer.GetParamSet());
    EXPECT_EQ(qCRenderPipeline::GetCurrentParamSet(), &other);
    qCRenderPipeline::SetCurrentParamSet(nullptr);
    outer.Clear();
}

// An object is seen only by points of view whose mask holds every bit of its render mask.
TEST(PovRenderMask, ObjectsWithABitThePovLacksAreNotSeen)
{
    EnsureMetaStarted();
    qCSceneGraph graph;
    graph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    graph.InstallPartitioner(1, qCBasicOctree::GetStaticMetaClass());
    CHeldNode node;
    graph.GetRoot().AddChild(&node);
    const u64 masks[] = {0x0, 0x1, 0x2, 0x3};
    std::vector<qI3dObject*> objects;
    for (u64 mask : masks)
    {
        auto* object = new CMaskedObject;
        object->SetLocalBox(qCBox3(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f));
        object->SetRenderMask(mask);
        node.Attach3dObject(object);
        objects.push_back(object);
    }
    graph.Execute(qSTime());

    // The frustum culler as made keeps everything: only the masks decide.
    qCFrustumRenderCuller culler;
    qCRenderPov pov;
    pov.m_pCuller = &culler;
    pov.SetSceneData(&graph.GetPartitionSet());
    struct SCase
    {
        u64 m_uPovMask;
        std::vector<u64> m_vSeen;
    };
    const SCase cases[] = {
        {~u64(0), {0x0, 0x1, 0x2, 0x3}},
        {0x1, {0x0, 0x1}},
        {~u64(0x2), {0x0, 0x1}},
        {0x0, {0x0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_uPovMask);
        pov.m_uMask = c.m_uPovMask;
        pov.ResetFrame();
        pov.CullPartition(0);
        std::vector<u64> seen;
        for (qI3dObject* object : static_cast<const qIDrawPrimitiveHandler&>(pov).GetObjectList())
            seen.push_back(object->GetRenderMask());
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, c.m_vSeen);
    }
    pov.ResetFrame();
    pov.SetSceneData(nullptr);
    node.Delete3dObjects();
    graph.GetRoot().RemoveChild(&node);
}
