/*
 * Feeds a test engine settings files and checks what reaches the engine, its modules and the
 * process-wide frame and particle settings. EngineSettings.ini is opened through
 * GetEngineSettingsIni and spread by ApplyFrameSettings; EngineSettingsInternal.ini is read by
 * ReadInternalSettings; Start brings in both. A key that is missing or does not parse leaves the
 * current value, so several tests reset the shared structures first to know what that value is.
 * Time comes from qSTestClock, which the tests move forward by hand. The FPS text and the blink
 * colours are checked without an engine.
 */
#include "EngineTestSupport.h"

#include "kernel/files/IniFile.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/system/BuildInfo.h"
#include "platform/Clock.h"

#include <string>
#include <vector>

namespace
{
// Counts its reads and keeps one value from the file, so a test can see both that settings were
// handed on and what they held. Whether it is deferred is fixed at construction.
class qCSettingsModule : public qIEngineModule
{
public:
    explicit qCSettingsModule(bool deferred) : m_bDeferred(deferred) {}
    void ReadSettings() override
    {
        // Counted before the ini is looked at, so a call without settings still shows in the
        // counter.
        ++m_uReads;
        if (GetSettingsIni())
            GetSettingsIni()->GetInt("Module", "Value", &m_iValue);
    }
    const char* GetName() const override { return "Settings module"; }
    bool IsDeferred() const override { return m_bDeferred; }

    u32 m_uReads = 0;
    i32 m_iValue = 0;
    bool m_bDeferred;
};

std::vector<std::string> Texts(const qCTVector<qCTString<>>& strings)
{
    std::vector<std::string> out;
    for (const qCTString<>& s : strings)
        out.emplace_back(s.CStr());
    return out;
}
} // namespace

TEST(EngineSettings, FrameSettingsFromTheFileMissingOrBrokenKeysKeepTheirValues)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    // These settings are shared by the process; without the reset, values left by an earlier test
    // could pass for defaults.
    GetFrameSettings() = qSFrameSettings();
    qCTestEngine engine;
    root.Write("EngineSettings.ini", "[Render]\n"
                                     "LowFPS=20\n"
                                     "ShowLoadingProgress=1\n"
                                     "RunIfNoFocus=0\n"
                                     "VSync=0\n"
                                     "SimulateLowFps=1\n"
                                     "ShadowMapSize=abc\n"
                                     "FpsIfNoFocus=0\n"
                                     "[Input]\n"
                                     "WindowsPadDriverHid=0\n");
    const qCIniFile& ini = engine.GetEngineSettingsIni();
    ASSERT_TRUE(ini.IsOpen());
    qIEngine::ApplyFrameSettings(&engine, ini);
    const qSFrameSettings& frame = GetFrameSettings();
    EXPECT_EQ(engine.m_uLowFps, 20u);
    EXPECT_TRUE(engine.m_bSimulateLowFps);
    EXPECT_TRUE(frame.m_bShowLoadingProgress);
    EXPECT_FALSE(frame.m_bRunIfNoFocus);
    EXPECT_FALSE(frame.m_bVSync);
    EXPECT_EQ(frame.m_uShadowMapSize, 512u) << "a value that does not parse keeps the default";
    EXPECT_EQ(frame.m_uFpsIfNoFocus, 1u) << "0 behaves as 1";
    EXPECT_EQ(frame.m_iWindowsPadDriverHid, 0);
    EXPECT_TRUE(frame.m_bLastFrameLensFlareQuery) << "absent: unchanged";
    EXPECT_TRUE(frame.m_bEnableCookedVariants);
}

