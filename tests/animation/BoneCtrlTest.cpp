/*
 * Runs bone controllers directly on a hand-made world pose, with no mesh or animation. A
 * controller gets its skeleton, bone index and inputs first, and Compute then returns the bone's
 * matrix. When it cannot work out a new one, it returns the earlier result.
 */
#include "animation/BoneCtrl.h"

#include "animation/AnimTestSupport.h"
#include "maths/Scalar.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The controllers point at the fixture's skeleton, so each test clears that pointer before its
// controller goes away.
class BoneCtrlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        skeleton.AddBone("Root"_qs);
        skeleton.AddBone("Head"_qs).m_uParent = 0;
        skeleton.Finalize();
        skeleton.InitWorldPose(pose);
        // Root alone is moved; Head's matrix stays at the origin because nothing recomputes it.
        pose.m_vMatrices[0].SetTranslation({1, 2, 3});
    }
    qCSkeleton skeleton;
    qSWorldPose pose;
};
} // namespace

TEST_F(BoneCtrlTest, FixedFollowsTheParentAndSkipsBonesOutsideTheSkeleton)
{
    qCFixedBoneCtrl fixed;
    fixed.m_pSkeleton = qCSkeletonPtr(&skeleton);
    fixed.m_mMatrix.SetRotationScale(qCQuaternion(), {2, 2, 2});
    const qCMatrix4 set = fixed.m_mMatrix;
    EXPECT_EQ(fixed.Compute(pose), set); // root: unchanged
    const qCVec3 offset{0, 1, 0};
    fixed.m_pOffset = &offset;
    fixed.m_uBone = 1;
    // The parent's position (1, 2, 3) plus the offset (0, 1, 0).
    EXPECT_EQ(fixed.Compute(pose).GetTranslation(), qCVec3(1, 3, 3));
    EXPECT_EQ(fixed.Compute(pose).GetRow(0), set.GetRow(0));
    fixed.m_uBone = 7;
    EXPECT_EQ(fixed.Compute(pose).GetTranslation(), qCVec3(1, 3, 3));
    EXPECT_FALSE(fixed.QueryA());
    fixed.m_pSkeleton = qCSkeletonPtr();
}

TEST_F(BoneCtrlTest, RotateWobblesAndLookAtTurnsTheBone)
{
    qCRotateBoneCtrl rotate;
    rotate.m_pSkeleton = qCSkeletonPtr(&skeleton);
    rotate.m_uBone = 1;
    // The angle follows 0.3 * cos(15 * t): at t = pi / 30 the cosine is that of a quarter turn, so
    // 0.
    const f32 times[] = {0.0f, kPi / 30.0f, kPi / 15.0f};
    const f32 angles[] = {0.3f, 0.0f, -0.3f};
    for (u32 i = 0; i < 3; ++i)
    {
        qSTime t;
        t.m_fTotal = times[i];
        rotate.Update(t);
        const qCVec3 x = rotate.Compute(pose).GetRow(0);
        EXPECT_NEAR(std::atan2(x.m_fY, x.m_fX), angles[i], 1e-4f) << times[i];
    }
    rotate.m_pSkeleton = qCSkeletonPtr();

    qCBoneCtrlLookAt look;
    look.m_pSkeleton = qCSkeletonPtr(&skeleton);
    look.m_uBone = 1; // at the origin
    look.m_v3Target = {0, 0, 5};
    const qCMatrix4 identity;
    look.m_pOwnerWorld = &identity;
    const qCMatrix4 m = look.Compute(pose);
    EXPECT_NEAR(m.GetRow(2).m_fZ, 1.0f, 1e-5f);
    EXPECT_NEAR(m.GetRow(1).m_fY, 1.0f, 1e-5f);
    qCMatrix4 flat;
    // A zero row makes the owner's matrix singular.
    flat.SetRow(1, {0, 0, 0});
    look.m_pOwnerWorld = &flat;
    look.m_v3Target = {5, 0, 0};
    EXPECT_EQ(look.Compute(pose), m); // no inverse: the last result stays
    look.m_pSkeleton = qCSkeletonPtr();
}
