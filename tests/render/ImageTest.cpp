/*
 * Checks how an image owns its memory, transforms its pixels, is written to files and gets its
 * screenshot names. The pixel tests load a tiny image with known values, run one operation and
 * compare the result flattened row by row, so expected lists read from top left to bottom right.
 * The memory tests hand the image an allocator that forwards to the global memory manager while
 * keeping counts. The file tests write real files to the temporary and screenshot folders.
 * Screenshot names depend on the clock and a running counter, so expectations are built from the
 * counter's current value, not fixed numbers.
 */
#include "render/Image.h"

#include "kernel/files/File.h"
#include "kernel/files/OutputFiles.h"
#include "kernel/files/Path.h"
#include "kernel/system/LogTestSupport.h"
#include "platform/PngImage.h"
#include "render/ImageWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Counts what goes through it; can be told to refuse allocations.
class CCountingAllocator final : public qIMemoryManager
{
public:
    void* Alloc(u64 size, u64 alignment) override
    {
        // A refusal returns before the counter moves, so m_iAllocs holds only requests that were
        // passed on.
        if (m_bRefuse)
            return nullptr;
        ++m_iAllocs;
        m_uLastAlignment = alignment;
        return GetMemoryManager()->Alloc(size, alignment);
    }
    // Forwarded without counting: the exact totals in the tests cover Alloc and _Free only.
    void* Realloc(void* block, u64 oldSize, u64 newSize, u64 alignment) override
    {
        return GetMemoryManager()->Realloc(block, oldSize, newSize, alignment);
    }
    void _Free(void* block) override
    {
        // Counts every call, even one with a null block, so an exact total also shows that no
        // needless free was made.
        ++m_iFrees;
        GetMemoryManager()->Free(block);
    }

    int m_iAllocs = 0;
    int m_iFrees = 0;
    u64 m_uLastAlignment = 0;
    bool m_bRefuse = false;
};

void FillCounting(qCImage& image)
{
    // Pixel i gets the number i + 1 in all four bytes, which makes the value independent of byte
    // order: a 3 x 2 image holds 0x01010101 to 0x06060606. Beyond 255 pixels the multiplication
    // overflows and the four bytes are no longer equal.
    for (u32 i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
    {
        const u32 value = 0x01010101u * (i + 1);
        std::memcpy(image.GetPixels() + i * 4, &value, 4);
    }
}
} // namespace

TEST(ImageTest, CopyFromUsesTheImagesOwnAllocator)
{
    // Declared outside the inner scope because it must outlive the image, and so that its counts
    // can be read once the image's destructor has run.
    CCountingAllocator allocator;
    {
        qCImage source;
        SetSize(source, 3, 2);
        FillCounting(source);
        // Rows are width long: (2, 1) is the sixth pixel, (0, 1) the fourth.
        EXPECT_EQ(source.GetPixel(2, 1), 0x06060606u);
        EXPECT_EQ(source.GetPixel(0, 1), 0x04040404u);

        qCImage image(&allocator);
        // Gives the image a buffer of another size first, so the copy has to replace it:
        // allocation 1 is the 5 x 5 buffer, then the copy frees that and makes allocation 2.
        SetSize(image, 5, 5);
        image.CopyFrom(source);
        EXPECT_EQ(image.GetWidth(), 3u);
        EXPECT_EQ(image.GetHeight(), 2u);
        EXPECT_NE(image.GetPixels(), source.GetPixels());
        EXPECT_EQ(std::memcmp(image.GetPixels(), source.GetPixels(), 3 * 2 * 4), 0);
        EXPECT_EQ(image.GetAllocator(), &allocator);
        EXPECT_EQ(allocator.m_iAllocs, 2);
        EXPECT_EQ(allocator.m_iFrees, 1);
        EXPECT_EQ(allocator.m_uLastAlignment, 4u);
        // Copying onto itself would free the pixels it reads.
        image.CopyFrom(image);
        EXPECT_EQ(image.GetPixel(2, 1), 0x06060606u);
        EXPECT_EQ(allocator.m_iAllocs, 2);

        // Copying an empty image leaves no buffer behind.
        qCImage empty;
        image.CopyFrom(empty);
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.GetPixels(), nullptr);
        EXPECT_EQ(allocator.m_iFrees, 2);
        // A size with one zero side has no pixels, so it must not reach the allocator: the count
        // stays at 2.
        SetSize(image, 0, 7);
        EXPECT_EQ(allocator.m_iAllocs, 2);
        // Leaves a third buffer in place for the destructor to release, which brings both totals
        // to 3.
        image.CopyFrom(source);
    }
    // The destructor gives the last buffer back to the same allocator.
    EXPECT_EQ(allocator.m_iAllocs, 3);
    EXPECT_EQ(allocator.m_iFrees, 3);
}

