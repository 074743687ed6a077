/*
 * Runs timers, basic signals and detectors in small scenes and checks what they fire, and covers
 * the registration and level storage of these and the counter. A scene is filled, entered and then
 * advanced frame by frame; fired signals queue mark calls, which write to one shared list of
 * strings that the tests compare in order. Objects that need updates are members of a scheduler
 * step found by priority and class id, and the step exists while it has members. The storage tests
 * save an object, load it into a fresh one and compare the two.
 */
#include "game_objects/BasicSignal.h"
#include "game_objects/Counter.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "game_objects/Detector.h"
#include "game_objects/Timer.h"
#include "TimedLogicTestSupport.h"

#include "kernel/system/LogTestSupport.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"
#include "meta/RegisteredClassTestSupport.h"
#include "meta/Variant.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/RecordingSerializerTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Marks = std::vector<std::string>;

// The list is a function static, made on first use and kept for the whole run. It outlives the
// scenes, so a test that wants to compare just its later marks clears it first.
std::vector<std::string>& LogicMarks()
{
    static std::vector<std::string> s_Marks;
    return s_Marks;
}
// The storage tests load signals that hold this call, so the registry has to know the class by
// then.
Q_META_CLASS_REGISTER(qCLogicMarkCall, qIGameCall, MetaClassOption_None, nullptr)

