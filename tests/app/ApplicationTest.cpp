/*
 * Runs applications through RunEngineEntry and checks the whole path: arguments copied, start
 * hooks by priority, frames until done or stopped, then stop hooks in reverse. Constructing an
 * application publishes it as the current one, and the entry function and the hooks work on that
 * one. The tests therefore share process-wide state, namely the published application, its
 * arguments, the run mode, the hook list and the meta registry. A guard declared ahead of a test's
 * application restores the program's own afterwards. Other tests call single hooks directly to
 * check how the game and the root state are made and freed.
 */
#include "app/Application.h"

#include "EngineTestSupport.h"
#include "app/CommandLine.h"
#include "app/Engine.h"
#include "app/EngineGl.h"
#include "app/MainWindow.h"
#include "app/Scheduler.h"
#include "platform/Window.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;
// Filled by the Hook functions in call order. A test clears it before its run, as it outlives the
// test.
Log gLog;

// A hook callback is a plain function without state, so the number is a template argument: Hook<2>
// logs "2+" on start and "2-" on stop.
template <int Id>
void Hook(bool start)
{
    gLog.push_back(std::to_string(Id) + (start ? "+" : "-"));
}

// The program's application and argument list are set aside while a test's own application is
// published, and put back afterwards.
struct qSProgramApplication
{
    // Read at construction, so the guard has to be declared before the test's application. Being
    // destroyed after it as well, it publishes the earlier pointers last.
    qIApplication* m_pApplication = qIApplication::GetInstance();
    qSApplicationArgs* m_pArgs = qSApplicationArgs::GetInstance();
    ~qSProgramApplication()
    {
        if (m_pApplication)
            m_pApplication->SetInstance();
        if (m_pArgs)
            m_pArgs->SetInstance();
        // The switches of a test's command line change these globals. They go back to fixed
        // values, not to the ones found before the test.
        SetRunMode(qRunModeDemo);
        SetHeadless(false);
        StorePerformanceProfile(kDefaultPerformanceProfile);
    }
};

// Counts the calls made by the entry function and ends after a set number of frames, or runs on
// until something else stops it.
class qCTestApplication : public qIApplication
{
public:
    void Init() override
    {
        ++m_uInits;
        // The hooks see the copied arguments as the current list.
        EXPECT_EQ(qSApplicationArgs::GetInstance(), &GetArgs());
        // The base class runs the start hooks in here, so the arguments have to be current before
        // this call.
        qIApplication::Init();
        EXPECT_TRUE(IsInitialised());
    }
    void Frame() override
    {
        qIApplication::Frame();
        // Counted after the base frame, so the callback sees 1 for the first frame.
        ++m_uFrames;
        if (m_fnOnFrame)
            m_fnOnFrame(m_uFrames);
    }
    // With m_bNeverDone set the application never ends the loop itself, which leaves that to a
    // signal.
    bool IsDone() override { return !m_bNeverDone && m_uFrames >= m_uFramesToRun; }
    u32 Shutdown() override
    {
        ++m_uShutdowns;
        EXPECT_EQ(m_uShutdowns, 1u);
        // The base returns how many stop hooks it called; the value is kept because the entry
        // function does not pass it on.
        m_uStopCount = qIApplication::Shutdown();
        return m_uStopCount;
    }

    u32 m_uInits = 0;
    u32 m_uFrames = 0;
    u32 m_uShutdowns = 0;
    u32 m_uStopCount = 0;
    u32 m_uFramesToRun = 3;
    bool m_bNeverDone = false;
    std::function<void(u32)> m_fnOnFrame;
};

// Hooks with a callback in the global list (what both passes count).
u32 CountHooksWithCallback()
{
    u32 count = 0;
    if (qSInitHookList* list = GetInitHookList())
    {
        // The list ends at a marker object, not at null. Entries without a callback are in the
        // list but are not counted.
        for (qSInitHook* hook = list->m_pFirst; hook != InitHookEnd(); hook = hook->m_pNext)
            count += hook->m_pCallback != nullptr;
    }
    return count;
}
} // namespace

namespace
{
// Closes the program's main window, as its user would, after a few frames.
struct qSCloseAfterFrames
{
    u32 m_uFrames = 0;
    bool m_bPosted = false;
    bool m_bHadMainWindow = false;

