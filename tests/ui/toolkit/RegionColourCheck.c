/* Checks that rectangles of a screenshot PNG show a colour: for each "x,y,w,h=r,g,b[@p]" at least
 * p % (90 unless given) of the pixels inside the rectangle, shrunk by 3 pixels on each side (frame
 * lines and filtered edges), lie within 12 of the colour on every channel. The picture may also be
 * an X window dump of 24 or 32 bits a pixel (the screen file of a virtual X server's -fbdir), which
 * shows every window of the screen.
 *
 *     region_colour_check <file.png|file.xwd> <x,y,w,h=r,g,b[@p]>...
 *
 * Exit code 0 when all hold, 1 (naming the first rectangle that fails) otherwise. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int Near(int value, int wanted)
{
    return abs(value - wanted) <= 12;
}

static unsigned Field(const unsigned char* header, int index)
{
    const unsigned char* f = header + 4 * index;
    return ((unsigned)f[0] << 24) | ((unsigned)f[1] << 16) | ((unsigned)f[2] << 8) | f[3];
}

static int Shift(unsigned mask)
{
    int shift = 0;
    while (mask && !(mask & 1u))
        mask >>= 1, ++shift;
    return shift;
}

/* An X window dump (version 7, Z pixmap, 24 or 32 bits a pixel) as RGB rows; null when it is none. */
static png_bytep ReadWindowDump(const char* path, png_image* image)
{
    FILE* file = fopen(path, "rb");
    if (!file)
        return NULL;
    unsigned char header[100];
    png_bytep rgb = NULL;
    unsigned char* raw = NULL;
    if (fread(header, 1, sizeof(header), file) != sizeof(header) || Field(header, 1) != 7 || Field(header, 2) != 2)
        goto done;
    const unsigned size = Field(header, 0), width = Field(header, 4), height = Field(header, 5);
    const unsigned lsb = Field(header, 7) == 0, bpp = Field(header, 11), stride = Field(header, 12);
    const unsigned masks[3] = {Field(header, 14), Field(header, 15), Field(header, 16)};
    const unsigned colours = Field(header, 19);
    if ((bpp != 24 && bpp != 32) || !width || !height || width > 16384 || height > 16384 || stride < width * (bpp / 8) ||
        fseek(file, (long)size + 12L * colours, SEEK_SET) != 0)
        goto done;
    raw = malloc((size_t)stride * height);
    rgb = raw ? malloc((size_t)width * height * 3) : NULL;
    if (!rgb || fread(raw, 1, (size_t)stride * height, file) != (size_t)stride * height)
    {
        free(rgb);
        rgb = NULL;
        goto done;
    }
    for (unsigned j = 0; j < height; ++j)
        for (unsigned i = 0; i < width; ++i)
        {
            const unsigned char* p = raw + (size_t)j * stride + (size_t)i * (bpp / 8);
            unsigned v = 0;
            for (unsigned k = 0; k < bpp / 8; ++k)
                v |= (unsigned)p[lsb ? k : bpp / 8 - 1 - k] << (8 * k);
            for (int c = 0; c < 3; ++c)
                rgb[((size_t)j * width + i) * 3 + (size_t)c] = (png_byte)((v & masks[c]) >> Shift(masks[c]));
        }
    image->width = width;
    image->height = height;
done:
    free(raw);
    fclose(file);
    return rgb;
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: region_colour_check <file.png> <x,y,w,h=r,g,b[@p]>...\n");
        return 1;
    }
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    png_bytep pixels = ReadWindowDump(argv[1], &image);
    if (!pixels)
    {
        if (!png_image_begin_read_from_file(&image, argv[1]))
        {
            fprintf(stderr, "region_colour_check: cannot read %s\n", argv[1]);
            return 1;
        }
        image.format = PNG_FORMAT_RGB;
        pixels = malloc(PNG_IMAGE_SIZE(image));
        if (!pixels || !png_image_finish_read(&image, NULL, pixels, 0, NULL))
        {
            fprintf(stderr, "region_colour_check: cannot decode %s\n", argv[1]);
            return 1;
        }
    }
    for (int a = 2; a < argc; ++a)
    {
        int x, y, w, h, r, g, b, percent = 90;
        const int fields = sscanf(argv[a], "%d,%d,%d,%d=%d,%d,%d@%d", &x, &y, &w, &h, &r, &g, &b, &percent);
        if (fields != 7 && fields != 8)
        {
            fprintf(stderr, "region_colour_check: %s is not x,y,w,h=r,g,b[@p]\n", argv[a]);
            return 1;
        }
        x += 3;
        y += 3;
        w -= 6;
        h -= 6;
        if (w < 1 || h < 1 || x < 0 || y < 0 || x + w > (int)image.width || y + h > (int)image.height)
        {
            fprintf(stderr, "region_colour_check: %s lies outside the %ux%u picture\n", argv[a], image.width, image.height);
            return 1;
        }
        long matching = 0;
        int sample[3] = {0, 0, 0};
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
            {
                const png_bytep p = pixels + ((size_t)j * image.width + (size_t)i) * 3;
                if (Near(p[0], r) && Near(p[1], g) && Near(p[2], b))
                    ++matching;
                if (j == y + h / 2 && i == x + w / 2)
                    sample[0] = p[0], sample[1] = p[1], sample[2] = p[2];
            }
        if (matching * 100 < (long)w * h * percent)
        {
            fprintf(stderr, "region_colour_check: %s: %ld of %d pixels match (centre %d,%d,%d)\n", argv[a], matching, w * h,
                    sample[0], sample[1], sample[2]);
            return 1;
        }
    }
    free(pixels);
    return 0;
}
