#include "platform/PngImage.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace
{
void WriteToVector(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<u8>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void FlushNothing(png_structp) {}

u32 ReadBigEndian32(const u8* at)
{
    return (u32(at[0]) << 24) | (u32(at[1]) << 16) | (u32(at[2]) << 8) | u32(at[3]);
}

// The bytes of every IDAT chunk of a PNG, as far as the data holds them.
u64 CountImageDataBytes(const u8* data, u64 size)
{
    u64 total = 0;
    for (u64 at = 8; at + 12 <= size;)
    {
        const u64 length = ReadBigEndian32(data + at);
        const u8* type = data + at + 4;
        const u64 room = size - at - 12;
        total += std::memcmp(type, "IDAT", 4) == 0 ? std::min(length, room) : 0;
        if (std::memcmp(type, "IEND", 4) == 0 || length > room)
            break;
        at += 12 + length;
    }
    return total;
}

// The inflated image data holds at least every pixel's bits (rows, and interlace passes, add filter
// bytes and padding). libpng has read the header, the first chunk.
u64 MinimumImageDataBytes(const u8* data, u64 size, u32 width, u32 height)
{
    if (size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return ~0ull;
    const u8 depth = data[24];
    const u8 colourType = data[25];
    const u64 channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    return (u64(width) * height * channels * depth + 7) / 8;
}

// Deflate never inflates a byte to more than 1032 bytes (a 258-byte match in under two bits).
constexpr u64 kMaxInflateRatio = 1032;
} // namespace

bool DecodePngRgba8(const u8* data, u64 size, std::vector<u8>& pixels, u32& width, u32& height, std::string& error,
                    u32 maxSide)
{
    pixels.clear();
    width = height = 0;
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0)
    {
        error = "not a PNG image";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size_t(size)))
    {
        error = image.message;
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > maxSide || image.height > maxSide)
    {
        error = "image size out of range";
        png_image_free(&image);
        return false;
    }
    // Every stored pixel takes its bits of the inflated image data: a header whose size the image
    // data cannot fill is refused before the pixels are allocated.
    if (MinimumImageDataBytes(data, size, image.width, image.height) > CountImageDataBytes(data, size) * kMaxInflateRatio)
    {
        error = "image data too short for the image size";
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(size_t(image.width) * image.height * 4);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        error = image.message;
        pixels.clear();
        png_image_free(&image);
        return false;
    }
    width = image.width;
    height = image.height;
    return true;
}

bool EncodePngRgba8(const u8* pixels, u32 width, u32 height, std::vector<u8>& out)
{
    return EncodePngRgba8(pixels, width, height, out, qSPngEncodeOptions());
}

bool EncodePngRgba8(const u8* pixels, u32 width, u32 height, std::vector<u8>& out, const qSPngEncodeOptions& options)
{
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, &WriteToVector, &FlushNothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (options.m_iCompressionLevel >= 0)
        png_set_compression_level(png, options.m_iCompressionLevel);
    if (options.m_bUpFilterOnly)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    for (u32 row = 0; row < height; ++row)
        png_write_row(png, const_cast<png_bytep>(pixels + size_t(row) * width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
