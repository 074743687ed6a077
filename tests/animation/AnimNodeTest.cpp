/*
 * Checks how animation nodes turn time into local poses. A play node is advanced with Update,
 * which moves its time, and then asked for a pose with Evaluate, which samples the tracks and
 * takes out root motion between the previous and the current time. The direction blend nodes are
 * tested by the play nodes and weight they choose, and the physics node by the bones its entries
 * overwrite. Most tests write times and modes straight into the node's fields, so the order of
 * these writes and the Update and Evaluate calls matters.
 */
#include "animation/AnimNode.h"

#include "maths/Scalar.h"
#include "animation/AnimTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Builds a bone key with the height fixed at 1 and a turn of yaw radians about the y axis.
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
        // The track and the bone carry different prefixes, rig and other, and still have to match
        // by the name after the colon. The Arm track has no prefix at all and matches rig:Arm.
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
        // The node gives up its pointers while the skeleton and animation, which are plain members
        // of the fixture, still exist.
        node.SetAnimation(qCAnimationPtr());
        node.SetSkeleton(qCSkeletonPtr());
    }

    // Members are destroyed in reverse order, so the node goes before the animation and skeleton
    // it points at. Keep it declared after them.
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
    // The skeleton has two bones, so index 2 is out of range and yields -1 instead of a track.
    EXPECT_EQ(node.GetTrackOfBone(2), -1);

    node.m_eRootMotion = qSRootMotion::TranslationXZNoRotation;
    node.m_fTime = 0.9f;
    // 0.9 + 0.3 = 1.2 s, which is 0.2 s into the next pass of the 1 s animation.
    node.Update(AnimStep(0.3f));
    EXPECT_NEAR(node.m_fTime, 0.2f, 1e-5f);
    EXPECT_EQ(node.m_fPreviousTime, node.m_fTime); // the wrap frame gives no root motion
    node.Evaluate(pose, false);
    EXPECT_EQ(pose.m_oRootMotion.m_v3Translation, qCVec3(0, 0, 0));

    node.m_bLoop = false;
    node.m_fTime = 0.9f;
    // Without looping the same 1.2 s stops at the end, 1.0. Played backwards, 1 - 5 = -4 s stops
    // at 0.
    node.Update(AnimStep(0.3f));
    EXPECT_EQ(node.m_fTime, 1.0f);
    node.m_fSpeed = -1.0f;
    node.Update(AnimStep(5.0f));
    EXPECT_EQ(node.m_fTime, 0.0f);

    node.m_bLoop = true;
    node.m_fSpeed = 1e9f; // far beyond the animation: wrapped at once
    // The step asks for 1e8 s. Neighbouring floats are 8 s apart there, so no exact remainder can
    // be expected and just the range is checked.
    node.Update(AnimStep(0.1f));
    EXPECT_GE(node.m_fTime, 0.0f);
    EXPECT_LE(node.m_fTime, 1.0f);

    animation.SetDuration(0.0f);
    node.m_fTime = 0.5f;
    // With a duration of zero there is nothing to wrap into, and the time stays where it was.
    node.Update(AnimStep(0.3f));
    EXPECT_EQ(node.m_fTime, 0.5f);
}

TEST_F(AnimNodeTest, RootMotionModes)
{
    node.m_fTime = 0.5f;
    node.Evaluate(pose, false);
    ASSERT_EQ(pose.GetCount(), 2u);
    EXPECT_EQ(pose.m_uRootBone, 0u);
    // Halfway through, the root has walked 2 of its 4 units. No root motion mode is set yet, so
    // the walk stays in the bone.
    EXPECT_NEAR(pose.m_vTransforms[0].m_v3Translation.m_fZ, 2.0f, 1e-5f);
    EXPECT_EQ(pose.m_vTransforms[1].m_v3Translation, qCVec3(0, 2, 0)); // keyless track: bind pose

    // Mode 1 from 0 to 1 s: a quarter turn about y and 4 along z, in the heading at 0 s.
    node.m_eRootMotion = qSRootMotion::TranslationXZRotationY;
    // Writing both times by hand gives Evaluate a full second of motion without the wrap that an
    // Update could cause.
    node.m_fPreviousTime = 0.0f;
    node.m_fTime = 1.0f;
    node.Evaluate(pose, false);
    EXPECT_NEAR(qCQuaternion::AngleTo(pose.m_oRootMotion.m_qRotation, Key(0, 0, kHalfPi).m_qRotation), 0.0f, 1e-3f);
    EXPECT_NEAR(pose.m_oRootMotion.m_v3Translation.m_fZ, 4.0f, 1e-4f);
    EXPECT_NEAR(pose.m_oRootMotion.m_v3Translation.m_fY, 0.0f, 1e-6f);
    // Once the motion is taken out, the root bone has no translation left, not even the height of
    // 1 from its keys.
    EXPECT_EQ(pose.m_vTransforms[0].m_v3Translation, qCVec3(0, 0, 0));
    // Evaluate moves the previous time up to the current one, so the same stretch of motion is not
    // handed out twice.
    EXPECT_EQ(node.m_fPreviousTime, 1.0f);

    // Same time again: no motion.
    node.Evaluate(pose, false);
    EXPECT_EQ(pose.m_oRootMotion.m_v3Translation, qCVec3(0, 0, 0));

    // Mode 2 ignores the turn; a previous heading turns the displacement into its frame.
    node.m_eRootMotion = qSRootMotion::TranslationXZNoRotation;
    // The scale halves the displacement: 4 units along z become 2.
    node.m_fRootMotionScale = 0.5f;
    node.m_fPreviousTime = 0.0f;
    node.Evaluate(pose, false);
    EXPECT_EQ(pose.m_oRootMotion.m_qRotation, qCQuaternion());
    EXPECT_NEAR(pose.m_oRootMotion.m_v3Translation.m_fZ, 2.0f, 1e-5f);
}

