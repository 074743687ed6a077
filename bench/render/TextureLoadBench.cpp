// Loading a cooked 1024x1024 RGBA8 texture with its mips through the texture library (the cooked
// file at its cooked path in a resource root of its own, read and parsed on every request) against
// libpng decoding the same image as PNG from memory (its simplified reader, to RGBA8). The ratio
// of the two times is the figure (goal: the cooked load within 0.5x of libpng's).
#include "app/Application.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/files/Path.h"
#include "meta/MetaRegistry.h"
#include "platform/PngImage.h"
#include "render/Texture.h"
#include "render/TextureCooker.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/ObjectBinary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr u32 kSide = 1024;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "texture bench: %s\n", what);
    std::abort();
}

qCFilePath Join(const qCTString<>& folder, const char* name)
{
    qCTString<> path(folder);
    path.Append(qCTStringRef<>(name));
    return qCFilePath(path);
}

// A resource root in the temporary folder holding the image as "Textures\Big.png" and its cooked
// copy, with the database open on it; removed at exit.
struct qSInputs
{
    qCTString<> m_sUnique;
    qCTString<> m_sRoot;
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
        qCTVector<u8> cooked;
        if (!SaveObjectToBinaryBuffer(&texture, cooked) || !EncodePngRgba8(rgba.data(), kSide, kSide, m_vPng))
            Fail("cannot make the inputs");

        m_sUnique = MakeTempFileName();
        m_sRoot = m_sUnique;
        m_sRoot.Append(".d\\"_qs);
        if (m_sUnique.IsEmpty() || !CreateFolder(Join(m_sRoot, "Textures\\"), true) ||
            !CreateFolder(Join(m_sRoot, "_Cooking\\Textures\\"), true) ||
            !WriteBinaryFile(Join(m_sRoot, "Textures\\Big.png"), m_vPng.data(), m_vPng.size()) ||
            !WriteBinaryFile(Join(m_sRoot, "_Cooking\\Textures\\Big.png.Texture.gen"), cooked.GetData(),
                             cooked.GetCount()) ||
            !WriteTextFile(Join(m_sRoot, "EngineSettings.ini"), "[Debug]\nUseRscCache=0\n\n[Resource]\nLoadCooking=1\n"_qs))
            Fail("cannot write the resource root");
        // A benchmark that ran before may have left the database open on its own root.
        CloseResourceDatabase();
        SetResourceRoots(m_sRoot);
        qCIniFile settings;
        if (!settings.Open(BuildEngineSettingsPath(GetResourceRoot())) || !OpenResourceDatabase(settings))
            Fail("cannot open the resource database");
        RegisterLibraries();
    }

    ~qSInputs()
    {
        UnloadAllResources();
        CloseResourceDatabase();
        DeleteFolderTree(qCFilePath(m_sRoot));
        DeleteFile(qCFilePath(m_sUnique), false);
    }
};

qSInputs& Inputs()
{
    static qSInputs s_Inputs;
    return s_Inputs;
}

void BM_CookedTextureLoad(benchmark::State& state)
{
    Inputs();
    const u32 flags = TextureLoad_KeepCpuData;
    for (auto _ : state)
    {
        qCTexturePtr texture;
        GetTextureLibrary().GetResource(qCResourceRef("Textures"_qs, "Big.png"_qs), &flags, texture);
        if (!texture || texture->IsMissing() || texture->m_vMips.GetCount() != 10)
            state.SkipWithError("the cooked texture did not load");
        benchmark::DoNotOptimize(texture->m_pPixels);
        texture.Release();
        // Forgotten, so that the next request reads the file again.
        GetTextureLibrary().ReleaseUnreferencedFileResources();
    }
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
}
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond);
} // namespace
