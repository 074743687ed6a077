#include "animation/AnimGraphic3dObject.h"

#include "animation/AnimTestSupport.h"
#include "render/GeometryTestSupport.h"
#include "render/RenderCollector.h"
#include "resources/Library.h"

#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/BasicOctree.h"
#include "partitioning/NullPartitioner.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Render code makes the animated object through its meta class; in a graph its animation tree
// runs once per frame in the local steps, and leaving takes it out of them.
TEST(AnimGraphic3dObject, MadeByMetaClassRunsItsTreeInTheLocalSteps)
{
    EnsureMetaStarted();
    qIMetaClass* meta = FindMetaClassById(0x1600);
    ASSERT_NE(meta, nullptr);
    EXPECT_FALSE(static_cast<qCMetaClass*>(meta)->CanCopy());
    auto* object = static_cast<qCAnimGraphic3dObject*>(meta->CreateInstance());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetTypeId(), 0x1600u);

    qCSceneGraph graph;
    graph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    graph.InstallPartitioner(1, qCBasicOctree::GetStaticMetaClass());
    auto* node = new qCBasic3dGraphNode;
    node->Attach3dObject(object);
    graph.GetRoot().AddChild(node);
    EXPECT_EQ(object->GetPartition(), graph.GetPartitioner(1));
    EXPECT_EQ(graph.GetLocalSteps().GetStepCount(), 1u);
    graph.Execute(qSTime());
    graph.Execute(qSTime());
    EXPECT_EQ(object->GetAnimTreeRuns(), 2u);

    node->Detach3dObject(object);
    graph.Execute(qSTime());
    EXPECT_EQ(object->GetAnimTreeRuns(), 2u);
    EXPECT_EQ(graph.GetLocalSteps().GetStepCount(), 0u);
    delete object;
}
} // namespace

namespace
{
// A scene graph with one animated object on a node; geometries made in code: a unit box whose
// part names bone "Tip" of a two-bone skeleton (Root at the origin, Tip one unit up).
class AnimObjectTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        graph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        graph.InstallPartitioner(1, qCBasicOctree::GetStaticMetaClass());
        node = new qCBasic3dGraphNode;
        node->Attach3dObject(object);
        graph.GetRoot().AddChild(node);
    }
    void TearDown() override
    {
        node->Detach3dObject(object);
        delete object;
        PurgeUnusedResources();
    }

    static qCSkeletonPtr MakeSkeleton(const char* tipName)
    {
        qCSkeletonPtr skeleton = CreateDynamicSkeleton();
        skeleton->AddBone("Root"_qs);
        qCBone& tip = skeleton->AddBone(qCTStringRef<>(tipName));
        tip.m_uParent = 0;
        tip.m_sSkinName = tip.GetShortName();
        qCMatrix4 up;
        up.SetTranslation(qCVec3(0, 1, 0));
        tip.SetLocalBind(up);
        for (qCBone& bone : skeleton->m_vBones)
        {
            bone.ComputeModelBind();
            bone.ComputeInverseBind();
        }
        skeleton->Finalize();
        return skeleton;
    }
    static qCGeometryPtr MakeGeometry(const qCSkeletonPtr& skeleton, f32 margin = 0.0f)
    {
        qCGeometryPtr geometry = MakeDynamicGeometry();
        qCMeshPtr mesh = MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "body");
        mesh->m_pMeshBuffer->m_oMeshSet.GetFirstMesh()->m_vNames.Append("Tip"_qs);
        mesh->m_pMeshBuffer->m_fAux = margin;
        geometry->AddMesh(mesh);
        geometry->m_pSkeleton = skeleton;
        return geometry;
    }
    // Tip moves from x 0 to 2 over 1 s.
    qCAnimationPtr MakeAnimation()
    {
        animation.AddTrack("Root"_qs, false).AddKey(0.0f, qSBoneTransform());
        qSBoneTransform key;
        key.m_v3Translation = {0, 1, 0};
        qCAnimationTrack& tip = animation.AddTrack("Tip"_qs, false);
        tip.AddKey(0.0f, key);
        key.m_v3Translation = {2, 1, 0};
        tip.AddKey(1.0f, key);
        animation.SetDuration(1.0f);
        animation.m_uLoaded = 1;
        return qCAnimationPtr(&animation);
    }
    const qCBox3& Box() const { return object->GetLocalBox(); }

    qCSceneGraph graph;
    qCBasic3dGraphNode* node = nullptr;
    qCAnimGraphic3dObject* object = new qCAnimGraphic3dObject;
    qCAnimation animation;
};

