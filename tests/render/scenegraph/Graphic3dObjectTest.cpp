/*
 * Checks how a graphic object turns the meshes of its geometry into draws, both as a list filled
 * by CollectDraws and as records handed to a collector by Render. The first test works on a lone
 * object. The others attach an object to a node under a graph's root, run Execute so that the
 * object is filed and its matrices are current, and then read what a recording collector received.
 * Overrides are raw pointers to locals, while the graph fixture deletes attached objects only
 * after the test body has returned.
 */
#include "render/scenegraph/Graphic3dObject.h"

#include "meta/MetaTestSupport.h"
#include "render/GeometryTestSupport.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/RenderTestSupport.h"
#include "partitioning/BasicOctree.h"
#include "partitioning/NullPartitioner.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The locals of a test body are destroyed before TearDown runs, so the geometry, mesh and material
// handles held there are already released when the purge looks for unused resources.
class Graphic3dObjectTest : public ::testing::Test
{
protected:
    // GraphicRender inherits this, so it runs once for each of the two suites and has to bear
    // being called again.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void TearDown() override { PurgeUnusedResources(); }
};

TEST_F(Graphic3dObjectTest, EachPartTakesItsSlotMaterialAndFlags)
{
    // Part 0 and parts 2 to 128 share a mesh with its own material; part 1 has none.
    qCMeshPtr shared = MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "shared");
    // Flag B needs this pass mode on the drawn material and the node flags given to CollectDraws.
    // The test later passes 0 for the flags and the same parts lose flag B.
    shared->m_pMaterial->m_uPassModeB = 1;
    qCMeshPtr bare = MakeBoxMesh(qCVec3(-2, 0, 0), qCVec3(0, 1, 1), "bare");
    // MakeBoxMesh supplies a material, so it has to be taken away to get a part that depends on
    // the fallback.
    bare->m_pMaterial = qCMaterialPtr();
    qCGeometryPtr geometry = MakeDynamicGeometry();
    geometry->AddMesh(shared);
    geometry->AddMesh(bare);
    // Adds parts 2 to 128, which makes 129 parts for 128 override slots. Part 128 is therefore the
    // first one without a slot.
    for (u32 i = 2; i <= qCGraphic3dObject::kOverrideSlots; ++i)
        geometry->AddMesh(shared);

    qCGraphic3dObject object;
    EXPECT_FALSE(object.GetLocalBox().IsValid());
    object.SetGeometry(geometry);
    // The local box is the union of the mesh boxes: x runs from -2 of the bare mesh to 1 of the
    // shared one.
    EXPECT_EQ(object.GetLocalBox().m_v3Min, qCVec3(-2, 0, 0));
    EXPECT_EQ(object.GetLocalBox().m_v3Max, qCVec3(1, 1, 1));

    qCMaterialOverride tagged;
    tagged.m_pMaterial = CreateDynamicMaterial();
    tagged.m_uDrawTag = 0x1122334455ull;
    // Has parameters but no material, so part 2 keeps the material of its mesh. The parameters
    // alone take the part out of instancing.
    qCMaterialOverride withParam;
    withParam.m_oPxParams.AddFloatParam(qCHashId("u_alpha"_qs))->SetValue(0.5f);
    object.m_apOverrides[0] = &tagged;
    object.m_apOverrides[2] = &withParam;
    object.m_fMaxDrawDistance = 40.0f;
    qCMaterialPtr fallback = CreateDynamicMaterial();

    qCTVector<qSGraphicDraw> draws;
    // The fallback covers part 1, so all 129 parts give a draw and a part number is also its index
    // in the list. The table below depends on that, hence the ASSERT.
    ASSERT_EQ(object.CollectDraws(draws, 0x10, fallback.Get(), true), qCGraphic3dObject::kOverrideSlots + 1);
    struct Case
    {
        u32 part;
        qCMaterial* material;
        const qCMaterialOverride* override;
        u64 tag;
        bool flagB;
        bool instanced;
    };
    // The material comes from the override first, then from the mesh, then from the fallback. The
    // flags follow the material that is finally drawn: part 0 uses the shared mesh with pass mode
    // B set, yet has no flag B because the material of its override replaces that of the mesh.
    const Case cases[] = {
        {0, tagged.m_pMaterial.Get(), &tagged, 0x1122334455ull, false, true},
        {1, fallback.Get(), nullptr, 0, false, true},
        {2, shared->m_pMaterial.Get(), &withParam, 0, true, false},
        {3, shared->m_pMaterial.Get(), nullptr, 0, true, true},
        // Past the slots: no override.
        {128, shared->m_pMaterial.Get(), nullptr, 0, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.part);
        const qSGraphicDraw& d = draws[c.part];
        EXPECT_EQ(d.m_pMeshBuffer, geometry->m_vMeshes[c.part]->m_pMeshBuffer.Get());
        EXPECT_EQ(d.m_pMaterial, c.material);
        EXPECT_EQ(d.m_pOverride, c.override);
        EXPECT_EQ(d.m_uDrawTag, c.tag);
        EXPECT_EQ(d.m_oFlags.m_bB, c.flagB);
        EXPECT_EQ(d.m_bInstanced, c.instanced);
        EXPECT_EQ(d.m_fMaxDrawDistance, 40.0f);
    }

    // Node flags off: no flag B. No fallback: the part without a material is left out.
    draws.Clear();
    // One draw less than before. The list closes up over the missing part, so index 1 now holds
    // part 2 and index 2 holds part 3.
    ASSERT_EQ(object.CollectDraws(draws, 0, nullptr, false), qCGraphic3dObject::kOverrideSlots);
    EXPECT_FALSE(draws[2].m_oFlags.m_bB);
    EXPECT_EQ(draws[1].m_pMaterial, shared->m_pMaterial.Get());
    EXPECT_FALSE(draws[1].m_bInstanced);

    // Hidden, or without a geometry (empty box): nothing.
    draws.Clear();
    object.m_bVisible = false;
    // A fallback material does not bring a hidden object back: visibility is decided for the
    // object as a whole.
    EXPECT_EQ(object.CollectDraws(draws, 0, fallback.Get(), true), 0u);
    object.m_bVisible = true;
    object.ClearGeometry();
    EXPECT_FALSE(object.GetLocalBox().IsValid());
    EXPECT_EQ(object.CollectDraws(draws, 0, fallback.Get(), true), 0u);
    // The list is not cleared between the two calls above, so this covers both of them.
    EXPECT_EQ(draws.GetCount(), 0u);
    // The overrides were declared after the object and are destroyed before it. Emptying the slots
    // keeps the object's destructor from meeting pointers to dead locals.
    for (qCMaterialOverride*& slot : object.m_apOverrides)
        slot = nullptr;
}

