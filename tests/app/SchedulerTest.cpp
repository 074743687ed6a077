#include "app/Scheduler.h"

#include "app/TaskScheduler.h"

#include <gtest/gtest.h>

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
    ~qCLogStep() override { m_rLog.push_back("~" + m_sName); }

    void Execute(const qSTime&) override
    {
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
    const Case cases[] = {{"a", 0},   {"b", 300},      {"c", -4900},   {"d", 200},     {"e", 200},
                          {"f", 200}, {"g", INT_MIN}, {"h", INT_MAX}, {"i", 300},     {"j", -1}};
    std::vector<std::unique_ptr<qCLogStep>> steps;
    for (const Case& c : cases)
    {
        steps.push_back(std::make_unique<qCLogStep>(log, c.name, c.priority, 10 + u32(steps.size())));
        scheduler.AddStep(steps.back().get());
    }
    EXPECT_EQ(Filter(log, '+').size(), 10u); // told before linking

    log.clear();
    scheduler.Update(qSTime{0.016f, 1.0f});
    EXPECT_EQ(log, (Log{"h", "b", "i", "d", "e", "f", "a", "j", "c", "g"}));
    EXPECT_EQ(scheduler.GetCurrentStep(), nullptr);

    EXPECT_EQ(scheduler.FindStep(200, 14), steps[4].get());
    EXPECT_EQ(scheduler.FindStep(200, 13), steps[3].get());
    EXPECT_EQ(scheduler.FindStep(201, 14), nullptr);
    EXPECT_EQ(scheduler.FindStepByType(18), steps[8].get());
    EXPECT_EQ(scheduler.FindStepByType(99), nullptr);

    // Adding a listed step again moves it behind its equals.
    log.clear();
    scheduler.AddStep(steps[3].get());
    scheduler.Update(qSTime{});
    EXPECT_EQ(log, (Log{"+d", "h", "b", "i", "e", "f", "d", "a", "j", "c", "g"}));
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
        scheduler.UnlinkStep(&victim);
        adder.m_fnAction = nullptr;
    };
    log.clear();
    scheduler.Update(qSTime{});
    EXPECT_EQ(Filter(log, 0), (Log{"first", "adder", "late", "last"}));
    EXPECT_EQ(Filter(log, '-'), (Log{"-victim"}));
    EXPECT_FALSE(adder.IsRunning());

    log.clear();
    scheduler.Update(qSTime{});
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
    finished->m_bFinished = true;
    finished->SetDeleteWhenRemoved(true);
    for (qIScheduleStep* step : std::initializer_list<qIScheduleStep*>{&before, deleted, kept, finished, &after})
        scheduler.AddStep(step);
    deleted->m_fnAction = [&] { scheduler.RemoveCurrentStep(true); };
    kept->m_fnAction = [&] { scheduler.RemoveCurrentStep(false); };

    log.clear();
    scheduler.Update(qSTime{});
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

    qCCallScheduleStep call(-4900);
    call.BindMember<&qSCallTarget::Step>(&a);
    scheduler.AddStep(&call);

    qCSignalScheduleStep signal;
    EXPECT_EQ(signal.GetPriority(), 300);
    using Delegate = qCSignalScheduleStep::Signal::Delegate;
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
    const u32 before = main->GetStepCount();

    SignalStepHook(true);
    qCSignalScheduleStep* step = GetSignalScheduleStep();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(main->GetStepCount(), before + 1);
    EXPECT_EQ(main->FindStep(300, 0), step);
    SignalStepHook(true); // a second start makes no second step
    EXPECT_EQ(main->GetStepCount(), before + 1);

    Log log;
    qSCallTarget target{&log, "t"};
    step->Connect(qCSignalScheduleStep::Signal::Delegate::FromMember<&qSCallTarget::Step>(&target));
    main->Update(qSTime{0.1f, 0.1f});
    EXPECT_EQ(log, (Log{"t"}));

    SignalStepHook(false);
    EXPECT_EQ(GetSignalScheduleStep(), nullptr);
    EXPECT_EQ(main->GetStepCount(), before);
}

// ---------------------------------------------------------------------------------------------

namespace
{
qCScheduler* gScheduler = nullptr;
constexpr qSArrayScheduleStepKey kSerialKey{1000, 0x0C60832C, false, 1};

// An object of an array step: counts its runs and may leave the step (or make others leave)
// from inside its own update.
struct qSUpdated
{
    Log* m_pLog = nullptr;
    std::string m_sName;
    std::atomic<u32> m_uRuns{0};
    std::vector<qSUpdated*> m_vpRemoveOnRun;
    qSUpdated* m_pAddOnRun = nullptr;
    i32 m_iPassStateSeen = 0;