TEST_F(AnimObjectTest, TakesTheFirstSkeletonAndMapsEveryGeometryAgainstIt)
{
    const qCSkeletonPtr first = MakeSkeleton("Tip");
    object->SetGeometry(MakeGeometry(first, 0.25f));
    ASSERT_TRUE(object->HasSkeleton());
    EXPECT_EQ(object->GetSkeleton().Get(), first.Get());
    ASSERT_EQ(object->GetBoneMaps().GetCount(), 1u);
    EXPECT_EQ(object->GetBoneMaps()[0].m_vSkeletonBoneOfMeshBone[0], 1u);
    EXPECT_EQ(object->GetBoundsMargin(), 0.25f);
    // The bind pose until something plays.
    ASSERT_EQ(object->GetCurrentWorldPose().m_vMatrices.GetCount(), 2u);
    EXPECT_EQ(object->GetRootBoneMatrix(), qCMatrix4::Identity);

    // Another skeleton whose tip is named differently: the first stays, the map misses the bone.
    object->SetGeometry(MakeGeometry(MakeSkeleton("ns:Other")));
    EXPECT_EQ(object->GetSkeleton().Get(), first.Get());
    EXPECT_EQ(object->GetBoneMaps()[0].m_vSkeletonBoneOfMeshBone[0], 1u);
    EXPECT_EQ(object->GetBoundsMargin(), 0.0f);
    object->SetGeometry(qCGeometryPtr());
    EXPECT_TRUE(object->m_pGeometry);

    object->ClearGeometry();
    EXPECT_FALSE(object->HasSkeleton());
    EXPECT_EQ(Box(), qCBox3::Empty);
}

TEST_F(AnimObjectTest, AGeometryWithoutPartsKeepsTheMapsAndHasNoMargin)
{
    const qCSkeletonPtr skeleton = MakeSkeleton("Tip");
    object->SetGeometry(MakeGeometry(skeleton, 0.5f));
    EXPECT_EQ(object->GetBoundsMargin(), 0.5f);
    qCGeometryPtr empty = MakeDynamicGeometry();
    empty->m_pSkeleton = skeleton;
    object->SetGeometry(empty);
    EXPECT_EQ(object->GetBoneMaps().GetCount(), 1u);
    EXPECT_EQ(object->GetBoundsMargin(), 0.0f);
}

TEST_F(AnimObjectTest, StepPlaysTheTreeAndLeavesPausedOrIdleFramesAlone)
{
    object->SetGeometry(MakeGeometry(MakeSkeleton("Tip")));
    const qCBox3 geometryBox = Box();
    EXPECT_EQ(geometryBox, qCBox3(0, 0, 0, 1, 1, 1));

    // Nothing playing: the step keeps the bind pose and does not touch the box.
    graph.Execute(AnimStep(0.1f));
    EXPECT_EQ(object->GetCurrentWorldPose().m_vMatrices[1].GetTranslation(), qCVec3(0, 1, 0));
    EXPECT_EQ(Box(), geometryBox);

    object->PlayAnimationNow(MakeAnimation());
    graph.Execute(AnimStep(0.5f));
    EXPECT_EQ(object->GetCurrentWorldPose().m_vMatrices[1].GetTranslation(), qCVec3(1, 1, 0));
    // The pose box (0,0,0)-(1,1,0) widened by the geometry's largest side 1 and moved by its centre.
    EXPECT_EQ(Box(), qCBox3(-0.5f, -0.5f, -0.5f, 2.5f, 2.5f, 1.5f));

    // A paused frame changes nothing.
    graph.Execute(AnimStep(0.0f));
    EXPECT_EQ(object->GetCurrentWorldPose().m_vMatrices[1].GetTranslation(), qCVec3(1, 1, 0));

    // With a margin the pose box grows by it alone.
    object->ClearGeometry();
    object->SetGeometry(MakeGeometry(MakeSkeleton("Tip"), 0.5f));
    object->PlayAnimationNow(qCAnimationPtr(&animation));
    graph.Execute(AnimStep(0.25f));
    EXPECT_EQ(Box(), qCBox3(-0.5f, -0.5f, -0.5f, 1.0f, 1.5f, 0.5f));
}

// Takes the draw records objects hand it.
class CPoseRecordingCollector : public qIRenderCollector
{
public:
    qIRenderBatchContext* GetBatchContext(const qI3dGraphNode*, const void*) override { return nullptr; }
    bool Submit(const qSRenderDrawRecord& record, bool, const qCMaterialOverride*) override
    {
        m_vRecords.push_back(record);
        return true;
    }
    std::vector<qSRenderDrawRecord> m_vRecords;
};

