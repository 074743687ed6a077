// The audio module over the own layer: its start paths, the listener's up vector, the compressor
// keys, plain sounds end to end through an offline render, and the channel caps.
#include "audio_video/fmod/FModModule.h"

#include "audio_video/AudioTestSupport.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <cmath>
#include <string>
#include <vector>

namespace FModModuleTest
{
// Runs the module on the offline output, where nothing sounds unless a test asks for it. The
// fixture picks that output before any Init, and each test calls Init itself, so it can first set
// the Studio flag, the settings or another output. Run then plays the part of both game loop and
// device: it steps the module, pulls the mix and returns the samples, which tests measure for
// pitch, peak or silence. TearDown exits the module before the folder fixture is torn down.
class FModModuleFixture : public AudioFolderTest
{
protected:
    void SetUp() override
    {
        AudioFolderTest::SetUp();
        m_oModule.SetOutputType(qStudio::OutputType::Offline);
    }
    void TearDown() override
    {
        m_oModule.Exit();
        AudioFolderTest::TearDown();
    }
    void OpenSettings(const char* text)
    {
        // An ASSERT in a helper leaves only the helper: on a failed open the test goes on, with
        // the settings not handed to the module.
        ASSERT_TRUE(m_oSettings.Open(qCTStringRef<qChar>(Make("EngineSettings.ini", text).c_str())));
        m_oModule.SetSettingsIni(&m_oSettings);
    }
    // Frames of 10 ms: the step, then the device's share of mixing.
    std::vector<float> Run(u32 milliseconds)
    {
        std::vector<float> all;
        // Whole steps only, so a length that is no multiple of 10 is rounded up: 15 gives two
        // steps, or 20 ms.
        for (u32 t = 0; t < milliseconds; t += 10)
        {
            qSTime time;
            time.Advance(0.01f);
            m_oModule.Execute(time);
            // 10 ms at 48000 Hz is 480 frames, each a left and a right float. Run(300) thus
            // returns 14400 frames, and frame i is at 2 * i.
            std::vector<float> out(480 * 2);
            // Mixing comes after the step, so what ends in this block is seen by the module in the
            // next Execute at the earliest. Tests therefore run longer than the sound they wait
            // for.
            m_oModule.GetCoreSystem()->Render(out.data(), 480);
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    }

    // Members are destroyed in reverse order, so the scheduler is there for the module's whole
    // life.
    qCMainScheduler m_oScheduler;
    qCFModModule m_oModule;
    // Goes before the module that was given its address, which is one more reason for the Exit in
    // TearDown.
    qCIniFile m_oSettings;
};

TEST_F(FModModuleFixture, StudioPathCoreAloneNoDriverAndDisabledSound)
{
    m_oModule.EnableStudio();
    m_oModule.Init();
    EXPECT_TRUE(m_oModule.IsActive());
    EXPECT_TRUE(m_oModule.HasStudio());
    // The camera code's listener calls reach the module.
    PlaceAudioListener(qCVec3(4, 5, 6), qCVec3(0, 0, 1), qCVec3(0, 1, 0), qCVec3());
    // The three coordinates differ, so a swapped axis would show.
    EXPECT_EQ(m_oModule.GetListenerPosition().GetY(), 5.0f);
    EXPECT_TRUE(m_oModule.qIScheduleStep::IsLinked());
    EXPECT_FALSE(m_oModule.GetSampleGroup().IsNull());
    EXPECT_EQ(m_oModule.GetDriverCount(), 1u);
    // The name must match in full: the leading part alone gives -1.
    EXPECT_EQ(m_oModule.FindDriverByName("Offline render"_qs), 0);
    EXPECT_EQ(m_oModule.FindDriverByName("Offline"_qs), -1);
    m_oModule.Exit();
    EXPECT_FALSE(m_oModule.qIScheduleStep::IsLinked());
    EXPECT_FALSE(m_oModule.IsActive());
    PlaceAudioListener(qCVec3(7, 8, 9), qCVec3(0, 0, 1), qCVec3(0, 1, 0), qCVec3());
    // Still 5 and not 8: after Exit the global listener call no longer reaches the module, which
    // keeps the last position it got.
    EXPECT_EQ(m_oModule.GetListenerPosition().GetY(), 5.0f);

    // Without the Studio flag the core runs alone; a device text matching nothing keeps driver 0.
    {
        // m_oModule has been exited by now, so the two modules are not active at once.
        qCFModModule coreAlone;
        coreAlone.SetOutputType(qStudio::OutputType::Offline);
        // This also hands the settings to m_oModule, which is why they are taken away from it
        // again after the block.
        OpenSettings("[Audio]\nDevice=Speakers\n");
        coreAlone.SetSettingsIni(&m_oSettings);
        coreAlone.Init();
        EXPECT_TRUE(coreAlone.IsActive());
        EXPECT_FALSE(coreAlone.HasStudio());
        EXPECT_EQ(coreAlone.GetCurrentDriver(), 0);
        EXPECT_EQ(std::string(coreAlone.GetConfiguredDevice().GetData()), "Speakers");
        coreAlone.Exit();
    }
    m_oModule.SetSettingsIni(nullptr);

    // No output device: inactive, no step, and loads answer done.
    m_oModule.SetOutputType(qStudio::OutputType::NoSound);
    m_oModule.Init();
    EXPECT_TRUE(m_oModule.HasNoDriver());
    EXPECT_FALSE(m_oModule.IsActive());
    EXPECT_FALSE(m_oModule.qIScheduleStep::IsLinked());
    qCSound sound;
    qCMusic music;
    // No such file was made: without a device the answer is true before the path matters, so
    // callers waiting for a load do not hang or fail.
    EXPECT_TRUE(m_oModule.LoadSound(sound, "Sounds\\Click.ogg"_qs));
    EXPECT_TRUE(m_oModule.LoadMusic(music));
    qSSoundInstance instance;
    EXPECT_FALSE(m_oModule.StopSoundInstance(instance));
    m_oModule.Exit();

    // EnableSound=1 disables sound: nothing is created.
    m_oModule.SetOutputType(qStudio::OutputType::Offline);
    OpenSettings("[Debug]\nEnableSound=1\n");
    m_oModule.Init();
    EXPECT_TRUE(m_oModule.IsSoundDisabled());
    EXPECT_EQ(m_oModule.GetCoreSystem(), nullptr);
    EXPECT_FALSE(m_oModule.qIScheduleStep::IsLinked());
}

TEST_F(FModModuleFixture, TheCoreReverbResetsToTheDryPresetOnlyWithTheEventSystem)
{
    qStudio::ReverbProperties read;
    m_oModule.Init();
    ASSERT_FALSE(m_oModule.HasStudio());
    m_oModule.ResetCoreReverb();
    ASSERT_EQ(m_oModule.GetCoreSystem()->GetReverbProperties(0, &read), qStudio::Result::Ok);
    // Without the event system the reset changes nothing: the wet level is still that of
    // default-constructed properties.
    EXPECT_EQ(read.m_fWetLevel, qStudio::ReverbProperties().m_fWetLevel);
    // The Studio flag is read by Init, so the module has to go down and come up again for the
    // second half.
    m_oModule.Exit();

    m_oModule.EnableStudio();
    m_oModule.Init();
    ASSERT_TRUE(m_oModule.HasStudio());
    m_oModule.ResetCoreReverb();
    qStudio::System& core = *m_oModule.GetCoreSystem();
    ASSERT_EQ(core.GetReverbProperties(0, &read), qStudio::Result::Ok);
    // Same order as got below. A failure prints the index: 3 is the high-frequency reference, 11
    // the wet level.
    const float wanted[] = {1000, 7, 11, 5000, 100, 100, 100, 250, 0, 20, 96, -80};
    const float got[] = {read.m_fDecayTime,   read.m_fEarlyDelay,        read.m_fLateDelay,   read.m_fHfReference,
                         read.m_fHfDecayRatio, read.m_fDiffusion,        read.m_fDensity,     read.m_fLowShelfFrequency,
                         read.m_fLowShelfGain, read.m_fHighCut,          read.m_fEarlyLateMix, read.m_fWetLevel};
    for (size_t i = 0; i < std::size(wanted); ++i)
        EXPECT_EQ(got[i], wanted[i]) << "property " << i;
    // kReverbInstances is the first index past the end and -1 the last before the start. Each of
    // these three calls has one wrong argument, so the refusal can be traced to it.
    EXPECT_EQ(core.GetReverbProperties(qStudio::kReverbInstances, &read), qStudio::Result::ErrInvalidParam);
    EXPECT_EQ(core.SetReverbProperties(-1, &read), qStudio::Result::ErrInvalidParam);
    EXPECT_EQ(core.SetReverbProperties(0, nullptr), qStudio::Result::ErrInvalidParam);
}

TEST_F(FModModuleFixture, TheListenerUpIsMadePerpendicular)
{
    struct Case
    {
        qCVec3 m_vForward, m_vUp, m_vExpected;
    };
    // In the last case up and forward have a dot product of 0.3, so up is rebuilt. The result has
    // length 1 although the given vector is about 2.02 long.
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}, {0, 1, 0}},     // already perpendicular: kept
        {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}},     // rebuilt from the world up
        {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}},     // forward along the world up: world up
        {{1, 0, 0}, {0.3f, 2, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        // No Init has run: the listener can be set and read back on a module that is not active.
        m_oModule.SetListener(qCVec3(1, 2, 3), c.m_vForward, c.m_vUp, qCVec3());
        const qCVec3& up = m_oModule.GetListenerUp();
        EXPECT_NEAR(up.GetX(), c.m_vExpected.GetX(), 1e-6f);
        EXPECT_NEAR(up.GetY(), c.m_vExpected.GetY(), 1e-6f);
        EXPECT_NEAR(up.GetZ(), c.m_vExpected.GetZ(), 1e-6f);
    }
    EXPECT_EQ(m_oModule.GetListenerPosition().GetZ(), 3.0f);
}

