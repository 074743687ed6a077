// Attach points of graphic objects: a locator, a bone of an animated object, or a locator hung on
// a bone, followed through the node's world matrix.
#include "render/scenegraph/AttachPoint.h"

#include "animation/AnimGraphic3dObject.h"
#include "meta/MetaTestSupport.h"
#include "render/GeometryTestSupport.h"
#include "resources/Library.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

namespace
{
// Writes the translation alone, so the expected positions rely on a default matrix being the
// identity.
qCMatrix4 TranslatedBy(f32 x, f32 y, f32 z)
{
    qCMatrix4 m;
    m.SetTranslation(qCVec3(x, y, z));
    return m;
}

class AttachPoint : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_pGeometry = MakeDynamicGeometry();
        qCLocator* muzzle = m_pGeometry->m_vLocators.AppendDefault();
        muzzle->m_sName = "Muzzle"_qs;
        muzzle->m_mTransform = TranslatedBy(0, 0, 2);
        qCLocator* hand = m_pGeometry->m_vLocators.AppendDefault();
        hand->m_sName = "Grip"_qs;
        // Names the bone this locator hangs on; it has to match the bone added below as "hand",
        // index 1.
        hand->m_sExtra = "hand"_qs;
        hand->m_mTransform = TranslatedBy(0, 1, 0);
        qCSkeletonPtr skeleton = CreateDynamicSkeleton();
        skeleton->AddBone("root"_qs);
        skeleton->AddBone("hand"_qs);
        m_pGeometry->m_pSkeleton = skeleton;
        m_oNode.SetTranslation(qCVec3(100, 0, 0));
    }
    void TearDown() override
    {
        // Drops the fixture's own count first, so that it does not keep the geometry in use during
        // the purge.
        m_pGeometry.Release();
        PurgeUnusedResources();
    }

    qCGeometryPtr m_pGeometry;
    qCBasic3dGraphNode m_oNode;
};

TEST_F(AttachPoint, PlainObjectsFollowLocatorsOnly)
{
    qCGraphic3dObject object;
    object.SetGeometry(m_pGeometry);
    m_oNode.Attach3dObject(&object);
    qS3dObjectAttachPoint point;
    // The stored name is "Muzzle", so names are matched without regard to case.
    ASSERT_TRUE(point.Init(object, "MUZZLE"_qs));
    EXPECT_EQ(point.m_pNode, &m_oNode);
    EXPECT_EQ(point.m_pAnimObject, nullptr);
    EXPECT_EQ(point.GetWorldPosition(), qCVec3(100, 0, 2));
    qCMatrix4 world;
    // The offset is taken in the point's own space: x is 1 plus the node's 100, and z is the
    // locator's 2.
    point.ToWorld(TranslatedBy(1, 0, 0), world);
    EXPECT_EQ(world.GetTranslation(), qCVec3(101, 0, 2));
    // A bone name on a plain object finds nothing.
    EXPECT_FALSE(point.Init(object, "hand"_qs));
    // The failed Init also drops the locator found before: z is 0 again and the point stands at
    // the node.
    EXPECT_EQ(point.GetWorldPosition(), qCVec3(100, 0, 0));
    // The node is a fixture member and outlives this local object, so the object is detached
    // before the test ends.
    m_oNode.Detach3dObject(&object);
}

TEST_F(AttachPoint, AnimatedObjectsFollowBonesInTheirPose)
{
    qCAnimGraphic3dObject object;
    object.SetGeometry(m_pGeometry);
    m_oNode.Attach3dObject(&object);
    qSWorldPose first;
    first.m_vMatrices.Append(qCMatrix4());
    first.m_vMatrices.Append(TranslatedBy(0, 0, 5));
    // The pose is handed over by address, with its matrices in bone order: root, then hand.
    object.SetExternalWorldPose(&first);

    qS3dObjectAttachPoint bone;
    ASSERT_TRUE(bone.Init(object, "hand"_qs));
    EXPECT_EQ(bone.m_iBone, 1);
    EXPECT_EQ(bone.m_pDummy, nullptr);
    EXPECT_EQ(bone.GetWorldPosition(), qCVec3(100, 0, 5));

    // The locator hung on the bone: locator, then bone, then node.
    qS3dObjectAttachPoint grip;
    ASSERT_TRUE(grip.Init(object, "grip"_qs));
    EXPECT_EQ(grip.m_iBone, 1);
    qCMatrix4 local;
    grip.GetLocalMatrix(local);
    // The locator's (0, 1, 0) and the bone's (0, 0, 5) add up; the node's 100 enters with the
    // world position.
    EXPECT_EQ(local.GetTranslation(), qCVec3(0, 1, 5));
    EXPECT_EQ(grip.GetWorldPosition(), qCVec3(100, 1, 5));

    // Bones follow the pose the object shows now.
    qSWorldPose second;
    second.m_vMatrices.Append(qCMatrix4());
    second.m_vMatrices.Append(TranslatedBy(0, 0, -5));
    // Init is not called again: swapping the pose alone moves z from 5 to -5.
    object.SetExternalWorldPose(&second);
    EXPECT_EQ(grip.GetWorldPosition(), qCVec3(100, 1, -5));
    // Both poses are locals, so the object lets go of them before they are destroyed.
    object.SetExternalWorldPose(nullptr);
    m_oNode.Detach3dObject(&object);
}
} // namespace
