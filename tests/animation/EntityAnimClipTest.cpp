/*
 * Drives an animation clip through intro, loop, outro and follow-up, then an animatic that plays
 * an animation beside a cinematic timeline. The fixtures fill settings in SetUp; a test changes
 * those settings, calls Build() and works on the components it fetches by name. Clip time moves
 * through Run, while the animatic tests mostly write the play node's time by hand and call
 * OnPoseUpdated. Outside values arrive through Source(), and the follow-up reports to a static
 * journal string that is compared as text. The settings tests save to text, and one edits that
 * text into an older form before reading it back.
 */
#include "AnimTestSupport.h"
#include "EntityAnimTestSupport.h"

#include "animation/EntityAnimClip.h"
#include "animation/EntityAnimPlayer.h"
#include "animation/EntityAnimatic.h"
#include "entity/EntitySettings.h"
#include "game_framework/GameScene.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "game_objects/DummyGo.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/Ramp.h"

#include <string>
#include <vector>

// The curve through the given points, joined by straight segments.
static void SetRampPoints(qCControlPointCurve& curve, std::initializer_list<std::pair<f32, f32>> points)
{
    // The range set here is that of x. The y values are free to leave it, as with the ramp below
    // that ends at 2. A bloc later stretches x over its own start and duration.
    qCFloatRamp ramp;
    ramp.SetRange(0.0f, 1.0f);
    for (const auto& [x, y] : points)
        ramp.SetKey(x, y);
    curve.SetFromFloatRamp(ramp);
}

namespace
{
// A clip of intro I, loop L and outro O (test nodes), follow-up F; the stop value and the
// animatic's speed come from the source.
class EntityAnimClipTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        // Components are found by these names, both by Get and by the pickers.
        NameSettings(m_oClip, "Clip");
        // A pick stores a name and is matched when the entity is built, so a component may be
        // renamed or added after it was picked. EntityAnimaticClipTest relies on this to put
        // another component in the place of "L".
        PickCpnt(m_oClip.m_oIntro, "I");
        PickCpnt(m_oClip.m_oLoop, "L");
        PickCpnt(m_oClip.m_oOutro, "O");
        PickCpnt(m_oClip.m_oFollowUp, "F");
        // No source is picked for the duration, so this default counts: the loop lasts 1 s unless
        // a test changes it.
        m_oClip.m_oLoopDuration.m_oDefault = qCEntityValueUnion(1.0f);
        PickSource(m_oClip.m_oStopLoop, qCEntityValueUnion::Type_Bool);
        // The settings have different classes, so each pointer is cast to the common base to form
        // one list.
        for (qIEntityCpntSettings* s : {static_cast<qIEntityCpntSettings*>(&m_oIntro), static_cast<qIEntityCpntSettings*>(&m_oLoop),
                                        static_cast<qIEntityCpntSettings*>(&m_oOutro), static_cast<qIEntityCpntSettings*>(&m_oFollowUp),
                                        static_cast<qIEntityCpntSettings*>(&m_oClip)})
            Add(*s);
    }
    qCEntityCpntAnimClip* Clip() const { return Get<qCEntityCpntAnimClip>("Clip"); }
    CTestNodeCpnt* Node(const char* name) const { return Get<CTestNodeCpnt>(name); }
    // Each frame gets the full elapsed time: Run(1.0f, 5) is five updates of 1 s, not 5 s split in
    // five.
    void Run(f32 elapsed, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            m_oHost.RunPhase(EntityPhase_PostUpdate, elapsed);
    }

    qCEntityCpntAnimClipSettings m_oClip;
    CTestNodeSettings m_oIntro{"I"}, m_oLoop{"L"}, m_oOutro{"O"};
    CJournalCpntSettings m_oFollowUp{"F"};
};
} // namespace