// Two objects on one geometry (one skeleton, one mesh buffer): the first plays, the second stays in
// its bind pose or takes a pose from outside; each draw record carries its own object's pose and
// bone map, whichever object draws first, and playing one never moves the other.
TEST_F(AnimObjectTest, TwoObjectsOnOneGeometryEachDrawTheirOwnPose)
{
    const qCGeometryPtr geometry = MakeGeometry(MakeSkeleton("Tip"));
    object->SetGeometry(geometry);
    auto* other = new qCAnimGraphic3dObject;
    other->SetGeometry(geometry);
    auto* otherNode = new qCBasic3dGraphNode;
    otherNode->Attach3dObject(other);
    graph.GetRoot().AddChild(otherNode);
    ASSERT_EQ(other->GetSkeleton(), object->GetSkeleton());

    qSWorldPose outside;
    other->GetSkeleton()->InitWorldPose(outside);
    outside.m_vMatrices[1].SetTranslation(qCVec3(0, 3, 0));
    for (bool external : {false, true})
    {
        SCOPED_TRACE(external ? "the second object's pose from outside" : "the second object in its bind pose");
        other->SetExternalWorldPose(external ? &outside : nullptr);
        object->PlayAnimationNow(MakeAnimation());
        graph.Execute(AnimStep(0.5f));
        const qCVec3 second = external ? qCVec3(0, 3, 0) : qCVec3(0, 1, 0);
        EXPECT_EQ(object->GetCurrentWorldPose().m_vMatrices[1].GetTranslation(), qCVec3(1, 1, 0));
        EXPECT_EQ(other->GetCurrentWorldPose().m_vMatrices[1].GetTranslation(), second);

        for (bool otherFirst : {false, true})
        {
            CPoseRecordingCollector collector;
            (otherFirst ? other : object)->Render(collector);
            (otherFirst ? object : other)->Render(collector);
            ASSERT_EQ(collector.m_vRecords.size(), 2u);
            const qSRenderDrawRecord& mine = collector.m_vRecords[otherFirst ? 1 : 0];
            const qSRenderDrawRecord& its = collector.m_vRecords[otherFirst ? 0 : 1];
            ASSERT_EQ(mine.m_pSkinningData, &object->GetCurrentWorldPose());
            ASSERT_EQ(its.m_pSkinningData, &other->GetCurrentWorldPose());
            EXPECT_EQ(mine.m_pSkinningMatrices, object->GetBoneMaps().GetData());
            EXPECT_EQ(its.m_pSkinningMatrices, other->GetBoneMaps().GetData());
            EXPECT_EQ(static_cast<const qSWorldPose*>(mine.m_pSkinningData)->m_vMatrices[1].GetTranslation(),
                      qCVec3(1, 1, 0));
            EXPECT_EQ(static_cast<const qSWorldPose*>(its.m_pSkinningData)->m_vMatrices[1].GetTranslation(), second);
        }
    }
    other->SetExternalWorldPose(nullptr);
    otherNode->Detach3dObject(other);
    delete other;
}

TEST_F(AnimObjectTest, ExternalPoseTakesTheObjectOutOfTheStepUntilCleared)
{
    object->SetGeometry(MakeGeometry(MakeSkeleton("Tip"), 0.5f));
    ASSERT_TRUE(object->IsRegistered());
    qSWorldPose external;
    external.m_vMatrices.Resize(2);
    external.m_oBox = qCBox3(0, 0, 0, 4, 4, 4);
    object->SetExternalWorldPose(&external);
    EXPECT_FALSE(object->IsRegistered());
    EXPECT_EQ(graph.GetLocalSteps().GetStepCount(), 0u);
    EXPECT_EQ(&object->GetCurrentWorldPose(), &external);
    EXPECT_EQ(Box(), qCBox3(-0.5f, -0.5f, -0.5f, 4.5f, 4.5f, 4.5f));

    // Back in the step, the box still follows the external pose.
    object->UseInternalTree();
    EXPECT_TRUE(object->IsRegistered());
    external.m_oBox = qCBox3(1, 1, 1, 2, 2, 2);
    graph.Execute(AnimStep(0.1f));
    EXPECT_EQ(Box(), qCBox3(0.5f, 0.5f, 0.5f, 2.5f, 2.5f, 2.5f));

    object->SetExternalWorldPose(nullptr);
    EXPECT_NE(&object->GetCurrentWorldPose(), &external);
    // Leaving the scene always unregisters; entering again registers.
    node->Detach3dObject(object);
    EXPECT_FALSE(object->IsRegistered());
    node->Attach3dObject(object);
    EXPECT_TRUE(object->IsRegistered());
}
} // namespace

TEST_F(AnimObjectTest, BoneRecordsReadTheCurrentPoseAndTheNode)
{
    object->SetGeometry(MakeGeometry(MakeSkeleton("ns:Tip")));
    node->SetTranslation(qCVec3(5, 0, 0));
    node->UpdateTransformNow();
    const qIGoBoneSource* source = nullptr;
    EXPECT_EQ(object->FindPoseBone("Tip"_qs, &source), 1);
    EXPECT_EQ(source, object);
    EXPECT_EQ(source->GetBonePoseMatrix(1).GetTranslation(), qCVec3(0, 1, 0));
    EXPECT_EQ(source->GetWorldMatrix().GetTranslation(), qCVec3(5, 0, 0));

    // An outside pose without the bone: not found, the source left alone.
    qSWorldPose external;
    external.m_vMatrices.Resize(1);
    object->SetExternalWorldPose(&external);
    source = nullptr;
    EXPECT_EQ(object->FindPoseBone("Tip"_qs, &source), -1);
    EXPECT_EQ(object->FindPoseBone("Missing"_qs, &source), -1);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(object->GetBoneCount(), 1u);
    object->SetExternalWorldPose(nullptr);
}