// Records every draw in order, with the path it took.
class CRecordingCollector : public qIRenderCollector, public qIRenderBatchContext
{
public:
    struct SDraw
    {
        qSRenderDrawRecord m_oRecord;
        bool m_bBatched = false;
        // Filled from the argument of Submit. It stays false for batched draws, whose flag B has
        // to be read from the record instead.
        bool m_bFlagB = false;
        const qCMaterialOverride* m_pOverride = nullptr;
    };
    // Returns the collector itself as the batch context, so direct and batched draws land in one
    // list and their relative order can be checked.
    qIRenderBatchContext* GetBatchContext(const qI3dGraphNode* node, const void* skinning) override
    {
        // Only the node and skinning of the latest call are kept.
        m_pNode = node;
        m_pSkinning = skinning;
        return this;
    }
    bool Submit(const qSRenderDrawRecord& record, bool flagB, const qCMaterialOverride* override) override
    {
        m_vDraws.push_back({record, false, flagB, override});
        return true;
    }
    // The batched path hands over nothing but the record, so flag B and the override get fixed
    // values here.
    void SubmitBatched(const qSRenderDrawRecord& record) override { m_vDraws.push_back({record, true, false, nullptr}); }

    std::vector<SDraw> m_vDraws;
    const qI3dGraphNode* m_pNode = nullptr;
    const void* m_pSkinning = nullptr;
};

