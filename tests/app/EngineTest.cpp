/*
 * Checks an engine by driving it by hand on a fake clock and comparing what it called, in order,
 * with an expected list. Most tests install tables of function pointers for services, game or
 * input whose entries append text to a log, so one comparison covers both which calls were made
 * and their sequence. The frame tests share a fixture that moves the clock by a given number of
 * microseconds and runs one frame; sleeping moves the same clock, so pacing can be checked
 * exactly. Tables, settings and logs live outside the engine object, so tests clear or restore
 * what they touch.
 */
#include "EngineTestSupport.h"

#include "app/EngineGl.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/Cursor.h"
#include "kernel/system/Progress.h"
#include "maths/PhaseOscillator.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using Calls = std::vector<std::string>;
// Shared by the modules and the service lambdas below. It outlives a test, so each user clears it
// just before the calls it wants to compare.
Calls gCalls;

// A module that does no work but logs each step as its name, a dot and the step, such as "A.Init".
// Constructing one is enough to put it in the global module list, and its destructor takes it out
// again.
class qCTestModule : public qIEngineModule
{
public:
    // Keeps the name pointer and does not copy the text, so the string must outlive the module;
    // the tests pass literals.
    qCTestModule(const char* name, bool deferred) : m_pName(name), m_bDeferred(deferred) {}

    void ReadSettings() override { Note("Read"); }
    void Init() override
    {
        Note("Init");
        // The engine pointer is tested first because a module can exist without an engine. The
        // result tells whether this Init ran before or after the main window was made.
        m_bWindowAtInit = qIEngine::GetInstance() && qIEngine::GetInstance()->GetMainWindow();
    }
    void Start() override { Note("Start"); }
    void Stop() override { Note("Stop"); }
    void Exit() override { Note("Exit"); }
    const char* GetName() const override { return m_pName; }
    bool IsDeferred() const override { return m_bDeferred; }

    bool m_bWindowAtInit = false;

private:
    void Note(const char* what) { gCalls.push_back(std::string(m_pName) + "." + what); }

    const char* m_pName;
    bool m_bDeferred;
};

// Searches by address and answers -1 for a module that is not listed. The result is signed so that
// -1 stays apart from index 0.
i32 IndexOf(const qCTVector<qIEngineModule*>& modules, const qIEngineModule* module)
{
    for (u32 i = 0; i < modules.GetCount(); ++i)
    {
        if (modules[i] == module)
            return i32(i);
    }
    return -1;
}
} // namespace

// The modules are constructed A, B, R and the list is newest first, so it reads R, B, A. Init
// takes the plain modules in that order (B, A), each reading its settings straight after, then the
// deferred R once the window exists. Start takes the whole list (R, B, A), while Stop and Exit
// walk it backwards (A, B, R).
TEST(EngineModules, DrivenInListOrderDeferredAfterTheMainWindowStoppedInReverse)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    qCTestModule a("A", false);
    qCTestModule b("B", false);
    qCTestModule render("R", true);
    qCTestEngine engine;
    gCalls.clear();

    engine.Start();
    // The list holds the newest module first.
    const i32 r = IndexOf(engine.GetModules(), &render);
    // Stops the test here, because with r at -1 the neighbour checks below would compare against
    // indices 0 and 1 and say nothing useful.
    ASSERT_GE(r, 0);
    EXPECT_EQ(IndexOf(engine.GetModules(), &b), r + 1);
    EXPECT_EQ(IndexOf(engine.GetModules(), &a), r + 2);
    // A deferred module is initialised once the main window exists and reads its settings only
    // when they are reapplied.
    EXPECT_EQ(gCalls, (Calls{"B.Init", "B.Read", "A.Init", "A.Read", "R.Init", "R.Start", "B.Start", "A.Start"}));
    EXPECT_TRUE(render.m_bWindowAtInit);
    EXPECT_FALSE(a.m_bWindowAtInit);
    // The engine lends its own settings file to the modules it drives. The pointer is null again
    // after the teardown, so a module must not keep using it past that point.
    EXPECT_EQ(a.GetSettingsIni(), &engine.GetEngineSettingsIni());
    EXPECT_EQ(engine.GetWindowCount(), 1u);

    // Made after the engine collected the list: never driven.
    qCTestModule late("L", false);
    // Cleared after "L" is made, so the list below would show any Stop or Exit that reached it.
    gCalls.clear();
    engine.Stop(true);
    engine.Teardown();
    EXPECT_EQ(gCalls, (Calls{"A.Stop", "B.Stop", "R.Stop", "A.Exit", "B.Exit", "R.Exit"}));
    EXPECT_TRUE(engine.GetModules().IsEmpty());
    EXPECT_EQ(a.GetSettingsIni(), nullptr);
    EXPECT_EQ(engine.GetWindowCount(), 0u);
    EXPECT_EQ(engine.m_uDestroyed, 1u);
    EXPECT_TRUE(engine.IsDone());
}

TEST(EngineModules, TheUiDesktopIsMadeBeforeTheMainWindowAndDeletedAfterIt)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    qCTestEngine engine;
    gCalls.clear();
    // Only the address matters: it serves as a recognisable desktop pointer and is not read as a
    // desktop here. It is static so that the lambdas can name it without a capture, which they
    // need to convert to plain function pointers.
    static int s_iDesktop = 0;
    // Starts from the table in force and replaces single entries, so the services this test does
    // not care about keep working as the guard set them up.
    qSEngineServiceCalls services = GetEngineServiceCalls();
    services.m_pReadCookingSwitches = [] { gCalls.push_back("cook"); };
    // Logs the window count at the moment of the call, which is how the test proves the order:
    // "windows 0" means the main window had not been made yet.
    services.m_pCreateUiDesktop = [](qIEngine* e) {
        gCalls.push_back("desktop, windows " + std::to_string(e->GetWindowCount()));
        return reinterpret_cast<qCUIDesktop*>(&s_iDesktop);
    };
    services.m_pShutUiDesktopWindows = [](qCUIDesktop*) { gCalls.push_back("shut"); };
    services.m_pUnloadAllResources = [] { gCalls.push_back("unload"); };
    // Logs two facts at once: whether the pointer handed back is the one that was created
    // ("delete") or a different one ("other"), and how many windows were destroyed by then.
    // "destroyed 1" shows that the main window went first.
    services.m_pDeleteUiDesktop = [](qCUIDesktop* desktop) {
        // The cast holds because the engine running in this test is the qCTestEngine declared
        // above; m_uDestroyed exists only on that type.
        const auto* e = static_cast<qCTestEngine*>(qIEngine::GetInstance());
        gCalls.push_back(std::string(desktop == reinterpret_cast<qCUIDesktop*>(&s_iDesktop) ? "delete" : "other") +
                         ", destroyed " + std::to_string(e->m_uDestroyed));
    };
    SetEngineServiceCalls(&services);

    engine.Start();
    EXPECT_EQ(gCalls, (Calls{"cook", "desktop, windows 0"}));
    ASSERT_NE(engine.GetMainWindow(), nullptr);
    EXPECT_EQ(engine.GetMainWindow()->GetUiDesktop(), reinterpret_cast<qCUIDesktop*>(&s_iDesktop));
    EXPECT_EQ(engine.GetUiDesktop(), reinterpret_cast<qCUIDesktop*>(&s_iDesktop));

    gCalls.clear();
    engine.Stop(true);
    engine.Teardown();
    // The desktop's windows are shut before the resources are unloaded, and the desktop itself
    // goes last, after the main window that refers to it.
    EXPECT_EQ(gCalls, (Calls{"shut", "unload", "delete, destroyed 1"}));
    EXPECT_EQ(engine.GetUiDesktop(), nullptr);
}

