/*
 * Tests the scheduler from single steps up to array steps, which call one member function on many
 * objects. Steps and objects write to logs, and the tests compare those logs with the exact order
 * expected, including changes made while a pass is running. Array steps are found or made by key
 * and retired when their last object leaves, on one thread or on workers. The order tests at the
 * end run an array step next to a simple list model under the same script. Update functions
 * receive just the time, so they reach the scheduler, step or script through globals that must be
 * set before a pass.
 */
#include "app/Scheduler.h"

#include "app/TaskScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// A step that logs its name and runs an optional action from inside Execute.
class qCLogStep : public qIScheduleStep
{
public:
    qCLogStep(Log& log, std::string name, i32 priority, u32 typeId = 0)
        : qIScheduleStep(qSScheduleStepKey{priority, typeId}), m_rLog(log), m_sName(std::move(name))
    {
    }
    // The destructor writes to the log too, so a log must be declared before the steps that use
    // it.
    ~qCLogStep() override { m_rLog.push_back("~" + m_sName); }

    void Execute(const qSTime&) override
    {
        // The name goes in before the action runs, so entries caused by the action follow it, as
        // in "early", "-early".
        m_rLog.push_back(m_sName);
        if (m_fnAction)
            m_fnAction();
    }
    void _OnAdded() override { m_rLog.push_back("+" + m_sName); }
    void _OnRemoved() override { m_rLog.push_back("-" + m_sName); }
    bool IsFinished() override { return m_bFinished; }

    Log& m_rLog;
    std::string m_sName;
    std::function<void()> m_fnAction;
    bool m_bFinished = false;
};

// Picks the entries with one mark: '+' added, '-' removed, '~' destroyed. A prefix of 0 picks the
// unmarked entries, which are the Execute calls.
Log Filter(const Log& log, char prefix)
{
    Log out;
    for (const std::string& entry : log)
    {
        if (prefix == 0 ? (entry[0] != '+' && entry[0] != '-' && entry[0] != '~') : entry[0] == prefix)
            out.push_back(entry);
    }
    return out;
}
} // namespace

TEST(Scheduler, StepsRunByPriorityWithInsertionOrderForTies)
{
    Log log;
    qCScheduler scheduler;
    struct Case
    {
        const char* name;
        i32 priority;
    };
    // INT_MIN and INT_MAX are there because comparing priorities by subtraction would overflow on
    // them. The ties at 300 and 200 show insertion order: b before i, and d, e, f in turn.
    const Case cases[] = {{"a", 0},   {"b", 300},      {"c", -4900},   {"d", 200},     {"e", 200},
                          {"f", 200}, {"g", INT_MIN}, {"h", INT_MAX}, {"i", 300},     {"j", -1}};
    std::vector<std::unique_ptr<qCLogStep>> steps;
    for (const Case& c : cases)
    {
        // Type ids follow the position in the table, from 10 for a to 19 for j, so the lookups
        // below can name e as 14 and i as 18.
        steps.push_back(std::make_unique<qCLogStep>(log, c.name, c.priority, 10 + u32(steps.size())));
        scheduler.AddStep(steps.back().get());
    }
    EXPECT_EQ(Filter(log, '+').size(), 10u); // told before linking

    log.clear();
    scheduler.Update(qSTime{0.016f, 1.0f});
    EXPECT_EQ(log, (Log{"h", "b", "i", "d", "e", "f", "a", "j", "c", "g"}));
    EXPECT_EQ(scheduler.GetCurrentStep(), nullptr);

    EXPECT_EQ(scheduler.FindStep(200, 14), steps[4].get());
    // d and e share priority 200, so the type id has to tell them apart. A right type with a wrong
    // priority finds nothing.
    EXPECT_EQ(scheduler.FindStep(200, 13), steps[3].get());
    EXPECT_EQ(scheduler.FindStep(201, 14), nullptr);
    EXPECT_EQ(scheduler.FindStepByType(18), steps[8].get());
    EXPECT_EQ(scheduler.FindStepByType(99), nullptr);

    // Adding a listed step again moves it behind its equals.
    log.clear();
    scheduler.AddStep(steps[3].get());
    scheduler.Update(qSTime{});
    // The second add reports "+d" again but no "-d": moving a listed step does not count as a
    // removal.
    EXPECT_EQ(log, (Log{"+d", "h", "b", "i", "e", "f", "d", "a", "j", "c", "g"}));
    // The steps belong to the vector, which is destroyed before the scheduler. They are unlinked
    // first so that the scheduler is not left holding them.
    while (scheduler.GetStepCount())
        scheduler.UnlinkStep(scheduler.GetSteps().GetFirst());
}

