// The audio demo through the resource tool: "qrsc audio" plays events of the sample bank set (Ogg
// Vorbis clips) under SDL's disk driver, and the recorded float32 stereo PCM is measured: the
// tone's pitch and length, silence after it, and the localised voice chosen by "-loc="; "qrsc sound"
// plays a sample sound through a sound description at a pitch, and faded in.
#include "audio_video/AudioTestSupport.h"
#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace AudioEventDiskTest
{
struct Measure
{
    double m_dSeconds = 0.0;
    double m_dFrequency = 0.0;
    bool m_bSilentAfter = false;
    std::vector<float> m_vSound; // what was mixed, stereo

    // The loudest left sample between two times from the sound's start.
    float Peak(double from, double to) const
    {
        float peak = 0.0f;
        const size_t end = std::min(m_vSound.size() / 2, size_t(to * qStudio::kOutputRate));
        for (size_t i = size_t(from * qStudio::kOutputRate); i < end; ++i)
            peak = std::max(peak, std::fabs(m_vSound[2 * i]));
        return peak;
    }
};

Measure MeasureRecording(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<float> stereo(bytes.size() / sizeof(float));
    std::memcpy(stereo.data(), bytes.data(), stereo.size() * sizeof(float));
    const u32 frames = u32(stereo.size() / 2);
    u32 first = frames, last = 0;
    for (u32 i = 0; i < frames; ++i)
        if (std::fabs(stereo[2 * i]) > 1e-4f)
        {
            first = std::min(first, i);
            last = i;
        }
    Measure m;
    if (first >= last)
        return m;
    // The device plays exact zeros where the mixer fell behind (a loaded machine): such gaps are
    // cut out, so that what is measured is what was mixed.
    constexpr u32 kGap = 16;
    std::vector<float> sound;
    for (u32 i = first; i <= last;)
    {
        u32 run = 0;
        while (i + run <= last && stereo[2 * (i + run)] == 0.0f && stereo[2 * (i + run) + 1] == 0.0f)
            ++run;
        if (run >= kGap)
        {
            i += run;
            continue;
        }
        for (u32 end = i + std::max(run, 1u); i < end; ++i)
            sound.insert(sound.end(), {stereo[2 * i], stereo[2 * i + 1]});
    }
    const u32 mixed = u32(sound.size() / 2);
    m.m_dSeconds = double(mixed) / qStudio::kOutputRate;
    m.m_dFrequency = MeasureFrequency(sound, 0, mixed);
    // The recording goes on after the sound ended.
    m.m_bSilentAfter = frames - last > qStudio::kOutputRate / 10;
    m.m_vSound = std::move(sound);
    return m;
}

class AudioEventDisk : public AudioFolderTest
{
protected:
    void SetUp() override
    {
        if (!std::getenv("Q_AUDIO_EVENT_DISK"))
            GTEST_SKIP() << "the audio_event_disk test runs this";
        AudioFolderTest::SetUp();
    }
    // Runs the tool from the sample data folder (where the program runs) and measures what it played.
    Measure Record(std::vector<std::string> argv, const std::string& expected)
    {
        const std::string recording = m_sFolder + "/out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
        const std::string bankSet = Q_SAMPLE_BANKSET;
        const std::string data = bankSet.substr(0, bankSet.find("/TiklinsResources/"));
        i32 exitCode = -1;
        std::string out, err;
        const bool ran = RunPlatformProcess(argv, data.c_str(), 60'000'000, exitCode, out, err);
        unsetenv("SDL_DISKAUDIOFILE");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        EXPECT_TRUE(ran);
        EXPECT_EQ(exitCode, 0) << out << err;
        EXPECT_NE(out.find(expected), std::string::npos) << out << err;
        return MeasureRecording(recording);
    }
    Measure Play(const char* event, const char* loc)
    {
        std::vector<std::string> argv = {Q_QRSC_PATH, "audio", Q_SAMPLE_BANKSET, event};
        if (loc)
            argv.push_back(loc);
        return Record(argv, std::string("audio: played event:/") + event);
    }
};

TEST_F(AudioEventDisk, TheToneLastsOneSecondAtItsPitchAndTheVoiceFollowsTheLanguage)
{
    const Measure tone = Play("Sample/Tone440", nullptr);
    EXPECT_NEAR(tone.m_dFrequency, 440.0, 5.0);
    EXPECT_NEAR(tone.m_dSeconds, 1.0, 0.05);
    EXPECT_TRUE(tone.m_bSilentAfter);

    const Measure english = Play("Voice_EN_/Hello", nullptr);
    EXPECT_NEAR(english.m_dFrequency, 660.0, 5.0);
    const Measure french = Play("Voice_EN_/Hello", "-loc=FR");
    EXPECT_NEAR(french.m_dFrequency, 880.0, 5.0);
    EXPECT_NEAR(french.m_dSeconds, 0.5, 0.05);
}

TEST_F(AudioEventDisk, ASoundDescriptionPlaysTheSampleSoundAtItsPitchAndFadesItIn)
{
    // Tone440 through the sound library at pitch 2: an octave up, half as long.
    const Measure tone = Record({Q_QRSC_PATH, "sound", "Sounds\\Tone440.ogg", "2"}, "sound: played Sounds\\Tone440.ogg");
    EXPECT_NEAR(tone.m_dFrequency, 880.0, 5.0);
    EXPECT_NEAR(tone.m_dSeconds, 0.5, 0.05);
    EXPECT_TRUE(tone.m_bSilentAfter);

    // Faded in over half a second by the sound animation: quiet at first, half way at a quarter
    // second, full from the fade's end on.
    const Measure faded = Record({Q_QRSC_PATH, "sound", "Sounds\\Tone440.ogg", "1", "0.5"}, "sound: played");
    const float full = faded.Peak(0.6, 0.9);
    EXPECT_GT(full, 0.12f); // of the sample tones' 0.2
    EXPECT_LT(faded.Peak(0.0, 0.05), 0.2f * full);
    EXPECT_GT(faded.Peak(0.2, 0.3), 0.35f * full);
    EXPECT_LT(faded.Peak(0.2, 0.3), 0.75f * full);
    EXPECT_NEAR(faded.m_dFrequency, 440.0, 5.0);
}
} // namespace AudioEventDiskTest
