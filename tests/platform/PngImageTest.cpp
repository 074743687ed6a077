#include "platform/PngImage.h"

#include "kernel/hashing/Crc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
void Put32(std::vector<u8>& png, size_t at, u32 value)
{
    for (int i = 0; i < 4; ++i)
        png[at + size_t(i)] = u8(value >> (24 - 8 * i));
}

// A real PNG of a few pixels whose header then claims width x height (its CRC made to match).
std::vector<u8> SmallPngClaiming(u32 width, u32 height)
{
    const std::vector<u8> pixels(4 * 4 * 4, 0x40);
    std::vector<u8> png;
    EXPECT_TRUE(EncodePngRgba8(pixels.data(), 4, 4, png));
    Put32(png, 16, width);
    Put32(png, 20, height);
    Put32(png, 29, Crc32(png.data() + 12, 17));
    return png;
}
} // namespace

TEST(PngImage, HeaderSizeBeyondItsImageDataIsRefusedBeforeThePixels)
{
    // 16384 x 16384 would be a gibibyte of pixels for the few bytes of image data a 4 x 4 holds.
    for (const auto& [width, height] : {std::pair<u32, u32>{16384, 16384}, {16384, 1}, {1024, 1024}})
    {
        const std::vector<u8> png = SmallPngClaiming(width, height);
        std::vector<u8> pixels;
        u32 w = 1, h = 1;
        std::string error;
        EXPECT_FALSE(DecodePngRgba8(png.data(), png.size(), pixels, w, h, error)) << width << "x" << height;
        EXPECT_EQ(error, "image data too short for the image size") << width << "x" << height;
        EXPECT_TRUE(pixels.empty());
        EXPECT_EQ(w, 0u);
    }
    // Past the cap the size alone refuses it.
    const std::vector<u8> png = SmallPngClaiming(16385, 4);
    std::vector<u8> pixels;
    u32 w = 0, h = 0;
    std::string error;
    EXPECT_FALSE(DecodePngRgba8(png.data(), png.size(), pixels, w, h, error));
    EXPECT_EQ(error, "image size out of range");
}

TEST(PngImage, HighlyCompressedImagesStillDecode)
{
    // A flat image compresses close to deflate's limit: the bound must not refuse it.
    const u32 side = 1024;
    const std::vector<u8> flat(size_t(side) * side * 4, 0);
    qSPngEncodeOptions options;
    options.m_iCompressionLevel = 9;
    std::vector<u8> png;
    ASSERT_TRUE(EncodePngRgba8(flat.data(), side, side, png, options));
    ASSERT_LT(png.size(), flat.size() / 500);
    std::vector<u8> pixels;
    u32 w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(DecodePngRgba8(png.data(), png.size(), pixels, w, h, error)) << error;
    EXPECT_EQ(w, side);
    EXPECT_EQ(h, side);
    EXPECT_EQ(pixels, flat);
}
