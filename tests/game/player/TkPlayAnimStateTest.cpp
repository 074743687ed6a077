// The play-animation state on a body machine: plays end after their length at their speed, their
// loops or their longest time; a request while playing restarts; a missing animation ends at once
// and tells its requesters; a component whose entity goes is forgotten.
#include "TkPlayerTestSupport.h"
#include "kernel/system/LogTestSupport.h"

#include "animation/EntityAnimNode.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/player/states/TkPlayAnimState.h"
#include "meta/MetaClass.h"

namespace
{
// An animation node of a given length.
class CTkAnimNode : public qIEntityCpntAnimNode
{
    Q_META_CLASS(CTkAnimNode, 0x7E6D0207u)

public:
    // There is no real animation behind the node; the tests need only its length.
    qIAnimNode* GetAnimNode() override { return nullptr; }
    f32 GetDuration() const override { return m_fLength; }
    f32 m_fLength = 1.0f;
};

// Ties the settings to CTkAnimNode through the meta class, so that an entity made from them
// carries that component.
class CTkAnimNodeSettings : public qIEntityCpntAnimNodeSettings
{
    Q_META_CLASS(CTkAnimNodeSettings, 0x7E6D0208u)

public:
    const qIMetaClass* GetCpntMetaClass() const override { return CTkAnimNode::s_pMetaClass; }
};
} // namespace

Q_META_CLASS_REGISTER(CTkAnimNode, qIEntityCpntAnimNode, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CTkAnimNodeSettings, qIEntityCpntAnimNodeSettings, MetaClassOption_NoCopy, nullptr)

namespace
{
using PlayAnim = qCTkEntityCpntEnhancedStatePlayAnim;
// One step at 60 frames a second. The tolerance of 1.5 steps used below is thus 0.025 seconds.
constexpr f32 kPlayDt = 1.0f / 60.0f;

// Sets up two entities: the player's, with the play state and the machine that switches it, and a
// visual one holding the animation node. They are separate so that a test can destroy the visual
// while the state is still playing.
class TkPlayAnimStateTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oPlay, "play");
        TkName(m_oMain, "main");
        TkName(m_oNode, "node");
        m_oMain.m_vStates.Append(qCEntityCpntPicker());
        // The picker has to be appended first, as this indexes it. It names the state "play", the
        // name given to m_oPlay above.
        TkPick(m_oMain.m_vStates[0], "play");
        Add(m_oPlay);
        Add(m_oMain);
        Build();
        // Only the machine is activated by hand; entering and leaving the play state is left to
        // it.
        Get<qIEntityCpnt>("main")->Activate();
        qCTVector<qIEntityCpntSettings*> visual;
        visual.Append(&m_oNode);
        m_pVisual = MakeEntity(visual);
    }
    void TearDown() override
    {
        TkPlayerEntityTest::TearDown();
        // May already be empty, since one test destroys the visual itself; resetting an empty
        // pointer does nothing.
        m_pVisual.reset();
    }
    PlayAnim* Play() const { return Get<PlayAnim>("play"); }
    // Dereferences m_pVisual, so it must not be called once the visual is gone. Frame checks for
    // that first.
    CTkAnimNode* Node() const { return static_cast<CTkAnimNode*>(m_pVisual->FindCpnt(CTkAnimNode::s_pMetaClass)); }
    qCEntityCpntEnhancedState* Current() const
    {
        return Get<qCEntityCpntEnhancedStateMachine>("main")->GetCurrentState();
    }
    // One step, the animator's hand-over done as it does after the machine's step.
    void Frame(bool handOver = true)
    {
        qSTime time;
        time.m_fElapsed = kPlayDt;
        m_oHost.m_aoSchedulers[EntityPhase_Step].Update(time);
        // Comes after the update, so the step that enters the state also ends with a node handed
        // over, and the next step has something to play. Passing false stands for an animation
        // that is never found.
        if (handOver && Current() == Play() && m_pVisual)
            Play()->SetPlayedAnimation(Node());
    }
    // Steps from the request until the play ends; the elapsed time it reached.
    f32 PlayFor(f32 limit, bool handOver = true)
    {
        Frame(handOver); // enters
        int steps = 0;
        // The limit stops the loop for a play that never ends: 20 seconds is about 1200 steps,
        // after which the state is still current.
        while (Current() == Play() && steps * kPlayDt < limit)
        {
            Frame(handOver);
            ++steps;
        }
        // Read after the state has been left, so the elapsed time has to survive the end of the
        // play.
        return Play()->GetElapsed();
    }
    static qCTkAnimationOptions Options(f32 speed, bool loop, u32 count, f32 maxDuration)
    {
        qCTkAnimationOptions o;
        o.m_fSpeed = speed;
        o.m_bLoop = loop;
        o.m_uLoopCount = count;
        o.m_fMaxDuration = maxDuration;
        return o;
    }
public:
    // Public because the tests are derived classes that name it as
    // &TkPlayAnimStateTest::OnFinished, and C++ does not let a derived class form such a pointer
    // to a protected member of its base.
    void OnFinished(PlayAnim*) { ++m_iFinished; }

protected:
    qCTkEntityCpntEnhancedStatePlayAnimSettings m_oPlay;
    qCEntityCpntEnhancedStateMachineSettings m_oMain;
    CTkAnimNodeSettings m_oNode;
    std::unique_ptr<qCEntity> m_pVisual;
    int m_iFinished = 0;
};
} // namespace