TEST(Scheduler, StepsAddedAndRemovedWhileRunning)
{
    Log log;
    qCScheduler scheduler;
    qCLogStep first(log, "first", 100);
    qCLogStep adder(log, "adder", 50);
    qCLogStep victim(log, "victim", 40);
    qCLogStep last(log, "last", 10);
    qCLogStep late(log, "late", 20);   // added behind the running step: runs in this pass
    qCLogStep early(log, "early", 90); // added ahead of it: waits for the next pass
    for (qCLogStep* step : {&first, &adder, &victim, &last})
        scheduler.AddStep(step);

    adder.m_fnAction = [&] {
        EXPECT_TRUE(adder.IsRunning());
        EXPECT_EQ(scheduler.GetCurrentStep(), &adder);
        scheduler.AddStep(&late);
        scheduler.AddStep(&early);
        // victim (40) is the step right after adder (50) at this moment, so a successor chosen
        // before adder ran would now be an unlinked step.
        scheduler.UnlinkStep(&victim);
        adder.m_fnAction = nullptr;
    };
    log.clear();
    scheduler.Update(qSTime{});
    // Execute entries are compared alone here, because the additions and the removal made by adder
    // put their own marks between them.
    EXPECT_EQ(Filter(log, 0), (Log{"first", "adder", "late", "last"}));
    EXPECT_EQ(Filter(log, '-'), (Log{"-victim"}));
    EXPECT_FALSE(adder.IsRunning());

    log.clear();
    scheduler.Update(qSTime{});
    // early (90) now runs between first (100) and adder (50). No marks appear, as nothing is added
    // or removed in this pass.
    EXPECT_EQ(log, (Log{"first", "early", "adder", "late", "last"}));

    // The running step unlinks itself directly, and the step after it too: the pass goes on with
    // the next step still listed.
    early.m_fnAction = [&] {
        scheduler.UnlinkStep(&early);
        scheduler.UnlinkStep(&adder);
    };
    log.clear();
    scheduler.Update(qSTime{});
    EXPECT_EQ(log, (Log{"first", "early", "-early", "-adder", "late", "last"}));
    // These steps live on the stack and are destroyed before the scheduler, so whatever is still
    // listed has to be taken out by hand.
    while (scheduler.GetStepCount())
        scheduler.UnlinkStep(scheduler.GetSteps().GetFirst());
}

TEST(Scheduler, RunningStepRemovesItselfOrFinishes)
{
    Log log;
    qCScheduler scheduler;
    qCLogStep before(log, "before", 3);
    auto* deleted = new qCLogStep(log, "deleted", 2);
    auto* kept = new qCLogStep(log, "kept", 2);
    auto* finished = new qCLogStep(log, "finished", 1);
    qCLogStep after(log, "after", 0);
    // A step that reports itself finished is still executed once and removed afterwards.
    // SetDeleteWhenRemoved then has the scheduler destroy it as well.
    finished->m_bFinished = true;
    finished->SetDeleteWhenRemoved(true);
    for (qIScheduleStep* step : std::initializer_list<qIScheduleStep*>{&before, deleted, kept, finished, &after})
        scheduler.AddStep(step);
    // The argument decides who owns the step afterwards: with true the scheduler destroys it after
    // _OnRemoved, with false it is just taken out and the test deletes it below.
    deleted->m_fnAction = [&] { scheduler.RemoveCurrentStep(true); };
    kept->m_fnAction = [&] { scheduler.RemoveCurrentStep(false); };

    log.clear();
    scheduler.Update(qSTime{});
    // "-" comes before "~" for both destroyed steps, and kept has no "~". The steps behind a
    // removed one still run in the same pass.
    EXPECT_EQ(log, (Log{"before", "deleted", "-deleted", "~deleted", "kept", "-kept", "finished", "-finished",
                        "~finished", "after"}));
    EXPECT_EQ(scheduler.GetStepCount(), 2u);
    EXPECT_FALSE(kept->IsLinked());
    delete kept;

    scheduler.RemoveCurrentStep(true); // outside Update: no effect on the next pass
    log.clear();
    scheduler.Update(qSTime{});
    EXPECT_EQ(log, (Log{"before", "after"}));
    scheduler.UnlinkStep(&before);
    scheduler.UnlinkStep(&after);
}

namespace
{
// Listener that logs its name and keeps the last time it was given, so a test can check both the
// order of calls and the argument passed on.
struct qSCallTarget
{
    qSCallTarget(Log* log, const char* name) : m_pLog(log), m_szName(name) {}

    Log* m_pLog;
    const char* m_szName;
    qSTime m_oLast;
    void Step(const qSTime& time)
    {
        m_oLast = time;
        m_pLog->push_back(m_szName);
    }
};
} // namespace

