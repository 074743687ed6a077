#include "animation/AnimNode.h"

#include "maths/Scalar.h"
#include "animation/AnimTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
qSBoneTransform Key(f32 x, f32 z, f32 yaw)
{
    qSBoneTransform t;
    t.m_v3Translation = {x, 1.0f, z};
    t.m_qRotation.SetFromAxisAngle(yaw, {0, 1, 0});
    return t;
}

// A root and a child bound to an animation of 1 s whose root walks 4 along z and turns a quarter.
class AnimNodeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    void SetUp() override
    {
        skeleton.AddBone("rig:Root"_qs);
        skeleton.AddBone("rig:Arm"_qs).m_uParent = 0;
        qCMatrix4 bind;
        bind.SetTranslation({0, 2, 0});
        skeleton.m_vBones[1].SetLocalBind(bind);
        skeleton.Finalize();
        qCAnimationTrack& root = animation.AddTrack("other:Root"_qs, false);
        root.AddKey(0.0f, Key(0, 0, 0));
        root.AddKey(1.0f, Key(0, 4, kHalfPi));
        animation.AddTrack("Arm"_qs, false); // no keys: the bind pose
        animation.SetDuration(1.0f);
        node.SetSkeleton(qCSkeletonPtr(&skeleton));
        node.SetAnimation(qCAnimationPtr(&animation));
    }
    void TearDown() override
    {
        node.SetAnimation(qCAnimationPtr());
        node.SetSkeleton(qCSkeletonPtr());
    }

    qCSkeleton skeleton;
    qCAnimation animation;
    qCAnimPlayNode node;
    qSLocalPose pose;
};
} // namespace

TEST_F(AnimNodeTest, PlayNodeWrapsOrClampsItsTime)
{
    EXPECT_EQ(node.GetTrackOfBone(0), 0);
    EXPECT_EQ(node.GetTrackOfBone(1), 1);
    EXPECT_EQ(node.GetTrackOfBone(2), -1);

    node.m_eRootMotion = qSRootMotion::TranslationXZNoRotation;
    node.m_fTime = 0.9f;
    node.Update(AnimStep(0.3f));
    EXPECT_NEAR(node.m_fTime, 0.2f, 1e-5f);
    EXPECT_EQ(node.m_fPreviousTime, node.m_fTime); // the wrap frame gives no root motion
    node.Evaluate(pose, false);
    EXPECT_EQ(pose.m_oRootMotion.m_v3Translation, qCVec3(0, 0, 0));

    node.m_bLoop = false;
    node.m_fTime = 0.9f;
    node.Update(AnimStep(0.3f));
    EXPECT_EQ(node.m_fTime, 1.0f);
    node.m_fSpeed = -1.0f;
    node.Update(AnimStep(5.0f));
    EXPECT_EQ(node.m_fTime, 0.0f);

    node.m_bLoop = true;
    node.m_fSpeed = 1e9f; // far beyond the animation: wrapped at once
    node.Update(AnimStep(0.1f));
    EXPECT_GE(node.m_fTime, 0.0f);
    EXPECT_LE(node.m_fTime, 1.0f);

    animation.SetDuration(0.0f);
    node.m_fTime = 0.5f;
    node.Update(AnimStep(0.3f));
    EXPECT_EQ(node.m_fTime, 0.5f);
}

TEST_F(AnimNodeTest, RootMotionModes)
{
    node.m_fTime = 0.5f;
    node.Evaluate(pose, false);
    ASSERT_EQ(pose.GetCount(), 2u);
    EXPECT_EQ(pose.m_uRootBone, 0u);
    EXPECT_NEAR(pose.m_vTransforms[0].m_v3Translation.m_fZ, 2.0f, 1e-5f);
    EXPECT_EQ(pose.m_vTransforms[1].m_v3Translation, qCVec3(0, 2, 0)); // keyless track: bind pose

    // Mode 1 from 0 to 1 s: a quarter turn about y and 4 along z, in the heading at 0 s.
    node.m_eRootMotion = qSRootMotion::TranslationXZRotationY;
    node.m_fPreviousTime = 0.0f;
    node.m_fTime = 1.0f;
    node.Evaluate(pose, false);
    EXPECT_NEAR(qCQuaternion::AngleTo(pose.m_oRootMotion.m_qRotation, Key(0, 0, kHalfPi).m_qRotation), 0.0f, 1e-3f);
    EXPECT_NEAR(pose.m_oRootMotion.m_v3Translation.m_fZ, 4.0f, 1e-4f);
    EXPECT_NEAR(pose.m_oRootMotion.m_v3Translation.m_fY, 0.0f, 1e-6f);
    EXPECT_EQ(pose.m_vTransforms[0].m_v3Translation, qCVec3(0, 0, 0));
    EXPECT_EQ(node.m_fPreviousTime, 1.0f);

    // Same time again: no motion.
    node.Evaluate(pose, false);
    EXPECT_EQ(pose.m_oRootMotion.m_v3Translation, qCVec3(0, 0, 0));

    // Mode 2 ignores the turn; a previous heading turns the displacement into its frame.
    node.m_eRootMotion = qSRootMotion::TranslationXZNoRotation;
    node.m_fRootMotionScale = 0.5f;
    node.m_fPreviousTime = 0.0f;
    node.Evaluate(pose, false);
    EXPECT_EQ(pose.m_oRootMotion.m_qRotation, qCQuaternion());
    EXPECT_NEAR(pose.m_oRootMotion.m_v3Translation.m_fZ, 2.0f, 1e-5f);
}

TEST_F(AnimNodeTest, BindPoseWithoutAnimationAndTrackOrderWithoutSkeleton)
{
    node.SetAnimation(qCAnimationPtr());
    node.Evaluate(pose, true);
    ASSERT_EQ(pose.GetCount(), 2u);
    EXPECT_EQ(pose.m_vTransforms[1].m_v3Translation, qCVec3(0, 0, 0));
    node.Evaluate(pose, false);
    EXPECT_EQ(pose.m_vTransforms[1].m_v3Translation, qCVec3(0, 2, 0));
    EXPECT_EQ(pose.m_uRootBone, 0u);

    node.SetSkeleton(qCSkeletonPtr());
    node.Evaluate(pose, false);
    EXPECT_TRUE(pose.IsEmpty());

    node.UseTrackOrder();
    node.SetAnimation(qCAnimationPtr(&animation));
    qSLocalPose fresh;
    fresh.m_uRootBone = 7;
    node.m_fTime = 1.0f;
    node.Evaluate(fresh, false);
    ASSERT_EQ(fresh.GetCount(), 2u);
    EXPECT_EQ(fresh.m_uRootBone, 7u);
    EXPECT_NEAR(fresh.m_vTransforms[0].m_v3Translation.m_fZ, 4.0f, 1e-5f);

    // Sampling helpers of the tools.
    qSWorldPose world;
    SampleWorldPose(qCSkeletonPtr(&skeleton), qCAnimationPtr(&animation), 0.5f, world);
    ASSERT_EQ(world.m_vMatrices.GetCount(), 2u);
    EXPECT_NEAR(world.m_vMatrices[1].GetTranslation().m_fY, 3.0f, 1e-5f);
}
