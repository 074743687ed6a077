// The Ogg Theora decoder on the sample video (four colour bars and a white square moving 4 pixels
// a frame, 15 fps): sizes, colours, pacing on the caller's clock, dropping late frames and the end
// of the file; a short file whose data pages come in the same read as its headers, and one made by
// ffmpeg; and files it must refuse.
#include "audio_video/video/TheoraVideoDecoder.h"

#include "kernel/files/File.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const qCTString<> kSample(Q_SAMPLE_VIDEO);

struct qSFrame
{
    std::vector<u32> m_vTexels = std::vector<u32>(160 * 96, 0);
    const u8* At(u32 x, u32 y) const { return reinterpret_cast<const u8*>(&m_vTexels[y * 160 + x]); }
    // The first column of the square's row that is white.
    int SquareX() const
    {
        for (u32 x = 0; x < 160; ++x)
            if (At(x, 48)[0] > 230 && At(x, 48)[1] > 230 && At(x, 48)[2] > 230)
                return int(x);
        return -1;
    }
};

u32 Step(qCTheoraVideoDecoder& decoder, float dt, qSFrame& frame) { return decoder.Advance(dt, frame.m_vTexels.data()); }

std::string WriteTemp(const char* name, const std::vector<u8>& bytes)
{
    const std::string path = ::testing::TempDir() + name;
    EXPECT_TRUE(WriteBinaryFile(qCTString<>(path.c_str()), bytes.data(), bytes.size()));
    return path;
}

void AppendPages(ogg_stream_state& stream, std::vector<u8>& out, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) > 0 : ogg_stream_pageout(&stream, &page) > 0)
    {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
}

// A 160 x 96 video of one colour (video-range Y, Cb, Cr) at 15 fps, made by libtheora's encoder:
// one key frame, then frames that repeat it, the data packed into as few pages as the stream takes.
std::vector<u8> EncodeStillVideo(u32 frames, const u8 (&colour)[3])
{
    th_info info;
    th_info_init(&info);
    info.frame_width = info.pic_width = 160;
    info.frame_height = info.pic_height = 96;
    info.fps_numerator = 15;
    info.fps_denominator = 1;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.pixel_fmt = TH_PF_420;
    info.quality = 32;
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    std::vector<u8> out;
    if (!encoder)
        return out;
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5117);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    for (bool first = true; th_encode_flushheader(encoder, &comment, &packet) > 0; first = false)
    {
        ogg_stream_packetin(&stream, &packet);
        if (first)
            AppendPages(stream, out, true); // the beginning page holds the first header alone
    }
    AppendPages(stream, out, true);
    th_comment_clear(&comment);
    std::vector<u8> y(160 * 96, colour[0]), cb(80 * 48, colour[1]), cr(80 * 48, colour[2]);
    th_ycbcr_buffer planes;
    planes[0] = {160, 96, 160, y.data()};
    planes[1] = {80, 48, 80, cb.data()};
    planes[2] = {80, 48, 80, cr.data()};
    for (u32 frame = 0; frame < frames; ++frame)
    {
        EXPECT_EQ(th_encode_ycbcr_in(encoder, planes), 0);
        while (th_encode_packetout(encoder, frame + 1 == frames, &packet) > 0)
            ogg_stream_packetin(&stream, &packet);
        AppendPages(stream, out, false);
    }
    AppendPages(stream, out, true);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    return out;
}

std::vector<u8> SampleBytes()
{
    qCTVector<u8> data;
    EXPECT_TRUE(ReadBinaryFile(kSample, data));
    return std::vector<u8>(data.begin(), data.end());
}
} // namespace

TEST(TheoraVideoDecoder, ConvertsKnownSamplesInFixedPoint)
{
    struct
    {
        u8 y, cb, cr;
        u8 rgb[3];
    } cases[] = {
        {16, 128, 128, {0, 0, 0}},       {235, 128, 128, {255, 255, 255}}, {91, 104, 198, {199, 69, 39}},
        {66, 198, 117, {41, 35, 199}},   {0, 255, 0, {0, 0, 238}},         {255, 0, 255, {255, 255, 20}},
    };
    for (const auto& c : cases)
    {
        u8 rgb[3];
        ConvertYCbCrToRgb(c.y, c.cb, c.cr, rgb);
        EXPECT_EQ(rgb[0], c.rgb[0]) << int(c.y);
        EXPECT_EQ(rgb[1], c.rgb[1]) << int(c.y);
        EXPECT_EQ(rgb[2], c.rgb[2]) << int(c.y);
    }
}