TEST_F(EntityAnimClipTest, IntroLoopAndOutroFollowEachOtherThenTheFollowUpRuns)
{
    Build();
    Clip()->Activate();
    EXPECT_EQ(Clip()->GetState(), qCEntityCpntAnimClip::State_Intro);
    EXPECT_TRUE(Node("I")->IsActive());
    Run(0.5f);
    EXPECT_EQ(Clip()->GetState(), qCEntityCpntAnimClip::State_Intro) << "the intro has not finished";
    // The clip does not time the intro; it asks the node, and only in its update. Setting the flag
    // therefore changes nothing until the next Run.
    Node("I")->m_bFinished = true;
    Run(0.5f);
    EXPECT_EQ(Clip()->GetState(), qCEntityCpntAnimClip::State_Loop);
    EXPECT_TRUE(Node("L")->IsActive());
    // The frame that left the intro does not count towards the loop. Its 0.5 s plus this 0.5 s
    // would already make the full second, yet the loop still holds here and ends one frame later.
    Run(0.5f);
    EXPECT_EQ(Clip()->GetState(), qCEntityCpntAnimClip::State_Loop);
    Run(0.5f);
    EXPECT_EQ(Clip()->GetState(), qCEntityCpntAnimClip::State_Outro) << "one second of loop";
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
    // The outro ends like the intro, by the node's own word. The same update then runs the
    // follow-up, deactivates the clip and takes it off the update phase.
    Node("O")->m_bFinished = true;
    Run(0.1f);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "F+ ");
    EXPECT_FALSE(Clip()->IsActive());
    EXPECT_FALSE(Clip()->IsPhaseRegistered(EntityPhase_PostUpdate));
}

namespace
{
// A state is a function pointer and has no printable form, so it is named by comparison. Null is
// the state before the first one, which is why a first activation reads "none>intro".
const char* ClipStateName(qCEntityCpntAnimClip::State state)
{
    return state == &qCEntityCpntAnimClip::StateIntro  ? "intro"
           : state == &qCEntityCpntAnimClip::StateLoop  ? "loop"
           : state == &qCEntityCpntAnimClip::StateOutro ? "outro"
           : state == nullptr                           ? "none"
                                                        : "other";
}
// The string is the pointer bound into the delegate and comes back as the first argument. Changes
// are appended with a trailing space, so one comparison covers their number and their order.
void RecordClipState(std::string* out, qCEntityCpntAnimClip::State previous, qCEntityCpntAnimClip::State next)
{
    *out += std::string(ClipStateName(previous)) + ">" + ClipStateName(next) + " ";
}
} // namespace

// Every state change is told to the state-change listeners, with the state left and the state
// entered.
TEST_F(EntityAnimClipTest, StateChangesAreToldToTheListeners)
{
    Build();
    std::string changes;
    // The component exists only after Build, and its first change comes inside Activate, so the
    // listener has to be connected between the two.
    Clip()->m_oListeners.Connect(qCEntityCpntAnimClip::Listeners::Delegate::FromFunction<&RecordClipState>(&changes));
    Clip()->Activate();
    EXPECT_EQ(changes, "none>intro ");
    Node("I")->m_bFinished = true;
    Run(0.5f);
    EXPECT_EQ(changes, "none>intro intro>loop ");
    // One step of exactly the loop's duration is enough: the loop ends when 1 s is reached, not
    // when it is exceeded.
    Run(1.0f);
    EXPECT_EQ(changes, "none>intro intro>loop loop>outro ");
}

TEST_F(EntityAnimClipTest, TheStopValueEndsTheLoopAndDeactivatingSkipsTheFollowUp)
{
    // A duration of 0 means no time limit rather than an immediate end, which leaves the stop
    // value as the only thing that can end this loop.
    m_oClip.m_oLoopDuration.m_oDefault = qCEntityValueUnion(0.0f);
    // A picker made with just its owner names no component, so the clip has no intro.
    m_oClip.m_oIntro = qCEntityCpntPicker(&m_oClip);
    Build();
    Clip()->Activate();
    EXPECT_EQ(Clip()->GetState(), qCEntityCpntAnimClip::State_Loop) << "no intro: straight to the loop";
    Run(100.0f);
    EXPECT_EQ(Clip()->GetState(), qCEntityCpntAnimClip::State_Loop) << "a loop of no duration holds";
    Source()->Publish(qCEntityValueUnion(true));
    Run(0.1f);
    EXPECT_EQ(Clip()->GetState(), qCEntityCpntAnimClip::State_Outro);

    // Stopped again from outside: the follow-up never runs.
    Clip()->Deactivate();
    // Activation enters the loop without looking at the stop value, although it is still true. The
    // value is read in the update, so the clip spends one frame in the loop before its outro.
    Clip()->Activate();
    EXPECT_EQ(Clip()->GetState(), qCEntityCpntAnimClip::State_Loop);
    Run(0.1f);
    EXPECT_EQ(Clip()->GetState(), qCEntityCpntAnimClip::State_Outro) << "the stop value is still true";
    // The clip is stopped in its outro before the node reports its end. The later Run must not
    // take that report as a normal finish, which would write "F+ " to the journal.
    Clip()->Deactivate();
    Node("O")->m_bFinished = true;
    Run(0.1f);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
}

