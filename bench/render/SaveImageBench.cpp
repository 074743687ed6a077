// SaveImage of a 1280x720 RGBA8 image as PNG (libpng, written whole then put in place) against
// stb_image_write's PNG writer on the same pixels, each writing a file into the engine's temporary
// folder. The ratio of the two times is the figure (goal: within 1.5x); the counters give each
// file's size.
#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "render/Image.h"

#include <benchmark/benchmark.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr u32 kWidth = 1280;
constexpr u32 kHeight = 720;

// What a screenshot looks like: smooth shading, flat areas and some fine detail.
const qCImage& SampleImage()
{
    static qCImage image;
    if (image.IsEmpty())
    {
        SetSize(image, kWidth, kHeight);
        u8* p = image.GetPixels();
        for (u32 y = 0; y < kHeight; ++y)
            for (u32 x = 0; x < kWidth; ++x, p += 4)
            {
                const bool panel = x > 900 && y > 500;
                const u32 detail = ((x * 7 + y * 13) ^ (x * y)) & 15;
                p[0] = panel ? 40 : u8(x * 255 / kWidth);
                p[1] = panel ? 40 : u8(y * 255 / kHeight);
                p[2] = panel ? u8(200 + (detail & 3)) : u8(128 + 64 * std::sin(x * 0.02) * std::cos(y * 0.03) + detail);
                p[3] = 255;
            }
    }
    return image;
}

// An engine path in the engine's temporary folder.
std::string TempPath(const char* name)
{
    return std::string(GetTempFolder().CStr()) + name;
}

u64 FileSize(const std::string& path)
{
    u64 size = 0;
    GetFileSize(qCFilePath(qCTString<>(path.c_str())), size);
    return size;
}

void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<u8>*>(context);
    out->insert(out->end(), static_cast<u8*>(data), static_cast<u8*>(data) + size);
}

void BM_SaveImagePng(benchmark::State& state)
{
    const qCImage& image = SampleImage();
    const std::string path = TempPath("SaveImageBench_engine.png");
    const qCTString<> enginePath(path.c_str());
    for (auto _ : state)
        if (!SaveImage(enginePath, image))
            state.SkipWithError("SaveImage failed");
    state.counters["file_bytes"] = double(FileSize(path));
    state.SetBytesProcessed(i64(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_SaveImagePng)->Unit(benchmark::kMillisecond);

void BM_StbWritePng(benchmark::State& state)
{
    const qCImage& image = SampleImage();
    const std::string path = TempPath("SaveImageBench_stb.png");
    const std::string posixPath = ToPosixPath(qCTString<>(path.c_str()));
    for (auto _ : state)
        if (!stbi_write_png(posixPath.c_str(), int(kWidth), int(kHeight), 4, image.GetPixels(), int(kWidth * 4)))
            state.SkipWithError("stbi_write_png failed");
    state.counters["file_bytes"] = double(FileSize(path));
    state.SetBytesProcessed(i64(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_StbWritePng)->Unit(benchmark::kMillisecond);

// stb's encoder with the file put in place as SaveImage does (whole, then renamed): the encoders
// alone compared.
void BM_StbWritePngReplaced(benchmark::State& state)
{
    const qCImage& image = SampleImage();
    const std::string path = TempPath("SaveImageBench_stb_replaced.png");
    const qCTString<> enginePath(path.c_str());
    std::vector<u8> bytes;
    for (auto _ : state)
    {
        bytes.clear();
        if (!stbi_write_png_to_func(&AppendBytes, &bytes, int(kWidth), int(kHeight), 4, image.GetPixels(),
                                    int(kWidth * 4)) ||
            !WriteBinaryFile(qCFilePath(enginePath), bytes.data(), bytes.size()))
            state.SkipWithError("stb's PNG cannot be written");
    }
    state.counters["file_bytes"] = double(FileSize(path));
    state.SetBytesProcessed(i64(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_StbWritePngReplaced)->Unit(benchmark::kMillisecond);
} // namespace
