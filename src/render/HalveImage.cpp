/*
 * Averages 2 x 2 blocks of 32-bit pixels. The first pass writes the whole destination; for an odd
 * width or height, later passes blend the left-over column or row into means already stored, so
 * the order of the passes matters. The image form checks pointers and sizes, then runs the pixel
 * form on the images' memory or on temporary copies.
 */
#include "render/HalveImage.h"

#include "kernel/color/ColorConvert.h"
#include "render/Image.h"

#include <cstdint>
#include <cstring>
#include <vector>

void HalveImage(const u32* source, u32 width, u32 height, u32* destination)
{
    const u32 w = width / 2;
    const u32 h = height / 2;
    // Must come first: with w or h at 0, w - 1 and h - 1 below would wrap round.
    if (w == 0 || h == 0)
        return;
    const u64 last = u64(width) * height - 1;
    const auto at = [&](u64 index) { return source[index < last ? index : last]; };
    for (u32 y = 0; y < h; ++y)
    {
        const u32* row0 = source + u64(2 * y) * width;
        const u32* row1 = row0 + width;
        u32* out = destination + u64(y) * w;
        for (u32 x = 0; x < w; ++x)
            BilinearRgba8(out[x], row0[2 * x], row0[2 * x + 1], row1[2 * x], row1[2 * x + 1], 0.5f, 0.5f);
    }
    // An odd last column or row: the block mean keeps 2/3 and the two pixels beyond it 1/6 each,
    // so all six source pixels weigh alike.
    const f32 third = 1.0f / 3.0f;
    if (width & 1)
        for (u32 y = 0; y < h; ++y)
        {
            u32& d = destination[u64(y) * w + w - 1];
            // In a 5 x 4 source with y = 1, a is pixel 14 and b pixel 19, blended into destination
            // pixel 3.
            const u32 a = at(u64(2 * y) * width + width - 1);
            const u32 b = at(u64(2 * y + 1) * width + width - 1);
            BilinearRgba8(d, d, a, d, b, third, 0.5f);
        }
    if (height & 1)
        for (u32 x = 0; x < w; ++x)
        {
            u32& d = destination[u64(h - 1) * w + x];
            // In a 4 x 3 source with x = 1, c and e are pixels 10 and 11.
            const u32 c = at(u64(height - 1) * width + 2 * x);
            const u32 e = at(u64(height - 1) * width + 2 * x + 1);
            BilinearRgba8(d, d, d, c, e, 0.5f, third);
        }
}

void HalveImage(const qCImage& source, qCImage& destination)
{
    // The pixel form is not told the destination's size, so a mismatch has to stop here.
    if (!source.m_pPixels || !destination.m_pPixels || destination.m_uWidth != source.m_uWidth / 2 ||
        destination.m_uHeight != source.m_uHeight / 2)
        return;
    // Pixels are stored as bytes; allocators hand out word-aligned blocks, anything else goes
    // through aligned copies.
    const auto aligned = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p) % alignof(u32) == 0; };
    if (aligned(source.m_pPixels) && aligned(destination.m_pPixels))
    {
        HalveImage(reinterpret_cast<const u32*>(source.m_pPixels), source.m_uWidth, source.m_uHeight,
                   reinterpret_cast<u32*>(destination.m_pPixels));
        return;
    }
    // A vector of u32 is aligned for u32, and memcpy accepts any address.
    std::vector<u32> in(u64(source.m_uWidth) * source.m_uHeight);
    std::vector<u32> out(u64(destination.m_uWidth) * destination.m_uHeight);
    std::memcpy(in.data(), source.m_pPixels, in.size() * 4);
    std::memcpy(out.data(), destination.m_pPixels, out.size() * 4);
    HalveImage(in.data(), source.m_uWidth, source.m_uHeight, out.data());
    std::memcpy(destination.m_pPixels, out.data(), out.size() * 4);
}