TEST_F(EntityAnimClipTest, AClipOfNothingFinishesAtItsActivation)
{
    // With the three parts empty there is no state to wait in. The clip must end at once rather
    // than stay active with nothing to play.
    for (qCEntityCpntPicker* picker : {&m_oClip.m_oIntro, &m_oClip.m_oLoop, &m_oClip.m_oOutro})
        *picker = qCEntityCpntPicker(&m_oClip);
    Build();
    Clip()->Activate();
    // No Run is needed: activation and this flush are enough for the follow-up to appear in the
    // journal.
    m_oHost.Flush();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "F+ ");
    EXPECT_FALSE(Clip()->IsActive());
}

namespace
{
// An animatic as the clip's loop: its animation lasts 1.5 s and its timeline as long.
class EntityAnimaticClipTest : public EntityAnimClipTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, because it names and adds m_oLoop, which is replaced below.
        EntityAnimClipTest::SetUp();
        m_oAnimation.SetDuration(1.5f);
        NameSettings(m_oAnimatic, "L");
        m_oAnimatic.m_bLoop = true;
        m_oAnimatic.m_oCinematic.m_fDuration = 1.5f;
        // The animation is put straight into the reference, so no resource has to be found by
        // name.
        m_oAnimatic.m_rAnimation.GetPointer() = qCAnimationPtr(&m_oAnimation);
        // The same source feeds the clip's stop value as a Bool and this speed as a Float. The
        // type keeps them apart: publishing 0.5 sets the speed and does not end the loop.
        PickSource(m_oAnimatic.m_oSpeed, qCEntityValueUnion::Type_Float);
        // The test node is already added, so it is renamed to free the name "L". The clip's loop
        // picker then finds the animatic.
        NameSettings(m_oLoop, "Unused");
        Add(m_oAnimatic);
    }
    void TearDown() override
    {
        EntityAnimClipTest::TearDown();
        // The animation is a plain member of the fixture and not a heap object, so the settings
        // drop their reference while it still exists, after the base has done its own teardown.
        m_oAnimatic.m_rAnimation.GetPointer() = qCAnimationPtr();
    }
    qCEntityCpntAnimatic* Animatic() const { return Get<qCEntityCpntAnimatic>("L"); }

    qCAnimation m_oAnimation;
    qCEntityCpntAnimaticSettings m_oAnimatic;
};
} // namespace

TEST_F(EntityAnimaticClipTest, LoopByCountLastsTheCyclesAtTheAnimaticsSpeed)
{
    // Counting replaces the 1 s duration that the base fixture set; otherwise the loop would end
    // at the first of the steps below.
    m_oClip.m_oLoopByCount.m_oDefault = qCEntityValueUnion(true);
    m_oClip.m_oLoopCount.m_oDefault = qCEntityValueUnion(2.0f);
    m_oClip.m_oIntro = qCEntityCpntPicker(&m_oClip);
    Build();
    Source()->Publish(qCEntityValueUnion(0.5f));
    EXPECT_FLOAT_EQ(Animatic()->GetPlaySpeed(), 0.5f);
    Clip()->Activate();
    ASSERT_EQ(Clip()->GetState(), qCEntityCpntAnimClip::State_Loop);
    EXPECT_EQ(Animatic()->GetPlayNode().m_pAnimation.Get(), &m_oAnimation);
    // Two cycles of 1.5 s are 3 s of animation, and at speed 0.5 they take 3 / 0.5 = 6 s. Five
    // steps of 1 s fall short and the sixth ends the loop.
    Run(1.0f, 5);
    EXPECT_EQ(Clip()->GetState(), qCEntityCpntAnimClip::State_Loop);
    Run(1.0f);
    EXPECT_EQ(Clip()->GetState(), qCEntityCpntAnimClip::State_Outro) << "2 x 1.5 s at half speed";

    // A speed at or below 1e-7 never ends by count.
    Clip()->Deactivate();
    // At speed 0 the 3 s of animation would take no finite time, so the count cannot end the loop
    // and 100 s pass without a change.
    Source()->Publish(qCEntityValueUnion(0.0f));
    Clip()->Activate();
    Run(100.0f);
    EXPECT_EQ(Clip()->GetState(), qCEntityCpntAnimClip::State_Loop);
}

