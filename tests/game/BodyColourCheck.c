/* Finds the pixels of one colour in a screenshot and prints their count and centre ("count x y",
 * in pixels) on stdout; with "box" also the matching pixels' bounding box ("count x y left top
 * right bottom"); with a region after "box" only the pixels inside it (both corners included) count.
 *
 *     body_colour_check <file.png> <r,g,b 0..255> <tolerance per channel> <least count> [box [left,top,right,bottom]]
 *
 * Exit code 0 when at least the least count of pixels match, 1 otherwise, 2 on bad arguments or
 * an unreadable file. */
#include "PictureReadTestSupport.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    int colour[3], tolerance, least;
    const int box = (argc == 6 || argc == 7) && strcmp(argv[5], "box") == 0;
    unsigned region[4] = {0, 0, ~0u, ~0u};
    if ((argc != 5 && !box) ||
        (argc == 7 && sscanf(argv[6], "%u,%u,%u,%u", &region[0], &region[1], &region[2], &region[3]) != 4) || sscanf(argv[2], "%d,%d,%d", &colour[0], &colour[1], &colour[2]) != 3 ||
        sscanf(argv[3], "%d", &tolerance) != 1 || sscanf(argv[4], "%d", &least) != 1)
    {
        fprintf(stderr, "usage: body_colour_check <file.png> <r,g,b> <tolerance> <least count> [box [l,t,r,b]]\n");
        return 2;
    }
    png_image image;
    png_bytep pixels = ReadPictureRgba(argv[1], &image);
    if (!pixels)
        return 2;
    long count = 0;
    double sx = 0.0, sy = 0.0;
    unsigned left = image.width, top = image.height, right = 0, bottom = 0;
    for (unsigned y = 0; y < image.height; ++y)
        for (unsigned x = 0; x < image.width; ++x)
        {
            const png_byte* p = pixels + ((size_t)y * image.width + x) * 4;
            if (x < region[0] || y < region[1] || x > region[2] || y > region[3])
                continue;
            if (abs(p[0] - colour[0]) <= tolerance && abs(p[1] - colour[1]) <= tolerance &&
                abs(p[2] - colour[2]) <= tolerance)
            {
                ++count;
                sx += x;
                sy += y;
                left = x < left ? x : left;
                right = x > right ? x : right;
                top = y < top ? y : top;
                bottom = y > bottom ? y : bottom;
            }
        }
    free(pixels);
    if (box && count)
        printf("%ld %.1f %.1f %u %u %u %u\n", count, sx / count, sy / count, left, top, right, bottom);
    else
        printf("%ld %.1f %.1f\n", count, count ? sx / count : -1.0, count ? sy / count : -1.0);
    return count >= least ? 0 : 1;
}
