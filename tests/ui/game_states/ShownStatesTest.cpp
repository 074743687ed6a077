#include "ui/game_states/AutoPopGs.h"
#include "ui/game_states/LoadingScreen.h"
#include "ui/game_states/MainMenuGs.h"
#include "ui/game_states/RunLevelGs.h"

#include "EngineStatesTestSupport.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/StoreConnection.h"
#include "kernel/system/BuildInfo.h"
#include "kernel/system/LogTestSupport.h"
#include "render/RenderModuleTestSupport.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILabel.h"

#include <vector>

namespace
{
class ShownStatesTest : public EngineStatesTest
{
protected:
    void SetUp() override
    {
        EngineStatesTest::SetUp();
        PushBottom();
    }
    void WriteSplash()
    {
        WriteScreen("Splash.level.ot", [](qC2dElementDesc& root) { root.AddChild(Desc("Logo", 0.25f, 0.25f, 0.5f, 0.5f)); });
        Open();
    }
    // Times are in seconds. The data is filled in before the push, because the push already
    // creates the content.
    qCAutoPopDescGs* PushSplash(f32 fadeIn, f32 display, f32 fadeOut)
    {
        auto* state = new qCAutoPopDescGs();
        state->m_oData.SetDescription(LevelPath("Splash.level.ot"));
        state->m_oData.SetFadeInTime(fadeIn);
        state->m_oData.SetDisplayTime(display);
        state->m_oData.SetFadeOutTime(fadeOut);
        stack.Push(time, state);
        return state;
    }
    // The content's opacity after each frame of 0.25 s until the state leaves.
    std::vector<f32> Opacities(qCAutoPopDescGs* state)
    {
        std::vector<f32> out;
        // The limit of 40 frames, 10 s in total, ends the loop should a state stay on the stack.
        for (u32 i = 0; i < 40 && stack.GetTop() == state; ++i)
        {
            Frame(0.25f);
            // Checked again after the frame: the state may have left during it, and then its
            // content must not be read.
            if (stack.GetTop() == state)
                out.push_back(state->GetContent()->GetOpacity());
        }
        return out;
    }
};

// A fixed-step frame clock: each reading is what the test set; sleeps are recorded.
i64 s_Now = 0;
std::vector<u32> s_Sleeps;
i64 ReadNow()
{
    return s_Now;
}
// Notes the request without waiting or moving s_Now, so the measured time is that of the load
// alone.
void RecordSleep(u32 ms)
{
    s_Sleeps.push_back(ms);
}
void LoadFor200Ms(u32* loads, const qSLoadingScreenArgs&)
{
    ++*loads;
    // The clock counts microseconds, so this is 0.2 s.
    s_Now += 200000;
}
// Matches the desktop's update listeners, with the bound vector as the first argument.
void RecordStep(std::vector<f32>* steps, f32 dt)
{
    steps->push_back(dt);
}
} // namespace

// Fade-in, display, fade-out, then closing on the next frame; the entering frame tests no skip.
TEST_F(ShownStatesTest, DescriptionsFadeInHoldAndFadeOutThenClose)
{
    WriteSplash();
    qCAutoPopDescGs* state = PushSplash(1.0f, 2.0f, 1.0f);
    ASSERT_NE(state->GetContent(), nullptr);
    EXPECT_EQ(state->GetContent()->GetOpacity(), 0.0f);
    EXPECT_EQ(state->GetCursorMode(), qIGameState::CursorHide);
    // At 0.25 s a frame: four frames of fade-in, eight at full opacity for the 2 s of display,
    // four of fade-out. The values are exact in binary, so comparing them for equality is sound.
    const std::vector<f32> expected = {0.25f, 0.5f, 0.75f, 1.0f, 1, 1, 1, 1, 1, 1, 1, 1, 0.75f, 0.5f, 0.25f, 0.0f};
    EXPECT_EQ(Opacities(state), expected);
    EXPECT_EQ(stack.GetCount(), 1u);
    EXPECT_EQ(desktop->GetChildCount(), 1u) << "the background went (the tooltip stays)";

    // All durations 0: closes in its first active update.
    PushSplash(0.0f, 0.0f, 0.0f);
    Frame();
    EXPECT_EQ(stack.GetCount(), 1u);
}

