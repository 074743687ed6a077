// The settings profile: its defaults and group resets, the player key pages, and the profile saved
// through the saves manager (with its backup copy) and read back, a broken file falling back to the
// backup and then to the defaults with a warning naming the file.
#include "app/EngineTestSupport.h"
#include "app/SettingsTestSupport.h"
#include "audio_video/fmod/FModModule.h"
#include "game/core/TkGame.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkSettingsProfile.h"

#include "game_framework/SavesTestSupport.h"
#include "input/PadManager.h"
#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/text/Language.h"
#include "meta/MetaTestSupport.h"
#include "ui/audio/AudioDriversTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
void Scramble(qCTkSettingsProfile& p)
{
    p.m_uTextLanguage = 1;
    p.m_uVoiceLanguage = 2;
    p.m_bQuestHints = p.m_bAutoAim = p.m_bAutoLock = p.m_bAutoAlignHorizontal = false;
    p.m_fVibrationStrength = 0.25f;
    p.m_fCameraSensitivity = 0.75f;
    p.m_bInvertCameraX = p.m_bInvertCameraY = true;
    p.m_fMusicVolume = p.m_fSfxVolume = p.m_fVoiceVolume = p.m_fAudioLevel = 0.1f;
    p.m_bAudioSwitch = false;
    p.m_iAudioDriver = 3;
    p.m_bWindowed = true;
    p.m_sDisplayName = "Screen 2";
    p.m_uResolutionWidth = 1280;
    p.m_uResolutionHeight = 720;
    p.m_bVSync = p.m_bBloom = p.m_bSsao = p.m_bIndirectLighting = p.m_bDepthOfField = false;
    p.m_uGraphicQuality = 3;
    p.m_fGamma = 0.9f;
    for (u32 i = 0; i < qSTkInputActions::kCount; ++i)
        p.m_auPrimaryBindings[i] = p.m_auSecondaryBindings[i] = qSInputKeyCode::A + 9;
    p.m_bVibration = false;
}

class TkSettingsProfileTest : public SavesFolderFixture
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    qCTString<qChar> Path() const
    {
        qCTString<qChar> path = GetSavesManager().GetFolder();
        path.Append("Settings.ob"_qs);
        return path;
    }
};
} // namespace

TEST_F(TkSettingsProfileTest, EachResetRestoresItsGroupOnly)
{
    qCTkSettingsProfile defaults;
    EXPECT_EQ(defaults.m_uTextLanguage, 33u);
    EXPECT_EQ(defaults.m_uGraphicQuality, 2u);
    EXPECT_FLOAT_EQ(defaults.m_fMusicVolume, 0.8f);
    EXPECT_FLOAT_EQ(defaults.m_fGamma, 0.5f);
    EXPECT_EQ(defaults.m_iAudioDriver, -1);
    EXPECT_EQ(defaults.m_auPrimaryBindings[1], u32(qSInputKeyCode::Space));
    EXPECT_EQ(defaults.m_auPrimaryBindings[15], u32(qSInputKeyCode::A + 19));
    EXPECT_EQ(defaults.m_auSecondaryBindings[15], u32(qSInputKeyCode::Ctrl));

    qCTkSettingsProfile p;
    Scramble(p);
    p.ResetGameplay();
    EXPECT_TRUE(p.m_bQuestHints && p.m_bAutoAim && p.m_bAutoLock && !p.m_bInvertCameraX);
    EXPECT_FLOAT_EQ(p.m_fCameraSensitivity, 0.5f);
    EXPECT_FLOAT_EQ(p.m_fMusicVolume, 0.1f) << "the audio group stays";
    p.ResetAudio();
    EXPECT_FLOAT_EQ(p.m_fMusicVolume, 0.8f);
    EXPECT_FLOAT_EQ(p.m_fAudioLevel, 0.8f);
    EXPECT_EQ(p.m_iAudioDriver, -1);
    EXPECT_TRUE(p.m_bWindowed) << "the display group stays";
    p.ResetDisplay();
    EXPECT_FALSE(p.m_bWindowed);
    EXPECT_TRUE(p.m_sDisplayName.IsEmpty());
    EXPECT_EQ(p.m_uResolutionWidth, 0u);
    EXPECT_EQ(p.m_uResolutionHeight, 0u);
    EXPECT_TRUE(p.m_bVSync && p.m_bBloom && p.m_bSsao && p.m_bIndirectLighting && p.m_bDepthOfField);
    EXPECT_EQ(p.m_uGraphicQuality, 2u);
    EXPECT_EQ(p.m_uTextLanguage, 1u) << "languages are not part of a group";

    // The key pages: player 2's leaves the shared join key and player 1's keys.
    std::vector<u32> heard;
    struct SListener
    {
        std::vector<u32>* m_pHeard;
        void On(u32 action) { m_pHeard->push_back(action); }
    } listener{&heard};
    p.m_vListeners.ConnectMember<&SListener::On>(&listener);
    p.ResetSecondBindingPage();
    for (u32 i = 0; i < qSTkInputActions::kCount; ++i)
    {
        const bool reset = i >= 13 && i <= 21;
        const u32 scrambled = u32(qSInputKeyCode::A + 9);
        EXPECT_EQ(p.m_auPrimaryBindings[i], reset ? defaults.m_auPrimaryBindings[i] : scrambled) << i;
        EXPECT_EQ(p.m_auSecondaryBindings[i], reset ? defaults.m_auSecondaryBindings[i] : scrambled) << i;
    }
    p.ResetFirstBindingPage();
    EXPECT_EQ(p.m_auPrimaryBindings[0], defaults.m_auPrimaryBindings[0]);
    EXPECT_EQ(p.m_auPrimaryBindings[11], defaults.m_auPrimaryBindings[11]);
    EXPECT_EQ(p.m_auPrimaryBindings[12], u32(qSInputKeyCode::A + 9));
    p.SetPrimaryBinding(3, qSInputKeyCode::A);
    p.SetPrimaryBinding(3, qSInputKeyCode::Count);
    EXPECT_EQ(p.m_auPrimaryBindings[3], u32(qSInputKeyCode::A)) << "a code past the table is refused";
    EXPECT_EQ(heard, (std::vector<u32>{49, 49, 3}));
    p.m_vListeners.RemoveMember<&SListener::On>(&listener);
}