TEST_F(EntityAnimaticClipTest, TheAnimaticTellsItsEndAndDirectionFromItsSpeed)
{
    m_oAnimatic.m_bLoop = false;
    Build();
    qCEntityCpntAnimatic* animatic = Animatic();
    animatic->Activate();
    EXPECT_EQ(animatic->GetTime(), 0.0f);
    // The argument is a step added to the current time, not a time of its own. From 0, a step of
    // 1.4 stays below the 1.5 s duration and a step of 1.5 reaches it, which already counts as the
    // end.
    EXPECT_FALSE(animatic->IsFinished(1.4f));
    EXPECT_TRUE(animatic->IsFinished(1.5f));

    // Reversed: starts at the timeline's duration and ends below 0.
    Source()->Publish(qCEntityValueUnion(-1.0f));
    EXPECT_TRUE(animatic->IsReversed());
    // The direction follows the published speed at once, but the start time is set at activation.
    // The animatic has to be activated again to begin at its far end.
    animatic->Deactivate();
    animatic->Activate();
    EXPECT_FLOAT_EQ(animatic->GetTime(), 1.5f);
    // Backwards, the end must be passed and not just reached: 1.5 - 1.5 = 0 is still running,
    // while 1.5 - 1.6 = -0.1 is finished.
    EXPECT_FALSE(animatic->IsFinished(1.5f));
    EXPECT_TRUE(animatic->IsFinished(1.6f));

    // The flag is changed after Build, so this also shows that the component reads it from the
    // settings object instead of keeping its own copy.
    m_oAnimatic.m_bLoop = true;
    EXPECT_FALSE(animatic->IsFinished(100.0f)) << "a looping animatic never finishes";
}

namespace
{
// The hook gets back the pointer it was registered with, here the counter of the current row.
void CountStart(void* count, qCCinematic*)
{
    ++*static_cast<int*>(count);
}
} // namespace

// Blending in announces the timeline's start once, and only when the entity lives in a game scene
// built with parameter 0.
TEST_F(EntityAnimaticClipTest, BlendingInAnnouncesTheStartOnceOnlyInAGameSceneOfParameterZero)
{
    Build();
    qCEntityCpntAnimatic* animatic = Animatic();
    EXPECT_EQ(animatic->GetCinematic().m_pOwnerContext, &m_oScene);
    animatic->Activate();
    qCGameScene tool(2), game(0);
    struct SRow
    {
        qIGameScene* scene;
        int announced;
    };
    // The fixture's scene and the scene of parameter 2 stay silent; only the scene of parameter 0
    // expects a call.
    for (const SRow row : {SRow{&m_oScene, 0}, SRow{&tool, 0}, SRow{&game, 1}})
    {
        SCOPED_TRACE(row.announced);
        animatic->GetCinematic().m_pOwnerContext = row.scene;
        // The player remembers that it has announced its start. Without this reset a row could
        // inherit the mark of an earlier one and count 0 for the wrong reason.
        animatic->GetCinematic().GetPlayer().m_bAnnounced = false;
        int count = 0;
        AddCinematicStartHook(&count, &CountStart);
        // Blending in twice shows that the start is announced once per reset and not once per
        // blend, while the player still plays each time.
        for (int i = 0; i < 2; ++i)
        {
            animatic->OnBlendIn();
            EXPECT_TRUE(animatic->GetCinematic().GetPlayer().m_bIsPlaying);
            animatic->OnBlendOut();
        }
        // The hook holds the address of a counter local to this round, so it has to be removed,
        // with the same pair of arguments, before the counter goes out of scope.
        RemoveCinematicStartHook(&count, &CountStart);
        EXPECT_EQ(count, row.announced);
    }
}

