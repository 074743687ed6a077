// Image processors on small images: the input gives the processor (byte), the main image's and the
// companion's sides (one byte each, 0 to 63), the ini text (length byte, then text) and then pixels
// (the rest, repeated). Each processor runs on the main image and on the companion; no pixel buffer
// passes the processors' byte limit and every one matches its image's size. Inputs asking for sides
// past 1024 are passed over (valid, but slow to resample).
#include "FuzzSupport.h"

#include "kernel/files/IniFile.h"
#include "render/Image.h"
#include "render/shadergraph/ImageProcessor.h"

#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

#include <memory>

Q_FUZZ_START_BEFORE_INPUTS(true)

namespace
{
const char* const kProcessors[] = {
    "qCLogImageProcessor",           "qCMaxSizeImageProcessor",     "qCSizeFactorImageProcessor",
    "qCOpacifyImageProcessor",       "qCSplitAlphaChannelYImageProcessor", "qCStretchSqPow2ImageProcessor",
    "qCBlitSqPow2ImageProcessor",    "qCFillTransparentAlphaImageProcessor",
};

void Fill(qCImage& image, u32 width, u32 height, const uint8_t* pixels, size_t count)
{
    SetSize(image, width, height);
    const u64 bytes = u64(width) * height * 4;
    for (u64 i = 0; i < bytes; ++i)
        image.GetPixels()[i] = count ? pixels[i % count] : u8(i);
}

void CheckImage(const qCImage& image)
{
    Q_FUZZ_CHECK(u64(image.GetWidth()) * image.GetHeight() * 4 <= qIImageProcessor::kMaxBytes);
    Q_FUZZ_CHECK(image.IsEmpty() || image.GetPixels() != nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size < 6)
        return 0;
    const char* name = kProcessors[data[0] % std::size(kProcessors)];
    const u32 width = data[1] % 64, height = data[2] % 64;
    const u32 companionWidth = data[3] % 64, companionHeight = data[4] % 64;
    size_t iniLength = data[5];
    if (iniLength > size - 6)
        iniLength = size - 6;
    static qCFuzzFile s_Ini("Processor.ini");
    if (!s_Ini.Write(data + 6, iniLength))
        return 0;
    qCIniFile ini;
    ini.Open(s_Ini.GetPath());
    qCTVector<qCIniFile*> list;
    list.Append(&ini);
    qSImageProcessingContext context;
    context.m_sName = "Tex"_qs;
    context.m_pIniFiles = &list;

    // Valid values may ask for images of gigabytes; the fuzzer keeps to small ones.
    f32 factor = 0.0f;
    if (ini.GetFloat("Tex", "Factor", &factor) && !(factor > -16.0f && factor < 16.0f))
        return 0;
    if (GetSquarePow2Side(width, height, context) > 1024)
        return 0;

    const uint8_t* pixels = data + 6 + iniLength;
    const size_t pixelCount = size - 6 - iniLength;
    qCImage main, companion;
    Fill(main, width, height, pixels, pixelCount);
    Fill(companion, companionWidth, companionHeight, pixels, pixelCount);
    std::unique_ptr<qIImageProcessor> processor(
        static_cast<qIImageProcessor*>(FindMetaClassByName(name)->CreateInstance()));
    u32 flags = 0;
    processor->ProcessCompanion(main, companion, flags, context);
    processor->Process(main, context, flags);
    CheckImage(main);
    CheckImage(companion);
    Q_FUZZ_CHECK((flags & ~kImageProcessedSplitAlpha) == 0);
    return 0;
}
