// The game's loading screen without its description: when the load starts after Show, timed and
// manual finishes with their callbacks, the gauge over restarts of the engine's progress, and the
// loading icon's cycle, and the voice and music buses paused while it shows.
#include "game/screens/TkLoadingScreen.h"

#include "audio_video/AudioTestSupport.h"
#include "audio_video/fmod/FModEventGo.h"
#include "audio_video/fmod/FModModule.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkRootSettingsGo.h"
#include "game_framework/GameScene.h"
#include "audio_video/studio/StudioSystem.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "platform/Clock.h"
#include "render/RenderDefaults.h"
#include "render/RenderModuleTestSupport.h"
#include "ui/toolkit/UILabel.h"
#include "ui/entity_ui/Gauge.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
struct Calls
{
    void Load(const qSLoadingScreenArgs&) { ++m_iLoads; }
    void Finished(const qSLoadingScreenArgs&) { ++m_iFinishes; }
    int m_iLoads = 0;
    int m_iFinishes = 0;
};

class TkLoadingScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_oScreen.m_dLoad = qCTDelegate<void(const qSLoadingScreenArgs&)>::FromMember<&Calls::Load>(&m_oCalls);
        m_oScreen.m_dFinished = qCTDelegate<void(const qSLoadingScreenArgs&)>::FromMember<&Calls::Finished>(&m_oCalls);
    }
    CLogCapture m_oLog;
    Calls m_oCalls;
    qCTkLoadingScreen m_oScreen;
};
} // namespace

TEST_F(TkLoadingScreenTest, TimedScreenLoadsAfterItsFadeAndStaysHalfASecondMore)
{
    m_oScreen.Show(0.5f, false);
    EXPECT_FLOAT_EQ(m_oScreen.GetStartDelay(), 0.6f);
    // 0.25 + 0.25 + 0.125 = 0.625 s: the load starts on the third update, not before.
    EXPECT_FALSE(m_oScreen.Update(0.25f));
    EXPECT_FALSE(m_oScreen.Update(0.25f));
    EXPECT_EQ(m_oCalls.m_iLoads, 0);
    const u64 before = GetMonotonicMicroseconds();
    EXPECT_TRUE(m_oScreen.Update(0.125f));
    EXPECT_GE(GetMonotonicMicroseconds() - before, 490000u);
    EXPECT_EQ(m_oCalls.m_iLoads, 1);
    EXPECT_EQ(m_oCalls.m_iFinishes, 1);
    EXPECT_TRUE(m_oScreen.IsFinished());
    EXPECT_FALSE(m_oScreen.IsActive());
    EXPECT_FALSE(m_oScreen.Update(0.25f));
    EXPECT_EQ(m_oCalls.m_iLoads, 1);
}

TEST_F(TkLoadingScreenTest, ManualScreenWaitsForItsOwnerAndHoldDelaysTheLoad)
{
    m_oScreen.m_bHold = true;
    m_oScreen.Show(0.0f, true);
    EXPECT_FALSE(m_oScreen.Update(1.0f));
    m_oScreen.m_bHold = false;
    EXPECT_TRUE(m_oScreen.Update(0.0625f));
    EXPECT_EQ(m_oCalls.m_iLoads, 1);
    EXPECT_TRUE(m_oScreen.Update(0.0625f));
    EXPECT_EQ(m_oCalls.m_iLoads, 1);
    EXPECT_EQ(m_oCalls.m_iFinishes, 0);
    m_oScreen.Stop();
    EXPECT_EQ(m_oCalls.m_iFinishes, 1);
    // A second Show arms it again.
    m_oScreen.Show(0.0f, true);
    EXPECT_FALSE(m_oScreen.IsFinished());
    EXPECT_TRUE(m_oScreen.Update(0.125f));
    EXPECT_EQ(m_oCalls.m_iLoads, 2);
}

