/*
 * Pins down the numeric results of the colour conversions: float colours against packed 32-bit
 * texels, hex text, HSV and HSL, gamma, texel blends, YCbCr 4:2:0 frames and the scheme colours.
 * Many expected values are worked out by hand so that truncation, clamping and wrapping show in
 * the result, while the colour-space tests convert there and back and compare within a tolerance.
 * Each test builds its own inputs, but the global colour and the scheme colours live outside the
 * tests, so a test that changes them must put them back.
 */
#include "kernel/color/ColorConvert.h"
#include "kernel/text/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Compares channel by channel with an absolute tolerance, so a failure names the channel that
// drifted. The reported line is the one in here, not the caller's.
void ExpectNear(const qCColor& a, const qCColor& b, f32 tol = 1e-5f)
{
    EXPECT_NEAR(a.m_fR, b.m_fR, tol);
    EXPECT_NEAR(a.m_fG, b.m_fG, tol);
    EXPECT_NEAR(a.m_fB, b.m_fB, tol);
    EXPECT_NEAR(a.m_fA, b.m_fA, tol);
}
} // namespace

TEST(ColorConvertTest, ColorToBytesTruncatesAndKeepsLowBits)
{
    u32 t = 0;
    // 0.5 * 255 is 127.5, and the expected 127 shows that the fraction is dropped rather than
    // rounded.
    ColorToRgba8(t, qCColor(1, 0.5f, 0, 1));
    EXPECT_EQ(t, MakeRgba8(255, 127, 0, 255));
    u8 bytes[4];
    std::memcpy(bytes, &t, 4);
    EXPECT_EQ(bytes[0], 255); // lowest byte is r
    EXPECT_EQ(bytes[1], 127);
    // No clamping: 2 * 255 = 510 keeps 0xFE, -1 * 255 keeps 0x01.
    ColorToRgba8(t, qCColor(2, -1, 0.999f, 0));
    EXPECT_EQ(t, MakeRgba8(254, 1, 254, 0));

    qCColor c;
    ColorFromRgba8(c, MakeRgba8(255, 0, 51, 102));
    // The expected values use the same multiplier instead of a division by 255. No clamp is
    // expected here, unlike Unorm8ToFloat, which must return exactly 1 for 255.
    EXPECT_EQ(c, qCColor(255 * 0.003921569f, 0, 51 * 0.003921569f, 102 * 0.003921569f));
    qCColor d;
    // The byte array still holds the first conversion, since only t was overwritten afterwards.
    ColorFromRgba8(d, bytes);
    EXPECT_EQ(d.m_fG, 127 * 0.003921569f);
    const u8 rgb[3] = {0, 255, 0};
    ColorFromRgb8(d, rgb, 0.25f);
    EXPECT_EQ(d, qCColor(0, 255 * 0.003921569f, 0, 0.25f));
}

