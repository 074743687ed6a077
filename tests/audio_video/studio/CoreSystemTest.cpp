// The own layer's core through an offline render: handles go stale, sounds mix at their pitch and
// end with a deferred callback, groups cap their channels, and bad files fail naming why.
#include "audio_video/studio/CoreSystem.h"

#include "audio_video/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace CoreSystemTest
{
using namespace qStudio;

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
        std::vector<float> out(frames * 2);
        m_oSystem.Render(out.data(), frames);
        return out;
    }
    System m_oSystem;
};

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
    EXPECT_EQ(m_oSystem.ChannelSetFrequency(channel, 96000.0f), Result::Ok);
    const std::vector<float> out = Render(24000);
    EXPECT_NEAR(MeasureFrequency(out, 0, 12000), 880.0, 5.0);
    // Half a second at double speed lasts a quarter: silence after it.
    float tail = 0.0f;
    for (u32 i = 12100; i < 24000; ++i)
        tail = std::max(tail, std::fabs(out[2 * i]));
    EXPECT_EQ(tail, 0.0f);
    EXPECT_EQ(ends, 0); // deferred to the update
    EXPECT_EQ(m_oSystem.Update(), Result::Ok);
    EXPECT_EQ(ends, 1);
    m_oSystem.Update();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(m_oSystem.ChannelSetVolume(channel, 1.0f), Result::ErrInvalidHandle);

    EXPECT_EQ(m_oSystem.ReleaseSound(sound), Result::Ok);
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
        EXPECT_TRUE(sound.IsNull());
    }
    SoundHandle sound;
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
    m_oSystem.SetSoundGroup(sound, group);
    m_oSystem.SoundGroupSetMaxAudible(group, 1);
    ChannelHandle first, second;
    EXPECT_EQ(m_oSystem.PlaySound(sound, false, &first), Result::Ok);
    EXPECT_EQ(m_oSystem.PlaySound(sound, false, &second), Result::ErrChannelAlloc);
    m_oSystem.SoundGroupSetVolume(group, 0.5f);
    const std::vector<float> out = Render(9600); // loops past its end
    float peak = 0.0f;
    for (u32 i = 4800; i < 9600; ++i)
        peak = std::max(peak, std::fabs(out[2 * i]));
    EXPECT_NEAR(peak, 0.5f * 16000.0f / 32768.0f, 0.01f);
    i32 playing = 0;
    m_oSystem.GetChannelsPlaying(&playing);
    EXPECT_EQ(playing, 1);
}

TEST_F(CoreSystem, ThreeDimensionalSoundsPanAndRollOffLinearly)
{
    const std::string path = Make("tone.wav", MakeSineWav(440.0f, 0.2f));
    SoundHandle sound;
    ASSERT_EQ(m_oSystem.CreateSound(path.c_str(), kMode3d | kModeLoopNormal, &sound), Result::Ok);
    const Vector forward{0, 0, -1}, up{0, 1, 0};
    m_oSystem.Set3DListenerAttributes(0, nullptr, nullptr, &forward, &up);
    ChannelHandle channel;
    ASSERT_EQ(m_oSystem.PlaySound(sound, false, &channel), Result::Ok);
    m_oSystem.ChannelSet3DMinMaxDistance(channel, 1.0f, 11.0f);
    auto peaks = [&](const Vector& at) {
        m_oSystem.ChannelSet3DAttributes(channel, &at, nullptr);
        const std::vector<float> out = Render(4800);
        float l = 0.0f, r = 0.0f;
        for (u32 i = 0; i < 4800; ++i)
        {
            l = std::max(l, std::fabs(out[2 * i]));
            r = std::max(r, std::fabs(out[2 * i + 1]));
        }
        return std::pair{l, r};
    };
    const auto right = peaks({6, 0, 0}); // halfway between the distances, to the right
    EXPECT_LT(right.first, 0.01f);
    EXPECT_NEAR(right.second, 0.5f * 16000.0f / 32768.0f, 0.01f);
    const auto far = peaks({0, 0, -20});
    EXPECT_EQ(far.first + far.second, 0.0f);
}
} // namespace CoreSystemTest