TEST(FModModule, RollOffNamesFollowTheModesRollOffBits)
{
    EXPECT_STREQ(qCFModModule::GetRolloffName(qStudio::kMode3d | qStudio::kMode3dInverseRolloff), "Inverse");
    EXPECT_STREQ(qCFModModule::GetRolloffName(qStudio::kMode3d | qStudio::kMode3dLinearRolloff), "Linear");
    // No 3D bit here: only the roll-off bits choose the name. With the 3D bit and none of them, as
    // in the last line, it is "Custom".
    EXPECT_STREQ(qCFModModule::GetRolloffName(qStudio::kMode3dLinearSquareRolloff), "Linear-square");
    EXPECT_STREQ(qCFModModule::GetRolloffName(qStudio::kMode3d), "Custom");
}

TEST_F(FModModuleFixture, CompressorKeysSetParametersZeroTwoThreeFourOrKeepTheUnitsValues)
{
    m_oModule.Init();
    qCIniFile ini;
    // Threshold and GainMakeup hold numbers and Release does not. Parameters 2 and 3 must
    // therefore read 20 and 100 below, as a text that is no number must not become 0.
    ASSERT_TRUE(ini.Open(qCTStringRef<qChar>(
        Make("qFMod.ini", "[MasterCompressorDsp]\nActive=1\nThreshold=-12\nRelease=oops\nGainMakeup=3\n").c_str())));
    m_oModule.ConfigureCompressor(ini);
    const qStudio::DspHandle dsp = m_oModule.GetMasterCompressor();
    ASSERT_FALSE(dsp.IsNull());
    qStudio::System* core = m_oModule.GetCoreSystem();
    float values[5];
    for (u32 i = 0; i < 5; ++i)
        core->DspGetParameterFloat(dsp, i, &values[i]);
    EXPECT_EQ(values[0], -12.0f);
    EXPECT_EQ(values[1], 2.5f); // the ratio is never set
    EXPECT_EQ(values[2], 20.0f);
    EXPECT_EQ(values[3], 100.0f);
    EXPECT_EQ(values[4], 3.0f);
    // Starts as the opposite of what is expected, so a read that writes nothing fails the test.
    bool bypass = true;
    core->DspGetBypass(dsp, &bypass);
    EXPECT_FALSE(bypass);

    qCIniFile off;
    ASSERT_TRUE(off.Open(qCTStringRef<qChar>(Make("off.ini", "[MasterCompressorDsp]\nActive=0\n").c_str())));
    // Configuring again switches the existing unit: the handle taken before still answers, now
    // bypassed.
    m_oModule.ConfigureCompressor(off);
    core->DspGetBypass(dsp, &bypass);
    EXPECT_TRUE(bypass);
}

