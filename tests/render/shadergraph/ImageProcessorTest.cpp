/*
 * Runs the image processors on small generated images and checks the size, pixels, flags and log
 * text that result. A test gives its settings as ini text, which the fixture turns into a
 * temporary file, an opened ini object and a context that names the section to read. The processor
 * is created by class name through the meta registry, so the registry has to be started first.
 * Process then changes the image in place and can set bits in the caller's flags. The context
 * points into the fixture and must not outlive it.
 */
#include "render/shadergraph/ImageProcessor.h"

#include "kernel/files/IniFile.h"
#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "render/Image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
// One ini file with the given text, and a context naming the section "Tex".
class ImageProcessorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void TearDown() override
    {
        for (const std::string& path : m_vFiles)
            std::remove(path.c_str());
    }
    // The returned context points at m_vList, which each call clears and refills, so a context
    // from an earlier call then sees the newest ini file. Finish with one context before asking
    // for the next. The process id and the number of files so far keep the paths apart: the first
    // call in a test ends in _0.ini, the second in _1.ini.
    qSImageProcessingContext Context(const std::string& text)
    {
        const std::string path = std::filesystem::temp_directory_path().string() + "/improc_" +
                                 std::to_string(getpid()) + "_" + std::to_string(m_vFiles.size()) + ".ini";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Open reads the file.
        std::ofstream(path) << text;
        m_vFiles.push_back(path);
        m_vIni.push_back(std::make_unique<qCIniFile>());
        m_vIni.back()->Open(FromPosixPath(path.c_str()));
        m_vList.Clear();
        m_vList.Append(&m_Unnamed);
        m_vList.Append(m_vIni.back().get());
        qSImageProcessingContext context;
        context.m_sName = "Tex"_qs;
        context.m_pIniFiles = &m_vList;
        return context;
    }
    std::vector<std::string> m_vFiles;
    // Owns the ini objects behind the raw pointers in m_vList, so they have to stay here as long
    // as a context is in use.
    std::vector<std::unique_ptr<qCIniFile>> m_vIni;
    qCIniFile m_Unnamed; // no file name: skipped
    qCTVector<qCIniFile*> m_vList;
};

// GetPixel reads these bytes back with the first one lowest: 10, 20, 30 and alpha 255 come out as
// 0xFF1E140A.
void ImgMake(qCImage& image, u32 width, u32 height, u8 alpha = 255)
{
    SetSize(image, width, height);
    for (u64 i = 0; i < u64(width) * height; ++i)
    {
        u8* p = image.GetPixels() + i * 4;
        p[0] = 10;
        p[1] = 20;
        p[2] = 30;
        p[3] = alpha;
    }
}

// Gives null for a name that is not registered. The cast is unchecked, so the name must belong to
// an image processor class.
std::unique_ptr<qIImageProcessor> ImgProcessor(const char* name)
{
    const qIMetaClass* meta = FindMetaClassByName(name);
    return std::unique_ptr<qIImageProcessor>(meta ? static_cast<qIImageProcessor*>(meta->CreateInstance()) : nullptr);
}

std::string ImgSize(const qCImage& image)
{
    return std::to_string(image.GetWidth()) + "x" + std::to_string(image.GetHeight());
}
} // namespace

