/*
 * Checks WriteTiff from both ends: one test pins exact byte positions of a one-pixel 16-bit file,
 * another reads whole images back through libtiff, and the last covers calls that must leave no
 * data behind. The files go to the temp folder and are read back with TiffReadBytes, which also
 * serves as the check for nothing written.
 */
#include "world/HeightMapTiff.h"

#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string TiffTempPath(const char* name)
{
    // The process id keeps test processes that run side by side from writing the same file.
    return std::string(::testing::TempDir()) + "/" + std::to_string(::getpid()) + "_" + name;
}

std::vector<u8> TiffReadBytes(const std::string& path)
{
    // A file that cannot be opened yields an empty vector, so the last test cannot tell a missing
    // file from an empty one.
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

u32 TiffBigU32(const std::vector<u8>& b, size_t at)
{
    // The casts come before the shifts because a u8 promotes to signed int, where a byte of 0x80
    // or more shifted by 24 would not fit.
    return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3];
}
} // namespace

TEST(HeightMapTiff, HexBytesAndSixteenBitLayout)
{
    const std::string path = TiffTempPath("one.tif");
    const u16 pixel[3] = {0x1234, 0xABCD, 0x00FF};
    WriteTiff(path.c_str(), 1, 1, 16, pixel);
    const std::vector<u8> bytes = TiffReadBytes(path);
    ASSERT_EQ(bytes.size(), 212u);
    EXPECT_EQ(TiffBigU32(bytes, 0), 0x4D4D002Au);
    // The directory follows the pixels: 8 header bytes plus 3 samples of 2 bytes gives 14.
    EXPECT_EQ(TiffBigU32(bytes, 4), 14u);
    EXPECT_EQ((std::vector<u8>(bytes.begin() + 8, bytes.begin() + 14)),
              (std::vector<u8>{0x12, 0x34, 0xAB, 0xCD, 0x00, 0xFF}));
    // The maximum sample values of a 16-bit image.
    EXPECT_EQ(TiffBigU32(bytes, 6 + 194), 0xFFFFFFFFu);
    std::remove(path.c_str());
}

TEST(HeightMapTiff, ReadBackByLibtiff)
{
    struct SCase
    {
        u32 bits;
        u32 width, height;
    };
    for (const SCase c : {SCase{8, 3, 2}, SCase{16, 2, 3}})
    {
        SCOPED_TRACE(c.bits);
        const std::string path = TiffTempPath("read.tif");
        std::vector<u8> bytes8;
        std::vector<u16> samples16;
        for (u32 i = 0; i < c.width * c.height * 3; ++i)
        {
            // Both patterns wrap within the 18 samples: 17 * 17 = 289 is stored as 33, and 17 *
            // 4001 = 68017 as 2481.
            bytes8.push_back(u8(i * 17));
            samples16.push_back(u16(i * 4001));
        }
        WriteTiff(path.c_str(), c.width, c.height, c.bits,
                  c.bits == 8 ? static_cast<const void*>(bytes8.data()) : samples16.data());
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        u32 width = 0, height = 0;
        u16 bits = 0, samples = 0, photometric = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(samples, 3);
        EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
        // The size is in bytes: 3 * 3 = 9 for the 8-bit case, 2 * 3 * 2 = 12 for the 16-bit one.
        const tmsize_t line = TIFFScanlineSize(tiff);
        std::vector<u8> row(static_cast<size_t>(line));
        for (u32 y = 0; y < height; ++y)
        {
            ASSERT_EQ(TIFFReadScanline(tiff, row.data(), y, 0), 1);
            for (u32 x = 0; x < width * 3; ++x)
            {
                const u32 i = y * width * 3 + x;
                // libtiff hands 16-bit samples over in the host's byte order, so they compare
                // directly although the file is big-endian.
                if (c.bits == 8)
                    EXPECT_EQ(row[x], bytes8[i]);
                else
                    EXPECT_EQ(reinterpret_cast<const u16*>(row.data())[x], samples16[i]);
            }
        }
        TIFFClose(tiff);
        std::remove(path.c_str());
    }
}

TEST(HeightMapTiff, UnopenableAndOversizedWriteNothing)
{
    const u8 pixel[3] = {1, 2, 3};
    const std::string missing = TiffTempPath("no_such_folder/x.tif");
    WriteTiff(missing.c_str(), 1, 1, 8, pixel);
    EXPECT_TRUE(TiffReadBytes(missing).empty());
    CLogCapture log;
    const std::string wide = TiffTempPath("wide.tif");
    // The buffer holds a single pixel, so the call has to give up before it reads 70000 of them.
    WriteTiff(wide.c_str(), 70000, 1, 8, pixel);
    EXPECT_TRUE(TiffReadBytes(wide).empty());
    EXPECT_TRUE(log.Contains({"wide.tif", "70000x1"}, qSLogLevel::Error)) << log.Text();
}
