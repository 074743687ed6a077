// The own layer's core through an offline render: handles go stale, sounds mix at their pitch and
// end with a deferred callback, groups cap their channels, 3D sounds roll off by their mode, and bad
// files fail naming why; through a device thread of its own: mixing needs no update, the output
// never passes full scale and nothing is mixed after Close.
#include "audio_video/studio/CoreSystem.h"

#include "audio_video/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace CoreSystemTest
{
using namespace qStudio;

// Plays short generated sounds through the layer's core and checks the samples that come out. With
// the offline output time moves only when a test calls Render, so lengths, pitches and peaks can
// be checked to the frame. Rendering ends channels but calls nobody back: the end callbacks wait
// for Update. The last test sets up a second System with a threaded output, where mixing goes on
// beside the test's own calls until Close joins the thread.
class CoreSystem : public AudioFolderTest
{
protected:
    void SetUp() override
    {
        AudioFolderTest::SetUp();
        ASSERT_EQ(m_oSystem.SetOutput(OutputType::Offline), Result::Ok);
        ASSERT_EQ(m_oSystem.Init(8), Result::Ok);
    }
    std::vector<float> Render(u32 frames)
    {
        // Left and right interleaved: frame i is at 2 * i and 2 * i + 1.
        std::vector<float> out(frames * 2);
        m_oSystem.Render(out.data(), frames);
        return out;
    }
    System m_oSystem;
};

// The user pointer must be the int given to ChannelSetUserData, still alive when Update makes the
// call. Other callback types are passed over.
Result CountEnd(ChannelHandle, u32 type, void* user)
{
    if (type == kChannelCallbackEnd)
        ++*static_cast<int*>(user);
    return Result::Ok;
}

TEST_F(CoreSystem, ASoundPlaysAtItsPitchEndsOnceAndItsHandlesGoStale)
{
    const std::string path = Make("tone.wav", MakeSineWav(440.0f, 0.5f));
    SoundHandle sound;
    ASSERT_EQ(m_oSystem.CreateSound(path.c_str(), kMode2d | kModeLoopOff, &sound), Result::Ok);
    u32 length = 0;
    EXPECT_EQ(m_oSystem.GetSoundLength(sound, &length), Result::Ok);
    EXPECT_EQ(length, 500u);

    ChannelHandle channel;
    ASSERT_EQ(m_oSystem.PlaySound(sound, false, &channel), Result::Ok);
    int ends = 0;
    m_oSystem.ChannelSetCallback(channel, CountEnd);
    m_oSystem.ChannelSetUserData(channel, &ends);
    // Pitch factors not above 0 or not finite are refused; 2 doubles the tone.
    EXPECT_EQ(m_oSystem.ChannelSetFrequency(channel, 0.0f), Result::ErrInvalidParam);
    EXPECT_EQ(m_oSystem.ChannelSetFrequency(channel, NAN), Result::ErrInvalidParam);
    // The frequency is a playback rate: 96000 over the sound's 48000 gives a factor of 2, so 440
    // Hz comes out as 880.
    EXPECT_EQ(m_oSystem.ChannelSetFrequency(channel, 96000.0f), Result::Ok);
    const std::vector<float> out = Render(24000);
    EXPECT_NEAR(MeasureFrequency(out, 0, 12000), 880.0, 5.0);
    // Half a second at double speed lasts a quarter: silence after it.
    float tail = 0.0f;
    // The sound ends at frame 12000; the search starts 100 frames later to keep clear of the edge.
    for (u32 i = 12100; i < 24000; ++i)
        tail = std::max(tail, std::fabs(out[2 * i]));
    EXPECT_EQ(tail, 0.0f);
    EXPECT_EQ(ends, 0); // deferred to the update
    EXPECT_EQ(m_oSystem.Update(), Result::Ok);
    EXPECT_EQ(ends, 1);
    m_oSystem.Update();
    EXPECT_EQ(ends, 1);
    // Once the channel has ended its handle is refused, so code that kept it cannot change
    // whatever plays next.
    EXPECT_EQ(m_oSystem.ChannelSetVolume(channel, 1.0f), Result::ErrInvalidHandle);

    EXPECT_EQ(m_oSystem.ReleaseSound(sound), Result::Ok);
    // Releasing twice is answered with an error, and so is playing the released sound.
    EXPECT_EQ(m_oSystem.ReleaseSound(sound), Result::ErrInvalidHandle);
    EXPECT_EQ(m_oSystem.PlaySound(sound, false, &channel), Result::ErrInvalidHandle);
    EXPECT_EQ(m_oSystem.ChannelStop(ChannelHandle{}), Result::ErrInvalidHandle);
}

TEST_F(CoreSystem, BadFilesFailWithTheirReason)
{
    struct Case
    {
        const char* m_pName;
        std::string m_sBytes;
        Result m_eResult;
    };
    // ErrFormat is for a kind of file the layer does not read, ErrFileBad for a known kind with
    // unusable content. An empty file counts as bad, not as missing.
    const Case cases[] = {
        {"song.mp3", std::string("ID3\x03\0\0\0\0\0\0", 10), Result::ErrFormat},
        {"noise.wav", "RIFF\x10\0\0\0WAVEjunk", Result::ErrFileBad},
        {"broken.ogg", "OggS not really a stream", Result::ErrFileBad},
        {"empty.ogg", "", Result::ErrFileBad},
    };
    for (const Case& c : cases)
    {
        SoundHandle sound;
        EXPECT_EQ(m_oSystem.CreateSound(Make(c.m_pName, c.m_sBytes).c_str(), kMode2d, &sound), c.m_eResult)
            << c.m_pName;
        // After a failure the handle is still null, so callers may test it instead of the result.
        EXPECT_TRUE(sound.IsNull());
    }
    SoundHandle sound;
    // Only the path is built here, since Make would create the file.
    EXPECT_EQ(m_oSystem.CreateSound(EnginePath(m_sFolder + "/missing.ogg").c_str(), kMode2d, &sound),
              Result::ErrFileNotFound);
    EXPECT_STREQ(ErrorString(Result::ErrInvalidHandle), "Invalid handle");
}

TEST_F(CoreSystem, AGroupCapsItsChannelsAndItsVolumeScalesThem)
{
    const std::string path = Make("tone.wav", MakeSineWav(440.0f, 0.1f));
    SoundHandle sound;
    ASSERT_EQ(m_oSystem.CreateSound(path.c_str(), kMode2d | kModeLoopNormal, &sound), Result::Ok);
    SoundGroupHandle group;
    ASSERT_EQ(m_oSystem.CreateSoundGroup("sound", &group), Result::Ok);
    // The sound joins the group before it is played, so the cap already holds for the first
    // channel.
    m_oSystem.SetSoundGroup(sound, group);
    m_oSystem.SoundGroupSetMaxAudible(group, 1);
    ChannelHandle first, second;
    EXPECT_EQ(m_oSystem.PlaySound(sound, false, &first), Result::Ok);
    // The second play is refused; it does not take the channel from the first.
    EXPECT_EQ(m_oSystem.PlaySound(sound, false, &second), Result::ErrChannelAlloc);
    m_oSystem.SoundGroupSetVolume(group, 0.5f);
    const std::vector<float> out = Render(9600); // loops past its end
    float peak = 0.0f;
    // The tone is 4800 frames long, so this half of the output has sound only if it looped.
    for (u32 i = 4800; i < 9600; ++i)
        peak = std::max(peak, std::fabs(out[2 * i]));
    EXPECT_NEAR(peak, 0.5f * 16000.0f / 32768.0f, 0.01f);
    i32 playing = 0;
    m_oSystem.GetChannelsPlaying(&playing);
    EXPECT_EQ(playing, 1);
}

// Every output frame, whatever the block it falls in: the sound's frame at the channel's position
// and the next (the first again when looping, itself at the end otherwise) mixed by the position's
// fraction; the position steps by frequency / 48000 and wraps at the end while loops are left.
TEST_F(CoreSystem, VoicesInterpolateAndLoopAlikeInAnyBlock)
{
    // A count of -1 loops without end, and 2 gives three passes. The uneven frequencies make the
    // position fall between frames: 65867 / 48000 is a step of about 1.372. The source with three
    // channels shows that those after the second are not heard.
    const struct
    {
        u32 m_uChannels;
        float m_fFrequency;
        u32 m_uLoop;
        i32 m_iLoops;
    } cases[] = {
        {1, 48000.0f, kModeLoopNormal, -1}, {2, 65867.0f, kModeLoopNormal, 2}, {3, 31013.0f, kModeLoopNormal, -1},
        {2, 48000.0f, kModeLoopOff, 0},     {1, 70001.0f, kModeLoopOff, 0},
    };
    constexpr u32 kFrames = 301, kTotal = 2400;
    // The sizes add up to 2400, so each case uses every size once. 1024 and 1069 are longer than
    // the sound's 301 frames, so the wrap also happens inside a block, more than once at full
    // speed.
    const u32 blocks[] = {1, 7, 299, 1024, 1069};
    for (const auto& c : cases)
    {
        std::vector<i16> pcm(kFrames * c.m_uChannels);
        // Gives values from -10000 to 9999 that jump from frame to frame, starting in mono with
        // -10000, -2081, 5838. A wrong neighbour or fraction then changes the result clearly.
        for (u32 i = 0; i < pcm.size(); ++i)
            pcm[i] = i16((i * 7919u) % 20000u) - 10000;
        SoundHandle sound;
        // The size is in bytes, two for each sample of each channel.
        ASSERT_EQ(m_oSystem.CreateSoundPcm16(pcm.data(), u32(pcm.size() * 2), 48000, c.m_uChannels,
                                             kMode2d | c.m_uLoop, &sound),
                  Result::Ok);
        ChannelHandle channel;
        ASSERT_EQ(m_oSystem.PlaySound(sound, false, &channel), Result::Ok);
        m_oSystem.ChannelSetFrequency(channel, c.m_fFrequency);
        // Frequency, loop count and volume are set before the first Render, so they hold from
        // frame 0, where the model below starts too.
        m_oSystem.ChannelSetLoopCount(channel, c.m_iLoops);
        m_oSystem.ChannelSetVolume(channel, 0.75f);
        std::vector<float> out;
        for (u32 b = 0; out.size() < kTotal * 2; ++b)
        {
            const std::vector<float> block = Render(blocks[b % 5]);
            out.insert(out.end(), block.begin(), block.end());
        }
        out.resize(kTotal * 2);

        const double step = double(c.m_fFrequency) / 48000.0;
        double position = 0.0;
        i32 loops = c.m_iLoops;
        bool ended = false;
        for (u32 i = 0; i < kTotal; ++i)
        {
            float left = 0.0f, right = 0.0f;
            // Checked before the frame is read, so a position that has reached 301 is never used
            // as an index.
            if (!ended && position >= kFrames)
            {
                ended = loops == 0;
                // Only a positive count goes down. From 2 it takes two wraps to reach 0 and the
                // third one ends the sound; -1 stays as it is.
                loops -= loops > 0;
                // Keeps the part beyond the end, so 301.9 goes on at 0.9. Starting again at 0
                // would shift all later frames.
                position = std::fmod(position, double(kFrames));
            }
            if (!ended)
            {
                const u32 at = u32(position);
                // Matters only for frame 300: a looping sound blends into frame 0, one that does
                // not loop holds its last value.
                const u32 next = at + 1 < kFrames ? at + 1 : (c.m_uLoop == kModeLoopNormal ? 0 : at);
                const float t = float(position - double(at));
                const auto sample = [&](u32 frame, u32 k) { return float(pcm[frame * c.m_uChannels + k]) / 32768.0f; };
                left = sample(at, 0) + (sample(next, 0) - sample(at, 0)) * t;
                // A mono source gives the same value on both sides.
                right = c.m_uChannels > 1 ? sample(at, 1) + (sample(next, 1) - sample(at, 1)) * t : left;
                position += step;
            }
            // Compared exactly, not within a tolerance: a change in the order or precision of the
            // mixer's arithmetic can fail here even when it cannot be heard.
            ASSERT_EQ(out[2 * i], 0.0f + left * 0.75f) << c.m_uChannels << " channels at " << c.m_fFrequency << ", frame " << i;
            ASSERT_EQ(out[2 * i + 1], 0.0f + right * 0.75f) << c.m_uChannels << " channels, frame " << i;
        }
        // A looping channel does not end by itself and would sound into the next case.
        m_oSystem.ChannelStop(channel);
        m_oSystem.Update();
        m_oSystem.ReleaseSound(sound);
    }
}

TEST_F(CoreSystem, ThreeDimensionalSoundsPanAndRollOffByTheirMode)
{
    // Looking along -z with y up puts +x on the right, where the sounds are placed. Position and
    // velocity are passed as null.
    const Vector forward{0, 0, -1}, up{0, 1, 0};
    m_oSystem.Set3DListenerAttributes(0, nullptr, nullptr, &forward, &up);
    const float full = 16000.0f / 32768.0f;
    // To the right, between the distances 1 and 11 and past them.
    const struct
    {
        u32 m_uRolloff;
        // At 6, between 1 and 11, the linear gain is (11 - 6) / 10 = 0.5 and the square of it
        // 0.25. The inverse one is 1 / 6 and stops falling at the far distance: at 20 it is still
        // 1 / 11. Nearer than 1 the gain stays 1.
        float m_fAt, m_fGain;
    } cases[] = {
        {kMode3dLinearRolloff, 6, 0.5f},         {kMode3dLinearRolloff, 20, 0.0f},
        {kMode3dLinearSquareRolloff, 6, 0.25f},  {kMode3dLinearSquareRolloff, 20, 0.0f},
        {kMode3dInverseRolloff, 6, 1.0f / 6.0f}, {kMode3dInverseRolloff, 20, 1.0f / 11.0f},
        {kMode3dInverseRolloff, 0.5f, 1.0f},
    };
    const std::string path = Make("tone.wav", MakeSineWav(440.0f, 0.2f));
    for (const auto& c : cases)
    {
        SoundHandle sound;
        ASSERT_EQ(m_oSystem.CreateSound(path.c_str(), kMode3d | kModeLoopNormal | c.m_uRolloff, &sound), Result::Ok);
        ChannelHandle channel;
        ASSERT_EQ(m_oSystem.PlaySound(sound, false, &channel), Result::Ok);
        m_oSystem.ChannelSet3DMinMaxDistance(channel, 1.0f, 11.0f);
        const Vector at{c.m_fAt, 0, 0};
        m_oSystem.ChannelSet3DAttributes(channel, &at, nullptr);
        const std::vector<float> out = Render(4800);
        float l = 0.0f, r = 0.0f;
        for (u32 i = 0; i < 4800; ++i)
        {
            l = std::max(l, std::fabs(out[2 * i]));
            r = std::max(r, std::fabs(out[2 * i + 1]));
        }
        // Straight to the right nothing is left on the left side, so the whole gain is looked for
        // on the right.
        EXPECT_LT(l, 0.01f) << c.m_uRolloff << " at " << c.m_fAt;
        EXPECT_NEAR(r, full * c.m_fGain, 0.01f) << c.m_uRolloff << " at " << c.m_fAt;
        // The looping channel is not stopped first: the next case's peaks are right only if
        // releasing a sound also silences its channels.
        m_oSystem.ReleaseSound(sound);
    }
}

// A device's own thread pulling blocks as it plays them, as SDL's does.
class CThreadedOutput : public Output
{
public:
    u32 GetDriverCount() override { return 1; }
    bool GetDriverName(u32, std::string& out) override
    {
        out = "Threaded";
        return true;
    }
    bool Open(u32, PullFrames pull, void* user) override
    {
        // Set before the thread starts, or the loop could find it false and end at once.
        m_bRun = true;
        // pull and user are copied, because the thread outlives this call.
        m_oThread = std::thread([this, pull, user] {
            std::vector<float> block(256 * kOutputChannels);
            while (m_bRun)
            {
                pull(user, block.data(), 256);
                float peak = 0.0f;
                for (float v : block)
                    peak = std::max(peak, std::fabs(v));
                // Load and store are two steps, which is enough as only this thread writes the
                // peak.
                m_fPeak = std::max(m_fPeak.load(), peak);
                m_uFrames += 256;
                // 256 frames last about 5.3 ms when played, so this device runs much faster than a
                // real one and the test stays short.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        return true;
    }
    void Close() override
    {
        m_bRun = false;
        // After the join no pull can be running. The check lets Close be called without an Open,
        // or twice.
        if (m_oThread.joinable())
            m_oThread.join();
    }
    std::atomic<bool> m_bRun = false;
    std::atomic<u64> m_uFrames = 0;
    std::atomic<float> m_fPeak = 0.0f;
    // Destroying a std::thread that is still joinable ends the program, so Close has to come
    // first.
    std::thread m_oThread;
};

TEST_F(CoreSystem, TheDeviceThreadMixesWithoutUpdatesLimitsAtFullScaleAndStopsWithClose)
{
    System system;
    auto owned = std::make_unique<CThreadedOutput>();
    // The system takes over ownership, but the object stays where it is. The reference is used
    // even after Close, so the system must keep the output until it is destroyed itself.
    CThreadedOutput& output = *owned;
    ASSERT_EQ(system.SetOutputObject(std::move(owned)), Result::Ok);
    ASSERT_EQ(system.Init(8), Result::Ok);
    const std::string path = Make("tone.wav", MakeSineWav(440.0f, 0.05f));
    SoundHandle sound;
    ASSERT_EQ(system.CreateSound(path.c_str(), kMode2d | kModeLoopNormal, &sound), Result::Ok);
    SoundHandle blip;
    ASSERT_EQ(system.CreateSound(path.c_str(), kMode2d | kModeLoopOff, &blip), Result::Ok);
    ChannelHandle loud;
    ASSERT_EQ(system.PlaySound(sound, false, &loud), Result::Ok);
    // 8 times the tone's peak of 0.488 is about 3.9, far over the limit checked below.
    system.ChannelSetVolume(loud, 8.0f); // four times full scale
    // The game's thread plays and stops channels while the device mixes; no update is made.
    const u64 before = system.GetRenderedFrames();
    // A plain int will do, because the callbacks run in Update on this thread and not on the
    // device's.
    int ends = 0;
    for (int i = 0; i < 2000; ++i)
    {
        ChannelHandle channel;
        // A play may be refused while the channels are taken; that attempt is simply passed over.
        if (system.PlaySound(blip, false, &channel) == Result::Ok)
        {
            system.ChannelSetCallback(channel, CountEnd);
            system.ChannelSetUserData(channel, &ends);
            system.ChannelSetVolume(channel, 0.5f);
            if (i % 3 == 0)
                system.ChannelStop(channel);
        }
        // Short waits let the device mix in between, so that some blips reach their own end
        // besides those that are stopped.
        if (i % 100 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waits for one second of sound, 48000 frames, but gives up after about five seconds instead
    // of hanging if the thread is stuck.
    for (int i = 0; i < 1000 && system.GetRenderedFrames() < before + 48000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(system.GetRenderedFrames(), before + 48000);
    // The peak must come close to 1 as well as stay within it: a mix that was merely too quiet
    // would pass the upper bound alone.
    EXPECT_GT(output.m_fPeak.load(), 0.99f);
    EXPECT_LE(output.m_fPeak.load(), 1.0f);
    // Channels that ended while the device played are told on the game's thread, at its update.
    EXPECT_EQ(ends, 0);
    system.Update();
    // How many have ended depends on timing, so only a lower bound is checked.
    EXPECT_GT(ends, 0);
    EXPECT_EQ(system.Close(), Result::Ok);
    EXPECT_FALSE(output.m_oThread.joinable());
    const u64 frames = output.m_uFrames;
    // Time for many more blocks, if the thread were still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(output.m_uFrames.load(), frames);
}
} // namespace CoreSystemTest
