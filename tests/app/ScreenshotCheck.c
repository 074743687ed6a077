/* Checks a screenshot PNG: it decodes, has the expected size and holds each of the given colours
 * in at least one pixel.
 *
 *     screenshot_check <file.png> <width> <height> <r,g,b>...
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
        unsigned r = 0, g = 0, b = 0;
        if (sscanf(argv[i], "%u,%u,%u", &r, &g, &b) != 3)
            return Fail("not a colour: ", argv[i]);
        int found = 0;
        for (size_t p = 0; p < (size_t)width * height && !found; ++p)
            found = pixels[p * 4] == r && pixels[p * 4 + 1] == g && pixels[p * 4 + 2] == b;
        if (!found)
            result = Fail("no pixel of the colour ", argv[i]);
    }
    free(pixels);
    if (result == 0)
        printf("screenshot_check: %s is %ux%u with every colour asked for\n", argv[1], width, height);
    return result;
}
