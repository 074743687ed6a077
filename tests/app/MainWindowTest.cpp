/*
 * Drives render windows and the engine's frame loop, mostly on hidden windows, and checks what
 * reaches listeners, the UI and the input module. Window tests hand hand-made platform events
 * straight to the window's native part, then read the window's state or what a listener recorded.
 * Engine tests replace function pointers for the swap interval, the clock, the game or window
 * creation, and run frames one at a time. Frame settings, the headless flag and the call tables
 * are shared by the process, so tests set what they need first, and engine tests switch headless
 * off again at the end.
 */
#include "EngineTestSupport.h"

#include "app/EngineGl.h"
#include "app/PerformanceProfileValue.h"
#include "kernel/system/Process.h"
#include "platform/Display.h"
#include "platform/Window.h"

#include <cstdint>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// What a drop listener has seen. The point starts at -1, which the cursor, limited to the client
// area, cannot produce, so a listener that was not called is noticed.
struct qSDrops
{
    std::vector<std::string> m_vFiles;
    i32 m_iX = -1;
    i32 m_iY = -1;
};

// The bound qSDrops comes first, then what the window passes. The path is copied into a string, so
// the record does not depend on how long the event's text lives.
void OnDrop(qSDrops* drops, qIRenderWindow*, const qSDroppedFile& drop)
{
    drops->m_vFiles.emplace_back(drop.m_pPath);
    drops->m_iX = drop.m_iX;
    drops->m_iY = drop.m_iY;
}

// Serves the activation, deactivation and before-destroy lists alike, since their listeners take
// the window as the one argument after the bound counter.
void Count(u32* count, qIRenderWindow*)
{
    ++*count;
}

// Gives each test a hidden 200 x 100 window with its own engine. Events go in through Send,
// without the platform's event queue, so their order and number are exactly what the test writes.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qCRenderWindowNative::qSCreateParams params;
        params.m_pCaption = "Events";
        params.m_uWidth = 200;
        params.m_uHeight = 100;
        params.m_bShow = false;
        // A failed assertion in SetUp keeps the test body from running, so the tests can rely on a
        // valid window handle.
        ASSERT_TRUE(m_Window.GetNative().Create(params, &m_Window)) << GetPlatformWindowError();
    }

    // The meaning of the numbers depends on the event type: for Resized x and y are the new size,
    // for SystemKey x is 1 on a press and value is the key, for Text value is the character, for
    // DoubleClick the button, and for Wheel the signed step.
    void Send(qEPlatformWindowEvent type, i32 x, i32 y, i32 value = 0, const char* text = nullptr)
    {
        qSPlatformWindowEvent event;
        event.m_eType = type;
        event.m_pWindow = m_Window.GetNative().GetHandle();
        event.m_iX = x;
        event.m_iY = y;
        event.m_iValue = value;
        event.m_pText = text;
        m_Window.GetNative().HandleEvent(event);
    }

    // Members are destroyed in reverse order: the window first, while its engine still exists,
    // then the engine, and the guard last. Keep this order when adding members.
    qSEngineTestGuard m_Guard;
    qCTestEngine m_Engine;
    qIRenderWindow m_Window{&m_Engine, nullptr};
};
} // namespace

TEST_F(MainWindowTest, TheWindowTakesItsClientSizeAndStaysHiddenWhenAskedTo)
{
    EXPECT_EQ(m_Window.m_uClientWidth, 200u);
    EXPECT_EQ(m_Window.m_uClientHeight, 100u);
    EXPECT_FALSE(m_Window.IsVisible());
    EXPECT_EQ(GetPlatformWindowUserData(m_Window.GetNative().GetHandle()), &m_Window.GetNative());
    m_Window.BeginFrame();
    m_Window.EndFrame();
}

TEST_F(MainWindowTest, TheCursorIsLimitedToTheClientArea)
{
    // The stored point is cut to the range 0 to the client size, both ends included: 250 becomes
    // 200, not 199, and -5 becomes 0. The cursor still counts as outside, although the stored
    // point lies on the edge.
    Send(qEPlatformWindowEvent::MouseMove, 250, -5);
    EXPECT_EQ(m_Window.m_iCursorX, 200);
    EXPECT_EQ(m_Window.m_iCursorY, 0);
    EXPECT_FALSE(m_Window.IsCursorInside());
    Send(qEPlatformWindowEvent::MouseMove, 20, 30);
    EXPECT_EQ(m_Window.m_iCursorX, 20);
    EXPECT_EQ(m_Window.m_iCursorY, 30);
    EXPECT_TRUE(m_Window.IsCursorInside());

    // Shrinking from 200 x 100 to 10 x 12 leaves the old point (20, 30) out of range. The new one
    // depends on where the real cursor is, so the test can check just the upper limits.
    Send(qEPlatformWindowEvent::Resized, 10, 12);
    EXPECT_EQ(m_Window.m_uClientWidth, 10u);
    EXPECT_EQ(m_Window.m_uClientHeight, 12u);
    EXPECT_LE(m_Window.m_iCursorX, 10) << "read again, limited to the new size";
    EXPECT_LE(m_Window.m_iCursorY, 12);
}

TEST_F(MainWindowTest, ARequestedSizeLargerInBothSidesIsCutToTheWindow)
{
    // The window's client area is 200 x 100.
    struct qSCase
    {
        u32 m_uWidth, m_uHeight, m_uExpectedWidth, m_uExpectedHeight;
    };
    // The cut needs both sides to be larger than the client area: 300 x 150 becomes 200 x 100, but
    // 300 x 50 and 150 x 400 are kept as asked, even though one side is too large. Equal and
    // smaller sizes pass unchanged.
    for (const qSCase& c : {qSCase{300, 150, 200, 100}, qSCase{300, 50, 300, 50}, qSCase{150, 400, 150, 400},
                            qSCase{200, 100, 200, 100}, qSCase{80, 60, 80, 60}})
    {
        m_Window.SetRequestedSize(c.m_uWidth, c.m_uHeight);
        EXPECT_EQ(m_Window.GetRequestedWidth(), c.m_uExpectedWidth) << c.m_uWidth << "x" << c.m_uHeight;
        EXPECT_EQ(m_Window.GetRequestedHeight(), c.m_uExpectedHeight) << c.m_uWidth << "x" << c.m_uHeight;
    }
}