TEST(ColorConvertTest, ClampNormalizeNearAndBlends)
{
    qCColor c(-0.5f, 2, 0.25f, 1);
    // Source and destination are the same object, so clamping in place has to work.
    ClampColor(c, c);
    EXPECT_EQ(c, qCColor(0, 1, 0.25f, 1));

    f32 scale = 0;
    qCColor n;
    // Red, green and blue are divided by the largest of them, 4, which is handed back as the
    // scale; alpha stays at 0.5.
    qCColor(4, 2, 1, 0.5f).NormalizeMax(n, scale);
    EXPECT_EQ(n, qCColor(1, 0.5f, 0.25f, 0.5f));
    EXPECT_EQ(scale, 4.0f);
    qCColor(0.5f, 1, 0.25f, 7).NormalizeMax(n, scale); // alpha never counts
    EXPECT_EQ(n, qCColor(0.5f, 1, 0.25f, 7));
    EXPECT_EQ(scale, 1.0f);

    EXPECT_TRUE(qCColor(0, 0, 0, 0).IsNear(qCColor(0.1f, 0.1f, 0, 0), 0.25f));
    // Each difference is 0.1, below the tolerance, but together they make 0.4. The negative alpha
    // checks that magnitudes are added: a signed sum would be 0.2 and would pass.
    EXPECT_FALSE(qCColor(0, 0, 0, 0).IsNear(qCColor(0.1f, 0.1f, 0.1f, -0.1f), 0.25f)); // sum, not max
    EXPECT_FALSE(qCColor(0, 0, 0, 0).IsNear(qCColor(0.5f, 0, 0, 0), 0.5f));          // strictly below

    const qCColor c00(0, 0, 0, 0), c10(1, 0, 0, 1), c01(0, 1, 0, 1), c11(0, 0, 1, 1);
    BilerpColor(n, c00, c10, c01, c11, 1, 0);
    EXPECT_EQ(n, c10);
    BilerpColor(n, c00, c10, c01, c11, 0, 1);
    EXPECT_EQ(n, c01);
    // At the centre every corner weighs a quarter; three of the four have alpha 1, hence 0.75.
    BilerpColor(n, c00, c10, c01, c11, 0.5f, 0.5f);
    EXPECT_EQ(n, qCColor(0.25f, 0.25f, 0.25f, 0.75f));
    LerpColor(n, c00, qCColor(2, 4, 8, 1), 0.25f);
    EXPECT_EQ(n, qCColor(0.5f, 1, 2, 0.25f));
    ScaleColor(n, 2);
    EXPECT_EQ(n, qCColor(1, 2, 4, 0.5f));
}