    void Step(const qSTime&)
    {
        // Looked up at each step, because neither the engine nor its window is certain to exist at
        // that moment.
        qIEngine* engine = qIEngine::GetInstance();
        qIRenderWindow* window = engine ? engine->GetMainWindow() : nullptr;
        // Once seen, the window stays noted, although it is gone by the time the test checks.
        m_bHadMainWindow = m_bHadMainWindow || window;
        // True for the third step alone, so the close is posted at most once.
        if (++m_uFrames == 3 && window)
            m_bPosted = PostPlatformWindowClose(window->GetNative().GetHandle());
        // Should the close not arrive, the run still ends.
        if (m_uFrames == 1000)
            RequestProcessStop();
    }
};
// Both objects are global because the scheduler holds a pointer to the step between the start and
// stop hooks.
qSCloseAfterFrames gCloser;
qCCallScheduleStep gCloserStep;

void CloserHook(bool start)
{
    qCMainScheduler* scheduler = qCMainScheduler::GetInstance();
    if (start)
    {
        // Clears the counts before the step is bound and added.
        gCloser = qSCloseAfterFrames();
        gCloserStep.BindMember<&qSCloseAfterFrames::Step>(&gCloser);
        scheduler->AddStep(&gCloserStep);
    }
    else
        scheduler->UnlinkStep(&gCloserStep);
}
} // namespace

TEST(EngineEntry, RunsTheProgramApplicationAndExitsCleanly)
{
    // The program's argument list keeps the pointers after the run.
    static char name[] = "qTiklinsGameDovel";
    static char headless[] = "-cmdline";
    char* argv[] = {name, headless, nullptr};
    // This test runs the program's own engine and application, so it needs no guard and first
    // makes sure no other engine is current.
    ASSERT_EQ(qIEngine::GetInstance(), GetProgramEngine());
    // The engine runs once per process: a test that ran the start hooks with the program's
    // application (RunWithCommandLine) has started and stopped it already.
    if (GetProgramEngine()->IsDone())
        GTEST_SKIP() << "the program's engine already ran in this process";
    {
        // After the engine has started.
        qSInitHook closer(&CloserHook, 500);
        // The count leaves out the closing null. A result of 0 stands for a run that ended
        // normally.
        EXPECT_EQ(RunEngineEntry(2, argv), 0);
    }
    SetHeadless(false);
    // The run ended because its main window was closed.
    EXPECT_TRUE(gCloser.m_bHadMainWindow);
    EXPECT_TRUE(gCloser.m_bPosted);
    // The close is posted at step 3, so a run ended by it stops soon after. The fallback at step
    // 1000 would end the run too, but fail here.
    EXPECT_LT(gCloser.m_uFrames, 10u);
    qIEngine* engine = qIEngine::GetInstance();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->IsDone());
    EXPECT_EQ(engine->GetWindowCount(), 0u) << "torn down";
}

TEST(EngineEntry, InitOnceFramesUntilDoneShutdownOnce)
{
    qSProgramApplication program;
    qCTestApplication application;
    gLog.clear();
    // Priorities run from high to low, and equal ones keep the order in which they were made:
    // 45000, the two at 2000, then 5. That gives the starts 2, 3, 4, 1, and the stops mirror them.
    qSInitHook low(&Hook<1>, 5);
    qSInitHook high(&Hook<2>, 45000); // ahead of every hook of the program
    qSInitHook equalA(&Hook<3>, 2000);
    qSInitHook equalB(&Hook<4>, 2000);
    // A hook without a callback must be passed over on both passes and left out of the count.
    qSInitHook placeholder(nullptr, 2000);
    // During any frame the four starts have run and no stop has.
    application.m_fnOnFrame = [&](u32) { EXPECT_EQ(gLog.size(), 4u); };

    // Four texts here and ten added below make fourteen, two more than are kept.
    std::vector<std::string> texts = {"game", "-dev", "-cmdline", "-perfprof=PC_High"};
    for (int i = 0; i < 10; ++i)
        texts.push_back("extra" + std::to_string(i));
    // These pointers lead into the strings of texts, which must not change or move from here on.
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    EXPECT_EQ(RunEngineEntry(u32(texts.size()), argv.data()), 0);
    EXPECT_EQ(application.m_uInits, 1u);
    EXPECT_EQ(application.m_uFrames, 3u);
    EXPECT_EQ(application.m_uShutdowns, 1u);
    EXPECT_FALSE(application.IsInitialised());
    EXPECT_EQ(gLog, (Log{"2+", "3+", "4+", "1+", "1-", "4-", "3-", "2-"}));
    // The program's own hooks are in the same list, so the expected number is counted and not
    // written down as four.
    EXPECT_EQ(application.m_uStopCount, CountHooksWithCallback());

    // At most twelve arguments are kept, by pointer; the switches among them were read.
    EXPECT_EQ(application.GetArgs().m_uCount, 12u);
    // Index 11 is the last one kept, "extra7"; "extra8" and "extra9" are dropped. Comparing
    // pointers shows that the text itself was not copied.
    EXPECT_EQ(application.GetArgs().m_apArgs[11], argv[11]);
    EXPECT_EQ(GetRunMode(), qRunModeDeveloper);
    EXPECT_TRUE(IsHeadless());
    EXPECT_EQ(GetPerformanceProfile(), 2u);
}