TEST_F(ImageProcessorTest, SizesFromTheIniValues)
{
    // MaxWidth=256 scales both sides of 1024x512 by a quarter, while 200x900 passes because the
    // height has no limit here. A value in another section, or one that is not a number, changes
    // nothing.
    struct
    {
        const char* m_pClass;
        const char* m_pIni;
        // Factor 0.5 makes 2.5 and 1.5 out of 5x3, expected as 2 and 1, yet 0.6 turns 1.8 into 2,
        // so the rule is not plain truncation. A side never drops below one pixel in these rows:
        // 0.01 gives 1x1.
        u32 m_uWidth, m_uHeight;
        // The stretched square follows the larger side, so 300x200 becomes 512x512. SizeMax wins
        // over a larger SizeMin (64 and 32 give 32), and rounding up comes after the limit, so
        // SizeMax=300 still gives 512.
        const char* m_pResult;
    } cases[] = {
        {"qCMaxSizeImageProcessor", "[Tex]\nMaxWidth=256\n", 1024, 512, "256x128"},
        {"qCMaxSizeImageProcessor", "[Tex]\nMaxWidth=256\n", 200, 900, "200x900"},
        {"qCMaxSizeImageProcessor", "[Other]\nMaxWidth=256\n", 1024, 512, "1024x512"},
        {"qCMaxSizeImageProcessor", "[Tex]\nMaxWidth=wide\n", 1024, 512, "1024x512"},
        {"qCSizeFactorImageProcessor", "[Tex]\nFactor=0.5\n", 5, 3, "2x1"},
        {"qCSizeFactorImageProcessor", "[Tex]\nFactor=1.0\n", 5, 3, "5x3"},
        {"qCSizeFactorImageProcessor", "[Tex]\nFactor=0.6\n", 5, 3, "3x2"},
        {"qCSizeFactorImageProcessor", "[Tex]\nFactor=0.01\n", 5, 3, "1x1"},
        {"qCSizeFactorImageProcessor", "[Tex]\nFactor=10\n", 2000, 1, "20000x10"},
        {"qCSizeFactorImageProcessor", "[Tex]\nFactor=nan\n", 5, 3, "5x3"},
        {"qCSizeFactorImageProcessor", "[Tex]\n", 5, 3, "5x3"},
        {"qCStretchSqPow2ImageProcessor", "", 300, 200, "512x512"},
        {"qCStretchSqPow2ImageProcessor", "[qCStretchSqPow2ImageProcessor]\nSizeMax=256\n", 300, 200, "256x256"},
        {"qCStretchSqPow2ImageProcessor", "[qCStretchSqPow2ImageProcessor]\nSizeMin=1024\n", 300, 200, "1024x1024"},
        {"qCStretchSqPow2ImageProcessor", "", 256, 256, "256x256"},
        {"qCStretchSqPow2ImageProcessor", "[qCStretchSqPow2ImageProcessor]\nSizeMin=64\nSizeMax=32\n", 8, 8, "32x32"},
        {"qCStretchSqPow2ImageProcessor", "[qCStretchSqPow2ImageProcessor]\nSizeMax=300\n", 1000, 1000, "512x512"},
        {"qCBlitSqPow2ImageProcessor", "", 3, 2, "4x4"},
        {"qCLogImageProcessor", "", 3, 2, "3x2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pClass) + " " + c.m_pIni);
        auto processor = ImgProcessor(c.m_pClass);
        ASSERT_NE(processor, nullptr);
        qCImage image;
        ImgMake(image, c.m_uWidth, c.m_uHeight);
        u32 flags = 0;
        processor->Process(image, Context(c.m_pIni), flags);
        EXPECT_EQ(ImgSize(image), c.m_pResult);
        EXPECT_EQ(flags, 0u);
    }
}

TEST_F(ImageProcessorTest, CompanionsFollowTheMainImage)
{
    const qSImageProcessingContext context = Context("[Tex]\nMaxWidth=256\n");
    qCImage main;
    ImgMake(main, 1024, 512);
    qCImage companion;
    ImgMake(companion, 512, 100, 7);
    u32 flags = 0;
    auto maxSize = ImgProcessor("qCMaxSizeImageProcessor");
    // The scale comes from the main image, not the companion: 1024 to 256 is a quarter, so 512x100
    // becomes 128x25. The companion therefore has to be processed while the main image still has
    // its old size.
    maxSize->ProcessCompanion(main, companion, flags, context);
    EXPECT_EQ(ImgSize(companion), "128x25");
    maxSize->Process(main, context, flags);
    maxSize->ProcessCompanion(main, companion, flags, context);
    EXPECT_EQ(ImgSize(companion), "128x25") << "the main image fits now";
    ImgProcessor("qCOpacifyImageProcessor")->ProcessCompanion(main, companion, flags, context);
    EXPECT_TRUE(companion.IsOpaque());
}

TEST_F(ImageProcessorTest, PixelSteps)
{
    const qSImageProcessingContext context = Context("");
    u32 flags = 0;
    // Blit: opaque images pad with opaque black, others with transparent black.
    for (u8 alpha : {u8(255), u8(128)})
    {
        qCImage image;
        ImgMake(image, 3, 2);
        // One pixel with alpha 128 is enough to make the whole image count as not opaque, which
        // changes the padding colour.
        image.GetPixels()[3] = alpha;
        ImgProcessor("qCBlitSqPow2ImageProcessor")->Process(image, context, flags);
        ASSERT_EQ(ImgSize(image), "4x4");
        EXPECT_EQ(image.GetPixel(1, 1), 0xFF1E140Au) << "the old pixels stay in the corner";
        // Column 3 lies right of the old three columns, and row 3 below the old two rows, so both
        // samples are padding.
        EXPECT_EQ(image.GetPixel(3, 0), alpha == 255 ? 0xFF000000u : 0u);
        EXPECT_EQ(image.GetPixel(0, 3), alpha == 255 ? 0xFF000000u : 0u);
    }
    // Split: nothing for an opaque image; otherwise colour above, alpha as grey below.
    qCImage opaque;
    ImgMake(opaque, 4, 4);
    auto split = ImgProcessor("qCSplitAlphaChannelYImageProcessor");
    split->Process(opaque, context, flags);
    EXPECT_EQ(ImgSize(opaque), "4x4");
    EXPECT_EQ(flags, 0u);
    qCImage clear;
    ImgMake(clear, 4, 4, 100);
    split->Process(clear, context, flags);
    EXPECT_EQ(ImgSize(clear), "4x8");
    EXPECT_EQ(flags, kImageProcessedSplitAlpha);
    EXPECT_EQ(clear.GetPixel(2, 1), 0xFF1E140Au);
    // Row 5 is row 1 of the lower half. Alpha 100 is 0x64, repeated in the three colour bytes
    // under a full alpha.
    EXPECT_EQ(clear.GetPixel(2, 5), 0xFF646464u);
    // Fill transparent: only partly transparent pixels become opaque black.
    qCImage mixed;
    ImgMake(mixed, 3, 1);
    // Bytes 3 and 11 are the alpha of pixels 0 and 2, leaving pixel 1 opaque.
    mixed.GetPixels()[3] = 0;
    mixed.GetPixels()[11] = 128;
    ImgProcessor("qCFillTransparentAlphaImageProcessor")->Process(mixed, context, flags);
    EXPECT_EQ(mixed.GetPixel(0, 0), 0x001E140Au);
    EXPECT_EQ(mixed.GetPixel(1, 0), 0xFF1E140Au);
    EXPECT_EQ(mixed.GetPixel(2, 0), 0xFF000000u);
    // Opacify keeps the colour.
    ImgProcessor("qCOpacifyImageProcessor")->Process(mixed, context, flags);
    EXPECT_EQ(mixed.GetPixel(0, 0), 0xFF1E140Au);
    // An empty image passes every step.
    qCImage empty;
    for (const char* name : {"qCOpacifyImageProcessor", "qCSplitAlphaChannelYImageProcessor",
                             "qCFillTransparentAlphaImageProcessor", "qCBlitSqPow2ImageProcessor"})
        ImgProcessor(name)->Process(empty, context, flags);
}

TEST_F(ImageProcessorTest, OnlyResultsPastTheByteLimitAreSkipped)
{
    // 65536 is below 100000, so the next power of two is 131072. The side is returned wider than
    // u32 so that 2^32 can be reported instead of wrapping to 0.
    EXPECT_EQ(GetSquarePow2Side(4, 4, Context("[qCStretchSqPow2ImageProcessor]\nSizeMin=100000\n")), 131072u);
    // SizeMin -1 reads as 4294967295, whose power of two has no u32 side.
    EXPECT_EQ(GetSquarePow2Side(4, 4, Context("[qCStretchSqPow2ImageProcessor]\nSizeMin=-1\n")), 1ull << 32);

    qCImage tall;
    // Alpha 0 makes the split apply. The doubled height of 18000 is accepted because the limit is
    // on bytes, not on the length of a side.
    ImgMake(tall, 1, 9000, 0);
    u32 flags = 0;
    ImgProcessor("qCSplitAlphaChannelYImageProcessor")->Process(tall, Context(""), flags);
    EXPECT_EQ(ImgSize(tall), "1x18000");
    EXPECT_EQ(flags, kImageProcessedSplitAlpha);

    struct
    {
        const char* m_pClass;
        // The blit step reads its size limits from the stretch step's section, as its row shows.
        const char* m_pIni;
    } cases[] = {
        {"qCStretchSqPow2ImageProcessor", "[qCStretchSqPow2ImageProcessor]\nSizeMin=100000\n"}, // 64 GiB
        {"qCBlitSqPow2ImageProcessor", "[qCStretchSqPow2ImageProcessor]\nSizeMin=-1\n"},
        {"qCSizeFactorImageProcessor", "[Tex]\nFactor=100000\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pClass);
        qCImage image;
        ImgMake(image, 4, 4);
        CLogCapture log;
        // The split above left its bit set in the shared flags.
        flags = 0;
        ImgProcessor(c.m_pClass)->Process(image, Context(c.m_pIni), flags);
        EXPECT_EQ(ImgSize(image), "4x4");
        EXPECT_TRUE(log.Contains({c.m_pClass, "\"Tex\"", "left as it is"}));
    }
}