// A copy takes every value, the binding listeners and both owners.
TEST_F(TkSettingsProfileTest, ACopyKeepsTheValuesTheListenersAndTheOwners)
{
    struct SHeard
    {
        std::vector<u32> m_vActions;
        void On(u32 action) { m_vActions.push_back(action); }
    } heard;
    qCTkGame game;
    qCTkSettingsProfile original;
    Scramble(original);
    original.m_pGame = &game;
    original.m_vListeners.ConnectMember<&SHeard::On>(&heard);
    qCTkSettingsProfile copy(original);
    EXPECT_EQ(copy.m_pGame, &game);
    EXPECT_EQ(copy.m_uVoiceLanguage, 2u);
    EXPECT_EQ(copy.m_sDisplayName, "Screen 2");
    EXPECT_EQ(copy.m_auSecondaryBindings[48], u32(qSInputKeyCode::A + 9));
    copy.SetPrimaryBinding(5, qSInputKeyCode::A);
    EXPECT_EQ(heard.m_vActions, std::vector<u32>{5u});
    copy.m_vListeners.RemoveMember<&SHeard::On>(&heard);
    original.m_vListeners.RemoveMember<&SHeard::On>(&heard);
}

// The resolution's width and height, then the graphic quality after the vertical sync, are u32s.
TEST_F(TkSettingsProfileTest, TheResolutionAndTheGraphicQualityAreStoredAsU32s)
{
    qCTkSettingsProfile p;
    Scramble(p);
    const std::string text = SaveToText(p);
    EXPECT_NE(text.find("s|(null)=Screen 2\nu|(null)=1280\nu|(null)=720\nb|(null)=0\nu|(null)=3\nf|(null)=0.100000001\n"),
              std::string::npos)
        << text;
    qCTkSettingsProfile read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_uResolutionWidth, 1280u);
    EXPECT_EQ(read.m_uResolutionHeight, 720u);
    EXPECT_EQ(read.m_uGraphicQuality, 3u);
}

