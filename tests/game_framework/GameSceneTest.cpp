/*
 * Runs a qCGameScene through frames, starts, stops, lookups and reflection, and checks what it
 * calls and in which order. The probes and test objects write "who:what" lines to one journal, and
 * most order checks compare the whole list, so an extra or missing call fails as well as a swapped
 * one. The fixture owns the journal and the scene, while objects, steps and nodes live on each
 * test's stack. The scene outlives them, so the tests unlink steps and nodes before they return.
 * Tests clear the journal once the setup is done, so that only the calls of interest are compared.
 */
#include "game_framework/GameScene.h"

#include "game_framework/CheckReport.h"
#include "game_framework/Game.h"

#include "GameSceneTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "meta/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A step that writes its name to the journal.
class CProbeStep : public qIScheduleStep
{
public:
    CProbeStep(CJournal* journal, const char* name, i32 priority) : qIScheduleStep(priority), m_pJournal(journal), m_pName(name) {}
    void Execute(const qSTime& time) override
    {
        // Keeps the time that the list handed in, so a test can tell which clock the list runs on.
        m_oLast = time;
        m_pJournal->Add(m_pName, "step");
    }
    qSTime m_oLast;

private:
    CJournal* m_pJournal;
    const char* m_pName;
};

// A free function whose first parameter is the context given when it is connected; each notice
// appends one entry, so repeated notices stay visible.
void RecordPause(std::vector<bool>* told, bool paused)
{
    told->push_back(paused);
}

class CProbeNode : public qI3dGraphNode
{
public:
    explicit CProbeNode(CJournal* journal) : m_pJournal(journal) {}
    // Replaces the matrix computation with a journal line, so the journal shows when the graph
    // recomputes the node and when it leaves it alone.
    void _ComputeWorldMatrix() override { m_pJournal->Add("graph", "node"); }

private:
    CJournal* m_pJournal;
};

class GameScene : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    static qSTime Time(f32 elapsed, f32 total)
    {
        qSTime time;
        time.m_fElapsed = elapsed;
        time.m_fTotal = total;
        return time;
    }

    // Declared before m_oScene and therefore destroyed after it, so whatever the scene still calls
    // during its destruction finds a live journal.
    CJournal m_oJournal;
    qCGameScene m_oScene;
    // The first flag pauses the frame, the second asks for a single step; see the cases of
    // FrameScalesTheSceneTime.
    const bool m_abNoFlags[2] = {false, false};
};

// One frame has to run the object updates, the step at 4500, the queued call, the step at the
// delayed-call priority and last the graph. The late step is added first, so insertion order alone
// would give a different result.
TEST_F(GameScene, ScaledStepsRunByPriority)
{
    CTestSceneObject object(&m_oJournal, "obj", true);
    CProbeNode node(&m_oJournal);
    // The node is on the stack, so the graph must not own it; it is also taken out of the graph
    // before the test returns.
    node.SetHeldByOwner(true);
    m_oScene.GetSceneGraph().GetRoot().AddChild(&node);
    CProbeStep late(&m_oJournal, "late", qCGameScene::kDelayedGameCallPriority);
    CProbeStep between(&m_oJournal, "between", 4500);
    m_oScene.GetScaledSteps().AddStep(&late);
    m_oScene.GetScaledSteps().AddStep(&between);
    m_oScene.StartGame();
    m_oScene.AddGameObject(&object);
    m_oScene.GetCallQueue().Queue<&CTestSceneObject::Ping>(&object, 7);
    // Drops the "obj:start" line that adding an object to a started scene writes.
    m_oJournal.Clear();

    m_oScene.Frame(Time(0.02f, 1.0f), m_abNoFlags);
    EXPECT_EQ(m_oJournal.m_vLines, (std::vector<std::string>{"obj:update", "between:step", "obj:ping7", "late:step",
                                                             "graph:node"}));
    // A clean node is not updated again.
    m_oJournal.Clear();
    // The queued ping is missing from this frame's lines too: a queued call runs once.
    m_oScene.Frame(Time(0.02f, 1.02f), m_abNoFlags);
    EXPECT_EQ(m_oJournal.m_vLines, (std::vector<std::string>{"obj:update", "between:step", "late:step"}));
    m_oScene.GetScaledSteps().UnlinkStep(&late);
    m_oScene.GetScaledSteps().UnlinkStep(&between);
    m_oScene.RemoveGameObject(&object);
    node.RemoveFromParent();
}

