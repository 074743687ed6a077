/* Finds the pixels of a particle fountain in a screenshot by their hue: the fountain runs from
 * magenta through red to yellow, and its soft billboards blend with what lies behind, so a pixel
 * counts by its hue (degrees from -180 to 180: -60 magenta, 0 red, 60 yellow) inside the given
 * range, at least the given saturation and value (percent). The sample scene's orange wireframe
 * (255, 153, 0), which crosses the fountain, never counts. Prints the count, bounding box and mean
 * hue on stdout ("count left top right bottom hue"), counting only inside the given rectangle
 * when one is given (inclusive pixel bounds).
 *
 *     fountain_hue_check <file.png> <hue from> <hue to> <saturation %> <value %>
 *                        [<left> <top> <right> <bottom>]
 *
 * Exit code 0 when some pixel matches, 1 when none does, 2 on bad arguments or an unreadable
 * file.
 *
 *     fountain_hue_check <file.png> brightness <left> <top> <right> <bottom>
 *
 * prints instead the mean of the red, green and blue values (0 to 255) of the rectangle's pixels
 * (exit code 1 when the rectangle lies outside the picture). */
#include "../game/PictureReadTestSupport.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The mean of r, g and b over the rectangle, printed; -1 when no pixel lies in it.
static int PrintBrightness(const png_byte* pixels, const png_image* image, const unsigned rect[4])
{
    double sum = 0.0;
    long count = 0;
    for (unsigned y = rect[1]; y < image->height && y <= rect[3]; ++y)
        for (unsigned x = rect[0]; x < image->width && x <= rect[2]; ++x)
        {
            const png_byte* p = pixels + ((size_t)y * image->width + x) * 4;
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++count;
        }
    if (!count)
        return -1;
    printf("%.2f\n", sum / count);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 7 && strcmp(argv[2], "brightness") == 0)
    {
        unsigned box[4];
        for (int i = 0; i < 4; ++i)
            if (sscanf(argv[3 + i], "%u", &box[i]) != 1)
                return 2;
        png_image image;
        png_bytep pixels = ReadPictureRgba(argv[1], &image);
        if (!pixels)
            return 2;
        const int result = PrintBrightness(pixels, &image, box);
        free(pixels);
        return result == 0 ? 0 : 1;
    }
    double from, to, saturation, value;
    unsigned rect[4] = {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
    if ((argc != 6 && argc != 10) || sscanf(argv[2], "%lf", &from) != 1 || sscanf(argv[3], "%lf", &to) != 1 ||
        sscanf(argv[4], "%lf", &saturation) != 1 || sscanf(argv[5], "%lf", &value) != 1 ||
        (argc == 10 && (sscanf(argv[6], "%u", &rect[0]) != 1 || sscanf(argv[7], "%u", &rect[1]) != 1 ||
                        sscanf(argv[8], "%u", &rect[2]) != 1 || sscanf(argv[9], "%u", &rect[3]) != 1)))
    {
        fprintf(stderr, "usage: fountain_hue_check <file.png> <hue from> <hue to> <saturation %%> <value %%> "
                        "[<left> <top> <right> <bottom>]\n");
        return 2;
    }
    png_image image;
    png_bytep pixels = ReadPictureRgba(argv[1], &image);
    if (!pixels)
        return 2;
    long count = 0;
    double sum = 0.0;
    unsigned left = image.width, top = image.height, right = 0, bottom = 0;
    for (unsigned y = rect[1]; y < image.height && y <= rect[3]; ++y)
        for (unsigned x = rect[0]; x < image.width && x <= rect[2]; ++x)
        {
            const png_byte* p = pixels + ((size_t)y * image.width + x) * 4;
            const int r = p[0], g = p[1], b = p[2];
            if (r == 255 && g == 153 && b == 0)
                continue;
            const int high = r > g ? (r > b ? r : b) : (g > b ? g : b);
            const int low = r < g ? (r < b ? r : b) : (g < b ? g : b);
            if (high == low || high * 100.0 < value * 255.0 || (high - low) * 100.0 < saturation * high)
                continue;
            double hue;
            if (high == r)
                hue = 60.0 * (g - b) / (high - low);
            else if (high == g)
                hue = 120.0 + 60.0 * (b - r) / (high - low);
            else
                hue = 240.0 + 60.0 * (r - g) / (high - low);
            if (hue > 180.0)
                hue -= 360.0;
            if (hue < from || hue > to)
                continue;
            ++count;
            sum += hue;
            left = x < left ? x : left;
            right = x > right ? x : right;
            top = y < top ? y : top;
            bottom = y > bottom ? y : bottom;
        }
    free(pixels);
    if (count)
        printf("%ld %u %u %u %u %.1f\n", count, left, top, right, bottom, sum / count);
    else
        printf("0\n");
    return count ? 0 : 1;
}