// Gives each test a graph with partitions and one node hanging at the root. Tests create their
// object with new, attach it to the node and leave its deletion to TearDown.
class GraphicRender : public Graphic3dObjectTest
{
protected:
    void SetUp() override
    {
        // The partitions come before the node, because a graph that already has nodes refuses to
        // change them.
        m_oGraph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        m_oGraph.InstallPartitioner(1, qCBasicOctree::GetStaticMetaClass());
        // The node is a member of the fixture and not a heap object, so the graph must not delete
        // it.
        m_oNode.SetHeldByOwner(true);
        m_oGraph.GetRoot().AddChild(&m_oNode);
    }
    void TearDown() override
    {
        // The order matters: the objects go first and release their geometry, then the node leaves
        // the graph, and only then does the base class purge what is unused.
        m_oNode.Delete3dObjects();
        m_oGraph.GetRoot().RemoveChild(&m_oNode);
        Graphic3dObjectTest::TearDown();
    }
    // For 130 parts, parts 0 to 3 get a mesh each and parts 4 to 129 repeat the mesh of part 3.
    // Tests that alter the material of a single part must therefore stay within the first four.
    qCGeometryPtr MakeGeometry(u32 parts)
    {
        qCGeometryPtr geometry = MakeDynamicGeometry();
        // Parts of their own up to four (their materials differ), the same one after that.
        qCMeshPtr shared;
        for (u32 i = 0; i < parts; ++i)
        {
            if (i < 4)
                shared = MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "part");
            geometry->AddMesh(shared);
        }
        return geometry;
    }

    qCSceneGraph m_oGraph;
    qCBasic3dGraphNode m_oNode;
};

TEST_F(GraphicRender, SubMeshesAndExtraSetsDrawInOrder)
{
    // Two parts more than there are override slots, so that the end of the slots is crossed in
    // each set.
    qCGeometryPtr geometry = MakeGeometry(130);
    auto* object = new qCGraphic3dObject;
    object->SetGeometry(geometry);
    m_oNode.Attach3dObject(object);
    // Attaching alone is not enough for the checks below: the pass computes the matrices and files
    // the object in a partition.
    m_oGraph.Execute(qSTime());
    EXPECT_TRUE(object->IsInserted());

    qCMaterialOverride own, first, second;
    own.m_uDrawTag = 1;
    first.m_uDrawTag = 2;
    second.m_uDrawTag = 3;
    object->m_vExtraOverrideSets.SetCountGrow(2);
    // Each new element is constructed in place, so its slots have defined values before the loop
    // below fills them.
    for (u32 s = 0; s < 2; ++s)
        new (&object->m_vExtraOverrideSets[s]) qCGraphic3dObject::qSOverrideSet();
    // The tags tell the sets apart: 1 for the object's own slots, 2 and 3 for the extra sets in
    // their order.
    for (u32 i = 0; i < qCGraphic3dObject::kOverrideSlots; ++i)
    {
        object->m_apOverrides[i] = &own;
        object->m_vExtraOverrideSets[0].m_apOverrides[i] = &first;
        object->m_vExtraOverrideSets[1].m_apOverrides[i] = &second;
    }
    object->m_fMaxDrawDistance = 12.0f;

    CRecordingCollector collector;
    object->Render(collector);
    EXPECT_EQ(collector.m_pNode, &m_oNode);
    // Each part is drawn once per set, 390 draws in all, and that includes the parts that no
    // override reaches.
    ASSERT_EQ(collector.m_vDraws.size(), 130u * 3u);
    for (u32 i = 0; i < 130; ++i)
        for (u32 s = 0; s < 3; ++s)
        {
            SCOPED_TRACE(testing::Message() << "part " << i << " set " << s);
            // Parts are the outer order and sets the inner one: part 5 with set 2 is record 17.
            const qSRenderDrawRecord& r = collector.m_vDraws[i * 3 + s].m_oRecord;
            EXPECT_EQ(r.m_pRenderData, geometry->m_vMeshes[i]->m_pMeshBuffer.Get());
            // Sub-meshes 128 and 129 have no override in any set.
            EXPECT_EQ(r.m_uOverrideWord, i < 128 ? u64(s + 1) : 0u);
            EXPECT_EQ(r.m_pOverride == nullptr, i >= 128);
            // The record holds the addresses of the node's matrix and the object's box and not
            // copies, so both have to outlive it.
            EXPECT_EQ(r.m_pWorldMatrix, &m_oNode.GetWorldMatrix());
            EXPECT_EQ(r.m_pWorldBox, &object->GetWorldBox());
            EXPECT_EQ(r.m_fMaxDrawDistance, 12.0f);
            EXPECT_EQ(r.m_uInstanceCount, 0u);
        }
    for (qCMaterialOverride*& slot : object->m_apOverrides)
        slot = nullptr;

    // Clearing the geometry of a filed object takes it out and stops its draws.
    object->ClearGeometry();
    EXPECT_FALSE(object->IsInserted());
    collector.m_vDraws.clear();
    object->Render(collector);
    EXPECT_TRUE(collector.m_vDraws.empty());
}

