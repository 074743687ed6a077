/*
 * Checks the free functions that play, show, stop, save and restore an animation on a graphic
 * object, including the warnings they log when nothing can play. Everything is built in memory: a
 * skinned box, a one-bone skeleton and a 2 s animation. The functions act on the object's
 * animation tree, and the tests read the result from that tree's current animation, time and
 * speed. State changes come back through a delegate that appends a digit per reason to a string.
 */
#include "world/StaticMeshAnimation.h"

#include "animation/AnimGraphic3dObject.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/GeometryTestSupport.h"
#include "world/AnimatedMeshGo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// An animated graphic object on a one-bone skinned box, and a plain one; a 2 s animation.
class StaticMeshAnimationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        qCGeometryPtr geometry = MakeDynamicGeometry();
        geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "body"));
        qCSkeletonPtr skeleton = CreateDynamicSkeleton();
        skeleton->AddBone("Root"_qs);
        skeleton->Finalize();
        geometry->m_pSkeleton = skeleton;
        animated.SetGeometry(geometry);
        // Both objects share the skinned geometry, so they differ only in type. The warning for
        // the plain one therefore depends on the object's class and not on a lacking skeleton.
        plain.SetGeometry(geometry);

        animation.AddTrack("Root"_qs, false).AddKey(0.0f, qSBoneTransform());
        // The only key lies at time 0, so the length is set by hand. The backwards start times
        // depend on it.
        animation.SetDuration(2.0f);
        // The animation was never read from a file, so it is marked as loaded by hand.
        animation.m_uLoaded = 1;
        animated.m_oAnimTree.m_oStateDelegate =
            qCAnimBlendNode::StateDelegate::FromFunction<&StaticMeshAnimationTest::OnState>(this);
    }
    void TearDown() override
    {
        animated.ClearGeometry();
        plain.ClearGeometry();
        // Members are destroyed in reverse order, reasons first. The tree is stopped here, while
        // the string that the delegate writes to is still alive.
        animated.m_oAnimTree.Stop();
    }
    // One character per call keeps the order of the reasons, which works as a digit for values 0
    // to 9.
    static void OnState(StaticMeshAnimationTest* self, qCAnimation*, f32, u32 reason) { self->reasons += char('0' + reason); }
    qCAnimationPtr Animation() { return qCAnimationPtr(&animation); }
    const qCAnimBlendNode& Tree() const { return animated.m_oAnimTree; }

    qCAnimation animation;
    qCAnimGraphic3dObject animated;
    qCGraphic3dObject plain;
    std::string reasons;
};

TEST_F(StaticMeshAnimationTest, PlayRequestsWarnOncePerCallWhenNothingCanPlay)
{
    const qSAnimPlayRequest request(qSAnimPlayRequest(), Animation());
    struct Case
    {
        qCGraphic3dObject* object;
        bool missing;
        const char* warning;
    };
    // The case that succeeds must come last: once it plays, the tree has a current animation and
    // the null checks of the failing cases would no longer hold.
    const Case cases[] = {
        {nullptr, false, "Can't play anim '[dynamic Animation]', no graphic object"},
        {&plain, false, "Can't play anim '[dynamic Animation]', graphic object is not animated"},
        {&animated, true, "Anim '[dynamic Animation]' had error while loading"},
        {&animated, false, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new capture per case makes the count of one line apply to a single call.
        CLogCapture log;
        animation.m_bMissing = c.missing;
        PlayAnimationRequest(c.object, request, 0.0f);
        if (c.warning)
        {
            ASSERT_EQ(log.Lines().size(), 1u) << c.warning;
            EXPECT_EQ(log.Lines()[0].m_eLevel, qSLogLevel::Warn);
            EXPECT_NE(log.Lines()[0].m_sText.find(c.warning), std::string::npos) << log.Lines()[0].m_sText;
            EXPECT_EQ(Tree().GetCurrentAnimation(), nullptr);
        }
        else
        {
            EXPECT_TRUE(log.Lines().empty());
            EXPECT_EQ(Tree().GetCurrentAnimation(), &animation);
        }
    }
    // No animation: nothing at all.
    CLogCapture log;
    // Neither an object nor an animation is given, and still nothing is logged. The one line
    // counted below belongs to the call by name.
    PlayAnimationRequest(nullptr, qSAnimPlayRequest(), 0.0f);
    PlayAnimationByName(&animated, "Walk"_qs, qSAnimPlayRequest(), 0.0f);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains({"Anim 'Walk' could not be loaded"}, qSLogLevel::Warn));
}

TEST_F(StaticMeshAnimationTest, FromTimeBackwardsShowAndStop)
{
    struct Case
    {
        f32 time;
        f32 speed;
        f32 start;
    };
    // At a speed of zero or less the time is counted from the end: 2 - 0.25 = 1.75 and 2 - 0.5 =
    // 1.5.
    for (const Case c : {Case{0.25f, 1.0f, 0.25f}, Case{0.25f, -1.0f, 1.75f}, Case{0.5f, 0.0f, 1.5f}})
    {
        PlayAnimationFromTime(&animated, Animation(), c.time, false, c.speed);
        EXPECT_FLOAT_EQ(Tree().m_fCurrentTime, c.start) << c.speed;
        EXPECT_EQ(Tree().m_oCurrentState.m_fSpeed, c.speed);
        EXPECT_FALSE(Tree().m_oCurrentState.m_bLoop);
    }
    // Showing also leaves the speed at 0 but takes the time as given, so 1.2 stays 1.2 and does
    // not become 0.8.
    ShowAnimationAtTime(&animated, Animation(), 1.2f, true);
    EXPECT_FLOAT_EQ(Tree().m_fCurrentTime, 1.2f);
    EXPECT_EQ(Tree().m_oCurrentState.m_fSpeed, 0.0f);
    // The plays above may have added reasons, so the string is emptied to leave only what stopping
    // reports.
    reasons.clear();
    StopAnimation(&animated);
    EXPECT_EQ(reasons, "2");
    EXPECT_EQ(Tree().GetCurrentAnimation(), nullptr);
    StopAnimation(&plain); // nothing to stop
}

TEST_F(StaticMeshAnimationTest, StateKeepsTimeAndSpeedAndARestoreThatCannotLoadPlaysNothing)
{
    qCAnimatedMeshGoState idle;
    SaveAnimationState(&animated, idle);
    EXPECT_TRUE(idle.m_rrAnim.IsEmpty());
    EXPECT_EQ(idle.m_fCurAnimSpeed, 1.0f);

    PlayAnimationFromTime(&animated, Animation(), 1.25f, false, 0.5f);
    qCAnimatedMeshGoState state;
    SaveAnimationState(&animated, state);
    EXPECT_EQ(state.m_fCurAnimTime, 1.25f);
    EXPECT_EQ(state.m_fCurAnimSpeed, 0.5f);

    // Stopped first, so that a current animation after the restore could only come from the
    // restore itself.
    StopAnimation(&animated);
    state.m_rrAnim.Set("Animations"_qs, "Nothing.anim.ot"_qs);
    state.m_bVisible = false;
    CLogCapture log;
    RestoreAnimationState(&animated, state);
    EXPECT_FALSE(log.Contains({"had error while loading"}, qSLogLevel::Warn)) << log.Text();
    EXPECT_EQ(Tree().GetCurrentAnimation(), nullptr);
    PurgeUnusedResources();
}
} // namespace
