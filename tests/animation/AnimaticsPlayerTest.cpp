/*
 * Plays, updates, jumps and stops an animatics player step by step and checks what its blender,
 * timelines and handlers hold afterwards. The fixture sets up the groups and puts its own
 * animations straight into their alternates, so the tests need no resource database. A test
 * typically starts a group, advances time in equal steps and reads the player's public state.
 * Alternate weights of 0 and 1 take the chance out of the random picks. The player's events come
 * back into the fixture, which records them and can start another group from inside the callback.
 */
#include "animation/Animatics.h"

#include "animation/AnimTestSupport.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A player on a one-bone skeleton with two internal groups: "Walk" (two alternates of 2 s) and
// "Turn" (one alternate of 3 s, reversed), the animations made in code.
class AnimaticsPlayerTest : public ::testing::Test
{
protected:
    // Runs before the first fixture object is constructed, so the meta system is up before the
    // animations and the player are built as members.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_pSkeleton = CreateDynamicSkeleton();
        m_pSkeleton->AddBone("Root"_qs);
        m_pSkeleton->Finalize();
        for (qCAnimation* animation : {&m_oWalkA, &m_oWalkB, &m_oTurn})
        {
            // The one key is added twice: untouched at time 0, then moved by 2 along the third
            // axis at the animation's end. The root bone therefore travels in a straight line, at
            // 1 unit per second for the 2 s walks.
            qSBoneTransform key;
            animation->AddTrack("Root"_qs, false).AddKey(0.0f, key);
            key.m_v3Translation = qCVec3(0.0f, 0.0f, 2.0f);
            animation->GetTrack(0).AddKey(animation == &m_oTurn ? 3.0f : 2.0f, key);
            animation->SetDuration(animation == &m_oTurn ? 3.0f : 2.0f);
            // These animations never go through a resource load, so their loaded mark is set by
            // hand.
            animation->m_uLoaded = 1;
        }
        m_oPlayer.m_oBlender.m_oNode.SetSkeleton(m_pSkeleton);
        // A group made this way already has one alternate. That is why "Walk" adds just one more
        // to get two, and "Turn" uses index 0 without adding.
        m_oPlayer.SetGroupCount(2);
        qCAnimaticsGroup* walk = Group(0);
        walk->m_sName = "Walk"_qs;
        walk->AddAlternate();
        Hold(*walk->m_vpAlternates[0], m_oWalkA, "WalkA");
        Hold(*walk->m_vpAlternates[1], m_oWalkB, "WalkB");
        qCAnimaticsGroup* turn = Group(1);
        Hold(*turn->m_vpAlternates[0], m_oTurn, "Turn");
        turn->m_vpAlternates[0]->m_bRevertAnimation = true;
        m_oPlayer.m_oEventHandler = qCAnimaticsPlayer::EventHandler::FromMember<&AnimaticsPlayerTest::OnEvent>(this);
    }
    void TearDown() override
    {
        // Stopping comes first because it clears the blender's pointer to the current animatic,
        // which belongs to one of the groups removed on the next line.
        m_oPlayer.Stop();
        m_oPlayer.SetGroupCount(0);
    }
    // Gives the alternate a path and, in place of a load, the pointer to the fixture's animation.
    // The timeline gets the animation's duration, so both end at the same time.
    static void Hold(qCAlternateAnimatic& alternate, qCAnimation& animation, const char* name)
    {
        alternate.m_oAnimation.Set("Animations"_qs, qCTStringRef<>(name));
        alternate.m_oAnimation.GetPointer() = qCAnimationPtr(&animation);
        alternate.m_oCinematic.m_fDuration = animation.GetDuration();
    }
    qCAnimaticsGroup* Group(i32 index) { return m_oPlayer.m_oAnimaticSet.GetGroup(index); }
    // Called by the player in the middle of an update. The name is recorded before the optional
    // switch, so the log shows the group that raised the event and not the one started in answer
    // to it.
    void OnEvent(qCAnimaticsGroup* group, qCAnimation*)
    {
        m_vEvents.push_back(group ? group->m_sName.CStr() : "none");
        if (m_bSwitchOnEvent)
            m_oPlayer.PlayGroupIndex(1, qSAnimaticPlayParams(), 0.0f);
    }
    // Splits the time into equal updates: Run(1.7f, 17) makes 17 updates of 0.1 s. Small steps
    // matter where a test needs to stop just short of an event or just past it. With 0 steps
    // nothing happens, and the division is not reached.
    void Run(f32 seconds, u32 steps)
    {
        for (u32 i = 0; i < steps; ++i)
            m_oPlayer.Update(AnimStep(seconds / f32(steps)));
    }

    // Members are destroyed in reverse order, so the player goes before the animations and the
    // skeleton it points to. Keep it declared after them.
    qCSkeletonPtr m_pSkeleton;
    qCAnimation m_oWalkA, m_oWalkB, m_oTurn;
    qCAnimaticsPlayer m_oPlayer;
    std::vector<std::string> m_vEvents;
    bool m_bSwitchOnEvent = false;
};
} // namespace

