/*
 * Checks the animation blend node by hand-calculated numbers. The fixture plays clips that move a
 * single bone along X, so the output's X shows how much of each clip is in the mix. The node's
 * state and event delegates write their calls as text into notices, with clips named A, B, C in
 * the order Make created them. Each test requests a clip with Play, moves time with Advance and
 * compares output, times and notices.
 */
#include "animation/AnimBlendNode.h"

#include "animation/AnimTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One bone; each animation moves it linearly from x0 to x1 over its duration.
class AnimBlendNodeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    void SetUp() override
    {
        skeleton.AddBone("Root"_qs);
        skeleton.Finalize();
        node.SetSkeleton(qCSkeletonPtr(&skeleton));
        node.m_oStateDelegate = qCAnimBlendNode::StateDelegate::FromFunction<&OnState>(this);
        node.m_oEventDelegate = qCAnimBlendNode::EventDelegate::FromFunction<&OnEvent>(this);
    }

    qCAnimationPtr Make(f32 x0, f32 x1, f32 duration)
    {
        auto& animation = *animations.emplace_back(std::make_unique<qCAnimation>());
        qCAnimationTrack& track = animation.AddTrack("Root"_qs, false);
        qSBoneTransform key;
        key.m_v3Translation = {x0, 0, 0};
        track.AddKey(0.0f, key);
        key.m_v3Translation = {x1, 0, 0};
        track.AddKey(duration, key);
        animation.SetDuration(duration);
        // Marked as loaded by hand, since the keys are made here and not read from a file.
        animation.m_uLoaded = 1;
        return qCAnimationPtr(&animation);
    }

    static void OnState(AnimBlendNodeTest* self, qCAnimation* animation, f32 time, u32 reason)
    {
        // The time is cut to four characters, not rounded: 0.100000 gives "0.10". The last number
        // is the reason: in these tests 1 when another Play replaces the clip, 0 when it reaches
        // its end.
        self->notices.push_back("state " + self->Name(animation) + " " + std::to_string(time).substr(0, 4) + " " +
                                std::to_string(reason));
    }
    static void OnEvent(AnimBlendNodeTest* self, qCAnimation* animation, f32 time)
    {
        self->notices.push_back("event " + self->Name(animation) + " " + std::to_string(time).substr(0, 4));
    }
    std::string Name(const qCAnimation* animation) const
    {
        for (std::size_t i = 0; i < animations.size(); ++i)
            if (animations[i].get() == animation)
                return std::string(1, char('A' + i));
        return "?";
    }
    f32 OutX() const { return node.GetOutput().m_vTransforms[0].m_v3Translation.m_fX; }

    qCSkeleton skeleton;
    // Held by pointer, so that the addresses given to the node stay valid when the vector grows.
    std::vector<std::unique_ptr<qCAnimation>> animations;
    std::vector<std::string> notices;
    // Declared last and so destroyed first, while the skeleton and the clips it refers to still
    // exist.
    qCAnimBlendNode node;
};
} // namespace

TEST_F(AnimBlendNodeTest, CrossFadeBlendsThenShowsTheNewAnimation)
{
    const qCAnimationPtr a = Make(0, 0, 1);
    const qCAnimationPtr b = Make(10, 10, 1);
    node.Play(qSAnimPlayRequest({}, a), 0.5f); // nothing playing: immediate
    i32 wraps = 0;
    ASSERT_TRUE(node.Advance(AnimStep(0.1f), wraps));
    EXPECT_EQ(OutX(), 0.0f);

    node.Play(qSAnimPlayRequest({}, b), 0.5f);
    EXPECT_EQ(notices, std::vector<std::string>{"state A 0.10 1"});
    ASSERT_TRUE(node.Advance(AnimStep(0.25f), wraps));
    EXPECT_TRUE(node.IsCrossFading());
    // 0.25 s of a 0.5 s fade is half way from 0 to 10.
    EXPECT_FLOAT_EQ(OutX(), 5.0f);
    ASSERT_TRUE(node.Advance(AnimStep(0.25f), wraps));
    EXPECT_FALSE(node.IsCrossFading());
    EXPECT_EQ(OutX(), 10.0f);
    // A clip that has left the mix reports -1.
    EXPECT_EQ(node.GetAnimationTime(a.Get()), -1.0f);

    // Blend time 0 switches at once.
    node.Play(qSAnimPlayRequest({}, a), 0.0f);
    node.Advance(AnimStep(0.1f), wraps);
    EXPECT_EQ(OutX(), 0.0f);
    // B had played two steps of 0.25 s when it was replaced.
    EXPECT_EQ(notices.back(), "state B 0.50 1");

    // No time and nothing pending: nothing happens; SetTime asks for one advance.
    EXPECT_FALSE(node.Advance(AnimStep(0.0f), wraps));
    node.SetTime(0.5f);
    EXPECT_TRUE(node.Advance(AnimStep(0.0f), wraps));
}