TEST_F(GraphicRender, BatchingRulesAndFlags)
{
    qCGeometryPtr geometry = MakeGeometry(4);
    // The four parts cover one rule each: part 0 is plain with both pass modes set, part 1 has no
    // material, part 2 has a material that forbids instancing, and part 3 gets an override with
    // parameters below.
    geometry->m_vMeshes[1]->m_pMaterial = qCMaterialPtr();
    geometry->m_vMeshes[2]->m_pMaterial->m_bInstancing = false;
    geometry->m_vMeshes[0]->m_pMaterial->m_uPassModeB = 1;
    geometry->m_vMeshes[0]->m_pMaterial->m_uPassModeC = 1;
    auto* object = new qCGraphic3dObject;
    object->SetGeometry(geometry);
    m_oNode.Attach3dObject(object);
    m_oNode.SetRenderFlag(qI3dGraphNode::Flag_SelfIllumination, true);
    m_oGraph.Execute(qSTime());
    qCMaterialOverride withParam;
    withParam.m_oPxParams.AddFloatParam(qCHashId("u_alpha"_qs))->SetValue(0.5f);
    object->m_apOverrides[3] = &withParam;
    qCMaterialPtr fallback = CreateDynamicMaterial();

    CRecordingCollector collector;
    // Render takes no fallback argument; the material for part 1 comes from the collector.
    collector.m_pDefaultMaterial = fallback.Get();
    object->Render(collector);
    ASSERT_EQ(collector.m_vDraws.size(), 4u);
    // Plain material batched; no material: the default one; no batching material, override
    // parameters: direct.
    EXPECT_TRUE(collector.m_vDraws[0].m_bBatched);
    EXPECT_TRUE(collector.m_vDraws[0].m_oRecord.m_bFlagA);
    EXPECT_TRUE(collector.m_vDraws[0].m_oRecord.m_bFlagB);
    EXPECT_TRUE(collector.m_vDraws[0].m_oRecord.m_bSelfIllumination);
    EXPECT_EQ(collector.m_vDraws[1].m_oRecord.m_pMaterial, fallback.Get());
    EXPECT_FALSE(collector.m_vDraws[1].m_oRecord.m_bFlagA);
    EXPECT_FALSE(collector.m_vDraws[2].m_bBatched);
    EXPECT_FALSE(collector.m_vDraws[3].m_bBatched);
    // The override reaches the collector as an argument of Submit, which is why this part has to
    // go the direct way.
    EXPECT_EQ(collector.m_vDraws[3].m_pOverride, &withParam);

    // Batching off, or skinning given: every draw direct, skinning matrices 48 bytes apart.
    collector.m_vDraws.clear();
    collector.m_bBatching = false;
    object->Render(collector);
    for (const auto& d : collector.m_vDraws)
        EXPECT_FALSE(d.m_bBatched);
    collector.m_vDraws.clear();
    collector.m_bBatching = true;
    // One block of 48 bytes for each of the four parts; the block of part 3 starts at byte 144.
    alignas(16) static u8 matrices[4 * 48];
    // Only the addresses of these two matter: the test checks that they arrive unchanged.
    int skin = 0, context = 0;
    // Batching is on again here, so the skinning arguments alone must force the direct path.
    object->Render(collector, &skin, matrices, &context);
    ASSERT_EQ(collector.m_vDraws.size(), 4u);
    EXPECT_EQ(collector.m_pSkinning, &skin);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(collector.m_vDraws[i].m_bBatched);
        EXPECT_EQ(collector.m_vDraws[i].m_oRecord.m_pSkinningMatrices, matrices + 48 * i);
        EXPECT_EQ(collector.m_vDraws[i].m_oRecord.m_pSkinningContext, &context);
    }
    // The object lives until TearDown, longer than the local override this slot points to.
    object->m_apOverrides[3] = nullptr;
}

