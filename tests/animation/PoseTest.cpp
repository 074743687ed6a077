/*
 * Checks the pose maths from single transforms up to whole skeletons: matrix conversion, deltas,
 * world matrices along the parent chain, and blending with masks. The expected values are worked
 * by hand from small translations and uniform scales. The world pose tests finalize a skeleton,
 * fill a local pose with one transform per bone and pass both to ComputeBoneWorldMatrices(), which
 * treats a differing count as a mismatch and empties the result.
 */
#include "animation/Pose.h"

#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Marks a root in the parent tables below.
constexpr u32 kPoseRoot = qCBone::kNoParent;

// Rotation keeps its default, so translation and scale alone account for the results.
qSBoneTransform Move(f32 x, f32 y, f32 z, f32 scale = 1.0f)
{
    qSBoneTransform t;
    t.m_v3Translation = {x, y, z};
    t.m_v3Scale = {scale, scale, scale};
    return t;
}

void ExpectNear(const qCVec3& a, const qCVec3& b)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, 1e-5f);
    EXPECT_NEAR(a.m_fY, b.m_fY, 1e-5f);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, 1e-5f);
}
} // namespace

TEST(BoneTransformTest, MatrixAndDecompositionAgree)
{
    qSBoneTransform t;
    t.m_qRotation.SetFromAxisAngle(0.7f, {0, 1, 0});
    t.m_v3Translation = {1, 2, 3};
    t.m_v3Scale = {2, 3, 4};
    qSBoneTransform back;
    back.SetFromMatrix(t.GetMatrix());
    ExpectNear(back.m_v3Translation, t.m_v3Translation);
    ExpectNear(back.m_v3Scale, t.m_v3Scale);
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // ignored.
    EXPECT_NEAR(std::fabs(back.m_qRotation.Dot(t.m_qRotation)), 1.0f, 1e-5f);

    // A flattened row gives the identity rotation.
    qCMatrix4 flat = t.GetMatrix();
    // A zero row has no direction, so no rotation axis can be taken from it.
    flat.SetRow(1, {0, 0, 0});
    back.SetFromMatrix(flat);
    EXPECT_EQ(back.m_qRotation, qCQuaternion());
}

TEST(BoneTransformTest, DeltasAddBackOntoTheirReference)
{
    qSBoneTransform reference = Move(1, 0, 0, 2.0f);
    reference.m_qRotation.SetFromAxisAngle(0.3f, {0, 0, 1});
    qSBoneTransform target = Move(1, 2, 0, 3.0f);
    target.m_qRotation.SetFromAxisAngle(0.9f, {0, 0, 1});
    qSBoneTransform delta;
    // Translation is a plain difference: (1, 2, 0) less (1, 0, 0) gives (0, 2, 0). Scale is a
    // difference kept around 1: 3 - 2 + 1 = 2, where a ratio would give 1.5. A default transform
    // with scale 1 is therefore a delta that changes nothing.
    qSBoneTransform::MakeDelta(delta, reference, target);
    ExpectNear(delta.m_v3Translation, {0, 2, 0});
    ExpectNear(delta.m_v3Scale, {2, 2, 2});

    qSBoneTransform out;
    qSBoneTransform::AddDelta(out, reference, delta, 0.0f);
    ExpectNear(out.m_v3Translation, reference.m_v3Translation);
    ExpectNear(out.m_v3Scale, reference.m_v3Scale);
    qSBoneTransform::AddDelta(out, reference, qSBoneTransform(), 1.0f);
    EXPECT_NEAR(out.m_qRotation.Dot(reference.m_qRotation), 1.0f, 1e-6f);
    ExpectNear(out.m_v3Scale, reference.m_v3Scale);
    // Rotations about one axis: the delta's angle adds to the base's.
    qSBoneTransform::AddDelta(out, reference, delta, 1.0f);
    // The delta holds the 0.6 between the two angles, and 0.3 + 0.6 gives back the target's 0.9.
    EXPECT_NEAR(std::fabs(out.m_qRotation.Dot(target.m_qRotation)), 1.0f, 1e-5f);
}

class WorldPoseTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(WorldPoseTest, ScaleCompensationKeepsTheChildsOwnScale)
{
    for (bool compensate : {false, true})
    {
        qCSkeleton skeleton;
        skeleton.AddBone("Root"_qs);
        skeleton.AddBone("Child"_qs).m_uParent = 0;
        // The root's scale of 2 doubles the child's offset in both cases. Compensation affects
        // just the child's axes: their length is 1 with it and 1 * 2 = 2 without.
        skeleton.m_vBones[1].m_bScaleCompensate = compensate;
        skeleton.Finalize();
        qSLocalPose local;
        local.m_vTransforms.Append(Move(0, 0, 0, 2.0f));
        local.m_vTransforms.Append(Move(1, 0, 0, 1.0f));
        // Root motion is carried beside the bones and does not move them: the child stays at z = 0
        // while the motion matrix holds z = 5.
        local.m_oRootMotion = Move(0, 0, 5);
        qSWorldPose world;
        ComputeBoneWorldMatrices(local, world, skeleton);
        ASSERT_EQ(world.m_vMatrices.GetCount(), 2u);
        const qCMatrix4& child = world.m_vMatrices[1];
        ExpectNear(child.GetTranslation(), {2, 0, 0}); // the offset is doubled either way
        EXPECT_NEAR(child.GetRow(0).GetNorm(), compensate ? 1.0f : 2.0f, 1e-5f);
        ExpectNear(world.m_mRootMotion.GetTranslation(), {0, 0, 5});
        // The box encloses the bone positions (0, 0, 0) and (2, 0, 0), so it is flat in y and z.
        EXPECT_EQ(world.m_oBox, qCBox3(0, 0, 0, 2, 0, 0));
    }
}