TEST_F(FModModuleFixture, APlainSoundPlaysEndsAndFreesItsChannelAndBadFilesAreNamed)
{
    m_oModule.Init();
    qCSound sound;
    sound.m_b2d = true;
    ASSERT_TRUE(m_oModule.LoadSound(sound, qCTStringRef<qChar>(Make("tone.wav", MakeSineWav(440.0f, 0.2f)).c_str())));
    EXPECT_NEAR(m_oModule.GetSoundLength(sound), 0.2f, 1e-6f);
    qSSoundInstance instance;
    instance.m_pSound = &sound;
    instance.m_fPitchFactor = -1.0f; // refused by the layer: the sound keeps its pitch
    qSSoundHandle handle;
    m_oModule.PlaySoundEx(instance, &handle);
    ASSERT_FALSE(instance.m_hChannel.IsNull());
    EXPECT_EQ(handle.m_hChannel, instance.m_hChannel);
    EXPECT_EQ(m_oModule.GetChannelsPlaying(), 1);
    // The tone lasts 9600 frames of the 14400 rendered, so there are steps left in which the
    // module notices the end and clears the instance. The pitch is measured over the first 9000,
    // inside the tone.
    const std::vector<float> out = Run(300);
    EXPECT_NEAR(MeasureFrequency(out, 0, 9000), 440.0, 5.0);
    EXPECT_TRUE(instance.m_bStopped);
    EXPECT_TRUE(instance.m_hChannel.IsNull());
    EXPECT_EQ(m_oModule.GetChannelsPlaying(), 0);
    float spectrum[32];
    EXPECT_TRUE(m_oModule.GetSpectrum(spectrum));

    CLogCapture log;
    qCSound mp3;
    // The length is given because the bytes hold zeros: without it the string would stop after the
    // first four.
    const std::string path = Make("song.mp3", std::string("ID3\x03\0\0\0\0\0\0", 10));
    EXPECT_FALSE(m_oModule.LoadSound(mp3, qCTStringRef<qChar>(path.c_str())));
    EXPECT_TRUE(log.Contains({"song.mp3", "Unsupported sound format"}, qSLogLevel::Error)) << log.Text();
    // A folder or a FIFO in a clip's place is refused at once, named, and nothing else changes.
    std::filesystem::create_directories(m_sFolder + "/folder.ogg");
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. A loader that just opened the path would hang the test.
    ASSERT_EQ(mkfifo((m_sFolder + "/pipe.ogg").c_str(), 0600), 0);
    for (const char* name : {"folder.ogg", "pipe.ogg"})
    {
        qCSound special;
        EXPECT_FALSE(m_oModule.LoadSound(special, qCTStringRef<qChar>(EnginePath(m_sFolder + "/" + name).c_str())));
        EXPECT_TRUE(log.Contains({name, "could not be read"}, qSLogLevel::Error)) << log.Text();
    }
    EXPECT_EQ(m_oModule.GetChannelsPlaying(), 0);
    // A failed result gives false and a warning with its number and text.
    EXPECT_FALSE(qCFModModule::CheckResult(qStudio::Result::ErrInvalidHandle));
    EXPECT_TRUE(log.Contains("FMOD error : (6) Invalid handle", qSLogLevel::Warn)) << log.Text();
    m_oModule.UnloadSound(sound);
}