namespace
{
// Takes the place of the normal run while it exists. Its result of 77 cannot be mistaken for the 0
// of an ordinary run.
class qCTestEntryPoint : public qIWinEntryPoint
{
public:
    i64 Run(u32 argc, char**) override
    {
        m_uArgc = argc;
        return 77;
    }
    u32 m_uArgc = 0;
};
} // namespace

TEST(EngineEntry, RegisteredEntryPointReplacesTheRun)
{
    qSProgramApplication program;
    qCTestApplication application;
    char name[] = "game";
    char* argv[] = {name, nullptr};
    {
        qCTestEntryPoint entryPoint;
        EXPECT_EQ(RunEngineEntry(1, argv), 77);
        EXPECT_EQ(entryPoint.m_uArgc, 1u);
        // With an entry point registered, the application is left alone: no Init, and no arguments
        // copied into it.
        EXPECT_EQ(application.m_uInits, 0u);
        EXPECT_EQ(application.GetArgs().m_uCount, 0u);
    }
    EXPECT_FALSE(qIWinEntryPoint::HasInstance());

    // Withdraws the application while the object still exists, so its Init count can show that it
    // was not run.
    qIApplication::ResetInstance(); // no application: nothing runs
    EXPECT_EQ(RunEngineEntry(1, argv), 0);
    EXPECT_EQ(application.m_uInits, 0u);
    EXPECT_FALSE(qIWinEntryPoint::HasInstance()); // the default entry point was withdrawn
}

TEST(EngineEntry, StopSignalsEndTheLoopAndStopHooksRunInReverse)
{
    for (const int signal : {SIGINT, SIGTERM})
    {
        // Made anew for each signal, because an application expects a single Shutdown in its life.
        qSProgramApplication program;
        qCTestApplication application;
        application.m_bNeverDone = true;
        // The signal is raised inside the third frame. That frame still finishes, and the loop
        // must end before a fourth.
        application.m_fnOnFrame = [signal](u32 frame) {
            if (frame == 3)
                std::raise(signal);
        };
        gLog.clear();
        qSInitHook first(&Hook<1>, 45001);
        qSInitHook second(&Hook<2>, 1);
        struct sigaction before;
        // With null for the new action this only reads the current handler.
        sigaction(signal, nullptr, &before);

        char name[] = "game";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(RunEngineEntry(1, argv), 0);
        EXPECT_EQ(application.m_uFrames, 3u) << signal;
        EXPECT_EQ(application.m_uShutdowns, 1u);
        EXPECT_EQ(gLog, (Log{"1+", "2+", "2-", "1-"}));

        struct sigaction after;
        sigaction(signal, nullptr, &after);
        // The run handles the stop signals itself while it lasts, and must put back the handler it
        // found.
        EXPECT_EQ(after.sa_handler, before.sa_handler); // the program's own handlers are gone
    }
}