TEST_F(WorldPoseTest, TwoRootsCopyTheirLocalsAndMismatchedPosesEmptyTheResult)
{
    qCSkeleton skeleton;
    // Bone 3 hangs below 1, which hangs below 0, so its offsets add up to x = 3 + 1 + 0 = 4 and y
    // = 1 + 1 + 1 = 3. Bone 4 is a second root after the children and must not pick up any of
    // them.
    const u32 parents[] = {kPoseRoot, 0, 0, 1, kPoseRoot};
    for (u32 p : parents)
        skeleton.AddBone("b"_qs).m_uParent = p;
    skeleton.Finalize();
    qSLocalPose local;
    for (u32 i = 0; i < 5; ++i)
        local.m_vTransforms.Append(Move(f32(i), 1, 0));
    qSWorldPose world;
    ComputeBoneWorldMatrices(local, world, skeleton);
    ASSERT_EQ(world.m_vMatrices.GetCount(), 5u);
    ExpectNear(world.m_vMatrices[4].GetTranslation(), {4, 1, 0});
    ExpectNear(world.m_vMatrices[0].GetTranslation(), {0, 1, 0});
    ExpectNear(world.m_vMatrices[3].GetTranslation(), {4, 3, 0}); // D under B under A

    // Four transforms no longer match five bones. The earlier matrices must not linger, and a
    // capacity of 0 shows that their storage is given up too.
    local.m_vTransforms.Shrink(4);
    ComputeBoneWorldMatrices(local, world, skeleton);
    EXPECT_EQ(world.m_vMatrices.GetCount(), 0u);
    EXPECT_EQ(world.m_vMatrices.GetCapacity(), 0u);
}

TEST(LocalPoseTest, BlendsAndMasksStayWithinTheShortestInput)
{
    qSLocalPose a;
    qSLocalPose b;
    for (u32 i = 0; i < 3; ++i)
    {
        a.m_vTransforms.Append(Move(0, 0, 0));
        b.m_vTransforms.Append(Move(2, 0, 0));
    }
    a.m_uRootBone = b.m_uRootBone = 0;
    b.m_oRootMotion = Move(0, 4, 0);
    qSLocalPose out;
    // A quarter of the way from 0 to 2 is 0.5. Both poses name bone 0 as root, so root motion
    // blends as well: 0.25 * 4 = 1.
    out.Blend(a, b, 0.25f);
    ASSERT_EQ(out.GetCount(), 3u);
    ExpectNear(out.m_vTransforms[2].m_v3Translation, {0.5f, 0, 0});
    ExpectNear(out.m_oRootMotion.m_v3Translation, {0, 1, 0});

    qCTVector<f32> weights;
    weights.Append(1.0f);
    weights.Append(0.0f); // shorter than the poses: the last bone is left alone
    out.Copy(a);
    // Cleared so that the 0 expected below has to be written by BlendMasked() itself.
    out.m_uRootBone = qSLocalPose::kNoRoot;
    // For bone 0 the factors 1.0, mask 1.0 and 0.5 leave half of the distance, x = 1. Bone 1 has
    // mask 0 and stays put. Root motion is halved likewise, from 4 to 2.
    out.BlendMasked(a, b, 1.0f, weights, 0.5f);
    ExpectNear(out.m_vTransforms[0].m_v3Translation, {1, 0, 0});
    ExpectNear(out.m_vTransforms[1].m_v3Translation, {0, 0, 0});
    EXPECT_EQ(out.m_uRootBone, 0u);
    ExpectNear(out.m_oRootMotion.m_v3Translation, {0, 2, 0});

    // The bones are still added when the roots differ: bone 0 gets 0 + 2 = 2.
    b.m_uRootBone = 1; // roots differ: root motion and index untouched
    out.Copy(a);
    out.AddMasked(a, b, 1.0f, weights);
    EXPECT_EQ(out.m_uRootBone, 0u);
    ExpectNear(out.m_oRootMotion.m_v3Translation, {0, 0, 0});
    ExpectNear(out.m_vTransforms[0].m_v3Translation, {2, 0, 0});
}