TEST_F(GraphicRender, InstanceObjectsDrawEachMeshPartOnceWithTheirArrays)
{
    qCGeometryPtr geometry = MakeGeometry(2);
    auto* object = new qCGraphicInstance3dObject;
    object->SetGeometry(geometry);
    object->m_fInstanceMaxDrawDistance = 30.0f;
    m_oNode.Attach3dObject(object);
    m_oGraph.Execute(qSTime());

    CRecordingCollector collector;
    object->Render(collector);
    // A geometry without instances draws nothing.
    EXPECT_TRUE(collector.m_vDraws.empty());

    // Without points each instance stands at the instance matrix. One draw per mesh part, never
    // batched, at the node's matrix and the object's box, with the three arrays and the count.
    object->SetInstances(3, nullptr);
    object->Render(collector);
    ASSERT_EQ(collector.m_vDraws.size(), 2u);
    for (u32 i = 0; i < 2; ++i)
    {
        const auto& d = collector.m_vDraws[i];
        EXPECT_FALSE(d.m_bBatched);
        EXPECT_EQ(d.m_oRecord.m_pRenderData, geometry->m_vMeshes[i]->m_pMeshBuffer.Get());
        EXPECT_EQ(d.m_oRecord.m_pWorldMatrix, &m_oNode.GetWorldMatrix());
        EXPECT_EQ(d.m_oRecord.m_pWorldBox, &object->GetWorldBox());
        EXPECT_EQ(d.m_oRecord.m_fMaxDrawDistance, 30.0f);
        EXPECT_EQ(d.m_oRecord.m_uInstanceCount, 3u);
        // The record points into the object's own arrays, so it describes the instances only as
        // long as SetInstances is not called again.
        EXPECT_EQ(d.m_oRecord.m_pInstanceMatrices, object->GetInstanceMatrices().GetData());
        EXPECT_EQ(d.m_oRecord.m_pInstanceColors, object->GetInstanceColors().GetData());
        EXPECT_EQ(d.m_oRecord.m_pInstanceData, object->GetInstanceData().GetData());
    }
    EXPECT_EQ(object->GetInstanceColors().GetCount(), 3u);
    // Without points there is no colour to take, and the instances come out with full alpha.
    EXPECT_EQ(object->GetInstanceColors()[2].m_fA, 1.0f);
    EXPECT_EQ(object->GetInstanceData().GetCount(), 3u);

    // Points place them: scale 2 and offset (0, 1, 0) first, then the point; a normal along x
    // turns the instance's y axis onto x; the colour is the point's.
    qSPlacerPoint points[2] = {};
    points[0].m_v3Position = qCVec3(10.0f, 0.0f, 0.0f);
    points[0].m_v3Normal = qCVec3(0.0f, 1.0f, 0.0f);
    points[0].m_cColor = qCColor(0.5f, 1.0f, 1.0f, 1.0f);
    points[1].m_v3Position = qCVec3(0.0f, 0.0f, -4.0f);
    // Deliberately not of unit length: the turned axis must still have length 2, from the scale
    // alone, and not 6.
    points[1].m_v3Normal = qCVec3(3.0f, 0.0f, 0.0f);
    qCMatrix4 shape;
    shape.ScaleColumns(qCVec3(2.0f, 2.0f, 2.0f));
    // The offset is set after scaling and stays at 1; it is not doubled.
    shape.SetTranslation(qCVec3(0.0f, 1.0f, 0.0f));
    object->SetInstanceMatrix(shape);
    object->SetInstances(2, points);
    const qCTVector<qCMatrix4>& placed = object->GetInstanceMatrices();
    ASSERT_EQ(placed.GetCount(), 2u);
    // The instance's origin goes to (0, 1, 0), the normal along y turns nothing, and the point
    // adds (10, 0, 0).
    EXPECT_EQ(placed[0].GetTranslation(), qCVec3(10.0f, 1.0f, 0.0f));
    EXPECT_EQ(placed[0].GetRow(1), qCVec3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(object->GetInstanceColors()[0].m_fR, 0.5f);
    const qCVec3 turned = placed[1].GetRow(1);
    EXPECT_NEAR(turned.m_fX, 2.0f, 1e-6f);
    EXPECT_NEAR(turned.m_fY, 0.0f, 1e-6f);
    // The box holds every instance.
    const qCBox3& box = object->GetLocalBox();
    // Compared as bounds, because the mesh reaches beyond the point: instance 0 spans x from 10 to
    // 12.
    EXPECT_GE(box.m_v3Max.m_fX, 10.0f);
    EXPECT_LE(box.m_v3Min.m_fZ, -4.0f);
    collector.m_vDraws.clear();
    object->Render(collector);
    ASSERT_EQ(collector.m_vDraws.size(), 2u);
    EXPECT_EQ(collector.m_vDraws[1].m_oRecord.m_uInstanceCount, 2u);

    // Fewer instances: the arrays shrink with the count.
    object->SetInstances(1, points);
    collector.m_vDraws.clear();
    object->Render(collector);
    EXPECT_EQ(object->GetInstanceMatrices().GetCount(), 1u);
    ASSERT_EQ(collector.m_vDraws.size(), 2u);
    EXPECT_EQ(collector.m_vDraws[0].m_oRecord.m_uInstanceCount, 1u);
}
} // namespace