TEST(Scheduler, CallAndSignalStepsCallTheirFunctions)
{
    Log log;
    qCScheduler scheduler;
    qSCallTarget a{&log, "a"};
    qSCallTarget b{&log, "b"};
    qSCallTarget c{&log, "c"};

    // Added first but with priority -4900, so it runs after the signal step, whose default
    // priority is 300. The expected order is therefore b, c, a.
    qCCallScheduleStep call(-4900);
    call.BindMember<&qSCallTarget::Step>(&a);
    scheduler.AddStep(&call);

    qCSignalScheduleStep signal;
    EXPECT_EQ(signal.GetPriority(), 300);
    using Delegate = qCSignalScheduleStep::Signal::Delegate;
    // Kept in a variable because Disconnect is given an equal delegate to find the listener. It
    // returns true when one was connected, hence false the second time.
    const Delegate db = Delegate::FromMember<&qSCallTarget::Step>(&b);
    const Delegate dc = Delegate::FromMember<&qSCallTarget::Step>(&c);
    signal.Connect(db);
    signal.Connect(dc);
    scheduler.AddStep(&signal);

    scheduler.Update(qSTime{0.05f, 2.5f});
    EXPECT_EQ(log, (Log{"b", "c", "a"}));
    EXPECT_EQ(a.m_oLast.m_fElapsed, 0.05f);
    EXPECT_EQ(c.m_oLast.m_fTotal, 2.5f);

    EXPECT_TRUE(signal.Disconnect(db));
    EXPECT_FALSE(signal.Disconnect(db));
    log.clear();
    scheduler.Update(qSTime{});
    EXPECT_EQ(log, (Log{"c", "a"}));
    scheduler.UnlinkStep(&call);
    scheduler.UnlinkStep(&signal);
}

namespace
{
// Disconnects itself and an earlier listener while the signal step calls it.
struct qSSelfRemover
{
    Log* m_pLog;
    qCSignalScheduleStep* m_pStep;
    qSDelegate m_oEarlier;
    qSDelegate m_oSelf;
    void Step(const qSTime&)
    {
        m_pLog->push_back("remover");
        // With listeners a, remover, c, both removals happen while index 1 is being called. c then
        // moves from index 2 to 0, so a walk that simply stepped on to index 2 would miss it.
        m_pStep->Disconnect(m_oEarlier);
        m_pStep->Disconnect(m_oSelf);
    }
};
} // namespace

TEST(Scheduler, SignalListenersLeavingDuringTheCallSkipNoOne)
{
    Log log;
    qCSignalScheduleStep signal;
    qSCallTarget a{&log, "a"};
    qSCallTarget c{&log, "c"};
    qSSelfRemover remover{&log, &signal, {}, {}};
    using Delegate = qCSignalScheduleStep::Signal::Delegate;
    remover.m_oEarlier = Delegate::FromMember<&qSCallTarget::Step>(&a);
    remover.m_oSelf = Delegate::FromMember<&qSSelfRemover::Step>(&remover);
    signal.Connect(Delegate(remover.m_oEarlier));
    signal.Connect(Delegate(remover.m_oSelf));
    signal.Connect(Delegate::FromMember<&qSCallTarget::Step>(&c));

    // Execute is called directly, as the signal step needs no scheduler to reach its listeners.
    signal.Execute(qSTime{});
    EXPECT_EQ(log, (Log{"a", "remover", "c"}));
    log.clear();
    signal.Execute(qSTime{});
    EXPECT_EQ(log, (Log{"c"}));
}

TEST(Scheduler, SignalStepHookAddsTheStepToTheMainScheduler)
{
    qCMainScheduler* main = qCMainScheduler::GetInstance();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(GetSignalScheduleStep(), nullptr);
    // The main scheduler is shared by the whole process and may already hold steps, so the checks
    // compare against this count and not against fixed numbers.
    const u32 before = main->GetStepCount();

    SignalStepHook(true);
    qCSignalScheduleStep* step = GetSignalScheduleStep();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(main->GetStepCount(), before + 1);
    // The signal step is listed under its default priority 300 and type id 0.
    EXPECT_EQ(main->FindStep(300, 0), step);
    SignalStepHook(true); // a second start makes no second step
    EXPECT_EQ(main->GetStepCount(), before + 1);

    Log log;
    qSCallTarget target{&log, "t"};
    step->Connect(qCSignalScheduleStep::Signal::Delegate::FromMember<&qSCallTarget::Step>(&target));
    main->Update(qSTime{0.1f, 0.1f});
    EXPECT_EQ(log, (Log{"t"}));

    // Stopping takes the step out of the shared scheduler again, before target, which is still
    // connected to it, goes out of scope.
    SignalStepHook(false);
    EXPECT_EQ(GetSignalScheduleStep(), nullptr);
    EXPECT_EQ(main->GetStepCount(), before);
}

// ---------------------------------------------------------------------------------------------

namespace
{
// Scheduler that the objects call from inside their updates. The fixture sets it for the length of
// one test.
qCScheduler* gScheduler = nullptr;
// The third field asks for a multithreaded pass. The fourth is the object count above which such a
// pass is split, so it plays no part in this serial key.
constexpr qSArrayScheduleStepKey kSerialKey{1000, 0x0C60832C, false, 1};

// An object of an array step: counts its runs and may leave the step (or make others leave)
// from inside its own update.
struct qSUpdated
{
    Log* m_pLog = nullptr;
    std::string m_sName;
    // Atomic because a parallel pass calls Update on worker threads. It also makes the type
    // impossible to copy or move, so vectors of it are created at their final size.
    std::atomic<u32> m_uRuns{0};
    std::vector<qSUpdated*> m_vpRemoveOnRun;
    qSUpdated* m_pAddOnRun = nullptr;
    // Pass state at the latest run. In a serial pass this is the one-based position of the running
    // object, in a parallel one kPassParallel.
    i32 m_iPassStateSeen = 0;