TEST_F(AnimaticsPlayerTest, ALoopingGroupChainsItsNextPickBeforeTheEnd)
{
    Group(0)->SetProbability(1, 0.0f); // always the first
    qCAlternateAnimatic* first = m_oPlayer.PlayGroupIndex(0, qSAnimaticPlayParams(), qCAnimaticsPlayer::kGroupBlend);
    ASSERT_EQ(first, Group(0)->m_vpAlternates[0]);
    EXPECT_FLOAT_EQ(m_oPlayer.GetPlayParams().m_fEventTime, -0.2f) << "the blend-in before the end";
    // An event time of -0.2 counts back from the end: on the 2 s walk it falls at 1.8 s. After 1.7
    // s nothing has been reported, and the further 0.2 s below crosses that point.
    Run(1.7f, 17);
    EXPECT_TRUE(m_vEvents.empty());
    // The weights are swapped while the first alternate plays. The second one can follow only if
    // the pick is made at the event and not when the group was started.
    Group(0)->SetProbability(0, 0.0f);
    Group(0)->SetProbability(1, 1.0f);
    Run(0.2f, 2);
    EXPECT_EQ(m_vEvents, std::vector<std::string>{"Walk"});
    EXPECT_EQ(m_oPlayer.m_oBlender.m_pCurrent, Group(0)->m_vpAlternates[1]);
    EXPECT_EQ(m_oPlayer.m_oBlender.m_pPrevious, first);
    EXPECT_FALSE(first->m_oCinematic.GetPlayer().m_bIsPlaying) << "the replaced timeline stops";

    // Asking again for the playing alternate with loop on changes nothing.
    qCAnimatic* current = m_oPlayer.m_oBlender.m_pCurrent;
    m_oPlayer.PlayAnimatic(Group(0)->m_vpAlternates[1], 0.2f);
    // A restart would have moved the current alternate into the previous slot, so finding the
    // first one still there shows that the call was ignored.
    EXPECT_EQ(m_oPlayer.m_oBlender.m_pPrevious, first);
    EXPECT_EQ(m_oPlayer.m_oBlender.m_pCurrent, current);
}

TEST_F(AnimaticsPlayerTest, AHandlerThatStartsAnotherGroupStopsTheChain)
{
    m_bSwitchOnEvent = true;
    m_oPlayer.PlayGroupIndex(0, qSAnimaticPlayParams(), qCAnimaticsPlayer::kGroupBlend);
    // The event comes at about 1.8 s and its handler starts the 3 s "Turn", which is far from its
    // end when the 2 s are over. So exactly one event is expected.
    Run(2.0f, 20);
    ASSERT_EQ(m_vEvents.size(), 1u);
    // The handler's group must survive the rest of the update that raised the event. Were the
    // chain to go on, the next pick of group 0 would replace it.
    EXPECT_EQ(m_oPlayer.GetCurrentGroupIndex(), 1);
    EXPECT_EQ(m_oPlayer.m_oBlender.m_pCurrent, Group(1)->m_vpAlternates[0]);
}

