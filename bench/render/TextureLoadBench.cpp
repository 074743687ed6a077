// Loading a cooked 1024x1024 RGBA8 texture with its mips against libpng decoding the same image
// from a PNG, both from memory: the cooked load is the texture reader the library runs on a
// cooked file (object binary, "LockedData" chunks), the peer libpng's simplified reader to RGBA8.
// The ratio of the two times is the figure (goal: the cooked load within 0.5x of libpng's).
#include "meta/MetaRegistry.h"
#include "platform/PngImage.h"
#include "render/Texture.h"
#include "render/TextureCooker.h"
#include "serialisation/ObjectBinary.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr u32 kSide = 1024;

struct qSInputs
{
    qCTVector<u8> m_vCooked;
    std::vector<u8> m_vPng;

    qSInputs()
    {
        CreatePendingMetaClasses();
        FillMetaClasses();
        BuildMetaClassLabels();
        BuildMetaClassNames();
        // A photo-like image: smooth gradients with a little noise, as albedo maps are.
        std::vector<u8> rgba(size_t(kSide) * kSide * 4);
        u32 state = 12345;
        for (u32 y = 0; y < kSide; ++y)
            for (u32 x = 0; x < kSide; ++x)
            {
                state = state * 214013u + 2531011u;
                const u32 noise = (state >> 16) & 15;
                u8* p = &rgba[(size_t(y) * kSide + x) * 4];
                p[0] = u8((x / 4 + noise) & 255);
                p[1] = u8((y / 4 + noise) & 255);
                p[2] = u8(((x + y) / 8 + noise) & 255);
                p[3] = 255;
            }
        qCTexture texture;
        MakeCookedRgbaTexture(texture, rgba.data(), kSide, kSide, true);
        if (!SaveObjectToBinaryBuffer(&texture, m_vCooked) || !EncodePngRgba8(rgba.data(), kSide, kSide, m_vPng))
            std::abort();
    }
};

const qSInputs& Inputs()
{
    static const qSInputs s_Inputs;
    return s_Inputs;
}

void BM_CookedTextureLoad(benchmark::State& state)
{
    const qSInputs& inputs = Inputs();
    for (auto _ : state)
    {
        qCTexture texture;
        if (!LoadObjectFromBinaryBuffer(inputs.m_vCooked, &texture))
            state.SkipWithError("the cooked texture did not load");
        benchmark::DoNotOptimize(texture.m_pPixels);
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(inputs.m_vCooked.GetCount()));
}
BENCHMARK(BM_CookedTextureLoad)->Unit(benchmark::kMillisecond);

void BM_LibpngDecode(benchmark::State& state)
{
    const qSInputs& inputs = Inputs();
    std::vector<u8> pixels;
    for (auto _ : state)
    {
        u32 width = 0;
        u32 height = 0;
        std::string error;
        if (!DecodePngRgba8(inputs.m_vPng.data(), inputs.m_vPng.size(), pixels, width, height, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(inputs.m_vPng.size()));
}
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond);
} // namespace