    void Update(const qSTime&);
};

using qCUpdatedStep = qCTArrayScheduleStep<qSUpdated, &qSUpdated::Update>;
// Step whose pass state the objects record. The scheduler owns it, so the pointer must be cleared
// or replaced once the step is retired, before an object runs again.
qCUpdatedStep* gStep = nullptr;

void qSUpdated::Update(const qSTime&)
{
    ++m_uRuns;
    if (m_pLog)
        m_pLog->push_back(m_sName);
    // Read before the removals below, which would shift the position when an object already passed
    // leaves.
    if (gStep)
        m_iPassStateSeen = gStep->GetPassState();
    for (qSUpdated* other : m_vpRemoveOnRun)
        gScheduler->RemoveFromArrayStep(other, qSScheduleStepKey{kSerialKey.m_iPriority, kSerialKey.m_uStepTypeId});
    // The exchange clears the pointer, so a further run adds nothing. Without it each run would
    // append another entry, since a step accepts the same object twice.
    if (m_pAddOnRun)
        gScheduler->AddToArrayStep<qCUpdatedStep>(std::exchange(m_pAddOnRun, nullptr), kSerialKey);
}

class ArrayStepTest : public ::testing::Test
{
protected:
    Log log;
    qCScheduler scheduler;
    qSUpdated objects[6];

    void SetUp() override
    {
        gScheduler = &scheduler;
        for (u32 i = 0; i < 6; ++i)
        {
            objects[i].m_pLog = &log;
            // Names objects 0 to 5 "a" to "f".
            objects[i].m_sName = std::string(1, char('a' + i));
        }
    }
    void TearDown() override
    {
        gScheduler = nullptr;
        gStep = nullptr;
    }

    void AddSerial(std::initializer_list<u32> indices)
    {
        // The first index makes the step if the key has none yet. The others get the same step
        // back, so gStep ends up as the one step for kSerialKey.
        for (u32 i : indices)
            gStep = scheduler.AddToArrayStep<qCUpdatedStep>(&objects[i], kSerialKey);
    }
};
} // namespace

TEST_F(ArrayStepTest, OneStepPerKeyAndRemovalDuringTheSerialPassSkipsNothing)
{
    AddSerial({0, 1, 2, 3});
    EXPECT_EQ(scheduler.GetStepCount(), 1u);
    EXPECT_EQ(gStep->GetObjectCount(), 4u);
    EXPECT_TRUE(gStep->IsDeletedWhenRemoved());
    EXPECT_EQ(gStep->GetStepTypeId(), kSerialKey.m_uStepTypeId);

    // Another key (other priority) makes another step, placed by priority.
    qSUpdated other;
    // other has no log, so its run leaves no entry in the list compared below.
    auto* otherStep = scheduler.AddToArrayStep<qCUpdatedStep>(&other, {2000, kSerialKey.m_uStepTypeId, false, 1});
    EXPECT_NE(otherStep, gStep);
    EXPECT_EQ(scheduler.GetSteps().GetFirst(), otherStep);

    // b removes itself and a (both at or before the pass index) and d (after it); e joins during the
    // pass and runs in it.
    objects[1].m_vpRemoveOnRun = {&objects[1], &objects[0], &objects[3]};
    objects[1].m_pAddOnRun = &objects[4];
    scheduler.Update(qSTime{});
    EXPECT_EQ(log, (Log{"a", "b", "c", "e"}));
    // c was third. When b ran, the position was 2, and removing b and a took it back to 0, so c is
    // counted as position 1.
    EXPECT_EQ(objects[2].m_iPassStateSeen, 1);
    EXPECT_EQ(gStep->GetPassState(), qIArrayScheduleStep::kPassIdle);
    EXPECT_EQ(gStep->GetObjectCount(), 2u);

    // Objects the step does not hold, and keys naming no step, change nothing.
    scheduler.RemoveFromArrayStep(&objects[5], {kSerialKey.m_iPriority, kSerialKey.m_uStepTypeId});
    // Right priority but unknown type id: objects[2] is really held by the serial step, yet it
    // must stay because the key names no step.
    scheduler.RemoveFromArrayStep(&objects[2], {kSerialKey.m_iPriority, 0x1234});
    EXPECT_EQ(gStep->GetObjectCount(), 2u);

    // Removing the last object outside a pass retires (and deletes) the step at once.
    scheduler.RemoveFromArrayStep(&other, {2000, kSerialKey.m_uStepTypeId});
    EXPECT_EQ(scheduler.GetStepCount(), 1u);
    EXPECT_EQ(scheduler.FindStep(2000, kSerialKey.m_uStepTypeId), nullptr);
}