TEST_F(MainWindowTest, ActivationAndDeactivationAreReportedOncePerChange)
{
    u32 activations = 0;
    u32 deactivations = 0;
    m_Window.m_ActivationListeners.ConnectFunction<&Count>(&activations);
    m_Window.m_DeactivationListeners.ConnectFunction<&Count>(&deactivations);
    // A repeated event must not be reported again. The listeners follow changes of the active
    // flag, not the number of events, so two gains count as one activation and two losses as one
    // deactivation.
    Send(qEPlatformWindowEvent::FocusGained, 0, 0);
    Send(qEPlatformWindowEvent::FocusGained, 0, 0);
    EXPECT_TRUE(m_Window.m_bActive);
    EXPECT_EQ(activations, 1u);
    Send(qEPlatformWindowEvent::FocusLost, 0, 0);
    Send(qEPlatformWindowEvent::FocusLost, 0, 0);
    EXPECT_FALSE(m_Window.m_bActive);
    EXPECT_EQ(deactivations, 1u);
}

TEST_F(MainWindowTest, TypedCharactersWheelAndDoubleClicks)
{
    // A zero character is dropped, which is why three events leave two entries. 0x20AC, the euro
    // sign, shows that a character beyond one byte arrives whole as a single value.
    Send(qEPlatformWindowEvent::Text, 0, 0, 'a');
    Send(qEPlatformWindowEvent::Text, 0, 0, 0);
    Send(qEPlatformWindowEvent::Text, 0, 0, 0x20AC);
    ASSERT_EQ(m_Engine.m_vTypedCharacters.GetCount(), 2u);
    EXPECT_EQ(m_Engine.m_vTypedCharacters[0], u32('a'));
    EXPECT_EQ(m_Engine.m_vTypedCharacters[1], 0x20ACu);

    // Just the direction is kept, not the amount: 3 becomes 1 and -2 becomes -1. Steps replace
    // each other and do not add up, since 1 followed by -1 leaves -1, not 0.
    Send(qEPlatformWindowEvent::Wheel, 0, 0, 3);
    EXPECT_EQ(m_Window.m_iWheel, 1);
    Send(qEPlatformWindowEvent::Wheel, 0, 0, -2);
    EXPECT_EQ(m_Window.m_iWheel, -1);
    Send(qEPlatformWindowEvent::Wheel, 0, 0, 0);
    EXPECT_EQ(m_Window.m_iWheel, -1) << "a sideways scroll changes nothing";

    // The value is the button's index, so button 1 must set its own flag and leave that of button
    // 0 alone.
    Send(qEPlatformWindowEvent::DoubleClick, 5, 5, 1);
    EXPECT_FALSE(m_Window.m_abDoubleClick[0]);
    EXPECT_TRUE(m_Window.m_abDoubleClick[1]);
}

// The window is not the engine's main window: a tool window's input reaches the input module too.
TEST_F(MainWindowTest, EveryWindowsCharactersDoubleClicksAndWheelReachTheInputModule)
{
    // The hooks are plain function pointers, so their lambdas cannot capture and must write to a
    // static. It is cleared first because it outlives a single run of the test.
    static std::vector<std::string> s_vInput;
    s_vInput.clear();
    ASSERT_NE(m_Engine.GetMainWindow(), &m_Window);
    // Starts from the table in effect, so the entries not replaced below keep their present
    // functions.
    qSEngineInputCalls calls = GetEngineInputCalls();
    calls.m_pAddTypedCharacter = [](u32 c) { s_vInput.push_back("char " + std::to_string(c)); };
    calls.m_pAddDoubleClick = [](i32 button) { s_vInput.push_back("double " + std::to_string(button)); };
    calls.m_pSetWheelDirection = [](i32 direction) { s_vInput.push_back("wheel " + std::to_string(direction)); };
    SetEngineInputCalls(&calls);
    Send(qEPlatformWindowEvent::Text, 0, 0, 'a');
    Send(qEPlatformWindowEvent::Text, 0, 0, 0);
    Send(qEPlatformWindowEvent::DoubleClick, 5, 5, 0);
    Send(qEPlatformWindowEvent::DoubleClick, 5, 5, 1);
    Send(qEPlatformWindowEvent::Wheel, 0, 0, 1);
    Send(qEPlatformWindowEvent::Wheel, 0, 0, -3);
    // Order matters here as well as content. The zero character leaves no entry, 'a' appears as
    // its code 97, and the wheel step of -3 arrives as the bare direction -1.
    EXPECT_EQ(s_vInput, (std::vector<std::string>{"char 97", "double 0", "double 1", "wheel 1", "wheel -1"}));
}

namespace
{
// Counts the request and refuses it through the reference, so the same window can be asked to
// close again by the next key.
void RefuseClose(u32* closes, qIRenderWindow*, bool& refuse)
{
    ++*closes;
    refuse = true;
}
} // namespace