TEST(EngineSettings, ASettingsFileOfNoUseIsNamedWithWhatItHolds)
{
    struct Case
    {
        const char* m_pName;
        std::string m_sText;
        std::vector<std::string> m_vLogged; // empty: nothing about the file is logged; at most three
    };
    // The expected numbers follow from the texts. "UseRscCache=0" and its line end are 14 bytes.
    // "[Debug]" fills offsets 0 to 6, so the first zero is at 7; that text is built with its
    // length, 10, because a plain literal would end at the first zero. "[Render]", its line end
    // and "A=" take 11 bytes, so the bad byte is at offset 11. In the last row "[render]" counts
    // as a known section despite its case, and one such section is enough.
    const Case cases[] = {
        {"empty", "", {"EngineSettings.ini", "holds no section (0 bytes)"}},
        {"keys without a section", "UseRscCache=0\n", {"EngineSettings.ini", "holds no section (14 bytes)"}},
        {"none of the engine's sections", "[Foo]\na=1\n[Bar]\n",
         {"EngineSettings.ini", "none of the sections the engine reads", "2 found: [Foo], [Bar]"}},
        {"zero bytes", std::string("[Debug]\0\0\0", 10), {"EngineSettings.ini", "not text", "zero byte at offset 7"}},
        {"not UTF-8", "[Render]\nA=\xff\xfe\n", {"EngineSettings.ini", "not text", "offset 11"}},
        {"one section the engine reads", "[Foo]\n[render]\nVSync=0\n", {}},
    };
    for (const Case& c : cases)
    {
        qSEngineTestGuard guard;
        qCTestResourceRoot root;
        qCTestEngine engine;
        root.Write("EngineSettings.ini", c.m_sText);
        CLogCapture log;
        EXPECT_TRUE(engine.GetEngineSettingsIni().IsOpen()) << c.m_pName;
        if (c.m_vLogged.empty())
            EXPECT_FALSE(log.Contains({"EngineSettings.ini"})) << c.m_pName << ": " << log.Text();
        else
        {
            std::vector<std::string> parts = c.m_vLogged;
            // Shorter rows are padded with empty parts, because three are passed by index below.
            parts.resize(3);
            EXPECT_TRUE(log.Contains({parts[0], parts[1], parts[2]}, qSLogLevel::Error)) << c.m_pName << ": " << log.Text();
        }
    }
}

TEST(EngineSettings, TheLowFpsSwitchHoldsOverTheFile)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    GetFrameSettings() = qSFrameSettings();
    qCTestEngine engine;
    // Set directly, as if the switch had been read. It turns the simulation on although the file
    // turns it off, and its rate replaces the file's 8.
    engine.m_uLowFpsSwitch = 25;
    root.Write("EngineSettings.ini", "[Render]\nLowFPS=8\nSimulateLowFps=0\n");
    qIEngine::ApplyFrameSettings(&engine, engine.GetEngineSettingsIni());
    EXPECT_TRUE(engine.m_bSimulateLowFps);
    EXPECT_EQ(engine.m_uLowFps, 25u);
    // One second, 1000000 microseconds, divided by 25 frames.
    EXPECT_EQ(engine.GetFramePeriod(), 40000);
}

TEST(EngineSettings, WithoutTheFileEveryKeyKeepsItsDefault)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    GetFrameSettings() = qSFrameSettings();
    qCTestEngine engine;
    // A missing file still gives an ini object, one that is not open, so ApplyFrameSettings can be
    // called with it all the same.
    const qCIniFile& ini = engine.GetEngineSettingsIni();
    EXPECT_FALSE(ini.IsOpen());
    qIEngine::ApplyFrameSettings(&engine, ini);
    EXPECT_EQ(engine.m_uLowFps, 8u);
    EXPECT_EQ(GetFrameSettings().m_uFpsIfNoFocus, 5u);
    EXPECT_EQ(GetFrameSettings().m_iWindowsPadDriverHid, -1);
    engine.ReadInternalSettings();
    EXPECT_EQ(engine.GetInternalSettings().m_iFpsWarnLimit, 30);
    EXPECT_EQ(engine.GetInternalSettings().m_sP2pSessionHostAddress, "127.0.0.1"_qs);
    EXPECT_FALSE(engine.AreWatermarkKeysRegistered());
    EXPECT_FALSE(engine.AreWatermarksDrawn());
}

TEST(EngineSettings, ParticleDefaultsTakeOnlyExactShapeNames)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    GetParticleEmitterDefaults() = ParticleEmitterDefaults();
    qCTestEngine engine;
    root.Write("EngineSettings.ini", "[ParticleEmitterSettings]\n"
                                     "DefaultLifeTime=0.5 2\n"
                                     "DefaultEmissionBurst=4\n"
                                     "DefaultShapeType=Sphere\n"
                                     "DefaultSpeedMean=1 2 3\n"
                                     "DefaultSpeedBias=1 2\n");
    qIEngine::ApplyFrameSettings(&engine, engine.GetEngineSettingsIni());
    const ParticleEmitterDefaults& defaults = GetParticleEmitterDefaults();
    EXPECT_EQ(defaults.m_afLifeTime[0], 0.5f);
    EXPECT_EQ(defaults.m_afLifeTime[1], 2.0f);
    EXPECT_EQ(defaults.m_iEmissionBurst, 4);
    EXPECT_EQ(defaults.m_uShapeType, 6u);
    EXPECT_EQ(defaults.m_afSpeedMean[2], 3.0f);
    // The file gives two numbers for this key. The first component staying 0 shows that an
    // incomplete list is dropped whole, not applied up to where it ends.
    EXPECT_EQ(defaults.m_afSpeedBias[0], 0.0f) << "all three numbers are required";

    // Without this reset the 6 from "Sphere" would still be there and hide whether "sphere" was
    // taken.
    GetParticleEmitterDefaults() = ParticleEmitterDefaults();
    root.Write("EngineSettings.ini", "[ParticleEmitterSettings]\nDefaultShapeType=sphere\n", 1000);
    // Dropping the ini makes the next request open the rewritten file without moving the clock.
    engine.ReleaseEngineSettingsIni();
    qIEngine::ApplyFrameSettings(&engine, engine.GetEngineSettingsIni());
    EXPECT_EQ(GetParticleEmitterDefaults().m_uShapeType, 4u) << "\"Point\" stays";
}