TEST_F(ArrayStepTest, StepEmptiedDuringItsOwnPassIsRetiredAfterIt)
{
    AddSerial({0, 1});
    // b empties the step while the step's own Execute is still running, so the scheduler can
    // delete it only after that call has returned.
    objects[1].m_vpRemoveOnRun = {&objects[0], &objects[1]};
    Log stepsLog;
    qCLogStep next(stepsLog, "next", 0);
    scheduler.AddStep(&next);

    scheduler.Update(qSTime{});
    EXPECT_EQ(log, (Log{"a", "b"}));
    EXPECT_EQ(Filter(stepsLog, 0), (Log{"next"})); // the pass went on after the retired step
    EXPECT_EQ(scheduler.GetStepCount(), 1u);
    EXPECT_EQ(scheduler.FindStep(kSerialKey.m_iPriority, kSerialKey.m_uStepTypeId), nullptr);
    // The step is gone, so the pointer is dropped before more objects are added.
    gStep = nullptr;

    // The next addition with the key makes a new step.
    AddSerial({2});
    EXPECT_EQ(scheduler.GetStepCount(), 2u);
    scheduler.UnlinkStep(&next);
}

TEST_F(ArrayStepTest, MultithreadedPassSplitsAboveTheThresholdOnly)
{
    // The worker threads have to be running before a pass can be split, and they are stopped again
    // at the end of the test.
    StartTaskSchedulers();
    constexpr qSArrayScheduleStepKey kKey{5, 0x3AF12A, true, 3};
    struct Case
    {
        u32 objects;
        bool parallel;
    };
    // The threshold in the key is 3, so three objects stay on the calling thread and the fourth
    // makes the pass parallel.
    for (const Case c : {Case{3, false}, Case{4, true}})
    {
        // These objects keep a null m_pLog. The log is a plain vector, and workers appending to it
        // at the same time would be a data race.
        std::vector<qSUpdated> many(c.objects);
        qIArrayScheduleStep* step = nullptr;
        for (qSUpdated& object : many)
            step = gStep = scheduler.AddToArrayStep<qCUpdatedStep>(&object, kKey);
        ASSERT_TRUE(step->IsMultithreaded());
        scheduler.Update(qSTime{});
        for (const qSUpdated& object : many)
        {
            EXPECT_EQ(object.m_uRuns.load(), 1u);
            if (c.parallel)
                EXPECT_EQ(object.m_iPassStateSeen, qIArrayScheduleStep::kPassParallel);
            else
                EXPECT_GE(object.m_iPassStateSeen, 1);
        }
        // Removing the last object retires the step, so the next case starts with no step and its
        // own object count.
        for (qSUpdated& object : many)
            scheduler.RemoveFromArrayStep(&object, {kKey.m_iPriority, kKey.m_uStepTypeId});
        EXPECT_EQ(scheduler.GetStepCount(), 0u);
    }
    StopTaskSchedulers();
}

namespace
{
// Many objects on the worker threads; every third one leaves its step from its own update.
struct qSLeaver
{
    static constexpr qSArrayScheduleStepKey kKey{-5, 0x201C, true, 1};
    std::atomic<u32> m_uRuns{0};
    bool m_bLeave = false;
    void Update(const qSTime&)
    {
        ++m_uRuns;
        // May be called by several workers at once and while the step is walking its objects, so
        // the removal takes effect after the pass.
        if (m_bLeave)
            gScheduler->RemoveFromArrayStep(this, {kKey.m_iPriority, kKey.m_uStepTypeId});
    }
};
using qCLeaverStep = qCTArrayScheduleStep<qSLeaver, &qSLeaver::Update>;
} // namespace

TEST_F(ArrayStepTest, RemovalsDuringAParallelPassApplyWhenItEnds)
{
    StartTaskSchedulers();
    std::vector<qSLeaver> leavers(3000);
    qCLeaverStep* step = nullptr;
    for (u32 i = 0; i < leavers.size(); ++i)
    {
        leavers[i].m_bLeave = i % 3 == 0;
        step = scheduler.AddToArrayStep<qCLeaverStep>(&leavers[i], qSLeaver::kKey);
    }
    scheduler.Update(qSTime{});
    // Indices divisible by 3 leave, which is 1000 of 3000.
    EXPECT_EQ(step->GetObjectCount(), 2000u);
    for (u32 i = 0; i < step->GetObjectCount(); ++i)
        EXPECT_FALSE(static_cast<qSLeaver*>(step->GetObject(i))->m_bLeave);

    // Everyone leaves: the step reports empty during the pass and is retired after it.
    for (qSLeaver& leaver : leavers)
        leaver.m_bLeave = true;
    scheduler.Update(qSTime{});
    EXPECT_EQ(scheduler.GetStepCount(), 0u);
    // Objects that left in the first pass ran once. The other 2000 ran in both passes, the second
    // time while leaving.
    for (u32 i = 0; i < leavers.size(); ++i)
        EXPECT_EQ(leavers[i].m_uRuns.load(), i % 3 == 0 ? 1u : 2u) << i;
    StopTaskSchedulers();
}