namespace
{
// The id is the type id of the class whose objects are updated, for example 0x1FAE for the timer.
// The result is 0 both for a missing step and for one that is not an array step, so tests that
// mean "the step is gone" compare FindStep with null instead.
u32 StepCount(qCScheduler& steps, i32 priority, u32 typeId)
{
    // A dynamic_cast of a null pointer gives null, so a step that was not found needs no check of
    // its own.
    auto* step = dynamic_cast<qIArrayScheduleStep*>(steps.FindStep(priority, typeId));
    return step ? step->GetObjectCount() : 0;
}

// Loops of one second whose ends are marked "loop", the run's end "all".
qCTimerGo* AddMarkedTimer(CLogicScene& s, u32 loops)
{
    // The duration and count are set before the run begins; a test that adds a timer here still
    // has to enter the scene and call Sc_Begin.
    auto* timer = s.Add<qCTimerGo>("T");
    timer->m_uLoopsCount = loops;
    timer->m_fLoopDuration = 1.0f;
    CLogicScene::Mark(timer->m_oOneLoopEndSignal, "loop");
    CLogicScene::Mark(timer->m_oAllLoopsEndSignal, "all");
    return timer;
}

template <class T>
CRecords Save(T& object)
{
    // A failed save is reported with EXPECT, as ASSERT returns without a value and does not
    // compile in a function that returns one. The caller then gets whatever was recorded up to the
    // failure.
    CRecords records;
    CRecordingSaver saver(records);
    EXPECT_TRUE(saver.SerializeRoot(&object, "Root"));
    return records;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Timer

TEST(Timer, LoopsFireEachLoopThenTheLastAndTheStepComesAndGoes)
{
    // Frames of 0.4 s do not divide the loop of 1 s, which shows what happens to the excess. A
    // loop ends on its third frame at 1.2 s and the next starts from a full second, giving frames
    // 3, 6 and 9. Carrying the 0.2 s over would end the loops at about frames 3, 5 and 8.
    CLogicScene s;
    auto* timer = AddMarkedTimer(s, 3);
    s.Enter();
    EXPECT_EQ(s.Steps().FindStep(30, 0x1FAE), nullptr) << "an idle timer takes no step";

    timer->Sc_Begin();
    timer->Sc_Begin(); // a restart: still one member
    EXPECT_EQ(StepCount(s.Steps(), 30, 0x1FAE), 1u);
    std::vector<u32> loopFrames;
    for (u32 frame = 1; frame <= 9; ++frame)
    {
        // Comparing the size before and after a frame finds the frames in which something fired.
        // The last loop adds two marks at once, and its frame is still noted once.
        const size_t before = LogicMarks().size();
        s.Advance(0.4f);
        if (LogicMarks().size() != before)
            loopFrames.push_back(frame);
    }
    EXPECT_EQ(loopFrames, (std::vector<u32>{3, 6, 9}));
    // Calls due at the same time run newest firing first: the last loop's call follows "all".
    EXPECT_EQ(LogicMarks(), (Marks{"loop", "loop", "all", "loop"}));
    // A finished run leaves the idle values behind: zero for the three counts and -1 for the
    // duration, so a duration of 0 is not what marks an idle timer.
    EXPECT_FALSE(timer->Sc_IsRunning());
    EXPECT_EQ(timer->Sc_GetRunLoopsTotal() + timer->Sc_GetRunLoopsDone() + timer->Sc_GetRunLoopsLeft(), 0u);
    EXPECT_EQ(timer->GetRunLoopsDuration(), -1.0f);
    EXPECT_EQ(s.Steps().FindStep(30, 0x1FAE), nullptr) << "the step goes with its last member";

    timer->Sc_Begin();
    EXPECT_EQ(StepCount(s.Steps(), 30, 0x1FAE), 1u) << "the next run makes a new step";
}

TEST(Timer, LongFramesEndOneLoopAndScriptsExtendOrEndTheRun)
{
    CLogicScene s;
    auto* timer = AddMarkedTimer(s, 2);
    s.Enter();
    // The returned number is the count of loops left after the call, so 0 here means that the
    // request for two loops was dropped and not kept for the next run.
    EXPECT_EQ(timer->Sc_AddRunLoopsLeft(2), 0u) << "an idle timer stays idle";
    EXPECT_FALSE(timer->Sc_IsRunning());

    timer->Sc_Begin();
    // Ten seconds would cover both loops of the run. One ends, one is left, and it starts with its
    // full second.
    s.Advance(10.0f);
    EXPECT_EQ(LogicMarks(), (Marks{"loop"})) << "one loop per frame, the overshoot dropped";
    EXPECT_EQ(timer->Sc_GetRunLoopsLeft(), 1u);
    EXPECT_EQ(timer->GetCurrentLoopTimeLeft(), 1.0f);
    // One loop left plus two gives 3, and the total grows from 2 to 4. The three frames that
    // follow end the remaining loops, and the last of them also fires the end of the run.
    EXPECT_EQ(timer->Sc_AddRunLoopsLeft(2), 3u);
    EXPECT_EQ(timer->Sc_GetRunLoopsTotal(), 4u);
    for (u32 i = 0; i < 3; ++i)
        s.Advance(1.0f);
    EXPECT_EQ(LogicMarks(), (Marks{"loop", "loop", "loop", "all", "loop"}));

    // End stops without firing; begin restarts from zero loops done.
    LogicMarks().clear();
    // The new run takes its count from m_uLoopsCount again, so the loops added to the previous run
    // are gone. One second ends the first of two loops and gives the single mark expected below.
    timer->Sc_Begin();
    s.Advance(1.0f);
    EXPECT_EQ(timer->Sc_GetRunLoopsDone(), 1u);
    // Beginning in the middle of a run resets the loops done from 1 to 0 and fires nothing, as the
    // list of marks shows further down.
    timer->Sc_Begin();
    EXPECT_EQ(timer->Sc_GetRunLoopsDone(), 0u);
    timer->Sc_End();
    // Five seconds are longer than the two loops of the run, so a timer that still ran would add
    // marks here.
    s.Advance(5.0f);
    EXPECT_EQ(LogicMarks(), (Marks{"loop"}));
    EXPECT_EQ(timer->Sc_GetRunLoopsTotal(), 0u);
    EXPECT_EQ(s.Steps().FindStep(30, 0x1FAE), nullptr);

    // Zero loops: nothing begins.
    timer->BeginRun(0, 1.0f);
    EXPECT_FALSE(timer->Sc_IsRunning());
    EXPECT_FALSE(timer->IsInUpdate());
}

TEST(Timer, CountsSceneTimeAndStartsAndStopsWithTheGame)
{
    struct Case
    {
        f32 m_fScale;
        // The count follows from the scaled frame length: 0.25 s at scale 2 counts as 0.5 s, so a
        // loop of 1 s ends on frame 2. At scale 0 no time passes for the timer.
        u32 m_uFramesToEnd; // of 0.25 s each; 0: never within 20 frames
    };
    for (const Case& c : {Case{1.0f, 4}, Case{2.0f, 2}, Case{0.0f, 0}})
    {
        SCOPED_TRACE(c.m_fScale);
        CLogicScene s;
        auto* timer = s.Add<qCTimerGo>("T");
        // m_uLoopsCount is left at its default. The run's end is expected after one second, so the
        // cases also depend on that default being a single loop.
        timer->m_fLoopDuration = 1.0f;
        timer->m_bBeginOnGameStart = true;
        CLogicScene::Mark(timer->m_oAllLoopsEndSignal, "all");
        s.Enter();
        // The timer has begun on entry by now, so the scale changes under a running timer and has
        // to act on the loop already under way.
        s.m_oScene.SetTimeScale(c.m_fScale);
        EXPECT_TRUE(timer->Sc_IsRunning());
        u32 endFrame = 0;
        // The loop stops at the first mark, so endFrame holds the first frame that fired, or stays
        // 0 after 20 silent frames.
        for (u32 frame = 1; frame <= 20 && endFrame == 0; ++frame)
        {
            s.Frame(0.25f);
            if (!LogicMarks().empty())
                endFrame = frame;
        }
        EXPECT_EQ(endFrame, c.m_uFramesToEnd);
        // The runs at scale 1 and 2 are over by now and have left the step. At scale 0 the timer
        // still runs, so that case shows that stopping the game ends a run.
        s.m_oScene.StopGame();
        EXPECT_FALSE(timer->IsInUpdate());
        EXPECT_EQ(s.Steps().FindStep(30, 0x1FAE), nullptr);
    }
}

TEST(Timer, StateRoundTripResumesTheLoop)
{
    CLogicScene s;
    auto* timer = s.Add<qCTimerGo>("T");
    auto* other = s.Add<qCTimerGo>("U");
    timer->m_uLoopsCount = 3;
    timer->m_fLoopDuration = 2.0f;
    s.Enter();

    // An idle timer saves a duration of -1, and loading such a state must not put the other timer
    // into the step.
    qCTimerGoState idle;
    timer->SaveState(&idle);
    EXPECT_EQ(idle.m_fRunLoopsDuration, -1.0f);
    EXPECT_EQ(idle.m_fCurrentLoopTimeLeft, 0.0f);
    other->LoadState(&idle);
    EXPECT_FALSE(other->IsInUpdate());

    timer->Sc_Begin();
    // The first frame ends loop one of three, the second uses 0.5 s of the next 2 s. The saved
    // state is therefore 1 loop done, 2 left and 1.5 s to go.
    s.Advance(2.0f);
    s.Advance(0.5f);
    qCTimerGoState saved;
    timer->SaveState(&saved);
    // Through the serializer and back into another timer.
    const CRecords records = Save(saved);
    // A fresh state is filled from the records, so values that were not written would show up as
    // defaults below.
    qCTimerGoState read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_uRunLoopsLeft, 2u);
    EXPECT_EQ(read.m_uRunLoopDone, 1u);
    EXPECT_EQ(read.m_fRunLoopsDuration, 2.0f);
    EXPECT_EQ(read.m_fCurrentLoopTimeLeft, 1.5f);

    // The state is loaded twice on purpose: the second load finds the timer in the step already
    // and must not add it again. The 2 members are this timer and the one that was saved.
    other->LoadState(&read);
    other->LoadState(&read);
    EXPECT_TRUE(other->IsInUpdate());
    EXPECT_EQ(StepCount(s.Steps(), 30, 0x1FAE), 2u) << "each timer once";
    // The other timer was given no loop settings of its own, so ending a loop after 1.5 s shows
    // that the resumed run lives on the loaded values. Done goes from 1 to 2 and left from 2 to 1.
    s.Advance(1.5f);
    EXPECT_EQ(other->Sc_GetRunLoopsDone(), 2u);
    EXPECT_EQ(other->Sc_GetRunLoopsLeft(), 1u);
}

TEST(Timer, StreamAndScriptMethods)
{
    EnsureMetaStarted();
    qCTimerGo timer;
    timer.SetName("T"_qs);
    timer.m_fLoopDuration = 0.5f;
    timer.m_uLoopsCount = 7;
    timer.m_bBeginOnGameStart = true;
    timer.m_bLog = true;
    // Just one of the two signals gets a call. If saving and loading treated them in a different
    // order, the counts 1 and 0 checked below would be swapped.
    timer.m_oAllLoopsEndSignal.AddCall(new qCLogicMarkCall("all"), true);
    const CRecords records = Save(timer);
    qCTimerGo back;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
    EXPECT_EQ(back.m_fLoopDuration, 0.5f);
    EXPECT_EQ(back.m_uLoopsCount, 7u);
    EXPECT_TRUE(back.m_bBeginOnGameStart);
    EXPECT_TRUE(back.m_bLog);
    EXPECT_EQ(back.m_oAllLoopsEndSignal.GetAttachedCalls().GetCount(), 1u);
    EXPECT_EQ(back.m_oOneLoopEndSignal.GetAttachedCalls().GetCount(), 0u);

    const qIMetaClass* meta = qCTimerGo::GetStaticMetaClass();
    EXPECT_EQ(meta->GetVersion(), (qSClassVersion{2, 0}));
    // Scripts reach the queries and the loop count through the reflection; the count wraps.
    CLogicScene s;
    auto* running = s.Add<qCTimerGo>("R");
    running->m_uLoopsCount = 5;
    s.Enter();
    running->Sc_Begin();
    qCVariant result;
    // Adding 0xFFFFFFFF to an unsigned 32-bit count is the same as subtracting one: 5 + 4294967295
    // wraps to 4. Scripts can shorten a run this way, and the total follows the loops left.
    ASSERT_TRUE(InvokeMetaMethodByName(running, meta, "Sc_AddRunLoopsLeft"_qs, MakeMetaArguments(0xFFFFFFFFu), &result));
    // GetValueAs gives null when the variant does not hold the requested type, and the next check
    // reads through the pointer, so the test has to stop here.
    ASSERT_NE(result.GetValueAs<u32>(), nullptr);
    EXPECT_EQ(*result.GetValueAs<u32>(), 4u);
    ASSERT_TRUE(InvokeMetaMethodByName(running, meta, "Sc_GetRunLoopsTotal"_qs, {}, &result));
    EXPECT_EQ(*result.GetValueAs<u32>(), 4u);
    ASSERT_TRUE(InvokeMetaMethodByName(running, meta, "Sc_IsRunning"_qs, {}, &result));
    EXPECT_TRUE(*result.GetValueAs<bool>());
}

TEST(Timer, ScriptMethodsKeepTheirStoredIdsOrderAndDescriptions)
{
    EnsureMetaStarted();
    struct SRow
    {
        u32 m_uId;
        const char* m_pName;
        const char* m_pLabel; // "" for the label made from the name
        const char* m_pResult;
        const char* m_pArgument; // of the first argument, null without one
    };
    // Rows are matched by position, since neither ids nor names are unique: 0x1FBC belongs to both
    // Sc_End and Sc_AddRunLoopsLeft, and Sc_IsRunning is listed under 0x1FB2 and 0x1FBD. Inserting
    // or moving a method shifts the rows after it.
    const SRow rows[] = {
        {0x1FB2, "Sc_IsRunning", "Is running", "", nullptr},
        {0x1FB3, "Sc_Begin", "Begin running", "", nullptr},
        {0x1FB6, "Sc_GetRunLoopsTotal", "", "0 if not running", nullptr},
        {0x1FB7, "Sc_GetRunLoopsDone", "", "0 if not running", nullptr},
        {0x1FBB, "Sc_GetRunLoopsLeft", "", "0 if not running", nullptr},
        {0x1FBC, "Sc_End", "", "", nullptr},
        {0x1FBD, "Sc_IsRunning", "", "", nullptr},
        {0x1FBC, "Sc_AddRunLoopsLeft", "", "", "Count of loops to add to current remaining loops count"},
    };
    u32 index = 0;
    for (qIMetaMethod* method : qCTimerGo::GetStaticMetaClass()->GetMethods())
    {
        // More methods than rows would read past the table, so the test stops here. Fewer methods
        // are caught by the comparison of the index after the loop.
        ASSERT_LT(index, std::size(rows));
        const SRow& row = rows[index++];
        EXPECT_EQ(method->GetId(), row.m_uId) << row.m_pName;
        EXPECT_EQ(method->GetName(), qCTStringRef<qChar>(row.m_pName));
        if (*row.m_pLabel)
        {
            EXPECT_STREQ(method->GetLabel().CStr(), row.m_pLabel);
        }
        EXPECT_STREQ(method->GetReturnArgument().GetLabel().CStr(), row.m_pResult) << row.m_pName;
        ASSERT_EQ(method->GetArgumentCount(), row.m_pArgument ? 1u : 0u) << row.m_pName;
        if (row.m_pArgument)
        {
            EXPECT_STREQ(method->GetArgument(0)->GetName().CStr(), "Count");
            EXPECT_STREQ(method->GetArgument(0)->GetLabel().CStr(), row.m_pArgument);
        }
    }
    EXPECT_EQ(index, std::size(rows));
}

// ---------------------------------------------------------------------------------------------
// Basic signal

TEST(BasicSignal, UpdateTriggersAndTheEnabledGate)
{
    struct Case
    {
        const char* m_pName;
        bool m_bActiveOnStart, m_bOnStart, m_bFirstUpdate, m_bEveryFrame;
        // The second number counts marks after three advances, the first of which has zero length.
        // An every-frame trigger thus gives 3, a first-update trigger 1.
        u32 m_uFiredAtStart, m_uFiredAfterThree;
        bool m_bStaysInStep;
    };
    const Case cases[] = {
        {"first update only", true, false, true, false, 0, 1, false},
        {"both update triggers: every update wins", true, false, true, true, 0, 3, true},
        {"start trigger while inactive", false, true, false, false, 1, 1, false},
        {"every update while inactive", false, false, false, true, 0, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        CLogicScene s;
        auto* signal = s.Add<qCBasicSignalGo>("S");
        signal->m_bActiveOnStart = c.m_bActiveOnStart;
        signal->m_bTriggerSignalOnStart = c.m_bOnStart;
        signal->m_bTriggerOnFirstUpdate = c.m_bFirstUpdate;
        signal->m_bTriggerEveryFrame = c.m_bEveryFrame;
        CLogicScene::Mark(signal->m_oSignal, "s");
        s.Enter();
        s.Advance(0.0f); // the queue runs the start firing
        // The zero-length advance runs the updates as well as the queue, so an update trigger has
        // added one mark that does not come from the start. It is taken off here. Without that
        // mark the subtraction would wrap to 4294967295 and fail the comparison.
        const u32 atStart = u32(LogicMarks().size()) - (c.m_bFirstUpdate || c.m_bEveryFrame ? 1u : 0u);
        EXPECT_EQ(atStart, c.m_uFiredAtStart);
        s.Advance(0.1f);
        s.Advance(0.1f);
        EXPECT_EQ(LogicMarks().size(), c.m_uFiredAfterThree);
        EXPECT_EQ(signal->IsInUpdate(), c.m_bStaysInStep);
        EXPECT_EQ(StepCount(s.Steps(), 0, 0x1FA4), c.m_bStaysInStep ? 1u : 0u);

        // The gate: the script trigger only.
        LogicMarks().clear();
        // The first trigger is refused and the second accepted, which gives one mark. A signal
        // that triggers every frame adds another during the advance, hence 2. Disabling and
        // enabling leaves its place in the step alone.
        signal->Sc_Disable();
        signal->Sc_Trigger();
        signal->Sc_Enable();
        signal->Sc_Trigger();
        s.Advance(0.0f);
        EXPECT_EQ(LogicMarks().size(), c.m_bStaysInStep ? 2u : 1u);
        // Signals that fire every frame are still in the step here, and stopping the game has to
        // take them out.
        s.m_oScene.StopGame();
        EXPECT_FALSE(signal->IsInUpdate());
    }
}

TEST(BasicSignal, LoadedStatesStopButNeverStartTheUpdates)
{
    CLogicScene s;
    auto* signal = s.Add<qCBasicSignalGo>("S");
    auto* idle = s.Add<qCBasicSignalGo>("I");
    signal->m_bTriggerEveryFrame = true;
    s.Enter();
    qCGoStateBasicSignalGo state;
    signal->SaveState(&state);
    // The saved flag is true for a signal that is enabled and updating. The loads below show that
    // false both disables the signal and takes it out of the step.
    EXPECT_TRUE(state.m_bActive);

    state.m_bActive = true;
    idle->LoadState(&state);
    EXPECT_FALSE(idle->IsInUpdate()) << "true registers nothing";
    state.m_bActive = false;
    // The idle signal was not in the step, so loading false has nothing to remove, and the count
    // of 1 is the updating signal.
    idle->LoadState(&state);
    EXPECT_EQ(StepCount(s.Steps(), 0, 0x1FA4), 1u);
    signal->LoadState(&state);
    EXPECT_FALSE(signal->IsEnabled());
    EXPECT_EQ(s.Steps().FindStep(0, 0x1FA4), nullptr);
}

TEST(BasicSignal, OlderStreamsLackTheUpdateTriggers)
{
    EnsureMetaStarted();
    qCBasicSignalGo signal;
    signal.m_bActiveOnStart = false;
    signal.m_bTriggerEveryFrame = true;
    signal.m_bTriggerOnFirstUpdate = true;
    const CRecords records = Save(signal);
    for (u32 minor : {0u, 1u, 2u})
    {
        SCOPED_TRACE(minor);
        // The two update triggers are the last records, every-frame first, then first-update.
        // Minor 0 cuts both, minor 1 cuts one and minor 2 cuts none. The minor must not exceed 2,
        // as the unsigned difference would wrap.
        CRecords body(records.begin(), records.end() - (2 - minor));
        CRecordingLoader loader(body);
        // The loader is told the older version so that the class skips the fields that version
        // lacks; otherwise it would look for records that were cut off.
        loader.m_FileVersions[qCBasicSignalGo::kTypeId] = {1, minor};
        qCBasicSignalGo back;
        ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
        EXPECT_FALSE(back.m_bActiveOnStart);
        // Both triggers were true when saved, so false here means that the field was not read and
        // kept its default.
        EXPECT_EQ(back.m_bTriggerEveryFrame, minor >= 1);
        EXPECT_EQ(back.m_bTriggerOnFirstUpdate, minor >= 2);
    }
}

// ---------------------------------------------------------------------------------------------
// Detector

namespace
{
// The enter and is-in signals fire in that order in one pass; the queue runs calls due at the same
// time newest firing first.
struct CDetectorScene : CLogicScene
{
    // Tests change the detector through this pointer before entering the scene, since
    // detect-on-start takes effect when the game starts.
    qCDetectorGo* m_pDetector = nullptr;
    qCPosRotGo* m_apTargets[2] = {};

    // The paths are appended before A and B exist. The pointers therefore have to find their
    // objects later, by name within the level.
    CDetectorScene(bool allTargets, std::initializer_list<const char*> paths)
    {
        m_pDetector = Add<qCDetectorGo>("D");
        m_pDetector->m_bAllTargets = allTargets;
        for (const char* path : paths)
            m_pDetector->m_oTargets.Append(qCTStringRef<qChar>(path));
        m_apTargets[0] = Add<qCPosRotGo>("A");
        m_apTargets[1] = Add<qCPosRotGo>("B");
        // Both targets start far outside the default volume, which reaches 1 to each side in x and
        // z and 0.5 in y. A test then moves in just the target it is about.
        Place(0, qCVec3(50.0f, 0.0f, 0.0f));
        Place(1, qCVec3(50.0f, 0.0f, 0.0f));
        Mark(m_pDetector->m_oTargetEntersSignal, "enter");
        Mark(m_pDetector->m_oTargetIsInSignal, "in");
        Mark(m_pDetector->m_oTargetLeavesSignal, "leave");
    }
    void Place(u32 i, const qCVec3& p) { m_apTargets[i]->SetPosition(p); }
    // Runs one frame and returns a copy of its marks, so a result holds that frame alone and stays
    // valid after the next call. It hides the base class's Frame, which takes the seconds as an
    // argument.
    Marks Frame()
    {
        LogicMarks().clear();
        Advance(0.1f);
        return LogicMarks();
    }
};
} // namespace

TEST(Detector, AnyAndAllTargetModes)
{
    {
        SCOPED_TRACE("any");
        // Target A stays outside for the whole block, so B alone decides. Entering and leaving are
        // each marked once, while "in" repeats for as long as B is inside.
        CDetectorScene s(false, {"level:A", "level:B"});
        s.Enter();
        EXPECT_EQ(s.Frame(), Marks{});
        s.Place(1, qCVec3(0.5f, 0.0f, 0.0f));
        EXPECT_EQ(s.Frame(), (Marks{"in", "enter"}));
        EXPECT_EQ(s.Frame(), (Marks{"in"}));
        EXPECT_TRUE(s.m_pDetector->Sc_ContainsTarget());
        s.Place(1, qCVec3(5.0f, 0.0f, 0.0f));
        EXPECT_EQ(s.Frame(), (Marks{"leave"}));
        EXPECT_EQ(s.Frame(), Marks{});
    }
    {
        SCOPED_TRACE("all, empty list: detected");
        // With no targets there is none that is outside, so the condition for all targets holds
        // from the first frame.
        CDetectorScene s(true, {});
        s.Enter();
        EXPECT_EQ(s.Frame(), (Marks{"in", "enter"}));
        EXPECT_EQ(s.Frame(), (Marks{"in"}));
    }
    {
        SCOPED_TRACE("all, one pointer naming nothing: never");
        // The pointer that finds no object counts as a target that is not inside, so A alone at
        // the centre is not enough.
        CDetectorScene s(true, {"level:A", "level:Nobody"});
        s.Place(0, qCVec3(0.0f, 0.0f, 0.0f));
        s.Enter();
        EXPECT_EQ(s.Frame(), Marks{});
        EXPECT_TRUE(s.m_pDetector->Sc_GetFirstTarget().m_pObject == s.m_apTargets[0]);
    }
    {
        SCOPED_TRACE("first pointer names nothing: null first target");
        // The first target is the first entry of the list, not the first entry that finds an
        // object: A exists as the second entry, and the result is still null.
        CDetectorScene s(false, {"level:Nobody", "level:A"});
        s.Enter();
        EXPECT_TRUE(s.m_pDetector->Sc_GetFirstTarget().IsNull());
    }
}

TEST(Detector, RotatedBoxIsStrictAndAutoDeactivationStopsAfterOneEntry)
{
    CDetectorScene s(false, {"level:A"});
    // The sine and cosine of 45 degrees, half the angle of rotation, as a quaternion needs them.
    const f32 half = std::sqrt(0.5f);
    s.m_pDetector->SetRotation(qCQuaternion(0.0f, half, 0.0f, half)); // 90 degrees around y
    s.m_pDetector->m_bAutoDeactivate = true;
    s.Enter();
    struct Case
    {
        qCVec3 m_v3At;
        bool m_bInside;
    };
    // The volume is as deep as it is wide, so after the turn 0.9 is inside along both x and z. In
    // y the limit is 0.5, and a point exactly on the face counts as outside. The order matters:
    // the last case leaves the target inside, and the frame after the loop relies on it.
    for (const Case& c : {Case{qCVec3(0.0f, 0.0f, 0.9f), true}, Case{qCVec3(0.0f, 0.6f, 0.0f), false},
                          Case{qCVec3(0.0f, 0.5f, 0.0f), false}, Case{qCVec3(0.9f, 0.0f, 0.0f), true}})
    {
        s.Place(0, c.m_v3At);
        EXPECT_EQ(s.m_pDetector->IsDetected(), c.m_bInside) << c.m_v3At.m_fX << "," << c.m_v3At.m_fY << "," << c.m_v3At.m_fZ;
    }
    // Both signals still fire in the frame that switches the detector off. Afterwards
    // Sc_ContainsTarget reports false although the target has not moved.
    EXPECT_EQ(s.Frame(), (Marks{"in", "enter"}));
    EXPECT_FALSE(s.m_pDetector->IsInUpdate());
    EXPECT_EQ(s.Steps().FindStep(40, 0x201C), nullptr);
    EXPECT_FALSE(s.m_pDetector->Sc_ContainsTarget());
    EXPECT_EQ(s.Frame(), Marks{});

    // Re-enabled while still inside: no new entry.
    s.m_pDetector->Sc_EnableDetection();
    // The second call must not add the detector to the step again.
    s.m_pDetector->Sc_EnableDetection();
    EXPECT_EQ(StepCount(s.Steps(), 40, 0x201C), 1u);
    // The detector remembers across the switch-off that the target was inside, so just "in" is
    // marked and "enter" is not.
    EXPECT_EQ(s.Frame(), (Marks{"in"}));
}

TEST(Detector, IdentityAxesStatesAndDetectOnStart)
{
    CDetectorScene s(false, {"level:A"});
    // This has to be set before the scene is entered, because the start of the game would
    // otherwise put the detector into the step.
    s.m_pDetector->m_bDetectOnStart = false;
    s.m_pDetector->SetRotation(qCQuaternion());
    const qCVec3* axes = s.m_pDetector->GetAxes();
    EXPECT_EQ(axes[0], qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(axes[1], qCVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(axes[2], qCVec3(0.0f, 0.0f, 1.0f));
    // The debug box: the extent's bounds in the detection frame.
    s.m_pDetector->SetPosition(qCVec3(2.0f, 3.0f, 4.0f));
    qCOBox3 box;
    s.m_pDetector->GetDebugBox(box);
    EXPECT_EQ(box.m_m4Transform.GetTranslation(), qCVec3(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(box.m_m4Transform.GetRow(0), qCVec3(1.0f, 0.0f, 0.0f));
    // The bounds are local to the box and centred on zero. The detector's position appears in the
    // transform alone, so adding it to the bounds too would move the box twice.
    EXPECT_EQ(box.m_b3Box.m_v3Min, qCVec3(-1.0f, -0.5f, -1.0f));
    EXPECT_EQ(box.m_b3Box.m_v3Max, qCVec3(1.0f, 0.5f, 1.0f));
    s.Enter();
    EXPECT_FALSE(s.m_pDetector->IsInUpdate());

    qCGoStateDetectorGo state;
    state.m_bActive = true;
    // Unlike the basic signal, a detector starts updating when a state with true is loaded. The
    // repeated load must leave it in the step once.
    s.m_pDetector->LoadState(&state);
    s.m_pDetector->LoadState(&state);
    EXPECT_EQ(StepCount(s.Steps(), 40, 0x201C), 1u);
    qCGoStateDetectorGo saved;
    s.m_pDetector->SaveState(&saved);
    EXPECT_TRUE(saved.m_bActive);
    state.m_bActive = false;
    s.m_pDetector->LoadState(&state);
    EXPECT_EQ(s.Steps().FindStep(40, 0x201C), nullptr);

    s.m_oScene.StopGame();
    // Changed between stop and start, the setting takes effect again, which shows that it is read
    // at the start of each game and not just at the first.
    s.m_pDetector->m_bDetectOnStart = true;
    s.m_oScene.StartGame();
    EXPECT_EQ(StepCount(s.Steps(), 40, 0x201C), 1u);
}

namespace
{
// Notes the volumes it is asked to draw.
class CVolumeRecorder : public qCImRenderer
{
public:
    // Keeps the latest box and parameters and counts the draws, so a test can tell a single draw
    // from several.
    void DrawBox(const qSImBoxDesc& box, const qSImDrawParams& params) override
    {
        m_oBox = box;
        m_oParams = params;
        ++m_uDraws;
    }
    // The sphere itself is not kept, just its parameters and the count.
    void DrawSphere(const qSImSphere&, const qSImDrawParams& params) override
    {
        m_oParams = params;
        ++m_uDraws;
    }
    qSImBoxDesc m_oBox;
    qSImDrawParams m_oParams;
    u32 m_uDraws = 0;
};

// What the detector draws for one request: "" for nothing, else the colour's name.
std::string DrawnColour(qCDetectorGo& detector, bool flag, bool request0, bool request2, CVolumeRecorder* out = nullptr)
{
    // Used when the caller wants the colour alone. A recorder passed in must be fresh, because its
    // count is not reset and an earlier draw would hide that nothing was drawn this time.
    CVolumeRecorder local;
    CVolumeRecorder& renderer = out ? *out : local;
    CDebugDrawFlagScope detectorFlag(qDebugDrawFlagId::Detector, flag);
    qSGoDebugDrawParams params;
    // The two requests differ: request 0 draws even with the detector flag off, while request 2
    // draws nothing unless the flag is on.
    params.m_abRequests[0] = request0;
    params.m_abRequests[2] = request2;
    detector.DebugDraw(&renderer, params);
    if (renderer.m_uDraws == 0)
        return "";
    // The colours are compared exactly, component by component. That works while the detector
    // passes on these constants without computing with them; a colour outside the table comes back
    // as "other".
    const qCColor& c = renderer.m_oParams.m_oColor;
    const struct
    {
        const char* m_pName;
        qCColor m_oColor;
    } kColours[] = {{"green", {0.0f, 1.0f, 0.0f, 1.0f}},
                    {"yellow", {1.0f, 1.0f, 0.0f, 1.0f}},
                    {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},
                    {"orange", {1.0f, 0.6f, 0.0f, 1.0f}}};
    for (const auto& k : kColours)
        if (c.m_fR == k.m_oColor.m_fR && c.m_fG == k.m_oColor.m_fG && c.m_fB == k.m_oColor.m_fB &&
            c.m_fA == k.m_oColor.m_fA)
            return k.m_pName;
    return "other";
}
} // namespace

TEST(Detector, DebugDrawShowsTheVolumeInTheColourOfItsState)
{
    CDetectorScene s(false, {"level:A"});
    s.m_pDetector->SetPosition(qCVec3(3.0f, 0.0f, 0.0f));
    s.Enter();
    s.Frame();
    // A plain scene draws nothing until something is detected.
    EXPECT_EQ(DrawnColour(*s.m_pDetector, true, true, true), "");

    // The detector stands at x = 3, so the target is 0.5 from its centre and inside the reach of
    // 1. A frame has to run before the detector knows about it.
    s.Place(0, qCVec3(3.5f, 0.0f, 0.0f));
    s.Frame();
    CVolumeRecorder drawn;
    EXPECT_EQ(DrawnColour(*s.m_pDetector, true, false, true, &drawn), "green");
    EXPECT_EQ(drawn.m_uDraws, 1u);
    // The box is drawn in local coordinates, and the detector's place comes in through the
    // transform checked below.
    EXPECT_EQ(drawn.m_oBox.m_v3Min, qCVec3(-1.0f, -0.5f, -1.0f));
    EXPECT_EQ(drawn.m_oBox.m_v3Max, qCVec3(1.0f, 0.5f, 1.0f));
    EXPECT_EQ(drawn.m_oParams.m_m4Transform.GetTranslation(), qCVec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(DrawnColour(*s.m_pDetector, false, true, false), "orange") << "a request draws without the flag";
    EXPECT_EQ(DrawnColour(*s.m_pDetector, false, false, true), "") << "neither flag nor request";
    // Detection off keeps the detected flag: grey.
    s.m_pDetector->Sc_DisableDetection();
    EXPECT_EQ(DrawnColour(*s.m_pDetector, true, false, true), "grey");

    // A scene made with a mode above 1 draws undetected volumes too.
    qCGameScene scene(2);
    qCGameLevel level;
    // This detector has no targets and is not in the mode that needs all of them, so it detects
    // nothing: yellow while the game runs, grey once it has stopped.
    auto* lone = new qCDetectorGo();
    level.AddGameObject(lone);
    scene.AddLevel(&level, true);
    scene.StartGame();
    EXPECT_EQ(DrawnColour(*lone, true, false, true), "yellow");
    scene.StopGame();
    EXPECT_EQ(DrawnColour(*lone, true, false, true), "grey");
    // The level is declared after the scene and so is destroyed first. Taking it out here keeps
    // the scene from being left with a level that no longer exists.
    scene.RemoveLevel(&level);
    level.Clear();
}

TEST(Detector, StreamsOfEachVersion)
{
    EnsureMetaStarted();
    qCDetectorGo detector;
    detector.m_bAutoDeactivate = true;
    detector.m_bAllTargets = true;
    detector.m_oExtent.SetSphere(3.0f);
    detector.m_oTargets.Append("level:A"_qs);
    detector.m_oTargets.Append("level:B"_qs);
    const CRecords records = Save(detector);
    {
        qCDetectorGo back;
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
        EXPECT_TRUE(back.m_bAutoDeactivate);
        EXPECT_TRUE(back.m_bAllTargets);
        EXPECT_EQ(back.m_oExtent.m_fSphereRadius, 3.0f);
        ASSERT_EQ(back.m_oTargets.GetCount(), 2u);
        // Checking the second entry shows that the list kept both its length and its order.
        EXPECT_STREQ(back.m_oTargets[1].GetPath().CStr(), "level:B");
    }
    {
        SCOPED_TRACE("1.2: one legacy pointer and no list");
        // The target list stays empty so that the list and the mode take one record each at the
        // end of the current layout, which is what the cut below counts on.
        qCDetectorGo legacy;
        legacy.m_bAutoDeactivate = true;
        qCTGoPtrImpl<qCGameObject> pointer;
        pointer.SetPath("level:Old"_qs);
        CRecords pointerRecords;
        {
            // The pointer is saved on its own to get its records in the form that the older layout
            // expects, ready to be put into the middle of the detector's records.
            CRecordingSaver saver(pointerRecords);
            ASSERT_TRUE(pointer.Serialize(saver));
        }
        CRecords body = Save(legacy);
        // Drop the list and mode, then put the pointer before the signals.
        body.resize(body.size() - 2);
        // The signals follow detect-on-start, which follows the placed part: find it by its label.
        size_t at = 0;
        // The position is one past the labelled record, so 0 remains free to mean "not found". The
        // check after the loop stops the test then, as the pointer would otherwise go in front of
        // everything.
        for (size_t i = 0; i < body.size(); ++i)
            if (body[i].m_sLabel == "m_bDetectOnStart")
                at = i + 1;
        ASSERT_NE(at, 0u);
        body.insert(body.begin() + at, pointerRecords.begin(), pointerRecords.end());
        CRecordingLoader loader(body);
        // With version 1.2 the class reads the single pointer and no list or mode. The pointer
        // becomes the one entry of the list, and the mode stays at its default of false.
        loader.m_FileVersions[qCDetectorGo::kTypeId] = {1, 2};
        qCDetectorGo back;
        ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
        ASSERT_EQ(back.m_oTargets.GetCount(), 1u);
        EXPECT_STREQ(back.m_oTargets[0].GetPath().CStr(), "level:Old");
        EXPECT_FALSE(back.m_bAllTargets);
        EXPECT_TRUE(back.m_bAutoDeactivate);
    }
}

// ---------------------------------------------------------------------------------------------
// Steps of the scene

TEST(GameAtomSteps, OrderByPriorityPerSceneAndMembershipOnce)
{
    CLogicScene s;
    auto* detector = s.Add<qCDetectorGo>("D");
    auto* signal = s.Add<qCBasicSignalGo>("S");
    auto* timer = s.Add<qCTimerGo>("T");
    signal->m_bTriggerEveryFrame = true;
    s.Enter();
    // The detector and the signal join their steps on entry, but the timer has to be begun before
    // its step can be found.
    timer->Sc_Begin();
    qIScheduleStep* detectorStep = s.Steps().FindStep(40, 0x201C);
    qIScheduleStep* timerStep = s.Steps().FindStep(30, 0x1FAE);
    qIScheduleStep* signalStep = s.Steps().FindStep(0, 0x1FA4);
    ASSERT_TRUE(detectorStep && timerStep && signalStep);
    // Steps are linked from high to low priority: 40 for detectors, 30 for timers, 0 for basic
    // signals. Detection thus comes ahead of the timers, and both ahead of the signals' updates.
    EXPECT_EQ(qCScheduler::StepList::Next(detectorStep), timerStep);
    // The scene graph's step (-20000) stays behind every step of the objects.
    EXPECT_EQ(qCScheduler::StepList::Next(timerStep), signalStep);
    EXPECT_EQ(s.Steps().GetSteps().GetLast()->GetPriority(), -20000);
    EXPECT_FALSE(static_cast<qIArrayScheduleStep*>(timerStep)->IsMultithreaded());

    // Another scene has its own step for the same class.
    CLogicScene other;
    // The two timers share class, name and priority, so the scene is the one thing that separates
    // their steps.
    auto* otherTimer = other.Add<qCTimerGo>("T");
    other.Enter();
    otherTimer->Sc_Begin();
    EXPECT_NE(other.Steps().FindStep(30, 0x1FAE), timerStep);
    EXPECT_EQ(StepCount(s.Steps(), 30, 0x1FAE), 1u);

    // Leaving without having joined touches nothing; an object outside a scene joins nothing.
    detector->Sc_DisableDetection();
    // The first call takes the detector out and its step with it; the second finds nothing to
    // leave and must do no harm.
    detector->Sc_DisableDetection();
    EXPECT_EQ(s.Steps().FindStep(40, 0x201C), nullptr);
    qCTimerGo loose;
    loose.Sc_Begin();
    EXPECT_FALSE(loose.IsInUpdate());
}

TEST(GameAtomSteps, ATimerDestroyedWhileRunningLeavesItsStep)
{
    CLogicScene s;
    auto* a = s.Add<qCTimerGo>("A");
    auto* b = s.Add<qCTimerGo>("B");
    s.Enter();
    a->Sc_Begin();
    b->Sc_Begin();
    // The timer is taken out of the level before it is deleted, so the level keeps no pointer to
    // it. The timer's run was never ended by a call to Sc_End, so it has to leave the step by
    // being removed or destroyed.
    s.m_oLevel.RemoveGameObject(a);
    delete a;
    EXPECT_EQ(StepCount(s.Steps(), 30, 0x1FAE), 1u);
    s.Advance(0.1f); // ASan: no run on the deleted timer
    EXPECT_TRUE(b->Sc_IsRunning());
}

// ---------------------------------------------------------------------------------------------
// Registration

TEST(TimedLogicRegistration, ClassesCarryTheirIdsBasesVersionsLabelsAndStates)
{
    EnsureMetaStarted();
    struct SRow
    {
        const qIMetaClass* m_pClass;
        const char* m_pName;
        u32 m_uTypeId;
        const qIMetaClass* m_pBase;
        qSClassVersion m_oVersion;
        const char* m_pLabel;
        const qIMetaClass* m_pState; // of a game object
    };
    // The classes are read after the registry has been started, since the table below needs them
    // for its base and state columns.
    const qIMetaClass* immaterial = qIImmaterialGo::GetStaticMetaClass();
    const qIMetaClass* state = qIGoState::GetStaticMetaClass();
    const SRow rows[] = {
        {qCCounterGo::GetStaticMetaClass(), "qCCounterGo", 0x08142728u, qIScriptValueGO::GetStaticMetaClass(), {1, 0},
         "Counter", qCCounterGoState::GetStaticMetaClass()},
        {qCCounterGoState::GetStaticMetaClass(), "qCCounterGoState", 0x08142727u, state, {1, 0}, "Counter state", nullptr},
        {qCTimerGo::GetStaticMetaClass(), "qCTimerGo", 0x00001FAEu, immaterial, {2, 0}, "Timer",
         qCTimerGoState::GetStaticMetaClass()},
        {qCTimerGoState::GetStaticMetaClass(), "qCTimerGoState", 0x08855C69u, state, {1, 0}, "Timer save state", nullptr},
        {qCDetectorGo::GetStaticMetaClass(), "qCDetectorGo", 0x0000201Cu, qCPosRotGo::GetStaticMetaClass(), {1, 3},
         "Detector", qCGoStateDetectorGo::GetStaticMetaClass()},
        {qCGoStateDetectorGo::GetStaticMetaClass(), "qCGoStateDetectorGo", 0x06E65D74u, state, {1, 0}, "Detector state",
         nullptr},
        {qCBasicSignalGo::GetStaticMetaClass(), "qCBasicSignalGo", 0x00001FA4u, immaterial, {1, 2}, "Basic signal",
         qCGoStateBasicSignalGo::GetStaticMetaClass()},
        {qCGoStateBasicSignalGo::GetStaticMetaClass(), "qCGoStateBasicSignalGo", 0x08CC6660u, state, {1, 0},
         "Detector state", nullptr},
    };
    for (const SRow& row : rows)
    {
        // The checks that follow read through this pointer, so a class that is missing ends the
        // test here.
        ASSERT_NE(row.m_pClass, nullptr) << row.m_pName;
        ExpectRegisteredClass(row.m_pClass, {row.m_pName, row.m_uTypeId, nullptr, row.m_oVersion, row.m_pLabel});
        EXPECT_EQ(row.m_pClass->GetBaseClass(), row.m_pBase) << row.m_pName;
        // Every class here can be made through its meta class (states are re-created from saves).
        void* made = row.m_pClass->CreateInstance();
        ASSERT_NE(made, nullptr) << row.m_pName;
        // A cast from void* does not adjust the address, so it has to go to qIBase first, the type
        // the instance is handed out as, and from there to qISerializable.
        auto* object = static_cast<qISerializable*>(static_cast<qIBase*>(made));
        EXPECT_EQ(object->GetMetaClass(), row.m_pClass) << row.m_pName;
        if (row.m_pState)
        {
            EXPECT_TRUE(row.m_pClass->HasFlags(MetaItem_Trait2)) << row.m_pName;
            // The cast to a game object is valid just for rows with a state class; the states
            // themselves are not game objects, and their column is null.
            EXPECT_EQ(static_cast<qCGameObject*>(object)->GetSaveStateClass(), row.m_pState) << row.m_pName;
        }
        delete object;
    }
}

// ---------------------------------------------------------------------------------------------
// Levels

namespace
{
// A level holding each timed logic object, with calls in their signals.
void FillTimedLogicLevel(qCGameLevel& level)
{
    auto* timer = new qCTimerGo();
    timer->SetName("Timer"_qs);
    timer->m_bBeginOnGameStart = true;
    // This count is 2 below the limit of u32. It does not fit a signed 32-bit number, and a 32-bit
    // float would round it to 4294967296, so a wrong number type in either format changes the
    // value.
    timer->m_uLoopsCount = 4294967294u;
    timer->m_oOneLoopEndSignal.AddCall(new qCLogicMarkCall("loop"), true);
    timer->m_oAllLoopsEndSignal.AddCall(new qCLogicMarkCall("all"), true);
    level.AddGameObject(timer);
    auto* counter = new qCCounterGo();
    counter->SetName("Counter"_qs);
    // The lowest i32, -2147483648, has no positive counterpart in 32 bits, so a reader that parses
    // the digits first and then negates would fail on it.
    counter->m_tInitialValue = std::numeric_limits<i32>::min();
    counter->m_iThreshold = -1;
    counter->m_oThresholdSignal.AddCall(new qCLogicMarkCall("hit"), true);
    level.AddGameObject(counter);
    auto* detector = new qCDetectorGo();
    detector->SetName("Detector"_qs);
    // One path names an object of this level and the other names nothing, so paths have to be
    // stored as written, whether or not they find something.
    detector->m_oTargets.Append("level:Counter"_qs);
    detector->m_oTargets.Append("scene:Nobody"_qs);
    detector->m_oExtent.SetCylinder(2.0f, 3.0f);
    detector->m_bAllTargets = true;
    detector->m_oTargetLeavesSignal.AddCall(new qCLogicMarkCall("leave"), true);
    level.AddGameObject(detector);
    auto* signal = new qCBasicSignalGo();
    signal->SetName("Signal"_qs);
    signal->m_bTriggerOnFirstUpdate = true;
    signal->m_oSignal.AddCall(new qCLogicMarkCall("s"), true);
    level.AddGameObject(signal);
}
} // namespace

TEST(TimedLogicLevels, ALevelOfEachObjectReadsBackTheSameFromTextAndBinary)
{
    EnsureMetaStarted();
    qCGameLevel level;
    FillTimedLogicLevel(level);
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&level, text));
    qCGameLevel fromText;
    ASSERT_TRUE(LoadObjectFromTextString(&fromText, text));
    qCTString<qChar> again;
    ASSERT_TRUE(SaveObjectToTextString(&fromText, again));
    // Equal text shows that what was written survives reading, but a field missing from both texts
    // would go unnoticed. That is why the targets and the attached call are also checked on the
    // loaded object.
    EXPECT_EQ(again, text);
    auto* detector = fromText.FindGo<qCDetectorGo>("Detector"_qs);
    ASSERT_NE(detector, nullptr);
    EXPECT_EQ(detector->m_oTargets.GetCount(), 2u);
    EXPECT_EQ(detector->m_oTargetLeavesSignal.GetAttachedCalls().GetCount(), 1u);

    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&level, bytes));
    qCGameLevel fromBinary;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&fromBinary, bytes));
    qCTString<qChar> third;
    // The binary copy is written as text to be compared with the first text, so a difference shows
    // up as readable text and both formats are held to the same content.
    ASSERT_TRUE(SaveObjectToTextString(&fromBinary, third));
    EXPECT_EQ(third, text);
}
