/* Counts the runs of one colour down the leftmost column that holds it (two pixels in, past a
 * filtered edge): a column of focus bars, one bar a run. Prints "column runs"; a run shorter than
 * three pixels (an edge, a letter's stroke) is not counted.
 *
 *     colour_runs_check <file.png> <r,g,b 0..255> <tolerance per channel>
 *
 * Exit code 0 when the colour is in the picture, 1 when it is not, 2 on bad arguments or an
 * unreadable file. */
#include "PictureReadTestSupport.h"

#include <stdio.h>
#include <stdlib.h>

static int Matches(const png_byte* p, const int* colour, int tolerance)
{
    return abs(p[0] - colour[0]) <= tolerance && abs(p[1] - colour[1]) <= tolerance &&
           abs(p[2] - colour[2]) <= tolerance;
}

int main(int argc, char** argv)
{
    int colour[3], tolerance;
    if (argc != 4 || sscanf(argv[2], "%d,%d,%d", &colour[0], &colour[1], &colour[2]) != 3 ||
        sscanf(argv[3], "%d", &tolerance) != 1)
    {
        fprintf(stderr, "usage: colour_runs_check <file.png> <r,g,b> <tolerance>\n");
        return 2;
    }
    png_image image;
    png_bytep pixels = ReadPictureRgba(argv[1], &image);
    if (!pixels)
        return 2;
    unsigned left = image.width;
    for (unsigned y = 0; y < image.height; ++y)
        for (unsigned x = 0; x < left; ++x)
            if (Matches(pixels + ((size_t)y * image.width + x) * 4, colour, tolerance))
                left = x;
    if (left == image.width)
    {
        free(pixels);
        printf("-1 0\n");
        return 1;
    }
    const unsigned column = left + 2 < image.width ? left + 2 : left;
    int runs = 0, length = 0;
    for (unsigned y = 0; y <= image.height; ++y)
    {
        if (y < image.height && Matches(pixels + ((size_t)y * image.width + column) * 4, colour, tolerance))
            ++length;
        else
        {
            runs += length >= 3;
            length = 0;
        }
    }
    free(pixels);
    printf("%u %d\n", column, runs);
    return 0;
}