TEST_F(ShownStatesTest, SkipKeysCountOnlyNewPressesAfterTheMinimumTimeAndCoveredStatesHold)
{
    WriteSplash();
    // The key goes down before the state exists and stays down while it starts, so it must not
    // count as a skip.
    RecordPlatformScancode(kScanSpace, true); // held before
    Frame();
    qCAutoPopDescGs* state = PushSplash(1.0f, 10.0f, 1.0f);
    state->m_fMinimumTime = 3.0f;
    // Four frames make 1 s, so the Return tap falls within the minimum of 3 s and is ignored.
    Frames(4, 0.25f);
    RecordPlatformScancode(kScanSpace, false);
    Tap(kScanReturn);
    EXPECT_EQ(stack.GetTop(), state) << "inside the minimum time";
    // Another 2.5 s lead past the minimum time, while the display time of 10 s keeps the state
    // from ending by itself.
    Frames(10, 0.25f);
    const f32 shown = state->GetContent()->GetOpacity();

    // Covered: the fades stop, a skip still marks it, and it leaves once active again.
    auto* cover = new qCTestBottomGs();
    // Escape now arrives at a covered state: it is marked as closing, but its opacity stays and it
    // remains as the middle one of three.
    stack.Push(time, cover);
    Tap(kScanEscape);
    EXPECT_TRUE(state->IsClosing());
    EXPECT_EQ(state->GetContent()->GetOpacity(), shown);
    EXPECT_EQ(stack.GetCount(), 3u);
    // Removes the cover. The following frame is the state's first active one, and there it leaves.
    stack.Pop(time);
    Frame();
    EXPECT_EQ(stack.GetCount(), 1u) << "popped once active again";
}

TEST_F(ShownStatesTest, MissingContentClosesTheStateAtOnceButAMissingPictureShowsThePlaceholder)
{
    WriteSplash();
    {
        // Each capture lives in its own block, so a message from one case cannot satisfy the check
        // of another.
        CLogCapture log;
        auto* state = new qCAutoPopDescGs();
        state->m_oData.SetDescription(LevelPath("Nowhere.level.ot"));
        stack.Push(time, state);
        EXPECT_EQ(stack.GetCount(), 1u) << "the push pops it again";
        EXPECT_TRUE(log.Contains({"Nowhere.level.ot", "nothing to show"}, qSLogLevel::Warn));
    }
    {
        // Only a reference into the default archive closes the picture state.
        CLogCapture log;
        auto* state = new qCAutoPopPictureGs();
        state->m_oPicture = qCResourceRef(">DEFARCHIVE"_qs, "Intro.png"_qs);
        stack.Push(time, state);
        EXPECT_EQ(stack.GetCount(), 1u);
        EXPECT_TRUE(log.Contains({"Intro.png", "not found"}, qSLogLevel::Warn));
    }
    EXPECT_EQ(desktop->GetChildCount(), 1u);
    {
        // A file that is not there shows the library's placeholder, on the render module's
        // default texture, and runs its fades.
        qCRecordingRenderModuleScope module;
        // The default texture must exist before the push, since the placeholder is drawn with it.
        module->CreateDefaultResources();
        auto* state = new qCAutoPopPictureGs();
        state->m_oPicture = qCResourceRef("Ui"_qs, "Missing.png"_qs);
        stack.Push(time, state);
        ASSERT_EQ(stack.GetTop(), state);
        ASSERT_NE(state->GetBackground(), nullptr);
        EXPECT_EQ(state->GetBackground()->m_oTexture.Get(), module->GetDefaults()->m_pDefaultTexture.Get());
        // Needed beside the comparison above, which two null textures would also pass.
        EXPECT_NE(state->GetBackground()->m_oTexture.Get(), nullptr);
        // Popped inside the block, so the state goes while the render module and its texture still
        // exist.
        stack.Pop(time);
    }

    qSAutoPopDescData data;
    // Just the fade-in is given, as 0.5 s. The other two arguments ask for the defaults, which
    // turn out as 2 s of display and 1 s of fade-out.
    data.SetPicture(LevelPath("Splash.level.ot"), qSAutoPopDescData::kDefaultDuration, 0.5f,
                    qSAutoPopDescData::kDefaultDuration);
    EXPECT_EQ(data.m_uKind, 0u);
    EXPECT_EQ(data.m_fDisplayTime, 2.0f);
    EXPECT_EQ(data.m_fFadeInTime, 0.5f);
    EXPECT_EQ(data.m_fFadeOutTime, 1.0f);
}