// The scaled delta of one frame of real delta 0.1 under each debug setting.
TEST_F(GameScene, FrameScalesTheSceneTime)
{
    // Installs itself as the current input services and puts the previous ones back when it is
    // destroyed. It needs no journal here.
    CTestInputServices input(nullptr);
    struct SCase
    {
        const char* m_pName;
        bool m_bDebugPaused;
        bool m_abFlags[2];
        // Counts only while the scene is paused: a paused frame then advances by 1/60, while an
        // unpaused one keeps its normal 0.1.
        bool m_bStepKey;
        f32 m_fTimeScale;
        bool m_bDebugSpeed;
        bool m_bFastForward;
        f32 m_fPadValue; // second value of pair 9
        u32 m_uSpeedPair;
        f32 m_fExpectedDelta;
        // Stays 1 in the rows without debug speed, even where the time scale halves the delta, and
        // also in the paused row that has debug speed on.
        f32 m_fExpectedRatio;
    };
    // Fast forward multiplies by 6, so 0.1 becomes 0.6. The pad rows fit a factor of 1 + 5 *
    // value: 0.5 gives 3.5 and a delta of 0.35, and 1.0 gives 6 and a single step of 6/60. The
    // time scale applies to a single step as well: scale 2 gives 2/60.
    const SCase cases[] = {
        {"plain", false, {false, false}, false, 1.0f, false, false, 0.0f, 9, 0.1f, 1.0f},
        {"time scale", false, {false, false}, false, 0.5f, false, false, 0.0f, 9, 0.05f, 1.0f},
        {"debug paused", true, {false, false}, false, 1.0f, false, false, 0.0f, 9, 0.0f, 1.0f},
        {"pause flag", false, {true, false}, false, 1.0f, false, false, 0.0f, 9, 0.0f, 1.0f},
        {"step flag", false, {true, true}, false, 2.0f, false, false, 0.0f, 9, 2.0f / 60.0f, 1.0f},
        {"step key", true, {false, false}, true, 1.0f, false, false, 0.0f, 9, 1.0f / 60.0f, 1.0f},
        {"step key unpaused", false, {false, false}, true, 1.0f, false, false, 0.0f, 9, 0.1f, 1.0f},
        {"fast forward", false, {false, false}, false, 1.0f, true, true, 0.0f, 9, 0.6f, 6.0f},
        {"fast forward off", false, {false, false}, false, 1.0f, false, true, 1.0f, 9, 0.1f, 1.0f},
        {"pad speed", false, {false, false}, false, 1.0f, true, false, 0.5f, 9, 0.35f, 3.5f},
        // Debug paused: fast forward does not count, the pad speeds the single step up.
        {"pad while paused", true, {false, true}, false, 1.0f, true, true, 1.0f, 9, 6.0f / 60.0f, 1.0f},
        {"no pad pair", false, {false, false}, false, 1.0f, true, false, 1.0f, 16, 0.1f, 1.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        // A new scene for each case, so no time or ratio carries over; that is why the scene's
        // total equals the delta of its single frame.
        qCGameScene scene;
        scene.SetDebugPaused(c.m_bDebugPaused);
        scene.SetTimeScale(c.m_fTimeScale);
        scene.SetDebugSpeedEnabled(c.m_bDebugSpeed);
        scene.SetDebugSpeedPair(c.m_uSpeedPair);
        // A pair takes two neighbouring analog values, so the second value of pair 9 is at index
        // 19. The value is written there in every case, so the row that selects pair 16 must not
        // pick it up.
        input.m_oPad.m_afAnalog[9 * 2 + 1] = c.m_fPadValue;
        SimulateKey(scene.GetSingleStepKey(), c.m_bStepKey);
        SimulateKey(scene.GetFastForwardKey(), c.m_bFastForward);

        scene.Frame(Time(0.1f, 3.0f), c.m_abFlags);
        EXPECT_FLOAT_EQ(scene.GetSceneTime().m_fElapsed, c.m_fExpectedDelta);
        EXPECT_FLOAT_EQ(scene.GetSceneTime().m_fTotal, c.m_fExpectedDelta);
        EXPECT_FLOAT_EQ(scene.GetEffectiveTimeRatio(), c.m_fExpectedRatio);
        // The unscaled time passes through untouched, whatever the pause, the scale or the debug
        // speed do.
        EXPECT_FLOAT_EQ(scene.GetUnscaledTime().m_fElapsed, 0.1f);
        EXPECT_FLOAT_EQ(scene.GetUnscaledTime().m_fTotal, 3.0f);
    }
}

TEST_F(GameScene, KeysAndRatioRules)
{
    // A fresh press of the pause toggle inverts debug pause; a blocked press does not.
    CTestInputServices input(nullptr);
    SimulateKey(m_oScene.GetPauseToggleKey(), true);
    m_oScene.Frame(Time(0.1f, 0.1f), m_abNoFlags);
    EXPECT_TRUE(m_oScene.IsDebugPaused());
    EXPECT_FLOAT_EQ(m_oScene.GetSceneTime().m_fElapsed, 0.0f) << "the scene update still runs, with delta 0";
    // The flag is set on the key's state in the input services, and the press is then simulated
    // again. If it counted, debug pause would flip back to off.
    input.m_aKeys[m_oScene.kPauseToggleKey].m_uFlags |= qSInputKeyState::kBlocked;
    SimulateKey(m_oScene.GetPauseToggleKey(), true);
    m_oScene.Frame(Time(0.1f, 0.2f), m_abNoFlags);
    EXPECT_TRUE(m_oScene.IsDebugPaused());

    // The ratio is recomputed only with debug speed on; a frame of real delta 0 gives 1.
    m_oScene.SetDebugPaused(false);
    // Resets the action, so that no simulated press is left over for the frames below.
    SimulateKey(m_oScene.GetPauseToggleKey(), false);
    m_oScene.SetTimeScale(0.5f);
    m_oScene.Frame(Time(0.1f, 0.3f), m_abNoFlags);
    EXPECT_FLOAT_EQ(m_oScene.GetEffectiveTimeRatio(), 1.0f);
    m_oScene.SetDebugSpeedEnabled(true);
    // Without a pad pair the pad cannot add speed, so the ratio below comes from the time scale
    // alone: 0.05 / 0.1 = 0.5.
    m_oScene.SetDebugSpeedPair(qCGameScene::kNoDebugSpeedPair);
    m_oScene.Frame(Time(0.1f, 0.4f), m_abNoFlags);
    EXPECT_FLOAT_EQ(m_oScene.GetEffectiveTimeRatio(), 0.5f);
    m_oScene.Frame(Time(0.0f, 0.4f), m_abNoFlags);
    EXPECT_FLOAT_EQ(m_oScene.GetEffectiveTimeRatio(), 1.0f);
}

// The first frame runs both lists, the unscaled one first. The paused and the frozen frame run
// only the unscaled list, which gives the four lines expected below.
TEST_F(GameScene, PausedOrFrozenStopsTheScaledListOnly)
{
    CProbeStep scaled(&m_oJournal, "scaled", 100);
    CProbeStep unscaled(&m_oJournal, "unscaled", 100);
    m_oScene.GetScaledSteps().AddStep(&scaled);
    m_oScene.GetUnscaledSteps().AddStep(&unscaled);
    std::vector<bool> told;
    m_oScene.GetPauseListeners().ConnectFunction<&RecordPause>(&told);

    m_oScene.Frame(Time(0.1f, 0.1f), m_abNoFlags);
    m_oScene.SetPaused(true);
    m_oScene.Frame(Time(0.1f, 0.2f), m_abNoFlags);
    m_oScene.SetPaused(false);
    m_oScene.SetFrozen(true);
    m_oScene.Frame(Time(0.1f, 0.3f), m_abNoFlags);
    EXPECT_EQ(m_oJournal.m_vLines, (std::vector<std::string>{"unscaled:step", "scaled:step", "unscaled:step",
                                                             "unscaled:step"}));
    // Only the first of the three frames advanced the scene time, while the unscaled step saw the
    // full 0.3.
    EXPECT_FLOAT_EQ(m_oScene.GetSceneTime().m_fTotal, 0.1f);
    EXPECT_FLOAT_EQ(unscaled.m_oLast.m_fTotal, 0.3f);

    // Stopping the game unpauses it (the listeners hear it).
    m_oScene.SetFrozen(false);
    m_oScene.StartGame();
    m_oScene.SetPaused(true);
    m_oScene.StopGame();
    EXPECT_FALSE(m_oScene.IsPaused());
    // The first two entries come from the SetPaused calls before the game starts, the last two
    // from SetPaused(true) and StopGame. Freezing and unfreezing send no pause notice.
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
    m_oScene.GetScaledSteps().UnlinkStep(&scaled);
    m_oScene.GetUnscaledSteps().UnlinkStep(&unscaled);
}

TEST_F(GameScene, StartAndStopResetTimeAndTheDebugKeys)
{
    CTestInputServices input(&m_oJournal);
    // The scale, the times and debug pause are moved off their defaults first, so that a reset
    // that does nothing would show.
    m_oScene.SetTimeScale(3.0f);
    m_oScene.Frame(Time(0.1f, 0.1f), m_abNoFlags);
    m_oScene.SetDebugPaused(true);
    m_oScene.StartGame();
    input.LogRegisteredActions();
    EXPECT_TRUE(m_oScene.IsStarted());
    EXPECT_FLOAT_EQ(m_oScene.GetTimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(m_oScene.GetSceneTime().m_fTotal, 0.0f);
    EXPECT_FLOAT_EQ(m_oScene.GetUnscaledTime().m_fTotal, 0.0f);
    // Debug pause was set before the start and is checked only after this stop.
    m_oScene.StopGame();
    input.LogRegisteredActions();
    EXPECT_FALSE(m_oScene.IsStarted());
    EXPECT_FALSE(m_oScene.IsDebugPaused());
    // Two listings give only three lines: the debug actions are registered while the game runs,
    // and the listing after the stop adds nothing.
    EXPECT_EQ(m_oJournal.m_vLines,
              (std::vector<std::string>{"input:registered 16/3", "input:registered 16/4", "input:registered 6/4"}));
}

namespace
{
class CNoCall : public qIGameCall
{
public:
    // Does nothing, because the test only counts how many calls are still waiting.
    void Call() override {}
};

// Queues a delayed call from each stop notice, and journals its checks.
class CQueueingContext : public qIGameSceneContext
{
public:
    CQueueingContext(CJournal* journal, qIGameCall* call) : m_pJournal(journal), m_pCall(call) {}
    // The two notices lie on either side of the point where the scene drops its delayed calls, so
    // the call queued here is lost and the one from OnSceneStopped stays.
    void OnSceneStop() override { Queue(); }
    void OnSceneStopped() override { Queue(); }
    void Check(u32 pass, qCCheckReport&) override { m_pJournal->Add("context", "check " + std::to_string(pass)); }

private:
    // The context knows its scene only through a more general type; the cast holds because these
    // tests add the context to a qCGameScene.
    void Queue() { static_cast<qCGameScene*>(GetScene())->GetGameCallStep().Insert(m_pCall, qSGameCallArgs(), 1.0f); }
    CJournal* m_pJournal;
    qIGameCall* m_pCall;
};

class CCheckingGame : public qIGame
{
public:
    explicit CCheckingGame(CJournal* journal) : m_pJournal(journal) {}
    qIMetaClass* GetRootStateClass() const override { return nullptr; }
    void CheckScene(qCGameScene*, u32 pass, qCCheckReport&) override { m_pJournal->Add("game", "check " + std::to_string(pass)); }

private:
    CJournal* m_pJournal;
};
} // namespace

TEST_F(GameScene, StopDropsTheDelayedCallsBeforeTheResetAndTheStoppedNotice)
{
    CNoCall call;
    m_oScene.AddContext(new CQueueingContext(&m_oJournal, &call));
    m_oScene.StartGame();
    m_oScene.StopGame();
    // The call queued while stopping is dropped; the one queued once stopped waits for the next start.
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 1u);
    // The waiting call points to an object on this test's stack, and the scene lives longer, so
    // the entry has to go before the test returns.
    m_oScene.GetGameCallStep().Clear();
}

TEST_F(GameScene, CheckAsksTheGameFirst)
{
    // The game instance is global state. It is remembered here and written back at the end, so
    // that later tests do not see the local game.
    qIGame* const before = qIGame::GetInstance();
    {
        CCheckingGame game(&m_oJournal);
        m_oScene.SetGame(&game);
        CNoCall call;
        m_oScene.AddContext(new CQueueingContext(&m_oJournal, &call));
        qCCheckReport report;
        m_oScene.Check(3, report);
        EXPECT_EQ(m_oJournal.m_vLines, (std::vector<std::string>{"game:check 3", "context:check 3"}));
        // The scene outlives the local game, so it has to let go of it before the block ends.
        m_oScene.SetGame(nullptr);
    }
    *qIGame::GetInstanceAddress() = before;
}

// No CTestInputServices is installed here, so the answers come from whatever is in place without
// it: no key stroke and a pad value of 0.
TEST_F(GameScene, WithoutInputNoKeyReadsAsPressed)
{
    m_oScene.StartGame();
    EXPECT_FALSE(m_oScene.GetPauseToggleKey().IsJustStroke());
    EXPECT_FLOAT_EQ(GetCurrentPadState().GetPairSecond(9), 0.0f);
    m_oScene.StopGame();
}

TEST_F(GameScene, ObjectsStartStopAndReset)
{
    CTestSceneObject a(&m_oJournal, "a", true);
    CTestSceneObject b(&m_oJournal, "b", false);
    CTestSceneObject c(&m_oJournal, "c", true);
    qCGameScene::Objects objects;
    objects.Append(&a);
    objects.Append(&b);
    objects.Append(&c);

    // Works on the list passed in; the objects were not added to the scene and the game was not
    // started.
    m_oScene.StartGameObjects(objects);
    m_oScene.StartGameObjects(objects);
    // b has no game update, so it is left off the update list, but it still gets its stop and
    // reset below.
    ASSERT_EQ(m_oScene.GetUpdateList().GetCount(), 2u) << "an object started twice is on the list once";
    EXPECT_EQ(m_oScene.GetUpdateList()[0], &a);
    EXPECT_EQ(m_oScene.GetUpdateList()[1], &c);
    m_oJournal.Clear();
    m_oScene.StopGameObjects(objects);
    m_oScene.ResetGameObjects(objects);
    EXPECT_EQ(m_oScene.GetUpdateList().GetCount(), 0u);
    // Each call goes through the whole list, so all stops come before the first reset.
    EXPECT_EQ(m_oJournal.m_vLines,
              (std::vector<std::string>{"a:stop", "b:stop", "c:stop", "a:reset", "b:reset", "c:reset"}));
}

TEST_F(GameScene, UpdateListChangesDuringThePass)
{
    CTestSceneObject a(&m_oJournal, "a", true);
    CTestSceneObject b(&m_oJournal, "b", true);
    CTestSceneObject c(&m_oJournal, "c", true);
    CTestSceneObject d(&m_oJournal, "d", true);
    m_oScene.StartGame();
    m_oScene.AddGameObject(&a);
    m_oScene.AddGameObject(&b);
    m_oScene.AddGameObject(&c);
    // a appends d (updated in the same pass); b leaves the scene during its own update, c still runs.
    a.m_fnOnUpdate = [&] {
        m_oScene.AddGameObject(&d);
        a.m_fnOnUpdate = nullptr;
    };
    // b leaves while its own update is on the call stack, so its stop and reset lines come right
    // after its update and before c runs.
    b.m_fnOnUpdate = [&] { m_oScene.RemoveGameObject(&b); };
    m_oJournal.Clear();
    m_oScene.Frame(Time(0.1f, 0.1f), m_abNoFlags);
    EXPECT_EQ(m_oJournal.m_vLines, (std::vector<std::string>{"a:update", "d:start", "b:update", "b:stop", "b:reset",
                                                             "c:update", "d:update"}));
    // An object removing an earlier one does not make the next miss its update.
    c.m_fnOnUpdate = [&] {
        // The list is a, c, d at this point and c is the one running. Taking out a moves d from
        // index 2 to index 1, where a pass that merely counted on would skip it.
        m_oScene.RemoveGameObject(&a);
        c.m_fnOnUpdate = nullptr;
    };
    m_oJournal.Clear();
    m_oScene.Frame(Time(0.1f, 0.2f), m_abNoFlags);
    EXPECT_EQ(m_oJournal.m_vLines,
              (std::vector<std::string>{"a:update", "c:update", "a:stop", "a:reset", "d:update"}));
    EXPECT_FLOAT_EQ(d.m_fLastElapsed, 0.1f);
    m_oScene.StopGame();
}

TEST_F(GameScene, AddingAndRemovingObjects)
{
    CTestSceneObject a(&m_oJournal, "a", true);
    m_oScene.AddGameObject(&a);
    EXPECT_EQ(a.GetScene(), &m_oScene);
    EXPECT_EQ(m_oScene.GetUpdateList().GetCount(), 0u) << "a stopped scene starts nothing";
    EXPECT_TRUE(m_oJournal.m_vLines.empty()) << "an object outside any level does not enter the scene";
    {
        // Captures the log for this block only, so that the warning of the second add can be
        // checked; the object is still listed once.
        CLogCapture log;
        m_oScene.AddGameObject(&a);
        EXPECT_EQ(m_oScene.GetGameObjects().GetCount(), 1u);
        EXPECT_TRUE(log.Contains({"'a'", "in the scene already"}, qSLogLevel::Warn));
    }

    // Two calls are queued for the same object, so the removal has to drop all of its calls and
    // not just the first one.
    m_oScene.GetCallQueue().Queue<&CTestSceneObject::Ping>(&a, 1);
    m_oScene.GetCallQueue().Queue<&CTestSceneObject::Ping>(&a, 2);
    m_oScene.RemoveGameObject(&a);
    EXPECT_EQ(a.GetScene(), nullptr);
    EXPECT_EQ(m_oScene.GetGameObjects().GetCount(), 0u);
    EXPECT_EQ(m_oScene.GetCallQueue().GetCount(), 0u) << "its queued calls are dropped";
    // Removing an object that is already out, or passing null, must simply do nothing; there is no
    // expectation here beyond getting through the calls.
    m_oScene.RemoveGameObject(&a);
    m_oScene.AddGameObject(nullptr);
    m_oScene.RemoveGameObject(nullptr);
}

TEST_F(GameScene, SceneChangedGoesToTheObjectsThatAskForIt)
{
    CTestSceneObject a(&m_oJournal, "a");
    CTestSceneObject b(&m_oJournal, "b");
    // b opts out, so only a's line may appear. The notice goes to the list passed in, and neither
    // object was added to the scene.
    b.SetWantsSceneChanged(false);
    qCGameScene::Objects objects;
    objects.Append(&a);
    objects.Append(&b);
    m_oScene.NotifySceneChangedObjects(objects);
    EXPECT_EQ(m_oJournal.m_vLines, (std::vector<std::string>{"a:changed"}));
}

TEST_F(GameScene, FindsObjectsByName)
{
    CTestSceneObject door(&m_oJournal, "Door");
    CTestSceneObject unnamed(&m_oJournal, "");
    // Has the same name as door but another type id, which is what the lookups by type below tell
    // apart.
    CTestSceneObject sound(&m_oJournal, "Door", false, qCVec3(), 8800);
    CTestSceneObject rvo(&m_oJournal, "rvo", false, qCVec3(), 0x0CBBCC3E);
    for (CTestSceneObject* object : {&door, &unnamed, &sound, &rvo})
        m_oScene.AddGameObject(object);

    // Two objects carry this name; the one added first is returned.
    EXPECT_EQ(m_oScene.FindGo("Door"_qs), &door);
    EXPECT_EQ(m_oScene.FindGo("door"_qs), nullptr) << "names compare with case";
    EXPECT_EQ(m_oScene.FindGo("Doo"_qs), nullptr) << "whole names only";
    EXPECT_EQ(m_oScene.FindGo(""_qs), &unnamed);
    EXPECT_EQ(m_oScene.Sc_FindGo("Door"), nullptr) << "no game object: level data sees nothing";
    // Needs both the name and the type to match: door is passed over although it comes first, and
    // "rvo" has the right name but another type id.
    EXPECT_EQ(m_oScene.FindBasicFModEventGo("Door"_qs), &sound);
    EXPECT_EQ(m_oScene.FindBasicFModEventGo("rvo"_qs), nullptr);
    EXPECT_EQ(m_oScene.FindRvoTestSceneGo(), &rvo);

    struct CNamedTester : qCGameScene::ObjectTester
    {
        // Decides by type id alone, so the lookup reaches sound although door has the same name
        // and comes earlier.
        bool Accept(const qIGameSceneObject* object) const override { return object->GetTypeId() == 8800; }
    };
    EXPECT_EQ(m_oScene.FindGoByTester(CNamedTester()), &sound);
    for (CTestSceneObject* object : {&door, &unnamed, &sound, &rvo})
        m_oScene.RemoveGameObject(object);
}

TEST_F(GameScene, FindsTheNearestObjectContainingAName)
{
    qCMetaClass vectorClass;
    // This meta class is made by hand and given just a name, and that is enough for the lookups to
    // accept the pointer as a position.
    vectorClass.SetName("qCVec3"_qs);
    qCMetaClass otherClass;
    otherClass.SetName("qCVec4"_qs);

    // The distances from the origin are 10 for far, 3 for first, 1 for other and 3 for second. The
    // tie between first and second is intended.
    CTestSceneObject far(&m_oJournal, "LampFar", false, qCVec3(10.0f, 0.0f, 0.0f));
    CTestSceneObject first(&m_oJournal, "Lamp1", false, qCVec3(0.0f, 3.0f, 0.0f));
    CTestSceneObject other(&m_oJournal, "Door", false, qCVec3(0.0f, 1.0f, 0.0f));
    CTestSceneObject second(&m_oJournal, "Lamp2", false, qCVec3(3.0f, 0.0f, 0.0f));
    for (CTestSceneObject* object : {&far, &first, &other, &second})
        m_oScene.AddGameObject(object);

    qCVec3 origin(0.0f, 0.0f, 0.0f);
    const qCTypedPtr at(&origin, &vectorClass);
    // other is nearer at distance 1, but its name does not contain "Lamp", so it does not count.
    EXPECT_EQ(m_oScene.FindNearestGoContaining("Lamp", at, 100.0f), &second) << "equal distances: the later wins";
    EXPECT_EQ(m_oScene.FindNearestGoContaining("Lamp", at, 3.0f), &second) << "exactly at the radius qualifies";
    EXPECT_EQ(m_oScene.FindNearestGoContaining("Lamp", at, 2.9f), nullptr);
    EXPECT_EQ(m_oScene.FindNearestGoContaining("", at, 100.0f), &other) << "an empty part matches every name";
    EXPECT_EQ(m_oScene.FindNearestGoContaining("Far", at, 100.0f), &far);

    // A radius of 5 leaves out far at distance 10; the matches come back in the order they were
    // added, not by distance.
    const qCGameScene::Objects all = m_oScene.FindAllGoContaining("Lamp", at, 5.0f);
    ASSERT_EQ(all.GetCount(), 2u);
    EXPECT_EQ(all[0], &first);
    EXPECT_EQ(all[1], &second);

    // No position: a null pointer, or an object of a class that is neither a vector nor a game object.
    EXPECT_EQ(m_oScene.FindNearestGoContaining("Lamp", qCTypedPtr(), 100.0f), nullptr);
    EXPECT_EQ(m_oScene.FindNearestGoContaining("Lamp", qCTypedPtr(&origin, nullptr), 100.0f), nullptr);
    // The address is that of a real vector; it is refused because of the class name alone.
    EXPECT_EQ(m_oScene.FindNearestGoContaining("Lamp", qCTypedPtr(&origin, &otherClass), 100.0f), nullptr);
    EXPECT_EQ(m_oScene.FindAllGoContaining("Lamp", qCTypedPtr(&origin, &otherClass), 100.0f).GetCount(), 0u);
    // A null part behaves like the empty one and gives the nearest object of all.
    EXPECT_EQ(m_oScene.FindNearestGoContaining(nullptr, at, 100.0f), &other);
    for (CTestSceneObject* object : {&far, &first, &other, &second})
        m_oScene.RemoveGameObject(object);
}

TEST_F(GameScene, NamedObjectTable)
{
    int x = 0, y = 0;
    m_oScene.AddNamedObject("x", qCTypedPtr(&x, nullptr));
    m_oScene.AddNamedObject("y", qCTypedPtr(&y, nullptr));
    // The same name may be entered twice. The table now holds x to &x, y to &y and x to &y, and a
    // lookup returns the first match.
    m_oScene.AddNamedObject("x", qCTypedPtr(&y, nullptr));
    EXPECT_EQ(m_oScene.FindNamedObject("x").m_pObject, &x);
    EXPECT_EQ(m_oScene.Sc_FindObject("y").m_pObject, &y);
    EXPECT_TRUE(m_oScene.FindNamedObject("X").IsNull());
    EXPECT_TRUE(m_oScene.FindNamedObject(nullptr).IsNull());
    m_oScene.RemoveNamedObject(&x);
    EXPECT_EQ(m_oScene.FindNamedObject("x").m_pObject, &y) << "the first entry of x went with its name";
    // Two entries hold &y, but a removal takes out only the first, the one named y, so x still
    // leads to &y.
    m_oScene.RemoveNamedObject(&y);
    EXPECT_TRUE(m_oScene.FindNamedObject("y").IsNull());
    EXPECT_EQ(m_oScene.FindNamedObject("x").m_pObject, &y);

    // Level data reaches the table through the reflected Sc_FindObject.
    qCVariant result;
    // Calls the method by its reflected name; the argument is packed into a list and the returned
    // pointer arrives inside the variant.
    ASSERT_TRUE(InvokeMetaMethodByName(&m_oScene, qCGameScene::GetStaticMetaClass(), "Sc_FindObject"_qs,
                                       MakeMetaArguments("x"), &result));
    ASSERT_NE(result.GetValueAs<qCTypedPtr>(), nullptr);
    EXPECT_EQ(result.GetValueAs<qCTypedPtr>()->m_pObject, &y);
}

// Checks the ids, labels, flags and argument names that are registered for reflection as literal
// values, so a change to any of them fails here and has to be deliberate.
TEST_F(GameScene, Reflection)
{
    const qIMetaClass* meta = qCGameScene::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(meta));
    EXPECT_EQ(meta->GetTypeId(), 0x01563F91u);
    EXPECT_EQ(meta->GetBaseClass(), qIGameScene::GetStaticMetaClass());
    EXPECT_EQ(qIGameScene::GetStaticMetaClass()->GetTypeId(), 0x0146FD51u);
    EXPECT_EQ(meta->GetLabel(), qCTString<qChar>("Game scene"));
    // Tests a single bit, so other flags may be set as well without failing the check.
    EXPECT_EQ(meta->GetFlags() & 4u, 4u);
    const auto* cls = static_cast<const qCMetaClass*>(meta);
    const qIMetaAttribute* name = cls->FindAttributeById(0x01563FDDu, false);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetName(), qCTString<qChar>("m_sSceneName"));
    EXPECT_EQ(name->GetFlags() & 0x20u, 0x20u);
    const struct
    {
        const char* m_pName;
        std::vector<const char*> m_vArguments;
    } methods[] = {{"Sc_FindObject", {"Name"}},
                   {"Sc_FindGo", {"Name"}},
                   {"Sc_FindNearestGoContaining", {"SubName", "Position", "MaxRadius"}},
                   {"Sc_FindAllGoContaining", {"SubName", "Position", "MaxRadius"}}};
    for (const auto& m : methods)
    {
        SCOPED_TRACE(m.m_pName);
        const qIMetaMethod* method = cls->FindMethodByName(qCTStringRef<qChar>(m.m_pName), false);
        ASSERT_NE(method, nullptr);
        // Has to be fatal: the loop below indexes the expected names by the method's own argument
        // count.
        ASSERT_EQ(method->GetArgumentCount(), m.m_vArguments.size());
        for (u32 i = 0; i < method->GetArgumentCount(); ++i)
            EXPECT_EQ(method->GetArgument(i)->GetName(), qCTString<qChar>(m.m_vArguments[i]));
    }
    // The remaining values are those of a scene on which nothing has been set.
    EXPECT_EQ(m_oScene.GetUiLayer(), 0x80000000u);
    EXPECT_FLOAT_EQ(m_oScene.GetSceneFloat(), 5.0f);
    EXPECT_TRUE(m_oScene.MayPlayCinematic());
}
} // namespace