TEST_F(AnimaticsPlayerTest, AReversedAnimaticRunsBackwardsButReportsItsOwnTime)
{
    qSAnimaticPlayParams params;
    params.m_fStartTime = 0.5f;
    m_oPlayer.PlayGroupIndex(1, params, 0.0f);
    EXPECT_LT(m_oPlayer.m_oBlender.m_oNode.m_oCurrentState.m_fSpeed, 0.0f);
    // The node runs through the animation from its end: a start of 0.5 s in the animatic's own
    // time becomes 3 - 0.5 = 2.5 s there, with a negative speed. The player and the timeline keep
    // reporting 0.5.
    EXPECT_FLOAT_EQ(m_oPlayer.m_oBlender.m_oNode.m_oCurrentState.m_fStartTime, 2.5f);
    EXPECT_FLOAT_EQ(m_oPlayer.GetCurrentTime(), 0.5f);
    EXPECT_FLOAT_EQ(Group(1)->m_vpAlternates[0]->m_oCinematic.GetPlayer().m_fCurTime, 0.5f);
    Run(1.0f, 10);
    EXPECT_NEAR(m_oPlayer.GetCurrentTime(), 1.5f, 1e-4f);
    EXPECT_NEAR(Group(1)->m_vpAlternates[0]->m_oCinematic.GetPlayer().m_fCurTime, 1.5f, 1e-4f)
        << "the timeline follows the animatic's time";

    // The speed applies as given, not times the alternate's own.
    Group(1)->m_vpAlternates[0]->m_fPlaySpeed = 0.5f;
    // If the alternate's 0.5 were multiplied in, the node would show 1 and not 2.
    m_oPlayer.SetSpeed(2.0f);
    EXPECT_EQ(m_oPlayer.m_oBlender.m_oNode.m_oCurrentState.m_fSpeed, 2.0f);
    m_oPlayer.Stop();
    EXPECT_EQ(m_oPlayer.GetCurrentGroupIndex(), -1);
    EXPECT_EQ(m_oPlayer.m_oBlender.m_pCurrent, nullptr);
    // Stopping a player that is already stopped must change nothing; the group index stays at -1,
    // the value for no group.
    m_oPlayer.Stop();
    EXPECT_EQ(m_oPlayer.GetCurrentGroupIndex(), -1);
}

TEST_F(AnimaticsPlayerTest, AnOffsetGoesThroughTheRebasedStartAndIsHandedOverOnce)
{
    std::vector<qCVec3> handed;
    struct CCatcher
    {
        // Keeps the translation and ignores the rotation. The vector is held by pointer, so the
        // test reads what the handler received from its own local variable.
        void On(const qCVec3& t, const qCQuaternion&) { m_pOut->push_back(t); }
        std::vector<qCVec3>* m_pOut;
    } catcher{&handed};
    m_oPlayer.m_oRootMotionHandler = qCAnimaticsPlayer::RootMotionHandler::FromMember<&CCatcher::On>(&catcher);
    m_oPlayer.PlayGroupIndex(0, qSAnimaticPlayParams(), 0.0f);
    Run(0.5f, 5);
    // Half a second of root movement has been played by now and none of it reached the handler, so
    // what arrives below can only come from the offset.
    EXPECT_TRUE(handed.empty());
    qSAnimaticPlayParams params;
    params.m_v3Offset = qCVec3(1.0f, 0.0f, 0.0f);
    m_oPlayer.PlayGroupIndex(1, params, 0.2f);
    // No update runs between the play call and this check, so the offset is handed over while the
    // group is being started.
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_oPlayer.GetRootTranslation(), qCVec3(0.0f, 0.0f, 0.0f));
    // The offset is cleared from the kept parameters once it has been handed over, so later use of
    // them cannot apply it a second time.
    EXPECT_EQ(m_oPlayer.GetPlayParams().m_v3Offset, qCVec3(0.0f, 0.0f, 0.0f));
}