// Virtual keys: F4 115, A 65. Without a window manager taking Alt+F4 first, the window sees it.
TEST_F(MainWindowTest, AltF4ClosesTheWindowUnlessItSwallowsIt)
{
    u32 closes = 0;
    m_Window.m_CloseListeners.ConnectFunction<&RefuseClose>(&closes);
    // The first number is 1 for a press and 0 for a release, so the pair sent next covers a
    // released F4 and a pressed key that is not F4.
    Send(qEPlatformWindowEvent::SystemKey, 1, 0, 115);
    EXPECT_EQ(closes, 1u);
    Send(qEPlatformWindowEvent::SystemKey, 0, 0, 115);
    Send(qEPlatformWindowEvent::SystemKey, 1, 0, 65);
    EXPECT_EQ(closes, 1u) << "a release and other system keys close nothing";
    // With this flag set the close listeners are not even asked, so the count stays at 1. It is
    // switched off again before the other flag is tried, to show that each works on its own.
    m_Window.m_bSwallowAltF4 = true;
    Send(qEPlatformWindowEvent::SystemKey, 1, 0, 115);
    EXPECT_EQ(closes, 1u);
    m_Window.m_bSwallowAltF4 = false;
    m_Window.m_bSwallowSystemKeys = true;
    Send(qEPlatformWindowEvent::SystemKey, 1, 0, 115);
    EXPECT_EQ(closes, 2u) << "the other flag does not swallow Alt+F4";
}

TEST_F(MainWindowTest, SeveralDroppedFilesGiveOneDropEachInOrder)
{
    qSDrops drops;
    m_Window.m_DropListeners.ConnectFunction<&OnDrop>(&drops);
    // The drop events below carry the position 0, 0. The expected 40, 50 can therefore only come
    // from this earlier move, so the move has to be sent first.
    Send(qEPlatformWindowEvent::MouseMove, 40, 50);
    Send(qEPlatformWindowEvent::FileDropped, 0, 0, 0, "/tmp/a.ot");
    Send(qEPlatformWindowEvent::FileDropped, 0, 0, 0, "/tmp/b.ot");
    EXPECT_EQ(drops.m_vFiles, (std::vector<std::string>{"/tmp/a.ot", "/tmp/b.ot"}));
    // The drop carries the cursor's point.
    EXPECT_EQ(drops.m_iX, 40);
    EXPECT_EQ(drops.m_iY, 50);
}

TEST_F(MainWindowTest, ADroppedFileGoesToTheUiElementTwentyPixelsAboveTheCursor)
{
    static std::vector<std::string> s_vDrops;
    s_vDrops.clear();
    qSEngineInputCalls calls = GetEngineInputCalls();
    // Records, in order, whether a desktop was passed (1 or 0), the point the UI is addressed at,
    // the point inside the drop itself, and the path. The two points differ, so mixing them up
    // would show in the text.
    calls.m_pSendUiFileDrop = [](qCUIDesktop* desktop, i32 x, i32 y, const qSDroppedFile& drop) {
        s_vDrops.push_back(std::to_string(reinterpret_cast<std::uintptr_t>(desktop) != 0) + " at " +
                           std::to_string(x) + "," + std::to_string(y) + " drop " + std::to_string(drop.m_iX) + "," +
                           std::to_string(drop.m_iY) + " " + drop.m_pPath);
    };
    SetEngineInputCalls(&calls);

    // A window without a UI desktop hands nothing on.
    Send(qEPlatformWindowEvent::MouseMove, 40, 50);
    Send(qEPlatformWindowEvent::FileDropped, 0, 0, 0, "/tmp/a.ot");
    EXPECT_TRUE(s_vDrops.empty());

    // Its address serves as the desktop pointer. The hook just compares it with null and must not
    // read through it.
    int desktop = 0;
    qIRenderWindow window{&m_Engine, reinterpret_cast<qCUIDesktop*>(&desktop)};
    qCRenderWindowNative::qSCreateParams params;
    params.m_pCaption = "Drops";
    params.m_uWidth = 200;
    params.m_uHeight = 100;
    params.m_bShow = false;
    ASSERT_TRUE(window.GetNative().Create(params, &window)) << GetPlatformWindowError();
    qSPlatformWindowEvent event;
    event.m_pWindow = window.GetNative().GetHandle();
    event.m_eType = qEPlatformWindowEvent::MouseMove;
    event.m_iX = 40;
    event.m_iY = 50;
    window.GetNative().HandleEvent(event);
    event.m_eType = qEPlatformWindowEvent::FileDropped;
    // Clears the point left over from the move, so the drops have to use the cursor position the
    // window remembers.
    event.m_iX = event.m_iY = 0;
    for (const char* path : {"/tmp/a.ot", "/tmp/b.ot"})
    {
        event.m_pText = path;
        window.GetNative().HandleEvent(event);
    }
    // The UI is addressed at y = 50 - 20 = 30, while the drop keeps the cursor's own 40, 50. Both
    // files come one after the other in the order they were dropped.
    EXPECT_EQ(s_vDrops, (std::vector<std::string>{"1 at 40,30 drop 40,50 /tmp/a.ot", "1 at 40,30 drop 40,50 /tmp/b.ot"}));
    window.GetNative().Destroy();
}

// ---------------------------------------------------------------------------------------------