TEST_F(EntityAnimaticClipTest, TheFirstTrueAlternateWithAnAnimationIsPlayed)
{
    qCAnimation other;
    other.SetDuration(0.5f);
    // Alternate 0 has an animation but a false condition, 1 is true without an animation, and 2
    // has both. Each of the first two misses just one of the requirements.
    for (int i = 0; i < 3; ++i)
    {
        auto* alternate = new qCAnimaticCpntAnimAlternateSettings;
        alternate->m_oCondition.m_oDefault = qCEntityValueUnion(i != 0);
        if (i != 1)
        {
            alternate->m_rAnimation.Set("Animations"_qs, "Other.anim.ot"_qs);
            alternate->m_rAnimation.GetPointer() = qCAnimationPtr(&other);
        }
        m_oAnimatic.m_vpAlternates.Append(alternate);
    }
    Build();
    Animatic()->Activate();
    EXPECT_EQ(Animatic()->GetPlayNode().m_pAnimation.Get(), &other)
        << "the first is false, the second has no animation: the third plays";
    Animatic()->Deactivate();
    // The other animation lives on this test's stack, while the settings belong to the fixture and
    // last longer. The entity goes first, then the alternates drop their references before the
    // function returns.
    m_pEntity.reset();
    for (qCAnimaticCpntAnimAlternateSettings* alternate : m_oAnimatic.m_vpAlternates)
        alternate->m_rAnimation.GetPointer() = qCAnimationPtr();
}

namespace
{
// Keeps the emitted matrices in order, so a test can tell no emission from an emission of zero by
// the count.
struct CRootMotionLog
{
    void OnRootMotion(const qCMatrix4& motion) { m_vMoves.push_back(motion); }
    std::vector<qCMatrix4> m_vMoves;
};
} // namespace