// A listener is identified by its object and function together. Both objects use the same function
// here, so the number behind the object pointer tells them apart in the log.
TEST(EngineModules, RelayCallsTheModuleListenersInOrderThenReadSettings)
{
    qCTestModule module("M", false);
    int first = 1;
    int second = 2;
    auto listener = [](void* object, const qCIniFile&) { gCalls.push_back("listener" + std::to_string(*static_cast<int*>(object))); };
    module.AddSettingsListener(&first, listener);
    module.AddSettingsListener(&second, listener);
    // The same pair as the first call, so it is ignored and does not move to the end: the log has
    // "listener1" once, ahead of "listener2".
    module.AddSettingsListener(&first, listener); // once only
    gCalls.clear();
    qCIniFile ini;
    qIEngineModule::RelaySettings(&module, ini);
    EXPECT_EQ(gCalls, (Calls{"listener1", "listener2", "M.Read"}));

    // Removal needs the same object and function as the add. The second listener shares the
    // function but not the object, and so stays.
    module.RemoveSettingsListener(&first, listener);
    gCalls.clear();
    qIEngineModule::RelaySettings(&module, ini);
    EXPECT_EQ(gCalls, (Calls{"listener2", "M.Read"}));
}

TEST(EngineModules, ADestroyedModuleLeavesTheList)
{
    qIEngineModule::GlobalList* list = nullptr;
    {
        qCTestModule module("M", false);
        list = qIEngineModule::GetModuleList();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->Contains(&module));
        // A new module goes to the front, even when modules from elsewhere are already listed.
        EXPECT_EQ(list->GetFirst(), &module);
    }
    // Fetched again and tested for null, since the list may be gone once its last module is
    // destroyed. Names are compared because the module's own address is no longer valid to look
    // for.
    list = qIEngineModule::GetModuleList();
    if (list)
    {
        for (qIEngineModule* module : *list)
            EXPECT_STRNE(module->GetName(), "M");
    }
}

// ---------------------------------------------------------------------------------------------

namespace
{
// Gives each test a fresh engine, default frame settings and a clock reference taken at the start,
// so the first FrameAfter(dt) measures exactly dt.
class EngineFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are global, so a change made by an earlier test, such as turning off
        // m_bRunIfNoFocus, would otherwise still pace the frames here.
        GetFrameSettings() = qSFrameSettings();
        m_Engine.ResetFrameClock();
    }

    // Moves the clock by dt microseconds and runs one frame.
    void FrameAfter(i64 dt)
    {
        qSTestClock::s_iNow += dt;
        m_Engine.Frame();
    }

    // Declared before the engine so that it is constructed first and destroyed last: the guard's
    // state is in place during the whole life of the engine.
    qSEngineTestGuard m_Guard;
    qCTestEngine m_Engine;
};

// Plain functions, because m_pFocusTest takes a function pointer. They let a test decide the focus
// without a real window.
bool HasFocus(const qIEngine*)
{
    return true;
}

bool HasNoFocus(const qIEngine*)
{
    return false;
}
} // namespace

TEST_F(EngineFrameTest, WithFocusAndNoSlowModeFramesAreNotPaced)
{
    m_Engine.m_pFocusTest = &HasFocus;
    FrameAfter(3000);
    FrameAfter(1000);
    EXPECT_TRUE(qSTestClock::s_vSleeps.empty());
    // The elapsed time is that of the last frame alone (1000 us), while the total adds both: 3000
    // + 1000 = 4000.
    EXPECT_FLOAT_EQ(m_Engine.GetTime().m_fElapsed, 0.001f);
    EXPECT_EQ(m_Engine.GetTotalMicroseconds(), 4000);
    EXPECT_EQ(m_Engine.m_uUpdates, 2u);
    // Without a game the run goes on.
    EXPECT_FALSE(m_Engine.IsDone());
}

// Pacing needs both conditions, no focus and m_bRunIfNoFocus off. The first frame has only one of
// them and so does not sleep.
TEST_F(EngineFrameTest, WithoutFocusFramesArePacedWhenRunIfNoFocusIsOff)
{
    m_Engine.m_pFocusTest = &HasNoFocus;
    FrameAfter(50000);
    EXPECT_TRUE(qSTestClock::s_vSleeps.empty()) << "run if no focus is on by default";

    GetFrameSettings().m_bRunIfNoFocus = false;
    EXPECT_EQ(m_Engine.GetFramePeriod(), 200000); // 5 frames a second
    FrameAfter(50000);
    // All but the last millisecond of the remaining 150 ms are slept.
    EXPECT_EQ(qSTestClock::s_vSleeps, (std::vector<u32>{149}));
    EXPECT_EQ(m_Engine.GetTotalMicroseconds(), 50000 + 100000) << "199 ms, clamped to 100 ms";

    // Within a millisecond of the period: no sleep, no busy wait.
    qSTestClock::s_vSleeps.clear();
    // 199.5 ms of the 200 ms period have passed. The remaining 0.5 ms is below the millisecond
    // that is always left unslept, so the frame goes ahead slightly early.
    FrameAfter(199500);
    EXPECT_TRUE(qSTestClock::s_vSleeps.empty());

    GetFrameSettings().m_uFpsIfNoFocus = 1;
    // The period is a million microseconds divided by the frame rate: 1 frame a second gives
    // 1000000, as 5 gave 200000.
    EXPECT_EQ(m_Engine.GetFramePeriod(), 1000000);
}

// Slow mode paces even a focused engine. At 8 frames a second the period is 1000000 / 8 = 125000
// us; 25 ms are used, 100 ms remain, and all but the last one are slept, which gives 99.
TEST_F(EngineFrameTest, SlowModePacesToLowFpsWithFocus)
{
    m_Engine.m_pFocusTest = &HasFocus;
    m_Engine.m_bSimulateLowFps = true;
    EXPECT_EQ(m_Engine.GetFramePeriod(), 125000); // 8 frames a second by default
    FrameAfter(25000);
    EXPECT_EQ(qSTestClock::s_vSleeps, (std::vector<u32>{99}));
    // A rate of zero means no pacing: the period is 0 and no division by the rate takes place.
    m_Engine.m_uLowFps = 0;
    EXPECT_EQ(m_Engine.GetFramePeriod(), 0);
}

// A frame may advance the game by at most 100000 us. The first frame of 16 ms counts in full and
// the two second stall counts as 0.1 s, so the total is 0.016 + 0.1 = 0.116 s. Game time therefore
// falls behind the clock after a stall and does not catch up.
TEST_F(EngineFrameTest, AStallAdvancesTheTimeByATenthOfASecondOnly)
{
    FrameAfter(16000);
    const i64 before = m_Engine.GetTotalMicroseconds();
    FrameAfter(2000000);
    EXPECT_FLOAT_EQ(m_Engine.GetTime().m_fElapsed, 0.1f);
    EXPECT_EQ(m_Engine.GetTotalMicroseconds() - before, 100000);
    EXPECT_FLOAT_EQ(m_Engine.GetTime().m_fTotal, 0.116f);
}