TEST(GlEngine, FramesOnAHiddenWindowUntilItIsClosed)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    // These settings are shared by the whole process. Going back to the defaults, which have VSync
    // on with interval 1, keeps an earlier test's choice out of the expected calls.
    GetFrameSettings() = qSFrameSettings();
    SetHeadless(true);
    {
        // The engine lives in its own block so that its destructor has run before the platform
        // windows are counted at the end.
        qGlEngine engine;
        engine.ResetFrameClock();
        engine.Start();
        qIRenderWindow* main = engine.GetMainWindow();
        ASSERT_NE(main, nullptr);
        EXPECT_FALSE(main->IsVisible()) << "headless";
        EXPECT_EQ(engine.FindWindow(main->GetNative().GetHandle()), main);
        EXPECT_EQ(engine.m_pFocusTest, &qGlEngine::IsApplicationInForeground);
        // -1 means that no interval has been accepted yet. It differs from 0, which is the
        // interval applied when VSync is off.
        EXPECT_EQ(engine.GetAppliedVSync(), -1);

        // The driver refuses the first interval: asked again next frame, then only on a change.
        static std::vector<i32> s_vCalls;
        s_vCalls.clear();
        // Answers false on the first call, when the list holds one entry, and true from the second
        // on.
        engine.m_pSetSwapInterval = [](i32 interval) {
            s_vCalls.push_back(interval);
            return s_vCalls.size() > 1;
        };
        const qSEngineGameCalls calls = MakeCallTableGameCalls();
        SetEngineGameCalls(&calls);
        qSCallTableGame game;
        engine.SetGame(reinterpret_cast<qIGame*>(&game));
        // Frame 1 asks for 1 and is refused, so -1 stays. Frame 2 asks for 1 again and succeeds.
        // Frame 3 asks for nothing, and frame 4 asks for 0 because VSync was switched off. That
        // gives the calls 1, 1, 0.
        engine.Frame();
        EXPECT_EQ(engine.GetAppliedVSync(), -1);
        engine.Frame();
        EXPECT_EQ(engine.GetAppliedVSync(), 1);
        engine.Frame();
        GetFrameSettings().m_bVSync = false;
        engine.Frame();
        EXPECT_EQ(engine.GetAppliedVSync(), 0);
        EXPECT_EQ(s_vCalls, (std::vector<i32>{1, 1, 0}));
        GetFrameSettings().m_bVSync = true;
        EXPECT_FALSE(engine.IsDone());

        // The close is posted, not carried out at once: the next frame picks it up and ends the
        // run. Without that frame IsDone would still be false.
        ASSERT_TRUE(PostPlatformWindowClose(main->GetNative().GetHandle()));
        engine.Frame();
        EXPECT_TRUE(engine.IsDone());
        engine.Teardown();
        EXPECT_EQ(engine.GetWindowCount(), 0u);
        EXPECT_EQ(engine.m_pFocusTest, nullptr);
        // The focus test is a static function that is handed the engine, so it can still be called
        // after Teardown and must cope with an engine that has no windows left.
        EXPECT_FALSE(qGlEngine::IsApplicationInForeground(&engine)) << "no render window";
    }
    EXPECT_EQ(GetPlatformWindowCount(), 0u);
    SetHeadless(false);
}

// A windowed window asked for no size opens maximised; one with a size, or full screen, does not.
struct CCreateRecordingWindow : qCNullRenderWindow
{
    using qCNullRenderWindow::qCNullRenderWindow;
    // Static, so the record survives the windows, which the engine has already destroyed when the
    // list is checked.
    static inline std::vector<bool> s_vMaximised;
    // Notes the flag the engine chose and reports success without making a platform window, so a
    // full-screen request does not touch the display.
    bool Create(const qCRenderWindowNative::qSCreateParams& params) override
    {
        s_vMaximised.push_back(params.m_bMaximised);
        return true;
    }
};

TEST(GlEngine, AWindowedWindowWithoutASizeOpensMaximised)
{
    qSEngineTestGuard guard;
    SetHeadless(true);
    qSEngineServiceCalls services = GetEngineServiceCalls();
    // The engine gets its windows from this function, which lets the test put its recording class
    // in place of the usual one.
    services.m_pMakeRenderWindow = [](qIEngine* engine, qCUIDesktop* desktop) -> qIRenderWindow* {
        return new CCreateRecordingWindow(engine, desktop);
    };
    SetEngineServiceCalls(&services);
    CCreateRecordingWindow::s_vMaximised.clear();
    {
        qGlEngine engine;
        // The flag needs both conditions, no size and not full screen, so the expected list is
        // true, false, false.
        for (const auto& [width, height, fullScreen] :
             {std::tuple{0u, 0u, false}, std::tuple{800u, 600u, false}, std::tuple{0u, 0u, true}})
        {
            qIRenderWindow* window = engine.CreateWindow(nullptr, width, height, fullScreen, ""_qs, true, 0);
            ASSERT_NE(window, nullptr);
            engine.DestroyWindow(window);
        }
    }
    EXPECT_EQ(CCreateRecordingWindow::s_vMaximised, (std::vector<bool>{true, false, false}));
    SetHeadless(false);
}

// Without a game the frame has nothing to run: it answers false, which ends the run, before the
// swap interval or any window is touched.
TEST(GlEngine, AFrameWithoutAGameEndsTheRun)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    GetFrameSettings() = qSFrameSettings();
    SetHeadless(true);
    {
        qGlEngine engine;
        engine.ResetFrameClock();
        engine.Start();
        ASSERT_NE(engine.GetMainWindow(), nullptr);
        // A lambda without captures can just reach static storage. The separate assignment resets
        // the counter when the test is run more than once in a process.
        static u32 s_uIntervals = 0;
        s_uIntervals = 0;
        engine.m_pSetSwapInterval = [](i32) {
            ++s_uIntervals;
            return true;
        };
        // No window was closed and Stop was not called, so IsDone can turn true only through this
        // frame's own answer.
        engine.Frame();
        EXPECT_TRUE(engine.IsDone());
        EXPECT_EQ(s_uIntervals, 0u);
        engine.Teardown();
    }
    EXPECT_EQ(GetPlatformWindowCount(), 0u);
    SetHeadless(false);
}

