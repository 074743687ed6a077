// Halving a 2048 x 2048 RGBA8 image: HalveImage against stb_image_resize's box filter on the same
// pixels (linear colour space, alpha treated like the other channels, as HalveImage does). The
// ratio of the two times is the figure (goal: within 1.5x).
#include "render/HalveImage.h"

#include <benchmark/benchmark.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

#include <vector>

namespace
{
constexpr u32 kSize = 2048;

// Smooth gradients with some fine noise, like a rendered texture.
const std::vector<u32>& SourcePixels()
{
    static std::vector<u32> pixels;
    if (pixels.empty())
    {
        pixels.resize(size_t(kSize) * kSize);
        u32 state = 12345;
        for (u32 y = 0; y < kSize; ++y)
            for (u32 x = 0; x < kSize; ++x)
            {
                state = state * 214013u + 2531011u;
                const u32 noise = (state >> 16) & 0x1F;
                const u32 r = (x / 8 + noise) & 0xFF, g = (y / 8 + noise) & 0xFF, b = ((x + y) / 16) & 0xFF;
                pixels[size_t(y) * kSize + x] = r | (g << 8) | (b << 16) | 0xFF000000u;
            }
    }
    return pixels;
}

void BM_HalveImage(benchmark::State& state)
{
    const std::vector<u32>& source = SourcePixels();
    std::vector<u32> destination(size_t(kSize / 2) * (kSize / 2));
    for (auto _ : state)
    {
        HalveImage(source.data(), kSize, kSize, destination.data());
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(source.size()) * 4);
}
BENCHMARK(BM_HalveImage)->Unit(benchmark::kMillisecond);

void BM_StbResizeBox(benchmark::State& state)
{
    const std::vector<u32>& source = SourcePixels();
    std::vector<u32> destination(size_t(kSize / 2) * (kSize / 2));
    for (auto _ : state)
    {
        if (!stbir_resize_uint8_generic(reinterpret_cast<const unsigned char*>(source.data()), kSize, kSize, 0,
                                        reinterpret_cast<unsigned char*>(destination.data()), kSize / 2, kSize / 2, 0,
                                        4, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX,
                                        STBIR_COLORSPACE_LINEAR, nullptr))
            state.SkipWithError("stbir_resize_uint8_generic failed");
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(source.size()) * 4);
}
BENCHMARK(BM_StbResizeBox)->Unit(benchmark::kMillisecond);
} // namespace
