/*
 * Encodes an image as BMP, TGA or PNG into a byte vector and writes that vector to a file. Each
 * Write function encodes first and hands the outcome to WriteEncoded, which reports a failure of
 * either step, so an image that cannot be encoded never touches the file. BMP and TGA are
 * assembled here with the little-endian Put helpers and PutRowBgra, while PNG goes to the platform
 * encoder.
 */
#include "render/ImageWriters.h"

#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "platform/PngImage.h"
#include "render/Image.h"

#include <cstring>

namespace
{
void Put16(std::vector<u8>& out, u32 value)
{
    // Low byte first, and bits above 16 are dropped: 0x1234 is stored as 34 12.
    out.push_back(u8(value));
    out.push_back(u8(value >> 8));
}

void Put32(std::vector<u8>& out, u32 value)
{
    // The low half goes first, so 0x11223344 is stored as 44 33 22 11.
    Put16(out, value & 0xFFFFu);
    Put16(out, value >> 16);
}

// RGBA to BGRA of one row.
void PutRowBgra(std::vector<u8>& out, const u8* row, u32 width)
{
    for (u32 x = 0; x < width; ++x, row += 4)
    {
        out.push_back(row[2]);
        out.push_back(row[1]);
        out.push_back(row[0]);
        out.push_back(row[3]);
    }
}

bool CanEncode(const qCImage& image)
{
    return !image.IsEmpty() && image.GetPixels();
}

bool WriteEncoded(const qCTStringRef<>& path, const qCImage& image, bool encoded, const std::vector<u8>& bytes,
                  const char* kind)
{
    const qCTString<> name(path);
    if (!encoded)
    {
        qLogError("Image %s: a %ux%u image cannot be written as %s", name.CStr(), image.GetWidth(), image.GetHeight(),
                  kind);
        return false;
    }
    if (!WriteBinaryFile(qCFilePath(name), bytes.data(), bytes.size()))
    {
        qLogError("Image %s cannot be written", name.CStr());
        return false;
    }
    return true;
}
} // namespace

bool EncodeBmp(const qCImage& image, std::vector<u8>& out)
{
    out.clear();
    const u64 pixelBytes = u64(image.GetWidth()) * image.GetHeight() * 4;
    // The file size field has 32 bits and includes the 54 header bytes, and BMP sides are signed,
    // which limits them to 31 bits.
    if (!CanEncode(image) || pixelBytes > 0xFFFFFFFFull - 54 || image.GetHeight() > 0x7FFFFFFFu ||
        image.GetWidth() > 0x7FFFFFFFu)
        return false;
    out.reserve(size_t(54 + pixelBytes));
    // File header, then the 40-byte info header: 32 bits, no compression, rows bottom-up.
    out.push_back('B');
    out.push_back('M');
    // A 2 x 2 image has 16 pixel bytes and makes a file of 70.
    Put32(out, u32(54 + pixelBytes));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, image.GetWidth());
    Put32(out, image.GetHeight());
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, u32(pixelBytes));
    Put32(out, 2835); // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // A positive height means bottom-up rows, so the last image row is written first. The test
    // lowers y after comparing, so the body sees height - 1 down to 0. Rows need no padding, as
    // 4-byte pixels already meet BMP's 4-byte row alignment.
    for (u32 y = image.GetHeight(); y-- > 0;)
        PutRowBgra(out, image.GetPixels() + u64(y) * image.GetWidth() * 4, image.GetWidth());
    return true;
}

bool EncodeTga(const qCImage& image, std::vector<u8>& out)
{
    out.clear();
    // TGA stores each side in 16 bits, so a larger one is refused rather than cut.
    if (!CanEncode(image) || image.GetWidth() > 0xFFFFu || image.GetHeight() > 0xFFFFu)
        return false;
    // Uncompressed true colour, 32 bits with 8 alpha bits, first row at the top.
    const u8 header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, u8(image.GetWidth()), u8(image.GetWidth() >> 8),
                           u8(image.GetHeight()), u8(image.GetHeight() >> 8), 32, 0x28};
    out.assign(header, header + 18);
    out.reserve(18 + size_t(image.GetWidth()) * image.GetHeight() * 4);
    for (u32 y = 0; y < image.GetHeight(); ++y)
        PutRowBgra(out, image.GetPixels() + u64(y) * image.GetWidth() * 4, image.GetWidth());
    return true;
}

bool WriteBmp(const qCTStringRef<>& path, const qCImage& image)
{
    std::vector<u8> bytes;
    // The vector is passed by reference and the encoder runs before WriteEncoded is entered, so
    // the function sees the filled bytes whatever the order of the arguments.
    return WriteEncoded(path, image, EncodeBmp(image, bytes), bytes, "BMP");
}

bool EncodePng(const qCImage& image, std::vector<u8>& out)
{
    out.clear();
    // Screenshots are written on the main thread: a fast level and one filter keep the frame short
    // (and the file still smaller than the default's with every filter tried, on rendered images).
    qSPngEncodeOptions options;
    options.m_iCompressionLevel = 3;
    options.m_bUpFilterOnly = true;
    // The pixels go over in RGBA order without a swap, and CanEncode stops the call for an image
    // without pixels, leaving out empty.
    return CanEncode(image) && EncodePngRgba8(image.GetPixels(), image.GetWidth(), image.GetHeight(), out, options);
}

bool WritePng(const qCTStringRef<>& path, const qCImage& image)
{
    std::vector<u8> bytes;
    return WriteEncoded(path, image, EncodePng(image, bytes), bytes, "PNG");
}

bool WriteTga(const qCTStringRef<>& path, const qCImage& image)
{
    std::vector<u8> bytes;
    return WriteEncoded(path, image, EncodeTga(image, bytes), bytes, "TGA");
}
