/* Reads the forward-light sample's sphere in a screenshot, inside the disc given. A pixel is
 * reddish when red exceeds green and blue by more than the margin while those two stay within the
 * margin of each other (a red light on white; the debug views' orange lines are not), greenish
 * likewise, and bluish when blue exceeds red and green by more than the margin. Prints "red count
 * x green count x blue count" (x: the mean column of each kind) and exits 0 only when the reddish
 * and the greenish pixels are each at least the least count, every reddish one lies in the disc's
 * left half and every greenish one in its right half, and no pixel is bluish.
 *
 *     forward_lights_check <file.png> <centre x> <centre y> <radius> <margin> <least count>
 *
 * Exit code 1 when the picture fails, 2 on bad arguments or an unreadable file. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    int cx, cy, radius, margin, least;
    if (argc != 7 || sscanf(argv[2], "%d", &cx) != 1 || sscanf(argv[3], "%d", &cy) != 1 ||
        sscanf(argv[4], "%d", &radius) != 1 || sscanf(argv[5], "%d", &margin) != 1 ||
        sscanf(argv[6], "%d", &least) != 1)
    {
        fprintf(stderr, "usage: forward_lights_check <file.png> <centre x> <centre y> <radius> <margin> <least>\n");
        return 2;
    }
    png_image image = {0};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1]))
    {
        fprintf(stderr, "%s: %s\n", argv[1], image.message);
        return 2;
    }
    image.format = PNG_FORMAT_RGBA;
    png_bytep pixels = malloc(PNG_IMAGE_SIZE(image));
    if (!pixels || !png_image_finish_read(&image, NULL, pixels, 0, NULL))
    {
        fprintf(stderr, "%s: %s\n", argv[1], image.message);
        free(pixels);
        return 2;
    }
    const int width = (int)image.width, height = (int)image.height;
    if (radius <= 0 || cx - radius < 0 || cy - radius < 0 || cx + radius >= width || cy + radius >= height)
    {
        fprintf(stderr, "the disc does not lie in the %dx%d picture\n", width, height);
        free(pixels);
        return 2;
    }
    long counts[3] = {0, 0, 0};
    double columns[3] = {0.0, 0.0, 0.0};
    int misplaced = 0;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
        {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius)
                continue;
            const png_bytep p = pixels + 4 * ((size_t)y * (size_t)width + (size_t)x);
            const int r = p[0], g = p[1], b = p[2];
            int kind = -1;
            if (r > g + margin && r > b + margin && abs(g - b) <= margin)
                kind = 0;
            else if (g > r + margin && g > b + margin && abs(r - b) <= margin)
                kind = 1;
            else if (b > r + margin && b > g + margin)
                kind = 2;
            if (kind < 0)
                continue;
            ++counts[kind];
            columns[kind] += x;
            if ((kind == 0 && x > cx) || (kind == 1 && x < cx))
                ++misplaced;
        }
    free(pixels);
    double mean[3];
    for (int c = 0; c < 3; ++c)
        mean[c] = counts[c] ? columns[c] / (double)counts[c] : -1.0;
    printf("%ld %.1f %ld %.1f %ld %.1f\n", counts[0], mean[0], counts[1], mean[1], counts[2], mean[2]);
    if (misplaced)
        fprintf(stderr, "%d reddish or greenish pixels on the wrong side\n", misplaced);
    return counts[0] >= least && counts[1] >= least && counts[2] == 0 && !misplaced ? 0 : 1;
}