TEST_F(TkPlayAnimStateTest, PlaysEndByLengthAndSpeedLoopsOrLongestTime)
{
    Play()->GetFinishedListeners().ConnectMember<&TkPlayAnimStateTest::OnFinished>(this);
    // The node lasts 1 second, so a play ends at loops times 1 divided by speed: 0.5 for one pass
    // at speed 2, and 1.0 for two loops at speed 2. The last row has no loop count and ends by its
    // longest time of 3.
    struct Case
    {
        qCTkAnimationOptions options;
        f32 ended; // the elapsed time the play ends at
    } cases[] = {
        {Options(2.0f, false, 0, 0.0f), 0.5f},
        {Options(1.0f, false, 0, 0.0f), 1.0f},
        {Options(1.0f, true, 2, 0.0f), 2.0f},  // strictly past two loops
        {Options(2.0f, true, 2, 0.0f), 1.0f},
        {Options(1.0f, true, 0, 3.0f), 3.0f},  // strictly past the longest time
    };
    int finished = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ended);
        Play()->Play(4, c.options);
        const f32 elapsed = PlayFor(10.0f);
        EXPECT_NE(Current(), Play());
        // Time moves in whole steps and some limits must be strictly passed, so the end may come a
        // step late.
        EXPECT_NEAR(elapsed, c.ended, 1.5f * kPlayDt);
        // The count goes up by one per play, so a second notification for the same play would fail
        // as well.
        EXPECT_EQ(m_iFinished, ++finished);
        EXPECT_EQ(Play()->GetRequestedAnimation(), -1);
        EXPECT_EQ(Play()->GetOptions().m_fSpeed, 1.0f); // back to the defaults
    }
    // Looping without a count or a limit never ends by itself; Stop does.
    Play()->Play(4, Options(1.0f, true, 0, 0.0f));
    PlayFor(20.0f);
    EXPECT_EQ(Current(), Play());
    Play()->Stop();
    // The end is looked for after one more step of the machine.
    Frame();
    EXPECT_NE(Current(), Play());
    EXPECT_EQ(m_iFinished, finished + 1);
    // The listener points at this fixture, so it is taken off before the teardown begins.
    Play()->GetFinishedListeners().RemoveMember<&TkPlayAnimStateTest::OnFinished>(this);
}

TEST_F(TkPlayAnimStateTest, ARequestWhilePlayingRestartsWithTheLastOne)
{
    // Loops without an end, so that only the restart can cut it short.
    Play()->Play(4, Options(1.0f, true, 0, 0.0f));
    Frame();
    Frame();
    ASSERT_EQ(Current(), Play());
    // Two requests before the next step: the second must win with both its number and its options.
    // At speed 0.5 the 1-second node then takes 2 seconds, which the last check measures.
    Play()->Play(5, Options(1.0f, true, 0, 0.0f));
    Play()->Play(6, Options(0.5f, false, 0, 0.0f));
    EXPECT_TRUE(Play()->IsRestartPending());
    Frame(); // ends and enters again at once
    EXPECT_EQ(Current(), Play());
    EXPECT_EQ(Play()->GetRequestedAnimation(), 6);
    EXPECT_FALSE(Play()->IsRestartPending());
    // Zero elapsed time shows that the play was entered anew and did not merely change its
    // animation.
    EXPECT_EQ(Play()->GetElapsed(), 0.0f);
    EXPECT_NEAR(PlayFor(5.0f), 2.0f, 1.5f * kPlayDt);
}

TEST_F(TkPlayAnimStateTest, AMissingAnimationEndsAtOnceAndARemovedRequesterIsNotTold)
{
    struct CRequester
    {
        void OnFinished(PlayAnim*) { ++m_iCalls; }
        int m_iCalls = 0;
    } stays, leaves;
    Play()->GetFinishedListeners().ConnectMember<&CRequester::OnFinished>(&stays);
    Play()->GetFinishedListeners().ConnectMember<&CRequester::OnFinished>(&leaves);
    // Both listeners use the same member function, so the removal has to tell them apart by
    // object.
    Play()->GetFinishedListeners().RemoveMember<&CRequester::OnFinished>(&leaves);
    Play()->Play(59, Options(1.0f, false, 0, 0.0f));
    CLogCapture log;
    Frame(false);
    // The state is entered even with nothing to play; it is the following step that ends it.
    ASSERT_EQ(Current(), Play());
    Frame(false);
    EXPECT_NE(Current(), Play());
    EXPECT_FALSE(log.Contains("Play animation")) << "a play with nothing to play simply ends";
    EXPECT_EQ(stays.m_iCalls, 1);
    EXPECT_EQ(leaves.m_iCalls, 0);
    // The listener is a local of this test and the state outlives the test body, so it must be
    // disconnected here.
    Play()->GetFinishedListeners().RemoveMember<&CRequester::OnFinished>(&stays);
}

TEST_F(TkPlayAnimStateTest, AComponentWhoseEntityGoesIsForgottenAndThePlayEnds)
{
    // An endless loop, so the play can end only through the loss of its node.
    Play()->Play(4, Options(1.0f, true, 0, 0.0f));
    Frame();
    Frame();
    ASSERT_EQ(Play()->GetPlayedAnimation(), Node());
    m_pVisual.reset();
    // Checked before another step runs: destroying the entity must itself clear the pointer, or
    // the next update would use a freed component.
    EXPECT_EQ(Play()->GetPlayedAnimation(), nullptr);
    Frame();
    EXPECT_NE(Current(), Play());
}
