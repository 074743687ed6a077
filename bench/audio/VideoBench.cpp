// Decoding and converting the sample video (30 frames of 160 x 96), side by side:
// - Decoder: the video layer's Theora decoder, opened, played and advanced a frame at a time to
//   its end, converting every frame to RGBA.
// - Peer: a plain libogg/libtheora loop over the same file in 4096-byte reads, th_decode_packetin
//   and th_decode_ycbcr_out at the decoder's starting post-processing level, with the same BT.601 fixed-point conversion through a clamp table.
// The decoder should take at most 1.15 times the peer's time.
#include "audio_video/video/TheoraVideoDecoder.h"

#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
void BM_TheoraDecoderPlay(benchmark::State& state)
{
    const qCTString<> path(Q_SAMPLE_VIDEO);
    std::vector<u32> texels(160 * 96);
    for (auto _ : state)
    {
        qCTheoraVideoDecoder decoder;
        if (!decoder.OpenStream(path, false, 0))
        {
            state.SkipWithError("the sample video does not open");
            return;
        }
        decoder.StartPlaying(0.0f);
        while (decoder.Advance(1.0f / 15.0f, texels.data()) != qIVideoDecoder::Result_EndOfFile)
        {
        }
        benchmark::DoNotOptimize(texels.data());
        decoder.CloseStream();
    }
}
BENCHMARK(BM_TheoraDecoderPlay)->Unit(benchmark::kMicrosecond);

u8 gClamp[1024];

void ConvertFrame(const th_ycbcr_buffer planes, u32 width, u32 height, u8* out)
{
    for (u32 y = 0; y < height; ++y)
    {
        const u8* luma = planes[0].data + y * planes[0].stride;
        const u8* cb = planes[1].data + (y >> 1) * planes[1].stride;
        const u8* cr = planes[2].data + (y >> 1) * planes[2].stride;
        for (u32 x = 0; x < width; ++x, out += 4)
        {
            const int c = 76309 * (luma[x] - 16);
            const int u = cb[x >> 1] - 128;
            const int v = cr[x >> 1] - 128;
            out[0] = gClamp[((c + 104597 * v + 32768) >> 16) + 384];
            out[1] = gClamp[((c - 25675 * (u + v) + 32768) >> 16) + 384];
            out[2] = gClamp[((c + 132201 * u + 32768) >> 16) + 384];
            out[3] = 255;
        }
    }
}

void BM_PlainTheoraLoop(benchmark::State& state)
{
    for (int i = 0; i < 1024; ++i)
        gClamp[i] = u8(i < 384 ? 0 : (i > 384 + 255 ? 255 : i - 384));
    std::vector<u8> texels(160 * 96 * 4);
    for (auto _ : state)
    {
        FILE* file = std::fopen(Q_SAMPLE_VIDEO, "rb");
        if (!file)
        {
            state.SkipWithError("the sample video does not open");
            return;
        }
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        ogg_stream_state stream;
        bool haveStream = false;
        th_info info;
        th_comment comment;
        th_info_init(&info);
        th_comment_init(&comment);
        th_setup_info* setup = nullptr;
        th_dec_ctx* decoder = nullptr;
        ogg_page page;
        ogg_packet packet;
        for (;;)
        {
            char* buffer = ogg_sync_buffer(&sync, 4096);
            const size_t got = std::fread(buffer, 1, 4096, file);
            ogg_sync_wrote(&sync, long(got));
            if (got == 0)
                break;
            while (ogg_sync_pageout(&sync, &page) > 0)
            {
                if (!haveStream)
                {
                    ogg_stream_init(&stream, ogg_page_serialno(&page));
                    haveStream = true;
                }
                ogg_stream_pagein(&stream, &page);
                while (ogg_stream_packetout(&stream, &packet) > 0)
                {
                    if (!decoder)
                    {
                        if (th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                            continue;
                        decoder = th_decode_alloc(&info, setup);
                        // The same post-processing as the decoder starts with: the most there is.
                        int level = 0;
                        th_decode_ctl(decoder, TH_DECCTL_GET_PPLEVEL_MAX, &level, sizeof(level));
                        th_decode_ctl(decoder, TH_DECCTL_SET_PPLEVEL, &level, sizeof(level));
                    }
                    ogg_int64_t granule = 0;
                    if (th_decode_packetin(decoder, &packet, &granule) >= 0)
                    {
                        th_ycbcr_buffer planes;
                        th_decode_ycbcr_out(decoder, planes);
                        ConvertFrame(planes, info.frame_width, info.frame_height, texels.data());
                    }
                }
            }
        }
        benchmark::DoNotOptimize(texels.data());
        if (decoder)
            th_decode_free(decoder);
        th_setup_free(setup);
        if (haveStream)
            ogg_stream_clear(&stream);
        th_info_clear(&info);
        th_comment_clear(&comment);
        ogg_sync_clear(&sync);
        std::fclose(file);
    }
}
BENCHMARK(BM_PlainTheoraLoop)->Unit(benchmark::kMicrosecond);
} // namespace