namespace
{
// Two object types with the same update but different steps. Priority and type id are template
// arguments of the step, so Join and Leave need no key.
struct qSTimerAtom
{
    u32 m_uRuns = 0;
    void _GameUpdate(const qSTime&) { ++m_uRuns; }
};
struct qSCameraAtom
{
    u32 m_uRuns = 0;
    void _GameUpdate(const qSTime&) { ++m_uRuns; }
};
using qCTimerStep = qCTGameAtomArrayScheduleStep<qSTimerAtom, &qSTimerAtom::_GameUpdate, 30, 0x1FAE>;
using qCCameraStep = qCTGameAtomArrayScheduleStep<qSCameraAtom, &qSCameraAtom::_GameUpdate, 60, 0x164E>;
} // namespace

TEST(Scheduler, GameAtomStepsJoinAndLeaveByTheirFixedKey)
{
    qCScheduler scheduler;
    qSTimerAtom timers[2];
    qSCameraAtom camera;
    qCTimerStep* timerStep = qCTimerStep::Join(scheduler, &timers[0]);
    EXPECT_EQ(qCTimerStep::Join(scheduler, &timers[1]), timerStep);
    qCCameraStep* cameraStep = qCCameraStep::Join(scheduler, &camera);
    EXPECT_EQ(scheduler.GetSteps().GetFirst(), cameraStep); // 60 runs before 30
    EXPECT_EQ(timerStep->GetPriority(), 30);
    EXPECT_EQ(timerStep->GetStepTypeId(), 0x1FAEu);
    EXPECT_FALSE(timerStep->IsMultithreaded());

    scheduler.Update(qSTime{});
    // Three objects in two steps, each run once by a single pass.
    EXPECT_EQ(timers[0].m_uRuns + timers[1].m_uRuns + camera.m_uRuns, 3u);

    qCTimerStep::Leave(scheduler, &timers[0]);
    qCTimerStep::Leave(scheduler, &timers[1]);
    EXPECT_EQ(scheduler.GetStepCount(), 1u);
    // The scheduler deletes what it still holds when it goes (ASan checks the camera step).
}

namespace
{
// An object of the order tests: logs its id and the pass state it sees, then runs what the
// pass's script gives it (on its first run of the pass only, so a re-added object cannot loop).
struct qSOrderedObject
{
    u32 m_uId = 0;
    void Update(const qSTime&);
};
using qCOrderedStep = qCTArrayScheduleStep<qSOrderedObject, &qSOrderedObject::Update>;

// What one object does when it runs: removals, then additions, by id.
struct qSOrderScript
{
    std::vector<std::pair<u32, std::vector<u32>>> m_vRemove;
    std::vector<std::pair<u32, std::vector<u32>>> m_vAdd;

    // Returns the targets of the first entry for the id, or null. Further entries for the same
    // runner are ignored, equally for the step and for the reference.
    const std::vector<u32>* Find(const std::vector<std::pair<u32, std::vector<u32>>>& list, u32 id) const
    {
        for (const auto& [runner, targets] : list)
        {
            if (runner == id)
                return &targets;
        }
        return nullptr;
    }
};

// The plain list the step must behave like: removal by linear search and order-keeping erase,
// the cursor moved back over an erased object it had passed.
struct qSReferenceList
{
    std::vector<u32> m_vIds;
    // Index of the next object to call during a pass, -1 when idle.
    i32 m_iCursor = -1;