TEST_F(EntityAnimaticClipTest, TheMoveRampEmitsItsRiseAsAForwardStep)
{
    // "MOVE_ANIM" from 0.5 s for 1 s: up to 1 at its middle, down to 0.25 at its end.
    auto* ramp = new qCBasicFloatRampCineBloc;
    ramp->m_sBlocName = "MOVE_ANIM"_qs;
    ramp->m_fStartTime = 0.5f;
    ramp->SetDuration(1.0f);
    SetRampPoints(ramp->m_oRamp, {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.25f}});
    auto* other = new qCBasicFloatRampCineBloc;
    other->m_sBlocName = "move_anim"_qs; // names compare exactly
    // The bloc with the lower-case name goes in first, so a search that ignored case would find it
    // before the right one. The start time of 0.5 checked below shows which ramp was copied.
    m_oAnimatic.m_oCinematic.AddBloc(other);
    m_oAnimatic.m_oCinematic.AddBloc(ramp);
    // The ramp ends at 0.5 + 1 = 1.5 s, so 2 s leave room for a last case after its end. The
    // animation gets the same length.
    m_oAnimatic.m_oCinematic.m_fDuration = 2.0f;
    m_oAnimation.SetDuration(2.0f);
    m_oAnimatic.m_bLoop = false;
    qCEntityCpnt3dGraphicObjectSettings graphic;
    NameSettings(graphic, "G");
    // No picker names this component. The animatic's graphic picker is left unset and takes the
    // first graphic component found.
    Add(graphic);
    Build();
    qCEntityCpntAnimatic* animatic = Animatic();
    ASSERT_NE(animatic->GetMoveRamp(), nullptr);
    EXPECT_EQ(animatic->GetMoveRamp()->m_fStartTime, 0.5f) << "the copy of the named ramp";
    ASSERT_NE(animatic->GetGraphicCpnt(), nullptr);
    CRootMotionLog log;
    animatic->GetGraphicCpnt()->m_vRootMotionListeners.Append(
        qCEntityCpnt3dGraphicObject::RootMotionListener::FromMember<&CRootMotionLog::OnRootMotion>(&log));
    animatic->Activate();
    animatic->OnBlendIn(); // as the root of its graphic component

    // The cases depend on their order, since each move is the difference from the time before. At
    // 1.5 the curve is at 0.25. Going back to 1.25 gives x = 0.75 and a value of 0.625, a rise of
    // 0.375. At 2.0 the ramp is over and holds 0.25, which is a fall, so nothing is emitted.
    struct Case
    {
        f32 time;
        f32 forward; // 0: nothing emitted
    };
    // 0 to 0.75: x 0 to 0.25, rise 0.5; to 1: 1; then down (nothing); back up is a rise again.
    for (const Case c : {Case{0.25f, 0.0f}, Case{0.75f, 0.5f}, Case{1.0f, 0.5f}, Case{1.5f, 0.0f},
                         Case{1.25f, 0.375f}, Case{2.0f, 0.0f}})
    {
        SCOPED_TRACE(c.time);
        log.m_vMoves.clear();
        // The play time is written by hand and the step passed on is a default one, so the move
        // can only come from the change in play time.
        animatic->GetPlayNode().m_fTime = c.time;
        animatic->OnPoseUpdated(qSTime());
        if (c.forward == 0.0f)
        {
            EXPECT_TRUE(log.m_vMoves.empty());
            continue;
        }
        // This has to be an ASSERT, because the next lines index the first entry.
        ASSERT_EQ(log.m_vMoves.size(), 1u);
        // The curve is read from its sample table: within a hair of the exact rise.
        const qCVec3 step = log.m_vMoves[0].GetTranslation();
        EXPECT_EQ(step.m_fX, 0.0f);
        EXPECT_EQ(step.m_fY, 0.0f);
        EXPECT_NEAR(step.m_fZ, c.forward, 1e-4f);
        // Forward is +z with nothing on x or y, and the unit first row shows that the move carries
        // no turn.
        EXPECT_EQ(log.m_vMoves[0].GetRow(0), qCVec3(1, 0, 0));
    }

    // The timeline's reference matrix follows the graphic component when the entity moves.
    qCEntityCpnt3dGraphicObject* graphicCpnt = animatic->GetGraphicCpnt();
    // Counted while the animatic is linked, so that the numbers after unlinking can be compared
    // with them. It holds one listener on the entity and one on the graphic component.
    const u32 positionListeners = m_pEntity->m_vPositionListeners.GetCount();
    const u32 graphicListeners = graphicCpnt->m_vTransformListeners.GetCount();
    m_pEntity->SetPosition(qCVec3(3.0f, 0.0f, 4.0f), "test");
    // The test calls this itself, since no frame runs here to bring the graphic component up to
    // the new position.
    graphicCpnt->UpdateTransform();
    EXPECT_EQ(animatic->GetCinematic().m_mTransform.GetTranslation(), graphicCpnt->GetNode().GetWorldMatrix().GetTranslation());
    EXPECT_EQ(animatic->GetCinematic().m_mTransform.GetTranslation(), qCVec3(3.0f, 0.0f, 4.0f));

    // Unlinked, the ramp and the listeners go.
    animatic->Deactivate();
    // Unresolving has to undo what resolving did: the copied ramp goes and both listener counts
    // fall by exactly one. A listener left behind would still refer to this animatic.
    animatic->UnresolveLinks();
    EXPECT_EQ(animatic->GetMoveRamp(), nullptr);
    EXPECT_EQ(m_pEntity->m_vPositionListeners.GetCount(), positionListeners - 1);
    EXPECT_EQ(graphicCpnt->m_vTransformListeners.GetCount(), graphicListeners - 1);
    animatic->ResolveLinks();
}

TEST_F(EntityAnimaticClipTest, AMoveRampOfNoLengthStepsOnceItsStartIsPassed)
{
    auto* ramp = new qCBasicFloatRampCineBloc;
    ramp->m_sBlocName = "MOVE_ANIM"_qs;
    ramp->m_fStartTime = 0.5f;
    // With a length of 0 there is no x to compute from (time - start) / length, so the ramp acts
    // as a step: nothing before its start, its end value after it.
    ramp->SetDuration(0.0f);
    SetRampPoints(ramp->m_oRamp, {{0.0f, 0.0f}, {1.0f, 2.0f}});
    m_oAnimatic.m_oCinematic.AddBloc(ramp);
    m_oAnimatic.m_bLoop = false;
    qCEntityCpnt3dGraphicObjectSettings graphic;
    NameSettings(graphic, "G");
    Add(graphic);
    Build();
    qCEntityCpntAnimatic* animatic = Animatic();
    CRootMotionLog log;
    animatic->GetGraphicCpnt()->m_vRootMotionListeners.Append(
        qCEntityCpnt3dGraphicObject::RootMotionListener::FromMember<&CRootMotionLog::OnRootMotion>(&log));
    animatic->Activate();
    animatic->OnBlendIn();
    // At 0.25 the start is not reached. At 0.75 the value goes from 0 to 2 and is emitted. At 1.0
    // it is still 2, so there is no second move.
    for (f32 time : {0.25f, 0.75f, 1.0f})
    {
        animatic->GetPlayNode().m_fTime = time;
        animatic->OnPoseUpdated(qSTime());
    }
    ASSERT_EQ(log.m_vMoves.size(), 1u);
    EXPECT_EQ(log.m_vMoves[0].GetTranslation(), qCVec3(0.0f, 0.0f, 2.0f));
}

