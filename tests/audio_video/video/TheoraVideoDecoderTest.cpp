// The Ogg Theora decoder on the sample video (four colour bars and a white square moving 4 pixels
// a frame, 15 fps): sizes, colours, pacing on the caller's clock, dropping late frames and the end
// of the file; and files it must refuse.
#include "audio_video/video/TheoraVideoDecoder.h"

#include "kernel/files/File.h"

#include <gtest/gtest.h>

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
