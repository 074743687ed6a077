/* Checks that a screenshot's far ground lies nearer the fog colour than its near ground: the mean
 * colour distance to the fog colour over the rows around the far fraction of the height is smaller
 * than over the rows around the near fraction, both measured between a fifth and two fifths of the
 * width from either side (the prop stands in the middle, the far ground narrows towards it).
 *
 *     fog_rows_check <file.png> <r,g,b fog colour 0..255> <far row fraction> <near row fraction>
 *
 * Exit code 0 when it holds, 1 (with the distances on stderr) otherwise. */
#include <math.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

static double RowsDistance(const png_byte* pixels, unsigned width, unsigned height, double fraction,
                           const double fog[3])
{
    int centre = (int)(fraction * height);
    double sum = 0.0;
    int count = 0;
    for (int y = centre - 2; y <= centre + 2; ++y)
    {
        if (y < 0 || y >= (int)height)
            continue;
        for (unsigned x = 0; x < width; ++x)
        {
            const unsigned side = x < width / 2 ? x : width - 1 - x;
            if (side < width / 5 || side > 2 * width / 5)
                continue;
            const png_byte* p = pixels + ((size_t)y * width + x) * 4;
            const double dr = p[0] - fog[0], dg = p[1] - fog[1], db = p[2] - fog[2];
            sum += sqrt(dr * dr + dg * dg + db * db);
            ++count;
        }
    }
    return count ? sum / count : -1.0;
}

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        fprintf(stderr, "usage: fog_rows_check <file.png> <r,g,b> <far row fraction> <near row fraction>\n");
        return 2;
    }
    double fog[3];
    if (sscanf(argv[2], "%lf,%lf,%lf", &fog[0], &fog[1], &fog[2]) != 3)
        return 2;
    png_image image = {0};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1]))
    {
        fprintf(stderr, "fog_rows_check: %s cannot be read\n", argv[1]);
        return 1;
    }
    image.format = PNG_FORMAT_RGBA;
    png_bytep pixels = malloc(PNG_IMAGE_SIZE(image));
    if (!pixels || !png_image_finish_read(&image, NULL, pixels, 0, NULL))
    {
        fprintf(stderr, "fog_rows_check: %s cannot be decoded\n", argv[1]);
        free(pixels);
        return 1;
    }
    const double far = RowsDistance(pixels, image.width, image.height, atof(argv[3]), fog);
    const double near = RowsDistance(pixels, image.width, image.height, atof(argv[4]), fog);
    free(pixels);
    fprintf(stderr, "fog_rows_check: far rows %.1f, near rows %.1f from the fog colour\n", far, near);
    return far >= 0.0 && near >= 0.0 && far < near ? 0 : 1;
}