TEST(EngineSettings, AChangedFileIsReappliedAtMostOnceASecond)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    GetFrameSettings() = qSFrameSettings();
    // Times ahead of the change time that every write sets, so the rewrite within this second
    // still reads as a change.
    const i64 base = GetWallClockMicroseconds() / 1000000 + 10000;
    root.Write("EngineSettings.ini", "[Render]\nLowFPS=10\n[Module]\nValue=1\n", base);
    qCSettingsModule module(false);
    qCSettingsModule deferred(true);
    qCTestEngine engine;
    engine.ResetFrameClock();
    engine.Start();
    EXPECT_EQ(engine.m_uLowFps, 10u);
    EXPECT_EQ(module.m_iValue, 1);
    EXPECT_EQ(deferred.m_uReads, 0u) << "a deferred module reads its settings only when reapplied";

    root.Write("EngineSettings.ini", "[Render]\nLowFPS=12\n[Module]\nValue=2\n", base + 100);
    // The clock counts microseconds, so the two steps of 500000 make up the one second after which
    // the file is looked at again.
    qSTestClock::s_iNow += 500000;
    engine.GetEngineSettingsIni();
    EXPECT_EQ(engine.m_uLowFps, 10u) << "the file is looked at once a second";

    qSTestClock::s_iNow += 500000;
    // The returned ini is not needed here: the request itself looks at the file and reapplies the
    // settings when it has changed.
    engine.GetEngineSettingsIni();
    EXPECT_EQ(engine.m_uLowFps, 12u);
    EXPECT_EQ(module.m_iValue, 2);
    EXPECT_EQ(deferred.m_uReads, 1u);

    // The frame does not ask for the file: a change waits for the next request.
    const u32 reads = module.m_uReads;
    root.Write("EngineSettings.ini", "[Render]\nLowFPS=14\n[Module]\nValue=3\n", base + 200);
    qSTestClock::s_iNow += 2000000;
    // Two seconds have gone by, so a frame that asked for the file would have noticed the change.
    engine.Frame();
    EXPECT_EQ(module.m_uReads, reads);
    EXPECT_EQ(engine.m_uLowFps, 12u);
    engine.GetEngineSettingsIni();
    EXPECT_EQ(module.m_uReads, reads + 1);
    EXPECT_EQ(module.m_iValue, 3);
    EXPECT_EQ(engine.m_uLowFps, 14u);

    // A file that disappears reapplies the settings with nothing in them.
    std::filesystem::remove(root.GetFolder() + "/EngineSettings.ini");
    qSTestClock::s_iNow += 1000000;
    EXPECT_FALSE(engine.GetEngineSettingsIni().IsOpen());
    EXPECT_EQ(module.m_uReads, reads + 2);
    // Reapplying an absent file leaves the last value, 14, and does not go back to the default 8.
    EXPECT_EQ(engine.m_uLowFps, 14u);

    // The modules were declared before the engine and so outlive it; after the teardown none of
    // them may still be listed as a listener.
    engine.Stop(true);
    engine.Teardown();
    EXPECT_TRUE(engine.GetSettingsListeners().IsEmpty());
}

TEST(EngineSettings, CookedVariantsFromTheFileAndTheSwitches)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    root.Write("EngineSettings.ini", "[Debug]\nEnableCookedVariants=0\n");
    // The blocks below use argument lists of their own, which are gone when the blocks end. The
    // list noted here is published again afterwards.
    qSApplicationArgs* previous = qSApplicationArgs::GetInstance();
    {
        qSApplicationArgs args;
        const char* argv[] = {"game"};
        args.Set(1, argv);
        qCTestEngine engine;
        engine.Start();
        EXPECT_FALSE(GetFrameSettings().m_bEnableCookedVariants);
        engine.Teardown();
    }
    {
        qSApplicationArgs args;
        // The file still turns the variants off, so finding them on shows that the switch wins.
        const char* argv[] = {"game", "-enablecookedvariants"};
        args.Set(2, argv);
        qCTestEngine engine;
        engine.Start();
        EXPECT_TRUE(GetFrameSettings().m_bEnableCookedVariants);
        engine.Teardown();
    }
    if (previous)
        previous->SetInstance();
}

