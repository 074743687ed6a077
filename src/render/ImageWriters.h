// File writers of RGBA8 images: BMP (32-bit, bottom-up), PNG (through libpng) and TGA (32-bit,
// uncompressed, top-left origin). Each encodes in memory and replaces the file whole; an empty
// image or a file that cannot be written is reported and gives false.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

#include <vector>

class qCImage;

bool EncodeBmp(const qCImage& image, std::vector<u8>& out);
// Fast settings, for images written while frames are drawn.
bool EncodePng(const qCImage& image, std::vector<u8>& out);
bool EncodeTga(const qCImage& image, std::vector<u8>& out);

bool WriteBmp(const qCTStringRef<>& path, const qCImage& image);
bool WritePng(const qCTStringRef<>& path, const qCImage& image);
bool WriteTga(const qCTStringRef<>& path, const qCImage& image);
