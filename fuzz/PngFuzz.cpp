// PNG decoding (textures, geometry bakes, window icons): any bytes. A decoded image has the size
// it claims within the cap, its pixels never cost more memory than the input's image data can
// inflate to (one input byte holds at most 1032 inflated bytes, and a 1-bit grey pixel becomes
// four bytes: 32 output bytes per inflated byte), and it survives encoding and decoding again.
#include "FuzzSupport.h"

#include "platform/PngImage.h"

#include <string>
#include <vector>

Q_FUZZ_START_BEFORE_INPUTS(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    std::vector<u8> pixels;
    u32 width = 0, height = 0;
    std::string error;
    if (!DecodePngRgba8(data, size, pixels, width, height, error))
    {
        Q_FUZZ_CHECK(pixels.empty() && !error.empty());
        return 0;
    }
    Q_FUZZ_CHECK(width > 0 && height > 0 && width <= 16384 && height <= 16384);
    Q_FUZZ_CHECK(pixels.size() == size_t(width) * height * 4);
    Q_FUZZ_CHECK(pixels.size() <= u64(size) * 1032 * 32);

    // The round trip on images of up to a million pixels: larger ones take seconds to encode.
    if (u64(width) * height > (1u << 20))
        return 0;
    std::vector<u8> encoded;
    Q_FUZZ_CHECK(EncodePngRgba8(pixels.data(), width, height, encoded));
    std::vector<u8> again;
    u32 width2 = 0, height2 = 0;
    Q_FUZZ_CHECK(DecodePngRgba8(encoded.data(), encoded.size(), again, width2, height2, error));
    Q_FUZZ_CHECK(width2 == width && height2 == height && again == pixels);
    return 0;
}