    void Remove(u32 id)
    {
        auto it = std::find(m_vIds.begin(), m_vIds.end(), id);
        if (it == m_vIds.end())
            return;
        // The running object sits just before the cursor and counts as passed. With 0 to 5 listed
        // and 3 running, the cursor is 4. Removing 0, 3 and 1 moves it to 1, where the remaining
        // 2, 4, 5 has 4 next. The test must precede the erase, which invalidates the iterator.
        if (m_iCursor >= 0 && it - m_vIds.begin() < m_iCursor)
            --m_iCursor;
        m_vIds.erase(it);
    }
    void Pass(const qSOrderScript& script, std::vector<u32>& log, std::vector<i32>& states)
    {
        std::vector<u32> fired;
        m_iCursor = 0;
        // The size is read again on each turn, so objects appended by the script are still called
        // in this pass.
        while (m_iCursor < i32(m_vIds.size()))
        {
            const u32 id = m_vIds[u32(m_iCursor)];
            // Advanced before the script runs, so the logged state is one-based and an object
            // removing itself is already behind the cursor.
            ++m_iCursor;
            log.push_back(id);
            states.push_back(m_iCursor);
            // An object added again runs a second time but without its script. Otherwise one that
            // adds itself would keep the pass going forever.
            if (std::find(fired.begin(), fired.end(), id) != fired.end())
                continue;
            fired.push_back(id);
            if (const auto* targets = script.Find(script.m_vRemove, id))
                for (u32 target : *targets)
                    Remove(target);
            if (const auto* targets = script.Find(script.m_vAdd, id))
                for (u32 target : *targets)
                    m_vIds.push_back(target);
        }
        m_iCursor = -1;
    }
};

// Inputs and records of one pass. Update has no parameter for them, so it finds them through
// gOrderRun.
struct qSOrderRun
{
    qCOrderedStep* m_pStep = nullptr;
    std::vector<qSOrderedObject>* m_pObjects = nullptr;
    const qSOrderScript* m_pScript = nullptr;
    std::vector<u32> m_vLog;
    std::vector<i32> m_vStates;
    std::vector<u32> m_vFired;
};
// Set only around Execute in ExpectPassLikeReference. Update dereferences it unchecked, so these
// objects must not be run in another way.
qSOrderRun* gOrderRun = nullptr;

// Follows qSReferenceList::Pass point by point: log, state, repeat check, removals, then
// additions. A change of order in one needs the same change in the other, or the comparison means
// nothing.
void qSOrderedObject::Update(const qSTime&)
{
    qSOrderRun& run = *gOrderRun;
    run.m_vLog.push_back(m_uId);
    run.m_vStates.push_back(run.m_pStep->GetPassState());
    if (std::find(run.m_vFired.begin(), run.m_vFired.end(), m_uId) != run.m_vFired.end())
        return;
    run.m_vFired.push_back(m_uId);
    if (const auto* targets = run.m_pScript->Find(run.m_pScript->m_vRemove, m_uId))
        for (u32 target : *targets)
            run.m_pStep->RemoveObject(&(*run.m_pObjects)[target]);
    if (const auto* targets = run.m_pScript->Find(run.m_pScript->m_vAdd, m_uId))
        for (u32 target : *targets)
            run.m_pStep->AddObject(&(*run.m_pObjects)[target]);
}

// Runs one pass of the step and of the reference under the same script and compares the calls,
// the pass states seen and the order left behind.
void ExpectPassLikeReference(qCOrderedStep& step, std::vector<qSOrderedObject>& objects, qSReferenceList& reference,
                             const qSOrderScript& script, const std::string& what)
{
    qSOrderRun run;
    run.m_pStep = &step;
    run.m_pObjects = &objects;
    run.m_pScript = &script;
    gOrderRun = &run;
    // The step is executed without a scheduler, so it is not retired when emptied and can still be
    // examined afterwards.
    step.Execute(qSTime{});
    gOrderRun = nullptr;
    std::vector<u32> log;
    std::vector<i32> states;
    reference.Pass(script, log, states);
    EXPECT_EQ(run.m_vLog, log) << what;
    EXPECT_EQ(run.m_vStates, states) << what;
    EXPECT_EQ(step.GetPassState(), qIArrayScheduleStep::kPassIdle) << what;
}

std::vector<u32> StepOrder(qCOrderedStep& step)
{
    std::vector<u32> ids;
    // The cast holds because just qSOrderedObject instances are put into this step type.
    for (u32 i = 0; i < step.GetObjectCount(); ++i)
        ids.push_back(static_cast<qSOrderedObject*>(step.GetObject(i))->m_uId);
    return ids;
}
} // namespace

TEST(ArrayStepOrder, RemovalsKeepTheOrderOfAPlainList)
{
    // Objects 0..n-1 join in order; some leave while the step is idle, then one pass runs a
    // script; the calls and the order after it must be those of the plain list, here written out.
    struct Case
    {
        const char* name;
        u32 count;
        std::vector<u32> idleRemovals;
        qSOrderScript script;
        std::vector<u32> calls;
        std::vector<u32> after;
    };
    // In a script the first list holds removals and the second additions, each as runner and
    // targets. In the last case 0 adds 1, giving 0, 1, 2, 3, 1. Then 3 removes 1, the earlier
    // entry goes, and the added one is still called, leaving 0, 2, 3, 1.
    const Case cases[] = {
        {"front, middle and end while idle", 6, {0, 3, 5}, {}, {1, 2, 4}, {1, 2, 4}},
        {"an absent object and a second removal change nothing", 4, {2, 2, 9}, {}, {0, 1, 3}, {0, 1, 3}},
        {"not yet called, during the pass", 6, {}, {{{1, {2, 5}}}, {}}, {0, 1, 3, 4}, {0, 1, 3, 4}},
        {"already called and itself, during the pass", 6, {}, {{{3, {0, 3, 1}}}, {}}, {0, 1, 2, 3, 4, 5}, {2, 4, 5}},
        {"re-added during the pass runs again at the end", 5, {}, {{{2, {0, 2}}}, {{2, {0, 2}}}},
         {0, 1, 2, 3, 4, 0, 2}, {1, 3, 4, 0, 2}},
        {"removed while idle, re-added during the pass", 5, {1}, {{}, {{3, {1}}}}, {0, 2, 3, 4, 1}, {0, 2, 3, 4, 1}},
        {"removed ahead and re-added: runs once, at the end", 5, {}, {{{0, {3}}}, {{0, {3}}}}, {0, 1, 2, 4, 3},
         {0, 1, 2, 4, 3}},
        {"everyone leaves during the pass", 3, {}, {{{1, {0, 1, 2}}}, {}}, {0, 1}, {}},
        {"added twice, removed once: the first entry goes", 4, {}, {{{3, {1}}}, {{0, {1}}}}, {0, 1, 2, 3, 1}, {0, 2, 3, 1}},
    };
    for (const Case& c : cases)
    {
        // More objects than any case joins, so id 9 is a real object that the step never held.
        std::vector<qSOrderedObject> objects(10);
        for (u32 i = 0; i < objects.size(); ++i)
            objects[i].m_uId = i;
        qCOrderedStep step;
        qSReferenceList reference;
        for (u32 i = 0; i < c.count; ++i)
        {
            step.AddObject(&objects[i]);
            reference.m_vIds.push_back(i);
        }
        for (u32 id : c.idleRemovals)
        {
            step.RemoveObject(&objects[id]);
            reference.Remove(id);
        }
        ExpectPassLikeReference(step, objects, reference, c.script, c.name);
        EXPECT_EQ(StepOrder(step), c.after) << c.name;
        // The reference is checked against the written-out result too, so a mistake shared by the
        // step and the model cannot pass unnoticed.
        EXPECT_EQ(reference.m_vIds, c.after) << c.name << " (reference)";
        EXPECT_EQ(step.IsEmpty(), c.after.empty()) << c.name;
        // A second, quiet pass calls what is left in that order.
        ExpectPassLikeReference(step, objects, reference, {}, std::string(c.name) + ", next pass");
    }
}