TEST_F(EntityAnimaticClipTest, TheTimelineFollowsTheAnimationUnlessItIsStuck)
{
    m_oAnimatic.m_oCinematic.m_fDuration = 2.0f;
    m_oAnimation.SetDuration(2.0f);
    m_oAnimatic.m_bLoop = false;
    qCEntityCpnt3dGraphicObjectSettings graphic;
    NameSettings(graphic, "G");
    Add(graphic);
    Build();
    qCEntityCpntAnimatic* animatic = Animatic();
    animatic->Activate();
    // Blending in plays from the animation's time; the reference matrix stays as its listeners left it.
    qCMatrix4 marker = qCMatrix4::Identity;
    marker.SetTranslation(qCVec3(7.0f, 0.0f, 0.0f));
    // Written after activation, so a blend-in that set the matrix itself would overwrite the 7 and
    // be noticed.
    animatic->GetCinematic().m_mTransform = marker;
    animatic->OnBlendIn();
    EXPECT_EQ(animatic->GetCinematic().m_mTransform.GetTranslation(), qCVec3(7.0f, 0.0f, 0.0f));

    // The rows share one player and build on each other. The second expects the 0.5 that the first
    // left behind, although the animation has gone on to 1.0.
    struct Case
    {
        bool stuck;
        bool updateBlocs;
        f32 animationTime;
        f32 timelineTime;
    };
    // A stuck timeline advances by 0; one that only skips its blocs still moves.
    for (const Case c : {Case{false, true, 0.5f, 0.5f}, Case{true, true, 1.0f, 0.5f},
                         Case{false, false, 1.25f, 1.25f}})
    {
        SCOPED_TRACE(c.animationTime);
        qCCinematicPlayer& player = animatic->GetCinematic().GetPlayer();
        player.m_bIsStuck = c.stuck;
        player.m_bUpdateBlocs = c.updateBlocs;
        animatic->GetPlayNode().m_fTime = c.animationTime;
        animatic->OnPoseUpdated(qSTime());
        // In the last row the timeline goes from 0.5 straight to 1.25. It makes up what it missed
        // while stuck, because it moves to the animation's time instead of adding the step it is
        // handed.
        EXPECT_FLOAT_EQ(player.m_fCurTime, c.timelineTime);
    }
    animatic->GetCinematic().GetPlayer().m_bUpdateBlocs = true;
    animatic->Deactivate();
}