// Volumes, sensitivity, vibration strength and gamma outside 0..1, and a driver outside the
// drivers, load with every other field; the camera takes the sensitivity clamped where it uses it.
// Only a value that is not a number fails the file.
TEST_F(TkSettingsProfileTest, ValuesOutsideTheirRangesLoadWithTheRest)
{
    qCTkSettingsProfile written;
    Scramble(written);
    written.m_fMusicVolume = 1.2f;
    written.m_fCameraSensitivity = 1.5f;
    written.m_fVibrationStrength = 2.0f;
    written.m_fGamma = -0.25f;
    qCTkSettingsProfile read;
    ASSERT_TRUE(LoadFromText(SaveToText(written), read));
    EXPECT_FLOAT_EQ(read.m_fMusicVolume, 1.2f);
    EXPECT_FLOAT_EQ(read.m_fCameraSensitivity, 1.5f);
    EXPECT_FLOAT_EQ(read.m_fVibrationStrength, 2.0f);
    EXPECT_FLOAT_EQ(read.m_fGamma, -0.25f);
    EXPECT_EQ(read.m_uVoiceLanguage, 2u) << "the other fields load too";
    EXPECT_EQ(read.m_auSecondaryBindings[48], u32(qSInputKeyCode::A + 9));
    qCTkGame game;
    read.Apply(game);
    EXPECT_FLOAT_EQ(game.m_fMouseSensitivity, 1.5f);

    // A driver index outside the drivers loads too; applying it selects nothing.
    written.m_iAudioDriver = -5;
    ASSERT_TRUE(LoadFromText(SaveToText(written), read));
    EXPECT_EQ(read.m_iAudioDriver, -5);

    written.m_fSfxVolume = std::nanf("");
    qCTkSettingsProfile refused;
    EXPECT_FALSE(LoadFromText(SaveToText(written), refused));
}

// Driver -1 is the first of the drivers; an index equal to their count, or another negative one,
// selects nothing.
TEST_F(TkSettingsProfileTest, TheAudioDriverIsSelectedOnlyWithinTheDrivers)
{
    qCFModModule module;
    module.SetOutputObject(std::make_unique<CThreeDriversOutput>());
    module.Init();
    qCTkSettingsProfile profile;
    for (const auto& [stored, selected] : {std::pair{2, 2}, {3, 2}, {-5, 2}, {-1, 0}, {1, 1}, {-2, 1}})
    {
        profile.m_iAudioDriver = stored;
        profile.ApplyAudioDriver();
        EXPECT_EQ(module.GetCurrentDriver(), selected) << stored;
    }
}

TEST_F(TkSettingsProfileTest, SavedWithItsBackupAndReadBackOrRefused)
{
    qCTkSavesSceneContext saves;
    saves.Attach(nullptr);
    Scramble(saves.GetSettingsProfile());
    CLogCapture log;
    saves.QueueSettingsSave();
    GetSavesManager().Update({0.02f, 1.0f});
    EXPECT_TRUE(log.Contains("Settings: profile written to " + File("Settings.ob"))) << log.Text();
    ASSERT_TRUE(std::filesystem::exists(File("Settings.ob")));
    ASSERT_TRUE(std::filesystem::exists(File("Settings.BACKUP.ob")));
    EXPECT_EQ(saves.GetSettingsSaveCount(), 1u);

    qCTkSettingsProfile read;
    ASSERT_TRUE(read.LoadFromFile(Path()));
    EXPECT_EQ(read.m_uVoiceLanguage, 2u);
    EXPECT_STREQ(read.m_sDisplayName.CStr(), "Screen 2");
    EXPECT_EQ(read.m_uResolutionWidth, 1280u);
    EXPECT_EQ(read.m_uResolutionHeight, 720u);
    EXPECT_EQ(read.m_iAudioDriver, 3);
    EXPECT_EQ(read.m_uGraphicQuality, 3u);
    EXPECT_FLOAT_EQ(read.m_fGamma, 0.9f);
    EXPECT_FALSE(read.m_bIndirectLighting);
    EXPECT_EQ(read.m_auSecondaryBindings[48], u32(qSInputKeyCode::A + 9));
    EXPECT_FALSE(read.m_bVibration);

    // A broken file: the backup copy; both broken: the defaults stay, each file named.
    { std::ofstream(File("Settings.ob"), std::ios::binary) << "broken"; }
    qCTkSettingsProfile fromBackup;
    EXPECT_TRUE(fromBackup.LoadFromFile(Path()));
    EXPECT_EQ(fromBackup.m_uGraphicQuality, 3u);
    { std::ofstream(File("Settings.BACKUP.ob"), std::ios::binary) << "broken too"; }
    qCTkSettingsProfile none;
    EXPECT_FALSE(none.LoadFromFile(Path()));
    EXPECT_EQ(none.m_uGraphicQuality, 2u);
    EXPECT_TRUE(log.Contains("Settings.ob: the settings profile cannot be read; the defaults stay"));
    EXPECT_TRUE(log.Contains("Settings.BACKUP.ob: the settings profile cannot be read; the defaults stay"));
}

