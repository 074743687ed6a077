// A temporary folder for audio fixtures: files written by POSIX path, named by engine path.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio_video/studio/StudioTypes.h"

// A mono 16-bit WAV of a sine.
inline std::string MakeSineWav(float frequency, float seconds, u32 rate = 48000)
{
    // The cast drops a fraction of a frame: 0.5 s at 48000 gives 24000 frames.
    const u32 frames = u32(seconds * float(rate));
    std::string data;
    for (u32 i = 0; i < frames; ++i)
    {
        // The peak of 16000 is about half of the 16-bit range, so the rounded value fits i16.
        const i16 v = i16(std::lround(16000.0 * std::sin(2.0 * M_PI * frequency * i / rate)));
        data.push_back(char(v & 0xFF));
        data.push_back(char((v >> 8) & 0xFF));
    }
    auto u32le = [](u32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16le = [](u16 v) { return std::string{char(v), char(v >> 8)}; };
    // 36 counts what follows the RIFF size field before the samples: 4 for "WAVE", 24 for the
    // format chunk, 8 for the data chunk's head. One second at 48000 has 96000 data bytes and a
    // RIFF size of 96036.
    return "RIFF" + u32le(36 + u32(data.size())) + "WAVEfmt " + u32le(16) + u16le(1) + u16le(1) + u32le(rate) +
           u32le(rate * 2) + u16le(2) + u16le(16) + "data" + u32le(u32(data.size())) + data;
}

// Zero crossings upwards per second of the left channel.
inline double MeasureFrequency(const std::vector<float>& stereo, u32 from, u32 to)
{
    u32 crossings = 0;
    // Starts one past from because each frame is compared with the one before it; landing exactly
    // on zero counts as the crossing.
    for (u32 i = from + 1; i < to; ++i)
        crossings += stereo[2 * (i - 1)] < 0.0f && stereo[2 * i] >= 0.0f ? 1 : 0;
    // The span's length is the divisor, so to must lie past from.
    return crossings * double(qStudio::kOutputRate) / double(to - from);
}

class AudioFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, since mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/qAudioTestXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_sFolder = pattern;
    }
    void TearDown() override
    {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code error;
        std::filesystem::remove_all(m_sFolder, error);
    }
    static std::string EnginePath(std::string posix)
    {
        for (char& c : posix)
            if (c == '/')
                c = '\\';
        return posix;
    }
    // Writes name (which may hold "/" folders) and returns its engine path.
    std::string Make(const std::string& name, const std::string& text) const
    {
        const std::string posix = m_sFolder + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(posix).parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(posix, std::ios::binary) << text;
        return EnginePath(posix);
    }

    std::string m_sFolder;
};