TEST(Application, LevelsAndTheEngineApplicationWithoutEngine)
{
    qSProgramApplication program;
    struct Case
    {
        u32 level;
        bool base;
        bool resources;
        bool engine;
    };
    // Levels build on one another: the plain application has level 0, the one with resources 0 and
    // 1, the engine one 0 to 2, and none has 3.
    const Case cases[] = {{0, true, true, true}, {1, false, true, true}, {2, false, false, true}, {3, false, false, false}};
    {
        qCTestApplication base;
        qCResourceApplication resources("Res\\"_qs);
        qCEngineApplication engine("Res\\"_qs, nullptr, 0, qCEngineApplication::kRootGameStateTypeId);
        for (const Case& c : cases)
        {
            EXPECT_EQ(base.HasLevel(c.level), c.base) << c.level;
            EXPECT_EQ(resources.HasLevel(c.level), c.resources) << c.level;
            EXPECT_EQ(engine.HasLevel(c.level), c.engine) << c.level;
        }
        // With no engine to run, the application is done from the start, which is why the run
        // below needs no frame.
        EXPECT_TRUE(engine.IsDone());
        EXPECT_EQ(engine.GetResourceFolder(), "Res\\"_qs);

        // The constructor without a type id marks the game as supplied from outside, so
        // CreateGameHook makes none.
        qCEngineApplication supplied(nullptr, nullptr);
        EXPECT_EQ(supplied.GetGameTypeId(), qCEngineApplication::kSuppliedGame);
    }

    // Run as the program's application would: no frame, hooks of level 2 included. The resource
    // hook chooses the root; the path hook builds the settings path below it.
    qCEngineApplication engine("Res\\"_qs, nullptr, 0, qCEngineApplication::kRootGameStateTypeId);
    // Emptied so that a path found after the run must have come from the hook.
    SetEngineSettingsPath(qCTStringRef<>());
    char name[] = "game";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(RunEngineEntry(1, argv), 0);
    EXPECT_FALSE(engine.IsInitialised());
    EXPECT_TRUE(GetEngineSettingsPath().EndsWith("\\EngineSettings.ini"_qs)) << GetEngineSettingsPath().CStr();

    // Below level 2 the path hook does nothing.
    SetEngineSettingsPath(qCTStringRef<>());
    // Being constructed later, this application replaces the engine one as the published one.
    qCTestApplication base;
    // Zero frames make it done at once, leaving just the hooks to run.
    base.m_uFramesToRun = 0;
    EXPECT_EQ(RunEngineEntry(1, argv), 0);
    EXPECT_TRUE(HasNoSettingsPath());
    SetResourceRootPath(qCTStringRef<>());

    base.SetTitle("Title"_qs);
    EXPECT_EQ(GetApplicationName(), "Title"_qs);
    // An empty title brings back the default name.
    base.SetTitle(qCTStringRef<>());
    EXPECT_EQ(GetApplicationName(), "Lumeth application"_qs);
}