// While rendering is suppressed a frame answers false before the game, the swap interval or a
// window is touched.
TEST(GlEngine, ASuppressedFrameRunsNothing)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    GetFrameSettings() = qSFrameSettings();
    SetHeadless(true);
    {
        qGlEngine engine;
        engine.ResetFrameClock();
        engine.Start();
        ASSERT_NE(engine.GetMainWindow(), nullptr);
        static u32 s_uIntervals = 0;
        s_uIntervals = 0;
        engine.m_pSetSwapInterval = [](i32) {
            ++s_uIntervals;
            return true;
        };
        const qSEngineGameCalls calls = MakeCallTableGameCalls();
        SetEngineGameCalls(&calls);
        qSCallTableGame game;
        engine.SetGame(reinterpret_cast<qIGame*>(&game));
        engine.SuppressRendering(true);
        // Calls UpdateAndRender directly to see its answer. Going through Frame, a false answer
        // would end the run, and the second half of the test needs the same engine to go on.
        EXPECT_FALSE(engine.UpdateAndRender(engine.GetTime()));
        EXPECT_EQ(std::count(game.m_vCalls.begin(), game.m_vCalls.end(), "Update"), 0);
        EXPECT_EQ(s_uIntervals, 0u);
        engine.SuppressRendering(false);
        EXPECT_TRUE(engine.UpdateAndRender(engine.GetTime()));
        // Exactly one update: the suppressed call is dropped, not made up for once rendering is
        // allowed again.
        EXPECT_EQ(std::count(game.m_vCalls.begin(), game.m_vCalls.end(), "Update"), 1);
        EXPECT_EQ(s_uIntervals, 1u);
        // The game is declared after the engine and so is destroyed before it. Taking it out first
        // leaves the engine no pointer to a dead object.
        engine.SetGame(nullptr);
        engine.Teardown();
    }
    EXPECT_EQ(GetPlatformWindowCount(), 0u);
    SetHeadless(false);
}

// The swap of a hidden window waits for no blank: VSync holds the frames to its rate by sleeping
// away the rest of the period, on a steady cadence, and not at all after a swap that waited.
TEST(GlEngine, VSyncWaitsOutThePeriodTheSwapDidNot)
{
    struct Case
    {
        bool m_bVSync;
        u32 m_uChoice;
        i32 m_iInterval;
        i64 m_iPeriod;
    };
    // With VSync off both values are 0 whatever the choice, and None acts like 60 frames a second.
    // The period is the number of blanks times 1000000 / 60 microseconds, rounded down: 16666,
    // 33333 and 50000.
    const Case cases[] = {{false, qSVSync::Fps30, 0, 0},
                          {true, qSVSync::None, 1, 16666},
                          {true, qSVSync::Fps60, 1, 16666},
                          {true, qSVSync::Fps30, 2, 33333},
                          {true, qSVSync::Fps20, 3, 50000}};
    for (const Case& c : cases)
    {
        qSFrameSettings frame;
        frame.m_bVSync = c.m_bVSync;
        frame.m_uVSyncChoice = c.m_uChoice;
        EXPECT_EQ(qGlEngine::GetVSyncInterval(frame), c.m_iInterval) << c.m_uChoice;
        EXPECT_EQ(qGlEngine::GetVSyncPeriod(frame), c.m_iPeriod) << c.m_uChoice;
    }

    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    GetFrameSettings() = qSFrameSettings();
    SetHeadless(true);
    {
        // Each frame's work takes s_uWork microseconds of the hand-moved clock; a sleep moves it to
        // its deadline.
        static u64 s_uNow = 0, s_uWork = 0;
        static std::vector<u64> s_vSleeps;
        s_uNow = 1000000;
        s_vSleeps.clear();
        qGlEngine engine;
        engine.m_pSetSwapInterval = [](i32) { return true; };
        // Reading the clock also moves it on by the frame's work, so time passes without real
        // waiting. While s_uWork is 0, during start-up, readings change nothing.
        engine.m_pVSyncNow = []() { return s_uNow += s_uWork; };
        engine.m_pVSyncSleepUntil = [](u64 deadline) {
            s_vSleeps.push_back(deadline);
            s_uNow = deadline + 150; // a late wake-up
        };
        engine.ResetFrameClock();
        engine.Start();
        ASSERT_NE(engine.GetMainWindow(), nullptr);
        const qSEngineGameCalls calls = MakeCallTableGameCalls();
        SetEngineGameCalls(&calls);
        qSCallTableGame game;
        engine.SetGame(reinterpret_cast<qIGame*>(&game));

        s_uWork = 2000;
        // With one reading a frame the clock goes from 1000000 to 1002000, and that moment becomes
        // the base of the cadence.
        engine.Frame();
        EXPECT_TRUE(s_vSleeps.empty()) << "the first frame has no period behind it";
        const u64 first = s_uNow;
        // Frame 2 reads 1004000, sleeps until 1018666 and wakes at 1018816. Frame 3 reads 1020816
        // and sleeps until 1035332. The next deadline is counted from the last deadline, not from
        // the wake-up; otherwise each 150 microsecond delay would add up.
        engine.Frame();
        engine.Frame();
        EXPECT_EQ(s_vSleeps, (std::vector<u64>{first + 16666, first + 2 * 16666}))
            << "late wake-ups do not shift the cadence";

        // A swap that waited for the blank (less than a millisecond left) is not waited after.
        s_vSleeps.clear();
        // The clock goes from 1035482 to 1051482, while the next deadline is 1051998. Just 516
        // microseconds are left, so the frame does not sleep.
        s_uWork = 16000;
        engine.Frame();
        EXPECT_TRUE(s_vSleeps.empty());
        const u64 waited = s_uNow;
        s_uWork = 2000;
        engine.Frame();
        // After a frame without a sleep the cadence starts anew from that frame's own time, not
        // from the deadline it skipped.
        EXPECT_EQ(s_vSleeps, (std::vector<u64>{waited + 16666}));

        // Without VSync nothing waits.
        s_vSleeps.clear();
        GetFrameSettings().m_bVSync = false;
        engine.Frame();
        engine.Frame();
        EXPECT_TRUE(s_vSleeps.empty());
        EXPECT_EQ(engine.GetAppliedVSync(), 0);

        // 30 frames a second: two blanks, twice the period.
        GetFrameSettings().m_bVSync = true;
        GetFrameSettings().m_uVSyncChoice = qSVSync::Fps30;
        // The first frame after VSync comes back has no period behind it, so it does not sleep but
        // sets a new base. The single sleep expected below belongs to the second frame.
        engine.Frame();
        const u64 start = s_uNow;
        engine.Frame();
        EXPECT_EQ(engine.GetAppliedVSync(), 2);
        EXPECT_EQ(s_vSleeps, (std::vector<u64>{start + 33333}));

        engine.Stop(true);
        engine.Teardown();
    }
    SetHeadless(false);
}

