/*
 * Writes an RGB image as an uncompressed big-endian TIFF in one forward pass: an 8-byte header,
 * the pixels as a single strip, a directory of 14 entries, then the four small arrays that some
 * entries point to. WriteTiff works out its offsets from the pixel byte count d, so the order of
 * the writes and the offsets must change together.
 */
#include "world/HeightMapTiff.h"

#include "kernel/files/File.h"
#include "kernel/system/Log.h"

#include <cstring>

namespace
{
void TiffWriteU16(FILE* file, u32 value)
{
    const u8 bytes[2] = {u8(value >> 8), u8(value)};
    std::fwrite(bytes, 1, 2, file);
}

void TiffWriteU32(FILE* file, u32 value)
{
    const u8 bytes[4] = {u8(value >> 24), u8(value >> 16), u8(value >> 8), u8(value)};
    std::fwrite(bytes, 1, 4, file);
}
} // namespace

void WriteHexBytes(FILE* file, const char* text)
{
    // Stops at the end of the text, so a last lone digit is dropped and an empty text writes
    // nothing.
    for (const char* at = text; at[0] && at[1]; at += 2)
    {
        const char pair[3] = {at[0], at[1], 0};
        unsigned value = 0;
        if (std::sscanf(pair, "%X", &value) == 1)
            std::fputc(int(value & 0xFFu), file);
    }
}

void WriteTiff(const char* path, u32 width, u32 height, u32 bitsPerSample, const void* pixels)
{
    const u64 data = u64(width) * (bitsPerSample / 8) * height * 3;
    // The width, height and rows per strip are 16-bit fields, the offsets 32-bit: larger images
    // would write a file that names another size than its data.
    if (width > 0xFFFFu || height > 0xFFFFu || data + 212 > 0xFFFFFFFFull || (data && !pixels))
    {
        qLogError("WriteTiff: %s: a %ux%u image cannot be written as a TIFF file", path, width, height);
        return;
    }
    FILE* file = nullptr;
    if (!OpenFile(file, qCFilePath(path), qSFileOpenMode(qSFileOpenMode::New, qSFileOpenMode::Both, true)) || !file)
        return;
    const u32 d = u32(data);
    WriteHexBytes(file, "4d4d002a");
    // The directory follows header and pixels: a 100 x 50 image at 16 bits has d = 30000, so it
    // starts at byte 30008.
    TiffWriteU32(file, d + 8);
    if (bitsPerSample == 8)
        std::fwrite(pixels, 1, d, file);
    else
    {
        const u16* samples = static_cast<const u16*>(pixels);
        for (u64 i = 0, n = u64(width) * height * 3; i < n; ++i)
            TiffWriteU16(file, samples[i]);
    }
    WriteHexBytes(file, "000e");
    WriteHexBytes(file, "0100000300000001");
    TiffWriteU16(file, width);
    // A 16-bit value fills the first half of its entry's 4-byte value field; two zero bytes fill
    // the rest.
    WriteHexBytes(file, "0000");
    WriteHexBytes(file, "0101000300000001");
    TiffWriteU16(file, height);
    WriteHexBytes(file, "0000");
    WriteHexBytes(file, "0102000300000003");
    // Just past the directory: 8 header bytes, 2 for the entry count, 14 x 12 for the entries and
    // 4 for the closing zero link make 182. The other arrays follow 6 bytes apart, at 188, 194 and
    // 200.
    TiffWriteU32(file, d + 182);
    WriteHexBytes(file, "010300030000000100010000");
    WriteHexBytes(file, "010600030000000100020000");
    WriteHexBytes(file, "011100040000000100000008");
    WriteHexBytes(file, "011200030000000100010000");
    WriteHexBytes(file, "011500030000000100030000");
    WriteHexBytes(file, "0116000300000001");
    TiffWriteU16(file, height);
    WriteHexBytes(file, "0000");
    WriteHexBytes(file, "0117000400000001");
    TiffWriteU32(file, d);
    WriteHexBytes(file, "0118000300000003");
    TiffWriteU32(file, d + 188);
    WriteHexBytes(file, "0119000300000003");
    TiffWriteU32(file, d + 194);
    WriteHexBytes(file, "011c00030000000100010000");
    WriteHexBytes(file, "0153000300000003");
    TiffWriteU32(file, d + 200);
    WriteHexBytes(file, "00000000");
    WriteHexBytes(file, bitsPerSample == 8 ? "000800080008" : "001000100010");
    WriteHexBytes(file, "000000000000");
    WriteHexBytes(file, bitsPerSample == 8 ? "00ff00ff00ff" : "ffffffffffff");
    WriteHexBytes(file, "000100010001");
    std::fclose(file);
}
