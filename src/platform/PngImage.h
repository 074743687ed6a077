// PNG images as RGBA8 pixels, top row first, through libpng. Every PNG colour type and bit depth
// is read (palettes, grey, 16-bit channels and missing alpha are expanded to RGBA8).
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

// Decodes a PNG held in memory; false (with the reason in error) for anything libpng refuses or
// an image larger than maxSide pixels a side.
bool DecodePngRgba8(const u8* data, u64 size, std::vector<u8>& pixels, u32& width, u32& height, std::string& error,
                    u32 maxSide = 16384);
// Encodes width x height RGBA8 pixels as a PNG.
bool EncodePngRgba8(const u8* pixels, u32 width, u32 height, std::vector<u8>& out);

// How hard the encoder works: the zlib level (-1 libpng's default) and whether each row is
// predicted from the row above only instead of trying every filter (far faster, a little larger).
struct qSPngEncodeOptions
{
    i32 m_iCompressionLevel = -1;
    bool m_bUpFilterOnly = false;
};
bool EncodePngRgba8(const u8* pixels, u32 width, u32 height, std::vector<u8>& out, const qSPngEncodeOptions& options);
