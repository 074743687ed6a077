// Decoding a 10 s stereo Ogg Vorbis sound (48 kHz) from memory, side by side:
// - Loader: the audio layer's sound decoder (DecodeSoundMemory), as sounds and clips load.
// - Peer: plain libvorbisfile over the same memory callbacks, ov_read into 16-bit PCM.
// The loader should take at most 1.1 times the peer's time: DecodeRatio times the two in alternating
// pairs and reports the loader's median over the peer's.
#include "audio_video/studio/SoundDecoder.h"

#include "OggToneEncoder.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include "../PairedRatio.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Encodes one tone on first use, aborting if that fails, and decodes the same bytes with the audio
// layer and with plain libvorbisfile. The peer reads them through Reader and its Read, Seek and
// Tell callbacks, which act like a file over memory. Both decode functions return whether the
// sound was accepted, and the benchmarks turn a refusal into an error.
const std::vector<u8>& TenSeconds()
{
    static const std::vector<u8> bytes = [] {
        std::vector<u8> out;
        if (!EncodeVorbisTone(440.0f, 10.0f, 2, out))
            std::abort();
        return out;
    }();
    return bytes;
}

struct Reader
{
    const u8* m_pData;
    size_t m_uSize;
    // Stays between 0 and m_uSize; the subtraction in Read relies on that to not wrap around.
    size_t m_uAt;
};

size_t Read(void* buffer, size_t size, size_t count, void* source)
{
    auto* r = static_cast<Reader*>(source);
    const size_t n = std::min(size * count, r->m_uSize - r->m_uAt);
    std::memcpy(buffer, r->m_pData + r->m_uAt, n);
    r->m_uAt += n;
    // Counts whole items, as fread does; the test avoids dividing by a zero item size.
    return size ? n / size : 0;
}

int Seek(void* source, ogg_int64_t offset, int whence)
{
    auto* r = static_cast<Reader*>(source);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(r->m_uAt) : ogg_int64_t(r->m_uSize);
    // An out-of-range target fails and leaves the position alone. The very end is allowed, as
    // libvorbisfile seeks there to learn the length.
    if (base + offset < 0 || base + offset > ogg_int64_t(r->m_uSize))
        return -1;
    r->m_uAt = size_t(base + offset);
    return 0;
}

long Tell(void* source) { return long(static_cast<Reader*>(source)->m_uAt); }

bool LoaderDecode(const std::vector<u8>& bytes)
{
    qStudio::DecodedSound sound;
    const bool ok = qStudio::DecodeSoundMemory(bytes.data(), bytes.size(), sound) == qStudio::Result::Ok;
    benchmark::DoNotOptimize(sound.m_vSamples.data());
    return ok;
}

bool PeerDecode(const std::vector<u8>& bytes)
{
    Reader reader{bytes.data(), bytes.size(), 0};
    OggVorbis_File file;
    // The close callback is null because Reader is a local with nothing to close.
    if (ov_open_callbacks(&reader, &file, nullptr, 0, ov_callbacks{Read, Seek, nullptr, Tell}) != 0)
        return false;
    std::vector<char> pcm;
    // Four bytes a frame, for two 16-bit channels: 10 s at 48 kHz is 1,920,000 bytes, reserved at
    // once so that appending does not reallocate.
    pcm.reserve(size_t(ov_pcm_total(&file, -1)) * 4);
    char buffer[8192];
    int section = 0;
    // Asks for little-endian, 2-byte, signed samples. ov_read returns the bytes written, 0 at the
    // end and a negative value on an error.
    for (long n; (n = ov_read(&file, buffer, sizeof(buffer), 0, 2, 1, &section)) > 0;)
        pcm.insert(pcm.end(), buffer, buffer + n);
    ov_clear(&file);
    benchmark::DoNotOptimize(pcm.data());
    return true;
}

void BM_SoundLoaderDecode(benchmark::State& state)
{
    const std::vector<u8>& bytes = TenSeconds();
    for (auto _ : state)
        if (!LoaderDecode(bytes))
            state.SkipWithError("the loader refused the sound");
    // Counts the compressed input bytes, not the PCM produced.
    state.SetBytesProcessed(i64(state.iterations()) * i64(bytes.size()));
}
BENCHMARK(BM_SoundLoaderDecode)->Unit(benchmark::kMillisecond);

void BM_PlainOvRead(benchmark::State& state)
{
    const std::vector<u8>& bytes = TenSeconds();
    for (auto _ : state)
        if (!PeerDecode(bytes))
        {
            state.SkipWithError("libvorbisfile refused the sound");
            break;
        }
    state.SetBytesProcessed(i64(state.iterations()) * i64(bytes.size()));
}
BENCHMARK(BM_PlainOvRead)->Unit(benchmark::kMillisecond);
void DecodeRatio(benchmark::State& state)
{
    const std::vector<u8>& bytes = TenSeconds();
    bool ok = true;
    auto timed = [&](bool (*decode)(const std::vector<u8>&)) {
        const auto start = std::chrono::steady_clock::now();
        // The decode call stands first so that it still runs after an earlier failure; the other
        // way round, && would skip it and time nothing.
        ok = decode(bytes) && ok;
        return std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
    };
    SPairedMedians medians;
    // The peer goes first, so Ratio() is the loader's time over the peer's.
    for (auto _ : state)
        medians = TimePairs(21, [&] { return timed(PeerDecode); }, [&] { return timed(LoaderDecode); });
    if (!ok)
        state.SkipWithError("a decoder refused the sound");
    state.counters["ratio"] = medians.Ratio();
    state.counters["ms_peer"] = medians.m_fFirst * 1e3;
    state.counters["ms_loader"] = medians.m_fSecond * 1e3;
}
BENCHMARK(DecodeRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