TEST(EngineSettings, InternalSettingsSwitchTheOverlayTexts)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    // enableAll=1 does not make each text visible by itself: graphics info and build have no key
    // of their own here and stay hidden below.
    root.Write("EngineSettingsInternal.ini", "[Watermark]\n"
                                             "enableAll=1\n"
                                             "showFps=1\n"
                                             "fpsWarnLimit=40\n"
                                             "showSectorizationInfos=1\n"
                                             "[Cheats]\n"
                                             "cheatsAllowed=1\n"
                                             "[Network]\n"
                                             "p2pSessionHostAddress=10.0.0.2\n"
                                             "p2pSessionPeerPort=61000\n"
                                             "[Webhooks]\n"
                                             "assertUrls=,https://a.example/x,,https://b.example/y,\n"
                                             "buildInfoUrls=https://c.example\n");
    qCTestEngine engine;
    engine.ReadInternalSettings();
    const EngineInternalSettings& s = engine.GetInternalSettings();
    EXPECT_EQ(s.m_iFpsWarnLimit, 40);
    EXPECT_EQ(s.m_iFpsErrorLimit, 15);
    EXPECT_EQ(s.m_sP2pSessionHostAddress, "10.0.0.2"_qs);
    EXPECT_EQ(s.m_iP2pSessionHostPort, 60000);
    EXPECT_EQ(s.m_iP2pSessionPeerPort, 61000);
    // The list in the file has a leading, a doubled and a trailing comma. The empty entries are
    // dropped and two addresses remain, in their order.
    EXPECT_EQ(Texts(s.m_vAssertUrls), (std::vector<std::string>{"https://a.example/x", "https://b.example/y"}));
    EXPECT_EQ(Texts(s.m_vBuildInfoUrls), (std::vector<std::string>{"https://c.example"}));

    EXPECT_TRUE(engine.GetOverlayText(qSEngineOverlayText::Fps).m_bVisible);
    EXPECT_FALSE(engine.GetOverlayText(qSEngineOverlayText::GraphicsInfo).m_bVisible);
    EXPECT_TRUE(engine.GetOverlayText(qSEngineOverlayText::SectorisationInfo).m_bVisible);
    EXPECT_TRUE(engine.GetOverlayText(qSEngineOverlayText::Cheats).m_bVisible);
    EXPECT_TRUE(qIRenderWindowMgr::IsDeveloperFlagSet()) << "the cheat setting turns the developer flag on";
    // The flag is static and would outlast the engine, so it is switched off again for later
    // tests.
    qIRenderWindowMgr::SetDeveloperFlag(false);
    EXPECT_FALSE(engine.GetOverlayText(qSEngineOverlayText::Build).m_bVisible);
    EXPECT_TRUE(engine.AreWatermarkKeysRegistered());
    EXPECT_TRUE(engine.AreWatermarksDrawn());
    engine.ToggleWatermarks();
    EXPECT_FALSE(engine.AreWatermarksDrawn());
    engine.ToggleWatermarks();
    EXPECT_TRUE(engine.AreWatermarksDrawn());
}

TEST(EngineSettings, BuildLabelReplacesTheBuildName)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    root.Write("EngineSettingsInternal.ini", "[Build]\nbuildLabel=Nightly\n");
    qCTestEngine engine;
    engine.ReadInternalSettings();
    qCTString<> build;
    AppendBuildVersion(build);
    // rfind with position 0 can match at the very start alone, so this asks whether the text
    // begins with the label; more may follow it.
    EXPECT_EQ(std::string(build.CStr()).rfind("Nightly", 0), 0u) << build.CStr();
    SetBuildBranch(""_qs);
}