TEST_F(TkLoadingScreenTest, GaugeFollowsProgressOverRestartsAndFillsAtFinish)
{
    qCUIGauge gauge;
    qCUIWindow bar;
    m_oScreen.BindIndicators(&gauge, &bar, nullptr);
    m_oScreen.m_bShowProgress = true;
    m_oScreen.Show(0.0f, true);
    EXPECT_FLOAT_EQ(gauge.m_fPrimaryFill, 0.0f);
    // No span: the gauge stays empty.
    m_oScreen.StepIndicators(0.05f, 300.0f);
    EXPECT_FLOAT_EQ(gauge.m_fPrimaryFill, 0.0f);
    m_oScreen.m_fGaugeSpan = 100.0f;
    m_oScreen.StepIndicators(0.05f, 30.0f);
    EXPECT_FLOAT_EQ(gauge.m_fPrimaryFill, 0.3f);
    // The engine's counter restarts: what it counted stays.
    m_oScreen.StepIndicators(0.05f, 10.0f);
    EXPECT_FLOAT_EQ(gauge.m_fPrimaryFill, 0.4f);
    m_oScreen.StepIndicators(0.05f, 500.0f);
    EXPECT_FLOAT_EQ(gauge.m_fPrimaryFill, 1.0f);
    m_oScreen.Finish();
    EXPECT_FLOAT_EQ(gauge.m_fPrimaryFill, 1.0f);
    // A new Show empties it and starts counting afresh.
    m_oScreen.Show(0.0f, true);
    EXPECT_FLOAT_EQ(gauge.m_fPrimaryFill, 0.0f);
    m_oScreen.StepIndicators(0.05f, 20.0f);
    EXPECT_FLOAT_EQ(gauge.m_fPrimaryFill, 0.2f);
}

TEST_F(TkLoadingScreenTest, IconCyclesItsSixFramesThenPausesOnTheFirst)
{
    qCUIWindow frames[qCTkLoadingScreen::kIconFrameCount];
    qCUIWindow* pointers[qCTkLoadingScreen::kIconFrameCount];
    for (u32 i = 0; i < qCTkLoadingScreen::kIconFrameCount; ++i)
    {
        frames[i].Show(false, true);
        pointers[i] = &frames[i];
    }
    m_oScreen.BindIndicators(nullptr, nullptr, pointers);
    // Each frame: the step that shows it, then 0.25 s that runs its 0.2 s out.
    for (u32 frame = 1; frame < qCTkLoadingScreen::kIconFrameCount; ++frame)
    {
        m_oScreen.StepIndicators(0.25f, 0.0f);
        EXPECT_EQ(m_oScreen.GetShownIconFrame(), frame);
        EXPECT_TRUE(frames[frame].IsVisible());
        EXPECT_FALSE(frames[frame - 1].IsVisible());
        m_oScreen.StepIndicators(0.25f, 0.0f);
    }
    // After the sixth the first comes back and stays 0.5 + 0.2 s.
    m_oScreen.StepIndicators(0.25f, 0.0f);
    EXPECT_EQ(m_oScreen.GetShownIconFrame(), 0u);
    EXPECT_TRUE(frames[0].IsVisible());
    EXPECT_FLOAT_EQ(m_oScreen.GetIconPauseTimer(), 0.5f);
    for (int step = 0; step < 3; ++step)
    {
        m_oScreen.StepIndicators(0.25f, 0.0f);
        EXPECT_EQ(m_oScreen.GetShownIconFrame(), 0u) << step;
    }
    m_oScreen.StepIndicators(0.25f, 0.0f);
    EXPECT_EQ(m_oScreen.GetShownIconFrame(), 1u);
}

// The game's step stops at 0.1 s however long a frame takes (a first frame building its shaders):
// the start delay and the fade-out count the clock's seconds when they are more than the step's.
TEST_F(TkLoadingScreenTest, StartDelayAndFadeOutFollowTheClockThroughSlowFrames)
{
    m_oScreen.Show(0.5f, true);
    SleepPlatformMilliseconds(650);
    // 0.1 s of game time, 0.65 s of the clock: past the 0.6 s delay.
    EXPECT_TRUE(m_oScreen.Update(0.1f));
    EXPECT_EQ(m_oCalls.m_iLoads, 1);

    m_oScreen.m_bFadeOutAfterFinish = true;
    m_oScreen.AdoptWindow(new qCUIWindow());
    m_oScreen.Stop();
    qCUIWindow& window = *m_oScreen.GetWindow();
    EXPECT_FLOAT_EQ(window.GetOpacity(), 1.0f);
    // The frame after the finish holds the full screen, however long it took.
    SleepPlatformMilliseconds(300);
    m_oScreen.UpdateFadeOut(0.05f);
    EXPECT_FLOAT_EQ(window.GetOpacity(), 1.0f);
    // A fast frame fades by its step.
    m_oScreen.UpdateFadeOut(0.25f);
    EXPECT_NEAR(window.GetOpacity(), 0.75f, 0.02f);
    // A slow one by the clock: 0.3 s at least, where the step says 0.05 s.
    SleepPlatformMilliseconds(300);
    m_oScreen.UpdateFadeOut(0.05f);
    EXPECT_LE(window.GetOpacity(), 0.45f);
    EXPECT_TRUE(window.IsVisible());
    SleepPlatformMilliseconds(500);
    m_oScreen.UpdateFadeOut(0.05f);
    EXPECT_FLOAT_EQ(window.GetOpacity(), 0.0f);
    EXPECT_FALSE(window.IsVisible());
    EXPECT_TRUE(m_oLog.Contains("Loading screen (loading screen): hidden"));
    m_oScreen.Unload();
}

