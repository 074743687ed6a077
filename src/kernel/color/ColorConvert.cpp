/*
 * Converts colours between float, packed 8-bit, HSV, HSL, hex text and 4:2:0 video forms, and
 * keeps two pieces of shared state: one global colour and the current scheme table. Packed texels
 * are taken apart by Channel and, after any float work, go back through TruncByte, which truncates
 * and wraps, so range checks belong before it. Both video conversions run through one block walker
 * and differ in the pixel function they pass. The scheme getters read either the current table,
 * which SetSchemeColor changes, or the two constant presets.
 */
#include "kernel/color/ColorConvert.h"

#include "kernel/text/String.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace
{
constexpr f32 kByteToUnit = 0.003921569f; // 1/255
constexpr f32 kTwoPi = 6.2831855f;
constexpr f32 kPi = 3.1415927f;

// Float to int truncation, defined for NaN and out-of-range values (0 and saturation).
i32 Trunc(f32 x)
{
    // NaN is the one value that differs from itself.
    if (!(x == x))
        return 0;
    // 2147483648 is the first float above the i32 range, and casting a value outside that range is
    // undefined, so both ends are cut off before the cast. The lower test is strict because
    // -2147483648 itself fits.
    if (x >= 2147483648.0f)
        return 2147483647;
    if (x < -2147483648.0f)
        return -2147483647 - 1;
    return i32(x);
}

// Keeps the low eight bits instead of saturating: 256 becomes 0 and -1 becomes 255. Use
// FloatToUnorm8 where a value may leave the range.
u8 TruncByte(f32 x) { return u8(u32(Trunc(x)) & 0xFFu); }

// A NaN fails the first comparison and comes out as lo.
f32 Clamp(f32 v, f32 lo, f32 hi) { return v > lo ? (v < hi ? v : hi) : lo; }

// Channel 0 is the lowest byte: for 0x80FF4020, channel 0 is 0x20 and channel 3, the alpha, is
// 0x80.
u8 Channel(u32 texel, u32 i) { return u8(texel >> (i * 8)); }

constexpr u8 kGammaEncode[256] = {0, 20, 28, 33, 38, 42, 46, 49, 52, 55, 58, 61, 63, 65, 68, 70, 72, 74, 76, 78, 80, 81, 83, 85, 87, 88, 90, 91, 93, 94, 96, 97, 99, 100, 102, 103, 104, 106, 107, 108, 109, 111, 112, 113, 114, 115, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 128, 129, 130, 131, 132, 133, 134, 135, 136, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 147, 148, 149, 150, 151, 152, 153, 153, 154, 155, 156, 157, 158, 158, 159, 160, 161, 162, 162, 163, 164, 165, 165, 166, 167, 168, 168, 169, 170, 171, 171, 172, 173, 174, 174, 175, 176, 176, 177, 178, 178, 179, 180, 181, 181, 182, 183, 183, 184, 185, 185, 186, 187, 187, 188, 189, 189, 190, 190, 191, 192, 192, 193, 194, 194, 195, 196, 196, 197, 197, 198, 199, 199, 200, 200, 201, 202, 202, 203, 203, 204, 205, 205, 206, 206, 207, 208, 208, 209, 209, 210, 210, 211, 212, 212, 213, 213, 214, 214, 215, 216, 216, 217, 217, 218, 218, 219, 219, 220, 220, 221, 222, 222, 223, 223, 224, 224, 225, 225, 226, 226, 227, 227, 228, 228, 229, 229, 230, 230, 231, 231, 232, 232, 233, 233, 234, 234, 235, 235, 236, 236, 237, 237, 238, 238, 239, 239, 240, 240, 241, 241, 242, 242, 243, 243, 244, 244, 245, 245, 246, 246, 247, 247, 248, 248, 249, 249, 249, 250, 250, 251, 251, 252, 252, 253, 253, 254, 254, 255};
constexpr u8 kGammaDecode[256] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 12, 12, 13, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 19, 20, 21, 21, 22, 22, 23, 23, 24, 25, 25, 26, 27, 27, 28, 29, 29, 30, 31, 31, 32, 33, 33, 34, 35, 36, 36, 37, 38, 39, 40, 40, 41, 42, 43, 44, 45, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 55, 56, 57, 58, 59, 60, 61, 62, 63, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 77, 78, 79, 80, 81, 82, 84, 85, 86, 87, 88, 90, 91, 92, 93, 95, 96, 97, 99, 100, 101, 103, 104, 105, 107, 108, 109, 111, 112, 114, 115, 117, 118, 119, 121, 122, 124, 125, 127, 128, 130, 131, 133, 135, 136, 138, 139, 141, 142, 144, 146, 147, 149, 151, 152, 154, 156, 157, 159, 161, 162, 164, 166, 168, 169, 171, 173, 175, 176, 178, 180, 182, 184, 186, 187, 189, 191, 193, 195, 197, 199, 201, 203, 205, 207, 209, 211, 213, 215, 217, 219, 221, 223, 225, 227, 229, 231, 233, 235, 237, 239, 241, 244, 246, 248, 250, 252, 255};