TEST_F(ShownStatesTest, TheRunLevelStateLoadsItsLevelWhileOnTheStack)
{
    WriteSplash();
    qCSceneLevelSet& levels = scene.GetLevelSet();
    // The second round shows that the level can be loaded again after the first one released it.
    for (int round = 0; round < 2; ++round)
    {
        auto* state = new qCRunLevelGs();
        state->m_pScene = &scene;
        // Scene and level are set before the push, which loads the level at once.
        state->m_oLevelRef = LevelPath("Splash.level.ot");
        stack.Push(time, state);
        EXPECT_NE(state->GetLoadedLevel(), nullptr);
        EXPECT_NE(levels.FindRecord(LevelPath("Splash.level.ot")), nullptr);
        stack.Pop(time);
        EXPECT_EQ(levels.FindRecord(LevelPath("Splash.level.ot")), nullptr) << "released again";
    }
}

TEST_F(ShownStatesTest, TheMainMenuWritesTheVersionAndHidesTheDirectUserWindows)
{
    // Branch and number are global and form the version text, joined by a dot. They are put back
    // at the end of the test.
    SetBuildBranch("Dev"_qs);
    SetBuildNumber(42);
    EXPECT_EQ(qCGameMainMenuGs::GetVersionText(), qCTString<>("Dev.42"));
    WriteScreen("Menu.level.ot", [](qC2dElementDesc& root) {
        root.AddChild(Label("VERSION", 0.8f, 0.9f, 0.2f, 0.1f));
        root.AddChild(Desc("XONE_USER_NAME_FRAME", 0, 0, 0.1f, 0.1f));
        // Nests one of the user frames a level deeper, where the menu's search does not reach, so
        // it has to stay visible.
        qC2dElementDesc* panel = Desc("Panel", 0, 0, 1, 1);
        panel->AddChild(Desc("XONE_USER_CHANGE_FRAME", 0, 0, 0.1f, 0.1f));
        root.AddChild(panel);
    });
    Open();
    auto* menu = new qCGameMainMenuGs();
    menu->m_pScene = &scene;
    menu->m_oLevel = LevelPath("Menu.level.ot");
    stack.Push(time, menu);
    qCUIWindow* window = menu->m_oHolder.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->FindDescendantOf<qCUILabel>(qCTString<>("VERSION"))->GetText(), qCTString<>("Dev.42"));
    EXPECT_FALSE(window->FindChild(qCTString<>("XONE_USER_NAME_FRAME"))->IsVisible());
    EXPECT_TRUE(window->FindDescendant(qCTString<>("XONE_USER_CHANGE_FRAME"))->IsVisible())
        << "only the direct children are searched";
    EXPECT_EQ(menu->GetCursorMode(), qIGameState::CursorShow);
    stack.Pop(time);
    EXPECT_EQ(desktop->GetChildCount(), 1u);

    // With neither scene nor level the menu can still be pushed; it just has no window.
    auto* empty = new qCGameMainMenuGs();
    stack.Push(time, empty);
    EXPECT_EQ(empty->m_oHolder.GetWindow(), nullptr);
    SetBuildBranch(""_qs);
    SetBuildNumber(0);
}

// The store hears the menu presence when the menu comes up and again when play leaves it, and
// the play presence when play starts.
TEST_F(ShownStatesTest, TheMenuAndPlayStatesTellTheStoreTheirPresence)
{
    // Static, so that the lambda can reach it without a capture. It outlives the test, hence the
    // clear before use.
    static std::vector<std::string> s_vHeard;
    s_vHeard.clear();
    SetRichPresenceHandler(nullptr, [](void*, const qSRichPresence& record) { s_vHeard.emplace_back(record.m_sStatus.CStr()); });
    qCGameMainMenuGs::GetRichPresence().m_sStatus = "RICH_PRESENCE_MENU";
    qCGamePlayGs::GetRichPresence().m_sStatus = "RICH_PRESENCE_PLAY";

    stack.Push(time, new qCGameMainMenuGs());
    EXPECT_EQ(s_vHeard, (std::vector<std::string>{"RICH_PRESENCE_MENU"}));
    stack.Push(time, new qCGamePlayGs());
    EXPECT_EQ(s_vHeard, (std::vector<std::string>{"RICH_PRESENCE_MENU", "RICH_PRESENCE_PLAY"}));
    // Popping the play state uncovers the menu, which reports itself a second time, so three
    // records are heard in total.
    stack.Pop(time);
    EXPECT_EQ(s_vHeard, (std::vector<std::string>{"RICH_PRESENCE_MENU", "RICH_PRESENCE_PLAY", "RICH_PRESENCE_MENU"}));
    // Another state leaving the menu changes nothing.
    stack.Push(time, new qCTestBottomGs());
    stack.Pop(time);
    EXPECT_EQ(s_vHeard.size(), 3u);
    stack.Pop(time);
    // The handler and the presence records are shared beyond this test, so both are reset.
    SetRichPresenceHandler(nullptr, nullptr);
    qCGameMainMenuGs::GetRichPresence().m_sStatus.Clear();
    qCGamePlayGs::GetRichPresence().m_sStatus.Clear();
}

