// Conversions between qCColor and 8-bit RGBA texels (bytes r, g, b, a in memory order; as a u32
// the lowest byte is r), colour spaces for the colour picker, gamma tables, video frame
// conversion, normalised vertex values and the tool UI's colour scheme.
#pragma once

#include "platform/Types.h"
#include "kernel/color/Color.h"

// Texels and colours
void ColorFromRgba8(qCColor& out, const u8 texel[4]);
void ColorFromRgba8(qCColor& out, u32 texel);
void ColorFromRgb8(qCColor& out, const u8 rgb[3], f32 alpha);
// trunc(channel * 255) with only the low 8 bits kept: callers pass channels in [0, 1].
void ColorToRgba8(u32& out, const qCColor& color);
constexpr u32 MakeRgba8(u8 r, u8 g, u8 b, u8 a)
{
    return u32(r) | (u32(g) << 8) | (u32(b) << 16) | (u32(a) << 24);
}
void CopyRgba8(u8 out[4], const u8 texel[4]);

void ClampColor(qCColor& out, const qCColor& in);
void LerpColor(qCColor& out, const qCColor& a, const qCColor& b, f32 t);
void BilerpColor(qCColor& out, const qCColor& c00, const qCColor& c10, const qCColor& c01, const qCColor& c11,
                 f32 fx, f32 fy);
void ScaleColor(qCColor& color, f32 s);

// Gamma 2.2; alpha is copied unchanged.
void GammaEncode(qCColor& out, const qCColor& in);
void PowColor(qCColor& out, const qCColor& in, f32 e);
const qCColor& GetGlobalColor();
void SetGlobalColor(const qCColor& color);
void LinearizeGlobalColor(qCColor& out);

const u8* GetGammaEncodeTable(); // 256 entries
const u8* GetGammaDecodeTable(); // 256 entries
void GammaEncodeRgba8(u32& out, u32 texel);
void GammaDecodeRgba8(u32& out, u32 texel);
void PowRgba8(u32& out, u32 texel, f32 e);
void LerpRgba8(u32& out, u32 a, u32 b, f32 t);
void BilinearRgba8(u32& out, u32 c00, u32 c10, u32 c01, u32 c11, f32 fx, f32 fy);
u8 MinChannelRgba8(u32 texel);
u8 MaxChannelRgba8(u32 texel);
void GreyRgba8(u32& texel);

// Colour spaces; hue in turns, all values in [0, 1]. The rgb setters leave alpha unchanged.
void HsvToRgb(qCColor& out, f32 h, f32 s, f32 v);
void RgbToHsv(const qCColor& in, f32& h, f32& s, f32& v);
void RgbToHsl(const qCColor& in, f32& h, f32& s, f32& l);
void HslToRgb(qCColor& out, f32 h, f32 s, f32 l);

// Video frames: planar YCbCr 4:2:0 (one chroma pair per 2 x 2 luma block); odd edges are dropped.
void YCbCr420ToRgba8(u32* out, const u8* y, const u8* cb, const u8* cr, u32 width, u32 height,
                     u32 outStrideBytes, u32 yStride, u32 cStride);
void YCbCr420ToYCbCrA8(u32* out, const u8* y, const u8* cb, const u8* cr, u32 width, u32 height,
                       u32 outStrideBytes, u32 yStride, u32 cStride);
void YCbCr420ToYCbCrA8(u8* out, const u8* y, const u8* cb, const u8* cr, u32 width, u32 height,
                       u32 outStrideBytes, u32 yStride, u32 cStride);
// The byte clamp table: valid for indices -384 to 639.
const u8* GetByteClampTable();

// Normalised values for vertex and texture data
u8 FloatToUnorm8(f32 x);
constexpr f32 BoolToUnit(bool b) { return b ? 1.0f : 0.0f; }
constexpr f32 BoolToSigned(bool b) { return b ? 1.0f : -1.0f; }
f32 Unorm8ToFloat(u8 v);
f32 Snorm8ToFloat(i8 v);
f32 Unorm8ToSigned(u8 v);
f32 Unorm16ToFloat(u16 v);
f32 Unorm16ToSigned(u16 v);
f32 Snorm16ToFloat(i16 v);
i32 FloatToInt255(f32 x);
i32 FloatToInt65535(f32 x);
i32 FloatToInt32767(f32 x);

// Tool UI colour scheme
constexpr u32 kSchemeColorCount = 28;
const char* GetSchemeColorName(u32 index);
const qCColor& GetSchemeColor(u32 index);
void SetSchemeColor(u32 index, const qCColor& color);
const qCColor& GetSchemeDefaultColor(u32 index);
const qCColor& GetSchemeAlternateColor(u32 index);