TEST(EntityAnimaticSettingsTest, RoundTripsAndOldSpeedsReadAsOne)
{
    // There is no fixture here to start the meta system, which has to be up before settings are
    // written or read by class.
    EnsureMetaStarted();
    auto fill = [](qCEntityCpntAnimaticSettings& s) {
        s.m_bLoop = false;
        s.m_fSpeed = 2.0f;
        s.m_eRootMotion = qSRootMotion(1);
        s.m_fRootMotionScale = 0.5f;
        s.m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
        s.m_oCinematic.m_fDuration = 1.0f;
        auto* alternate = new qCAnimaticCpntAnimAlternateSettings;
        alternate->m_rAnimation.Set("Animations"_qs, "Run.anim.ot"_qs);
        s.m_vpAlternates.Append(alternate);
    };
    ExpectByteIdenticalRoundTrips<qCEntityCpntAnimaticSettings>(fill);
    ExpectByteIdenticalRoundTrips<qCEntityCpntAnimClipSettings>([](qCEntityCpntAnimClipSettings& s) {
        PickCpnt(s.m_oLoop, "Walk");
        s.m_oLoopCount.m_oDefault = qCEntityValueUnion(3.0f);
    });

    // Version 1.11 keeps one alternate in the old form (a condition and a path) and no list, and
    // plays at speed 1 whatever it stored.
    qCEntityCpntAnimaticSettings saved;
    // A value other than 1, so that reading 1 at the end cannot be the stored speed coming back.
    saved.m_fSpeed = 2.0f;
    saved.m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
    std::string text = SaveAsText(saved);
    // The header holds the class name, its id and the version. The version is what makes the
    // reader choose the old layout, so the text after it must be reshaped to match.
    const std::string current = "qCEntityCpntAnimaticSettings[262773781](1.13)";
    const size_t at = text.find(current);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, current.size(), "qCEntityCpntAnimaticSettings[262773781](1.11)");
    // Searched from the end, because the empty list of alternates is the last such line and other
    // empty lists may stand before it.
    const size_t list = text.rfind("u|Vector.Length=0\n");
    ASSERT_NE(list, std::string::npos) << text;
    text.erase(list, std::string("u|Vector.Length=0\n").size());
    // The old alternate's condition: a copy of the speed picker's block, the first object after
    // the animation's path.
    const std::string path = "s|(null)=Walk.anim.ot\n";
    const size_t after = text.find(path) + path.size();
    size_t end = after;
    int depth = 0;
    // Walks from brace to brace until the block closes. The depth starts at 0 and the test comes
    // last, so the first opening brace is counted before the check: nested braces give 1, 2, 1, 0.
    do
    {
        end = text.find_first_of("{}", end);
        ASSERT_NE(end, std::string::npos) << text;
        depth += text[end] == '{' ? 1 : -1;
        ++end;
    } while (depth > 0);
    // The extra 1 takes in the line break after the closing brace, so the copy ends as a full line
    // and the next value starts on its own.
    const std::string condition = text.substr(after, end + 1 - after);
    // The old form is read in this order: condition, folder, file name. It stands right after the
    // path of the main animation.
    text.insert(after, condition + "s|(null)=Animations\ns|(null)=Run.anim.ot\n");
    qCEntityCpntAnimaticSettings read;
    ASSERT_TRUE(LoadFromText(read, text)) << text;
    EXPECT_EQ(read.m_fSpeed, 1.0f);
    // The single old alternate becomes the one entry of the new list, and the main animation keeps
    // its own path.
    ASSERT_EQ(read.m_vpAlternates.GetCount(), 1u);
    EXPECT_EQ(read.m_vpAlternates[0]->m_rAnimation.GetName(), "Run.anim.ot"_qs);
    EXPECT_EQ(read.m_rAnimation.GetName(), "Walk.anim.ot"_qs);
}

namespace
{
TEST(EntityAnimaticSettingsTest, TheTimelineIsPlacedAtTheSettingsOwnerWhileLoaded)
{
    EnsureMetaStarted();
    qCDummyGo owner;
    owner.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    qCEntitySettings entity;
    entity.SetOwnerGo(&owner);
    qCEntityCpntAnimaticSettings settings;
    // Loading takes the position from the object that owns the entity settings, so the owner must
    // be set before this call.
    settings.LoadResources(&entity);
    EXPECT_EQ(settings.m_oCinematic.m_mTransform.GetTranslation(), qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(settings.m_oCinematic.m_bActive);
    // While loaded, the timeline can find the settings it belongs to by kind. Unloading must cut
    // that link as well as the active flag, as the checks below show.
    EXPECT_EQ(settings.m_oCinematic.FindOwnerOfKind(qIEntityCpntAnimaticNodeSettings::GetStaticMetaClass()), &settings);
    settings.UnloadResources();
    EXPECT_FALSE(settings.m_oCinematic.m_bActive);
    EXPECT_EQ(settings.m_oCinematic.FindOwnerOfKind(qIEntityCpntAnimaticNodeSettings::GetStaticMetaClass()), nullptr);
    // The owner is a local object, so the settings let go of it while it is still alive.
    entity.SetOwnerGo(nullptr);
}
} // namespace