TEST_F(EngineFrameTest, AFixedFrameTimeAdvancesEveryFrameByItsStepWhateverTheClock)
{
    m_Engine.SetFixedFrameTime(50000);
    // Covers a frame shorter than the step, one beyond the 0.1 s clamp, one equal to the step and
    // one where the clock has not moved at all. Four steps of 50 ms make the total of 0.2 s
    // checked below.
    for (const i64 dt : {3000, 2000000, 50000, 0})
    {
        const i64 before = m_Engine.GetTotalMicroseconds();
        FrameAfter(dt);
        EXPECT_FLOAT_EQ(m_Engine.GetTime().m_fElapsed, 0.05f) << dt;
        EXPECT_EQ(m_Engine.GetTotalMicroseconds() - before, 50000) << dt;
    }
    EXPECT_FLOAT_EQ(m_Engine.GetTime().m_fTotal, 0.2f);
    // Off again: the clock decides.
    m_Engine.SetFixedFrameTime(-1);
    // Any request that is not a positive step is kept as 0, the value that means off, so a caller
    // that reads it back does not see -1.
    EXPECT_EQ(m_Engine.GetFixedFrameTime(), 0);
    FrameAfter(16000);
    EXPECT_FLOAT_EQ(m_Engine.GetTime().m_fElapsed, 0.016f);
}

TEST_F(EngineFrameTest, AFixedFrameTimePacesFramesSoTheGameNeverRunsAheadOfTheClock)
{
    m_Engine.m_pFocusTest = &HasFocus;
    m_Engine.SetFixedFrameTime(50000);
    EXPECT_EQ(m_Engine.GetFramePeriod(), 50000);
    // Uses up a whole period, so the measured frames start from a settled point. The sleeps are
    // cleared afterwards, leaving just those of the loop.
    FrameAfter(50000);
    qSTestClock::s_vSleeps.clear();
    const i64 clockBefore = qSTestClock::s_iNow;
    const i64 gameBefore = m_Engine.GetTotalMicroseconds();
    for (int frame = 0; frame < 4; ++frame)
        FrameAfter(10000); // a fast machine: 10 ms of work a frame
    // Each frame has 50 - 10 = 40 ms left and sleeps all but the last one: 39, four times over.
    EXPECT_EQ(qSTestClock::s_vSleeps, (std::vector<u32>(4, 39)));
    EXPECT_EQ(m_Engine.GetTotalMicroseconds() - gameBefore, 200000);
    // The bound is 49 ms a frame, not 50, because each sleep ends a millisecond early: 10 ms of
    // work plus 39 ms of sleep. The game may lead the clock by that millisecond a frame and no
    // more.
    EXPECT_GE(qSTestClock::s_iNow - clockBefore, 4 * 49000) << "the game ran ahead of the clock";
    // A longer pacing (slow mode) wins over the step.
    m_Engine.m_bSimulateLowFps = true;
    // The longer of the two periods is taken: 125000 from slow mode against the step of 50000.
    EXPECT_EQ(m_Engine.GetFramePeriod(), 125000);
    m_Engine.SetFixedFrameTime(0);
    m_Engine.m_bSimulateLowFps = false;
    EXPECT_EQ(m_Engine.GetFramePeriod(), 0);
}

TEST_F(EngineFrameTest, TheFramePulsesTheSelectionAndHighlightColours)
{
    ResetPulsedColors(); // earlier frames moved the phase
    FrameAfter(100000);
    // After the reset a turn takes two seconds, so 0.1 s moves the phase by 0.1 / 2 = 0.05.
    EXPECT_FLOAT_EQ(qCPhaseOscillator::GetGlobal().m_fPhase, 0.05f);
    // The pulse at this phase: sin(0.05 pi) is about 0.1564, so v is about 0.6626. The selection's
    // red is then about 0.8313 and the highlight's green about 0.8650.
    const f32 v = 0.6f + 0.4f * std::sin(0.05f * 3.1415927f);
    EXPECT_NEAR(GetSelectionColor().m_fR, 0.5f + 0.5f * v, 1e-5f);
    EXPECT_NEAR(GetHighlightColor().m_fG, 0.6f + 0.4f * v, 1e-5f);
    // A period of half a second: two fifths of a turn in the next fifth of a second.
    qCPhaseOscillator::GetGlobal().Reset(0.5f);
    // Two frames and not one of 200000 us, because a single frame would be clamped to 0.1 s and
    // move the phase by just 0.2. Together they give 0.2 s / 0.5 s = 0.4.
    FrameAfter(100000);
    FrameAfter(100000);
    EXPECT_FLOAT_EQ(qCPhaseOscillator::GetGlobal().m_fPhase, 0.4f);
}

// The rate is the number of frames in a window of at least one second, and the old value stays
// until that window closes. Ten frames of 0.1 s after the opening one close the first window at
// 10.
TEST_F(EngineFrameTest, FpsIsComputedOnceASecond)
{
    // The first frame opens the first window with nothing counted yet.
    FrameAfter(100000);
    EXPECT_EQ(m_Engine.GetFps(), 0.0f);
    for (int i = 0; i < 9; ++i)
        FrameAfter(100000);
    EXPECT_EQ(m_Engine.GetFps(), 0.0f) << "0.9 s into the window";
    FrameAfter(100000);
    EXPECT_FLOAT_EQ(m_Engine.GetFps(), 10.0f);
    // Two frames in the next second.
    FrameAfter(500000);
    FrameAfter(500000);
    FrameAfter(500000);
    // The second of these frames closes the window with 2 frames in 1 s; the third falls into the
    // next window and changes nothing yet. The windows follow the real clock: in clamped game time
    // the three frames would add up to 0.3 s and the rate would still read 10.
    EXPECT_FLOAT_EQ(m_Engine.GetFps(), 2.0f);
}

// ---------------------------------------------------------------------------------------------

namespace
{
// Only ever sets the refusal and never clears it, so that a refusal by another listener stands.
// The permission is read through a pointer, which lets a test change its mind between two closes
// without connecting again.
void AllowClose(bool* allowed, qIRenderWindow*, bool& refuse)
{
    if (!*allowed)
        refuse = true;
}

u32 gResourcesLeft = 0;
u32 gPurgePasses = 0;

// Deletes one resource a pass and returns how many it deleted. The pass is counted before the
// early return, so the final empty one shows up in gPurgePasses as well.
u32 DeleteOnePerPass()
{
    ++gPurgePasses;
    if (gResourcesLeft == 0)
        return 0;
    --gResourcesLeft;
    return 1;
}
} // namespace

TEST_F(EngineFrameTest, TheGameEndsTheRun)
{
    const qSEngineGameCalls calls = MakeCallTableGameCalls();
    SetEngineGameCalls(&calls);
    qSCallTableGame game;
    // qSCallTableGame is not a qIGame, so the cast pointer is good only for being handed to the
    // functions of the call table, which cast it back. The table must be set before the engine
    // gets the game.
    m_Engine.SetGame(reinterpret_cast<qIGame*>(&game));

    FrameAfter(10000);
    EXPECT_FALSE(m_Engine.IsDone());
    EXPECT_EQ(game.m_vCalls, (Calls{"Update", "Render"}));

    // An update answering false stops the engine fully: the play ends.
    game.m_bUpdate = false;
    game.m_vCalls.clear();
    FrameAfter(10000);
    EXPECT_TRUE(m_Engine.IsDone());
    // There is no "Render" after the failing update: the frame goes straight to the stop, which
    // halts the scenes, empties the state stack and ends the play, in that order.
    EXPECT_EQ(game.m_vCalls, (Calls{"Update", "StopScenes", "PopAllStates", "EndPlay"}));
}