TEST(EngineApplication, TheTitleGoesToTheEngineAndItsMainWindow)
{
    qSEngineTestGuard guard;
    // Keeps the instances that were in place before the test. They are set again at the end, if
    // there were any, so later tests do not meet the application made here, which is destroyed
    // with its block.
    qIApplication* program = qIApplication::GetInstance();
    qSApplicationArgs* programArgs = qSApplicationArgs::GetInstance();
    {
        qCTestEngine engine;
        qCEngineApplication application("Res\\"_qs, &engine, 0, 0);
        EXPECT_FALSE(application.IsDone());
        application.SetTitle("Title"_qs);
        EXPECT_EQ(engine.GetTitle(), "Title"_qs);
        EXPECT_EQ(GetApplicationName(), "Title"_qs);
        // The application has no end of its own in this test: stopping the engine is what makes it
        // report that it is done.
        engine.Stop(false);
        EXPECT_TRUE(application.IsDone());
    }
    // SetTitle also changed the application's name, which is shared by the process, so it is
    // emptied again.
    SetApplicationName(qCTStringRef<>());
    if (program)
        program->SetInstance();
    if (programArgs)
        programArgs->SetInstance();
}

namespace
{
// Makes UpdateUiInput callable from the test, so a single input pass can be run without a whole
// frame, a game or a started engine.
class qCInputGlEngine : public qGlEngine
{
public:
    using qGlEngine::UpdateUiInput;
};

// Filled by the cursor hook, which cannot capture. The test clears it before use.
std::vector<std::string> gUiCursors;
} // namespace

TEST(GlEngine, OnlyShownWindowsWithTheCursorOrFocusPassTheCursorOn)
{
    qSEngineTestGuard guard;
    qSEngineInputCalls calls;
    // 0x11 is 17 in decimal, the form in which it appears in the recorded text.
    calls.m_pGetMouseButtons = []() -> u32 { return 0x11; };
    calls.m_pSendUiCursor = [](qCUIDesktop* desktop, i32 x, i32 y, u32 buttons, u32 doubleClicks, i32 wheel) {
        gUiCursors.push_back(std::to_string(*reinterpret_cast<int*>(desktop)) + ": " + std::to_string(x) + "," +
                             std::to_string(y) + " " + std::to_string(buttons) + " d" + std::to_string(doubleClicks) +
                             " w" + std::to_string(wheel));
    };
    SetEngineInputCalls(&calls);
    gUiCursors.clear();
    int desktops[2] = {1, 2};
    {
        qCInputGlEngine engine;
        SetHeadless(false);
        // The headless flag matters at the moment a window is created, so switching it between the
        // two calls gives one shown and one hidden window in the same engine.
        qIRenderWindow* shown =
            engine.CreateWindow(reinterpret_cast<qCUIDesktop*>(&desktops[0]), 200, 100, false, ""_qs, true, 0);
        SetHeadless(true);
        qIRenderWindow* hidden =
            engine.CreateWindow(reinterpret_cast<qCUIDesktop*>(&desktops[1]), 200, 100, false, ""_qs, true, 0);
        SetHeadless(false);
        ASSERT_TRUE(shown && hidden);
        ASSERT_TRUE(shown->IsVisible());
        ASSERT_FALSE(hidden->IsVisible());
        // Both windows get the same cursor, so a difference in what they pass on cannot come from
        // its position.
        for (qIRenderWindow* window : {shown, hidden})
        {
            window->m_iCursorX = 20;
            window->m_iCursorY = 30;
        }
        // A double click (right) and a wheel step reach the desktop with the next cursor, once.
        shown->m_abDoubleClick[1] = true;
        shown->m_iWheel = -1;
        engine.UpdateUiInput();
        engine.UpdateUiInput();
        // Two passes give two entries, both from desktop 1; the hidden window adds none. Double
        // clicks travel as a bit mask, so index 1 becomes 1 << 1 = 2. The second pass repeats the
        // position with d0 and w0, because the first one used up the click and the wheel step.
        EXPECT_EQ(gUiCursors, (std::vector<std::string>{"1: 20,30 17 d2 w-1", "1: 20,30 17 d0 w0"}));
        engine.DestroyWindow(hidden);
        engine.DestroyWindow(shown);
    }
    EXPECT_EQ(GetPlatformWindowCount(), 0u);
}

TEST(WindowIcon, TheKindOfAnIconFileIsItsExtensionWithoutCase)
{
    struct qSCase
    {
        const char* m_pPath;
        qEWindowIconFile m_eKind;
    };
    // The text from the dot on has to match as a whole: a bare ".ico" counts, while "ico" has no
    // dot and ".icon" is longer than the extension.
    const qSCase cases[] = {
        {"Ui\\Game.ico", qEWindowIconFile::Icon}, {"GAME.ICO", qEWindowIconFile::Icon},
        {".ico", qEWindowIconFile::Icon},         {"x.Bmp", qEWindowIconFile::Bitmap},
        {"x.png", qEWindowIconFile::None},        {"ico", qEWindowIconFile::None},
        {"", qEWindowIconFile::None},             {"x.icon", qEWindowIconFile::None},
    };
    for (const qSCase& c : cases)
        EXPECT_EQ(GetWindowIconFileKind(qCTStringRef<>(c.m_pPath)), c.m_eKind) << c.m_pPath;
}

