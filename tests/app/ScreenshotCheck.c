/* Checks a screenshot PNG: it decodes, has the expected size and holds each of the given colours
 * in at least one pixel. A colour written "r,g,b~t" matches every pixel whose channels each lie
 * within t of it (filtered and blended edges rarely keep a colour exactly).
 *
 *     screenshot_check <file.png> <width> <height> <r,g,b[~t]>...
 *
 * Exit code 0 when all holds, 1 (with the reason on stderr) otherwise. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int Fail(const char* what, const char* detail)
{
    fprintf(stderr, "screenshot_check: %s%s\n", what, detail ? detail : "");
    return 1;
}

static int Near(unsigned value, unsigned wanted, unsigned tolerance)
{
    return value + tolerance >= wanted && value <= wanted + tolerance;
}

int main(int argc, char** argv)
{
    if (argc < 4)
        return Fail("usage: screenshot_check <file.png> <width> <height> <r,g,b>...", NULL);
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1]))
        return Fail("cannot read ", argv[1]);
    image.format = PNG_FORMAT_RGBA;
    png_bytep pixels = malloc(PNG_IMAGE_SIZE(image));
    if (!pixels || !png_image_finish_read(&image, NULL, pixels, 0, NULL))
        return Fail("cannot decode ", argv[1]);
    const unsigned width = (unsigned)strtoul(argv[2], NULL, 10);
    const unsigned height = (unsigned)strtoul(argv[3], NULL, 10);
    if (image.width != width || image.height != height)
    {
        fprintf(stderr, "screenshot_check: %s is %ux%u, not %ux%u\n", argv[1], image.width, image.height, width, height);
        return 1;
    }
    int result = 0;
    for (int i = 4; i < argc; ++i)
    {
        unsigned r = 0, g = 0, b = 0, t = 0;
        char tail = 0;
        const int read = sscanf(argv[i], "%u,%u,%u~%u%c", &r, &g, &b, &t, &tail);
        if ((read != 3 && read != 4) || r > 255 || g > 255 || b > 255 || t > 255)
            return Fail("not a colour: ", argv[i]);
        int found = 0;
        for (size_t p = 0; p < (size_t)width * height && !found; ++p)
            found = Near(pixels[p * 4], r, t) && Near(pixels[p * 4 + 1], g, t) && Near(pixels[p * 4 + 2], b, t);
        if (!found)
            result = Fail("no pixel of the colour ", argv[i]);
    }
    free(pixels);
    if (result == 0)
        printf("screenshot_check: %s is %ux%u with every colour asked for\n", argv[1], width, height);
    return result;
}