TEST(ColorConvertTest, HexText)
{
    struct Case
    {
        const char* text;
        qCColor expected;
    } cases[] = {
        {"ff8000", {1, 128 / 255.0f, 0, 1}},
        {"ff800040", {1, 128 / 255.0f, 0, 64 / 255.0f}},
        {"ff8", {0.5f, 0.5f, 0.5f, 0.5f}},  // two fields: unchanged
        {"", {0.5f, 0.5f, 0.5f, 0.5f}},
        {"zz0000", {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        // Starting from 0.5 in all channels makes a rejected text visible as no change at all, and
        // shows that six digits set alpha to 1 instead of leaving it.
        qCColor color(0.5f, 0.5f, 0.5f, 0.5f);
        color.ParseHex(c.text);
        EXPECT_EQ(color, c.expected) << c.text;
    }
    qCColor untouched(0.5f, 0.5f, 0.5f, 0.5f);
    untouched.ParseHex(nullptr);
    EXPECT_EQ(untouched, qCColor(0.5f, 0.5f, 0.5f, 0.5f));

    qCTString<qChar> s("#"_qs);
    // Channels are clamped before they are written, so 1.5 gives ff and -1 gives 00, and 0.5
    // truncates to 7f. The text goes after the existing '#'.
    qCColor(1.5f, -1, 0.5f, 1).AppendHex(s);
    EXPECT_STREQ(s.CStr(), "#ff007fff");
    qCColor back;
    // Skips the '#', leaving just the digits. Half comes back as 127/255, so the trip through text
    // loses precision.
    back.ParseHex(s.CStr() + 1);
    EXPECT_EQ(back, qCColor(1, 0, 127 / 255.0f, 1));
}

TEST(ColorConvertTest, HsvRoundTripsAndWrapsHue)
{
    f32 h, s, v;
    // Hue is a fraction of a full turn, not degrees: green lies at one third.
    RgbToHsv(qCColor(0, 1, 0, 1), h, s, v);
    EXPECT_NEAR(h, 1 / 3.0f, 1e-6f);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(v, 1.0f);
    qCColor c(9, 9, 9, 0.5f);
    HsvToRgb(c, 1 / 3.0f, 1, 1);
    ExpectNear(c, qCColor(0, 1, 0, 0.5f)); // alpha untouched
    HsvToRgb(c, -2 / 3.0f, 1, 1);          // negative hues wrap from the top
    ExpectNear(c, qCColor(0, 1, 0, 0.5f));
    HsvToRgb(c, 1.0f, 1, 1); // a full turn is red
    ExpectNear(c, qCColor(1, 0, 0, 0.5f));

    // Grey has no spread between its channels, so hue and saturation must come out as 0 instead of
    // dividing by zero.
    RgbToHsv(qCColor(0.4f, 0.4f, 0.4f, 1), h, s, v);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(v, 0.4f);
    // Red is the largest and the spread is 1, so the sector is (0 - 0.5) / 1 = -0.5, which wraps
    // to 5.5; 5.5 / 6 is 11/12.
    RgbToHsv(qCColor(1, 0, 0.5f, 1), h, s, v); // magenta side: negative e wraps into [0, 6)
    EXPECT_NEAR(h, 11 / 12.0f, 1e-6f);

    // Red, green and blue each get a turn as the largest channel, so every branch of the hue
    // choice is exercised.
    const qCColor colours[] = {{1, 0, 0, 1}, {0.2f, 0.4f, 0.8f, 1}, {0.9f, 0.7f, 0.1f, 1}, {0.3f, 0.1f, 0.6f, 1},
                               {0.5f, 0.9f, 0.6f, 1}, {0.8f, 0.2f, 0.3f, 1}};
    for (const qCColor& in : colours)
    {
        RgbToHsv(in, h, s, v);
        HsvToRgb(c, h, s, v);
        // HsvToRgb leaves alpha as it was, here 0.5 from the checks above, so it is set to match
        // the input before comparing.
        c.m_fA = 1;
        ExpectNear(c, in);
    }
}

TEST(ColorConvertTest, HslRoundTripsAndGrey)
{
    qCColor c(0, 0, 0, 0.25f);
    // With zero saturation the hue of 0.7 must have no effect, and the lightness goes to all three
    // channels.
    HslToRgb(c, 0.7f, 0, 0.3f);
    EXPECT_EQ(c, qCColor(0.3f, 0.3f, 0.3f, 0.25f));
    f32 h, s, l;
    RgbToHsl(qCColor(1, 0, 0, 1), h, s, l);
    EXPECT_NEAR(h, 0, 1e-6f);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(l, 0.5f);
    // The extremes are 0.6 and 0.2: lightness is their mean, 0.4, and saturation is 0.4 / 0.8 =
    // 0.5.
    RgbToHsl(qCColor(0.2f, 0.6f, 0.2f, 1), h, s, l);
    EXPECT_NEAR(h, 1 / 3.0f, 1e-6f);
    EXPECT_NEAR(s, 0.5f, 1e-6f);
    EXPECT_NEAR(l, 0.4f, 1e-6f);

    // Lightness falls below, at and above one half, because the saturation formula changes there.
    const qCColor colours[] = {{0.2f, 0.4f, 0.8f, 1}, {0.9f, 0.7f, 0.1f, 1}, {0.3f, 0.1f, 0.6f, 1},
                               {0.5f, 0.9f, 0.6f, 1}, {0.8f, 0.2f, 0.3f, 1}, {0.95f, 0.9f, 0.85f, 1}};
    for (const qCColor& in : colours)
    {
        RgbToHsl(in, h, s, l);
        EXPECT_GE(h, 0.0f);
        EXPECT_LE(h, 1.0f);
        HslToRgb(c, h, s, l);
        c.m_fA = 1;
        ExpectNear(c, in);
    }
}

TEST(ColorConvertTest, GammaTablesAndPowers)
{
    const u8* enc = GetGammaEncodeTable();
    const u8* dec = GetGammaDecodeTable();
    const u8 encStart[] = {0, 20, 28, 33, 38};
    const u8 decEnd[] = {246, 248, 250, 252, 255};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(enc[i], encStart[i]) << i;
        EXPECT_EQ(dec[251 + i], decEnd[i]) << i;
    }
    // Decoding is so flat near black that the first 21 entries truncate to 0: 255 * (20/255)^2.2
    // is about 0.94, while 21 gives about 1.05.
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(dec[i], 0) << i;
    EXPECT_EQ(dec[21], 1);
    EXPECT_EQ(enc[255], 255);
    // Both curves keep black and white in place; in between, encoding never darkens on the way up
    // and never falls below decoding.
    for (int i = 1; i < 256; ++i)
    {
        EXPECT_GE(enc[i], enc[i - 1]);
        EXPECT_GE(enc[i], dec[i]);
    }

    u32 t = 0;
    GammaEncodeRgba8(t, MakeRgba8(1, 2, 4, 3));
    EXPECT_EQ(t, MakeRgba8(enc[1], enc[2], enc[4], 3));
    GammaDecodeRgba8(t, MakeRgba8(255, 254, 22, 3));
    EXPECT_EQ(t, MakeRgba8(255, dec[254], dec[22], 3));
    PowRgba8(t, MakeRgba8(255, 128, 0, 7), 2);
    EXPECT_EQ(t, MakeRgba8(255, 64, 0, 7)); // 255 * (128/255)^2 = 64.25

    qCColor c;
    GammaEncode(c, qCColor(0.25f, 1, 0, 0.5f));
    ExpectNear(c, qCColor(0.53252f, 1, 0, 0.5f));
    PowColor(c, qCColor(0.5f, 0.25f, 1, 0.5f), 2);
    EXPECT_EQ(c, qCColor(0.25f, 0.0625f, 1, 0.5f));
    // Fixes the input of the next check: 0.34^2.2 is about 0.0932.
    EXPECT_EQ(GetGlobalColor(), qCColor(0.34f, 0.16f, 0, 1));
    LinearizeGlobalColor(c);
    ExpectNear(c, qCColor(0.0932f, 0.01784f, 0, 1), 1e-4f);
}

TEST(ColorConvertTest, TexelBlendsAndChannels)
{
    u32 t = 0;
    LerpRgba8(t, MakeRgba8(0, 100, 255, 10), MakeRgba8(255, 0, 255, 20), 0.5f);
    EXPECT_EQ(t, MakeRgba8(127, 50, 255, 15));

    const u32 c00 = MakeRgba8(0, 0, 0, 0), c10 = MakeRgba8(255, 0, 0, 255), c01 = MakeRgba8(0, 255, 0, 255),
              c11 = MakeRgba8(0, 0, 255, 255);
    BilinearRgba8(t, c00, c10, c01, c11, 1, 0);
    EXPECT_EQ(t, c10);
    BilinearRgba8(t, c00, c10, c01, c11, 0, 1);
    EXPECT_EQ(t, c01);
    BilinearRgba8(t, c00, c10, c01, c11, 1, 1);
    EXPECT_EQ(t, c11);
    // 255 / 4 is 63.75 and 3 * 63.75 is 191.25, both truncated once at the end.
    BilinearRgba8(t, c00, c10, c01, c11, 0.5f, 0.5f);
    EXPECT_EQ(t, MakeRgba8(63, 63, 63, 191));

    EXPECT_EQ(MinChannelRgba8(MakeRgba8(9, 8, 7, 3)), 3); // alpha counts
    EXPECT_EQ(MaxChannelRgba8(MakeRgba8(9, 8, 7, 200)), 200);
    EXPECT_EQ(MaxChannelRgba8(MakeRgba8(250, 8, 7, 2)), 250);

    u32 g = MakeRgba8(255, 0, 0, 9);
    // Pure red gives 54, not the 85 of a plain average, so the channels are weighted. White must
    // stay at 255, without losing a level to truncation.
    GreyRgba8(g);
    EXPECT_EQ(g, MakeRgba8(54, 54, 54, 9));
    g = MakeRgba8(255, 255, 255, 0);
    GreyRgba8(g);
    EXPECT_EQ(g, MakeRgba8(255, 255, 255, 0));

    u8 copy[4] = {};
    const u8 src[4] = {1, 2, 3, 4};
    CopyRgba8(copy, src);
    EXPECT_EQ(std::memcmp(copy, src, 4), 0);
}

TEST(ColorConvertTest, YCbCr420FrameConversion)
{
    // 7 x 2 luma: the odd last column is dropped; padded strides; output has guard columns.
    const u32 w = 7, h = 2, yStride = 8, cStride = 4, outStride = 8 * 4;
    const u8 luma[2 * yStride] = {16, 16, 235, 235, 81, 81, 99, 0, //
                                  16, 16, 235, 235, 81, 81, 99, 0};
    // One chroma row serves both luma rows, and each sample covers two columns. The 77s belong to
    // the dropped column and must not reach the output.
    const u8 cb[cStride] = {128, 128, 128, 77};
    const u8 cr[cStride] = {255, 128, 128, 77};
    // The stride counts bytes, so it is divided by 4 to get texels. The fill value reveals any
    // write past the sixth pixel of a row.
    std::vector<u32> out(outStride / 4 * h, 0xDEADBEEFu);
    YCbCr420ToRgba8(out.data(), luma, cb, cr, w, h, outStride, yStride, cStride);
    for (u32 row = 0; row < h; ++row)
    {
        const u32* line = out.data() + row * 8;
        // Luma 16 is black, so red is about 1.596 * (255 - 128), rounded to 203, while green goes
        // negative and is clamped to 0.
        EXPECT_EQ(line[0], MakeRgba8(203, 0, 0, 255)) << row; // luma 16, Cr 255
        EXPECT_EQ(line[1], line[0]);
        EXPECT_EQ(line[2], MakeRgba8(255, 255, 255, 255)) << row; // luma 235, neutral
        EXPECT_EQ(line[3], line[2]);
        EXPECT_EQ(line[4], MakeRgba8(76, 76, 76, 255)) << row; // (76309 * 65 + 32768) >> 16
        EXPECT_EQ(line[5], line[4]);
        EXPECT_EQ(line[6], 0xDEADBEEFu) << row;
    }

    const u8 black[4] = {16, 16, 16, 16};
    const u8 neutral[1] = {128};
    u32 px[4];
    YCbCr420ToRgba8(px, black, neutral, neutral, 2, 2, 8, 2, 1);
    for (u32 p : px)
        EXPECT_EQ(p, MakeRgba8(0, 0, 0, 255));

    std::vector<u8> raw(outStride * h, 0xAB);
    YCbCr420ToYCbCrA8(raw.data(), luma, cb, cr, w, h, outStride, yStride, cStride);
    // The bytes are Y, Cb, Cr and 255, with no range expansion: luma 235 stays 235. The final 0xAB
    // checks that the seventh pixel is untouched.
    const u8 expectRow[] = {16,  128, 255, 255, 16,  128, 255, 255, 235, 128, 128, 255, 235,
                            128, 128, 255, 81,  128, 128, 255, 81,  128, 128, 255, 0xAB};
    EXPECT_EQ(std::memcmp(raw.data() + outStride, expectRow, sizeof(expectRow)), 0);
    std::vector<u32> packed(8 * h, 0);
    YCbCr420ToYCbCrA8(packed.data(), luma, cb, cr, w, h, outStride, yStride, cStride);
    EXPECT_EQ(packed[8 + 2], MakeRgba8(235, 128, 128, 255));
    EXPECT_EQ(packed[8 + 6], 0u);

    // The pointer lies inside the table, so negative indexes are valid. Indexes from -384 to 639
    // are relied on here.
    const u8* clamp = GetByteClampTable();
    EXPECT_EQ(clamp[-384], 0);
    EXPECT_EQ(clamp[-1], 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(clamp[i], i);
    EXPECT_EQ(clamp[256], 255);
    EXPECT_EQ(clamp[639], 255);
}

TEST(ColorConvertTest, NormalisedValues)
{
    EXPECT_EQ(FloatToUnorm8(0.5f), 127);
    EXPECT_EQ(FloatToUnorm8(2.0f), 255);
    EXPECT_EQ(FloatToUnorm8(-1.0f), 0);
    EXPECT_EQ(FloatToUnorm8(1e30f), 255);
    EXPECT_EQ(BoolToUnit(true), 1.0f);
    EXPECT_EQ(BoolToUnit(false), 0.0f);
    EXPECT_EQ(BoolToSigned(false), -1.0f);
    EXPECT_EQ(Unorm8ToFloat(255), 1.0f); // 255 * 0.003921569 rounds above 1, clamped
    EXPECT_EQ(Snorm8ToFloat(-128), -1.0f);
    // The 8-bit scale is about 2/255, so 127 stops near 0.996 and -128 needs a clamp; the 16-bit
    // version below does reach 1 at 32767.
    EXPECT_EQ(Snorm8ToFloat(127), 127 * 0.007843138f);
    EXPECT_EQ(Unorm8ToSigned(0), -1.0f);
    EXPECT_NEAR(Unorm8ToSigned(255), 1.0f, 1e-6f);
    EXPECT_EQ(Unorm16ToFloat(65535), 1.0f);
    EXPECT_EQ(Unorm16ToSigned(0), -1.0f);
    EXPECT_EQ(Snorm16ToFloat(-32768), -1.0f);
    EXPECT_EQ(Snorm16ToFloat(32767), 1.0f);
    EXPECT_EQ(FloatToInt255(0.999f), 254);
    // -0.5 * 65535 is -32767.5, which truncates towards zero; rounding down would give -32768.
    EXPECT_EQ(FloatToInt65535(-0.5f), -32767);
    EXPECT_EQ(FloatToInt32767(1.0f), 32767);
}

TEST(ColorConvertTest, SchemeTables)
{
    EXPECT_STREQ(GetSchemeColorName(0), "Background");
    EXPECT_STREQ(GetSchemeColorName(14), "Default Open Close - Open");
    EXPECT_STREQ(GetSchemeColorName(27), "ToolTip Borders");
    EXPECT_STREQ(GetSchemeColorName(28), "");
    EXPECT_EQ(GetSchemeDefaultColor(0), qCColor(0.15f, 0.15f, 0.15f, 0.75f));
    EXPECT_EQ(GetSchemeAlternateColor(0), qCColor(0.91f, 0.92f, 0.94f, 1));
    EXPECT_EQ(GetSchemeDefaultColor(26), qCColor(0.09f, 0.18f, 0.16f, 1));
    EXPECT_EQ(GetSchemeAlternateColor(27), qCColor(0.7f, 0.7f, 1, 1));
    const qCColor magenta(1, 0, 1, 1);
    // 28 is the first index past the table, and colour lookups from there on answer magenta
    // instead of reading beyond it.
    EXPECT_EQ(GetSchemeDefaultColor(28), magenta);
    EXPECT_EQ(GetSchemeAlternateColor(1000), magenta);
    EXPECT_EQ(GetSchemeColor(28), magenta);

    // Scheme colours outlast this test, so the old value is kept and written back for whichever
    // test runs next.
    const qCColor saved = GetSchemeColor(5);
    SetSchemeColor(5, qCColor(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(GetSchemeColor(5), qCColor(0.1f, 0.2f, 0.3f, 0.4f));
    SetSchemeColor(5, saved);
    SetSchemeColor(28, qCColor(0, 0, 0, 0)); // ignored
    EXPECT_EQ(GetSchemeColor(28), magenta);
}

TEST(ColorConvertTest, NaNAndHugeChannelsGiveDefinedBytesAndHuesWrap)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    u32 t = 0;
    // NaN truncates to 0; values past the 32-bit range saturate before the low byte is kept.
    ColorToRgba8(t, qCColor(nan, 1e30f, -1e30f, std::numeric_limits<f32>::infinity()));
    // 1e30 and infinity saturate to 0x7FFFFFFF, whose low byte is 255; -1e30 saturates to
    // 0x80000000, whose low byte is 0.
    EXPECT_EQ(t, MakeRgba8(0, 255, 0, 255));

    // A NaN hue and a negative hue that rounds up to a full turn both start the circle again.
    qCColor c;
    HsvToRgb(c, nan, 1, 1);
    EXPECT_EQ(c.m_fR, 1.0f);
    EXPECT_EQ(c.m_fG, 0.0f);
    EXPECT_EQ(c.m_fB, 0.0f);
    // Adding 1 to -1e-9 rounds to exactly 1.0f, so the wrapped hue can equal a full turn and must
    // be treated as 0.
    HsvToRgb(c, -1e-9f, 1, 1);
    EXPECT_EQ(c.m_fR, 1.0f);
    EXPECT_EQ(c.m_fG, 0.0f);
    EXPECT_EQ(c.m_fB, 0.0f);
}