TEST_F(EngineFrameTest, AnEmptyStateStackEndsTheRun)
{
    const qSEngineGameCalls calls = MakeCallTableGameCalls();
    SetEngineGameCalls(&calls);
    qSCallTableGame game;
    // The game still answers true to updates here; having no state left is enough by itself to end
    // the run.
    game.m_uStates = 0;
    m_Engine.SetGame(reinterpret_cast<qIGame*>(&game));
    FrameAfter(10000);
    EXPECT_TRUE(m_Engine.IsDone());
}

TEST_F(EngineFrameTest, AGameThatStoppedRunningIsNeitherUpdatedNorRendered)
{
    const qSEngineGameCalls calls = MakeCallTableGameCalls();
    SetEngineGameCalls(&calls);
    qSCallTableGame game;
    // The running flag is looked at before the update, which is why the engine's own update
    // counter stays at 0 and the game logs no call at all.
    game.m_bRunning = false;
    m_Engine.SetGame(reinterpret_cast<qIGame*>(&game));
    FrameAfter(10000);
    EXPECT_TRUE(m_Engine.IsDone());
    EXPECT_EQ(m_Engine.m_uUpdates, 0u);
    EXPECT_TRUE(game.m_vCalls.empty());
}

TEST_F(EngineFrameTest, StopPurgesUntilAPassDeletesNothing)
{
    qSEngineServiceCalls services;
    services.m_pDeleteUnreferencedResources = &DeleteOnePerPass;
    SetEngineServiceCalls(&services);
    gResourcesLeft = 3;
    gPurgePasses = 0;
    m_Engine.Stop(false);
    EXPECT_TRUE(m_Engine.IsDone());
    // Three passes delete one resource each and the fourth deletes nothing, which ends the loop.
    // Repeating matters because deleting one resource can release the last reference to another.
    EXPECT_EQ(gPurgePasses, 4u);
    // A frame makes one pass.
    gPurgePasses = 0;
    gResourcesLeft = 3;
    FrameAfter(1000);
    EXPECT_EQ(gResourcesLeft, 0u) << "the stop the frame makes for a done engine purges too";
}

TEST_F(EngineFrameTest, RenderViewHandsTheWindowToItsViewsPipeline)
{
    // Static so that the lambda needs no capture and can be stored as a plain function pointer.
    static qIRenderWindow* s_pDrawn = nullptr;
    // A copy of the table, taken before it is replaced, so that the earlier calls can be put back
    // at the end.
    const qSEngineServiceCalls saved = GetEngineServiceCalls();
    qSEngineServiceCalls services;
    services.m_pRenderWindowView = [](qIRenderWindow* window) { s_pDrawn = window; };
    SetEngineServiceCalls(&services);
    qIRenderWindow* main = m_Engine.CreateWindow(nullptr, 800, 600, false, ""_qs, true, 0);
    ASSERT_NE(main, nullptr);
    m_Engine.RenderView(main);
    EXPECT_EQ(s_pDrawn, main);
    // Without the call (no render pipeline code) nothing is drawn and nothing breaks.
    s_pDrawn = nullptr;
    SetEngineServiceCalls(nullptr);
    m_Engine.RenderView(main);
    EXPECT_EQ(s_pDrawn, nullptr);
    m_Engine.DestroyWindow(main);
    SetEngineServiceCalls(&saved);
}

TEST_F(EngineFrameTest, WindowsTheFirstIsTheMainOneOthersGoAtAFullStop)
{
    qIRenderWindow* main = m_Engine.CreateWindow(nullptr, 800, 600, false, ""_qs, true, 0);
    qIRenderWindow* tool = m_Engine.CreateWindow(nullptr, 300, 200, false, ""_qs, true, 0);
    qIRenderWindow* other = m_Engine.CreateWindow(nullptr, 300, 200, false, ""_qs, true, 0);
    ASSERT_TRUE(main && tool && other);
    EXPECT_EQ(m_Engine.GetMainWindow(), main);
    EXPECT_EQ(m_Engine.GetWindowCount(), 3u);
    // A null handle finds no window; it does not fall back to the main one.
    EXPECT_EQ(m_Engine.FindWindow(nullptr), nullptr);

    // Queued removals happen at the end of the window input pass.
    m_Engine.QueueWindowRemoval(other);
    // Queueing the same window twice must not destroy it twice: the count stays at 3 until the
    // input pass, then drops to 2 with one destruction counted.
    m_Engine.QueueWindowRemoval(other);
    EXPECT_EQ(m_Engine.GetWindowCount(), 3u);
    m_Engine.UpdateUiInput();
    EXPECT_EQ(m_Engine.GetWindowCount(), 2u);
    EXPECT_EQ(m_Engine.m_uDestroyed, 1u);

    // A full stop removes the remaining secondary window and spares the main one, which still has
    // to be destroyed separately.
    m_Engine.Stop(true);
    EXPECT_EQ(m_Engine.GetWindowCount(), 1u);
    EXPECT_EQ(m_Engine.GetMainWindow(), main);
    m_Engine.DestroyWindow(main);
    EXPECT_EQ(m_Engine.GetWindowCount(), 0u);
}

// Every close listener is called, in order, even after one removed itself during the call; any
// one that refuses keeps the window open.
struct qSCloseListeners
{
    // Lets the first listener reach the window's listener list in order to take itself out of it.
    qIRenderWindow* m_pWindow = nullptr;
    std::vector<std::string> m_vCalls;
    bool m_bSecondRefuses = true;
};
void FirstCloseListener(qSCloseListeners* l, qIRenderWindow*, bool&);
void SecondCloseListener(qSCloseListeners* l, qIRenderWindow*, bool& refuse)
{
    l->m_vCalls.push_back("second");
    if (l->m_bSecondRefuses)
        refuse = true;
}
void ThirdCloseListener(qSCloseListeners* l, qIRenderWindow*, bool&)
{
    l->m_vCalls.push_back("third");
}
// Removes its own entry while OnClose is still going through the list. The delegate is rebuilt
// from the same function and the same object, since both must match the connected entry. A walk
// that simply advanced its index over the shortened list would skip the second listener.
void FirstCloseListener(qSCloseListeners* l, qIRenderWindow*, bool&)
{
    l->m_vCalls.push_back("first");
    l->m_pWindow->m_CloseListeners.Remove(
        qCDelegateList<void(qIRenderWindow*, bool&)>::Delegate::FromFunction<&FirstCloseListener>(l));
}

TEST_F(EngineFrameTest, EveryCloseListenerIsHeardAndAnyMayRefuse)
{
    qIRenderWindow* main = m_Engine.CreateWindow(nullptr, 800, 600, false, ""_qs, true, 0);
    ASSERT_NE(main, nullptr);
    qSCloseListeners listeners;
    listeners.m_pWindow = main;
    main->m_CloseListeners.ConnectFunction<&FirstCloseListener>(&listeners);
    main->m_CloseListeners.ConnectFunction<&SecondCloseListener>(&listeners);
    main->m_CloseListeners.ConnectFunction<&ThirdCloseListener>(&listeners);
    EXPECT_FALSE(main->OnClose());
    // "third" appears although "second" has already refused: a refusal is remembered and does not
    // cut the round short, so every listener learns of the attempt.
    EXPECT_EQ(listeners.m_vCalls, (Calls{"first", "second", "third"}));
    EXPECT_FALSE(m_Engine.IsDone());
    listeners.m_vCalls.clear();
    listeners.m_bSecondRefuses = false;
    EXPECT_TRUE(main->OnClose());
    // The first listener is gone for good after its removal. With no refusal the close is accepted
    // and ends the run, but the main window itself remains and is destroyed by hand below.
    EXPECT_EQ(listeners.m_vCalls, (Calls{"second", "third"}));
    EXPECT_TRUE(m_Engine.IsDone());
    m_Engine.DestroyWindow(main);
}