TEST(Application, EngineSettingsPath)
{
    struct Case
    {
        const char* root;
        const char* path;
    };
    // Runs of separators shrink to one, and the kind of slash is kept. An empty root adds no
    // separator, so the file name stands alone.
    const Case cases[] = {
        {"", "EngineSettings.ini"},
        {"TiklinsResources\\", "TiklinsResources\\EngineSettings.ini"},
        {"Res\\\\", "Res\\EngineSettings.ini"},
        {"C:\\\\Games\\\\Res\\\\", "C:\\Games\\Res\\EngineSettings.ini"},
        {"data//res/", "data/res/EngineSettings.ini"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildEngineSettingsPath(qCTStringRef<>(c.root)), qCTStringRef<>(c.path)) << c.root;
}

namespace
{
// Stands in for a game or a state and counts the living objects, so a test can see both creation
// and release.
struct qSFakeGame
{
    static inline int s_iAlive = 0;
    qSFakeGame() { ++s_iAlive; }
    ~qSFakeGame() { --s_iAlive; }
    u64 m_uPayload = 0;
};

// Builds and publishes a class around qSFakeGame. One that is not constructible gets no callbacks,
// and the tests end by destroying the registry that holds these classes.
qCMetaClass* MakeClass(u32 typeId, qCKindMetaClass* base, u32 flags, bool constructible)
{
    auto* meta = new qCMetaClass;
    meta->SetTypeId(typeId);
    meta->SetLayout(sizeof(qSFakeGame), alignof(qSFakeGame));
    meta->SetFlags(flags, true);
    if (constructible)
        meta->SetCallbacks(&qMetaConstruct<qSFakeGame>, nullptr, &qMetaDestroy<qSFakeGame>);
    PublishMetaClass(meta, nullptr);
    if (base)
        meta->SetBaseClass(base);
    return meta;
}
} // namespace

TEST(Application, GameCreatedThroughItsMetaClass)
{
    qSProgramApplication program;
    qCMetaClass* gameInterface = MakeClass(qCEngineApplication::kGameInterfaceTypeId, nullptr, MetaClass_Abstract, false);
    qCMetaClass* concrete = MakeClass(0x0A063DD3, gameInterface, 0, true);
    // Derived classes are listed newest first: these are looked at, and passed over, first.
    MakeClass(788, gameInterface, 0, true);
    MakeClass(0x7E570100, gameInterface, 0x80, true);
    MakeClass(0x7E570101, gameInterface, MetaClass_Abstract, true);

    // An id of 0 means search. From the newest, 0x7E570101 is abstract, 0x7E570100 carries flag
    // 0x80 and 788 is skipped as well, which leaves 0x0A063DD3.
    EXPECT_EQ(qCEngineApplication::FindGameMetaClass(0), concrete);
    EXPECT_EQ(qCEngineApplication::FindGameMetaClass(788)->GetTypeId(), 788u); // asked by id: taken as is
    EXPECT_EQ(qCEngineApplication::FindGameMetaClass(0x7E57FFFF), nullptr);

    {
        qCEngineApplication application("Res\\"_qs, nullptr, 0, 0);
        // The hook works on the published application, here the one constructed just above.
        CreateGameHook(true);
        ASSERT_NE(application.GetGame(), nullptr);
        EXPECT_EQ(qSFakeGame::s_iAlive, 1);
        CreateGameHook(true); // a second start keeps the game
        EXPECT_EQ(qSFakeGame::s_iAlive, 1);
        CreateGameHook(false);
        EXPECT_EQ(application.GetGame(), nullptr);
        EXPECT_EQ(qSFakeGame::s_iAlive, 0);
    }
    {
        // A game given to the application is neither created nor destroyed by it.
        qCEngineApplication application(nullptr, nullptr);
        CreateGameHook(true);
        EXPECT_EQ(application.GetGame(), nullptr);
        EXPECT_EQ(qSFakeGame::s_iAlive, 0);
    }
    // Comes after both applications have ended, since releasing a game needs its class.
    DestroyMetaRegistry();
}

TEST(Application, EngineStartMakesTheRootStateWithoutAGame)
{
    qSProgramApplication program;
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    constexpr u32 kStateTypeId = 0x7E570200;
    MakeClass(kStateTypeId, nullptr, 0, true);
    {
        qCTestEngine engine;
        // The type id names the state's class. No game is found, yet the state must still be made.
        qCEngineApplication application("Res\\"_qs, &engine, 0, kStateTypeId);
        StartEngineHook(true);
        EXPECT_EQ(application.GetGame(), nullptr);
        EXPECT_NE(application.GetRootGameState(), nullptr);
        EXPECT_EQ(qSFakeGame::s_iAlive, 1);
        // Never pushed on a game's stack: the stop frees it.
        StartEngineHook(false);
        EXPECT_EQ(application.GetRootGameState(), nullptr);
        EXPECT_EQ(qSFakeGame::s_iAlive, 0);
    }
    DestroyMetaRegistry();
}

TEST(ApplicationDeathTest, FrameOrShutdownBeforeInitStopsTheProgram)
{
    // The child process starts the test program afresh instead of forking in the middle of a run
    // that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qSProgramApplication program;
    qCTestApplication application;
    // The qualified call goes past the test class's override and reaches the base check directly.
    EXPECT_DEATH(application.qIApplication::Frame(), "");
    EXPECT_DEATH(application.qIApplication::Shutdown(), "");
    qCEngineApplication engine("Res\\"_qs, nullptr, 0, 0);
    EXPECT_DEATH(engine.Frame(), "");
}
