/* Checks that rectangles of a screenshot PNG show a colour: for each "x,y,w,h=r,g,b[@p]" at least
 * p % (90 unless given) of the pixels inside the rectangle, shrunk by 3 pixels on each side (frame
 * lines and filtered edges), lie within 12 of the colour on every channel.
 *
 *     region_colour_check <file.png> <x,y,w,h=r,g,b[@p]>...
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
    if (!png_image_begin_read_from_file(&image, argv[1]))
    {
        fprintf(stderr, "region_colour_check: cannot read %s\n", argv[1]);
        return 1;
    }
    image.format = PNG_FORMAT_RGB;
    png_bytep pixels = malloc(PNG_IMAGE_SIZE(image));
    if (!pixels || !png_image_finish_read(&image, NULL, pixels, 0, NULL))
    {
        fprintf(stderr, "region_colour_check: cannot decode %s\n", argv[1]);
        return 1;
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