TEST_F(AnimBlendNodeTest, ReversalContinuesTheVisibleMixAndAThirdRequestSnapshots)
{
    const qCAnimationPtr a = Make(0, 0, 1);
    const qCAnimationPtr b = Make(10, 10, 1);
    const qCAnimationPtr c = Make(20, 20, 1);
    i32 wraps = 0;
    node.Play(qSAnimPlayRequest({}, a), 0.0f);
    node.Advance(AnimStep(0.1f), wraps);
    node.Play(qSAnimPlayRequest({}, b), 0.5f);
    node.Advance(AnimStep(0.15f), wraps); // 30 %
    EXPECT_FLOAT_EQ(OutX(), 3.0f);

    node.Play(qSAnimPlayRequest({}, a), 0.4f);
    EXPECT_EQ(notices.back(), "state B 0.15 1");
    // A still shows 70 % when it is asked for again, so the new 0.4 s fade begins at 0.7 of its
    // length, 0.28 s, and the picture does not jump.
    EXPECT_FLOAT_EQ(node.m_fBlendElapsed, 0.7f * 0.4f);
    EXPECT_EQ(node.GetCurrentAnimation(), a.Get());
    // A goes on from its own time, 0.1 + 0.15, and does not restart.
    EXPECT_FLOAT_EQ(node.GetAnimationTime(a.Get()), 0.25f);
    // Setting the time it already has makes the node accept a step of zero, which renews the
    // output without moving anything.
    node.SetTime(node.m_fCurrentTime);
    node.Advance(AnimStep(0.0f), wraps);
    EXPECT_NEAR(OutX(), 3.0f, 1e-4f); // B still shows 30 %

    node.Play(qSAnimPlayRequest({}, c), 0.5f);
    EXPECT_TRUE(node.m_bSnapshotMode);
    // A third clip during a fade blends from a frozen copy of the mix. Moving that copy to 40
    // proves that it is the source: half way to C is then 30, where the untouched mix of about 3
    // would give 11.5.
    node.BlendFromSnapshot(qSAnimPlayRequest({}, c), 0.5f).m_vTransforms[0].m_v3Translation.m_fX = 40.0f;
    node.Advance(AnimStep(0.25f), wraps);
    EXPECT_FLOAT_EQ(OutX(), 30.0f); // halfway from the changed snapshot to C
    node.Advance(AnimStep(0.25f), wraps);
    EXPECT_EQ(OutX(), 20.0f);
    EXPECT_FALSE(node.IsCrossFading());
}

TEST_F(AnimBlendNodeTest, EndAndEventNoticesBothWays)
{
    const qCAnimationPtr a = Make(0, 2, 2);
    i32 wraps = 0;
    struct Case
    {
        f32 speed;
        f32 start;
        f32 event;
        f32 fireAfter; // seconds of play until the event
    };
    // The clip lasts 2 s. An event of -0.5 counts back from the end and comes after 1.5 s; played
    // backwards from 2, an event of 0.5 is also due after 0.5 s, at clip time 1.5.
    const Case cases[] = {{1, 0, 0.5f, 0.5f}, {1, 0, -0.5f, 1.5f}, {-1, 2, 0.5f, 0.5f}};
    for (const Case& c : cases)
    {
        notices.clear();
        node.Stop();
        node.Play(qSAnimPlayRequest(qSAnimPlayRequest(false, qSRootMotion::None, c.start, c.speed, c.event), a), 0.0f);
        // Drops what Stop and Play reported about the previous case, so that the loop waits for
        // this one's event.
        notices.clear();
        u32 steps = 0;
        // The limit of 40 steps is 4 s, twice the clip, so a missing event fails the test instead
        // of hanging it.
        while (notices.empty() && steps < 40)
        {
            node.Advance(AnimStep(0.1f), wraps);
            ++steps;
        }
        // An event shows only after the step that reaches it, so the tolerance is just over one
        // step.
        EXPECT_NEAR(steps * 0.1f, c.fireAfter, 0.11f) << c.speed << " " << c.event;
        // Another 3 s runs past the end in each case, so a notice sent twice would be counted.
        for (u32 i = 0; i < 30; ++i)
            node.Advance(AnimStep(0.1f), wraps);
        ASSERT_EQ(notices.size(), 2u) << c.speed << " " << c.event; // once each
        // The end notice gives 2.00 in the backwards case too.
        EXPECT_EQ(notices[1], "state A 2.00 0");
    }
    node.Stop();
    EXPECT_EQ(node.GetCurrentAnimation(), nullptr);
}