namespace
{
qSMonitorInfo SettingsMonitor(const char* name, i32 x, i32 y, u32 width, u32 height)
{
    qSMonitorInfo monitor;
    monitor.m_sDeviceName = qCTStringRef<>(name);
    monitor.m_iDesktopX = x;
    monitor.m_iDesktopY = y;
    monitor.m_uWidth = width;
    monitor.m_uHeight = height;
    return monitor;
}
} // namespace

// The monitor by name, else the last at the desktop origin, else the first; the resolution by exact
// mode, else the last taller mode, else the current one; windowed sizes scaled into the work area.
TEST(TkSettingsDisplay, ChoosesTheMonitorTheModeAndTheWindowedScale)
{
    qCTVector<qSMonitorInfo> monitors;
    EXPECT_EQ(qCTkSettingsProfile::ChooseMonitor(monitors, qCTStringRef<>("DP-1")), -1);
    monitors.Append(SettingsMonitor("DP-1", 1920, 0, 1920, 1080));
    EXPECT_EQ(qCTkSettingsProfile::ChooseMonitor(monitors, qCTStringRef<>("HDMI-1")), 0) << "none at the origin: the first";
    monitors.Append(SettingsMonitor("HDMI-1", 0, 0, 2560, 1440));
    monitors.Append(SettingsMonitor("HDMI-2", 0, 0, 1280, 1024));
    EXPECT_EQ(qCTkSettingsProfile::ChooseMonitor(monitors, qCTStringRef<>("DP-1")), 0);
    EXPECT_EQ(qCTkSettingsProfile::ChooseMonitor(monitors, qCTStringRef<>("")), 2) << "the last at the origin";

    qCTVector<qSDisplayMode> modes;
    for (const qCUInt2& size : {qCUInt2(2560, 1440), qCUInt2(1920, 1200), qCUInt2(1920, 1080), qCUInt2(1280, 720)})
        modes.Append(qSDisplayMode{size.m_uX, size.m_uY, 60, 32});
    struct Case
    {
        u32 width, height;
        bool windowed;
        qCUInt2 workArea;
        u32 expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {0, 0, false, {0, 0}, 1280, 1024},          // the current mode
        {1920, 1080, false, {0, 0}, 1920, 1080},    // exact
        {1600, 900, false, {0, 0}, 1920, 1080},     // the last mode taller than 900
        {3000, 2000, false, {0, 0}, 1280, 1024},    // none taller: the current mode
        {1920, 1080, true, {1920, 1040}, 1776, 999}, // the height does not fit: both sides shrink
        {1920, 1080, true, {1800, 1400}, 1782, 1002}, // the width does not fit
        {1280, 720, true, {1920, 1040}, 1280, 720},  // fits
    };
    const qCUInt2 frame(2, 25); // a 23-pixel caption and 1-pixel borders
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.windowed ? " windowed" : ""));
        qCTkSettingsProfile profile;
        profile.m_uResolutionWidth = c.width;
        profile.m_uResolutionHeight = c.height;
        profile.m_bWindowed = c.windowed;
        const qSTkDisplayChoice choice = profile.ChooseDisplay(monitors, modes, frame, c.workArea);
        EXPECT_EQ(std::string(choice.m_sDeviceName.CStr()), "HDMI-2");
        EXPECT_EQ(choice.m_uWidth, c.expectedWidth);
        EXPECT_EQ(choice.m_uHeight, c.expectedHeight);
        EXPECT_EQ(choice.m_bFullScreen, !c.windowed);
    }
    // No monitor: the size asked, no name.
    qCTkSettingsProfile profile;
    profile.m_uResolutionWidth = 800;
    profile.m_uResolutionHeight = 600;
    const qSTkDisplayChoice none = profile.ChooseDisplay(qCTVector<qSMonitorInfo>(), qCTVector<qSDisplayMode>(), frame, qCUInt2(0, 0));
    EXPECT_TRUE(none.m_sDeviceName.IsEmpty());
    EXPECT_EQ(none.m_uWidth, 800u);
}

namespace
{
void ListOneTestDisplay(qCTVector<qSMonitorInfo>& out)
{
    qSMonitorInfo* monitor = out.AppendDefault();
    monitor->m_sDeviceName = "Test display"_qs;
    monitor->m_bPrimary = true;
    monitor->m_uWidth = 1920;
    monitor->m_uHeight = 1080;
}
} // namespace