TEST_F(AnimNodeTest, BindPoseWithoutAnimationAndTrackOrderWithoutSkeleton)
{
    node.SetAnimation(qCAnimationPtr());
    // The flag picks what an unanimated bone gets: true leaves the arm at zero translation, false
    // gives its bind translation (0, 2, 0).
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
    // In track order the node leaves the root bone index alone. The 7 is a marker that must
    // survive Evaluate.
    fresh.m_uRootBone = 7;
    node.m_fTime = 1.0f;
    node.Evaluate(fresh, false);
    ASSERT_EQ(fresh.GetCount(), 2u);
    EXPECT_EQ(fresh.m_uRootBone, 7u);
    EXPECT_NEAR(fresh.m_vTransforms[0].m_v3Translation.m_fZ, 4.0f, 1e-5f);

    // Sampling helpers of the tools.
    qSWorldPose world;
    qCSkeleton::SampleWorldPose(qCSkeletonPtr(&skeleton), qCAnimationPtr(&animation), 0.5f, world);
    ASSERT_EQ(world.m_vMatrices.GetCount(), 2u);
    // The arm's height adds up from the root key at 1 and its own bind offset of 2; the root's
    // turn about y does not change it.
    EXPECT_NEAR(world.m_vMatrices[1].GetTranslation().m_fY, 3.0f, 1e-5f);
}