TEST(TheoraVideoDecoder, PlaysTheSampleOnTheCallersClock)
{
    qCTheoraVideoDecoder decoder;
    ASSERT_TRUE(decoder.OpenStream(kSample, true, 0));
    EXPECT_TRUE(decoder.GetFrameSize() == qCInt2(160, 96));
    EXPECT_TRUE(decoder.GetPictureSize() == qCInt2(160, 90));
    EXPECT_TRUE(decoder.GetPictureOffset() == qCInt2(0, 2));
    EXPECT_EQ(decoder.GetPixelAlignment(), 4u);
    decoder.StartPlaying(0.0f);

    // The first frame comes on the first step at time 0: its bars in the fixed-point colours.
    qSFrame frame;
    ASSERT_EQ(Step(decoder, 0.0f, frame), qIVideoDecoder::Result_NewFrame);
    const u8 bars[4][3] = {{91, 104, 198}, {131, 81, 69}, {66, 198, 117}, {172, 58, 139}};
    for (u32 bar = 0; bar < 4; ++bar)
    {
        u8 expected[3];
        ConvertYCbCrToRgb(bars[bar][0], bars[bar][1], bars[bar][2], expected);
        const u8* texel = frame.At(bar * 40 + 20, 20);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(texel[c], expected[c], 10) << bar << " " << c;
        EXPECT_EQ(texel[3], 255);
    }
    EXPECT_NEAR(frame.SquareX(), 8, 1);

    // A frame's time is its end, 1/15 s apart: a step not past the last shown frame writes nothing
    // (the next frame waits, decoded), the next one shows it.
    EXPECT_EQ(Step(decoder, 0.01f, frame), qIVideoDecoder::Result_NoFrame);
    EXPECT_NEAR(frame.SquareX(), 8, 1);
    EXPECT_EQ(Step(decoder, 0.09f, frame), qIVideoDecoder::Result_NewFrame);
    EXPECT_NEAR(frame.SquareX(), 12, 1);
    EXPECT_EQ(decoder.GetFramesDropped(), 0u);

    // A one-second jump to 1.1 s skips the late frames 2 to 15, lowering post-processing, and
    // shows frame 16 (ending at 17/15 s).
    const int levelBefore = decoder.GetPostProcessingLevel();
    EXPECT_EQ(Step(decoder, 1.0f, frame), qIVideoDecoder::Result_NewFrame);
    EXPECT_EQ(decoder.GetFramesDropped(), 14u);
    EXPECT_NEAR(frame.SquareX(), 8 + 4 * 16, 1);
    if (levelBefore > 0)
    {
        EXPECT_LT(decoder.GetPostProcessingLevel(), levelBefore);
    }

    // Running on reaches the end of the file.
    u32 result = qIVideoDecoder::Result_NewFrame;
    for (int i = 0; i < 100 && result != qIVideoDecoder::Result_EndOfFile; ++i)
        result = Step(decoder, 0.1f, frame);
    EXPECT_EQ(result, qIVideoDecoder::Result_EndOfFile);
    EXPECT_TRUE(decoder.IsFinished());

    // Closed, it opens again from the start.
    decoder.CloseStream();
    EXPECT_TRUE(decoder.GetFrameSize() == qCInt2());
    ASSERT_TRUE(decoder.OpenStream(kSample, false, 1));
    decoder.StartPlaying(0.0f);
    ASSERT_EQ(Step(decoder, 0.0f, frame), qIVideoDecoder::Result_NewFrame);
    const u8* raw = frame.At(20, 20); // mode 1: the samples themselves
    EXPECT_NEAR(raw[0], 91, 6);
    EXPECT_NEAR(raw[1], 104, 6);
    EXPECT_NEAR(raw[2], 198, 6);
    EXPECT_EQ(raw[3], 255);
}

TEST(TheoraVideoDecoder, AShortFileShowsItsFirstFrameOnTheFirstDecode)
{
    // Short enough to come whole in the decoder's first 4096-byte read, headers and data alike.
    const u8 red[3] = {91, 104, 198};
    for (u32 frames : {1u, 30u})
    {
        const std::vector<u8> bytes = EncodeStillVideo(frames, red);
        ASSERT_GT(bytes.size(), 0u);
        ASSERT_LT(bytes.size(), 4096u) << frames;
        qCTheoraVideoDecoder decoder;
        ASSERT_TRUE(decoder.OpenStream(qCTString<>(WriteTemp("still.ogv", bytes).c_str()), false, 0)) << frames;
        decoder.StartPlaying(0.0f);
        qSFrame frame;
        const u32 first = Step(decoder, 0.0f, frame);
        EXPECT_EQ(first, qIVideoDecoder::Result_NewFrame) << frames;
        EXPECT_EQ(decoder.GetFramesShown(), 1u) << frames;
        u8 expected[3];
        ConvertYCbCrToRgb(red[0], red[1], red[2], expected);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(frame.At(80, 48)[c], expected[c], 10) << frames << " " << c;
        // It plays on to its end, a frame every 1/15 s.
        u32 result = first;
        for (int i = 0; i < 100 && result != qIVideoDecoder::Result_EndOfFile; ++i)
            result = Step(decoder, 1.0f / 15.0f, frame);
        EXPECT_EQ(result, qIVideoDecoder::Result_EndOfFile);
        EXPECT_GE(decoder.GetFramesShown(), frames * 9 / 10) << frames;
    }
}