TEST(EngineSettings, FpsTextColoursAtTheDefaultLimits)
{
    struct Case
    {
        f32 fps;
        const char* text;
        qCColor colour;
    };
    const qCColor red(1, 0, 0, 1);
    const qCColor orange(1, 0.6f, 0, 1);
    const qCColor white(1, 1, 1, 1);
    // Rates are cut to whole numbers before they are compared, and a rate equal to a limit takes
    // that limit's colour: 15.9 becomes 15 and is red, 30.5 becomes 30 and is orange.
    const Case cases[] = {{0.0f, "0 FPS\n", red},      {15.9f, "15 FPS\n", red},   {16.0f, "16 FPS\n", orange},
                          {30.5f, "30 FPS\n", orange}, {31.0f, "31 FPS\n", white}, {144.0f, "144 FPS\n", white}};
    for (const Case& c : cases)
    {
        qCTString<> text;
        qCColor colour;
        FormatFpsText(c.fps, 30, 15, text, colour);
        EXPECT_STREQ(text.CStr(), c.text);
        EXPECT_EQ(colour, c.colour) << c.fps;
    }
    // The limits compare unsigned: a negative limit is above every rate.
    qCTString<> text;
    qCColor colour;
    // As an unsigned 32-bit number -1 is 4294967295, so 500 counts as below the error limit.
    FormatFpsText(500.0f, 30, -1, text, colour);
    EXPECT_EQ(colour, red);
}

TEST(EngineSettings, BlinkColoursFollowTheFramesElapsedTime)
{
    // The phase is shared by the process, so it is set back both before and after the checks.
    ResetBlinkColors();
    EXPECT_EQ(GetBlinkErrorColor(), qCColor(0.8f, 0.0f, 0.0f, 1.0f));
    // Half a phase in one second: the colours peak.
    UpdateBlinkColors(1.0f);
    // The error red climbs from 0.8 to 1 in the first half phase and is back at 0.8 after the
    // second. The tolerances allow for float rounding.
    EXPECT_NEAR(GetBlinkErrorColor().m_fR, 1.0f, 1e-6f);
    EXPECT_NEAR(GetBlinkWarningColor().m_fG, 1.0f, 1e-6f);
    // Another half phase wraps round to the start.
    UpdateBlinkColors(1.0f);
    EXPECT_NEAR(GetBlinkErrorColor().m_fR, 0.8f, 1e-5f);
    EXPECT_NEAR(GetBlinkWarningColor().m_fR, 0.84f, 1e-5f);
    ResetBlinkColors();
}

namespace
{
// Collects the calls in one text, so a single comparison covers how many there were and in which
// order.
std::string gWatermarkCalls;
void RecordShowAllWatermarks(bool shown)
{
    gWatermarkCalls += shown ? "shown;" : "hidden;";
}
} // namespace

TEST(EngineSettings, TeardownReturnsTheInternalSettingsToTheirDefaults)
{
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    root.Write("EngineSettingsInternal.ini", "[Watermark]\nenableAll=1\nshowFps=1\n[Cheats]\ncheatsAllowed=1\n");
    const qSEngineServiceCalls savedCalls = GetEngineServiceCalls();
    // A copy with one entry replaced, so the other services stay as they were. It is declared
    // before the engine and outlives it.
    qSEngineServiceCalls calls = savedCalls;
    calls.m_pShowAllWatermarks = &RecordShowAllWatermarks;
    SetEngineServiceCalls(&calls);
    gWatermarkCalls.clear();
    qCTestEngine engine;
    engine.ResetFrameClock();
    engine.Start();
    // Every watermark is shown at start and hidden at teardown.
    EXPECT_EQ(gWatermarkCalls, "shown;");
    EXPECT_TRUE(engine.GetInternalSettings().m_bShowFps);
    EXPECT_TRUE(engine.IsScreenshotKeyRegistered());
    qSTestClock::s_iNow += 10000;
    engine.Frame();
    EXPECT_EQ(engine.GetOverlayText(qSEngineOverlayText::Cheats).m_sText, "Cheats ON"_qs);
    EXPECT_EQ(engine.GetOverlayText(qSEngineOverlayText::Fps).m_sText, "0 FPS\n"_qs);
    EXPECT_EQ(engine.GetOverlayText(qSEngineOverlayText::Build).m_afSecond[1], -8.0f);

    engine.Stop(true);
    engine.Teardown();
    EXPECT_FALSE(engine.GetInternalSettings().m_bShowFps);
    EXPECT_FALSE(engine.AreWatermarkKeysRegistered());
    EXPECT_FALSE(engine.IsScreenshotKeyRegistered());
    EXPECT_FALSE(engine.GetOverlayText(qSEngineOverlayText::Cheats).m_bVisible);
    EXPECT_EQ(gWatermarkCalls, "shown;hidden;");
    // Put back after the teardown, since the "hidden" call made there has to reach the recording
    // function.
    SetEngineServiceCalls(&savedCalls);
}