TEST_F(MainWindowTest, NameCaptureCursorPositionAndFrame)
{
    m_Window.SetTitle("Tool");
    EXPECT_STREQ(m_Window.GetName().CStr(), "Tool") << "the title is the name";
    // The link goes one way at a time: setting the title also sets the name, but the name can
    // afterwards be changed by itself.
    m_Window.SetName("Other");
    EXPECT_STREQ(m_Window.GetName().CStr(), "Other");
    EXPECT_FALSE(m_Window.GetMouseCapture());
    m_Window.SetMouseCapture(true);
    EXPECT_TRUE(m_Window.GetMouseCapture());
    m_Window.SetMouseCapture(false);
    EXPECT_FALSE(m_Window.GetMouseCapture());
    // Null is the arrow; the answer is the platform's.
    EXPECT_EQ(m_Window.SetCursor(nullptr), SetPlatformCursorShape(qEPlatformCursorShape::Arrow) ? 0u : 1u);
    m_Window.SetPosition(qCInt2(30, 40));
    EXPECT_EQ(m_Window.GetPosition(), qCInt2(30, 40));
    EXPECT_EQ(m_Window.m_uClientWidth, 200u) << "moved, not resized";
    // Starts at -1 so that a value left unwritten fails the checks. How thick the frame is depends
    // on the desktop, so the test asks for no more than a value that is not negative.
    qCInt2 leftTop(-1, -1), rightBottom(-1, -1);
    m_Window.GetFrameThickness(leftTop, rightBottom);
    EXPECT_GE(leftTop.m_iX, 0);
    EXPECT_GE(rightBottom.m_iY, 0);
    // The outer size is the client size plus the frame on both sides, so it follows from the
    // thickness just read, whatever the desktop uses.
    EXPECT_EQ(m_Window.GetOuterSize(), qCInt2(200 + leftTop.m_iX + rightBottom.m_iX, 100 + leftTop.m_iY + rightBottom.m_iY));
    m_Window.Resize(qCUInt2(10, 10));
    EXPECT_EQ(m_Window.m_uClientWidth, 200u) << "the resize hook does nothing";
}

namespace
{
qCRenderWindowNative::qSCreateParams HiddenParams()
{
    qCRenderWindowNative::qSCreateParams params;
    params.m_uWidth = 64;
    params.m_uHeight = 32;
    params.m_bShow = false;
    return params;
}

// A small hidden platform window for window.
bool CreateHiddenNative(qIRenderWindow& window)
{
    return window.GetNative().Create(HiddenParams(), &window);
}
} // namespace

TEST(RenderWindow, AFullScreenWindowIsNeitherMovedNorResized)
{
    qSEngineTestGuard guard;
    qCTestEngine engine;
    for (const bool fullScreen : {false, true})
    {
        SCOPED_TRACE(fullScreen);
        qIRenderWindow window(&engine, nullptr);
        qCRenderWindowNative::qSCreateParams params = HiddenParams();
        params.m_bFullScreen = fullScreen;
        params.m_bSwitchDisplayMode = false;
        ASSERT_TRUE(window.Create(params)) << GetPlatformWindowError();
        ASSERT_EQ(window.GetNative().IsFullScreen(), fullScreen);
        // The new position is an offset from the present one, so it is a real change wherever the
        // desktop placed the window.
        const qCInt2 before = window.GetPosition();
        window.SetPosition(qCInt2(before.m_iX + 37, before.m_iY + 23));
        window.SetClientSize(48, 40);
        u32 width = 0, height = 0;
        // Asks the platform for the size instead of reading the window's own fields, so a change
        // that was merely noted by the engine would not pass.
        GetPlatformWindowClientSize(window.GetNative().GetHandle(), width, height);
        if (fullScreen)
        {
            EXPECT_EQ(window.GetPosition(), before);
            EXPECT_EQ(width, 64u);
            EXPECT_EQ(height, 32u);
        }
        else
        {
            EXPECT_EQ(window.GetPosition(), qCInt2(before.m_iX + 37, before.m_iY + 23));
            EXPECT_EQ(width, 48u);
            EXPECT_EQ(height, 40u);
        }
    }
}

// The first window made is the primary one until it goes; a window owned by it is a tool window
// the desktop keeps above it.
TEST(RenderWindow, ThePrimaryWindowOwnsToolWindowsAndIsClearedWhenDestroyed)
{
    qSEngineTestGuard guard;
    qCTestEngine engine;
    // The primary window is shared by the process. One left over from another test would keep the
    // first window made here from taking that place, so the test stops if there is one.
    ASSERT_EQ(qCRenderWindowNative::GetPrimary(), nullptr);
    // Constructing the objects makes no platform window. The order of the Create calls below
    // decides which one becomes primary.
    qIRenderWindow primary(&engine, nullptr), tool(&engine, nullptr), later(&engine, nullptr);
    ASSERT_TRUE(CreateHiddenNative(primary)) << GetPlatformWindowError();
    EXPECT_EQ(qCRenderWindowNative::GetPrimary(), &primary.GetNative());
    qCRenderWindowNative::qSCreateParams params = HiddenParams();
    params.m_bResizable = false;
    params.m_bOwnedByPrimary = true;
    ASSERT_TRUE(tool.Create(params)) << GetPlatformWindowError();
    EXPECT_EQ(GetPlatformWindowOwner(tool.GetNative().GetHandle()), primary.GetNative().GetHandle());
    EXPECT_EQ(qCRenderWindowNative::GetPrimary(), &primary.GetNative()) << "the first one stays primary";
    ASSERT_TRUE(CreateHiddenNative(later)) << GetPlatformWindowError();
    // Ownership has to be asked for: this window was made without m_bOwnedByPrimary and has no
    // owner, although a primary window exists.
    EXPECT_EQ(GetPlatformWindowOwner(later.GetNative().GetHandle()), nullptr);

    // Destroying a window that is not primary leaves the primary one in place. Destroying the
    // primary clears the pointer, even though later still exists at that point.
    tool.GetNative().Destroy();
    EXPECT_EQ(qCRenderWindowNative::GetPrimary(), &primary.GetNative());
    primary.GetNative().Destroy();
    EXPECT_EQ(qCRenderWindowNative::GetPrimary(), nullptr);
    later.GetNative().Destroy();
    EXPECT_EQ(qCRenderWindowNative::GetPrimary(), nullptr) << "a later window does not become primary on its own";
}