// A file of ffmpeg's own Ogg muxer: 2 s, 64 x 48 at 15 fps, of one colour (RGB 48, 80, 200) with a white
// 8 x 8 square at row 32 moving right 2 pixels a frame, one key frame, made once by ffmpeg and kept
// beside this test:
//   ffmpeg -f lavfi -i "color=c=0x3050c8:s=64x48:r=15:d=2[a];color=c=white:s=8x8:r=15:d=2[b];
//          [a][b]overlay=x='n*2':y=32" -c:v libtheora -q:v 5 -g 30 FfmpegBlue64x48.ogv
TEST(TheoraVideoDecoder, AnFfmpegFileShowsItsFirstFrameOnTheFirstDecode)
{
    qCTheoraVideoDecoder decoder;
    ASSERT_TRUE(decoder.OpenStream(qCTString<>(Q_FFMPEG_VIDEO), false, 0));
    ASSERT_TRUE(decoder.GetFrameSize() == qCInt2(64, 48));
    decoder.StartPlaying(0.0f);
    std::vector<u32> texels(64 * 48, 0);
    EXPECT_EQ(decoder.Advance(0.0f, texels.data()), qIVideoDecoder::Result_NewFrame);
    EXPECT_EQ(decoder.GetFramesShown(), 1u);
    auto at = [&](u32 x, u32 y) { return reinterpret_cast<const u8*>(&texels[y * 64 + x]); };
    const int blue[3] = {48, 80, 200};
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(at(32, 16)[c], blue[c], 12) << c;
        EXPECT_GT(at(4, 36)[c], 200) << "the square of the first frame, channel " << c;
    }
    // It plays on to its end, a frame every 1/15 s, the square moving on.
    u32 result = qIVideoDecoder::Result_NewFrame;
    for (int i = 0; i < 20 && result != qIVideoDecoder::Result_EndOfFile; ++i)
        result = decoder.Advance(1.0f / 15.0f, texels.data());
    EXPECT_LT(at(4, 36)[0], 100) << "the square stood still";
    for (int i = 0; i < 100 && result != qIVideoDecoder::Result_EndOfFile; ++i)
        result = decoder.Advance(1.0f / 15.0f, texels.data());
    EXPECT_EQ(result, qIVideoDecoder::Result_EndOfFile);
    EXPECT_GE(decoder.GetFramesShown(), 27u);
}

TEST(TheoraVideoDecoder, RefusesFilesItCannotPlay)
{
    const std::vector<u8> sample = SampleBytes();
    ASSERT_GT(sample.size(), 1000u);
    std::vector<u8> notOgg(sample);
    notOgg[0] = 'X';
    std::vector<u8> noTheora = {'O', 'g', 'g', 'S'};
    noTheora.resize(600, 0);
    struct
    {
        const char* name;
        std::vector<u8> bytes;
    } cases[] = {
        {"renamed.ogv", notOgg},
        {"headers-cut.ogv", std::vector<u8>(sample.begin(), sample.begin() + 100)},
        {"empty.ogv", {}},
    };
    for (const auto& c : cases)
    {
        qCTheoraVideoDecoder decoder;
        EXPECT_FALSE(decoder.Open(qCTString<>(WriteTemp(c.name, c.bytes).c_str()), false)) << c.name;
    }
    qCTheoraVideoDecoder missing;
    EXPECT_FALSE(missing.Open(qCTString<>((::testing::TempDir() + "absent.ogv").c_str()), false));

    // Ogg bytes without a Theora stream open, have no size and end once read.
    {
        qCTheoraVideoDecoder decoder;
        ASSERT_TRUE(decoder.Open(qCTString<>(WriteTemp("no-theora.ogv", noTheora).c_str()), false));
        EXPECT_TRUE(decoder.GetFrameSize() == qCInt2());
        decoder.StartPlaying(0.0f);
        qSFrame frame;
        EXPECT_EQ(Step(decoder, 0.1f, frame), qIVideoDecoder::Result_EndOfFile);
        EXPECT_TRUE(decoder.IsFinished());
    }

    // A stream cut and damaged after its headers plays what it can and ends.
    std::vector<u8> cut(sample.begin(), sample.end() - 200);
    for (size_t i = cut.size() * 3 / 4; i < cut.size(); i += 7)
        cut[i] ^= 0x5A;
    qCTheoraVideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(qCTString<>(WriteTemp("cut.ogv", cut).c_str()), false));
    decoder.StartPlaying(0.0f);
    qSFrame frame;
    u32 result = 0;
    for (int i = 0; i < 100 && result != qIVideoDecoder::Result_EndOfFile; ++i)
        result = Step(decoder, 0.1f, frame);
    EXPECT_EQ(result, qIVideoDecoder::Result_EndOfFile);
    EXPECT_GE(decoder.GetFramesShown(), 3u);
}
