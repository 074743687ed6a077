/* Compares the centre third of two screenshots of a followed body (both dimensions' middle third):
 *   - each picture shows at least the least count of pixels of the body's colour there;
 *   - of the pixels there that are the body's colour in neither picture (the background), at
 *     least the given share changed by more than 24 in some channel: the view moved.
 *
 *     centre_view_check <first.png> <second.png> <r,g,b> <tolerance> <least count> <least changed %>
 *
 * Prints the counts; exit code 0 when both hold, 1 (with the reason) otherwise, 2 on bad arguments
 * or an unreadable file. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static png_bytep Read(const char* file, png_uint_32* width, png_uint_32* height)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file))
    {
        fprintf(stderr, "%s: %s\n", file, image.message);
        return NULL;
    }
    image.format = PNG_FORMAT_RGBA;
    png_bytep pixels = malloc(PNG_IMAGE_SIZE(image));
    if (!pixels || !png_image_finish_read(&image, NULL, pixels, 0, NULL))
    {
        fprintf(stderr, "%s: unreadable\n", file);
        free(pixels);
        return NULL;
    }
    *width = image.width;
    *height = image.height;
    return pixels;
}

static int IsBody(const png_byte* p, const int* colour, int tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (abs((int)p[c] - colour[c]) > tolerance)
            return 0;
    return 1;
}

int main(int argc, char** argv)
{
    int colour[3], tolerance, least;
    double share;
    if (argc != 7 || sscanf(argv[3], "%d,%d,%d", &colour[0], &colour[1], &colour[2]) != 3 ||
        sscanf(argv[4], "%d", &tolerance) != 1 || sscanf(argv[5], "%d", &least) != 1 ||
        sscanf(argv[6], "%lf", &share) != 1)
    {
        fprintf(stderr, "usage: centre_view_check <first.png> <second.png> <r,g,b> <tolerance> <least count> "
                        "<least changed %%>\n");
        return 2;
    }
    png_uint_32 w1, h1, w2, h2;
    png_bytep a = Read(argv[1], &w1, &h1);
    png_bytep b = a ? Read(argv[2], &w2, &h2) : NULL;
    if (!a || !b || w1 != w2 || h1 != h2)
    {
        if (a && b)
            fprintf(stderr, "the pictures differ in size\n");
        free(a);
        free(b);
        return 2;
    }
    size_t bodyA = 0, bodyB = 0, background = 0, changed = 0;
    for (png_uint_32 y = h1 / 3; y < 2 * h1 / 3; ++y)
        for (png_uint_32 x = w1 / 3; x < 2 * w1 / 3; ++x)
        {
            const size_t i = ((size_t)y * w1 + x) * 4;
            const int inA = IsBody(a + i, colour, tolerance), inB = IsBody(b + i, colour, tolerance);
            bodyA += (size_t)inA;
            bodyB += (size_t)inB;
            if (inA || inB)
                continue;
            ++background;
            for (int c = 0; c < 3; ++c)
                if (abs((int)a[i + c] - (int)b[i + c]) > 24)
                {
                    ++changed;
                    break;
                }
        }
    free(a);
    free(b);
    printf("centre third: body %zu and %zu pixels, background %zu of %zu changed\n", bodyA, bodyB, changed,
           background);
    int result = 0;
    if (bodyA < (size_t)least || bodyB < (size_t)least)
    {
        fprintf(stderr, "centre_view_check: the body is not in the centre third of both pictures\n");
        result = 1;
    }
    if (background == 0 || (double)changed * 100.0 < share * (double)background)
    {
        fprintf(stderr, "centre_view_check: the background in the centre third did not change\n");
        result = 1;
    }
    return result;
}