// The minimum time on the frame clock, the delay after Show, no drawing in the first frame after
// a hide, and animation steps capped at 0.1 s.
TEST_F(ShownStatesTest, LoadingScreensStayUpTheirMinimumTimeAndClampTheirSteps)
{
    WriteScreen("Loading.level.ot", [](qC2dElementDesc& root) { root.AddChild(Label("DEBUG_TIMER", 0, 0, 0.2f, 0.1f)); });
    Open();
    qCGameLoadingScreen screen;
    // The clock is replaced before anything is shown, so no real time or sleep enters the results.
    screen.SetClock({&ReadNow, &RecordSleep});
    u32 loads = 0;
    screen.m_dLoad = qCTDelegate<void(const qSLoadingScreenArgs&)>::FromFunction<&LoadFor200Ms>(&loads);
    // Prepare builds the window but leaves it hidden until Show.
    screen.Prepare(&scene, LevelPath("Loading.level.ot"), desktop, {0, 0, 1000, 500});
    ASSERT_NE(screen.GetWindow(), nullptr);
    EXPECT_FALSE(screen.GetWindow()->IsVisible());
    ASSERT_NE(screen.GetDebugTimerLabel(), nullptr);

    // A delay of 0 is raised to 0.1 s, as GetDelay shows below.
    screen.Show(0.0f, false);
    EXPECT_TRUE(qCGameLoadingScreen::IsLoadingScreenUp());
    EXPECT_TRUE(screen.GetWindow()->IsVisible());
    EXPECT_FLOAT_EQ(screen.GetDelay(), 0.1f);
    qSTime step;
    step.m_fElapsed = 0.04f;
    EXPECT_FALSE(screen.Tick(step)) << "0.1 >= 0.04 + 0.04";
    step.m_fElapsed = 0.06f;
    s_Sleeps.clear();
    // The two steps add up to 0.1 s, and with the current step counted once more, as in the sum
    // above, the delay is over. This Tick therefore runs the load, sleeps out the rest of the
    // minimum time (0.2 + 0.3 = 0.5 s) and hides the screen.
    EXPECT_TRUE(screen.Tick(step));
    EXPECT_EQ(loads, 1u);
    EXPECT_EQ(s_Sleeps, std::vector<u32>{300}) << "a 0.2 s load is followed by 0.3 s of sleep";
    EXPECT_FALSE(qCGameLoadingScreen::IsLoadingScreenUp());
    EXPECT_TRUE(screen.IsFirstFrame());

    std::vector<f32> steps;
    desktop->m_vUpdates.ConnectFunction<&RecordStep>(&steps);
    qCUiDrawer drawer;
    screen.Show(0.0f, true);
    // The last argument is a time in microseconds, so 2 s. The desktop is still updated in this
    // undrawn frame, with the step cut to 0.1 s, and the call clears the first-frame flag.
    screen.Render(drawer, 320, 180, 2000000);
    EXPECT_FALSE(screen.IsFirstFrame()) << "the first frame after a hide draws nothing";
    EXPECT_EQ(steps, std::vector<f32>{0.1f}) << "a 2 s frame is a 0.1 s step";
    // A single step of 0.2 s is past the delay. As the screen was shown as immediate, Tick
    // finishes without a sleep and leaves it up.
    step.m_fElapsed = 0.2f;
    s_Sleeps.clear();
    EXPECT_TRUE(screen.Tick(step));
    EXPECT_TRUE(s_Sleeps.empty()) << "immediate: no timing, no hide";
    EXPECT_TRUE(screen.IsShown());
    // The listener holds the address of the local vector, so it is removed before that goes out of
    // scope.
    desktop->m_vUpdates.RemoveAll();
    screen.Release();
    EXPECT_EQ(screen.GetWindow(), nullptr);
}