TEST_F(FModModuleFixture, TheSoundGroupLeavesNoRoomAt223Playing)
{
    m_oModule.Init();
    qCSound sound;
    sound.m_b2d = true;
    // Looping, so no channel ends and makes room while the others start.
    sound.m_bLooping = true;
    ASSERT_TRUE(m_oModule.LoadSound(sound, qCTStringRef<qChar>(Make("tone.wav", MakeSineWav(440.0f, 0.05f)).c_str())));
    // Sized once and not grown afterwards, so the instances stay at their addresses while they
    // play.
    std::vector<qSSoundInstance> instances(256);
    u32 started = 0;
    for (qSSoundInstance& instance : instances)
    {
        instance.m_pSound = &sound;
        m_oModule.PlaySound(instance);
        // A refused start shows as a null channel. Of 256 attempts, 33 are refused.
        started += instance.m_hChannel.IsNull() ? 0 : 1;
    }
    // Room in the "sound" group ends at 223 playing, below its own cap of 224.
    EXPECT_EQ(started, 223u);
    // The system still has channels to give: it is the group that is full.
    EXPECT_TRUE(m_oModule.HasFreeChannels());
    EXPECT_FALSE(m_oModule.CanPlayInGroup(m_oModule.GetSampleGroup()));
}
TEST_F(FModModuleFixture, MusicStreamsAtTheMusicVolumeEndsAndCloses)
{
    m_oModule.Init();
    qCMusic music;
    music.m_sPath = qCTString<qChar>(qCTStringRef<qChar>(Make("theme.wav", MakeSineWav(330.0f, 0.1f)).c_str()));
    EXPECT_TRUE(m_oModule.LoadMusic(music));
    m_oModule.SetMusicVolume(0.5f);
    music.SetVolume(0.5f); // no stream yet: kept for the start
    m_oModule.PlayMusic(music);
    EXPECT_NEAR(music.m_fLength, 0.1f, 1e-6f);
    // The theme fills the first 4800 frames, the range searched for the peak. The other 100 ms let
    // the module see the end.
    const std::vector<float> out = Run(200);
    float peak = 0.0f;
    for (u32 i = 0; i < 4800; ++i)
        peak = std::max(peak, std::fabs(out[2 * i]));
    // The channel at the music's own volume inside the "music" group at the module's.
    EXPECT_NEAR(peak, 0.25f * 16000.0f / 32768.0f, 0.01f);
    EXPECT_TRUE(music.m_bEnded);
    EXPECT_EQ(m_oModule.GetMusicPosition(music), 0u);
    m_oModule.UnloadMusic(music);
    EXPECT_EQ(music.m_pModuleData, nullptr);

    // A music that cannot be opened is named and stays unplayed.
    CLogCapture log;
    qCMusic missing;
    missing.m_sPath = qCTString<qChar>(qCTStringRef<qChar>(EnginePath(m_sFolder + "/none.ogg").c_str()));
    // Played without a LoadMusic before it: the open is tried here, and its failure leaves no
    // module data behind.
    m_oModule.PlayMusic(missing);
    EXPECT_TRUE(log.Contains({"none.ogg", "File not found"}, qSLogLevel::Error)) << log.Text();
    EXPECT_EQ(missing.m_pModuleData, nullptr);
}