namespace
{
// The hook gets back the pointer it was registered with, here the address of the test's counter.
// Removing it takes the same pair of pointer and function.
void CountStart(void* count, qCCinematic*)
{
    ++*static_cast<int*>(count);
}
} // namespace

// Only timelines playing in a game scene built with parameter 0 announce their start, and once.
TEST_F(AnimaticsPlayerTest, TimelinesAnnounceTheirStartOnceAndOnlyInAGameSceneOfParameterZero)
{
    struct SRow
    {
        i32 sceneParameter; // -1: no scene
        int announced;
    };
    for (const SRow row : {SRow{-1, 0}, SRow{2, 0}, SRow{0, 1}})
    {
        SCOPED_TRACE(row.sceneParameter);
        // A scene is built for the row without one too, with parameter 0, but the next line then
        // passes null to the player. That row shows that the context counts, not the mere
        // existence of a scene.
        qCGameScene scene(row.sceneParameter < 0 ? 0 : row.sceneParameter);
        m_oPlayer.SetContext(row.sceneParameter < 0 ? nullptr : &scene, nullptr);
        m_oPlayer.Activate();
        int count = 0;
        AddCinematicStartHook(&count, &CountStart);
        // The groups live on from row to row, so the mark is reset; otherwise a timeline announced
        // in one row would stay silent in the next.
        Group(1)->m_vpAlternates[0]->m_oCinematic.GetPlayer().m_bAnnounced = false;
        m_oPlayer.PlayGroupIndex(1, qSAnimaticPlayParams(), 0.0f);
        m_oPlayer.Stop();
        // The second play is there to show that the mark survives a stop: two starts in the scene
        // of parameter 0 still count as one.
        m_oPlayer.PlayGroupIndex(1, qSAnimaticPlayParams(), 0.0f);
        // The hook holds the address of a counter local to this pass of the loop, so it has to be
        // removed before the pass ends. The context is cleared below for the same reason, as the
        // scene is local too.
        RemoveCinematicStartHook(&count, &CountStart);
        m_oPlayer.Stop();
        m_oPlayer.Deactivate();
        m_oPlayer.ClearContext();
        EXPECT_EQ(count, row.announced);
    }
}

TEST_F(AnimaticsPlayerTest, AJumpWithinThePlayingAnimaticKeepsItsTimelineRunningOnTheAnimationTime)
{
    Group(0)->SetProbability(1, 0.0f);
    qCAlternateAnimatic* walk = m_oPlayer.PlayGroupIndex(0, qSAnimaticPlayParams(), 0.0f);
    ASSERT_EQ(walk, Group(0)->m_vpAlternates[0]);
    Run(0.5f, 5);
    qSAnimaticPlayParams params;
    params.m_fStartTime = 1.0f;
    // The target is the animatic already playing. Treated like a change to another one, the jump
    // would stop the timeline it has just started, as happens to a replaced alternate.
    m_oPlayer.JumpToAnimatic(walk, params);
    qCCinematicPlayer& timeline = walk->m_oCinematic.GetPlayer();
    EXPECT_TRUE(timeline.m_bIsPlaying);
    EXPECT_FLOAT_EQ(timeline.m_fCurTime, 1.0f);

    // A timeline that skips its blocs still follows the time; a stuck one holds.
    timeline.m_bUpdateBlocs = false;
    Run(0.3f, 3);
    // The jump set the time to 1.0, and 0.3 s of updates follow. The timeline has to reach 1.3
    // although its blocs are not updated.
    EXPECT_NEAR(timeline.m_fCurTime, 1.3f, 1e-4f);
    timeline.m_bUpdateBlocs = true;
    timeline.Stick();
    Run(0.3f, 3);
    // The animation has moved on by another 0.3 s, while the stuck timeline stays at 1.3.
    EXPECT_NEAR(timeline.m_fCurTime, 1.3f, 1e-4f);
    timeline.Unstick();
}