// Shown again after a fade-out, the window is whole: a load too short to be drawn twice (the base
// skips the first frame) still fades in, then out, and is hidden.
TEST_F(TkLoadingScreenTest, AScreenShownAgainAfterItsFadeOutFadesOutAgain)
{
    m_oScreen.m_bFadeOutAfterFinish = true;
    m_oScreen.AdoptWindow(new qCUIWindow());
    qCUIWindow& window = *m_oScreen.GetWindow();
    for (int load = 1; load <= 2; ++load)
    {
        m_oLog.Clear();
        m_oScreen.Show(0.0f, true);
        EXPECT_FLOAT_EQ(window.GetOpacity(), 1.0f) << "load " << load;
        EXPECT_TRUE(m_oScreen.Update(1.0f));
        m_oScreen.Stop();
        m_oScreen.UpdateFadeOut(0.05f);
        m_oScreen.UpdateFadeOut(1.0f);
        EXPECT_FALSE(window.IsVisible()) << "load " << load;
        EXPECT_TRUE(m_oLog.Contains("Loading screen (loading screen): hidden")) << "load " << load;
    }
    m_oScreen.Unload();
}

namespace
{
bool gLoadingFocused = true;
bool LoadingFocus()
{
    return gLoadingFocused;
}
class TkLoadingScreenFocusTest : public TkRootStateFixture
{
};
// A root of the front door, which follows the application's focus.
class TkLoadingScreenFrontDoorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pSavesRoot = std::make_unique<ScopedSavesRoot>();
        qCTkRootGs::SetFrontDoorWithoutWindow(true);
        m_pRoot = new qCTkRootGs();
        m_oGame.PushState(m_oTime, m_pRoot);
    }
    void TearDown() override
    {
        qCTkRootGs::s_pFocusQuery = nullptr;
        m_oGame.PopAllStates(m_oTime);
        qCTkRootGs::SetFrontDoorWithoutWindow(false);
        m_pSavesRoot.reset();
    }
    void Frame()
    {
        m_oTime.Advance(0.25f);
        m_oGame.Update(m_oTime);
    }
    qCTkGame m_oGame;
    qSTime m_oTime;
    qCTkRootGs* m_pRoot = nullptr;
    std::unique_ptr<ScopedSavesRoot> m_pSavesRoot;
};
} // namespace

// Shown at once, the sample screen stands over the render module's black picture, the level's
// name hidden.
TEST_F(TkLoadingScreenFocusTest, AtOnceTheSampleScreenShowsBlackWithoutTheLevelsName)
{
    Push();
    qCRecordingRenderModuleScope module;
    module->CreateDefaultResources();
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\LoadingScreen.level.ot"));
    qCTkRootSettingsGo settings;
    qCTkRootSettingsGo* const sample = Scene().GetRootSettings();
    Scene().SetRootSettings(&settings);
    qCTkLoadingScreen screen;
    screen.Setup(&Scene(), qIGameState::GetRootWindow());
    ASSERT_NE(screen.GetBackground(), nullptr);
    ASSERT_NE(screen.GetLevelName(), nullptr);
    qCTkLoadingScreen::SetShowLoadingAtOnce(true);
    screen.Show(0.0f, true);
    qCTkLoadingScreen::SetShowLoadingAtOnce(false);
    const qCTexturePtr& black = module->GetDefaults()->m_apColorTextures[qCRenderDefaults::Black];
    ASSERT_NE(black.Get(), nullptr);
    EXPECT_EQ(screen.GetBackground()->m_oTexture.Get(), black.Get());
    EXPECT_FALSE(screen.GetLevelName()->IsVisible());
    screen.Stop();
    screen.Unload();
    Scene().SetRootSettings(sample);
}

