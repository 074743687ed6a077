/* Finds the pixels of one colour in a screenshot and prints their count and centre ("count x y",
 * in pixels) on stdout; with "box" also the matching pixels' bounding box ("count x y left top
 * right bottom").
 *
 *     body_colour_check <file.png> <r,g,b 0..255> <tolerance per channel> <least count> [box]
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
    const int box = argc == 6 && strcmp(argv[5], "box") == 0;
    if ((argc != 5 && !box) || sscanf(argv[2], "%d,%d,%d", &colour[0], &colour[1], &colour[2]) != 3 ||
        sscanf(argv[3], "%d", &tolerance) != 1 || sscanf(argv[4], "%d", &least) != 1)
    {
        fprintf(stderr, "usage: body_colour_check <file.png> <r,g,b> <tolerance> <least count> [box]\n");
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
