// Mixing N voices of decoded float audio into the device's buffer, as the device's thread asks for
// it (1024 frames a block, stereo float, 48 kHz), timed in alternating pairs:
// - Mixer: the audio layer's core (System::Render: its lock, the channels' gains, pitch stepping,
//   loops, the output's limit), 32 looping 2D voices at their own rate.
// - Plain loop: the same sums over the same decoded samples (each voice's sample times its two
//   gains, added into the buffer, then limited to [-1, 1]).
// - Floor: only the bytes a mix must touch (each voice's samples read once, the block read and
//   written once a voice), summed without gains, in runs the compiler vectorises.
// The figure is the mixer's time over the plain loop's; the floor's over the plain loop's is beside
// it.
#include "audio_video/studio/CoreSystem.h"

#include "../PairedRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr u32 kVoices = 32;
constexpr u32 kBlock = 1024;
constexpr u32 kBlocksTimed = 47; // about a second of sound
constexpr u32 kSoundFrames = qStudio::kOutputRate / 2;

// Voice v: a sine of its own frequency, half a second, 16-bit mono.
std::vector<i16> VoicePcm(u32 v)
{
    std::vector<i16> pcm(kSoundFrames);
    for (u32 i = 0; i < kSoundFrames; ++i)
        pcm[i] = i16(8000.0 * std::sin(2.0 * M_PI * (200.0 + 20.0 * v) * i / qStudio::kOutputRate));
    return pcm;
}

struct SMixer
{
    qStudio::System m_oSystem;
    SMixer()
    {
        m_oSystem.SetOutput(qStudio::OutputType::Offline);
        m_oSystem.Init(64);
        for (u32 v = 0; v < kVoices; ++v)
        {
            const std::vector<i16> pcm = VoicePcm(v);
            qStudio::SoundHandle sound;
            m_oSystem.CreateSoundPcm16(pcm.data(), u32(pcm.size() * 2), qStudio::kOutputRate, 1,
                                       qStudio::kMode2d | qStudio::kModeLoopNormal, &sound);
            qStudio::ChannelHandle channel;
            m_oSystem.PlaySound(sound, false, &channel);
            m_oSystem.ChannelSetVolume(channel, 0.05f);
        }
    }
};

struct SPlainVoice
{
    std::vector<float> m_vSamples;
    u32 m_uAt = 0;
    float m_fGainL = 0.05f, m_fGainR = 0.05f;
};

void PlainMix(std::vector<SPlainVoice>& voices, float* out, u32 count)
{
    std::fill(out, out + size_t(count) * 2, 0.0f);
    for (SPlainVoice& voice : voices)
    {
        const u32 frames = u32(voice.m_vSamples.size());
        for (u32 i = 0; i < count; ++i)
        {
            const float s = voice.m_vSamples[voice.m_uAt];
            out[2 * i] += s * voice.m_fGainL;
            out[2 * i + 1] += s * voice.m_fGainR;
            if (++voice.m_uAt == frames)
                voice.m_uAt = 0;
        }
    }
    for (size_t i = 0; i < size_t(count) * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void TouchMix(std::vector<SPlainVoice>& voices, float* out, u32 count)
{
    std::fill(out, out + size_t(count) * 2, 0.0f);
    for (SPlainVoice& voice : voices)
    {
        const u32 frames = u32(voice.m_vSamples.size());
        for (u32 i = 0; i < count;)
        {
            const u32 n = std::min(count - i, frames - voice.m_uAt);
            const float* s = voice.m_vSamples.data() + voice.m_uAt;
            float* o = out + size_t(i) * 2;
            for (u32 k = 0; k < n; ++k)
            {
                o[2 * k] += s[k];
                o[2 * k + 1] += s[k];
            }
            i += n;
            voice.m_uAt += n;
            if (voice.m_uAt == frames)
                voice.m_uAt = 0;
        }
    }
}

template <class TMix>
f64 TimeBlocks(TMix mix, std::vector<float>& buffer)
{
    const auto start = std::chrono::steady_clock::now();
    for (u32 b = 0; b < kBlocksTimed; ++b)
    {
        mix(buffer.data(), kBlock);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
}

void MixRatio(benchmark::State& state)
{
    SMixer mixer;
    std::vector<SPlainVoice> plain(kVoices);
    for (u32 v = 0; v < kVoices; ++v)
        for (i16 sample : VoicePcm(v))
            plain[v].m_vSamples.push_back(float(sample) / 32768.0f);
    std::vector<float> buffer(kBlock * 2);
    std::vector<SPlainVoice> touched = plain;
    const auto plainBlocks = [&] { return TimeBlocks([&](float* out, u32 n) { PlainMix(plain, out, n); }, buffer); };
    SPairedMedians medians, floor;
    for (auto _ : state)
    {
        medians = TimePairs(40, plainBlocks, [&] {
            return TimeBlocks([&](float* out, u32 n) { mixer.m_oSystem.Render(out, n); }, buffer);
        });
        floor = TimePairs(40, plainBlocks, [&] {
            return TimeBlocks([&](float* out, u32 n) { TouchMix(touched, out, n); }, buffer);
        });
    }
    state.counters["ratio"] = medians.Ratio();
    state.counters["floor"] = floor.Ratio();
    state.counters["us_plain_per_block"] = medians.m_fFirst * 1e6 / kBlocksTimed;
    state.counters["us_mixer_per_block"] = medians.m_fSecond * 1e6 / kBlocksTimed;
    state.counters["voices"] = kVoices;
}
BENCHMARK(MixRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
