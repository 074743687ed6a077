/* Checks the program's first lit frame as a screenshot PNG shows it:
 *   - it has the expected size and is not uniform;
 *   - the ground fills the lower part: nearly every pixel of the lowest fifth is lit;
 *   - the prop's face towards the directional light (its top) is brighter than a face turned
 *     further from it (its front, towards the camera), each measured in a small window around
 *     the given pixel positions;
 *   - fog: the sample's blue depth fog tints the scene: at least 12 % of the lit scene pixels of the
 *     lower two thirds (overlays and the dark cleared sky aside) are bluer than red by more than 12,
 *     where the unfogged scene has hardly any;
 *   - bloom: the glow of the sunlit ground lifts the lowest fifth, whose median luminance comes
 *     near white (the unbloomed ground's light and dark squares stay well below).
 *
 *     lit_frame_check <file.png> <width> <height> <lit x,y> <unlit x,y>
 *
 * where the positions are fractions of the width and height (0.5,0.5 is the centre).
 *
 * Exit code 0 when all holds, 1 (with the reason on stderr) otherwise. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int Fail(const char* what, const char* detail)
{
    fprintf(stderr, "lit_frame_check: %s%s\n", what, detail ? detail : "");
    return 1;
}

static double Luminance(const png_byte* p)
{
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

/* The debug view's lines and the overlay texts are drawn over the scene in pure colours. */
static int IsOverlay(const png_byte* p)
{
    return (p[0] == 255 && p[1] == 255 && p[2] == 255) || (p[0] == 255 && p[1] == 153 && p[2] == 0) ||
           (p[0] == 0 && p[1] == 255 && p[2] == 255);
}

/* Mean luminance of the scene pixels of the 3 x 3 window around (x, y); -1 when there are none. */
static double WindowMean(const png_byte* pixels, unsigned width, unsigned height, int x, int y)
{
    double sum = 0.0;
    int count = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= (int)width || py >= (int)height)
                continue;
            const png_byte* p = pixels + ((size_t)py * width + (size_t)px) * 4;
            if (IsOverlay(p))
                continue;
            sum += Luminance(p);
            ++count;
        }
    return count ? sum / count : -1.0;
}

int main(int argc, char** argv)
{
    if (argc != 6)
        return Fail("usage: lit_frame_check <file.png> <width> <height> <lit x,y> <unlit x,y>", NULL);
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
        fprintf(stderr, "lit_frame_check: %s is %ux%u, not %ux%u\n", argv[1], image.width, image.height, width, height);
        free(pixels);
        return 1;
    }
    double litFx = 0.0, litFy = 0.0, unlitFx = 0.0, unlitFy = 0.0;
    if (sscanf(argv[4], "%lf,%lf", &litFx, &litFy) != 2 || sscanf(argv[5], "%lf,%lf", &unlitFx, &unlitFy) != 2)
    {
        free(pixels);
        return Fail("not a position: ", argv[4]);
    }
    const int litX = (int)(litFx * width), litY = (int)(litFy * height);
    const int unlitX = (int)(unlitFx * width), unlitY = (int)(unlitFy * height);

    int result = 0;
    double min = 255.0, max = 0.0;
    for (size_t p = 0; p < (size_t)width * height; ++p)
    {
        const double l = Luminance(pixels + p * 4);
        min = l < min ? l : min;
        max = l > max ? l : max;
    }
    if (max - min < 16.0)
        result = Fail("the picture is uniform", NULL);

    /* The ground: lit pixels in the lowest fifth of the rows. */
    size_t lit = 0, total = 0;
    for (unsigned y = height - height / 5; y < height; ++y)
        for (unsigned x = 0; x < width; ++x, ++total)
            lit += Luminance(pixels + ((size_t)y * width + x) * 4) > 8.0;
    if (lit * 100 < total * 95)
    {
        fprintf(stderr, "lit_frame_check: only %zu of the %zu pixels of the lower part are lit\n", lit, total);
        result = 1;
    }

    /* Fog: the share of bluish scene pixels, overlays and the cleared sky aside. */
    size_t scene = 0, bluish = 0;
    for (unsigned y = height / 3; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            const png_byte* p = pixels + ((size_t)y * width + x) * 4;
            if (IsOverlay(p) || p[0] + p[1] + p[2] < 30)
                continue;
            ++scene;
            bluish += p[2] > p[0] + 12;
        }
    if (scene == 0 || bluish * 100 < scene * 12)
    {
        fprintf(stderr, "lit_frame_check: no fog: %zu of %zu scene pixels are tinted\n", bluish, scene);
        result = 1;
    }

    /* Bloom: the median luminance of the lowest fifth. */
    static unsigned histogram[256];
    memset(histogram, 0, sizeof(histogram));
    size_t lowCount = 0;
    for (unsigned y = height - height / 5; y < height; ++y)
        for (unsigned x = 0; x < width; ++x, ++lowCount)
            ++histogram[(int)Luminance(pixels + ((size_t)y * width + x) * 4)];
    unsigned median = 0;
    for (size_t seen = 0; median < 255 && (seen += histogram[median]) * 2 < lowCount;)
        ++median;
    /* The game pipeline gives about 234 with the glow and 203 without it. */
    if (median < 220)
    {
        fprintf(stderr, "lit_frame_check: the ground does not glow (median luminance %u of its lowest fifth)\n",
                median);
        result = 1;
    }

    const double towards = WindowMean(pixels, width, height, litX, litY);
    const double away = WindowMean(pixels, width, height, unlitX, unlitY);
    if (towards < 0.0 || away < 0.0)
    {
        fprintf(stderr, "lit_frame_check: a face of the prop is hidden by overlays\n");
        result = 1;
    }
    else if (!(towards > away + 4.0))
    {
        fprintf(stderr, "lit_frame_check: the face towards the light (%.1f at %d,%d) is not brighter than the face "
                        "away from it (%.1f at %d,%d)\n",
                towards, litX, litY, away, unlitX, unlitY);
        result = 1;
    }
    free(pixels);
    if (result == 0)
        printf("lit_frame_check: %s is lit (luminance %.0f to %.0f; faces %.1f > %.1f; %zu of %zu pixels fogged; "
               "glowing ground %u)\n",
               argv[1], min, max, towards, away, bluish, scene, median);
    return result;
}
