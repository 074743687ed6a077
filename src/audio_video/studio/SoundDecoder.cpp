/*
 * Picks a decoder from the first bytes of a sound and fills one interleaved float buffer with its
 * channel count and rate. A path is read whole into memory and then takes the same route as bytes
 * already there. WAV data is walked chunk by chunk down to the 16-bit converter, while Vorbis is
 * pulled by libvorbisfile through callbacks over the memory block. A failed decode can leave the
 * output partly filled, so the Result must be checked before the samples are used.
 */
#include "audio_video/studio/SoundDecoder.h"

#include "kernel/files/File.h"

#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qStudio
{
namespace
{
// Little-endian whatever the host: bytes 10 27 00 00 (hex) give 0x2710, 10000. Widening before the
// shift keeps the top byte out of a signed int's sign bit.
u32 ReadU32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
u16 ReadU16(const u8* p) { return u16(p[0] | p[1] << 8); }

Result DecodeWav(const u8* data, size_t size, DecodedSound& out)
{
    if (size < 12 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Result::ErrFileBad;
    u32 channels = 0, rate = 0, bits = 0, format = 0;
    size_t at = 12;
    while (at + 8 <= size)
    {
        const u32 chunk = ReadU32(data + at + 4);
        const size_t body = at + 8;
        // Compared by subtraction, since body + chunk could wrap where size_t is 32 bits; the loop
        // condition already guarantees body <= size.
        if (chunk > size - body)
            return Result::ErrFileBad;
        if (std::memcmp(data + at, "fmt ", 4) == 0 && chunk >= 16)
        {
            format = ReadU16(data + body);
            channels = ReadU16(data + body + 2);
            rate = ReadU32(data + body + 4);
            bits = ReadU16(data + body + 14);
        }
        else if (std::memcmp(data + at, "data", 4) == 0)
        {
            // The format fields are still zero if no "fmt " chunk came before the data, so that
            // order fails here too.
            if (format != 1 || bits != 16)
                return Result::ErrFormat;
            return DecodePcm16(data + body, chunk, rate, channels, out);
        }
        // Chunks are padded to an even length: a 5-byte chunk with its body at 20 puts the next
        // header at 26.
        at = body + chunk + (chunk & 1);
    }
    return Result::ErrFileBad;
}

struct MemoryReader
{
    const u8* m_pData;
    size_t m_uSize;
    size_t m_uAt;
};

size_t ReadMemory(void* buffer, size_t size, size_t count, void* source)
{
    auto* reader = static_cast<MemoryReader*>(source);
    const size_t wanted = size * count;
    // m_uAt never passes m_uSize, here or in SeekMemory, so the subtraction cannot wrap; at the
    // end it yields 0, which the library takes as end of data.
    const size_t n = std::min(wanted, reader->m_uSize - reader->m_uAt);
    std::memcpy(buffer, reader->m_pData + reader->m_uAt, n);
    reader->m_uAt += n;
    return size ? n / size : 0;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* reader = static_cast<MemoryReader*>(source);
    const i64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? i64(reader->m_uAt) : i64(reader->m_uSize);
    const i64 to = base + offset;
    if (to < 0 || to > i64(reader->m_uSize))
        return -1;
    reader->m_uAt = size_t(to);
    return 0;
}

long TellMemory(void* source) { return long(static_cast<MemoryReader*>(source)->m_uAt); }

Result DecodeVorbis(const u8* data, size_t size, DecodedSound& out)
{
    MemoryReader reader{data, size, 0};
    // No close callback: the bytes belong to the caller and outlive the decode.
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return Result::ErrFileBad;
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1)
    {
        ov_clear(&file);
        return Result::ErrFileBad;
    }
    out.m_uChannels = u32(info->channels);
    out.m_uRate = u32(info->rate);
    out.m_vSamples.clear();
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    // Only a reservation to spare regrowth; an unknown or huge length skips it and the loop below
    // grows the buffer as frames arrive.
    if (total > 0 && total < (ogg_int64_t(1) << 28))
        out.m_vSamples.reserve(size_t(total) * out.m_uChannels);
    Result result = Result::Ok;
    for (;;)
    {
        float** pcm = nullptr;
        int section = 0;
        const long frames = ov_read_float(&file, &pcm, 4096, &section);
        if (frames == 0)
            break;
        if (frames < 0)
        {
            result = Result::ErrFileBad;
            break;
        }
        // A chained stream may change its layout: such files are refused.
        const vorbis_info* now = ov_info(&file, section);
        if (!now || u32(now->channels) != out.m_uChannels)
        {
            result = Result::ErrFileBad;
            break;
        }
        const size_t at = out.m_vSamples.size();
        out.m_vSamples.resize(at + size_t(frames) * out.m_uChannels);
        float* to = out.m_vSamples.data() + at;
        // The library returns one array per channel; stereo is written out as L0 R0 L1 R1.
        for (long f = 0; f < frames; ++f)
            for (u32 c = 0; c < out.m_uChannels; ++c)
                *to++ = pcm[c][f];
    }
    ov_clear(&file);
    return result;
}
} // namespace

Result DecodePcm16(const void* data, u32 byteLength, u32 rate, u32 channels, DecodedSound& out)
{
    if (!data || channels < 1 || channels > 8 || rate < 1)
        return Result::ErrInvalidParam;
    const u8* bytes = static_cast<const u8*>(data);
    // Drops a trailing partial frame: 11 bytes of stereo hold 5 samples, of which 4 are kept.
    const u32 count = byteLength / 2 / channels * channels;
    out.m_uChannels = channels;
    out.m_uRate = rate;
    out.m_vSamples.resize(count);
    // -32768 becomes -1.0 and 32767 just under 1.0.
    for (u32 i = 0; i < count; ++i)
        out.m_vSamples[i] = float(i16(ReadU16(bytes + 2 * i))) / 32768.0f;
    return Result::Ok;
}

Result DecodeSoundMemory(const u8* data, size_t size, DecodedSound& out)
{
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0)
        return DecodeWav(data, size, out);
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return DecodeVorbis(data, size, out);
    // An ID3 tag or an MPEG frame sync (eleven set bits, as in FF FB) is told apart from unknown
    // data only to give the more exact error.
    if (size >= 3 && (std::memcmp(data, "ID3", 3) == 0 || (data[0] == 0xFF && (data[1] & 0xE0) == 0xE0)))
        return Result::ErrFormat;
    return Result::ErrFileBad;
}

Result DecodeSoundFile(const char* path, DecodedSound& out)
{
    // Through the one file reader: a folder or a FIFO in the clip's place is refused, never waited on.
    qCWholeFile file;
    if (!file.Open(qCFilePath(path)))
        return file.GetError() == ENOENT || file.GetError() == ENOTDIR ? Result::ErrFileNotFound : Result::ErrFileBad;
    std::vector<u8> bytes(size_t(file.GetSize()));
    if (!file.Read(bytes.data()))
        return Result::ErrFileBad;
    return DecodeSoundMemory(bytes.data(), bytes.size(), out);
}
} // namespace qStudio