TEST(RenderWindow, BeforeDestroyListenersAreToldOnceWhileThePlatformWindowExists)
{
    qSEngineTestGuard guard;
    qCTestEngine engine;
    u32 told = 0;
    {
        // Destroy is not called here: the end of the block destroys the window, and its destructor
        // has to tell the listeners. The counter is declared outside so it can be read afterwards.
        qIRenderWindow window(&engine, nullptr);
        ASSERT_TRUE(CreateHiddenNative(window)) << GetPlatformWindowError();
        window.m_BeforeDestroyListeners.ConnectFunction<&Count>(&told);
    }
    EXPECT_EQ(told, 1u);
    {
        qCNullRenderWindow window(&engine, nullptr);
        window.m_BeforeDestroyListeners.ConnectFunction<&Count>(&told);
    }
    EXPECT_EQ(told, 1u) << "no platform window, nothing to tell";
}

namespace
{
// Runs while the render window is being destroyed and notes what GetUIWindow still answers then. A
// null result would mean that the UI window was let go before the listeners were told.
void NoteUIWindow(qCUIWindow** seen, qIRenderWindow* window)
{
    *seen = window->GetUIWindow();
}
} // namespace

// The UI window shown in a render window is still there for the before-destroy listeners; a
// released one is forgotten.
TEST(RenderWindow, TheUIWindowOutlivesTheBeforeDestroyListenersAndIsForgottenWhenReleased)
{
    qSEngineTestGuard guard;
    qCTestEngine engine;
    // The UI window is only handed through: any address serves.
    int marker = 0;
    auto* shown = reinterpret_cast<qCUIWindow*>(&marker);
    qCUIWindow* seen = nullptr;
    {
        qIRenderWindow window(&engine, nullptr);
        ASSERT_TRUE(CreateHiddenNative(window)) << GetPlatformWindowError();
        window.SetUIWindow(shown);
        window.m_BeforeDestroyListeners.ConnectFunction<&NoteUIWindow>(&seen);
    }
    EXPECT_EQ(seen, shown);
    // Uses a window without a platform part, as setting and releasing the UI window does not need
    // one.
    qCNullRenderWindow window(&engine, nullptr);
    EXPECT_EQ(window.GetUIWindow(), nullptr);
    window.SetUIWindow(shown);
    EXPECT_EQ(window.GetUIWindow(), shown);
    window.ReleaseUIWindow();
    EXPECT_EQ(window.GetUIWindow(), nullptr);
}

TEST(RenderWindow, TheFullScreenRateIsTheMonitorsCutToMaxScreenFrequency)
{
    struct Case
    {
        i32 maxFrequency;
        u32 monitor;
        i32 rate;
    };
    // The rate is the smaller of the two where both are known: 60 and 144 give 60, 200 and 144
    // give 144. A limit of -1 or 0 does not restrict the monitor, a monitor rate of 0 counts as
    // unknown so the limit of 75 is used as it is, and with neither known the answer is -1.
    const Case cases[] = {{-1, 0, -1}, {-1, 144, 144}, {60, 144, 60}, {200, 144, 144}, {75, 0, 75}, {0, 60, 60}};
    for (const Case& c : cases)
        EXPECT_EQ(ChooseScreenFrequency(c.maxFrequency, c.monitor), c.rate) << c.maxFrequency << " " << c.monitor;
}

TEST(NullRenderWindow, HasNoPlatformPartAndNeverFails)
{
    // Works without an engine and without a desktop, both null here.
    qCNullRenderWindow window(nullptr, nullptr);
    qCRenderWindowNative::qSCreateParams params;
    params.m_uWidth = 200;
    params.m_uHeight = 100;
    ASSERT_TRUE(window.Create(params));
    EXPECT_EQ(window.GetNative().GetHandle(), nullptr);
    EXPECT_EQ(window.GetPosition(), qCInt2(0, 0));
    EXPECT_EQ(window.GetOuterSize(), qCInt2(0, 0));
    // With no platform window behind them these calls have nothing to act on, but must still
    // return normally, so code written for a real window can run unchanged.
    window.SetClientSize(640, 480);
    window.SetTitle("Nothing");
    window.MakeCurrent();
    window.BeginFrame();
    window.EndFrame();
    window.Present();
    window.Flush();
    // Mouse capture and the name are remembered by the window object itself, unlike the position,
    // which stays 0, 0 even after SetPosition.
    window.SetMouseCapture(true);
    EXPECT_TRUE(window.GetMouseCapture());
    EXPECT_EQ(window.SetCursor(nullptr), 0u);
    window.SetPosition(qCInt2(5, 5));
    EXPECT_EQ(window.GetPosition(), qCInt2(0, 0));
    // The -1 values show that the call writes zeros instead of leaving its arguments alone.
    qCInt2 leftTop(-1, -1), rightBottom(-1, -1);
    window.GetFrameThickness(leftTop, rightBottom);
    EXPECT_EQ(leftTop, qCInt2(0, 0));
    EXPECT_EQ(rightBottom, qCInt2(0, 0));
    EXPECT_STREQ(window.GetName().CStr(), "Nothing");
    // Its focus is the active flag, told to the listeners once per change.
    u32 activations = 0;
    window.m_ActivationListeners.ConnectFunction<&Count>(&activations);
    EXPECT_FALSE(window.HasFocus());
    // The second call finds the flag already set and reports nothing, so the count stays at 1.
    window.Activate();
    window.Activate();
    EXPECT_TRUE(window.HasFocus());
    EXPECT_EQ(activations, 1u);
}