TEST(ImageTest, RefusedAllocationLeavesAnEmptyImage)
{
    CLogCapture log;
    CCountingAllocator allocator;
    // Set before the first SetSize, so the image never obtains a buffer. The requested size must
    // then survive only in the error message, not in the image.
    allocator.m_bRefuse = true;
    qCImage image(&allocator);
    SetSize(image, 64, 32);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_TRUE(log.Contains({"Image", "64x32"}, qSLogLevel::Error));
}

namespace
{
// The list must hold no more than width * height values, in row order; the loop writes as many as
// it is given without checking against the size.
void Fill(qCImage& image, u32 width, u32 height, std::initializer_list<u32> pixels)
{
    SetSize(image, width, height);
    u32 i = 0;
    for (u32 value : pixels)
        std::memcpy(image.GetPixels() + 4 * i++, &value, 4);
}

// Reads through GetPixel instead of the raw buffer, so a comparison also covers the row and column
// addressing.
std::vector<u32> Pixels(const qCImage& image)
{
    std::vector<u32> out;
    for (u32 y = 0; y < image.GetHeight(); ++y)
        for (u32 x = 0; x < image.GetWidth(); ++x)
            out.push_back(image.GetPixel(x, y));
    return out;
}
} // namespace

TEST(ImageTest, FlipsAndPixelTests)
{
    qCImage image;
    // With three rows the outer two swap and the middle row, 3 and 4, has to stay where it is.
    Fill(image, 2, 3, {1, 2, 3, 4, 5, 6});
    image.FlipVertically();
    EXPECT_EQ(Pixels(image), (std::vector<u32>{5, 6, 3, 4, 1, 2}));
    Fill(image, 3, 1, {1, 2, 3});
    image.FlipVertically();
    EXPECT_EQ(Pixels(image), (std::vector<u32>{1, 2, 3}));

    // The top byte is alpha. The second case is off grey by one step in a single channel, and the
    // last is one step short of opaque, so neither test may allow a tolerance.
    const struct
    {
        std::initializer_list<u32> m_lPixels;
        bool m_bGrey;
        bool m_bOpaque;
    } cases[] = {
        {{0xFF808080u, 0xFF101010u}, true, true},
        {{0xFF808080u, 0xFF101011u}, false, true},
        {{0x7F808080u, 0x00123456u}, true, false}, // a transparent pixel's colour does not count
        {{0xFE000000u, 0xFF000000u}, true, false},
    };
    for (const auto& c : cases)
    {
        Fill(image, 2, 1, c.m_lPixels);
        EXPECT_EQ(image.IsGreyscale(), c.m_bGrey) << std::hex << *c.m_lPixels.begin();
        EXPECT_EQ(image.IsOpaque(), c.m_bOpaque) << std::hex << *c.m_lPixels.begin();
    }
}