// Looks at the left channel only, over frames from up to but not including to. The vector must
// hold at least 2 * to floats.
float Peak(const std::vector<float>& stereo, u32 from, u32 to)
{
    float peak = 0.0f;
    for (u32 i = from; i < to; ++i)
        peak = std::max(peak, std::fabs(stereo[2 * i]));
    return peak;
}

TEST_F(FModModuleFixture, ChannelGroupsScaleAndPauseTheirChannelsAndDeviceChangesReachTheListener)
{
    m_oModule.Init();
    qStudio::System* core = m_oModule.GetCoreSystem();
    qCSound sound;
    sound.m_b2d = sound.m_bLooping = true;
    ASSERT_TRUE(m_oModule.LoadSound(sound, qCTStringRef<qChar>(Make("tone.wav", MakeSineWav(440.0f, 0.05f)).c_str())));
    qSSoundInstance instance(&sound);
    // -1 repeats without end, so the tone outlasts all the runs below.
    instance.m_iLoopCount = -1;
    m_oModule.PlaySound(instance);
    ASSERT_TRUE(instance.HasChannel());
    const qStudio::ChannelGroupHandle group = m_oModule.CreateChannelGroup("effects");
    ASSERT_FALSE(group.IsNull());
    m_oModule.SetChannelGroup(instance.m_hChannel, group);
    core->ChannelGroupSetVolume(group, 0.5f);
    const float full = 16000.0f / 32768.0f;
    // About 0.244: the sound's peak of 0.488 halved by the group.
    EXPECT_NEAR(Peak(Run(100), 0, 4800), 0.5f * full, 0.01f);
    core->ChannelGroupSetPaused(group, true);
    EXPECT_EQ(Peak(Run(50), 0, 2400), 0.0f);
    core->ChannelGroupSetPaused(group, false);
    // A lower bound is enough to show that the channel went on after the pause instead of ending
    // in it.
    EXPECT_GT(Peak(Run(50), 0, 2400), 0.4f * full);
    m_oModule.StopChannelNow(instance.m_hChannel);
    // The first 10 ms after the stop are left out; from frame 480 on the silence must be exact.
    EXPECT_EQ(Peak(Run(50), 480, 2400), 0.0f);

    // A music's channel group override applies when it starts.
    qCMusic music;
    music.m_sPath = qCTString<qChar>(qCTStringRef<qChar>(Make("theme.wav", MakeSineWav(330.0f, 0.1f)).c_str()));
    m_oModule.SetMusicChannelGroup(music, group);
    m_oModule.PlayMusic(music);
    // The theme lasts 100 ms, so it is still playing over these 50. Its own volume was not
    // touched: the half comes from the group.
    EXPECT_NEAR(Peak(Run(50), 0, 2400), 0.5f * full, 0.01f);
    m_oModule.StopMusic(music);
    EXPECT_EQ(music.m_pModuleData, nullptr);

    struct Kinds
    {
        // Static, so it fits the slot's plain function pointer; the vector comes back as the
        // object pointer.
        static void Note(void* object, u32 kind, void*, void*) { static_cast<std::vector<u32>*>(object)->push_back(kind); }
    };
    std::vector<u32> kinds;
    m_oModule.GetDeviceListenerSlot() = {&kinds, &Kinds::Note};
    core->NotifyDeviceChange(qStudio::kSystemCallbackDeviceListChanged | qStudio::kSystemCallbackDeviceLost);
    EXPECT_TRUE(kinds.empty()); // told in the frame's update
    Run(10);
    // One notification with two flags becomes two calls, kind 0 and then kind 1.
    EXPECT_EQ(kinds, (std::vector<u32>{0, 1}));
    m_oModule.UnloadSound(sound);
    // Exit empties the slot, which points at the local vector. The Exit in TearDown would come
    // after that vector is gone.
    m_oModule.Exit();
    EXPECT_EQ(m_oModule.GetDeviceListenerSlot().m_pFunction, nullptr);
}
} // namespace FModModuleTest