// A window closed while the windows render is queued, not destroyed under the loop; the next
// frame's input step destroys it.
qIRenderWindow* gClosedDuringRender = nullptr;
TEST_F(EngineFrameTest, AWindowClosedWhileTheWindowsRenderIsQueued)
{
    qIRenderWindow* main = m_Engine.CreateWindow(nullptr, 800, 600, false, ""_qs, true, 0);
    gClosedDuringRender = m_Engine.CreateWindow(nullptr, 300, 200, false, ""_qs, true, 0);
    ASSERT_TRUE(main && gClosedDuringRender);
    qSEngineServiceCalls services = GetEngineServiceCalls();
    // Runs after RenderAllWindows has entered its render section, so this DestroyWindow call
    // arrives while the window list is in use and has to be put off.
    services.m_pBeginRenderFrame = []() { qIEngine::GetInstance()->DestroyWindow(gClosedDuringRender); };
    SetEngineServiceCalls(&services);
    RenderAllWindows();
    EXPECT_EQ(m_Engine.GetWindowCount(), 2u);
    EXPECT_EQ(m_Engine.m_uDestroyed, 0u);
    // The depth must return to 0 after the pass. If it stayed up, every later DestroyWindow would
    // be queued as well, including the one for the main window at the end.
    EXPECT_EQ(m_Engine.GetWindowRenderDepth(), 0u);
    m_Engine.UpdateUiInput();
    EXPECT_EQ(m_Engine.GetWindowCount(), 1u);
    EXPECT_EQ(m_Engine.m_uDestroyed, 1u);
    m_Engine.DestroyWindow(main);
}

TEST_F(EngineFrameTest, ClosingTheMainWindowEndsTheRunUnlessRefused)
{
    const qSEngineGameCalls calls = MakeCallTableGameCalls();
    SetEngineGameCalls(&calls);
    qSCallTableGame game;
    m_Engine.SetGame(reinterpret_cast<qIGame*>(&game));
    qIRenderWindow* main = m_Engine.CreateWindow(nullptr, 800, 600, false, ""_qs, true, 0);
    qIRenderWindow* tool = m_Engine.CreateWindow(nullptr, 300, 200, false, ""_qs, true, 0);
    ASSERT_TRUE(main && tool);

    // Another window is destroyed; the run goes on.
    EXPECT_TRUE(tool->OnClose());
    EXPECT_EQ(m_Engine.GetWindowCount(), 1u);
    EXPECT_FALSE(m_Engine.IsDone());

    // Two separate parties can refuse the close of the main window, a listener and the game's top
    // state. Each is tried alone: first the listener says no, then the listener agrees and the
    // state says no.
    bool allow = false;
    main->m_CloseListeners.ConnectFunction<&AllowClose>(&allow);
    EXPECT_FALSE(main->OnClose());
    allow = true;
    game.m_uStates = 99; // the top game state refuses
    EXPECT_FALSE(main->OnClose());
    EXPECT_FALSE(m_Engine.IsDone());

    game.m_uStates = 1;
    const qSEngineServiceCalls saved = GetEngineServiceCalls();
    // Built on the saved table, so only the purge entry differs while the passes are counted; the
    // saved table is put back before the window is destroyed.
    qSEngineServiceCalls services = saved;
    services.m_pDeleteUnreferencedResources = &DeleteOnePerPass;
    SetEngineServiceCalls(&services);
    gResourcesLeft = 3;
    gPurgePasses = 0;
    EXPECT_TRUE(main->OnClose());
    EXPECT_TRUE(m_Engine.IsDone());
    EXPECT_EQ(gPurgePasses, 0u) << "the close purges nothing; the stop does";
    SetEngineServiceCalls(&saved);
    EXPECT_EQ(m_Engine.GetWindowCount(), 1u) << "the main window stays until the teardown";
    m_Engine.DestroyWindow(main);
}

TEST_F(EngineFrameTest, AMissingMainWindowEndsTheRun)
{
    qCTestResourceRoot root;
    // Makes the start fail to get its main window. The engine is then done before its first frame,
    // and that frame performs no update.
    m_Engine.m_bRefuseWindows = true;
    m_Engine.Start();
    EXPECT_TRUE(m_Engine.IsDone());
    FrameAfter(1000);
    EXPECT_EQ(m_Engine.m_uUpdates, 0u);
    m_Engine.Teardown();
}

// The interval runs from the first call: 40 ms later nothing is drawn, 10 ms after that the 50 ms
// are reached and one draw reports 50000 us since the previous mark.
TEST_F(EngineFrameTest, LoadingProgressIsDrawnAtMostEveryFiftyMilliseconds)
{
    GetFrameSettings().m_bShowLoadingProgress = true;
    qIRenderWindow* main = m_Engine.CreateWindow(nullptr, 800, 600, false, ""_qs, true, 0);
    ASSERT_NE(main, nullptr);
    struct qSDraws
    {
        std::vector<i64> m_vSince;
        // Begins at -2 to tell "never drawn" apart from -1, which the engine answers when no
        // callback is running. During the draw it must read 0, the index of the only callback.
        i32 m_iIndex = -2;
    } draws;
    auto draw = [](void* user, const qIEngine::qSLoadingProgressDraw& record) {
        qSDraws* d = static_cast<qSDraws*>(user);
        d->m_vSince.push_back(record.m_iSincePrevious);
        d->m_iIndex = qIEngine::GetInstance()->GetCurrentLoadingProgressCallback();
    };
    m_Engine.AddLoadingProgressCallback(draw, &draws);

    // The first call only records the time.
    EXPECT_EQ(CallLoadingProgress(1, qSLoadingProgress{0.1f, 1}), 0u);
    qSTestClock::s_iNow += 40000;
    CallLoadingProgress(1, qSLoadingProgress{0.2f, 1});
    EXPECT_TRUE(draws.m_vSince.empty());
    qSTestClock::s_iNow += 10000;
    CallLoadingProgress(1, qSLoadingProgress{0.3f, 1});
    EXPECT_EQ(draws.m_vSince, (std::vector<i64>{50000}));
    EXPECT_EQ(draws.m_iIndex, 0);
    EXPECT_EQ(m_Engine.GetCurrentLoadingProgressCallback(), -1);

    GetFrameSettings().m_bShowLoadingProgress = false;
    // Twice the interval has passed, so a missing draw can only come from the setting being off.
    qSTestClock::s_iNow += 100000;
    CallLoadingProgress(1, qSLoadingProgress{0.4f, 1});
    EXPECT_EQ(draws.m_vSince.size(), 1u);
    m_Engine.DestroyWindow(main);
}