// Backwards, a time leaving the event's place (or the start) fires, the first frame included.
TEST_F(AnimBlendNodeTest, BackwardsTheEventAndTheStartFireWhenTheTimeLeavesThem)
{
    const qCAnimationPtr a = Make(0, 2, 2);
    i32 wraps = 0;
    // Backwards, the event of 0.5 lies at 2 - 0.5 = 1.5, exactly where play starts, so the first
    // step leaves it and fires. The notice carries the event's time as requested, 0.50.
    node.Play(qSAnimPlayRequest(qSAnimPlayRequest(true, qSRootMotion::None, 1.5f, -1.0f, 0.5f), a), 0.0f);
    notices.clear();
    node.Advance(AnimStep(0.1f), wraps);
    EXPECT_EQ(notices, (std::vector<std::string>{"event A 0.50"}));

    // From 0 backwards the first step already leaves the start, which counts as the end of a pass.
    node.Play(qSAnimPlayRequest(qSAnimPlayRequest(true, qSRootMotion::None, 0.0f, -1.0f, qSAnimPlayRequest::kNoEvent), a),
              0.0f);
    notices.clear();
    node.Advance(AnimStep(0.1f), wraps);
    EXPECT_EQ(notices, (std::vector<std::string>{"state A 2.00 0"}));
}

namespace
{
// Counts the bone lines of each colour.
class ColourCounter : public qCImRenderer
{
public:
    void DrawLine(const qCVec3&, const qCVec3&, const qSImDrawParams& params) override
    {
        // Keyed by red and green only: poses whose colours differ in blue or alpha alone would be
        // counted together.
        ++lines[{params.m_oColor.m_fR, params.m_oColor.m_fG}];
    }
    std::map<std::pair<f32, f32>, u32> lines;
};
} // namespace

TEST_F(AnimBlendNodeTest, DebugDrawShowsEachPoseOfTheFade)
{
    const qCAnimationPtr a = Make(0, 0, 1);
    const qCAnimationPtr b = Make(10, 10, 1);
    i32 wraps = 0;
    std::vector<size_t> seen;
    ColourCounter idle;
    node.DebugDraw(idle, qCMatrix4::Identity);
    seen.push_back(idle.lines.size()); // bind pose
    node.Play(qSAnimPlayRequest({}, a), 0.0f);
    node.Advance(AnimStep(0.1f), wraps);
    ColourCounter playing;
    node.DebugDraw(playing, qCMatrix4::Identity);
    seen.push_back(playing.lines.size()); // current and bind
    node.Play(qSAnimPlayRequest({}, b), 0.5f);
    node.Advance(AnimStep(0.1f), wraps);
    ColourCounter fading;
    node.DebugDraw(fading, qCMatrix4::Identity);
    seen.push_back(fading.lines.size()); // previous, current, blended
    // The skeleton's one bone gives one line per pose, so the number of colours is the number of
    // poses drawn.
    EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 3}));
    for (const auto& entry : fading.lines)
        EXPECT_EQ(entry.second, 1u);
}

// A looping step many durations long still counts every period it wraps, and ends where repeated
// subtraction (or addition) of the duration would: a whole number of periods forwards ends on D.
TEST_F(AnimBlendNodeTest, ALongLoopingStepCountsEveryWrap)
{
    // A duration of 0.125 and the steps below are exact in binary, so times can be compared for
    // equality.
    const qCAnimationPtr a = Make(0, 1, 0.125f);
    struct Case
    {
        f32 speed;
        f32 elapsed;
        i32 wraps;
        f32 time;
    };
    // Forward wraps count down and backward ones up. 0.3125 less two periods leaves 0.0625, hence
    // -2. Ten seconds are 80 periods, but only 79 are taken off, as a time equal to the duration
    // is still inside the loop. Backwards, 80 periods added to -10 give 0, and -10.0625 needs one
    // more.
    const Case cases[] = {
        {1.0f, 0.3125f, -2, 0.0625f},  // short: plain subtraction
        {1.0f, 10.0f, -79, 0.125f},    // 80 periods: ends on D
        {1.0f, 10.0625f, -80, 0.0625f},
        {-1.0f, 10.0f, 80, 0.0f},
        {-1.0f, 10.0625f, 81, 0.0625f},
    };
    for (const Case& c : cases)
    {
        node.Stop();
        node.Play(qSAnimPlayRequest(qSAnimPlayRequest(true, qSRootMotion::None, 0.0f, c.speed, -1.0f), a), 0.0f);
        i32 wraps = 0;
        node.Advance(AnimStep(c.elapsed), wraps);
        EXPECT_EQ(wraps, c.wraps) << c.speed << " x " << c.elapsed;
        EXPECT_EQ(node.GetAnimationTime(a.Get()), c.time) << c.speed << " x " << c.elapsed;
    }
    // A step so long that subtracting D no longer changes the time still ends, inside the loop.
    node.Stop();
    node.Play(qSAnimPlayRequest(qSAnimPlayRequest(true, qSRootMotion::None, 0.0f, 1.0f, -1.0f), a), 0.0f);
    i32 wraps = 0;
    // Near 1e9 neighbouring floats are 64 apart, so taking off 0.125 changes nothing. The true
    // count, about 8e9, does not fit an i32, and the expected value is the limit it is held at.
    node.Advance(AnimStep(1e9f), wraps);
    EXPECT_EQ(wraps, -2147483647);
    EXPECT_EQ(node.GetAnimationTime(a.Get()), 0.125f);
}