// The fade after a finish stands still while the application has lost the focus.
TEST_F(TkLoadingScreenFrontDoorTest, TheFadeOutWaitsWhileTheApplicationHasNoFocus)
{
    qCTkRootGs::s_pFocusQuery = &LoadingFocus;
    gLoadingFocused = true;
    Frame();
    ASSERT_FALSE(m_pRoot->IsFocusLost());
    qCTkLoadingScreen screen;
    screen.m_bFadeOutAfterFinish = true;
    screen.AdoptWindow(new qCUIWindow());
    screen.Show(0.0f, true);
    screen.Stop();
    qCUIWindow& window = *screen.GetWindow();
    screen.UpdateFadeOut(0.25f);
    EXPECT_FLOAT_EQ(window.GetOpacity(), 1.0f) << "the frame after the finish holds";
    gLoadingFocused = false;
    Frame();
    Frame();
    EXPECT_TRUE(m_pRoot->IsFocusLost());
    screen.UpdateFadeOut(0.25f);
    EXPECT_FLOAT_EQ(window.GetOpacity(), 1.0f);
    // Time in the background is not counted when the focus comes back.
    SleepPlatformMilliseconds(400);
    screen.UpdateFadeOut(0.016f);
    EXPECT_FLOAT_EQ(window.GetOpacity(), 1.0f);
    const auto back = std::chrono::steady_clock::now();
    gLoadingFocused = true;
    Frame();
    Frame();
    EXPECT_FALSE(m_pRoot->IsFocusLost());
    screen.UpdateFadeOut(0.05f);
    const f32 since = std::chrono::duration<f32>(std::chrono::steady_clock::now() - back).count();
    EXPECT_LT(window.GetOpacity(), 1.0f);
    // The frames since the focus came back, not the 0.4 s away.
    EXPECT_GT(window.GetOpacity(), 1.0f - since - 0.1f) << since;
    screen.Unload();
}

namespace
{
class TkLoadingScreenBusTest : public AudioFolderTest
{
protected:
    void SetUp() override
    {
        AudioFolderTest::SetUp();
        EnsureMetaStarted();
        m_oModule.SetOutputType(qStudio::OutputType::Offline);
        m_oModule.EnableStudio();
        m_oModule.Init();
        const std::string bank = Make("Master.bank", "[Bank]\n[bus:/Music_Master]\n[bus:/SFX]\n[bus:/Voices]\n");
        ASSERT_EQ(Studio().LoadBankFile(bank.c_str(), &m_hBank), qStudio::Result::Ok);
    }
    void TearDown() override
    {
        m_oModule.Exit();
        AudioFolderTest::TearDown();
    }
    qStudio::StudioSystem& Studio() { return *m_oModule.GetStudioSystem(); }
    bool Paused(const char* bus)
    {
        qStudio::BusHandle handle;
        bool paused = false;
        EXPECT_EQ(Studio().GetBus(bus, &handle), qStudio::Result::Ok) << bus;
        Studio().BusGetPaused(handle, &paused);
        return paused;
    }
    qCFModModule m_oModule;
    qStudio::BankHandle m_hBank;
};
} // namespace

TEST_F(TkLoadingScreenBusTest, VoicesAndMusicArePausedWhileItShowsAndResumedAtItsFinish)
{
    ASSERT_EQ(qCFModModule::GetInstance(), &m_oModule);
    qCTkLoadingScreen screen;
    screen.Show(0.0f, true);
    EXPECT_TRUE(Paused("bus:/Voices"));
    EXPECT_TRUE(Paused("bus:/Music_Master"));
    EXPECT_FALSE(Paused("bus:/SFX"));
    EXPECT_TRUE(screen.Update(0.2f));
    EXPECT_TRUE(Paused("bus:/Music_Master")) << "still loading";
    screen.Stop();
    EXPECT_FALSE(Paused("bus:/Voices"));
    EXPECT_FALSE(Paused("bus:/Music_Master"));
}

// Each menu music is the sound object of its own name; another name or no scene finds nothing.
TEST(TkMenuMusicTest, EachMusicIsTheSoundObjectOfItsName)
{
    EnsureMetaStarted();
    qCBasicFModEventGo sounds[5];
    const char* names[5] = {"MAINMENU", "LOADING", "PAUSE", "CREDITS", "MENU"};
    qCGameScene scene;
    for (int i = 0; i < 5; ++i)
    {
        sounds[i].SetName(qCTStringRef<>(names[i]));
        scene.AddGameObject(&sounds[i]);
    }
    EXPECT_EQ(qTkMenuMusic::FindMainMenuMusic(&scene), &sounds[0]);
    EXPECT_EQ(qTkMenuMusic::FindLoadingMusic(&scene), &sounds[1]);
    EXPECT_EQ(qTkMenuMusic::FindPauseMusic(&scene), &sounds[2]);
    EXPECT_EQ(qTkMenuMusic::FindCreditsMusic(&scene), &sounds[3]);
    scene.RemoveGameObject(&sounds[3]);
    EXPECT_EQ(qTkMenuMusic::FindCreditsMusic(&scene), nullptr);
    EXPECT_EQ(qTkMenuMusic::FindMainMenuMusic(nullptr), nullptr);
    for (int i = 0; i < 3; ++i)
        scene.RemoveGameObject(&sounds[i]);
    scene.RemoveGameObject(&sounds[4]);
}
