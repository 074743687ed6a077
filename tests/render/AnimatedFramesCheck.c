/* Compares two screenshots PNG of the running program a moment apart:
 *   - both have the expected size;
 *   - inside the moving rectangle (where the sample's walking capsule stands) at least 2 % (or the
 *     given share) of the pixels changed by more than 24 in some channel: the capsule moved;
 *   - inside the still rectangle (ground and prop, nothing moves there) at most 1 % did: the
 *     camera held still, so the change is the capsule's own.
 *
 *     animated_frames_check <first.png> <second.png> <width> <height> <moving x0,y0,x1,y1> <still x0,y0,x1,y1>
 *                           [<least changed share of the moving rectangle, %>]
 *
 * where the rectangles are fractions of the width and height. Exit code 0 when all holds, 1 (with
 * the reason on stderr) otherwise; the changed pixels' bounding box is printed either way. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int Fail(const char* what, const char* detail)
{
    fprintf(stderr, "animated_frames_check: %s%s\n", what, detail ? detail : "");
    return 1;
}

static png_bytep Read(const char* file, unsigned width, unsigned height)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file))
        return NULL;
    image.format = PNG_FORMAT_RGBA;
    png_bytep pixels = malloc(PNG_IMAGE_SIZE(image));
    if (!pixels || !png_image_finish_read(&image, NULL, pixels, 0, NULL) || image.width != width ||
        image.height != height)
    {
        fprintf(stderr, "animated_frames_check: %s is %ux%u, not %ux%u\n", file, image.width, image.height, width,
                height);
        free(pixels);
        return NULL;
    }
    return pixels;
}

static int Changed(const png_byte* a, const png_byte* b)
{
    for (int c = 0; c < 3; ++c)
        if (abs((int)a[c] - (int)b[c]) > 24)
            return 1;
    return 0;
}

/* Changed pixels of the rectangle (fractions) and its pixel count. */
static void CountChanged(const png_byte* a, const png_byte* b, unsigned width, unsigned height, const double* r,
                         size_t* changed, size_t* total)
{
    *changed = 0;
    *total = 0;
    const unsigned x0 = (unsigned)(r[0] * width), y0 = (unsigned)(r[1] * height);
    const unsigned x1 = (unsigned)(r[2] * width), y1 = (unsigned)(r[3] * height);
    for (unsigned y = y0; y < y1 && y < height; ++y)
        for (unsigned x = x0; x < x1 && x < width; ++x)
        {
            const size_t i = ((size_t)y * width + x) * 4;
            *changed += (size_t)Changed(a + i, b + i);
            ++*total;
        }
}

int main(int argc, char** argv)
{
    if (argc != 7 && argc != 8)
        return Fail("usage: animated_frames_check <first.png> <second.png> <width> <height> <moving x0,y0,x1,y1> "
                    "<still x0,y0,x1,y1> [<least changed share, %>]",
                    NULL);
    const double leastShare = argc == 8 ? strtod(argv[7], NULL) : 2.0;
    if (!(leastShare > 0.0 && leastShare <= 100.0))
        return Fail("not a share in percent: ", argv[7]);
    const unsigned width = (unsigned)strtoul(argv[3], NULL, 10);
    const unsigned height = (unsigned)strtoul(argv[4], NULL, 10);
    double moving[4], still[4];
    if (sscanf(argv[5], "%lf,%lf,%lf,%lf", &moving[0], &moving[1], &moving[2], &moving[3]) != 4 ||
        sscanf(argv[6], "%lf,%lf,%lf,%lf", &still[0], &still[1], &still[2], &still[3]) != 4)
        return Fail("not a rectangle: ", argv[5]);
    png_bytep first = Read(argv[1], width, height);
    png_bytep second = first ? Read(argv[2], width, height) : NULL;
    if (!first || !second)
    {
        free(first);
        return Fail("cannot read both pictures", NULL);
    }
    unsigned minX = width, minY = height, maxX = 0, maxY = 0;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            const size_t i = ((size_t)y * width + x) * 4;
            if (!Changed(first + i, second + i))
                continue;
            minX = x < minX ? x : minX;
            minY = y < minY ? y : minY;
            maxX = x > maxX ? x : maxX;
            maxY = y > maxY ? y : maxY;
        }
    size_t movingChanged = 0, movingTotal = 0, stillChanged = 0, stillTotal = 0;
    CountChanged(first, second, width, height, moving, &movingChanged, &movingTotal);
    CountChanged(first, second, width, height, still, &stillChanged, &stillTotal);
    free(first);
    free(second);
    printf("animated_frames_check: changed pixels within %u,%u-%u,%u; moving %zu of %zu, still %zu of %zu\n", minX,
           minY, maxX, maxY, movingChanged, movingTotal, stillChanged, stillTotal);
    int result = 0;
    if (movingTotal == 0 || (double)movingChanged * 100.0 < leastShare * (double)movingTotal)
        result = Fail("the walking capsule did not move", NULL);
    if (stillTotal == 0 || stillChanged * 100 > stillTotal)
        result = Fail("the still part of the picture changed: the camera moved", NULL);
    return result;
}