    void Update(const qSTime&);
};

using qCUpdatedStep = qCTArrayScheduleStep<qSUpdated, &qSUpdated::Update>;
qCUpdatedStep* gStep = nullptr;

void qSUpdated::Update(const qSTime&)
{
    ++m_uRuns;
    if (m_pLog)
        m_pLog->push_back(m_sName);
    if (gStep)
        m_iPassStateSeen = gStep->GetPassState();
    for (qSUpdated* other : m_vpRemoveOnRun)
        gScheduler->RemoveFromArrayStep(other, qSScheduleStepKey{kSerialKey.m_iPriority, kSerialKey.m_uStepTypeId});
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
    auto* otherStep = scheduler.AddToArrayStep<qCUpdatedStep>(&other, {2000, kSerialKey.m_uStepTypeId, false, 1});
    EXPECT_NE(otherStep, gStep);
    EXPECT_EQ(scheduler.GetSteps().GetFirst(), otherStep);

    // b removes itself and a (both at or before the pass index) and d (after it); e joins during the
    // pass and runs in it.
    objects[1].m_vpRemoveOnRun = {&objects[1], &objects[0], &objects[3]};
    objects[1].m_pAddOnRun = &objects[4];
    scheduler.Update(qSTime{});
    EXPECT_EQ(log, (Log{"a", "b", "c", "e"}));
    EXPECT_EQ(objects[2].m_iPassStateSeen, 1);
    EXPECT_EQ(gStep->GetPassState(), qIArrayScheduleStep::kPassIdle);
    EXPECT_EQ(gStep->GetObjectCount(), 2u);

    // Objects the step does not hold, and keys naming no step, change nothing.
    scheduler.RemoveFromArrayStep(&objects[5], {kSerialKey.m_iPriority, kSerialKey.m_uStepTypeId});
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
    objects[1].m_vpRemoveOnRun = {&objects[0], &objects[1]};
    Log stepsLog;
    qCLogStep next(stepsLog, "next", 0);
    scheduler.AddStep(&next);

    scheduler.Update(qSTime{});
    EXPECT_EQ(log, (Log{"a", "b"}));
    EXPECT_EQ(Filter(stepsLog, 0), (Log{"next"})); // the pass went on after the retired step
    EXPECT_EQ(scheduler.GetStepCount(), 1u);
    EXPECT_EQ(scheduler.FindStep(kSerialKey.m_iPriority, kSerialKey.m_uStepTypeId), nullptr);
    gStep = nullptr;

    // The next addition with the key makes a new step.
    AddSerial({2});
    EXPECT_EQ(scheduler.GetStepCount(), 2u);
    scheduler.UnlinkStep(&next);
}

TEST_F(ArrayStepTest, MultithreadedPassSplitsAboveTheThresholdOnly)
{
    StartTaskSchedulers();
    constexpr qSArrayScheduleStepKey kKey{5, 0x3AF12A, true, 3};
    struct Case
    {
        u32 objects;
        bool parallel;
    };
    for (const Case c : {Case{3, false}, Case{4, true}})
    {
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
    EXPECT_EQ(step->GetObjectCount(), 2000u);
    for (u32 i = 0; i < step->GetObjectCount(); ++i)
        EXPECT_FALSE(static_cast<qSLeaver*>(step->GetObject(i))->m_bLeave);

    // Everyone leaves: the step reports empty during the pass and is retired after it.
    for (qSLeaver& leaver : leavers)
        leaver.m_bLeave = true;
    scheduler.Update(qSTime{});
    EXPECT_EQ(scheduler.GetStepCount(), 0u);
    for (u32 i = 0; i < leavers.size(); ++i)
        EXPECT_EQ(leavers[i].m_uRuns.load(), i % 3 == 0 ? 1u : 2u) << i;
    StopTaskSchedulers();
}

namespace
{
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
    EXPECT_EQ(timers[0].m_uRuns + timers[1].m_uRuns + camera.m_uRuns, 3u);

    qCTimerStep::Leave(scheduler, &timers[0]);
    qCTimerStep::Leave(scheduler, &timers[1]);
    EXPECT_EQ(scheduler.GetStepCount(), 1u);
    // The scheduler deletes what it still holds when it goes (ASan checks the camera step).
}
