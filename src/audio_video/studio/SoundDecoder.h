// Sound files into float samples: Ogg Vorbis through libvorbisfile and WAV with 16-bit PCM. MP3
// is not decoded: its load fails with a format error.
#pragma once

#include "audio_video/studio/StudioTypes.h"

#include <string>
#include <vector>

namespace qStudio
{
struct DecodedSound
{
    std::vector<float> m_vSamples; // interleaved
    u32 m_uChannels = 0;
    u32 m_uRate = 0;

    u32 GetFrameCount() const { return m_uChannels ? u32(m_vSamples.size() / m_uChannels) : 0; }
};

// Decodes a file named by engine path; the result names why it failed.
Result DecodeSoundFile(const char* path, DecodedSound& out);
// Decodes bytes in memory (format from their header: "RIFF" WAV, "OggS" Vorbis, else bad).
Result DecodeSoundMemory(const u8* data, size_t size, DecodedSound& out);
// Interleaved 16-bit PCM.
Result DecodePcm16(const void* data, u32 byteLength, u32 rate, u32 channels, DecodedSound& out);
} // namespace qStudio
