/* Measures a screenshot's brightness ((r + g + b) / 3 per pixel, 0..255): prints the mean over the
 * whole picture and the brightest pixel of the top rows and of the bottom rows ("mean top bottom"),
 * those two over the columns left of <columns> (all when not given: the program's own frame rate
 * and version texts stand at the right).
 *
 *     picture_bands_check <file.png> <rows> [columns]
 *
 * Exit code 0 when measured, 2 on bad arguments or an unreadable file. */
#include "PictureReadTestSupport.h"

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    int rows, columns = -1;
    if ((argc != 3 && argc != 4) || sscanf(argv[2], "%d", &rows) != 1 || rows < 0 ||
        (argc == 4 && sscanf(argv[3], "%d", &columns) != 1))
    {
        fprintf(stderr, "usage: picture_bands_check <file.png> <rows> [columns]\n");
        return 2;
    }
    png_image image;
    png_bytep pixels = ReadPictureRgba(argv[1], &image);
    if (!pixels)
        return 2;
    double sum = 0.0;
    int top = 0, bottom = 0;
    for (unsigned y = 0; y < image.height; ++y)
        for (unsigned x = 0; x < image.width; ++x)
        {
            const png_bytep p = pixels + 4 * ((size_t)y * image.width + x);
            const int brightness = (p[0] + p[1] + p[2]) / 3;
            sum += brightness;
            if (columns >= 0 && (int)x >= columns)
                continue;
            if ((int)y < rows && brightness > top)
                top = brightness;
            if ((int)(image.height - 1 - y) < rows && brightness > bottom)
                bottom = brightness;
        }
    printf("%.2f %d %d\n", sum / ((double)image.width * image.height), top, bottom);
    free(pixels);
    return 0;
}