// At start-up a saved profile decides the window the engine opens (windowed at its size on the
// player's monitor, or full screen) and whether the pads' motors may run; without a file the engine
// settings and the pad code's switch stand.
TEST_F(TkSettingsProfileTest, TheStartUpAppliesTheSavedDisplayBeforeTheWindowOpens)
{
    qSEngineTestGuard guard;
    const qFnEnumerateMonitors oldSource = SetMonitorSource(&ListOneTestDisplay);
    struct Case
    {
        bool saved, windowed;
        u32 width, height;
        bool fullScreen;
        u32 expectedWidth, expectedHeight;
        bool vibration;
    };
    const Case cases[] = {
        {false, false, 0, 0, false, qIEngine::kDefaultWidth, qIEngine::kDefaultHeight, true},
        // The display lists no mode without the video system: the current one, scaled into the
        // work area (the monitor's mode here) less 16 pixels each way.
        {true, true, 1280, 720, false, 1892, 1064, false},
        {true, false, 0, 0, true, 1920, 1080, true},
        {true, false, 1280, 720, true, 1920, 1080, false},
    };
    qCInputPadManager& pads = qCInputPadManager::Get();
    // The slots as the start-up hook leaves them, and again after the test.
    const bool hadSlots = GetLanguageSlotCount() > 0;
    DestroyLanguageSlots();
    LanguageSlotsHook(true);
    const std::string file = ToPosixPath(qCTkSettingsProfile::GetFilePath("Tiklins"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.saved ? "" : ", no file") +
                     (c.windowed ? " windowed" : ""));
        std::error_code ec;
        std::filesystem::remove(file, ec);
        if (c.saved)
        {
            qCTkSavesSceneContext saves;
            saves.Attach(nullptr);
            saves.GetSettingsProfile().m_bWindowed = c.windowed;
            saves.GetSettingsProfile().m_uResolutionWidth = c.width;
            saves.GetSettingsProfile().m_uResolutionHeight = c.height;
            saves.GetSettingsProfile().m_bVibration = c.vibration;
            saves.QueueSettingsSave();
            GetSavesManager().Update({0.02f, 1.0f});
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            if (File("Settings.ob") != file)
                std::filesystem::copy_file(File("Settings.ob"), file, std::filesystem::copy_options::overwrite_existing);
        }
        qCTestEngine engine;
        engine.SetInstance();
        // Off before a run without a file: the switch is left as it is.
        pads.EnableVibration(c.saved);
        qCTkGame game;
        game.ReadRenderSettings();
        EXPECT_EQ(pads.IsVibrationEnabled(), c.saved ? c.vibration : false);
        EXPECT_EQ(engine.m_bFullScreen, c.fullScreen);
        EXPECT_EQ(engine.m_uDisplayWidth, c.expectedWidth);
        EXPECT_EQ(engine.m_uDisplayHeight, c.expectedHeight);
        EXPECT_EQ(std::string(engine.m_sDisplayDeviceName.CStr()), c.saved ? "Test display" : "");
    }
    SetMonitorSource(oldSource);
    pads.EnableVibration(true);
    DestroyLanguageSlots();
    if (hadSlots)
        LanguageSlotsHook(true);
}

// The voices go to a spoken language: the chosen one, its nearest spoken relative, else the
// system's the same way, else English.
TEST(TkSettingsVoices, TheVoiceLanguageFallsBackToASpokenOne)
{
    const u32 none = qCTkSettingsProfile::kNoLanguage;
    const u32 frCa = LanguageFromCode("FR-CA"_qs);
    const u32 enUs = LanguageFromCode("EN-US"_qs);
    const u32 ja = LanguageFromCode("JA"_qs);
    ASSERT_LT(frCa, none);
    ASSERT_LT(ja, none);
    const struct
    {
        u32 m_uVoice;
        u32 m_uSystem;
        u32 m_uSpoken;
    } cases[] = {{1, 0, 1},     {0, 1, 0},    {2, 1, 2},    {3, 1, 3},       {10, 1, 10}, {frCa, 0, 1},
                 {enUs, 1, 0},  {none, 2, 2}, {none, frCa, 1}, {none, ja, 0}, {ja, 3, 3},  {none, none, 0},
                 {99, 10, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(qCTkSettingsProfile::ResolveVoiceLanguage(c.m_uVoice, c.m_uSystem), c.m_uSpoken)
            << c.m_uVoice << " with the system in " << c.m_uSystem;
}