TEST_F(AnimNodeTest, QuadDirectionSectorsAndTurningAcrossPi)
{
    qCAnimation forward, backward, positive, negative;
    for (qCAnimation* a : {&forward, &backward, &positive, &negative})
    {
        a->AddTrack("Root"_qs, false).AddKey(0.0f, qSBoneTransform());
        a->SetDuration(1.0f);
    }
    qCAnimQuadDirBlendNode quad;
    quad.SetSkeleton(qCSkeletonPtr(&skeleton));
    quad.SetAnimations(qCAnimationPtr(&forward), qCAnimationPtr(&backward), qCAnimationPtr(&positive),
                       qCAnimationPtr(&negative));
    struct Case
    {
        f32 direction;
        const qCAnimation* first;
        const qCAnimation* second;
        f32 weight;
    };
    // The nearest of the four directions comes first and the weight is the distance from it in
    // quarter turns. The change falls at pi/4, about 0.785: 0.78 still has forward first, 0.79 has
    // positive first, both with a weight near 0.497. For -2.0 the distance from -pi/2 is about
    // 0.429, a weight of about 0.273.
    const Case cases[] = {
        {0.0f, &forward, &positive, 0.0f},          {0.78f, &forward, &positive, 0.78f / kHalfPi},
        {0.79f, &positive, &forward, 1.0f - 0.79f / kHalfPi}, {-0.3f, &forward, &negative, 0.3f / kHalfPi},
        {kPi, &backward, &positive, 0.0f},          {-kPi, &backward, &positive, 0.0f},
        {-2.0f, &negative, &backward, (2.0f - kHalfPi) / kHalfPi},
    };
    for (const Case& c : cases)
    {
        quad.SetDirection(c.direction);
        // A step of zero seconds selects nodes and weight for the direction just set without
        // turning it further.
        quad.Update(AnimStep(0.0f));
        EXPECT_EQ(quad.m_oFirst.m_pAnimation.Get(), c.first) << c.direction;
        EXPECT_EQ(quad.m_oSecond.m_pAnimation.Get(), c.second) << c.direction;
        EXPECT_NEAR(quad.m_oLerp.m_fWeight, c.weight, 1e-5f) << c.direction;
    }

    quad.SetDirection(0.0f);
    quad.m_fTargetDirection = kHalfPi;
    quad.Update(AnimStep(0.125f));
    // The turn from 0 to pi/2 covers pi/4 in 0.125 s.
    EXPECT_NEAR(quad.m_fCurrentDirection, kPi / 4.0f, 1e-5f);
    quad.SetDirection(2.3561945f);
    quad.m_fTargetDirection = -2.3561945f;
    quad.Update(AnimStep(0.125f));
    // From 3/4 pi to -3/4 pi the short way is also pi/2, and half of it ends on the seam, where pi
    // and -pi are the same heading. Hence the absolute value.
    EXPECT_NEAR(std::fabs(quad.m_fCurrentDirection), kPi, 1e-5f); // through pi, not through 0

    // A copy poses through its own play nodes.
    qCAnimQuadDirBlendNode copy(quad);
    // The blend node points at play nodes inside the same object, so a plain memberwise copy would
    // keep blending those of the source.
    EXPECT_EQ(copy.m_oLerp.m_pFirst, &copy.m_oFirst);

    // Two speeds of 1 s and 0.5 s: phase and speed follow the weight; zero durations keep times.
    qCAnimation fast;
    fast.AddTrack("Root"_qs, false).AddKey(0.0f, qSBoneTransform());
    fast.SetDuration(0.5f);
    const qCAnimationPtr f(&fast);
    qCAnimQuadDirTwoSpeedBlendNode two;
    two.SetSkeleton(qCSkeletonPtr(&skeleton));
    two.SetFirstSpeedAnimations(qCAnimationPtr(&forward), qCAnimationPtr(&backward), qCAnimationPtr(&positive),
                                qCAnimationPtr(&negative));
    two.SetSecondSpeedAnimations(f, f, f, f);
    two.SetSpeedWeight(0.8f);
    two.SetSecondSpeedTime(0.25f);
    // 0.25 s of the 0.5 s animation is phase 0.5, which is 0.5 s in the 1 s animation of the other
    // speed.
    EXPECT_FLOAT_EQ(two.m_oFirstSpeed.GetTime(), 0.5f);
    two.SetSpeedWeight(1.0f);
    two.Update(AnimStep(0.0f));
    EXPECT_FLOAT_EQ(two.m_oSecondSpeed.GetSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(two.m_oFirstSpeed.GetSpeed(), 0.5f);
    fast.SetDuration(0.0f);
    two.SetFirstSpeedTime(0.3f);
    two.Update(AnimStep(0.1f));
    // A phase worked out from a zero duration could be 0 / 0, and a NaN time would stay NaN in
    // every later update.
    EXPECT_FALSE(std::isnan(two.m_oFirstSpeed.GetTime()));
    two.m_fTimeFactor = 0.0f;
    const f32 held = two.m_oFirstSpeed.GetTime();
    two.Update(AnimStep(0.1f));
    EXPECT_EQ(two.m_oFirstSpeed.GetTime(), held);
    // All four blend nodes drop their pointers to the animations, which are locals of this test.
    for (auto* q : {&quad, &copy, &two.m_oFirstSpeed, &two.m_oSecondSpeed})
        q->SetAnimations({}, {}, {}, {});
}

namespace
{
// The first parameter is the pointer bound into the delegate, so the count lives in the test and
// not in a global.
void CountCall(u32* calls, qCAnimPhysicNode*, const qSTime&)
{
    ++*calls;
}
} // namespace

TEST_F(AnimNodeTest, PhysicNodeReplacesTheEntriesBones)
{
    qCAnimPhysicNode physic;
    physic.Evaluate(pose, false);
    EXPECT_TRUE(pose.IsEmpty());

    physic.m_pSkeleton = qCSkeletonPtr(&skeleton);
    qSPhysicBoneEntry moved;
    moved.m_mMatrix.SetRotationScale(qCQuaternion(), {2, 2, 2});
    // The matrix has to come back out of the pose as separate parts: translation (1, 2, 3) and
    // scale 2.
    moved.m_mMatrix.SetTranslation({1, 2, 3});
    moved.m_uBone = 1;
    physic.m_vEntries.Append(moved);
    moved.m_uBone = 99; // outside the skeleton: skipped
    physic.m_vEntries.Append(moved);
    u32 calls = 0;
    physic.m_oUpdateDelegate = qCAnimPhysicNode::UpdateDelegate::FromFunction<&CountCall>(&calls);
    physic.Update(AnimStep(0.1f));
    EXPECT_EQ(calls, 1u);
    for (bool fallback : {false, true})
    {
        // Bone 1 has an entry, so its result is the same for either flag. Bone 0 has none and
        // rests at the origin both times.
        physic.Evaluate(pose, fallback);
        ASSERT_EQ(pose.GetCount(), 2u);
        EXPECT_EQ(pose.m_uRootBone, 0u);
        EXPECT_EQ(pose.m_vTransforms[0].m_v3Translation, qCVec3(0, 0, 0));
        EXPECT_EQ(pose.m_vTransforms[1].m_v3Translation, qCVec3(1, 2, 3));
        EXPECT_EQ(pose.m_vTransforms[1].m_v3Scale, qCVec3(2, 2, 2));
    }
    physic.m_pSkeleton = qCSkeletonPtr();
}