// With the screen shown at 0 ms, the first draw begins at 50 and ends at 130. The call at 140
// draws, since the first draw counts from its start, and ends at 220. Calls up to 260 are too
// early; the one at 270 is 50 ms past that end and draws, reporting 270 - 140 = 130 ms since the
// previous draw began.
TEST_F(EngineFrameTest, LoadingProgressWaitsItsIntervalFromTheEndOfASlowDraw)
{
    // A software renderer's draw can take longer than the interval: counted from the draw's start,
    // every step of the load would draw again and the draws would take the load's time.
    qIRenderWindow* main = m_Engine.CreateWindow(nullptr, 800, 600, false, ""_qs, true, 0);
    ASSERT_NE(main, nullptr);
    m_Engine.ResetFrameClock();
    std::vector<i64> since;
    auto draw = [](void* user, const qIEngine::qSLoadingProgressDraw& record) {
        static_cast<std::vector<i64>*>(user)->push_back(record.m_iSincePrevious);
        // Moving the clock inside the callback is what makes the draw slow: the engine sees 80 ms
        // pass between calling it and getting control back.
        qSTestClock::s_iNow += 80000;
    };
    m_Engine.AddLoadingProgressCallback(draw, &since);
    GetFrameSettings().m_bShowLoadingProgress = true;
    m_Engine.SetLoadingScreenShown(true);
    qSTestClock::s_iNow += 50000;
    CallLoadingProgress(1, qSLoadingProgress{0.1f, 1});
    ASSERT_EQ(since, (std::vector<i64>{50000}));
    // The first draw builds the screen's pictures: the next counts from its start.
    qSTestClock::s_iNow += 10000;
    CallLoadingProgress(1, qSLoadingProgress{0.15f, 1});
    ASSERT_EQ(since, (std::vector<i64>{50000, 90000}));
    for (i32 step = 0; step < 4; ++step)
    {
        qSTestClock::s_iNow += 10000;
        CallLoadingProgress(1, qSLoadingProgress{0.2f, 1});
    }
    EXPECT_EQ(since.size(), 2u) << "40 ms after the second slow draw ended";
    qSTestClock::s_iNow += 10000;
    CallLoadingProgress(1, qSLoadingProgress{0.3f, 1});
    EXPECT_EQ(since, (std::vector<i64>{50000, 90000, 130000})) << "50 ms after its end; the time since it began";
    m_Engine.SetLoadingScreenShown(false);
    // The callback holds the address of a local vector while the engine belongs to the fixture and
    // lives longer, so it has to be removed before the test body ends. It is found by the same
    // function and user pointer.
    m_Engine.RemoveLoadingProgressCallback(draw, &since);
    m_Engine.DestroyWindow(main);
}

TEST_F(EngineFrameTest, LoadingProgressDrawsNoFrameInsideAWindowsFrame)
{
    // A program built while the view draws steps the load's progress: a loading frame drawn then
    // would open a frame inside the window's own.
    qIRenderWindow* main = m_Engine.CreateWindow(nullptr, 800, 600, false, ""_qs, true, 0);
    ASSERT_NE(main, nullptr);
    m_Engine.ResetFrameClock();
    std::vector<i64> since;
    auto draw = [](void* user, const qIEngine::qSLoadingProgressDraw& record) {
        static_cast<std::vector<i64>*>(user)->push_back(record.m_iSincePrevious);
    };
    m_Engine.AddLoadingProgressCallback(draw, &since);
    GetFrameSettings().m_bShowLoadingProgress = true;
    m_Engine.SetLoadingScreenShown(true);
    m_Engine.EnterWindowRender();
    // More than the 50 ms interval, so the draw is due and only the open window render holds it
    // back.
    qSTestClock::s_iNow += 60000;
    CallLoadingProgress(1, qSLoadingProgress{0.1f, 1});
    EXPECT_TRUE(since.empty());
    m_Engine.LeaveWindowRender();
    // The clock has not moved since the suppressed call. That call left the time mark alone, so
    // the draw happens now and reports the whole 60 ms; had it reset the mark, nothing would be
    // drawn here.
    CallLoadingProgress(1, qSLoadingProgress{0.2f, 1});
    EXPECT_EQ(since, (std::vector<i64>{60000}));
    m_Engine.SetLoadingScreenShown(false);
    m_Engine.RemoveLoadingProgressCallback(draw, &since);
    m_Engine.DestroyWindow(main);
}

TEST_F(EngineFrameTest, LoadSteps_ReachTheHooksOnlyWithShowLoadingProgress)
{
    qIRenderWindow* main = m_Engine.CreateWindow(nullptr, 800, 600, false, ""_qs, true, 0);
    ASSERT_NE(main, nullptr);
    m_Engine.ResetFrameClock();
    // The engine has hooked itself into the kernel's progress steps without help from this test,
    // so StepProgress below reaches the drawing callbacks through it.
    ASSERT_EQ(GetProgressCallback(), &ForwardLoadProgress);
    std::vector<f32> values;
    auto draw = [](void* user, const qIEngine::qSLoadingProgressDraw& record) {
        static_cast<std::vector<f32>*>(user)->push_back(record.m_fValue);
    };
    m_Engine.AddLoadingProgressCallback(draw, &values);
    BeginProgress(0.0f);

    // "ShowLoadingProgress" off (its default): the steps draw nothing, a loading screen up or not.
    qSTestClock::s_iNow += 100000;
    EXPECT_EQ(StepProgress(1.0f), qProgressContinue);
    m_Engine.SetLoadingScreenShown(true);
    qSTestClock::s_iNow += 100000;
    StepProgress(1.0f);
    EXPECT_TRUE(values.empty());
    m_Engine.SetLoadingScreenShown(false);

    // On: the first draw comes 50 ms after the screen came up, not on the first step.
    GetFrameSettings().m_bShowLoadingProgress = true;
    m_Engine.SetLoadingScreenShown(true);
    qSTestClock::s_iNow += 49000;
    StepProgress(1.0f);
    EXPECT_TRUE(values.empty());
    qSTestClock::s_iNow += 1000;
    StepProgress(1.0f);
    qSTestClock::s_iNow += 20000;
    StepProgress(1.0f);
    // Steps count even when they draw nothing: two with the setting off, one at 49 ms and one at
    // 50 ms make 4. The fifth step comes 20 ms after that draw and is too early for another.
    EXPECT_EQ(values, (std::vector<f32>{4.0f})) << "the accumulated count, at most every 50 ms";

    // A stopping program cancels the load through the kernel's answer.
    m_Engine.SetLoadingAbort(true);
    m_Engine.Stop(false);
    EXPECT_EQ(StepProgress(1.0f), qProgressCancel);
    m_Engine.RemoveLoadingProgressCallback(draw, &values);
    // The kernel's callback is global, so it is cleared to keep later progress steps from being
    // forwarded to this engine.
    SetProgressCallback(nullptr);
    m_Engine.DestroyWindow(main);
}

// The abort answer needs both the abort flag and an engine that is done. Neither gives 0, the flag
// alone gives 0, and both together give 2.
TEST_F(EngineFrameTest, LoadingProgressAnswersAbortWhenDoneAndAborting)
{
    EXPECT_EQ(GetLoadingProgressFunction(), &LoadingProgressCallback);
    EXPECT_EQ(CallLoadingProgress(0, qSLoadingProgress{}), 0u);
    m_Engine.SetLoadingAbort(true);
    EXPECT_EQ(CallLoadingProgress(0, qSLoadingProgress{}), 0u) << "not done yet";
    m_Engine.Stop(false);
    EXPECT_EQ(CallLoadingProgress(0, qSLoadingProgress{}), 2u);
}

// ---------------------------------------------------------------------------------------------

