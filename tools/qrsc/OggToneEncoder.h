// Ogg Vorbis tones made with libvorbisenc, for the sample sounds and the decode benchmark. The
// stream serial is fixed, so the same tone gives the same bytes each run.
#pragma once

#include "platform/Types.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <vector>

// frames of sample(frame) on every channel, as Ogg Vorbis bytes.
template <class Sample>
bool EncodeVorbis(u32 frames, u32 channels, u32 rate, Sample sample, std::vector<u8>& out)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, long(channels), long(rate), 0.5f) != 0)
    {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x51415544);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    auto append = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    while (ogg_stream_flush(&stream, &page) != 0)
        append(page);
    u32 done = 0;
    bool ended = false;
    while (!ended)
    {
        const u32 n = std::min<u32>(1024, frames - done);
        if (n == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (u32 i = 0; i < n; ++i)
            {
                const float v = sample(done + i);
                for (u32 c = 0; c < channels; ++c)
                    buffer[c][i] = v;
            }
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    append(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

// A sine of frequency for seconds and of the given amplitude on every channel, as Ogg Vorbis bytes.
inline bool EncodeVorbisTone(float frequency, float seconds, u32 channels, std::vector<u8>& out, u32 rate = 48000,
                             float amplitude = 0.5f)
{
    return EncodeVorbis(
        u32(seconds * float(rate)), channels, rate,
        [&](u32 frame) { return amplitude * float(std::sin(2.0 * M_PI * frequency * double(frame) / rate)); }, out);
}

// A melody: notes (in Hz) of noteSeconds each, one sine whose phase runs on from note to note (no
// click, no silence between them), at the given amplitude; the last note ends where the sine
// crosses zero, so that a loop of it joins without a step.
inline bool EncodeVorbisMelody(const std::vector<float>& notes, float noteSeconds, u32 channels, std::vector<u8>& out,
                               u32 rate = 48000, float amplitude = 0.2f)
{
    if (notes.empty())
        return false;
    const u32 perNote = u32(noteSeconds * float(rate));
    // The phase at each note's start, in cycles, and where the last note's whole cycles end.
    std::vector<double> start(notes.size() + 1, 0.0);
    for (size_t i = 0; i < notes.size(); ++i)
        start[i + 1] = start[i] + double(notes[i]) * perNote / rate;
    const double last = notes.back();
    const double wholeCycles = std::floor(start.back());
    const u32 frames = u32(perNote * (notes.size() - 1) + (wholeCycles - start[notes.size() - 1]) * rate / last);
    return EncodeVorbis(
        frames, channels, rate,
        [&](u32 frame) {
            const size_t note = std::min<size_t>(frame / perNote, notes.size() - 1);
            const double phase = start[note] + double(notes[note]) * (frame - note * perNote) / rate;
            return amplitude * float(std::sin(2.0 * M_PI * phase));
        },
        out);
}
