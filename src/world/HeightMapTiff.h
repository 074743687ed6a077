// Uncompressed RGB TIFF writer (big-endian, one strip) for height-map exports and other tools
// holding RGB pixels.
#pragma once

#include "platform/Types.h"

#include <cstdio>

// Writes each pair of hexadecimal digits of text as one byte.
void WriteHexBytes(FILE* file, const char* text);

// Writes width x height RGB pixels, row by row: 3 bytes each for 8 bits per sample, otherwise three
// u16 (machine order) written as 16-bit samples. A file that cannot be opened is not written.
// Sizes that a TIFF's 16-bit fields or 32-bit offsets cannot hold are refused with an error.
void WriteTiff(const char* path, u32 width, u32 height, u32 bitsPerSample, const void* pixels);