TEST(ArrayStepOrder, LongChurnMatchesThePlainList)
{
    // Hundreds of objects join, leave, join twice and come back, idle and from inside passes,
    // far past the point where the step closes its holes up and resizes its index.
    constexpr u32 kIds = 700;
    std::vector<qSOrderedObject> objects(kIds);
    for (u32 i = 0; i < kIds; ++i)
        objects[i].m_uId = i;
    qCOrderedStep step;
    qSReferenceList reference;
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
    u32 seed = 12345;
    auto random = [&seed](u32 n) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of this kind of generator repeat after short periods, so the lowest eight
        // are dropped. n must not be 0.
        return (seed >> 8) % n;
    };
    for (u32 round = 0; round < 60; ++round)
    {
        // Growth in the first rounds, a mass exodus in the middle, then a steady churn.
        const u32 joins = round < 20 ? 40 : (round < 30 ? 2 : 15);
        // Counts attempts: an id that is not listed removes nothing, so the list may shrink by
        // less than this.
        const u32 leaves = round < 20 ? 10 : (round < 30 ? 100 : 15);
        for (u32 i = 0; i < joins; ++i)
        {
            const u32 id = random(kIds);
            step.AddObject(&objects[id]);
            reference.m_vIds.push_back(id);
        }
        for (u32 i = 0; i < leaves; ++i)
        {
            const u32 id = random(kIds);
            step.RemoveObject(&objects[id]);
            reference.Remove(id);
        }
        qSOrderScript script;
        // The list must not be empty, as its size is the divisor in random below.
        for (u32 i = 0; i < 12 && !reference.m_vIds.empty(); ++i)
        {
            const u32 runner = reference.m_vIds[random(u32(reference.m_vIds.size()))];
            // The first target may be absent. The second is listed when the pass starts, though an
            // earlier script may have removed it by then.
            std::vector<u32> removals = {random(kIds), reference.m_vIds[random(u32(reference.m_vIds.size()))]};
            if (i % 3 == 0)
                removals.push_back(runner);
            script.m_vRemove.push_back({runner, removals});
            // Every second script adds the second target straight back, which covers leaving and
            // rejoining within one pass, and may also create duplicates.
            if (i % 2 == 0)
                script.m_vAdd.push_back({runner, {removals[1], random(kIds)}});
        }
        ExpectPassLikeReference(step, objects, reference, script, "round " + std::to_string(round));
        // Stops at the first round that differs, since later rounds build on the same lists and
        // would fail as well.
        ASSERT_EQ(step.GetObjectCount(), reference.m_vIds.size()) << round;
        if (round % 10 == 9)
        {
            // The whole order is compared every tenth round. In between, the calls compared in
            // each pass already reflect it.
            ASSERT_EQ(StepOrder(step), reference.m_vIds) << round;
        }
    }
    ExpectPassLikeReference(step, objects, reference, {}, "last pass");
    // Emptied one by one from the front, the step ends empty.
    for (u32 removed = 0; !reference.m_vIds.empty(); ++removed)
    {
        // The step goes first, while front() still names the id. The front entry is the earliest
        // for its id, so both sides drop the same one even when the object is listed twice.
        step.RemoveObject(&objects[reference.m_vIds.front()]);
        reference.Remove(reference.m_vIds.front());
        if (removed % 64 == 0)
        {
            ASSERT_EQ(StepOrder(step), reference.m_vIds) << removed;
        }
    }
    EXPECT_TRUE(step.IsEmpty());
    EXPECT_EQ(step.GetObjectCount(), 0u);
}
