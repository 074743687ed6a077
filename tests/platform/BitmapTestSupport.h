// Writes small 24-bit BMP files for the tests that load bitmaps.
#pragma once

#include "platform/Types.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

// A width x height bitmap in a new temporary file; colour(x, y) gives 0xRRGGBB, y = 0 the top
// row. Empty when the file cannot be written.
template <typename ColourAt>
std::string WriteTestBitmap(u32 width, u32 height, ColourAt colour)
{
    char path[] = "/tmp/qBitmapXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return std::string();
    const u32 rowSize = (width * 3 + 3) & ~3u;
    const u32 dataSize = rowSize * height;
    std::vector<unsigned char> file(54 + dataSize, 0);
    auto put32 = [&file](u32 at, u32 value) {
        for (u32 i = 0; i < 4; ++i)
            file[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, u32(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    file[26] = 1;
    file[28] = 24;
    put32(34, dataSize);
    // Rows bottom first, pixels blue, green, red.
    for (u32 y = 0; y < height; ++y)
    {
        unsigned char* row = &file[54 + (height - 1 - y) * rowSize];
        for (u32 x = 0; x < width; ++x)
        {
            const u32 c = colour(x, y);
            row[x * 3 + 0] = static_cast<unsigned char>(c);
            row[x * 3 + 1] = static_cast<unsigned char>(c >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(c >> 16);
        }
    }
    const bool written = write(fd, file.data(), file.size()) == ssize_t(file.size());
    close(fd);
    if (!written)
    {
        unlink(path);
        return std::string();
    }
    return path;
}