namespace
{
// Extends the usual call table with the start-up steps, so that a complete run can be read from
// the log of the game object.
qSEngineGameCalls MakeRecordingGameCalls()
{
    qSEngineGameCalls calls = MakeCallTableGameCalls();
    calls.m_pReadRenderSettings = [](qIGame* game, qIGameState*) { Fake(game)->m_vCalls.push_back("ReadRenderSettings"); };
    calls.m_pCreateUiDesktop = [](qIGame* game) { Fake(game)->m_vCalls.push_back("CreateUiDesktop"); };
    calls.m_pStartPlay = [](qIGame* game) { Fake(game)->m_vCalls.push_back("StartPlay"); };
    calls.m_pStartUp = [](qIGame* game) { Fake(game)->m_vCalls.push_back("StartUp"); };
    calls.m_pRenderFirstView = [](qIGame* game, qIRenderWindow* window) {
        Fake(game)->m_vCalls.push_back(window ? "RenderFirstView" : "RenderFirstView without a window");
    };
    calls.m_pUpdate = [](qIGame* game, const qSTime&) {
        Fake(game)->m_vCalls.push_back("Update");
        // The length of the log ends the run. Five start-up entries come first, so the seventh
        // update makes it 12 and answers false. Adding or removing a logged start-up call changes
        // the number of updates.
        return Fake(game)->m_vCalls.size() < 12;
    };
    // No render entry, because logged renders would fill up the log and end the run after fewer
    // updates.
    calls.m_pRender = nullptr;
    return calls;
}
} // namespace

TEST(EngineApplication, ASuppliedGameRunsUntilItsUpdateEndsTheRun)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    // The application made below takes over as the current instance, and so do its arguments. The
    // previous ones are remembered here and reinstated at the end for the tests that follow.
    qIApplication* program = qIApplication::GetInstance();
    qSApplicationArgs* programArgs = qSApplicationArgs::GetInstance();
    const qSEngineGameCalls calls = MakeRecordingGameCalls();
    SetEngineGameCalls(&calls);
    // Declared outside the inner block so that the log can still be read after the application and
    // the engine are destroyed.
    qSCallTableGame game;
    {
        qCTestEngine engine;
        qCEngineApplication application(&engine, reinterpret_cast<qIGame*>(&game));
        static char name[] = "game";
        static char headless[] = "-cmdline";
        // Follows the convention of main: writable strings, with a null pointer after the last
        // argument that is not included in the count of 2.
        char* argv[] = {name, headless, nullptr};
        EXPECT_EQ(RunEngineEntry(2, argv), 0);
        EXPECT_TRUE(engine.IsDone());
        EXPECT_EQ(engine.GetGame(), nullptr) << "the engine forgets the game at its stop";
        EXPECT_EQ(engine.GetWindowCount(), 0u);
        // One update for each "Update" in the log, including the last one that answered false.
        EXPECT_EQ(engine.m_uUpdates, 7u);
    }
    // Headless mode is a global switch that outlives the application object, so it is turned off
    // for the later tests.
    SetHeadless(false);
    EXPECT_EQ(game.m_vCalls,
              (Calls{"ReadRenderSettings", "RenderFirstView", "CreateUiDesktop", "StartPlay", "StartUp", "Update",
                     "Update", "Update", "Update", "Update", "Update", "Update", "StopScenes", "PopAllStates",
                     "EndPlay"}));
    if (program)
        program->SetInstance();
    if (programArgs)
        programArgs->SetInstance();
}

// ---------------------------------------------------------------------------------------------

namespace
{
// What the engine handed the input module and the tool UI, as text.
struct qSInputRecord
{
    // The members are static so that the captureless lambdas of the call table can write to them.
    // Callbacks and users are kept side by side: entry i of both belongs to the action with handle
    // i + 1.
    static inline std::vector<std::string> s_vCalls;
    static inline std::vector<void (*)(void*)> s_vCallbacks;
    static inline std::vector<void*> s_vUsers;

    static qSEngineInputCalls Make()
    {
        // Starts a new record each time, so handles begin at 1 again and nothing of an earlier
        // test remains.
        s_vCalls.clear();
        s_vCallbacks.clear();
        s_vUsers.clear();
        qSEngineInputCalls calls;
        calls.m_pSetMainWindowState = [](u32 w, u32 h, i32 x, i32 y) {
            s_vCalls.push_back("main " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(x) + "," +
                               std::to_string(y));
        };
        calls.m_pGetMouseButtons = []() -> u32 { return 5; };
        // Keys 3 and 85 went down, key 262 came up.
        calls.m_pGetKeyTransition = [](u32 key, bool& pressed) {
            // The state is written for every key, but counts only when the return value says that
            // the key changed.
            pressed = key != 262;
            return key == 3 || key == 85 || key == 262;
        };
        calls.m_pSendUiCharacter = [](qCUIDesktop*, u32 c) { s_vCalls.push_back("char " + std::to_string(c)); };
        calls.m_pSendUiKeyCode = [](qCUIDesktop*, u32 c) { s_vCalls.push_back("code " + std::to_string(c)); };
        calls.m_pSendUiKeyTransition = [](qCUIDesktop*, u32 key, bool pressed) {
            s_vCalls.push_back((pressed ? "press " : "release ") + std::to_string(key));
        };
        calls.m_pRegisterKeyAction = [](const char* label, const u32* keys, u32 count, u32 modifiers,
                                        void (*callback)(void*), void* user) -> void* {
            std::string text = std::string("register ") + label + ":";
            for (u32 i = 0; i < count; ++i)
                text += " " + std::to_string(keys[i]);
            s_vCalls.push_back(text + " /" + std::to_string(modifiers));
            s_vCallbacks.push_back(callback);
            s_vUsers.push_back(user);
            // The handle is the number of actions registered so far, starting at 1, so it is never
            // null. Unregistering does not shrink the vectors, and a handle is therefore not given
            // out twice within one test.
            return reinterpret_cast<void*>(std::uintptr_t(s_vCallbacks.size()));
        };
        calls.m_pUnregisterKeyAction = [](void* action) {
            s_vCalls.push_back("unregister " + std::to_string(reinterpret_cast<std::uintptr_t>(action)));
        };
        return calls;
    }
};
} // namespace

TEST_F(EngineFrameTest, InputGoesToTheInputModuleAndTheToolUi)
{
    const qSEngineInputCalls calls = qSInputRecord::Make();
    SetEngineInputCalls(&calls);
    qIRenderWindow* main = m_Engine.CreateWindow(nullptr, 640, 360, false, ""_qs, true, 0);
    ASSERT_NE(main, nullptr);
    main->m_iCursorX = 17;
    main->m_iCursorY = 9;

    // Without a tool UI desktop only the input module hears of the frame.
    m_Engine.m_vTypedCharacters.Append(65);
    FrameAfter(1000);
    EXPECT_EQ(qSInputRecord::s_vCalls, (std::vector<std::string>{"main 640x360 17,9"}));
    // The typed character is dropped although no desktop took it. Otherwise it would turn up late,
    // in the first frame after a desktop is set.
    EXPECT_TRUE(m_Engine.m_vTypedCharacters.IsEmpty());

    // With one: characters, then key codes, then the keys that changed (all but key 85).
    int desktop = 0;
    m_Engine.SetUiDesktop(reinterpret_cast<qCUIDesktop*>(&desktop));
    qSInputRecord::s_vCalls.clear();
    m_Engine.m_vTypedCharacters.Append(0xE9);
    m_Engine.m_vTypedCharacters.Append(66);
    m_Engine.m_vKeyCodes.Append(13);
    FrameAfter(1000);
    // 0xE9 is 233 in the log. The characters keep the order in which they were typed, and the
    // changed keys follow in rising order of their number.
    EXPECT_EQ(qSInputRecord::s_vCalls, (std::vector<std::string>{"main 640x360 17,9", "char 233", "char 66", "code 13",
                                                                  "press 3", "release 262"}));
    // The desktop pointer is the address of a local variable, so the engine has to let go of it
    // before the test body ends.
    m_Engine.SetUiDesktop(nullptr);
    m_Engine.DestroyWindow(main);
}

