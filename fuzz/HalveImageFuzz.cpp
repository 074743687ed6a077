// Image halving and resizing: random sizes (0, 1 and odd ones included) and pixels. Halving is
// checked against a plain weighted mean of the source pixels each destination pixel stands for,
// writes nothing outside the destination (nothing at all for a side below 2) and gives the same
// through the image class; resizing to any size stays inside each channel's source range.
// Input: source width, height, destination width, height (one byte each), then pixel bytes,
// repeated to fill the image.
#include "FuzzSupport.h"

#include "render/HalveImage.h"
#include "render/Image.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr u32 kGuard = 0xA5C3E1F7u;

f64 Channel(u32 pixel, u32 c)
{
    return f64((pixel >> (8 * c)) & 0xFFu);
}

// The mean that (x, y) of the halved image stands for, and how far below it the repeated byte
// truncations may leave the result (one per step that wrote the pixel).
void Reference(const std::vector<u32>& src, u32 width, u32 height, u32 x, u32 y, u32 c, f64& mean, f64& slack)
{
    const u32 w = width / 2, h = height / 2;
    const auto at = [&](u64 index) { return Channel(src[std::min<u64>(index, u64(width) * height - 1)], c); };
    mean = (at(u64(2 * y) * width + 2 * x) + at(u64(2 * y) * width + 2 * x + 1) + at(u64(2 * y + 1) * width + 2 * x) +
            at(u64(2 * y + 1) * width + 2 * x + 1)) /
           4.0;
    slack = 1.0;
    if ((width & 1) && x == w - 1)
    {
        mean = mean * 2.0 / 3.0 + (at(u64(2 * y) * width + width - 1) + at(u64(2 * y + 1) * width + width - 1)) / 6.0;
        slack += 1.0;
    }
    if ((height & 1) && y == h - 1)
    {
        mean = mean * 2.0 / 3.0 + (at(u64(height - 1) * width + 2 * x) + at(u64(height - 1) * width + 2 * x + 1)) / 6.0;
        slack += 1.0;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    if (size < 4)
        return 0;
    const u32 width = data[0] % 72, height = data[1] % 72;
    const u32 resizeWidth = data[2] % 80, resizeHeight = data[3] % 80;
    const u8* bytes = data + 4;
    const size_t count = size - 4;
    std::vector<u32> src(size_t(width) * height);
    for (size_t i = 0; i < src.size() * 4; ++i)
    {
        const u8 b = count ? bytes[i % count] : 0;
        reinterpret_cast<u8*>(src.data())[i] = b;
    }

    // Halving into a guarded buffer.
    const u32 w = width / 2, h = height / 2;
    std::vector<u32> dst(size_t(w) * h + 2, kGuard);
    HalveImage(src.data(), width, height, dst.data() + 1);
    Q_FUZZ_CHECK(dst.front() == kGuard && dst.back() == kGuard);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x)
            for (u32 c = 0; c < 4; ++c)
            {
                f64 mean, slack;
                Reference(src, width, height, x, y, c, mean, slack);
                const f64 got = Channel(dst[1 + size_t(y) * w + x], c);
                Q_FUZZ_CHECK(got <= mean + 1e-3 && got >= mean - slack - 1e-3);
            }

    // The image class: Downsample and the resize's halving path give the same pixels.
    qCImage image;
    SetSize(image, width, height);
    if (!src.empty() && image.m_pPixels)
        std::memcpy(image.m_pPixels, src.data(), src.size() * 4);
    qCImage half;
    image.Downsample(half);
    Q_FUZZ_CHECK(half.m_uWidth == w && half.m_uHeight == h);
    if (w && h)
        Q_FUZZ_CHECK(std::memcmp(half.m_pPixels, dst.data() + 1, size_t(w) * h * 4) == 0);

    // Any other size: every channel stays within the source's range of that channel (one below
    // for the truncation).
    qCImage resized;
    SetSize(resized, resizeWidth, resizeHeight);
    ResizeImageBilinear(image, resized);
    if (!resized.IsEmpty())
    {
        u32 low[4] = {255, 255, 255, 255}, high[4] = {0, 0, 0, 0};
        for (u32 pixel : src)
            for (u32 c = 0; c < 4; ++c)
            {
                low[c] = std::min(low[c], u32(Channel(pixel, c)));
                high[c] = std::max(high[c], u32(Channel(pixel, c)));
            }
        if (src.empty())
            std::fill(high, high + 4, 0u), std::fill(low, low + 4, 0u);
        for (u32 i = 0; i < resizeWidth * resizeHeight; ++i)
            for (u32 c = 0; c < 4; ++c)
            {
                const u32 v = resized.m_pPixels[i * 4 + c];
                Q_FUZZ_CHECK(v <= high[c] && v + 1 >= low[c]);
            }
    }
    return 0;
}