// Indices -384 to 639 of the video conversion, each clamped to 0..255.
constexpr std::array<u8, 1024> kByteClamp = [] {
    // Built at compile time: entry 384 is 0, entry 639 is 255, and the entries beyond either end
    // repeat those limits.
    std::array<u8, 1024> t{};
    for (int i = 0; i < 1024; ++i)
    {
        const int v = i - 384;
        t[size_t(i)] = u8(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    return t;
}();
// Points at the entry for 0, so a signed result can index it directly, negative values included.
const u8* const kByteClampCentre = kByteClamp.data() + 384;

qCColor s_GlobalColor(0.34f, 0.16f, 0.0f, 1.0f);

// One named slot with its two presets: first is served by GetSchemeDefaultColor, second by
// GetSchemeAlternateColor.
struct SchemeEntry
{
    const char* name;
    qCColor first;
    qCColor second;
};

// The position of an entry is its scheme index, so inserting one in the middle renumbers those
// after it. The current table is matched to this one by index alone.
constexpr SchemeEntry kScheme[kSchemeColorCount] = {
    {"Background", {0.15f, 0.15f, 0.15f, 0.75f}, {0.91f, 0.92f, 0.94f, 1}},
    {"Background Borders", {0.25f, 0.25f, 0.25f, 1}, {0.75f, 0.75f, 0.75f, 1}},
    {"Category Background", {0.25f, 0.25f, 0.25f, 1}, {0.7f, 0.9f, 0.9f, 1}},
    {"Edit Field Background", {0.1f, 0.1f, 0.1f, 1}, {0.94f, 0.94f, 0.94f, 1}},
    {"Edit Field Background Focus", {0.25f, 0.25f, 0.25f, 1}, {0.94f, 0.94f, 0.94f, 1}},
    {"Title Bg Color", {0.25f, 0.25f, 0.25f, 1}, {0.75f, 0.75f, 0.75f, 1}},
    {"Category Open Close", {0.25f, 0.25f, 0.35f, 1}, {0.75f, 0.75f, 0.65f, 1}},
    {"Meta Field Open Close", {0.25f, 0.25f, 0.15f, 1}, {0.75f, 0.75f, 0.85f, 1}},
    {"Folder Open Close", {0.2f, 0.2f, 0.6f, 1}, {0.7f, 0.7f, 0.3f, 1}},
    {"Tab Borders", {0.75f, 0.75f, 0.75f, 1}, {0.75f, 0.75f, 0.75f, 1}},
    {"Tab Background", {0.18f, 0.18f, 0.18f, 0.75f}, {0.75f, 0.75f, 0.75f, 1}},
    {"Scroll Bar Background", {0.25f, 0.25f, 0.25f, 1}, {1, 1, 1, 1}},
    {"Scroll Bar", {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}},
    {"Selection Background", {0, 0.45f, 0.65f, 1}, {0.7f, 0.7f, 1, 1}},
    {"Default Open Close - Open", {0.25f, 0.25f, 0.25f, 1}, {0.6f, 0.6f, 0.6f, 1}},
    {"Default Open Close - Closed", {0.18f, 0.18f, 0.18f, 1}, {0.7f, 0.7f, 0.7f, 1}},
    {"Default Open Close - Front", {0.3f, 0.3f, 0.3f, 1}, {0.8f, 0.8f, 0.8f, 1}},
    {"Text Important", {1, 1, 1, 1}, {0, 0, 0, 1}},
    {"Text Normal", {0.85f, 0.85f, 0.85f, 1}, {0.15f, 0.15f, 0.15f, 1}},
    {"Text Hidden", {0.6f, 0.6f, 0.6f, 1}, {0.4f, 0.4f, 0.4f, 1}},
    {"Text Error", {1, 0, 0, 1}, {1, 0, 0, 1}},
    {"Text Warning", {1, 1, 0, 1}, {1, 1, 0, 1}},
    {"Text Help", {0, 1, 1, 1}, {0, 0, 1, 1}},
    {"Text Selected", {0, 0, 0, 1}, {0, 0, 0, 1}},
    {"Text Enabled", {0, 1, 0, 1}, {0, 0.5f, 0, 1}},
    {"Text Disabled", {1, 0, 0, 1}, {0.5f, 0, 0, 1}},
    {"ToolTip Background", {0.09f, 0.18f, 0.16f, 1}, {0.71f, 0.85f, 0.94f, 1}},
    {"ToolTip Borders", {0.15f, 0.25f, 0.25f, 1}, {0.7f, 0.7f, 1, 1}},
};

// Returned for an index past the end; it has static storage, so the getters can hand out a
// reference to it.
constexpr qCColor kFallbackColor(1, 0, 1, 1);

// The current table starts as opaque white; the tool UI applies a set when it starts.
qCColor gSchemeColors[kSchemeColorCount];

// Brings x into [0, 1] by adding or subtracting 1 once.
f32 WrapOnce(f32 x)
{
    // One step suffices for a hue in [0, 1] shifted by a third: -0.2 becomes 0.8. A value such as
    // 2.5 would only reach 1.5. Exactly 0 and 1 pass unchanged.
    if (x < 0.0f)
        return x + 1.0f;
    if (x > 1.0f)
        return x - 1.0f;
    return x;
}

// One channel as a function of hue: it climbs from p to q over the first sixth of the turn, holds
// q up to a half, falls back to p by two thirds and stays there. With p 0.2 and q 0.8, x = 1/12
// gives 0.5.
f32 HslChannel(f32 p, f32 q, f32 x)
{
    x = WrapOnce(x);
    if (x < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * x;
    if (x < 0.5f)
        return q;
    if (x < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - x) * 6.0f;
    return p;
}

// Walks the picture in 2x2 blocks, each sharing one Cb and one Cr sample, and lets pixel write
// four output bytes per luma sample. Strides are in bytes. The halved sizes round down, so a 5x3
// picture has 4x2 pixels written and its last column and row left alone. A null plane or output
// writes nothing.
template <class Pixel>
void ConvertYCbCr420(u8* out, const u8* y, const u8* cb, const u8* cr, u32 width, u32 height, u32 outStride,
                     u32 yStride, u32 cStride, Pixel pixel)
{
    if (!out || !y || !cb || !cr)
        return;
    for (u32 by = 0; by < height / 2; ++by)
    {
        for (u32 bx = 0; bx < width / 2; ++bx)
        {
            const size_t c = size_t(by) * cStride + bx;
            const int u = cb[c];
            const int v = cr[c];
            for (u32 dy = 0; dy < 2; ++dy)
            {
                // Widened to size_t so that the row offsets below are not computed in 32 bits.
                const size_t row = size_t(2 * by + dy);
                const u8* luma = y + row * yStride + 2 * bx;
                u8* dst = out + row * outStride + size_t(2 * bx) * 4;
                pixel(dst, luma[0], u, v);
                pixel(dst + 4, luma[1], u, v);
            }
        }
    }
}
} // namespace

void ColorFromRgba8(qCColor& out, const u8 texel[4])
{
    out.Set(texel[0] * kByteToUnit, texel[1] * kByteToUnit, texel[2] * kByteToUnit, texel[3] * kByteToUnit);
}

void ColorFromRgba8(qCColor& out, u32 texel)
{
    out.Set(Channel(texel, 0) * kByteToUnit, Channel(texel, 1) * kByteToUnit, Channel(texel, 2) * kByteToUnit,
            Channel(texel, 3) * kByteToUnit);
}

void ColorFromRgb8(qCColor& out, const u8 rgb[3], f32 alpha)
{
    out.Set(rgb[0] * kByteToUnit, rgb[1] * kByteToUnit, rgb[2] * kByteToUnit, alpha);
}

void ColorToRgba8(u32& out, const qCColor& color)
{
    // Truncates rather than rounds, so 0.5 gives 127. Channels outside [0, 1] wrap: 1.5 gives 382,
    // stored as 126. Call ClampColor first if that can occur.
    out = MakeRgba8(TruncByte(color.m_fR * 255.0f), TruncByte(color.m_fG * 255.0f), TruncByte(color.m_fB * 255.0f),
                    TruncByte(color.m_fA * 255.0f));
}

void CopyRgba8(u8 out[4], const u8 texel[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = texel[i];
}

void ClampColor(qCColor& out, const qCColor& in)
{
    out = in;
    out.Clamp();
}

void LerpColor(qCColor& out, const qCColor& a, const qCColor& b, f32 t)
{
    qCColor::Lerp(out, a, b, t);
}

void BilerpColor(qCColor& out, const qCColor& c00, const qCColor& c10, const qCColor& c01, const qCColor& c11,
                 f32 fx, f32 fy)
{
    const f32 gx = 1.0f - fx;
    const f32 gy = 1.0f - fy;
    // fx leads from c00 to c10 and fy from c00 to c01. With fx 0.25 and fy 0.5 the weights are
    // 0.375 for c00 and c01, and 0.125 for c10 and c11.
    auto mix = [&](f32 v00, f32 v10, f32 v01, f32 v11) { return (v00 * gx + v10 * fx) * gy + (v01 * gx + v11 * fx) * fy; };
    // All four results are computed before Set writes, so out may be one of the corners.
    out.Set(mix(c00.m_fR, c10.m_fR, c01.m_fR, c11.m_fR), mix(c00.m_fG, c10.m_fG, c01.m_fG, c11.m_fG),
            mix(c00.m_fB, c10.m_fB, c01.m_fB, c11.m_fB), mix(c00.m_fA, c10.m_fA, c01.m_fA, c11.m_fA));
}

void ScaleColor(qCColor& color, f32 s)
{
    color *= s;
}

void GammaEncode(qCColor& out, const qCColor& in)
{
    // The exponent is 1/2.2, the inverse of the one in LinearizeGlobalColor.
    PowColor(out, in, 0.45454544f);
}

void PowColor(qCColor& out, const qCColor& in, f32 e)
{
    // Alpha is copied, not raised. A negative channel with a fractional exponent gives NaN, so
    // clamp such input first.
    out.Set(std::pow(in.m_fR, e), std::pow(in.m_fG, e), std::pow(in.m_fB, e), in.m_fA);
}

const qCColor& GetGlobalColor()
{
    // This refers to the live variable and shows later SetGlobalColor calls; copy it to keep a
    // value.
    return s_GlobalColor;
}

void SetGlobalColor(const qCColor& color)
{
    s_GlobalColor = color;
}

void LinearizeGlobalColor(qCColor& out)
{
    PowColor(out, s_GlobalColor, 2.2f);
}

const u8* GetGammaEncodeTable()
{
    return kGammaEncode;
}

const u8* GetGammaDecodeTable()
{
    return kGammaDecode;
}

void GammaEncodeRgba8(u32& out, u32 texel)
{
    // Each byte indexes the 256 entries directly, so no range check is needed; alpha bypasses the
    // table.
    out = MakeRgba8(kGammaEncode[Channel(texel, 0)], kGammaEncode[Channel(texel, 1)], kGammaEncode[Channel(texel, 2)],
                    Channel(texel, 3));
}

void GammaDecodeRgba8(u32& out, u32 texel)
{
    out = MakeRgba8(kGammaDecode[Channel(texel, 0)], kGammaDecode[Channel(texel, 1)], kGammaDecode[Channel(texel, 2)],
                    Channel(texel, 3));
}

void PowRgba8(u32& out, u32 texel, f32 e)
{
    // Works on the unit range, so 0 and 255 keep their values for a positive exponent; 128 with
    // exponent 2 gives 64.25, stored as 64.
    auto pw = [e](u8 c) { return TruncByte(255.0f * std::pow(c / 255.0f, e)); };
    out = MakeRgba8(pw(Channel(texel, 0)), pw(Channel(texel, 1)), pw(Channel(texel, 2)), Channel(texel, 3));
}

void LerpRgba8(u32& out, u32 a, u32 b, f32 t)
{
    const f32 u = 1.0f - t;
    u8 c[4];
    // Blends alpha as well. A t outside [0, 1] can leave the byte range and wrap: 200 and 250 at t
    // = 2 give 300, stored as 44.
    for (u32 i = 0; i < 4; ++i)
        c[i] = TruncByte(Channel(a, i) * u + Channel(b, i) * t);
    out = MakeRgba8(c[0], c[1], c[2], c[3]);
}

void BilinearRgba8(u32& out, u32 c00, u32 c10, u32 c01, u32 c11, f32 fx, f32 fy)
{
    u8 c[4];
    for (u32 i = 0; i < 4; ++i)
    {
        const f32 v00 = Channel(c00, i) * kByteToUnit;
        const f32 v10 = Channel(c10, i) * kByteToUnit;
        const f32 v01 = Channel(c01, i) * kByteToUnit;
        const f32 v11 = Channel(c11, i) * kByteToUnit;
        // Uses the same corner layout and weights as BilerpColor, then truncates to a byte.
        c[i] = TruncByte(((v11 * fx + v01 * (1.0f - fx)) * fy + (v00 * (1.0f - fx) + v10 * fx) * (1.0f - fy)) * 255.0f);
    }
    out = MakeRgba8(c[0], c[1], c[2], c[3]);
}

u8 MinChannelRgba8(u32 texel)
{
    u8 m = Channel(texel, 0);
    for (u32 i = 1; i < 4; ++i)
        m = Channel(texel, i) < m ? Channel(texel, i) : m;
    return m;
}

u8 MaxChannelRgba8(u32 texel)
{
    // Alpha takes part, so an opaque texel always yields 255; the minimum above includes it too.
    u8 m = Channel(texel, 0);
    for (u32 i = 1; i < 4; ++i)
        m = Channel(texel, i) > m ? Channel(texel, i) : m;
    return m;
}

void GreyRgba8(u32& texel)
{
    // The weights add up to 85, so a grey texel keeps its value, while pure green at 255 becomes
    // 61 * 255 / 85 = 183.
    const u8 v = u8((18u * Channel(texel, 0) + 61u * Channel(texel, 1) + 6u * Channel(texel, 2)) / 85u);
    texel = MakeRgba8(v, v, v, Channel(texel, 3));
}

void HsvToRgb(qCColor& out, f32 h, f32 s, f32 v)
{
    // The hue counts in turns, and fmod removes whole turns of either sign; a remaining negative
    // angle gets one turn added, so -0.25 ends up as 0.75.
    f32 angle = std::fmod(h * kTwoPi, kTwoPi);
    if (angle < 0.0f)
        angle += kTwoPi;
    if (!(angle < kTwoPi)) // NaN, or a negative angle that rounds up to a full turn
        angle = 0.0f;
    // Six sectors of 60 degrees make up the turn; the integer part selects the sector and f is the
    // position within it.
    const f32 x = angle * 3.0f / kPi;
    int sector = int(x);
    f32 f = x - f32(sector);
    if (sector > 5) // rounding at the top of the last sector: the same colour as the start
    {
        sector = 0;
        f = 0.0f;
    }
    // p is the lowest channel, q falls across a sector and t rises across it. For h 0.25 with s
    // and v at 1, x is 1.5, so sector 1 with f 0.5 gives (0.5, 1, 0). The alpha of out is not
    // written.
    const f32 p = (1.0f - s) * v;
    const f32 q = (1.0f - f * s) * v;
    const f32 t = (1.0f - (1.0f - f) * s) * v;
    switch (sector)
    {
    case 0: out.m_fR = v; out.m_fG = t; out.m_fB = p; break;
    case 1: out.m_fR = q; out.m_fG = v; out.m_fB = p; break;
    case 2: out.m_fR = p; out.m_fG = v; out.m_fB = t; break;
    case 3: out.m_fR = p; out.m_fG = q; out.m_fB = v; break;
    case 4: out.m_fR = t; out.m_fG = p; out.m_fB = v; break;
    default: out.m_fR = v; out.m_fG = p; out.m_fB = q; break;
    }
}

void RgbToHsv(const qCColor& in, f32& h, f32& s, f32& v)
{
    const f32 r = in.m_fR, g = in.m_fG, b = in.m_fB;
    int maxIndex = 0;
    f32 mx = r, mn = r;
    // The strict comparison leaves a tie with the earlier channel: yellow (1, 1, 0) counts as red
    // and gets hue 1/6.
    if (g > mx) { mx = g; maxIndex = 1; }
    if (b > mx) { mx = b; maxIndex = 2; }
    if (g < mn) mn = g;
    if (b < mn) mn = b;
    // Greys, black among them, have no hue, and the divisions by d below would divide by zero.
    if (mx == mn)
    {
        h = 0.0f;
        s = 0.0f;
        v = mx;
        return;
    }
    const f32 d = mx - mn;
    // Hue in sixths of a turn: the offsets 0, 2 and 4 place red, green and blue, and the
    // difference of the other two channels shifts it by up to 1 either way. (0, 0.5, 1) gives -0.5
    // + 4 = 3.5, so h is about 0.583.
    f32 e = maxIndex == 0 ? (g - b) / d : (maxIndex == 1 ? (b - r) / d + 2.0f : (r - g) / d + 4.0f);
    // Red as maximum with more blue than green falls below 0: (1, 0, 0.5) gives -0.5, which
    // becomes 5.5.
    if (e < 0.0f)
        e += 6.0f;
    else if (e >= 6.0f)
        e -= 6.0f;
    h = Clamp(e / 6.0f, 0.0f, 1.0f);
    s = d / mx;
    v = mx;
}

void RgbToHsl(const qCColor& in, f32& h, f32& s, f32& l)
{
    const f32 r = in.m_fR, g = in.m_fG, b = in.m_fB;
    int maxIndex = 0;
    f32 mx = r, mn = r;
    if (g > mx) { mx = g; maxIndex = 1; }
    if (b > mx) { mx = b; maxIndex = 2; }
    if (g < mn) mn = g;
    if (b < mn) mn = b;
    l = (mx + mn) * 0.5f;
    if (mx == mn)
    {
        h = 0.0f;
        s = 0.0f;
        l = mx;
        return;
    }
    const f32 d = mx - mn;
    // The divisor is the largest spread possible at this lightness: (1, 0.5, 0.5) has l 0.75 and
    // spread 0.5, so s is 0.5 / 0.5 = 1.
    s = l < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    // Each value is the channel's distance below the maximum, in sixths of a turn; the added
    // halves cancel in the subtractions. (1, 0, 0.5) gives -1/12, wrapped to 11/12, the same hue
    // as RgbToHsv.
    const f32 dR = (mx - r) / (6.0f * d) + 0.5f;
    const f32 dG = (mx - g) / (6.0f * d) + 0.5f;
    const f32 dB = (mx - b) / (6.0f * d) + 0.5f;
    if (maxIndex == 0)
        h = dB - dG;
    else if (maxIndex == 1)
        h = 1.0f / 3.0f + dR - dB;
    else
        h = 2.0f / 3.0f + dG - dR;
    h = WrapOnce(h);
}

void HslToRgb(qCColor& out, f32 h, f32 s, f32 l)
{
    // Without saturation the hue has no effect. On both paths the alpha of out stays as it was.
    if (s == 0.0f)
    {
        out.m_fR = out.m_fG = out.m_fB = l;
        return;
    }
    // q is the highest and p the lowest channel level, with l midway between them: l 0.5 and s 1
    // give q 1 and p 0.
    const f32 q = l < 0.5f ? l * (1.0f + s) : l + s - s * l;
    const f32 p = 2.0f * l - q;
    // Red and blue read the same curve a third of a turn either side. HslChannel wraps only once,
    // so h should already lie in [0, 1].
    out.m_fR = Clamp(HslChannel(p, q, h + 1.0f / 3.0f), 0.0f, 1.0f);
    out.m_fG = Clamp(HslChannel(p, q, h), 0.0f, 1.0f);
    out.m_fB = Clamp(HslChannel(p, q, h - 1.0f / 3.0f), 0.0f, 1.0f);
}

void qCColor::AppendHex(qCTString<qChar>& out) const
{
    qCColor c = *this;
    c.Clamp();
    // Clamping the copy first keeps each field to two digits; truncation writes 0.5 as 7f.
    out.AppendFormat("%02x%02x%02x%02x", unsigned(Trunc(c.m_fR * 255.0f)), unsigned(Trunc(c.m_fG * 255.0f)),
                     unsigned(Trunc(c.m_fB * 255.0f)), unsigned(Trunc(c.m_fA * 255.0f)));
}

void qCColor::ParseHex(const qChar* text)
{
    if (!text)
        return;
    unsigned f[4] = {0, 0, 0, 0};
    // Each field takes at most two hex digits. "ff8000" fills three, so alpha becomes 1, while a
    // leading # matches nothing and leaves the colour unchanged.
    const int n = std::sscanf(text, "%02x%02x%02x%02x", &f[0], &f[1], &f[2], &f[3]);
    if (n < 3)
        return;
    Set(f32(f[0]) / 255.0f, f32(f[1]) / 255.0f, f32(f[2]) / 255.0f, n >= 4 ? f32(f[3]) / 255.0f : 1.0f);
    // The %x conversion also accepts a minus sign, which can yield a huge unsigned value; this
    // brings it back to 1.
    Clamp();
}

void YCbCr420ToRgba8(u32* out, const u8* y, const u8* cb, const u8* cr, u32 width, u32 height,
                     u32 outStrideBytes, u32 yStride, u32 cStride)
{
    const u8* clamp = kByteClampCentre;
    ConvertYCbCr420(reinterpret_cast<u8*>(out), y, cb, cr, width, height, outStrideBytes, yStride, cStride,
                    [clamp](u8* dst, int luma, int cbv, int crv) {
                        // Fixed point with 16 fractional bits; adding 32768 rounds to nearest
                        // before the shift. At neutral chroma 128, luma 16 gives 0 and luma 235
                        // gives 255. Blue, which has the largest chroma factor, spans -277 to 534,
                        // within the clamp table's reach; widen the table if the factors grow.
                        const int l = 76309 * (luma - 16);
                        const int u = cbv - 128;
                        const int v = crv - 128;
                        dst[0] = clamp[(l + 104597 * v + 32768) >> 16];
                        dst[1] = clamp[(l - 25675 * (u + v) + 32768) >> 16];
                        dst[2] = clamp[(l + 132201 * u + 32768) >> 16];
                        dst[3] = 255;
                    });
}

void YCbCr420ToYCbCrA8(u8* out, const u8* y, const u8* cb, const u8* cr, u32 width, u32 height,
                       u32 outStrideBytes, u32 yStride, u32 cStride)
{
    ConvertYCbCr420(out, y, cb, cr, width, height, outStrideBytes, yStride, cStride,
                    [](u8* dst, int luma, int cbv, int crv) {
                        // Stores the samples unconverted, each chroma pair repeated over its 2x2
                        // block.
                        dst[0] = u8(luma);
                        dst[1] = u8(cbv);
                        dst[2] = u8(crv);
                        dst[3] = 255;
                    });
}

void YCbCr420ToYCbCrA8(u32* out, const u8* y, const u8* cb, const u8* cr, u32 width, u32 height,
                       u32 outStrideBytes, u32 yStride, u32 cStride)
{
    YCbCr420ToYCbCrA8(reinterpret_cast<u8*>(out), y, cb, cr, width, height, outStrideBytes, yStride, cStride);
}

const u8* GetByteClampTable()
{
    // Not the start of the array: valid indices run from -384 to 639, so callers need a signed
    // index.
    return kByteClampCentre;
}

u8 FloatToUnorm8(f32 x)
{
    // Saturates, unlike TruncByte: 1.5 gives 255 and negatives give 0. It still truncates, so
    // 0.999 gives 254.
    const i32 v = Trunc(x * 255.0f);
    return u8(v < 0 ? 0 : (v > 255 ? 255 : v));
}

f32 Unorm8ToFloat(u8 v)
{
    return Clamp(v * kByteToUnit, 0.0f, 1.0f);
}

f32 Snorm8ToFloat(i8 v)
{
    // The scale is 2/255, so -128 lands just below -1 and needs the clamp, while 127 reaches only
    // about 0.996.
    return Clamp(f32(v) * 0.007843138f, -1.0f, 1.0f);
}

f32 Unorm8ToSigned(u8 v)
{
    // 0 maps to -1 and 255 to 1; no byte gives exactly 0, as 127 and 128 fall about 0.004 either
    // side.
    return Clamp(f32(v) * 2.0f / 255.0f - 1.0f, -1.0f, 1.0f);
}

f32 Unorm16ToFloat(u16 v)
{
    return Clamp(f32(v) / 65535.0f, 0.0f, 1.0f);
}

f32 Unorm16ToSigned(u16 v)
{
    return f32(v) * 2.0f / 65535.0f - 1.0f;
}

f32 Snorm16ToFloat(i16 v)
{
    // Shifts the input to 0..65535 first, so both ends map exactly to -1 and 1, but an input of 0
    // gives about 0.000015.
    return Clamp((f32(v) + 32768.0f) * 2.0f / 65535.0f - 1.0f, -1.0f, 1.0f);
}

i32 FloatToInt255(f32 x)
{
    // The result is not limited to 0..255: 2 gives 510 and -0.5 gives -127.
    return Trunc(x * 255.0f);
}

i32 FloatToInt65535(f32 x)
{
    return Trunc(x * 65535.0f);
}

i32 FloatToInt32767(f32 x)
{
    return Trunc(x * 32767.0f);
}

const char* GetSchemeColorName(u32 index)
{
    return index < kSchemeColorCount ? kScheme[index].name : "";
}

const qCColor& GetSchemeColor(u32 index)
{
    // Reads the current table, not the presets, so an entry is opaque white until SetSchemeColor
    // fills it.
    return index < kSchemeColorCount ? gSchemeColors[index] : kFallbackColor;
}

void SetSchemeColor(u32 index, const qCColor& color)
{
    // An index past the end is ignored.
    if (index < kSchemeColorCount)
        gSchemeColors[index] = color;
}

const qCColor& GetSchemeDefaultColor(u32 index)
{
    return index < kSchemeColorCount ? kScheme[index].first : kFallbackColor;
}

const qCColor& GetSchemeAlternateColor(u32 index)
{
    return index < kSchemeColorCount ? kScheme[index].second : kFallbackColor;
}