TEST_F(EngineFrameTest, CursorHiddenRequestTwoParksTheCursorUnlessTheToolUiHoldsTheMouse)
{
    qSEngineInputCalls calls = qSInputRecord::Make();
    SetEngineInputCalls(&calls);
    qIRenderWindow* main = m_Engine.CreateWindow(nullptr, 640, 360, false, ""_qs, true, 0);
    ASSERT_NE(main, nullptr);
    main->m_iCursorX = 17;
    main->m_iCursorY = 9;

    // Request 1 leaves the cursor where it is; 2 parks it at the client size.
    SetCursorHidden(1);
    FrameAfter(1000);
    SetCursorHidden(2);
    FrameAfter(1000);
    // The parked position 640,360 lies just outside the client area, whose last pixel is 639,359,
    // so the cursor is over nothing in the window.
    EXPECT_EQ(qSInputRecord::s_vCalls, (std::vector<std::string>{"main 640x360 17,9", "main 640x360 640,360"}));

    // A tool UI window holding the mouse keeps the cursor.
    qSInputRecord::s_vCalls.clear();
    // Set again to a point inside the window, so that the result shows clearly whether the cursor
    // was kept or parked. Request 2 is still in force from the frame before.
    main->m_iCursorX = 17;
    main->m_iCursorY = 9;
    calls.m_pIsUiMouseTaken = [] { return true; };
    SetEngineInputCalls(&calls);
    FrameAfter(1000);
    EXPECT_EQ(qSInputRecord::s_vCalls, (std::vector<std::string>{"main 640x360 17,9"}));
    // The request is global and not part of the engine, so it is withdrawn for the tests that
    // follow.
    SetCursorHidden(0);
    m_Engine.DestroyWindow(main);
}

// The order within a frame is fixed: the input module gets the window state, the immediate
// renderer opens its frame with this frame's time, and only then does the tool UI receive input.
// UI code that draws while handling input thus finds a frame already open.
TEST_F(EngineFrameTest, TheImmediateRendererStartsItsFrameWithTheTimeBeforeTheUiInput)
{
    const qSEngineInputCalls calls = qSInputRecord::Make();
    SetEngineInputCalls(&calls);
    qSEngineServiceCalls services = GetEngineServiceCalls();
    services.m_pBeginImmediateFrame = [](const qSTime& time) {
        qSInputRecord::s_vCalls.push_back("immediate " + std::to_string(time.m_fElapsed));
    };
    SetEngineServiceCalls(&services);
    qIRenderWindow* main = m_Engine.CreateWindow(nullptr, 640, 360, false, ""_qs, true, 0);
    ASSERT_NE(main, nullptr);
    main->m_iCursorX = 17;
    main->m_iCursorY = 9;
    int desktop = 0;
    m_Engine.SetUiDesktop(reinterpret_cast<qCUIDesktop*>(&desktop));
    m_Engine.m_vTypedCharacters.Append(65);
    FrameAfter(250000);
    // The elapsed time is clamped to 0.1 s.
    EXPECT_EQ(qSInputRecord::s_vCalls,
              (std::vector<std::string>{"main 640x360 17,9", "immediate 0.100000", "char 65", "press 3", "release 262"}));
    m_Engine.SetUiDesktop(nullptr);
    m_Engine.DestroyWindow(main);
}

TEST_F(EngineFrameTest, ScreenshotAndWatermarkKeysAreKeyActions)
{
    const qSEngineInputCalls calls = qSInputRecord::Make();
    SetEngineInputCalls(&calls);
    qCTestResourceRoot root;
    // Written before the settings are read. It turns the watermarks on, which is the state the
    // toggles below start from.
    root.Write("EngineSettingsInternal.ini", "[Watermark]\nenableAll=1\n");
    // Registered first, so the screenshot action has handle 1 and callback 0, and the two
    // watermark actions have handles 2 and 3.
    m_Engine.RegisterScreenshotKey();
    m_Engine.ReadInternalSettings();
    ASSERT_EQ(qSInputRecord::s_vCalls,
              (std::vector<std::string>{"register Take screen shot: 82 /0", "register Show/Hide Watermarks: 23 /6",
                                        "register Show/Hide Watermarks: 100 101 103 /0"}));

    // A press of the screenshot key asks for a screenshot; either watermark action flips them.
    qSInputRecord::s_vCallbacks[0](qSInputRecord::s_vUsers[0]);
    EXPECT_TRUE(m_Engine.IsScreenshotRequested());
    EXPECT_TRUE(m_Engine.AreWatermarksDrawn());
    // Both watermark actions flip the same switch: on from the settings, off after the first, on
    // again after the second.
    qSInputRecord::s_vCallbacks[1](qSInputRecord::s_vUsers[1]);
    EXPECT_FALSE(m_Engine.AreWatermarksDrawn());
    qSInputRecord::s_vCallbacks[2](qSInputRecord::s_vUsers[2]);
    EXPECT_TRUE(m_Engine.AreWatermarksDrawn());

    // Reading the settings again replaces the watermark actions; the engine's end takes them all.
    qSInputRecord::s_vCalls.clear();
    m_Engine.ReadInternalSettings();
    m_Engine.UnregisterScreenshotKey();
    // The old watermark actions are given back before the new ones are registered, so no key
    // combination is bound twice. The final "unregister 1" is the screenshot action alone.
    EXPECT_EQ(qSInputRecord::s_vCalls,
              (std::vector<std::string>{"unregister 2", "unregister 3", "register Show/Hide Watermarks: 23 /6",
                                        "register Show/Hide Watermarks: 100 101 103 /0", "unregister 1"}));
    EXPECT_FALSE(m_Engine.IsScreenshotKeyRegistered());
}

// The OpenGL engine's meta class copies an engine: the copy takes every member but the key actions,
// which call the engine that registered them and stay its own to unregister.
TEST(EngineCopy, TheGlEngineMetaClassCopiesAnEngineButNotItsKeyActions)
{
    // Has to come before the lookup by name, which relies on the meta classes being registered.
    EnsureMetaStarted();
    qSEngineTestGuard guard;
    const qSEngineInputCalls calls = qSInputRecord::Make();
    SetEngineInputCalls(&calls);
    const auto* meta = static_cast<const qCMetaClass*>(FindMetaClassByName("qGlEngine"));
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 6004u);
    ASSERT_TRUE(meta->CanCopy());
    qGlEngine source;
    source.SetTitle("Copied engine"_qs);
    source.RegisterScreenshotKey();
    // Drops the line from registering the source, so that anything found later comes from copying
    // or from deleting the copy.
    qSInputRecord::s_vCalls.clear();
    auto* copy = static_cast<qGlEngine*>(meta->CloneInstance(&source));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetTitle().CStr(), "Copied engine");
    EXPECT_FALSE(copy->IsScreenshotKeyRegistered());
    // The copy came from the meta class and is deleted through it. A copy that had taken over the
    // handle would log "unregister 1" here and leave the source without its key.
    meta->DeleteInstance(copy);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(qSInputRecord::s_vCalls.empty()) << qSInputRecord::s_vCalls.front();
    EXPECT_TRUE(source.IsScreenshotKeyRegistered());
}