TEST(ImageTest, ResizeResamplesAndHalvingDownsamples)
{
    qCImage image;
    // Each result pixel is the mean of a 2 x 2 block. Left: (0x00 + 0x40 + 0x20 + 0x60) / 4 =
    // 0x30; right: (0x80 + 0xC0 + 0xA0 + 0xE0) / 4 = 0xB0.
    Fill(image, 4, 2, {0x00000000u, 0x40404040u, 0x80808080u, 0xC0C0C0C0u, //
                       0x20202020u, 0x60606060u, 0xA0A0A0A0u, 0xE0E0E0E0u});
    qCImage half;
    image.Downsample(half);
    ASSERT_EQ(half.GetWidth(), 2u);
    ASSERT_EQ(half.GetHeight(), 1u);
    EXPECT_EQ(Pixels(half), (std::vector<u32>{0x30303030u, 0xB0B0B0B0u}));

    // Its own size keeps the buffer; 9 x 7 to 4 x 3 is the halving path.
    const u8* buffer = image.GetPixels();
    image.Resize(4, 2);
    EXPECT_EQ(image.GetPixels(), buffer);
    qCImage big;
    SetSize(big, 9, 7);
    // Multiplying by 7 modulo 256 gives all 252 bytes different values, so a result built from the
    // wrong source pixels is unlikely to match.
    for (u32 i = 0; i < 9 * 7 * 4; ++i)
        big.GetPixels()[i] = u8(i * 7);
    qCImage expected;
    // Must run before the resize, which overwrites big. Odd sizes round down: 9 / 2 = 4 and 7 / 2
    // = 3.
    big.Downsample(expected);
    big.Resize(4, 3);
    EXPECT_EQ(Pixels(big), Pixels(expected));

    // Growing interpolates between neighbours and holds the last pixel at the edge.
    Fill(image, 2, 1, {0x00000000u, 0xFFFFFFFFu});
    // Doubling the width steps through the source by half a pixel: 0, 0.5, 1, 1.5. The second
    // lands midway, where 127.5 is cut to 0x7F, and the fourth has no right neighbour, so it
    // repeats the last pixel.
    image.Resize(4, 1);
    EXPECT_EQ(Pixels(image), (std::vector<u32>{0x00000000u, 0x7F7F7F7Fu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    // A single column or an empty source reads nothing outside the image.
    Fill(image, 1, 2, {0x11111111u, 0x33333333u});
    image.Resize(3, 2);
    EXPECT_EQ(Pixels(image), (std::vector<u32>{0x11111111u, 0x11111111u, 0x11111111u, //
                                               0x33333333u, 0x33333333u, 0x33333333u}));
    qCImage empty;
    // Growing from nothing still yields an image of the requested size, filled with zeros.
    empty.Resize(2, 1);
    EXPECT_EQ(Pixels(empty), (std::vector<u32>{0, 0}));
    EXPECT_EQ(empty.SampleBilinear(0.5f, 0.5f), 0u);
    // Both rows are alike, so only the horizontal position decides the value. The first sample
    // falls midway between the columns; the second lies outside on both axes and is clamped to the
    // top right pixel.
    Fill(image, 2, 2, {0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu});
    EXPECT_EQ(image.SampleBilinear(0.5f, 0.0f), 0x7F7F7F7Fu);
    EXPECT_EQ(image.SampleBilinear(2.0f, -1.0f), 0xFFFFFFFFu);
}

TEST(ImageTest, BordersWrapOrRepeatTheEdges)
{
    qCImage image;
    Fill(image, 2, 2, {1, 2, 3, 4});
    // One pixel on each side turns 2 x 2 into 4 x 4. Repeating the edges makes the new top row a
    // copy of row 0 with its ends doubled: 1, 1, 2, 2.
    image.AddBorder(1, false);
    EXPECT_EQ(Pixels(image), (std::vector<u32>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
    Fill(image, 2, 2, {1, 2, 3, 4});
    // Wrapping takes the new top row from the bottom row and the new left column from the right
    // one, so the corner is 4 and the row reads 4, 3, 4, 3.
    image.AddBorder(1, true);
    EXPECT_EQ(Pixels(image), (std::vector<u32>{4, 3, 4, 3, 2, 1, 2, 1, 4, 3, 4, 3, 2, 1, 2, 1}));

    // Blits are clipped to the destination.
    u32 destination[3 * 2] = {};
    const u32 source[2 * 2] = {7, 8, 9, 10};
    // At (2, 1) in a 3 x 2 destination only the source's first pixel fits; it lands at index 1 * 3
    // + 2 = 5.
    Blit(reinterpret_cast<const u8*>(source), qCUInt2(2, 2), reinterpret_cast<u8*>(destination), 3, 2, qCUInt2(2, 1));
    EXPECT_EQ(std::vector<u32>(destination, destination + 6), (std::vector<u32>{0, 0, 0, 0, 0, 7}));
    // An offset equal to the width leaves nothing to copy.
    Blit(reinterpret_cast<const u8*>(source), qCUInt2(2, 2), reinterpret_cast<u8*>(destination), 3, 2, qCUInt2(3, 0));
    EXPECT_EQ(destination[2], 0u);
}

TEST(ImageTest, SaveImageChoosesTheWriterByExtension)
{
    qCImage image;
    // Red is the lowest byte, so the first pixel is opaque red. The fifth, at (1, 1), has four
    // different bytes, which exposes any swapped channel.
    Fill(image, 3, 2, {0xFF0000FFu, 0x8000FF00u, 0x00FF0000u, 0xFFFFFFFFu, 0x01020304u, 0xFF000000u});
    const std::string folder = GetTempFolder().CStr();
    const struct
    {
        const char* m_pName;
        bool m_bWritten;
        const char* m_pMagic;
    } cases[] = {
        {"ImageTest.png", true, "\x89PNG"}, {"ImageTest.PNG", true, "\x89PNG"}, {"ImageTest.bmp", true, "BM"},
        {"ImageTest.Tga", true, "\0\0\2"},  {"ImageTest.jpg", false, ""},       {"png", false, ""},
    };
    for (const auto& c : cases)
    {
        const qCTString<> path((folder + c.m_pName).c_str());
        // Removes leftovers of an earlier run; otherwise the read below could succeed for a name
        // that SaveImage refused.
        DeleteFile(qCFilePath(path), false);
        EXPECT_EQ(SaveImage(path, image), c.m_bWritten) << c.m_pName;
        qCTVector<u8> bytes;
        EXPECT_EQ(ReadBinaryFile(qCFilePath(path), bytes), c.m_bWritten) << c.m_pName;
        if (!c.m_bWritten)
            continue;
        // The TGA signature starts with zero bytes, where strlen would stop at 0, so its length is
        // given by hand. Index 10 is the first letter after "ImageTest."; the short name "png"
        // never gets here because refused names have already been skipped.
        const size_t magic = c.m_pName[10] == 'T' ? 3 : std::strlen(c.m_pMagic);
        EXPECT_EQ(std::memcmp(bytes.GetData(), c.m_pMagic, magic), 0) << c.m_pName;
        DeleteFile(qCFilePath(path), false);
    }

    // Each writer keeps the pixels: PNG as they are, BMP bottom-up and TGA top-down in BGRA order.
    std::vector<u8> png;
    ASSERT_TRUE(EncodePngRgba8(image.GetPixels(), 3, 2, png));
    std::vector<u8> decoded;
    u32 width = 0;
    u32 height = 0;
    std::string error;
    ASSERT_TRUE(DecodePngRgba8(png.data(), png.size(), decoded, width, height, error));
    // The third pixel has alpha 0 but a blue of 0xFF, so this also shows that the colour under
    // full transparency survives the round trip.
    EXPECT_EQ(std::memcmp(decoded.data(), image.GetPixels(), 24), 0);
    std::vector<u8> bmp;
    ASSERT_TRUE(EncodeBmp(image, bmp));
    // 54 header bytes and 3 * 2 * 4 pixel bytes. Rows of four-byte pixels need no padding.
    ASSERT_EQ(bmp.size(), 54u + 24u);
    EXPECT_EQ(bmp[28], 32); // bits per pixel
    // The bottom row comes first, so (1, 1) is the second pixel stored: 54 + 4 = 58. The top row
    // follows after 12 bytes, which puts (0, 0) at 66.
    EXPECT_EQ(std::vector<u8>(bmp.begin() + 58, bmp.begin() + 62), (std::vector<u8>{2, 3, 4, 1})); // (1, 1)
    EXPECT_EQ(std::vector<u8>(bmp.begin() + 66, bmp.begin() + 70), (std::vector<u8>{0, 0, 0xFF, 0xFF})); // (0, 0)
    std::vector<u8> tga;
    ASSERT_TRUE(EncodeTga(image, tga));
    ASSERT_EQ(tga.size(), 18u + 24u);
    EXPECT_EQ(tga[12], 3);
    // 0x20 marks the top-left origin and 0x08 the eight alpha bits; without the origin bit a
    // reader would show the rows upside down.
    EXPECT_EQ(tga[17], 0x28);
    EXPECT_EQ(std::vector<u8>(tga.begin() + 18, tga.begin() + 22), (std::vector<u8>{0, 0, 0xFF, 0xFF}));

    CLogCapture log;
    qCImage empty;
    EXPECT_FALSE(SaveImage(qCTString<>((folder + "ImageTest_empty.png").c_str()), empty));
    EXPECT_TRUE(log.Contains({"ImageTest_empty.png", "0x0"}, qSLogLevel::Error));
}

TEST(ImageTest, ScreenshotsAreNumberedBesideTheProgram)
{
    qCTString<> expectedFolder;
    ASSERT_TRUE(GetExeOutputFolder(expectedFolder, "Screenshots"_qs));
    const qCTString<> first = GetScreenshotPath(qCTStringRef<>());
    const qCTString<> second = GetScreenshotPath(qCTStringRef<>());
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_TRUE(FolderExists(qCFilePath(expectedFolder)));
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(std::string(first.CStr()).rfind(expectedFolder.CStr(), 0), 0u) << first.CStr();
    // Taken within the same second, they still differ by their counter.
    EXPECT_NE(std::string(first.CStr()), std::string(second.CStr()));
    const std::string name = std::string(second.CStr()).substr(expectedFolder.GetLength());
    EXPECT_EQ(name.find('/'), std::string::npos);
    // The 5 covers "_" and ".png"; a counter of 12 makes the expected ending "_12.png". The
    // counter is compared with the second name because that was the last one handed out.
    EXPECT_EQ(name.substr(name.size() - 5 - std::to_string(GetScreenshotCounter()).size()),
              "_" + std::to_string(GetScreenshotCounter()) + ".png")
        << name;

    // Another run's pictures of this second keep their names: the counter skips them.
    std::vector<std::string> taken;
    // With the counter at 7 this occupies 8, 9 and 10. Should the clock reach a new second before
    // the next request, the names differ by their timestamp anyway.
    for (u32 ahead = 1; ahead <= 3; ++ahead)
    {
        qCTString<> counter;
        counter.AppendFormat("%u.png", GetScreenshotCounter() + ahead);
        qCTString<> path = expectedFolder;
        path.Append(MakeTimestampedName(counter));
        taken.push_back(path.CStr());
        ASSERT_TRUE(WriteBinaryFile(qCFilePath(path), "x", 1)) << taken.back();
    }
    const qCTString<> third = GetScreenshotPath(qCTStringRef<>());
    for (const std::string& path : taken)
    {
        EXPECT_NE(std::string(third.CStr()), path);
        DeleteFile(qCFilePath(qCTString<>(path.c_str())), false);
    }

    // A given name is the path itself, when it is a plain file name.
    for (const char* plainName : {"Shot.png", "..png", "a..b.png"})
        EXPECT_EQ(std::string(GetScreenshotPath(qCTStringRef<>(plainName)).CStr()), plainName);
    // Either kind of slash is refused, and so is ".." alone, whereas two dots inside a longer name
    // are accepted above.
    for (const char* refused : {"a/b.png", "..\\b.png", "..", "c\\d.png", "../x.png"})
    {
        // A fresh capture for each name, so that the message for an earlier one cannot satisfy the
        // check.
        CLogCapture log;
        EXPECT_TRUE(GetScreenshotPath(qCTStringRef<>(refused)).IsEmpty()) << refused;
        EXPECT_TRUE(log.Contains({"refused"}, qSLogLevel::Error)) << refused;
    }

    // A forward slash in the suffix becomes a backslash, and an underscore is put before the
    // suffix only if it does not already start with one, as the "z" case shows.
    const std::string stamped = MakeTimestampedName("_x/y"_qs).CStr();
    EXPECT_EQ(stamped.substr(stamped.size() - 4), "_x\\y");
    EXPECT_EQ(stamped.find("__"), std::string::npos);
    const std::string plain = MakeTimestampedName("z"_qs).CStr();
    EXPECT_EQ(plain.substr(plain.size() - 2), "_z");
}

TEST(ImageTest, ScreenshotsNeverReplaceAFileOfTheSameName)
{
    // Another copy of the program took the next numbers in this second (and the next): each
    // screenshot moves past them and leaves them as they were.
    const qCTString<> folder = GetScreenshotFolder();
    ASSERT_FALSE(folder.IsEmpty());
    std::vector<std::string> taken;
    // The second pass builds the names again with the current time. If the second has changed, it
    // occupies the new names too; if not, it finds the same paths and adds nothing.
    for (int pass = 0; pass < 2; ++pass)
        for (u32 number = GetScreenshotCounter() + 1; number <= GetScreenshotCounter() + 3; ++number)
        {
            qCTString<> name;
            name.AppendFormat("%u.png", number);
            const std::string path = (folder + MakeTimestampedName(name)).CStr();
            // Only paths this test really wrote are recorded, since each one is later read back
            // and deleted.
            if (std::find(taken.begin(), taken.end(), path) == taken.end() &&
                WriteBinaryFile(qCFilePath(qCTString<>(path.c_str())), "other", 5))
                taken.push_back(path);
        }
    ASSERT_FALSE(taken.empty());
    qCImage image;
    SetSize(image, 2, 2);
    std::memset(image.GetPixels(), 0x7F, 16);
    // The returned path tells where the picture went, which the test cannot predict because the
    // taken numbers are skipped.
    const qCTString<> written = SaveNumberedScreenshot(image);
    ASSERT_FALSE(written.IsEmpty());
    EXPECT_EQ(std::find(taken.begin(), taken.end(), std::string(written.CStr())), taken.end()) << written.CStr();
    qCTString<> text;
    for (const std::string& path : taken)
    {
        // The old content must still be there: a name missing from the list would not by itself
        // prove that no file was overwritten.
        ASSERT_TRUE(ReadTextFile(qCFilePath(qCTString<>(path.c_str())), text)) << path;
        EXPECT_STREQ(text.CStr(), "other") << path;
        DeleteFile(qCFilePath(qCTString<>(path.c_str())), false);
    }
    qCTVector<u8> png;
    ASSERT_TRUE(ReadBinaryFile(qCFilePath(written), png));
    std::vector<u8> decoded;
    u32 width = 0, height = 0;
    std::string error;
    // Decoding the file shows that a complete picture was written under the new name, not merely
    // that the name was reserved.
    EXPECT_TRUE(DecodePngRgba8(png.GetData(), png.GetCount(), decoded, width, height, error)) << error;
    EXPECT_EQ(width, 2u);
    DeleteFile(qCFilePath(written), false);
}
