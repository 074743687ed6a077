/* Damages one corruption controller record inside a save image, as a faulty writer would: the
 * first record named "Controller" (the combat sample's zones) that is cleared and holds flowers gets
 * a flower count over the loader's limit of 1,000,000, and the image's checksum is made to match
 * again, so that the file is whole and only the record's values are refused. Prints the record's
 * byte offset, village and flower count.
 *
 *   save_record_damage <save image>
 *
 * The image: version 16, a flags count of 0, the checksum kind and the CRC-32 of what follows byte
 * 16. A record's body: opening tag, class index, its name (u32 length and bytes), active and
 * cleared flags (a byte each), the village and flower count (u32), 64 bytes a flower, closing tag. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static uint32_t word_at(const unsigned char* at)
{
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

static void set_word(unsigned char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (unsigned char)(value >> (8 * i));
}

static uint32_t crc32(const unsigned char* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: save_record_damage <save image>\n");
        return 2;
    }
    FILE* f = fopen(argv[1], "rb");
    if (!f)
    {
        fprintf(stderr, "%s: cannot be opened\n", argv[1]);
        return 1;
    }
    static unsigned char bytes[1 << 24];
    const size_t size = fread(bytes, 1, sizeof(bytes), f);
    fclose(f);
    if (size < 16 || word_at(bytes) != 16 || word_at(bytes + 4) != 0)
    {
        fprintf(stderr, "%s: not a version 16 save image without flags\n", argv[1]);
        return 1;
    }
    const char name[] = "Controller";
    const size_t length = sizeof(name) - 1;
    for (size_t at = 24; at + length + 10 <= size; ++at)
    {
        if (memcmp(bytes + at, name, length) != 0 || word_at(bytes + at - 4) != length ||
            word_at(bytes + at - 12) != 0xAABB1111u)
            continue;
        unsigned char* values = bytes + at + length;
        const uint32_t village = word_at(values + 2);
        const uint32_t flowers = word_at(values + 6);
        const size_t end = at + length + 10 + (size_t)flowers * 64;
        if (values[1] != 1 || flowers == 0 || flowers > 1000 || end + 4 > size || word_at(bytes + end) != 0xAABB2222u)
            continue;
        set_word(values + 6, 2000000u);
        set_word(bytes + 12, crc32(bytes + 16, size - 16));
        f = fopen(argv[1], "wb");
        if (!f || fwrite(bytes, 1, size, f) != size || fclose(f) != 0)
        {
            fprintf(stderr, "%s: cannot be written\n", argv[1]);
            return 1;
        }
        printf("record at byte %zu: village %u, %u flowers\n", at - 12, (unsigned)village, (unsigned)flowers);
        return 0;
    }
    fprintf(stderr, "%s: no cleared controller record with flowers\n", argv[1]);
    return 1;
}
